#include "pdf/font/internal/Type1Names.h"

namespace type1names {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
  return IsSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '{' || c == '}' || c == '/' || c == '%';
}

// The position just past the first key (such as "/FontName") that stands
// as a whole token, or npos.
size_t After(std::string_view text, std::string_view key) {
  for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    const size_t end = at + key.size();
    if (end == text.size() || IsDelimiter(text[end])) return end;
  }
  return std::string_view::npos;
}

size_t SkipSpace(std::string_view text, size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

// The value after the key: "/FontName /Name" gives the name's text,
// "/FamilyName (Text)" the string's, a backslash in a string taking the
// next character as it is.
std::string Value(std::string_view text, std::string_view key, bool string) {
  size_t at = After(text, key);
  if (at == std::string_view::npos) return {};
  at = SkipSpace(text, at);
  if (at >= text.size() || text[at] != (string ? '(' : '/')) return {};
  std::string value;
  for (++at; at < text.size() && value.size() < kMaxName; ++at) {
    if (string ? text[at] == ')' : IsDelimiter(text[at])) break;
    if (string && text[at] == '\\' && at + 1 < text.size()) ++at;
    value += text[at];
  }
  return value;
}

}  // namespace

Names Read(std::string_view program) {
  const std::string_view clear = program.substr(0, program.find("eexec"));
  return Names{Value(clear, "/FontName", false), Value(clear, "/FamilyName", true)};
}

}  // namespace type1names
