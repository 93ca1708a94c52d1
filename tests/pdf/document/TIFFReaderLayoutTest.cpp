// Sample layouts of TIFF images that once were refused or stored wrong:
// depths other than 1, 2, 4, 8 and 16 bits, undefined sample formats,
// planar and extra samples below 8 bits, alpha composed over white.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pdf/document/internal/TIFFReader.h"
#include "tests/pdf/document/ImageTestSupport.h"
#include "tests/pdf/document/TIFFTestWriter.h"

namespace {

using tifftest::Layout;
using tifftest::Samples;

class TIFFReaderLayoutTest : public ImageReaderTest {
 protected:
  bool ReadImage(const Layout& layout, const Samples& image, bool bigEndian = false) {
    path = folder.File("layout.tif");
    if (!tifftest::WriteFile(path, layout, image, bigEndian)) {
      ADD_FAILURE() << "cannot write the test file";
      return false;
    }
    return RunReader([](const char* p, ByteSink& s, ImageDescription& d,
                        std::string* e) { return ReadTIFFImage(p, s, d, e); },
                     path);
  }
};

TEST_F(TIFFReaderLayoutTest, EveryDepthAndArrangementGivesItsSamples) {
  const std::vector<uint16_t> alpha = {EXTRASAMPLE_UNASSALPHA};
  const std::vector<uint16_t> associated = {EXTRASAMPLE_ASSOCALPHA};
  struct Case {
    const char* name;
    uint16_t bits;
    int samples;
    uint16_t photometric;
    uint16_t planar;
    std::vector<uint16_t> extra;
    uint32_t rowsPerStrip;
    uint32_t tile;
    bool bigEndian;
    uint16_t sampleFormat;
    int components;   // kept
    int alphaSample;  // composed over white, -1: none
    int storedBits;
  };
  const uint16_t contig = PLANARCONFIG_CONTIG;
  const uint16_t separate = PLANARCONFIG_SEPARATE;
  const uint16_t rgb = PHOTOMETRIC_RGB;
  const uint16_t grey = PHOTOMETRIC_MINISBLACK;
  const uint16_t uint = SAMPLEFORMAT_UINT;
  const Case cases[] = {
      {"RGBA 4 bits", 4, 4, rgb, contig, alpha, 0, 0, false, uint, 3, 3, 8},
      {"RGBA 4 bits, associated alpha", 4, 4, rgb, contig, associated, 5, 0, false, uint, 3, 3, 8},
      {"grey and alpha 2 bits, associated", 2, 2, grey, contig, associated, 4, 0, false, uint, 1, 1,
       8},
      {"grey and alpha 1 bit, associated", 1, 2, grey, contig, associated, 0, 0, false, uint, 1, 1,
       1},
      {"grey and alpha 2 bits", 2, 2, grey, contig, alpha, 3, 0, false, uint, 1, 1, 8},
      {"planar grey and alpha 1 bit", 1, 2, grey, separate, alpha, 3, 0, false, uint, 1, 1, 1},
      {"grey and alpha 3 bits in tiles", 3, 2, grey, contig, alpha, 0, 16, false, uint, 1, 1, 8},
      {"planar RGBA 12 bits", 12, 4, rgb, separate, alpha, 5, 0, false, uint, 3, 3, 8},
      {"RGBA 32 bits", 32, 4, rgb, contig, alpha, 0, 0, false, uint, 3, 3, 8},
      {"planar RGB 2 bits", 2, 3, rgb, separate, {}, 4, 0, false, uint, 3, -1, 2},
      {"planar RGB 4 bits", 4, 3, rgb, separate, {}, 3, 0, false, uint, 3, -1, 4},
      {"planar RGBA 4 bits in tiles, associated", 4, 4, rgb, separate, associated, 0, 16, false,
       uint, 3, 3, 8},
      {"planar grey and alpha 4 bits", 4, 2, grey, separate, alpha, 3, 0, false, uint, 1, 1, 8},
      {"RGBA 2 bits in tiles", 2, 4, rgb, contig, alpha, 0, 16, false, uint, 3, 3, 8},
      {"planar RGBA 8 bits, associated", 8, 4, rgb, separate, associated, 2, 0, false, uint, 3, 3,
       8},
      {"grey, undefined sample format",
       8,
       1,
       grey,
       contig,
       {},
       0,
       0,
       false,
       SAMPLEFORMAT_VOID,
       1,
       -1,
       8},
      {"grey 5 bits in tiles", 5, 1, grey, contig, {}, 0, 16, false, uint, 1, -1, 8},
      {"grey 6 bits", 6, 1, grey, contig, {}, 2, 0, false, uint, 1, -1, 8},
      {"grey 7 bits, big-endian", 7, 1, grey, contig, {}, 5, 0, true, uint, 1, -1, 8},
      {"planar RGB 3 bits", 3, 3, rgb, separate, {}, 4, 0, false, uint, 3, -1, 8},
      {"grey 10 bits", 10, 1, grey, contig, {}, 0, 0, false, uint, 1, -1, 8},
      {"RGB 12 bits in tiles", 12, 3, rgb, contig, {}, 0, 16, false, uint, 3, -1, 8},
      {"planar RGB 14 bits", 14, 3, rgb, separate, {}, 3, 0, false, uint, 3, -1, 8},
      {"RGB 24 bits", 24, 3, rgb, contig, {}, 0, 0, false, uint, 3, -1, 8},
      {"RGB 24 bits, big-endian", 24, 3, rgb, contig, {}, 0, 0, true, uint, 3, -1, 8},
      {"grey 32 bits, big-endian", 32, 1, grey, contig, {}, 3, 0, true, uint, 1, -1, 8},
      {"RGBA 16 bits, associated, big-endian", 16, 4, rgb, contig, associated, 0, 0, true, uint, 3,
       3, 8},
      {"grey and alpha 6 bits, associated", 6, 2, grey, contig, associated, 0, 0, false, uint, 1, 1,
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout;
    layout.bits = c.bits;
    layout.photometric = c.photometric;
    layout.planar = c.planar;
    layout.extra = c.extra;
    layout.rowsPerStrip = c.rowsPerStrip;
    layout.tile = c.tile;
    layout.sampleFormat = c.sampleFormat;
    // Rows wider than the 4096 pixels composed at a time.
    const Samples image = tifftest::Varied(4099, 7, c.samples, c.bits, c.bits * 31 + c.samples);
    ASSERT_TRUE(ReadImage(layout, image, c.bigEndian)) << error;
    EXPECT_EQ(description.bitsPerComponent, c.storedBits);
    EXPECT_EQ(description.Components(), c.components);
    const std::vector<uint8_t> expected =
        tifftest::Stored(image, c.bits, c.components, c.alphaSample, c.extra == associated);
    EXPECT_EQ(description.dataSize, expected.size());
    EXPECT_TRUE(sink.bytes == expected);
  }
  // 3-bit grey in one strip: value v is drawn at round(255 v / 7), 5 at 182.
  Samples levels(8, 1, 1);
  levels.values = {0, 1, 2, 3, 4, 5, 6, 7};
  Layout three;
  three.bits = 3;
  ASSERT_TRUE(ReadImage(three, levels)) << error;
  EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0, 36, 73, 109, 146, 182, 219, 255}));
}

