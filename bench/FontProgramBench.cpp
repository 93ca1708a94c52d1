// Fonts and their embedded Type 1 programs: what reading whether a program
// names a dingbat font costs the fonts' conversions. Rows:
//   - one program shared by several fonts, the first conversion of each:
//     256 MB decoded (a clear text, "eexec" and zero bytes under
//     FlateDecode, about 260 kB stored) shared by 1 and 4 fonts, and 10 MB
//     shared by 1 and 200 fonts;
//   - one font asked for a code 20 and 100 times, its program the names and
//     "eexec" alone (what the calls cost besides reading), or a 65 MB clear
//     text stored without a filter (a FontName and no FamilyName first,
//     "eexec" at the end), or the names in a 65 MB program under
//     ASCIIHexDecode (decoded whole: its end marker, then spaces);
//   - one font whose program never ends its clear text: a 1 MB FlateDecode
//     stream inflating to a clear text without "eexec" (a FontName, no
//     FamilyName) and then 1 GB of zero bytes, asked once.
// Each document is made anew (not timed); the CPU time of the timed calls
// is taken, and the median and best over the runs are printed, with the
// ratio to the row's first line and the programs read in a run (and a
// note where a font did not read its dingbat). Not a
// test: it reports numbers; compare them across builds on the same machine.
//
//   bench/font_program_bench [runs]     (default 15; the rows that read a
//                                        65 MB or endless program a fifth)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "pdf/composite/CPDFDoc.h"
#include "pdf/font/CPDFFont.h"
#include "pdf/font/internal/Type1ProgramNames.h"
#include "pdf/object/ByteSink.h"
#include "pdf/object/CPDFInStream.h"
#include "pdf/object/CPDFStream.h"
#include "pdf/object/CodecFlate.h"

