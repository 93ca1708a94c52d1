#include "pdf/font/internal/Type1ProgramNames.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/object/ByteSink.h"
#include "pdf/object/CPDFArray.h"
#include "pdf/object/CPDFException.h"
#include "pdf/object/CPDFName.h"
#include "pdf/object/CPDFNumber.h"
#include "pdf/object/CPDFObjRegistry.h"
#include "pdf/object/CPDFOutStream.h"
#include "pdf/object/CPDFStream.h"
#include "pdf/object/CPDFTypedStruct.h"
#include "pdf/object/CodecFlate.h"

namespace {

using type1names::Names;
using type1names::Reader;

std::atomic<uint64_t> gReads{0};
std::atomic<uint64_t> gDecoded{0};

// Stored bytes inflated at the first try; each further try doubles them.
constexpr size_t kFirstTry = size_t{16} << 10;

// How the stored data become the program.
enum class Path : uint8_t { kPlain, kFlate, kDecoded };

// What a reading depends on besides the stored bytes: the filters, their
// parameters and /Length1, written out.
struct Setting {
  Path path = Path::kDecoded;
  size_t clearLimit = std::numeric_limits<size_t>::max();
  std::string text;
};

void Describe(CPDFObjRegistry* doc, CPDFStream* program, const char* key, std::string& text) {
  text += key;
  CPDFObject* value = PDFGetAs<CPDFObject>(program, doc, CPDFName(key));
  if (!value) {
    text += " none\n";
    return;
  }
  CPDFStrOutStream out;
  if (!out.Open()) CPDFException::Throw("Type1ProgramNames", "Of", CPDFException::kRuntime);
  value->Write(out, nullptr);
  const TempString& written = out.GetString();
  if (out.Failed()) CPDFException::Throw("Type1ProgramNames", "Of", CPDFException::kRuntime);
  text += ' ';
  text.append(written.c_str(), static_cast<size_t>(written.GetLength()));
  text += '\n';
  out.Close();
}

Setting SettingOf(CPDFObjRegistry* doc, CPDFStream* program) {
  Setting setting;
  Describe(doc, program, "Filter", setting.text);
  Describe(doc, program, "DecodeParms", setting.text);
  Describe(doc, program, "Length1", setting.text);
  if (auto* length1 = PDFGetAs<CPDFNumber>(program, doc, CPDFName("Length1"))) {
    if (length1->GetInt() > 0) setting.clearLimit = static_cast<size_t>(length1->GetInt());
  }
  CPDFObject* filter = PDFGetAs<CPDFObject>(program, doc, CPDFStream::Key_Filter());
  CPDFObject* parms = PDFGetAs<CPDFObject>(program, doc, CPDFStream::Key_DecodeParms());
  if (!filter) {
    setting.path = Path::kPlain;
    return setting;
  }
  if (auto* array = dynamic_cast<CPDFArray*>(filter); array && array->GetCount() == 1) {
    filter = array->Get(doc, 0);
  }
  auto* name = dynamic_cast<CPDFName*>(filter);
  const bool noParms = !parms || parms->GetType() == CPDFObject::kNull;
  if (name && name->IsEqual("FlateDecode") && noParms) setting.path = Path::kFlate;
  return setting;
}

// Hands the decoded program to the reader, piece by piece, until its clear
// text ends, then refuses more, so that a decoder stops there. A program
// that starts with 0x80 is a PFB file: segments, each a head (0x80, the
// segment's type, its length in four bytes, least significant first) and
// its bytes. Only the bytes of text segments (type 1) are clear text; the
// first segment of another type, or a head that is none, ends it. The
// lengths are not trusted: a segment that runs past the data ends with
// them. The clear text also ends at "eexec", after `limit` bytes of it, and
// once both names are known (the first key of each counts, so nothing
// after them can change them); and at most kMaxClearText decoded bytes are
// taken.
class ClearTextSink : public ByteSink {
 public:
  ClearTextSink(Reader& reader, size_t limit) : reader_(reader), limit_(limit) {}
  bool Put(const uint8_t* data, size_t size) override {
    if (Ended()) return false;
    const size_t n = std::min(size, Type1ProgramNames::kMaxClearText - taken_);
    for (size_t left = n; left > 0 && !Ended();) {
      const size_t used = part_ == Part::kText ? Text(data, left) : Head(data, left);
      data += used;
      left -= used;
    }
    taken_ += n;
    gDecoded += size;
    return !Ended();
  }
  size_t Size() const override { return taken_; }
  bool Ended() const {
    const Names& names = reader_.Result();
    return part_ == Part::kEnd || reader_.Done() || fed_ >= limit_ ||
           taken_ >= Type1ProgramNames::kMaxClearText ||
           (!names.fontName.empty() && !names.familyName.empty());
  }

