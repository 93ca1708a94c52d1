// The names of embedded Type 1 programs: PostScript keys of the clear text, read once per program
// stream of a document whichever fonts share it, and decoded no further than the clear text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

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
// read starts again on twice the bytes): a /FontName past 3 MB of binary, 16 MB before the end.
TEST(Type1ProgramNames, ReadOnceAndOnlyTheClearText) {
  auto deflated = [](const std::string& bytes) {
    codec_test::Bytes out;
    codec_test::RunCodec(FlateEncodeBytes, codec_test::FromText(bytes), out);
    return codec_test::ToText(out);
  };
  std::string late = "%!FontType1\n";  // with a binary part that does not compress
  for (const uint8_t b : codec_test::RandomBytes(3 << 20, 1)) late += static_cast<char>(b | 0x80);
  late += "\n/FontName /D050000L def\neexec\n";
  const std::string tail(size_t{16} << 20, '\0'), packed = deflated(late + tail);
  const std::string cut = packed.substr(0, packed.size() - 40) + std::string(40, '\xFF');
  const std::tuple<std::string, std::string, bool> cases[] = {
      // stored, entries, dingbats
      {late + tail, "", true},
      {packed, "/Filter /FlateDecode /Length1 10000000", true},
      {cut, "/Filter [/FlateDecode]", true},  // damaged after the clear text
      {deflated(deflated(kClear)), "/Filter [/FlateDecode /FlateDecode]", true},
      {kClear, "/Length1 " + std::to_string(kClear.find("/FamilyName")), false},
      {kClear, "/Length1 " + std::to_string(kClear.find("eexec")), true},
      {"x\x9C\xFF\xFF" + kClear, "/Filter /FlateDecode", false},  // damaged before
      {deflated(kClear), "/Filter /FlateDecode /DecodeParms << /Predictor 12 >>", false},
  };
  TestRegistry doc;
  for (const auto& [stored, entries, dingbats] : cases) {
    SCOPED_TRACE(entries);
    const int32_t program = periph::Register(doc, periph::StreamText(entries, stored));
    std::unique_ptr<CPDFFont> one = Font(doc, program), two = Font(doc, program);
    const Type1ProgramNames::Costs costs = Asking({one.get(), two.get(), one.get()}, dingbats);
    EXPECT_EQ(costs.reads, 1u);
    EXPECT_LE(costs.decodedBytes, 3 * late.size() + kCodecPieceSize);
  }
}

// What a document keeps is used only while the stream is as it was read: other bytes of the
// same length, other filters or another /Length1 are read again, once.
TEST(Type1ProgramNames, ChangedProgramIsReadAgain) {
  TestRegistry doc;
  const int32_t number = periph::Register(doc, periph::StreamText("/Length1 1000", kClear));
  std::unique_ptr<CPDFFont> font = Font(doc, number);
  auto* stream = dynamic_cast<CPDFFontFile*>(doc.GetObj(CPDFObjRef(number, 0)));
  const int32_t size = static_cast<int32_t>(kClear.size());
  EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
  ASSERT_TRUE(stream && stream->SetData(size, ' '));
  EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
  ASSERT_TRUE(stream->SetData(kClear.data(), size) && stream->FlateEncode());
  EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
  ASSERT_TRUE(stream->Set(&doc, CPDFFontFile::Key_Length1(), std::make_unique<CPDFInt>(20)));
  EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
}

}  // namespace
