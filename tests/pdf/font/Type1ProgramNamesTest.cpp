// The names of embedded Type 1 programs: PostScript keys of the clear text, read once per program
// stream of a document whichever fonts share it, and decoded no further than the clear text and
// its bound.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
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
constexpr size_t kBound = Type1ProgramNames::kMaxClearText;

std::string Deflated(const std::string& bytes) {
  codec_test::Bytes out;
  codec_test::RunCodec(FlateEncodeBytes, codec_test::FromText(bytes), out);
  return codec_test::ToText(out);
}

// A PFB file: each segment its head (0x80, the type, the length in four bytes, least significant
// first) and its bytes; 0x80 0x03 at the end.
std::string Pfb(std::initializer_list<std::pair<int, std::string>> segments, size_t length = 0) {
  std::string file;
  for (const auto& [type, bytes] : segments) {
    const size_t n = length ? length : bytes.size();
    file += {'\x80', static_cast<char>(type)};
    for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>(n >> shift & 0xFF);
    file += bytes;
  }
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

// Fonts sharing a program read it once, however large, and decode at most three times the bound
// of the clear text (a compressed read starts again on twice the bytes), or less where the names
// come first: a /FontName near the bound past a binary part, 16 MB after it; an endless clear
// text; programs larger than a document keeps; names past the bound (read as none); programs
// stored as PFB files.
TEST(Type1ProgramNames, ReadOnceAndOnlyTheClearText) {
  std::string late = "%!FontType1\n";  // with a binary part that does not compress
  for (const uint8_t b : codec_test::RandomBytes(kBound - 4096, 1))
    late += static_cast<char>(b | 0x80);
  late += "\n/FontName /D050000L def\neexec\n";
  const std::string tail(size_t{16} << 20, '\0'), packed = Deflated(late + tail);
  const std::string cut = packed.substr(0, packed.size() - 40) + std::string(40, '\xFF');
  const std::string fontName = "%!\n/FontName /D050000L def\n";  // a FamilyName is looked for on
  const std::string huge(Type1ProgramNames::kMaxHeld + (1 << 20), '\0');
  std::string hex;
  for (const unsigned char c : kClear)
    hex += {"0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]};
  // A reader fed the heads too would see no key after a length starting with "(" or "<" (a
  // string up to "eexec", the FontName first), nor a name split by a head.
  const std::string named =
      "%!PS-AdobeFont-1.0\n/FontName /D050000L def\n/FamilyName (D050000L) def\n";
  const size_t split = named.find("0000L"), any = 3 * kBound + kCodecPieceSize;
  std::vector<std::tuple<std::string, std::string, bool, size_t>> cases = {
      // stored, entries, dingbats, decoded bytes at most
      {late + tail, "", true, any},
      {packed, "/Filter /FlateDecode /Length1 10000000", true, any},
      {cut, "/Filter [/FlateDecode]", true, any},  // damaged after the clear text
      {Deflated(Deflated(kClear)), "/Filter [/FlateDecode /FlateDecode]", true, any},
      {kClear, "/Length1 " + std::to_string(kClear.find("/FamilyName")), false, any},
      {kClear, "/Length1 " + std::to_string(kClear.find("eexec")), true, any},
      {"x\x9C\xFF\xFF" + kClear, "/Filter /FlateDecode", false, any},  // damaged before
      {Deflated(kClear), "/Filter /FlateDecode /DecodeParms << /Predictor 12 >>", false, any},
      {Deflated(fontName + tail), "/Filter /FlateDecode", true, kBound},  // no end
      {"%!\n" + std::string(kBound, ' ') + kClear, "", false, kBound},    // past the bound
      {fontName + huge + "eexec", "", true, kBound},
      {named + huge + "eexec", "", true, kCodecPieceSize},       // both names known
      {hex + ">" + huge, "/Filter /ASCIIHexDecode", true, any},  // kept as a digest
      {Pfb({{1, named.substr(0, split)}, {1, named.substr(split) + "eexec"}, {2, "\x12"}}), "",
       true, any},
      {Pfb({{1, "%!PS-AdobeFont-1.0\n"}, {2, "/FontName /D050000L def"}}), "", false, any},
      {Pfb({{1, named}}, 0xFFFFFFFF), "", true, any},  // the data end first
      {Pfb({{1, named + "eexec"}}), "/Length1 " + std::to_string(split + 5), true, any},
      {Pfb({{1, named + "eexec"}}), "/Length1 " + std::to_string(split + 4), false, any},
  };
  for (const char lengthByte : {'(', '<', '%'}) {
    std::string text = named + "currentfile eexec\r";
    text.resize(0x100 + static_cast<size_t>(lengthByte), '\r');
    const std::string file = Pfb({{1, text}, {2, "\xD9\xD6\x11"}, {1, std::string(512, '0')}});
    cases.emplace_back(file, "", true, any);
    cases.emplace_back(Deflated(file), "/Filter /FlateDecode", true, any);
  }
  TestRegistry doc;
  int row = 0;
  for (const auto& [stored, entries, dingbats, most] : cases) {
    SCOPED_TRACE("row " + std::to_string(row++) + ": " + entries);
    const int32_t program = periph::Register(doc, periph::StreamText(entries, stored));
    std::unique_ptr<CPDFFont> one = Font(doc, program), two = Font(doc, program);
    const Type1ProgramNames::Costs costs = Asking({one.get(), two.get(), one.get()}, dingbats);
    EXPECT_EQ(costs.reads, 1u);
    EXPECT_LE(costs.decodedBytes, most);
  }
}

// URW's dingbat font, its PFB file embedded whole: the first byte of its text segment's length
// is "(".
TEST(Type1ProgramNames, RealPfbFile) {
  std::ifstream in("/usr/share/fonts/X11/Type1/D050000L.pfb", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 6) GTEST_SKIP() << "D050000L.pfb not found (scripts/setup.sh installs it)";
  ASSERT_EQ(file.substr(0, 3), "\x80\x01(");
  TestRegistry doc;
  for (const auto& [stored, entries] :
       {std::pair(file, std::string()),
        std::pair(Deflated(file), std::string("/Filter /FlateDecode"))}) {
    std::unique_ptr<CPDFFont> font =
        Font(doc, periph::Register(doc, periph::StreamText(entries, stored)));
    EXPECT_EQ(Asking({font.get()}, true).reads, 1u) << entries;
  }
}

// What a document keeps is used only while the stream is as it was read: other bytes of the
// same length, bytes after a program read to its end, other filters or another /Length1 are read
// again, once. Alike where it keeps the
// bytes and, once a large program fills its share, where it keeps their digest.
TEST(Type1ProgramNames, ChangedProgramIsReadAgain) {
  for (const size_t filler : {size_t{0}, Type1ProgramNames::kMaxHeld - 64}) {
    SCOPED_TRACE(filler);
    TestRegistry doc;
    if (filler) {  // decoded whole: all its stored bytes are kept
      const std::string stored = "/FontName /D050000L def eexec>" + std::string(filler, ' ');
      std::unique_ptr<CPDFFont> large =
          Font(doc, periph::Register(doc, periph::StreamText("/Filter /ASCIIHexDecode", stored)));
      Asking({large.get()}, false);
    }
    const int32_t number = periph::Register(doc, periph::StreamText("/Length1 1000", kClear));
    std::unique_ptr<CPDFFont> font = Font(doc, number);
    auto* stream = dynamic_cast<CPDFFontFile*>(doc.GetObj(CPDFObjRef(number, 0)));
    const int32_t size = static_cast<int32_t>(kClear.size());
    EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
    ASSERT_TRUE(stream && stream->SetData(size, ' '));
    EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
    ASSERT_TRUE(stream->Append("/FontName /D050000L ", 20));  // read to its end before
    EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
    ASSERT_TRUE(stream->SetData(kClear.data(), size) && stream->FlateEncode());
    EXPECT_EQ(Asking({font.get(), font.get()}, true).reads, 1u);
    ASSERT_TRUE(stream->Set(&doc, CPDFFontFile::Key_Length1(), std::make_unique<CPDFInt>(20)));
    EXPECT_EQ(Asking({font.get(), font.get()}, false).reads, 1u);
  }
}

}  // namespace
