/*
 * AddImageSeeds fills the seed list from two sources: bitmaps built byte by byte in memory, and
 * TIFF and JPEG files that the imagefile, tifftest and WriteJPEG helpers write to one scratch path
 * in the work folder. Each written file goes through the add lambda, which checks that its writer
 * reported success, reads the file back as a seed and unlinks it. That path is therefore reused
 * for every file in turn. A few seeds are written properly and then patched in memory to carry
 * fields the writers would not emit.
 */
#pragma once
// Small valid BMP, JPEG and TIFF files of every kind the importer tests make,
// as seeds of the targets that read image files.
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTemp.h"
#include "tests/pdf/document/ImageFileMaker.h"
#include "tests/pdf/document/TIFFTestWriter.h"

namespace fuzz {

inline void AddImageSeeds(FuzzSeedList& seeds) {
  seeds.Add("bmp-24-5x3", imagefile::Bitmap(5, 3, 24, 2835));
  seeds.Add("bmp-8-palette-7x4", imagefile::Bitmap(7, 4, 8, 0, 16));
  seeds.Add("bmp-8-palette-2-colours", imagefile::Bitmap(3, 2, 8, 3780, 2));
  // Run-length bitmaps: RLE8 bottom up with deltas and an absolute run,
  // RLE4 top down ending early.
  auto rle = [](int32_t w, int32_t h, int bits, const std::vector<uint8_t>& codes) {
    // The palette holds 2^bits entries of four bytes each: 256 for RLE8, 16 for RLE4.
    const uint32_t colours = 1u << bits;
    std::vector<uint8_t> b = {'B', 'M'};
    // Coded data starts after the 14-byte file header, the 40-byte info header and the palette: 14
    // + 40 + 1024 = 1078 for RLE8, 14 + 40 + 64 = 118 for RLE4.
    const uint32_t offset = 14 + 40 + 4 * colours;
    // File size, then the two reserved fields written together as one zero four-byte value, then
    // the data offset.
    imagefile::Le(b, offset + static_cast<uint32_t>(codes.size()), 4);
    imagefile::Le(b, 0, 4);
    imagefile::Le(b, offset, 4);
    // Info header: its size 40, the width, a signed height (a negative one, as in the RLE4 seed,
    // stores rows top down), one plane, the bit depth, compression 1 (RLE8) or 2 (RLE4), and the
    // size of the coded data.
    imagefile::Le(b, 40, 4);
    imagefile::Le(b, static_cast<uint32_t>(w), 4);
    imagefile::Le(b, static_cast<uint32_t>(h), 4);
    imagefile::Le(b, 1, 2);
    imagefile::Le(b, static_cast<uint32_t>(bits), 2);
    imagefile::Le(b, bits == 8 ? 1 : 2, 4);
    imagefile::Le(b, static_cast<uint32_t>(codes.size()), 4);
    // Both resolutions are 2835, and zero colours used and important leave the palette at its full
    // 2^bits entries.
    imagefile::Le(b, 2835, 4);
    imagefile::Le(b, 2835, 4);
    imagefile::Le(b, 0, 4);
    imagefile::Le(b, 0, 4);
    // Entry i is i × 0x010305, so entry 2 is 0x02060A.
    for (uint32_t i = 0; i < colours; ++i) imagefile::Le(b, i * 0x010305u, 4);
    // The codes follow the palette directly, where the offset written above points.
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
  };
  seeds.Add("bmp-rle8-bottom-up-deltas-9x6", rle(9, 6, 8, {3, 7, 0, 3, 1, 2, 3,  0, 0, 0, 0, 2,
                                                           2, 2, 4, 9, 0, 0, 12, 5, 0, 0, 0, 1}));
  seeds.Add("bmp-rle4-top-down-7x5-early-end",
            rle(7, -5, 4, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 1, 1, 3, 0xAB, 0, 1}));
  // 32-bit bit fields with an alpha mask in a 124-byte header, 4 x 2.
  std::vector<uint8_t> alpha = {'B', 'M'};
  // Fields in order: file size 170 (14 + 124 + 8 pixels × 4), reserved, pixel offset 138 (14 +
  // 124), header size 124, width 4, height 2, one plane and 32 bits packed as two 16-bit halves,
  // compression 3 (bit fields), image size 32, two resolutions and two colour counts of zero, then
  // the red, green, blue and alpha masks.
  for (uint32_t v : {170u, 0u, 138u, 124u, 4u, 2u, 0x00200001u, 3u, 32u, 0u, 0u, 0u, 0u,
                     0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
    imagefile::Le(alpha, v, 4);
  // Zeroes the rest of the 124-byte header, so the pixels begin at offset 138.
  alpha.resize(14 + 124, 0);
  // Eight pixels for 4 × 2; the product wraps in 32 bits, and pixel 0 is all zero, so its alpha
  // under the 0xFF000000 mask is 0.
  for (uint32_t i = 0; i < 8; ++i) imagefile::Le(alpha, 0x10305070u * i + 0x40u * i, 4);
  seeds.Add("bmp-32-alpha-bitfields-4x2", alpha);
  const WorkFolder& folder = WorkFolder::Get();
  const std::string path = folder.File("seed");
  // made is the writer's own result, checked before the file is read; unlinking afterwards leaves
  // the path empty for the next writer.
  auto add = [&](const std::string& name, bool made) {
    FUZZ_CHECK(made);
    seeds.Add(name, WorkFolder::Read(path));
    ::unlink(path.c_str());
  };
  add("tiff-rgb-lzw-6x5", imagefile::RGBTiff(path, 6, 5, 150));
  add("tiff-palette-4bit-9x3", imagefile::PaletteTiff(path, 9, 3));
  {
    TIFF* tiff = imagefile::NewTiff(path, 12, 4, 1, 1, PHOTOMETRIC_MINISWHITE);
    FUZZ_CHECK(tiff != nullptr);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Twelve 1-bit pixels take 2 bytes per row, so four rows fill these 8 bytes.
    std::vector<uint8_t> rows(2 * 4);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(0x5A ^ i);
    add("tiff-bilevel-g4-12x4", imagefile::FinishTiff(tiff, rows));
  }
  {
    TIFF* tiff = imagefile::NewTiff(path, 4, 3, 8, 1, PHOTOMETRIC_MINISBLACK);
    FUZZ_CHECK(tiff != nullptr);
    // 4 × 3 pixels of one 8-bit sample: 12 bytes valued 0, 20, …, 220.
    std::vector<uint8_t> rows(12);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 20);
    add("tiff-gray-4x3", imagefile::FinishTiff(tiff, rows));
  }
  {
    // Planar RGB, 16 bits, LZW, strips of 2 rows (the last one short).
    TIFF* tiff = imagefile::NewTiff(path, 7, 5, 16, 3, PHOTOMETRIC_RGB);
    FUZZ_CHECK(tiff != nullptr);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    // Five rows at two per strip make strips of 2, 2 and 1 rows in each of the three planes.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    bool ok = true;
    for (uint16_t plane = 0; plane < 3; ++plane) {
      for (uint32_t y = 0; y < 5; ++y) {
        uint16_t row[7];
        // Multiplying by 257 stretches an 8-bit step to 16 bits: 1 becomes 257 and 255 becomes
        // 65535.
        for (uint32_t x = 0; x < 7; ++x)
          row[x] = static_cast<uint16_t>(imagefile::Sample(x, y, plane) * 257);
        // The last argument names the plane, as separate planes need; once a write fails, && skips
        // the rest and ok stays false.
        ok = ok && TIFFWriteScanline(tiff, row, y, plane) >= 0;
      }
    }
    // The file is closed even after a failed write, and add then fails on ok.
    TIFFClose(tiff);
    add("tiff-planar-rgb-16-lzw-7x5", ok);
  }
  {
    // Three images of other kinds in one file, the last to be turned.
    std::vector<tifftest::Layout> layouts(3);
    layouts[0].photometric = PHOTOMETRIC_RGB;
    layouts[0].compression = COMPRESSION_LZW;
    layouts[1].bits = 4;
    layouts[1].rowsPerStrip = 2;
    layouts[2].bits = 1;
    layouts[2].photometric = PHOTOMETRIC_MINISWHITE;
    layouts[2].compression = COMPRESSION_CCITTFAX4;
    layouts[2].orientation = ORIENTATION_RIGHTTOP;
    // The third and fourth Varied arguments, samples and bits, match each layout: 3 × 8 for the
    // RGB image, 1 × 4 and 1 × 1 for the others.
    add("tiff-three-images",
        tifftest::WriteFile(path, layouts,
                            {tifftest::Varied(6, 5, 3, 8, 1), tifftest::Varied(7, 3, 1, 4, 2),
                             tifftest::Varied(20, 4, 1, 1, 3)}));
  }
  {
    // An image, its overview, another image and a thumbnail: the reduced
    // directories are no pages.
    std::vector<tifftest::Layout> layouts(4);
    // Directories 1 and 3 are marked reduced, and their Varied sizes (4 × 3, 3 × 2) are smaller
    // than those of the images before them (8 × 6, 9 × 5).
    layouts[1].subfileType = FILETYPE_REDUCEDIMAGE;
    layouts[3].subfileType = FILETYPE_REDUCEDIMAGE;
    layouts[2].bits = 2;
    add("tiff-images-and-overviews",
        tifftest::WriteFile(path, layouts,
                            {tifftest::Varied(8, 6, 1, 8, 1), tifftest::Varied(4, 3, 1, 8, 2),
                             tifftest::Varied(9, 5, 1, 2, 3), tifftest::Varied(3, 2, 1, 8, 4)}));
  }
  {
    // An image with its transparency mask after it, and one of photometric
    // 4: the masks are no pages.
    std::vector<tifftest::Layout> layouts(3);
    // The first mask is marked both by its subfile type and by photometric 4, the second by the
    // photometric alone; both are 1-bit and 8 × 6 like the image.
    layouts[1].subfileType = FILETYPE_MASK;
    layouts[1].photometric = PHOTOMETRIC_MASK;
    layouts[1].bits = 1;
    layouts[2].photometric = PHOTOMETRIC_MASK;
    layouts[2].bits = 1;
    add("tiff-image-and-masks",
        tifftest::WriteFile(path, layouts,
                            {tifftest::Varied(8, 6, 1, 8, 1), tifftest::Varied(8, 6, 1, 1, 2),
                             tifftest::Varied(8, 6, 1, 1, 3)}));
  }
  {
    // Depths and arrangements that are converted sample by sample.
    struct Layout {
      const char* name;
      uint16_t bits;
      int samples;
      uint16_t photometric;
      uint16_t planar;
      uint16_t extra;  // 0: none
      uint32_t tile;
      bool bigEndian;
    };
    const Layout layouts[] = {
        {"tiff-rgba-4bit-associated", 4, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG,
         EXTRASAMPLE_ASSOCALPHA, 0, false},
        {"tiff-planar-rgb-2bit", 2, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 0, 0, false},
        {"tiff-grey-3bit", 3, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 0, 0, false},
        {"tiff-grey-6bit", 6, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 0, 0, false},
        {"tiff-grey-12bit-big-endian", 12, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 0, 0,
         true},
        {"tiff-rgb-24bit-big-endian", 24, 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0, 0, true},
        {"tiff-planar-rgba-tiles-associated", 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE,
         EXTRASAMPLE_ASSOCALPHA, 16, false},
        {"tiff-rgba-16bit-associated", 16, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG,
         EXTRASAMPLE_ASSOCALPHA, 0, false},
        {"tiff-cmyk-alpha", 8, 5, PHOTOMETRIC_SEPARATED, PLANARCONFIG_CONTIG,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"tiff-planar-bilevel-alpha", 1, 2, PHOTOMETRIC_MINISWHITE, PLANARCONFIG_SEPARATE,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"tiff-grey-alpha-2bit", 2, 2, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"tiff-planar-palette-alpha-4bit", 4, 2, PHOTOMETRIC_PALETTE, PLANARCONFIG_SEPARATE,
         EXTRASAMPLE_UNASSALPHA, 0, false},
    };
    for (const Layout& l : layouts) {
      tifftest::Layout layout;
      layout.bits = l.bits;
      layout.photometric = l.photometric;
      layout.planar = l.planar;
      layout.tile = l.tile;
      // Strip layouts get 2 rows per strip, so 5 rows make strips of 2, 2 and 1; the tiled layout
      // leaves rowsPerStrip at 0.
      layout.rowsPerStrip = l.tile == 0 ? 2 : 0;
      // An extra of 0 means none, so only a non-zero one is listed.
      if (l.extra != 0) layout.extra = {l.extra};
      // A colour map holds red, green and blue tables of 2^bits entries each: 3 << 4 = 48 values
      // for the 4-bit palette, all 0x8000.
      if (l.photometric == PHOTOMETRIC_PALETTE) layout.colourMap.assign(3 << l.bits, 0x8000);
      add(l.name, tifftest::WriteFile(path, layout, tifftest::Varied(17, 5, l.samples, l.bits),
                                      l.bigEndian));
    }
  }
  {
    // A grey TIFF whose last tag (SampleFormat) became one of a type libtiff
    // does not know (30000), which it passes over.
    FUZZ_CHECK(tifftest::WriteFile(path, tifftest::Layout{}, tifftest::Varied(10, 10, 1, 8)));
    std::vector<uint8_t> bytes = WorkFolder::Read(path);
    const uint32_t directory = tifftest::Directories(bytes).at(0);
    // at is where the SampleFormat entry's four-byte value field lies; the check below requires
    // that the tag was found.
    const size_t at = tifftest::ValueField(bytes, directory, TIFFTAG_SAMPLEFORMAT);
    FUZZ_CHECK(at != 0);
    // A directory entry is tag (2 bytes), type (2), count (4) and value (4), so at - 8 is its
    // start, and the one little-endian word puts 65000 in the tag and 30000 in the type.
    tifftest::PutLe32(bytes, at - 8, 30000u << 16 | 65000u);
    seeds.Add("tiff-grey-unknown-tag-type", bytes);
    ::unlink(path.c_str());
  }
  {
    // JPEG strips of 8 rows in a grey TIFF.
    tifftest::Layout layout;
    layout.compression = COMPRESSION_JPEG;
    // 24 rows at 8 per strip make three JPEG-compressed strips.
    layout.rowsPerStrip = 8;
    add("tiff-jpeg-grey-strips-16x24",
        tifftest::WriteFile(path, layout, tifftest::Varied(16, 24, 1, 8)));
  }
  add("jpeg-rgb-jfif-16x8", imagefile::DenseJpeg(path, 16, 8, 72));
  {
    // A restart marker after every MCU; an empty APP13 marker before the
    // Photoshop one that holds the resolution (150 pixels per inch).
    JPEGSpec restarts;
    restarts.width = 48;
    restarts.height = 16;
    restarts.restartInterval = 1;
    std::vector<unsigned char> photoshop = {'P', 'h',  'o', 't', 'o', 's', 'h', 'o', 'p',
                                            ' ', '3',  '.', '0', 0,   '8', 'B', 'I', 'M',
                                            3,   0xED, 0,   0,   0,   0,   0,   16};
    // Each axis adds an 8-byte record, 16 bytes in all, which matches the size field that ends the
    // resource head.
    for (int axis = 0; axis < 2; ++axis)
      photoshop.insert(photoshop.end(), {0, 150, 0, 0, 0, 1, 0, 1});
    restarts.app13 = {{}, photoshop};
    add("jpeg-restarts-empty-app13-48x16", WriteJPEG(path, restarts));
  }
  for (bool bigEndian : {false, true}) {
    JPEGSpec exif;
    // Orientation 6 with little-endian Exif, 8 with big-endian, so both byte orders and both
    // quarter turns are covered.
    exif.app1 = {ExifOrientation(bigEndian ? 8 : 6, bigEndian)};
    add(bigEndian ? "jpeg-exif-orientation-8-big-endian" : "jpeg-exif-orientation-6",
        WriteJPEG(path, exif));
  }
  JPEGSpec gray;
  gray.input = JCS_GRAYSCALE;
  gray.components = 1;
  // 9 × 5 is no multiple of 8, so the edge blocks reach past the image.
  gray.width = 9;
  gray.height = 5;
  add("jpeg-gray-9x5", WriteJPEG(path, gray));
  JPEGSpec cmyk;
  cmyk.input = JCS_CMYK;
  cmyk.components = 4;
  // JFIF allows only grey or YCbCr, so this CMYK file carries an Adobe marker instead.
  cmyk.jfif = false;
  cmyk.adobe = 1;
  cmyk.width = 8;
  cmyk.height = 8;
  add("jpeg-cmyk-adobe-8x8", WriteJPEG(path, cmyk));
  JPEGSpec progressive;
  progressive.progressive = true;
  // A 200-byte APP13 of 'P' bytes, without the Photoshop signature.
  progressive.app13.push_back(std::vector<unsigned char>(200, 'P'));
  add("jpeg-progressive-app13-16x8", WriteJPEG(path, progressive));
  {
    // Segments whose length field is below 2, before the scan and after it.
    FUZZ_CHECK(imagefile::DenseJpeg(path, 8, 8, 72));
    std::vector<uint8_t> bytes = WorkFolder::Read(path);
    // Both inserts need at least two bytes after the start and two before the end.
    FUZZ_CHECK(bytes.size() > 4);
    // A comment segment (FF FE) of length 1 just before the last two bytes, which in a complete
    // JPEG are the end-of-image marker.
    bytes.insert(bytes.end() - 2, {0xFF, 0xFE, 0x00, 0x01});
    // After the start-of-image marker come a comment of length 0 and an APP1 of length 1; a length
    // field counts its own two bytes, so neither value can be valid.
    bytes.insert(bytes.begin() + 2, {0xFF, 0xFE, 0x00, 0x00, 0xFF, 0xE1, 0x00, 0x01});
    seeds.Add("jpeg-short-segment-lengths", bytes);
    ::unlink(path.c_str());
  }
}

}  // namespace fuzz
