/*
 * Maps one-byte font codes to glyph names and back, and glyph names to Unicode characters and
 * back. Add keeps three arrays in step: names_ and defined_ indexed by code, and codes_ keyed by
 * name. GetGlyphName and GetCode also accept a made-up name "G" plus two hexadecimal digits for a
 * code that has no name. GlyphNamesOf hands out a character's glyph names one at a time, for
 * reverse lookups.
 */
#include "pdf/font/EncodingTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "pdf/font/internal/GlyphList.h"

namespace {

// The value of a hexadecimal digit of either case, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool EncodingTable::Add(uint8_t code, const char* glyphName) {
  if (!glyphName) return false;
  try {
    // Everything that can fail comes first: a failed Add changes nothing.
    std::string name(glyphName);
    // If a name is added again, codes_ keeps its latest code. The insert runs before the swap
    // because the swap leaves name empty.
    codes_.insert_or_assign(name, code);
    names_[code].swap(name);
    defined_[code] = true;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool EncodingTable::GetGlyphName(uint8_t code, TempString& out) const {
  if (defined_[code]) {
    return out.Assign(names_[code].data(), static_cast<int32_t>(names_[code].size()));
  }
  // A code without a name gets one made up from its value, so code 0x41 becomes "G41". The answer
  // is true only when that made-up name was itself added, but out holds it either way.
  if (!out.Format("G%02X", code)) return false;
  return codes_.find(std::string_view(out.c_str(), out.GetLength())) != codes_.end();
}

bool EncodingTable::GetCode(const char* glyphName, uint8_t& out) const {
  if (!glyphName) return false;
  const std::string_view name(glyphName);
  if (auto it = codes_.find(name); it != codes_.end()) {
    out = it->second;
    return true;
  }
  // This reverses the made-up name. "G41" gives 4*16+1 = 65. HexValue also takes lower case here,
  // so "G4a" gives 74.
  if (name.size() != 3 || name[0] != 'G') return false;
  const int high = HexValue(name[1]);
  const int low = HexValue(name[2]);
  if (high < 0 || low < 0) return false;
  out = static_cast<uint8_t>(high * 16 + low);
  return true;
}

const char* EncodingTable::FindGlyphName(uint8_t code) const {
  return defined_[code] ? names_[code].c_str() : nullptr;
}

namespace {

// "uniXXXX" (four upper-case hexadecimal digits) and "uXXXX" to "uXXXXXX"
// (four to six): the character XXXX, when it is one (no surrogate, at most
// U+10FFFF).
bool CharacterOfCodeName(std::string_view name, char32_t& character) {
  std::string_view digits;
  // "uni" with four digits is tested first, so "uni00E9" gives U+00E9. Any other 5- to 7-character
  // name starting with "u" is read after its "u", so "u1F600" gives U+1F600.
  if (name.size() == 7 && name.substr(0, 3) == "uni") {
    digits = name.substr(3);
  } else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
    digits = name.substr(1);
  } else {
    return false;
  }
  uint32_t value = 0;
  for (const char c : digits) {
    // Upper-case digits only: "uni00e9" is no such name.
    if (c >= 'a' && c <= 'f') return false;
    const int digit = HexValue(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  // Surrogate values are rejected, so "uD800" names no character.
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
  character = value;
  return true;
}

}  // namespace

bool EncodingTable::IsDingbatFontName(std::string_view name) {
  // The test for "Dingbats" is case-sensitive. A name such as "ZAPF DINGBATS" fails it but passes
  // the folded comparison below as "zapfdingbats".
  if (name.find("Dingbats") != std::string_view::npos) return true;
  // A subset prefix: exactly six capitals and "+".
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
    // With a subset prefix removed, "ABCDEF+D050000L" is compared as "d050000l".
    name.remove_prefix(7);
  }
  if (name.size() > 32) return false;  // longer than any name of the list, spaces and all
  std::string folded;
  for (const char c : name) {
    if (c == ' ') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::span<const std::string_view> names = DingbatFontNames();
  return std::find(names.begin(), names.end(), folded) != names.end();
}

std::span<const std::string_view> EncodingTable::DingbatFontNames() {
  static constexpr std::string_view kNames[] = {"zapfdingbats", "itczapfdingbats",
                                                "zapfdingbatsitc", "dingbats", "d050000l"};
  return kNames;
}

GlyphNameList EncodingTable::ListOfFont(const char* baseFont) {
  return baseFont && IsDingbatFontName(baseFont) ? GlyphNameList::kZapfDingbats
                                                 : GlyphNameList::kAdobe;
}

bool EncodingTable::UnicodeOfGlyph(const char* glyphName, GlyphNameList list, char32_t& character) {
  if (!glyphName) return false;
  const std::string_view name(glyphName);
  return glyphlist::CharacterOfName(name, list, character) || CharacterOfCodeName(name, character);
}

EncodingTable::GlyphNamesOf::GlyphNamesOf(char32_t character, GlyphNameList list)
    : character_(character), list_(list) {
  // For a surrogate or an out-of-range value, Next returns nullptr at once.
  if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
    step_ = Step::kDone;
    return;
  }
  glyphlist::OwnRows(character, at_, end_);
}

const char* EncodingTable::GlyphNamesOf::Next() {
  // Each break changes step_ and loops to re-enter the switch at the next step. The names come in
  // this order: the list's own rows, then the further rows, then "uniXXXX" for characters up to
  // U+FFFF only, then "uXXXX". So U+1F600 yields "u1F600" but no "uni" name.
  for (;;) {
    switch (step_) {
      case Step::kOwn:
        while (at_ < end_) {
          const glyphlist::GlyphEntry& entry = glyphlist::kEntries[glyphlist::kByCharacter[at_++]];
          if (glyphlist::Reads(list_, entry.list)) return glyphlist::NameOf(entry);
        }
        glyphlist::FurtherRows(character_, at_, end_);
        step_ = Step::kFurther;
        break;
      case Step::kFurther:
        while (at_ < end_) {
          const glyphlist::GlyphEntry& entry =
              glyphlist::kEntries[glyphlist::kFurther[at_++].entry];
          if (glyphlist::Reads(list_, entry.list)) return glyphlist::NameOf(entry);
        }
        step_ = Step::kUni;
        break;
      case Step::kUni:
        step_ = Step::kU;
        if (character_ <= 0xFFFF) {
          std::snprintf(code_, sizeof code_, "uni%04X", static_cast<unsigned>(character_));
          return code_;
        }
        break;
      case Step::kU:
        step_ = Step::kDone;
        std::snprintf(code_, sizeof code_, "u%04X", static_cast<unsigned>(character_));
        return code_;
      case Step::kDone: return nullptr;
    }
  }
}
