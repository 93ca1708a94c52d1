// The names of embedded Type 1 programs: PostScript keys of the clear text, read once per program
// stream of a document whichever fonts share it, and decoded no further than the clear text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/font/CPDFFont.h"
#include "pdf/font/CPDFFontFile.h"
#include "pdf/font/EncodingTable.h"
#include "pdf/font/internal/Type1ProgramNames.h"
#include "pdf/object/CPDFNumber.h"
#include "pdf/object/CodecFlate.h"
#include "tests/pdf/document/PeriphTestSupport.h"
#include "tests/pdf/object/CodecTestUtil.h"

namespace {

TEST(Type1Names, KeysOnlyOutsideCommentsAndStrings) {
  // The clear text, its /FontName and /FamilyName: hidden keys come before the first real one.
  const std::string cases[][3] = {
      {"% /FontName /A\r(a (/FontName /B) \\) /FontName /C) /FontName/X def", "X", ""},
      {"< /FontName /A> <~a>/FontName /B~> << /FontName /X >> /FamilyName <446>", "X", "D`"},
      {"/FontNameX /A /FontName 5 /FontName % the name:\n /X /FontName /Y", "X", ""},
      {"/FamilyName (Dingbats eexec) /FontName /X def\n", "", "Dingbats "},  // "eexec" ends it
      {"/FontName /D050000Leexec", "D050000L", ""},
      {"/FontName /" + std::string(200, 'N'), std::string(type1names::kMaxName, 'N'), ""},
      {"/FamilyName /N /FamilyName (\\(Zapf\\) (Ding\\\nbats)\\040\\101\\1012\\n) /FamilyName (d)",
       "", "(Zapf) (Dingbats) AA2\n"},
  };
  for (const auto& [clear, fontName, familyName] : cases) {
    SCOPED_TRACE(clear);
    for (const size_t piece : {clear.size(), size_t{1}}) {  // whole, and byte by byte
      type1names::Reader reader;  // fed past "eexec" too, which it ignores
      for (size_t at = 0; at < clear.size(); at += piece)
        reader.Feed(std::string_view(clear).substr(at, piece));
      reader.Finish();
      EXPECT_EQ(reader.Result().fontName, fontName);
      EXPECT_EQ(reader.Result().familyName, familyName);
    }
  }
}

const std::string kClear =
    "%!PS-AdobeFont-1.0: D050000L\n/FamilyName (D050000L) def\n/FontName /D050000L def\neexec\n";

// A PFB file: each segment after its head (0x80, its type, its length in four bytes, least
// significant first; below 64 kB here), then 0x80 0x03.
std::string Pfb(std::initializer_list<std::pair<char, std::string>> segments) {
  std::string file;
  for (const auto& [type, bytes] : segments)
    file += std::string{'\x80', type, char(bytes.size()), char(bytes.size() >> 8), 0, 0} + bytes;
  return file + "\x80\x03";
}

// A Type 1 font of another name embedding the program.
std::unique_ptr<CPDFFont> Font(TestRegistry& doc, int32_t program) {
  std::unique_ptr<CPDFObject> raw = periph::Parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Dings /FirstChar 33 /LastChar 33 /Widths "
      "[9] /FontDescriptor << /Type /FontDescriptor /FontName /Dings /Flags 4 /FontBBox [0 0 9 9] "
      "/ItalicAngle 0 /Ascent 9 /Descent 0 /CapHeight 9 /StemV 9 /FontFile " +
          std::to_string(program) + " 0 R >> >>",
      &doc);
  return std::unique_ptr<CPDFFont>(CPDFFont::CreateFont(&doc, raw.get(), -1));
}

// Asks each font whether it names dingbats' glyphs: what reading programs cost meanwhile.
Type1ProgramNames::Costs Asking(std::initializer_list<CPDFFont*> fonts, bool dingbats) {
  const Type1ProgramNames::Costs before = Type1ProgramNames::CostsSoFar();
  for (CPDFFont* font : fonts)
    EXPECT_EQ(font && font->GlyphNames() == GlyphNameList::kZapfDingbats, dingbats);
  const Type1ProgramNames::Costs after = Type1ProgramNames::CostsSoFar();
  return {after.reads - before.reads, after.decodedBytes - before.decodedBytes};
}

