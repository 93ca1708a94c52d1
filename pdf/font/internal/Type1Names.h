#pragma once
// The names a Type 1 font program gives itself, read from its clear-text
// part (everything before "eexec"): the name after /FontName and the string
// after /FamilyName (in its FontInfo). Nothing of the encrypted part is
// read.
#include <cstddef>
#include <string>
#include <string_view>

namespace type1names {

// The longest name kept; a longer one is cut there.
constexpr size_t kMaxName = 127;

struct Names {
  std::string fontName;    // "" when the program gives none
  std::string familyName;  // "" when the program gives none
};

// Reads the first /FontName and /FamilyName of the program's clear text.
// Any bytes are accepted; what is not such an entry is passed over.
Names Read(std::string_view program);

}  // namespace type1names
