#pragma once
// The names a Type 1 font program gives itself, read from its clear-text
// part (everything before the first "eexec"): the name after the key
// /FontName and the string after the key /FamilyName (in its FontInfo).
// The clear text is read as PostScript tokens, so a key inside a comment
// (% to the end of the line) or inside a string ((...) with its escapes and
// nesting, <...> hexadecimal, <~...~> base 85) is no key. Nothing of the
// encrypted part is read.
//
// The reader takes the program piece by piece, as a decoder hands it out,
// and says when the clear text has ended, so that a caller decodes no more
// of the program than the names need.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace type1names {

// The longest name kept; a longer one is cut there.
constexpr size_t kMaxName = 127;

struct Names {
  std::string fontName;    // "" when the program gives none
  std::string familyName;  // "" when the program gives none
};

class Reader {
 public:
  // Reads the next bytes of the program. Answers how many it took: all of
  // them, or fewer when the clear text ended among them (at "eexec").
  size_t Feed(std::string_view bytes);
  // Whether the clear text has ended: nothing fed after that is read.
  bool Done() const { return done_; }
  // The first /FontName and /FamilyName of the clear text read so far. At
  // the end of the program, call Finish first: a token the program ends in
  // is then read too.
  const Names& Result() const { return names_; }
  // The program has ended (no more bytes come).
  void Finish();

 private:
  enum class State : uint8_t {
    kSpace,    // between tokens
    kComment,  // % to the end of the line
    kName,     // /name
    kOther,    // any other token (number, operator)
    kString,   // (...)
    kLess,     // after '<': "<<", "<~" or a hexadecimal string
    kHex,      // <...>
    kBase85,   // <~...~>
  };
  enum class Key : uint8_t { kNone, kFontName, kFamilyName };

  void Step(char c);
  void Begin(char c);
  // The token just read: a literal name, a string or anything else.
  void EndName();
  void EndString();
  void EndOther() { key_ = Key::kNone; }
  void Keep(char c);
  void StringByte(char c);
  // Holds back bytes that may begin "eexec" until the next feed tells.
  void Run(std::string_view bytes);

  State state_ = State::kSpace;
  Key key_ = Key::kNone;  // the key whose value the next token is
  std::string text_;      // the token's text (at most kMaxName + 1 bytes)
  int depth_ = 0;         // of parentheses in a string
  // A backslash in a string: 0 none; 1 just read; 2..4 the octal digits
  // read so far plus one.
  int escape_ = 0;
  int octal_ = 0;
  char hexHigh_ = 0;    // a hexadecimal string's pending digit, or 0
  bool tilde_ = false;  // "~" in a base-85 string
  bool cr_ = false;     // a CR just ended an escaped line in a string
  std::string held_;    // up to four bytes that may begin "eexec"
  bool done_ = false;
  Names names_;
};

}  // namespace type1names