  // Feeds stored or decoded bytes in pieces, so that the reading stops
  // within a piece of where the clear text ends.
  void PutAll(const char* data, size_t n) {
    for (size_t at = 0; at < n && !Ended(); at += kCodecPieceSize) {
      Put(reinterpret_cast<const uint8_t*>(data) + at, std::min(kCodecPieceSize, n - at));
    }
  }

 private:
  enum class Part : uint8_t { kStart, kHead, kText, kEnd };
  static constexpr size_t kHeadSize = 6;

  size_t Text(const uint8_t* data, size_t size) {
    const size_t n = std::min({size, segment_, limit_ - fed_});
    reader_.Feed(std::string_view(reinterpret_cast<const char*>(data), n));
    fed_ += n;
    segment_ -= n;
    if (segment_ == 0) part_ = Part::kHead;
    return n;
  }

  size_t Head(const uint8_t* data, size_t size) {
    if (part_ == Part::kStart && data[0] != 0x80) {
      part_ = Part::kText;  // no segments: the whole program is text
      return 0;
    }
    part_ = Part::kHead;
    size_t used = 0;
    while (used < size && headSize_ < kHeadSize) head_[headSize_++] = data[used++];
    if (headSize_ < kHeadSize) return used;
    headSize_ = 0;
    if (head_[0] != 0x80 || head_[1] != 1) {
      part_ = Part::kEnd;  // the binary part, the end, or no head
      return used;
    }
    segment_ = 0;
    for (size_t i = kHeadSize; i-- > 2;) segment_ = segment_ << 8 | head_[i];
    part_ = segment_ ? Part::kText : Part::kHead;
    return used;
  }

