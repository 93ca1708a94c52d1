// Development check (tools/check-font-readings.sh runs it; not part of the
// build or the tests): what the library reads from the fonts of a real PDF.
// The file must be written by `qpdf --qdf --object-streams=disable`, so that
// every object stands in the file as "N G obj ... endobj". Every object is
// read through the library's parser; each font dictionary that a simple
// font kind takes (Type 1, TrueType, Multiple Master, Type 3) goes through
// the font factory, and every code from 00 to FF through its ToUnicode, one
// code at a time. One line per code, tab-separated:
//
//   object  subtype  base-font  code  glyph-name  reading
//
// where the glyph name is the one /Differences gives the code ("-" for
// none) and the reading the UTF-16 units in hexadecimal ("-" for nothing,
// "!" and the message for a failure). Composite fonts (Type 0) and their
// CID fonts convert by CMaps, never by glyph names: one line each with the
// code "--" says they were found and not read code by code.
//
// A simple font whose descriptor embeds a Type 1 program (/FontFile) gets
// one line more, with the code "**", before its codes: what the program
// says of itself, independent of the library's reading:
//
//   object  subtype  base-font  **  font-name  family-name|glyph glyph ...
//
// the /FontName and /FamilyName of its clear text, read as keys among its
// tokens and never inside a comment or a string ("-" for none), and the
// glyph names of its CharStrings, read from the encrypted part; a program
// stored as a PFB file is read as the program inside its segments.
//
//   font-readings FILE
//
// The same source is built against two trees of the library, so it uses
// only what both offer. Exit status 0, or 2 when the file cannot be read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/composite/CPDFEnv.h"
#include "pdf/font/CPDFFont.h"
#include "pdf/font/EncodingTable.h"
#include "pdf/object/CPDFArray.h"
#include "pdf/object/CPDFDict.h"
#include "pdf/object/CPDFException.h"
#include "pdf/object/CPDFInStream.h"
#include "pdf/object/CPDFName.h"
#include "pdf/object/CPDFObjRegistry.h"
#include "pdf/object/CPDFObject.h"
#include "pdf/object/CPDFStream.h"
#include "pdf/object/CPDFTypedStruct.h"

namespace {

// The objects of one file, each read from its offset on first use.
class FileObjects : public CPDFObjRegistry {
 public:
  // Finds every "N G obj" that starts a line. False when the file does not
  // open.
  bool Open(const char* path) {
    std::ifstream text(path, std::ios::binary);
    if (!text || !in_.Open(path, "rb")) return false;
    path_ = path;
    std::string line;
    int64_t offset = 0;
    while (std::getline(text, line)) {
      // qpdf writes each object header as a line of its own; the first
      // such line of a number is the object (a stream's text may hold
      // another).
      int number = 0;
      int generation = 0;
      int used = 0;
      if (offset <= INT32_MAX &&
          std::sscanf(line.c_str(), "%d %d obj%n", &number, &generation, &used) == 2 &&
          static_cast<size_t>(used) == line.size() && number > 0 && !offsets_.count(number)) {
        offsets_[number] = static_cast<int32_t>(offset);
        generations_[number] = generation;
      }
      offset += static_cast<int64_t>(line.size()) + 1;
    }
    next_ = offsets_.empty() ? 1 : offsets_.rbegin()->first + 1;
    return true;
  }

  const std::map<int32_t, int32_t>& Offsets() const { return offsets_; }
  int32_t GenerationOf(int32_t number) const { return generations_.at(number); }