TEST_F(TIFFReaderLayoutTest, PlanarAndExtraSamplesBelow8BitsEqualTheirContiguousTwins) {
  // The files: planar RGB of 2 and 4 bits, and RGB with an extra
  // sample of 4 bits, give the very bytes of the same pixels stored as
  // contiguous RGB, which are stored as decoded.
  for (uint16_t bits : {2, 4}) {
    SCOPED_TRACE(bits);
    const Samples rgba = tifftest::Varied(29, 13, 4, bits, bits);
    Samples rgb(29, 13, 3);
    for (uint32_t y = 0; y < 13; ++y)
      for (uint32_t x = 0; x < 29; ++x)
        for (int c = 0; c < 3; ++c) rgb.At(x, y, c) = rgba.At(x, y, c);
    Layout contiguous;
    contiguous.bits = bits;
    contiguous.photometric = PHOTOMETRIC_RGB;
    ASSERT_TRUE(ReadImage(contiguous, rgb)) << error;
    const std::vector<uint8_t> twin = sink.bytes;
    ASSERT_EQ(twin.size(), (29 * 3 * bits + 7) / 8 * 13u);

    Layout planar = contiguous;
    planar.planar = PLANARCONFIG_SEPARATE;
    ASSERT_TRUE(ReadImage(planar, rgb)) << error;
    EXPECT_EQ(description.bitsPerComponent, bits);
    EXPECT_TRUE(sink.bytes == twin);

    // An extra sample of no stated meaning is no alpha: dropped.
    Layout withExtra = contiguous;
    withExtra.extra = {EXTRASAMPLE_UNSPECIFIED};
    ASSERT_TRUE(ReadImage(withExtra, rgba)) << error;
    EXPECT_TRUE(sink.bytes == twin);
  }
}