  Reader& reader_;
  size_t limit_;
  size_t taken_ = 0;  // decoded bytes
  size_t fed_ = 0;    // clear-text bytes
  Part part_ = Part::kStart;
  size_t segment_ = std::numeric_limits<size_t>::max();  // its bytes still to come
  uint8_t head_[kHeadSize] = {};
  size_t headSize_ = 0;
};

// What one reading found, and the stored bytes it depends on: a prefix of
// the data, or (whole) the data exactly.
struct Reading {
  Names names;
  size_t stored = 0;
  bool whole = false;
};

Reading ReadPlain(const char* data, size_t n, size_t limit) {
  Reader reader;
  ClearTextSink sink(reader, limit);
  sink.PutAll(data, n);
  Reading reading;
  reading.whole = !sink.Ended();
  reading.stored = reading.whole ? n : sink.Size();
  reader.Finish();
  reading.names = reader.Result();
  return reading;
}

// Inflates the least of the stored data that holds the clear text: a prefix
// that ends the clear text, or the zlib data stream, decides the names.
Reading ReadFlate(const char* data, size_t n, size_t limit) {
  Reading reading;
  for (size_t k = std::min(n, kFirstTry);; k = std::min(n, k * 2)) {
    Reader reader;
    ClearTextSink sink(reader, limit);
    const bool ok = FlateDecodeBytes(reinterpret_cast<const uint8_t*>(data), k, sink).ok;
    if (ok || sink.Ended()) {
      reader.Finish();
      reading.names = reader.Result();
      reading.stored = k;
      return reading;
    }
    if (k == n) {
      // Damaged before its clear text ended: no names.
      reading.stored = n;
      reading.whole = true;
      return reading;
    }
  }
}

Reading ReadDecoded(CPDFObjRegistry* doc, CPDFStream* program, size_t n, size_t limit) {
  Reading reading;
  reading.stored = n;
  reading.whole = true;
  CPDFStream local;
  if (!program->Duplicate(&local, nullptr, doc, true)) return reading;
  CPDFException error;
  if (!local.DecodeAllFilter(&error)) return reading;
  const char* decoded = local.GetData();
  if (!decoded) return reading;
  Reader reader;
  ClearTextSink sink(reader, limit);
  sink.PutAll(decoded, static_cast<size_t>(local.GetDataLength()));
  reader.Finish();
  reading.names = reader.Result();
  return reading;
}

// What a document keeps: per stream, the reading and what it was read
// from. The stored bytes the reading used are kept themselves while the
// document's share of them allows, else only their digest.
struct Kept {
  std::string setting;
  size_t stored = 0;
  bool whole = false;
  bool held = false;  // bytes holds the stored bytes
  std::string bytes;
  size_t digest = 0;
  Names names;
};

class KeptPrograms : public CPDFRegistryAttachment {
 public:
  std::unordered_map<const CPDFStream*, Kept> programs;
  size_t held = 0;  // stored bytes kept
};

const char kKeptTag = 0;

size_t Digest(const char* data, size_t n) { return std::hash<std::string_view>{}({data, n}); }

bool StillSame(const Kept& kept, const std::string& setting, const char* data, size_t n) {
  if (kept.setting != setting) return false;
  if (kept.whole ? n != kept.stored : n < kept.stored) return false;
  if (kept.held) return std::memcmp(data, kept.bytes.data(), kept.stored) == 0;
  return Digest(data, kept.stored) == kept.digest;
}

}  // namespace

Names Type1ProgramNames::Of(CPDFObjRegistry* doc, CPDFStream* program) {
  if (!program) return {};
  const Setting setting = SettingOf(doc, program);
  const char* data = program->GetData();
  if (!data) return {};
  const auto n = static_cast<size_t>(program->GetDataLength());
  auto* kept = doc ? static_cast<KeptPrograms*>(doc->GetAttachment(&kKeptTag)) : nullptr;
  if (kept) {
    auto it = kept->programs.find(program);
    if (it != kept->programs.end() && StillSame(it->second, setting.text, data, n)) {
      return it->second.names;
    }
  }
  ++gReads;
  Reading reading;
  switch (setting.path) {
    case Path::kPlain: reading = ReadPlain(data, n, setting.clearLimit); break;
    case Path::kFlate: reading = ReadFlate(data, n, setting.clearLimit); break;
    case Path::kDecoded: reading = ReadDecoded(doc, program, n, setting.clearLimit); break;
  }
  if (!doc) return reading.names;
  if (!kept) {
    auto made = std::make_unique<KeptPrograms>();
    kept = made.get();
    doc->SetAttachment(&kKeptTag, std::move(made));
  }
  auto old = kept->programs.find(program);
  if (old != kept->programs.end()) {
    if (old->second.held) kept->held -= old->second.stored;
    kept->programs.erase(old);
  }
  // Full: start again rather than grow past the bound.
  if (kept->programs.size() >= kMaxPrograms) {
    kept->programs.clear();
    kept->held = 0;
  }
  // The data pointer still holds: nothing changed the stream since.
  Kept entry{setting.text, reading.stored, reading.whole, false, {}, 0, reading.names};
  if (reading.stored <= kMaxHeld - kept->held) {
    entry.held = true;
    entry.bytes.assign(data, reading.stored);
    kept->held += reading.stored;
  } else {
    entry.digest = Digest(data, reading.stored);
  }
  kept->programs.emplace(program, std::move(entry));
  return reading.names;
}

Type1ProgramNames::Costs Type1ProgramNames::CostsSoFar() {
  return {gReads.load(), gDecoded.load()};
}