  using CPDFObjRegistry::RegistObj;
  bool RegistObj(CPDFObject* object, CPDFObjRef* ref) override {
    if (!object) return false;
    const int32_t number = ref && ref->IsDefined() ? ref->GetNumber() : next_++;
    loaded_[number].reset(object);
    if (ref) ref->Set(number, 0);
    return true;
  }
  CPDFObject* GetObj(const CPDFObjRef& ref) override {
    const int32_t number = ref.GetNumber();
    if (auto it = loaded_.find(number); it != loaded_.end()) return it->second.get();
    auto at = offsets_.find(number);
    if (at == offsets_.end() || loading_.count(number)) return nullptr;
    // A load inside another one (an indirect /Length) goes back to where
    // the outer read stood.
    const int32_t resume = in_.GetPosition();
    loading_.insert(number);
    CPDFObject* object = nullptr;
    try {
      char n[CPDFInStream::kTokenSize];
      char g[CPDFInStream::kTokenSize];
      char keyword[CPDFInStream::kTokenSize];
      if (in_.Seek(at->second) == 0 && in_.ReadToken(n, sizeof n) && in_.ReadToken(g, sizeof g) &&
          in_.ReadToken(keyword, sizeof keyword) && std::strcmp(keyword, "obj") == 0) {
        object = CPDFObject::SerializeObject(this, in_, nullptr);
      }
    } catch (...) {
      CPDFException::Absorb(nullptr, "FileObjects", "GetObj");
      object = nullptr;
    }
    loading_.erase(number);
    in_.Seek(resume);
    if (object) loaded_[number].reset(object);
    return object;
  }
  void DeleteObj(const CPDFObjRef& ref) override { loaded_.erase(ref.GetNumber()); }
  bool UpdateObj(const CPDFObjRef&) override { return true; }
  bool ReleaseObj(const CPDFObjRef&, bool) override { return true; }
  bool LinearizeObj(const CPDFObjRef&, bool) override { return false; }
  bool GetLinearRef(const CPDFObjRef&, CPDFObjRef*) override { return false; }
  const char* GetFileName() const override { return path_.c_str(); }

