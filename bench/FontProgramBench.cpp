// Fonts that share one embedded Type 1 program: the first conversion of each
// font of a document reads whether the program names a dingbat font. The
// program is a clear text, "eexec" and a long part of zero bytes, stored
// under FlateDecode: 256 MB decoded (about 260 kB stored) shared by 1 and 4
// fonts, and 10 MB shared by 1 and 200 fonts. Each document is made anew
// (not timed); the CPU time of the fonts' first ToUnicode calls is timed,
// and their median and best over the runs are printed with the ratio to one
// font. Not a test: it reports numbers; compare them across builds on the
// same machine.
//
//   bench/font_program_bench [runs]     (default 15)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "pdf/composite/CPDFDoc.h"
#include "pdf/font/CPDFFont.h"
#include "pdf/object/ByteSink.h"
#include "pdf/object/CPDFInStream.h"
#include "pdf/object/CPDFStream.h"
#include "pdf/object/CodecFlate.h"

namespace {

using bench::CpuSeconds;

const std::string kClear =
    "%!PS-AdobeFont-1.0: D050000L 1.0\n/FontInfo 2 dict dup begin\n/FamilyName (D050000L) "
    "readonly def\nend readonly def\n/FontName /D050000L def\n/Encoding StandardEncoding def\n"
    "currentfile eexec\n";

// The program stored under FlateDecode: the clear text, then zeros up to
// the size.
std::string StoredProgram(size_t size) {
  std::string program = kClear;
  program.resize(size, '\0');
  VectorSink out;
  if (!FlateEncodeBytes(reinterpret_cast<const uint8_t*>(program.data()), program.size(), out).ok) {
    std::fprintf(stderr, "the program does not compress\n");
    std::exit(1);
  }
  return std::string(out.bytes.begin(), out.bytes.end());
}

std::unique_ptr<CPDFObject> Parse(const std::string& text, CPDFDoc* doc) {
  CPDFMemInStream in;
  in.Open(text.data(), static_cast<int32_t>(text.size()), 0);
  return std::unique_ptr<CPDFObject>(CPDFObject::SerializeObject(doc, in, nullptr));
}

// One run: a new document holding the program and the fonts; the CPU
// seconds of the fonts' first conversions.
double Run(const std::string& stored, int fonts) {
  CPDFDoc doc;
  if (!doc.Create(false, true, 1, 3)) std::exit(1);
  // The program and each font as a reader of a file finds them: the
  // descriptor's load makes the program a typed font file.
  std::unique_ptr<CPDFObject> stream =
      Parse("<< /Filter /FlateDecode /Length1 " + std::to_string(kClear.size()) +
                " /Length2 0 /Length3 0 /Length " + std::to_string(stored.size()) +
                " >>\nstream\n" + stored + "\nendstream\nendobj",
            &doc);
  CPDFObjRef ref;
  if (!stream || !doc.RegistObj(std::move(stream), &ref)) std::exit(1);
  std::vector<std::unique_ptr<CPDFFont>> made;
  for (int i = 0; i < fonts; ++i) {
    std::unique_ptr<CPDFObject> dict = Parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Dings" + std::to_string(i) +
            " /FirstChar 33 /LastChar 34 /Widths [9 9] /FontDescriptor << /Type /FontDescriptor "
            "/FontName /Dings /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent "
            "1000 /Descent 0 /CapHeight 700 /StemV 80 /FontFile " +
            std::to_string(ref.GetNumber()) +
            " 0 R >> /Encoding << /Differences [33 /a1 /a2] >> >>",
        &doc);
    made.emplace_back(CPDFFont::CreateFont(&doc, dict.get(), -1));
    if (!made.back()) std::exit(1);
  }
  const uint8_t code = 33;
  char16_t unit = 0;
  const double start = CpuSeconds();
  for (auto& font : made) {
    if (font->ToUnicode(&unit, 1, &code, 1) != 1 || unit != u'\u2701') {
      std::fprintf(stderr, "a font does not read its dingbat\n");
      std::exit(1);
    }
  }
  return CpuSeconds() - start;
}

struct Figures {
  double median = 0;
  double best = 0;
};

Figures Measure(const std::string& stored, int fonts, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) times.push_back(Run(stored, fonts));
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

void Report(const char* what, int fonts, const Figures& f, const Figures& one) {
  std::printf("%-14s %3d font(s)   median %9.3f ms   best %9.3f ms   %5.2fx one font\n", what,
              fonts, f.median * 1e3, f.best * 1e3, f.median / one.median);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string large = StoredProgram(size_t{256} << 20);
  std::printf("256 MB program stored in %zu bytes\n", large.size());
  const Figures one = Measure(large, 1, runs);
  Report("256 MB", 1, one, one);
  Report("256 MB", 4, Measure(large, 4, runs), one);
  const std::string small = StoredProgram(size_t{10} << 20);
  const Figures oneSmall = Measure(small, 1, runs);
  Report("10 MB", 1, oneSmall, oneSmall);
  Report("10 MB", 200, Measure(small, 200, std::max(1, runs / 3)), oneSmall);
  return 0;
}