TEST_F(TIFFReaderLayoutTest, AlphaIsComposedOverWhite) {
  // Pixel after pixel, as drawn on the white page: an opaque pixel keeps its
  // colour, alpha 0 is white (no ink for CMYK and white-is-zero grey).
  const uint16_t un = EXTRASAMPLE_UNASSALPHA, as = EXTRASAMPLE_ASSOCALPHA, rgb = PHOTOMETRIC_RGB;
  const uint16_t grey = PHOTOMETRIC_MINISBLACK, white = PHOTOMETRIC_MINISWHITE;
  struct Case {
    const char* name;
    uint16_t bits, photometric, extra, samples;
    std::vector<uint32_t> values;
    std::vector<uint8_t> stored;
  };
  const Case cases[] = {
      {"RGB", 8, rgb, un, 4, {200, 100, 0, 128, 9, 9, 9, 0}, {227, 177, 127, 255, 255, 255}},
      {"RGB 16 bits, associated", 16, rgb, as, 4, {16384, 8192, 0, 32768}, {191, 159, 127}},
      {"grey", 8, grey, un, 2, {0, 0, 100, 255, 0, 128}, {255, 100, 127}},
      {"white-is-zero grey", 8, white, un, 2, {200, 255, 200, 128, 77, 0}, {200, 100, 0}},
      {"CMYK", 8, PHOTOMETRIC_SEPARATED, un, 5, {255, 0, 128, 64, 128}, {128, 0, 64, 32}},
      {"CMYK, associated", 8, PHOTOMETRIC_SEPARATED, as, 5, {10, 5, 0, 2, 128}, {10, 5, 0, 2}},
      {"bilevel", 1, grey, un, 2, {0, 1, 0, 0, 1, 1, 1, 0}, {0x70}},
      // Below 8 bits the composite lies between the levels: 8 bits stored.
      {"grey 2 bits", 2, grey, un, 2, {1, 1, 0, 2, 2, 3}, {198, 85, 170}},
      {"RGB 4 bits, associated", 4, rgb, as, 4, {5, 0, 15, 10}, {170, 85, 255}},
      {"palette: RGB", 4, PHOTOMETRIC_PALETTE, un, 2, {1, 8, 0, 0}, {255, 119, 119, 255, 255, 255}},
  };
  for (size_t i = 0; i < 2 * std::size(cases); ++i) {  // each contiguous, then planar: alike
    const Case& c = cases[i / 2];
    SCOPED_TRACE(testing::Message() << c.name << (i % 2 != 0 ? ", planar" : ""));
    Samples image(static_cast<uint32_t>(c.values.size() / c.samples), 1, c.samples);
    image.values = c.values;
    const bool palette = c.photometric == PHOTOMETRIC_PALETTE;
    Layout layout{
        .bits = c.bits, .photometric = c.photometric, .extra = {c.extra}, .colourMap = {}};
    layout.planar = i % 2 != 0 ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG;
    if (palette) layout.colourMap = {0, 65535};  // entry 1 red, the rest black
    layout.colourMap.resize(palette ? 3 * 16 : 0, 0);
    ASSERT_TRUE(ReadImage(layout, image)) << error;
    EXPECT_EQ(sink.bytes, c.stored);
    EXPECT_EQ(description.bitsPerComponent, c.bits == 1 ? 1 : 8);
    EXPECT_TRUE(!palette || description.colour == ImageColour::DeviceRGB);
  }
}