// Fonts sharing a program read it once, decoding at most three times its clear text (a compressed
// read starts again on twice the bytes) and no more than the bound: a /FontName past 250 kB of
// binary, 16 MB before the end; names past the bound; endless; more than a document keeps; PFBs.
TEST(Type1ProgramNames, ReadOnceAndOnlyTheClearText) {
  auto deflated = [](const std::string& bytes) {
    codec_test::Bytes out;
    codec_test::RunCodec(FlateEncodeBytes, codec_test::FromText(bytes), out);
    return codec_test::ToText(out);
  };
  std::string late = "%!FontType1\n";  // with a binary part that does not compress
  for (const uint8_t b : codec_test::RandomBytes(Type1ProgramNames::kMaxClearText - 4096, 1))
    late += static_cast<char>(b | 0x80);
  late += "\n/FontName /D050000L def\neexec\n";
  const std::string tail(size_t{16} << 20, '\0'), packed = deflated(late + tail);
  const std::string cut = packed.substr(0, packed.size() - 40) + std::string(40, '\xFF');
  // Read with the heads, a length starting with "(" or "<" would hide the keys; a head, split one.
  const std::string named = "%!PS-AdobeFont-1.0\n/FontName /D050000L def\n/FamilyName (D) def\n";
  const std::string fontName = named.substr(0, 40), split = named.substr(0, 33);
  std::vector<std::tuple<std::string, std::string, bool>> cases = {
      // stored, entries, dingbats
      {late + tail, "", true},
      {packed, "/Filter /FlateDecode /Length1 10000000", true},
      {cut, "/Filter [/FlateDecode]", true},  // damaged after the clear text
      {deflated(deflated(kClear)), "/Filter [/FlateDecode /FlateDecode]", true},
      {kClear, "/Length1 " + std::to_string(kClear.find("/FamilyName")), false},
      {kClear, "/Length1 " + std::to_string(kClear.find("eexec")), true},
      {"x\x9C\xFF\xFF" + kClear, "/Filter /FlateDecode", false},  // damaged before
      {deflated(kClear), "/Filter /FlateDecode /DecodeParms << /Predictor 12 >>", false},
      {deflated(fontName + tail), "/Filter /FlateDecode", true},  // no end
      {"%!\n" + std::string(Type1ProgramNames::kMaxClearText, ' ') + kClear, "", false},
      {fontName + std::string(Type1ProgramNames::kMaxHeld + 1, '\0') + "eexec", "", true},
      {Pfb({{1, split}, {1, named.substr(33) + "eexec"}, {2, "\x12"}}), "", true},
      {Pfb({{1, "%!PS-AdobeFont-1.0\n"}, {2, "/FontName /D050000L def"}}), "", false},
      {Pfb({{1, named}}).replace(2, 4, 4, '\xFF'), "", true},  // the data end first
      {Pfb({{1, named}}), "/Length1 38", true},  // the text's bytes only: up to " def"
  };
  std::ifstream in("/usr/share/fonts/X11/Type1/D050000L.pfb", std::ios::binary);  // length "("
  const std::string urw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text = named + "eexec" + std::string(0x100, '\r');
  for (const char length : {'(', '<', '%', '\0'}) {  // the text's length's first byte; 0: URW's
    const std::string pfb = length ? Pfb({{1, text.substr(0, 0x100 + length)}, {2, "\xD9"}}) : urw;
    if (!pfb.empty())
      cases.insert(cases.end(), {{pfb, "", true}, {deflated(pfb), "/Filter /FlateDecode", true}});
  }
  TestRegistry doc;
  for (const auto& [stored, entries, dingbats] : cases) {
    SCOPED_TRACE(entries);
    const int32_t program = periph::Register(doc, periph::StreamText(entries, stored));
    std::unique_ptr<CPDFFont> one = Font(doc, program), two = Font(doc, program);
    const Type1ProgramNames::Costs costs = Asking({one.get(), two.get(), one.get()}, dingbats);
    EXPECT_EQ(costs.reads, 1u);
    EXPECT_LE(costs.decodedBytes, 3 * late.size() + kCodecPieceSize);
  }
  if (urw.empty()) GTEST_SKIP() << "no D050000L.pfb (scripts/setup.sh installs fonts-urw-base35)";
}

// What a document keeps is used only while the stream is as it was read: other bytes of the
// same length, other filters or another /Length1 are read again, once, known by bytes or digest.
TEST(Type1ProgramNames, ChangedProgramIsReadAgain) {
  TestRegistry doc;
  const int32_t number = periph::Register(doc, periph::StreamText("/Length1 1000", kClear));
  std::unique_ptr<CPDFFont> font = Font(doc, number);
  auto* stream = dynamic_cast<CPDFFontFile*>(doc.GetObj(CPDFObjRef(number, 0)));
  const int32_t size = static_cast<int32_t>(kClear.size());
  EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
  ASSERT_TRUE(stream && stream->SetData(size, ' '));
  EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
  // Another program takes the share but 8 bytes: the next, longer reading is kept as a digest.
  const std::string share = ">" + std::string(Type1ProgramNames::kMaxHeld - kClear.size() - 9, ' ');
  std::unique_ptr<CPDFFont> large =
      Font(doc, periph::Register(doc, periph::StreamText("/Filter /ASCIIHexDecode", share)));
  EXPECT_EQ(Asking({large.get()}, false).reads, 1u);
  ASSERT_TRUE(stream->SetData((std::string(size, ' ') + kClear).data(), 2 * size));
  EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
  ASSERT_TRUE(stream->SetData(2 * size, ' '));
  EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
  ASSERT_TRUE(stream->SetData(kClear.data(), size) && stream->FlateEncode());
  EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
  ASSERT_TRUE(stream->Set(&doc, CPDFFontFile::Key_Length1(), std::make_unique<CPDFInt>(20)));
  EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
}

}  // namespace
