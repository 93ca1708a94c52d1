// The names of embedded Type 1 programs: read as PostScript tokens from the
// clear text (never from a comment or a string), once per program stream of
// a document whichever fonts share it, and decoded no further than the clear
// text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/font/CPDFFont.h"
#include "pdf/font/CPDFFontFile.h"
#include "pdf/font/EncodingTable.h"
#include "pdf/font/internal/Type1Names.h"
#include "pdf/font/internal/Type1ProgramNames.h"
#include "pdf/object/CPDFName.h"
#include "pdf/object/CPDFNumber.h"
#include "pdf/object/CPDFStream.h"
#include "pdf/object/CodecFlate.h"
#include "tests/pdf/document/PeriphTestSupport.h"
#include "tests/pdf/object/TestRegistry.h"

namespace {

using periph::Parse;

TEST(Type1Names, KeysOnlyOutsideCommentsAndStrings) {
  struct Case {
    std::string clear;
    std::string fontName;
    std::string familyName = "";
  };
  const std::string longName(200, 'N');
  const Case cases[] = {
      {"/FontName /D050000L def", "D050000L"},
      {"/FontName/D050000L def", "D050000L"},
      {"% /FontName /D050000L\n/FontName /NimbusSans def", "NimbusSans"},
      {"%!PS-AdobeFont-1.0\r% /FontName /D050000L", ""},
      {"(/FontName /D050000L) pop /FontName /NimbusSans", "NimbusSans"},
      {"(a (nested /FontName /D050000L) \\) /FontName /D050000L) /FontName /X", "X"},
      {"<2F466F6E744E616D65 /FontName /D050000L> /FontName /X", "X"},
      {"<~/FontName /D050000L~> /FontName /X", "X"},
      {"<< /FontName /X >>", "X"},
      {"/FontNameX /D050000L /FontName", ""},
      {"/FontName 5 /FontName /X /FontName /Y", "X"},
      {"/FontName % the name:\n /X", "X"},
      {"/FontName /X def currentfile eexec\n/FontName /D050000L", "X"},
      {"% no eexec here\n/FontName /D050000L", ""},  // "eexec" ends the clear text anywhere
      {"/FontName /D050000Leexec", "D050000L"},
      {"/FontName /" + longName, longName.substr(0, type1names::kMaxName)},
      {"/FamilyName (ITC Zapf \\(Dingbats\\)) def", "", "ITC Zapf (Dingbats)"},
      {"/FamilyName (Zapf\\040Ding\\\nbats\\n)", "", "Zapf Dingbats\n"},
      {"/FamilyName (\\101\\1012)", "", "AA2"},
      {"/FamilyName <4469 6E67626174>", "", "Dingbat"},
      {"/FamilyName (a (b) c) /FamilyName (d)", "", "a (b) c"},
      {"(/FamilyName (Dingbats)) /FamilyName /Dingbats", ""},
      {"/FamilyName (Dingbats", "", "Dingbats"},  // a string the clear text ends in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clear);
    const size_t eexec = c.clear.find("eexec");
    // Whole, and byte by byte as a decoder may hand the program out.
    for (const size_t piece : {c.clear.size(), size_t{1}}) {
      type1names::Reader reader;
      size_t taken = 0;
      for (size_t at = 0; at < c.clear.size() && !reader.Done(); at += piece) {
        taken += reader.Feed(std::string_view(c.clear).substr(at, piece));
      }
      reader.Finish();
      EXPECT_EQ(reader.Result().fontName, c.fontName);
      EXPECT_EQ(reader.Result().familyName, c.familyName);
      EXPECT_EQ(taken, eexec == std::string::npos ? c.clear.size() : eexec + 5);
    }
  }
}

std::string Deflated(const std::string& bytes) {
  VectorSink out;
  EXPECT_TRUE(
      FlateEncodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out).ok);
  return std::string(out.bytes.begin(), out.bytes.end());
}

class Type1ProgramNamesTest : public ::testing::Test {
 protected:
  // A program stream of the document, stored as given.
  int32_t Program(const std::string& stored, const std::string& entries = "") {
    return periph::Register(doc_, "<< " + entries + " /Length " + std::to_string(stored.size()) +
                                      " >>\nstream\n" + stored + "\nendstream\nendobj");
  }
  // A Type 1 font of another name, embedding the program, whose codes 21
  // and 22 are named by the first two dingbats.
  std::unique_ptr<CPDFFont> Font(int32_t program) {
    std::unique_ptr<CPDFObject> raw = Parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Dings /FirstChar 33 /LastChar 34 "
        "/Widths [9 9] /FontDescriptor << /Type /FontDescriptor /FontName /Dings /Flags 4 "
        "/FontBBox [0 0 9 9] /ItalicAngle 0 /Ascent 9 /Descent 0 /CapHeight 9 /StemV 9 /FontFile " +
            std::to_string(program) + " 0 R >> /Encoding << /Differences [33 /a1 /a2] >> >>",
        &doc_);
    return std::unique_ptr<CPDFFont>(CPDFFont::CreateFont(&doc_, raw.get(), -1));
  }
  static bool Dingbats(CPDFFont* font) {
    return font && font->GlyphNames() == GlyphNameList::kZapfDingbats;
  }
  static uint64_t Reads() { return Type1ProgramNames::CostsSoFar().reads; }

  TestRegistry doc_;
};