TEST_F(TIFFReaderLayoutTest, SamplesAgreeWithLibtiffsOwnDecoding) {
  // libtiff's RGBA reading (which knows planar 8 and 16-bit RGB and grey of
  // 4 bits) shows the same pixels; it rounds 16-bit samples to 8 bits where
  // the reader keeps the high byte, so those may differ by one.
  struct Case {
    uint16_t bits;
    int samples;
    uint16_t photometric;
    uint16_t planar;
    int tolerance;
  };
  const Case cases[] = {
      {8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 0},
      {16, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 1},
      {4, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Layout layout;
    layout.bits = c.bits;
    layout.photometric = c.photometric;
    layout.planar = c.planar;
    layout.rowsPerStrip = 4;
    const Samples image = tifftest::Varied(23, 11, c.samples, c.bits, 7);
    ASSERT_TRUE(ReadImage(layout, image)) << error;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::vector<uint32_t> rgba(23 * 11);
    ASSERT_TRUE(TIFFReadRGBAImageOriented(tiff, 23, 11, rgba.data(), ORIENTATION_TOPLEFT, 0));
    TIFFClose(tiff);
    int worst = 0;
    for (uint32_t y = 0; y < 11; ++y) {
      for (uint32_t x = 0; x < 23; ++x) {
        const uint32_t pixel = rgba[y * 23 + x];
        for (int k = 0; k < c.samples; ++k) {
          const int theirs = static_cast<int>((pixel >> (8 * k)) & 0xFF);
          int ours = 0;
          if (c.bits == 4) {
            const uint8_t byte = sink.bytes[y * 12 + x / 2];
            ours = (x % 2 == 0 ? byte >> 4 : byte & 0xF) * 17;
          } else {
            ours = sink.bytes[(y * 23 + x) * c.samples + k];
          }
          worst = std::max(worst, std::abs(ours - theirs));
        }
      }
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(TIFFReaderLayoutTest, OrientationIsTaken) {
  Layout layout;
  const Samples image = tifftest::Varied(3, 2, 1, 8);
  for (uint16_t orientation : {1, 2, 5, 6, 8}) {
    layout.orientation = orientation;
    ASSERT_TRUE(ReadImage(layout, image)) << error;
    EXPECT_EQ(description.orientation, orientation);
    // The samples stay as stored whatever it says.
    EXPECT_EQ(sink.bytes, tifftest::Stored(image, 8, 1));
  }
  layout.orientation = 0;
  ASSERT_TRUE(ReadImage(layout, image)) << error;
  EXPECT_EQ(description.orientation, 1);

  // Values outside their tag's range (which libtiff refuses) do not refuse
  // the file: the Orientation is ignored, the ResolutionUnit is none, the
  // FillOrder 1 (LZW, whose codec keeps tag methods of its own).
  layout.orientation = ORIENTATION_RIGHTTOP;
  layout.dpi = 144;
  layout.compression = COMPRESSION_LZW;
  TIFF* tiff = TIFFOpen(path.c_str(), "wl");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  ASSERT_TRUE(tifftest::WriteImage(tiff, layout, image));
  TIFFClose(tiff);
  const std::vector<uint8_t> whole = TempFolder::Read(path);
  // A tag that nothing here reads, of a count libtiff cannot take ("Null count for "Tag 34022"",
  // an error) or of a type it does not know (0 or 30000), refuses nothing either: the directory's
  // last entry (SampleFormat, whose default serves) made such a tag, count 0 or 4. SampleFormat
  // of an unknown type is refused. Each row: the tag, its value or count, its type.
  const int kept = -1;
  const std::tuple<uint16_t, uint32_t, int> outside[] = {
      {TIFFTAG_ORIENTATION, 0, kept},     {TIFFTAG_ORIENTATION, 9, kept},
      {TIFFTAG_ORIENTATION, 65535, kept}, {TIFFTAG_RESOLUTIONUNIT, 0, kept},
      {TIFFTAG_RESOLUTIONUNIT, 4, kept},  {TIFFTAG_FILLORDER, 0, kept},
      {TIFFTAG_XMLPACKET, 0, kept},       {uint16_t{34022}, 0, kept},
      {TIFFTAG_PHOTOSHOP, 0, kept},       {uint16_t{65000}, 0, 0},
      {uint16_t{65000}, 4, 30000},        {uint16_t{50000}, 4, 0},
      {TIFFTAG_SAMPLEFORMAT, 1, 30000}};
  for (const auto& [tag, value, type] : outside) {
    std::vector<uint8_t> changed = whole;
    const bool retag = tag >= TIFFTAG_SAMPLEFORMAT, read = tag != TIFFTAG_SAMPLEFORMAT;
    const uint32_t directory = tifftest::Directories(whole).at(0);
    const size_t at = tifftest::ValueField(changed, directory, retag ? TIFFTAG_SAMPLEFORMAT : tag);
    ASSERT_TRUE(at != 0 && (!retag || at == tifftest::NextField(changed, directory) - 4));
    const uint32_t was = tifftest::Le32(changed, at - 8) >> 16;  // the type; then the count
    if (retag) tifftest::PutLe32(changed, at - 8, (type == kept ? was : type) << 16 | tag);
    tifftest::PutLe32(changed, retag ? at - 4 : at, value);
    ASSERT_EQ(read, RunReader([](const char* p, ByteSink& s, ImageDescription& d,
                                 std::string* e) { return ReadTIFFImage(p, s, d, e); },
                              folder.Write("outside.tif", changed)))
        << tag << " " << value << ": " << error;
    if (!read) continue;
    EXPECT_EQ(description.orientation, tag == TIFFTAG_ORIENTATION ? 1 : 6);
    EXPECT_EQ(Size(), tag == TIFFTAG_RESOLUTIONUNIT ? "3.000000 2.000000" : "1.500000 1.000000");
    EXPECT_EQ(sink.bytes, tifftest::Stored(image, 8, 1));
  }
}

}  // namespace
