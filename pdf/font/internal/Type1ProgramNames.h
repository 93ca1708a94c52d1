#pragma once
// The names an embedded Type 1 program (a font descriptor's /FontFile)
// gives itself, read from the program stream: at most once per stream of a
// document, however many font dictionaries share it, and by decoding no
// more of the stream than its clear text (type1names::Reader).
//
// A program stored as a PFB file (segments, each with a 6-byte head that
// starts with 0x80) is read as the program inside: the clear text is the
// bytes of its text segments, up to the first segment of another kind.
// The clear text ends at the first "eexec", and, when the stream's
// /Length1 (the length of the clear text) is a positive number, after that
// many bytes. Reading also stops once both names are known (the first key
// of each counts) and after kMaxClearText decoded bytes: names further on
// are not seen, and such a program reads as one without them. A program
// stored without a filter is read up to there; one under FlateDecode alone
// (no parameters) is inflated up to there, from as little of the stored
// data as that takes; under any other filters it is decoded whole, as a
// stream is, before it is read. A program that does not decode before its
// clear text ends says nothing (no names).
//
// What was read is kept with the document (an attachment of its registry,
// freed when the document closes), per stream object, together with what
// it was read from: the stored bytes the reading used, the filters, their
// parameters and /Length1. It is used again only while these are still
// the same, so a changed stream (or another stream made where a freed one
// was) is read again. The stored bytes are compared byte for byte while the
// document keeps at most kMaxHeld of them; past that, by a 64-bit digest
// and their count. A document keeps at most kMaxPrograms programs and then
// starts again. Like every cache of the font layer it is for the thread
// that works on the document.
#include <cstddef>
#include <cstdint>

#include "pdf/font/internal/Type1Names.h"

class CPDFObjRegistry;
class CPDFStream;

class Type1ProgramNames {
 public:
  static constexpr size_t kMaxPrograms = 65536;
  static constexpr size_t kMaxHeld = size_t{64} << 20;
  // The most decoded bytes of a program looked at. Real programs give both
  // names within their first 5 kB, and end their clear text within 8 kB.
  static constexpr size_t kMaxClearText = size_t{256} << 10;

  // The program's names; none for a document (doc) the stream is read
  // without being kept. Throws what reading the stream throws.
  static type1names::Names Of(CPDFObjRegistry* doc, CPDFStream* program);

  // What reading programs has cost in this process: the programs read (not
  // answered from what a document kept) and the decoded bytes handed over
  // to be read. For tests and benchmarks.
  struct Costs {
    uint64_t reads = 0;
    uint64_t decodedBytes = 0;
  };
  static Costs CostsSoFar();
};