const std::string kClear =
    "%!PS-AdobeFont-1.0: D050000L\n/FontInfo 2 dict dup begin\n/FamilyName (D050000L) def\nend "
    "readonly def\n/FontName /D050000L def\ncurrentfile eexec\n";

// Four fonts share one program of 64 MB (64 kB stored): it is read once,
// and no further than its clear text.
TEST_F(Type1ProgramNamesTest, SharedProgramIsReadOnceAndOnlyItsClearText) {
  const std::string program = kClear + std::string(size_t{64} << 20, '\0');
  // With /Length1, the first font's load makes the stream a typed font file.
  const int32_t shared = Program(Deflated(program), "/Filter /FlateDecode /Length1 10000000");
  const Type1ProgramNames::Costs before = Type1ProgramNames::CostsSoFar();
  std::vector<std::unique_ptr<CPDFFont>> fonts;
  for (int i = 0; i < 4; ++i) fonts.push_back(Font(shared));
  for (int round = 0; round < 2; ++round) {
    for (auto& font : fonts) EXPECT_TRUE(Dingbats(font.get()));
  }
  const Type1ProgramNames::Costs after = Type1ProgramNames::CostsSoFar();
  EXPECT_EQ(after.reads - before.reads, 1u);
  EXPECT_LE(after.decodedBytes - before.decodedBytes, kClear.size() + kCodecPieceSize);
}

// The clear text bounds the reading, however far it reaches: a /FontName
// past a binary part of 3 MB is found, stored plain or compressed, and a
// bad compressed tail after the clear text does not matter; /Length1 ends
// the clear text where it says, and a damaged start says nothing.
TEST_F(Type1ProgramNamesTest, ClearTextBoundsTheReading) {
  std::string binary;
  for (size_t i = 0; binary.size() < (size_t{3} << 20); ++i) {
    binary += static_cast<char>(0x80 + (i * 37) % 0x80);
    if (i % 61 == 0) binary += '\n';
  }
  const std::string late = "%!FontType1\n" + binary + "\n/FontName /D050000L def\neexec\n";
  // An encrypted part of 200 kB that does not compress, damaged at its end.
  std::string encrypted;
  for (uint32_t r = 4330; encrypted.size() < 200000;) {
    r = r * 1103515245u + 12345u;
    encrypted += static_cast<char>(r >> 24);
  }
  std::string cut = Deflated(kClear + encrypted);
  cut.replace(cut.size() - 40, 40, 40, '\xFF');
  std::string hex;
  for (const unsigned char c : Deflated(kClear))
    hex += "0123456789ABCDEF"[c >> 4] + std::string(1, "0123456789ABCDEF"[c & 15]);
  struct Case {
    const char* what;
    std::string stored;
    std::string entries;
    bool dingbats;
  };
  const Case cases[] = {
      {"plain, past a binary part", late, "", true},
      {"compressed, past a binary part", Deflated(late), "/Filter /FlateDecode", true},
      {"compressed in an array", Deflated(late), "/Filter [/FlateDecode]", true},
      {"two filters", hex + ">", "/Filter [/ASCIIHexDecode /FlateDecode]", true},
      {"damaged after the clear text", cut, "/Filter /FlateDecode", true},
      {"Length1 ends the clear text before the names", kClear,
       "/Length1 " + std::to_string(kClear.find("/FamilyName")), false},
      {"Length1 past the names", kClear, "/Length1 " + std::to_string(kClear.size() - 19), true},
      {"damaged before", "x\x9C\xFF\xFF" + kClear, "/Filter /FlateDecode", false},
      {"a predictor", Deflated(kClear), "/Filter /FlateDecode /DecodeParms << /Predictor 12 >>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Dingbats(Font(Program(c.stored, c.entries)).get()), c.dingbats);
  }
}

// What a document keeps is used only while the stream is as it was read:
// other bytes of the same length, other filters or another /Length1 are
// read again, once.
TEST_F(Type1ProgramNamesTest, ChangedProgramIsReadAgain) {
  const int32_t number = Program(kClear, "/Length1 1000");
  std::unique_ptr<CPDFFont> font = Font(number);
  auto* stream = dynamic_cast<CPDFFontFile*>(doc_.GetObj(CPDFObjRef(number, 0)));
  ASSERT_TRUE(stream);
  std::string other = kClear;
  for (const char* name : {"/D050000L def", "(D050000L)"}) {
    other.replace(other.find(name) + 1, 8, "NimbusSa");
  }
  const int32_t size = static_cast<int32_t>(kClear.size());
  // Read once at each step, then kept.
  auto readOnce = [&](bool dingbats) {
    const uint64_t reads = Reads();
    EXPECT_EQ(Dingbats(font.get()), dingbats);
    EXPECT_EQ(Dingbats(font.get()), dingbats);
    EXPECT_EQ(Reads() - reads, 1u);
  };
  readOnce(true);
  ASSERT_TRUE(stream->SetData(other.data(), size));
  readOnce(false);
  ASSERT_TRUE(stream->SetData(kClear.data(), size) && stream->FlateEncode());
  readOnce(true);
  ASSERT_TRUE(stream->Set(&doc_, CPDFName("Length1"), std::make_unique<CPDFInt>(20)));
  readOnce(false);
}

}  // namespace