namespace {

using bench::CpuSeconds;

const std::string kNames =
    "%!PS-AdobeFont-1.0: D050000L 1.0\n/FontInfo 2 dict dup begin\n/FamilyName (D050000L) "
    "readonly def\nend readonly def\n/FontName /D050000L def\n/Encoding StandardEncoding def\n";
// Only a FontName: a reader looks on for a FamilyName up to the clear
// text's end.
const std::string kFontName =
    "%!PS-AdobeFont-1.0: D050000L 1.0\n/FontName /D050000L def\n/Encoding StandardEncoding def\n";
const std::string kEexec = "currentfile eexec\n";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// A program as stored: its bytes and the dictionary entries besides
// /Length.
struct Program {
  std::string stored;
  std::string entries;
};

// The clear text with its "eexec", then zeros up to the size, under
// FlateDecode.
Program Compressed(size_t size) {
  std::string program = kNames + kEexec;
  program.resize(size, '\0');
  VectorSink out;
  if (!FlateEncodeBytes(reinterpret_cast<const uint8_t*>(program.data()), program.size(), out).ok) {
    Fail("the program does not compress");
  }
  return {std::string(out.bytes.begin(), out.bytes.end()),
          "/Filter /FlateDecode /Length1 " + std::to_string(kNames.size() + kEexec.size()) +
              " /Length2 0 /Length3 0"};
}

// The FontName, a clear text of zeros up to the size, "eexec", unfiltered.
Program LongClearText(size_t size) {
  std::string program = kFontName;
  program.resize(size, '\0');
  return {program + kEexec, ""};
}

// The names and "eexec" in hexadecimal, its end marker, then spaces up to
// the size: decoded whole, as every filter but FlateDecode alone is.
Program Hexadecimal(size_t size) {
  std::string program;
  for (const char c : kNames + kEexec) {
    program += "0123456789ABCDEF"[c >> 4 & 15];
    program += "0123456789ABCDEF"[c & 15];
  }
  program += '>';
  program.resize(size, ' ');
  return {program, "/Filter /ASCIIHexDecode"};
}

// The FontName without "eexec", then 1 GB of zeros, under FlateDecode.
Program Endless() {
  VectorSink out;
  FlateEncoder encoder(out);
  const std::string zeros(size_t{1} << 20, '\0');
  bool ok = encoder.Put(reinterpret_cast<const uint8_t*>(kFontName.data()), kFontName.size()).ok;
  for (int i = 0; ok && i < 1024; ++i) {
    ok = encoder.Put(reinterpret_cast<const uint8_t*>(zeros.data()), zeros.size()).ok;
  }
  if (!ok || !encoder.Finish().ok) Fail("the program does not compress");
  return {std::string(out.bytes.begin(), out.bytes.end()), "/Filter /FlateDecode"};
}

std::unique_ptr<CPDFObject> Parse(const std::string& text, CPDFDoc* doc) {
  CPDFMemInStream in;
  in.Open(text.data(), static_cast<int32_t>(text.size()), 0);
  return std::unique_ptr<CPDFObject>(CPDFObject::SerializeObject(doc, in, nullptr));
}

struct Timing {
  double seconds = 0;
  uint64_t reads = 0;
  bool dingbats = true;  // every call read the code as a dingbat
};

// One run: a new document holding the program and the fonts; the CPU
// seconds of the fonts' conversions, each font asked `calls` times.
Timing Run(const Program& program, int fonts, int calls) {
  CPDFDoc doc;
  if (!doc.Create(false, true, 1, 3)) std::exit(1);
  // The program and each font as a reader of a file finds them: the
  // descriptor's load makes the program a typed font file.
  std::unique_ptr<CPDFObject> stream =
      Parse("<< " + program.entries + " /Length " + std::to_string(program.stored.size()) +
                " >>\nstream\n" + program.stored + "\nendstream\nendobj",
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
  const uint64_t reads = Type1ProgramNames::CostsSoFar().reads;
  bool dingbats = true;
  const double start = CpuSeconds();
  for (auto& font : made) {
    for (int call = 0; call < calls; ++call) {
      dingbats = font->ToUnicode(&unit, 1, &code, 1) == 1 && unit == u'\u2701' && dingbats;
    }
  }
  return {CpuSeconds() - start, Type1ProgramNames::CostsSoFar().reads - reads, dingbats};
}

struct Figures {
  double median = 0;
  double best = 0;
  uint64_t reads = 0;  // in the last run
  bool dingbats = true;
};

Figures Measure(const Program& program, int fonts, int calls, int runs) {
  std::vector<double> times;
  Figures f;
  for (int run = 0; run < runs; ++run) {
    const Timing t = Run(program, fonts, calls);
    times.push_back(t.seconds);
    f.reads = t.reads;
    f.dingbats = f.dingbats && t.dingbats;
  }
  std::sort(times.begin(), times.end());
  f.median = times[times.size() / 2];
  f.best = times.front();
  return f;
}

void Report(const char* what, int fonts, int calls, const Figures& f, const Figures& first) {
  std::printf(
      "%-18s %3d font(s) x %3d call(s)  median %9.3f ms  best %9.3f ms  %5.2fx  %llu read(s)%s\n",
      what, fonts, calls, f.median * 1e3, f.best * 1e3, f.median / first.median,
      static_cast<unsigned long long>(f.reads), f.dingbats ? "" : "  NO DINGBATS READ");
}

// One font asked `calls` times, then `fonts` fonts asked `moreCalls` times
// each (the second over `moreRuns` runs): both lines, against the first.
void Compare(const char* what, const Program& program, int calls, int fonts, int moreCalls,
             int runs, int moreRuns) {
  const Figures first = Measure(program, 1, calls, runs);
  Report(what, 1, calls, first, first);
  Report(what, fonts, moreCalls, Measure(program, fonts, moreCalls, moreRuns), first);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const int fewer = std::max(1, runs / 5);
  const Program large = Compressed(size_t{256} << 20);
  std::printf("256 MB program stored in %zu bytes\n", large.stored.size());
  Compare("256 MB", large, 1, 4, 1, runs, runs);
  Compare("10 MB", Compressed(size_t{10} << 20), 1, 200, 1, runs, std::max(1, runs / 3));
  Compare("names, eexec", {kNames + kEexec, ""}, 20, 1, 100, runs, runs);
  Compare("65 MB clear text", LongClearText(size_t{65} << 20), 20, 1, 100, fewer, fewer);
  Compare("65 MB hexadecimal", Hexadecimal(size_t{65} << 20), 20, 1, 100, fewer, fewer);
  const Program endless = Endless();
  std::printf("endless clear text stored in %zu bytes\n", endless.stored.size());
  const Figures once = Measure(endless, 1, 1, fewer);
  Report("endless clear text", 1, 1, once, once);
  return 0;
}