 private:
  CPDFFileInStream in_;
  std::string path_;
  std::map<int32_t, int32_t> offsets_;
  std::map<int32_t, int32_t> generations_;
  std::map<int32_t, std::unique_ptr<CPDFObject>> loaded_;
  std::set<int32_t> loading_;
  int32_t next_ = 1;
};

const char* NameOr(CPDFName* name, const char* none) { return name ? name->c_str() : none; }

// A dictionary's /Type and /Subtype, "" for none.
std::string NameEntry(FileObjects& doc, CPDFDict* dict, const char* key) {
  return NameOr(PDFGetAs<CPDFName>(dict, &doc, CPDFName(key)), "");
}

// The reading of one code: its units in hexadecimal, "-" for none, "!" and
// the message for a failure.
std::string Reading(CPDFFont& font, FileObjects& doc, uint8_t code) {
  char16_t units[8];
  const int32_t n = font.ToUnicode(units, 8, &code, 1);
  if (n < 0) return std::string("!") + doc.GetError().GetMessage();
  if (n == 0) return "-";
  std::string text;
  for (int32_t i = 0; i < n; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%04X", i ? " " : "", static_cast<unsigned>(units[i]));
    text += hex;
  }
  return text;
}

// The decoded data of a stream, or "" when it does not decode.
std::string Decoded(FileObjects& doc, CPDFStream* stream) {
  CPDFStream local;
  if (!stream->Duplicate(&local, nullptr, &doc, true)) return {};
  CPDFException error;
  if (!local.DecodeAllFilter(&error) || !local.GetData()) return {};
  return std::string(local.GetData(), static_cast<size_t>(local.GetDataLength()));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }

// One PostScript token of the clear text: kind '/' a literal name, '(' a
// string (literal, hexadecimal or base 85, the last not decoded), ' ' any
// other token. Comments are passed over. False at the end.
bool NextToken(std::string_view text, size_t& at, char& kind, std::string& value) {
  for (;;) {
    while (at < text.size() && (IsSpace(text[at]) || text[at] == '\0')) ++at;
    if (at >= text.size()) return false;
    if (text[at] != '%') break;
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
  }
  value.clear();
  const char c = text[at++];
  if (c == '(') {
    kind = '(';
    for (int depth = 1; at < text.size(); ++at) {
      char b = text[at];
      if (b == '\\' && at + 1 < text.size()) {
        b = text[++at];
        if (b >= '0' && b <= '7') {
          int v = 0;
          for (int i = 0; i < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++i) {
            v = v * 8 + (text[at++] - '0');
          }
          --at;
          value += static_cast<char>(v);
        } else if (b == '\r' || b == '\n') {
          if (b == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        } else {
          const char* from = "nrtbf";
          const char* to = "\n\r\t\b\f";
          const char* escape = std::strchr(from, b);
          value += escape && b ? to[escape - from] : b;
        }
        continue;
      }
      if (b == '(') ++depth;
      if (b == ')' && --depth == 0) {
        ++at;
        break;
      }
      value += b;
    }
  } else if (c == '<' && at < text.size() && text[at] == '<') {
    kind = ' ';
    ++at;
  } else if (c == '<' && at < text.size() && text[at] == '~') {
    kind = '(';
    const size_t end = text.find("~>", at);
    at = end == std::string_view::npos ? text.size() : end + 2;
  } else if (c == '<') {
    kind = '(';
    int high = -1;
    for (; at < text.size() && text[at] != '>'; ++at) {
      if (!IsHex(text[at])) continue;
      const int v = text[at] <= '9' ? text[at] - '0' : (text[at] | 0x20) - 'a' + 10;
      if (high < 0) {
        high = v;
      } else {
        value += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    if (high >= 0) value += static_cast<char>(high * 16);
    if (at < text.size()) ++at;
  } else if (IsDelimiter(c) && c != '/') {
    kind = ' ';
  } else {
    kind = c == '/' ? '/' : ' ';
    if (c != '/') value += c;
    for (; at < text.size() && !IsSpace(text[at]) && text[at] != '\0' && !IsDelimiter(text[at]);
         ++at) {
      value += text[at];
    }
  }
  return true;
}

// The value of the first key of the clear text (a /Name token, never text
// inside a comment or a string) that is followed by a /Name or a (string):
// that name's or string's text, "-" for none.
std::string ClearValue(std::string_view clear, std::string_view key) {
  size_t at = 0;
  char kind = 0;
  std::string value;
  bool keyBefore = false;
  while (NextToken(clear, at, kind, value)) {
    if (keyBefore && (kind == '/' || kind == '(') && !value.empty()) return value;
    keyBefore = kind == '/' && value == key;
  }
  return "-";
}

// The encrypted part of a Type 1 program deciphered (binary or
// hexadecimal), its four leading bytes dropped.
std::string Deciphered(std::string_view cipher) {
  std::string bytes;
  if (cipher.size() >= 4 && IsHex(cipher[0]) && IsHex(cipher[1]) && IsHex(cipher[2]) &&
      IsHex(cipher[3])) {
    int high = -1;
    for (const char c : cipher) {
      if (!IsHex(c)) continue;
      const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      if (high < 0) {
        high = v;
      } else {
        bytes += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
  } else {
    bytes.assign(cipher);
  }
  uint16_t r = 55665;
  std::string plain;
  for (const char b : bytes) {
    const auto c = static_cast<uint8_t>(b);
    plain += static_cast<char>(c ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
  }
  return plain.size() > 4 ? plain.substr(4) : std::string();
}

// The glyph names of the CharStrings: each "/name length RD <length
// bytes> ND" (RD and ND by any name) up to the first other token.
std::vector<std::string> CharStringNames(const std::string& plain) {
  std::vector<std::string> names;
  size_t at = plain.find("/CharStrings");
  if (at == std::string::npos) return names;
  at = plain.find("begin", at);
  if (at == std::string::npos) return names;
  at += 5;
  for (;;) {
    while (at < plain.size() && IsSpace(plain[at])) ++at;
    if (at >= plain.size() || plain[at] != '/') break;
    std::string name;
    for (++at; at < plain.size() && !IsSpace(plain[at]); ++at) name += plain[at];
    long length = 0;
    int used = 0;
    // The length and RD stand within a few bytes: sscanf reads a copy of
    // them, not the whole rest.
    const std::string head = plain.substr(at, 64);
    if (std::sscanf(head.c_str(), " %ld %*s%n", &length, &used) != 1 || used == 0 || length < 0 ||
        static_cast<size_t>(length) > plain.size() - at) {
      break;
    }
    // One space after RD, then the charstring's bytes, then ND (or |-).
    at += static_cast<size_t>(used) + 1 + static_cast<size_t>(length);
    while (at < plain.size() && IsSpace(plain[at])) ++at;
    while (at < plain.size() && !IsSpace(plain[at])) ++at;
    names.push_back(name);
  }
  return names;
}

// A program stored as a PFB file (segments, each after a head: 0x80, the
// type, the length in four bytes, least significant first) as the program
// inside: the bytes of its text and binary segments in order, up to the end
// segment or a head that is none; a length past the data takes what is
// there. Any other program as it is.
std::string Unwrapped(const std::string& program) {
  if (program.empty() || static_cast<uint8_t>(program[0]) != 0x80) return program;
  std::string inside;
  size_t at = 0;
  while (at + 6 <= program.size() && static_cast<uint8_t>(program[at]) == 0x80 &&
         (program[at + 1] == 1 || program[at + 1] == 2)) {
    size_t n = 0;
    for (size_t i = 6; i-- > 2;) n = n << 8 | static_cast<uint8_t>(program[at + i]);
    at += 6;
    n = std::min(n, program.size() - at);
    inside.append(program, at, n);
    at += n;
  }
  return inside;
}

// The "**" line of a font whose descriptor embeds a Type 1 program.
void ReadProgram(FileObjects& doc, int32_t number, CPDFDict* dict, const std::string& subtype,
                 const char* shown) {
  auto* desc = PDFGetAs<CPDFDict>(dict, &doc, CPDFName("FontDescriptor"));
  auto* file = desc ? PDFGetAs<CPDFStream>(desc, &doc, CPDFName("FontFile")) : nullptr;
  if (!file) return;
  const std::string program = Unwrapped(Decoded(doc, file));
  const size_t eexec = program.find("eexec");
  const std::string_view clear = std::string_view(program).substr(0, eexec);
  std::string glyphs;
  if (eexec != std::string::npos) {
    size_t at = eexec + 5;
    while (at < program.size() && IsSpace(program[at])) ++at;
    for (const std::string& name : CharStringNames(Deciphered(program.substr(at)))) {
      glyphs += (glyphs.empty() ? "" : " ") + name;
    }
  }
  std::printf("%d\t%s\t%s\t**\t%s\t%s|%s\n", number, subtype.c_str(), shown,
              ClearValue(clear, "FontName").c_str(), ClearValue(clear, "FamilyName").c_str(),
              glyphs.c_str());
}

void ReadFont(FileObjects& doc, int32_t number, CPDFDict* dict, const std::string& subtype) {
  const std::string baseFont = NameEntry(doc, dict, "BaseFont");
  const char* shown = baseFont.empty() ? "-" : baseFont.c_str();
  if (subtype == "Type0" || subtype == "CIDFontType0" || subtype == "CIDFontType2") {
    std::printf("%d\t%s\t%s\t--\t-\tcomposite\n", number, subtype.c_str(), shown);
    return;
  }
  std::unique_ptr<CPDFFont> font(CPDFFont::CreateFont(&doc, dict, -1));
  if (!font) {
    std::printf("%d\t%s\t%s\t--\t-\tno font kind takes it\n", number, subtype.c_str(), shown);
    return;
  }
  ReadProgram(doc, number, font.get(), subtype, shown);
  // The names /Differences gives the codes.
  EncodingTable differences;
  if (auto* encoding = PDFGetAs<CPDFDict>(font.get(), &doc, CPDFFont::Key_Encoding())) {
    if (auto* array = PDFGetAs<CPDFArray>(encoding, &doc, CPDFName("Differences"))) {
      CPDFFont::ApplyDifferences(&doc, array, differences);
    }
  }
  for (int code = 0; code < 256; ++code) {
    const char* name = differences.FindGlyphName(static_cast<uint8_t>(code));
    std::printf("%d\t%s\t%s\t%02X\t%s\t%s\n", number, subtype.c_str(), shown, code,
                name ? name : "-", Reading(*font, doc, static_cast<uint8_t>(code)).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: font-readings FILE\n");
    return 2;
  }
  CPDFEnv::Global().Init(nullptr, nullptr, nullptr, nullptr);
  FileObjects doc;
  if (!doc.Open(argv[1])) {
    std::fprintf(stderr, "font-readings: %s does not open\n", argv[1]);
    return 2;
  }
  for (const auto& [number, offset] : doc.Offsets()) {
    auto* dict = dynamic_cast<CPDFDict*>(doc.GetObj(CPDFObjRef(number, doc.GenerationOf(number))));
    if (!dict || NameEntry(doc, dict, "Type") != "Font") continue;
    ReadFont(doc, number, dict, NameEntry(doc, dict, "Subtype"));
  }
  return 0;
}
