/*
 * Reads a Type 1 program's clear text as PostScript tokens, one byte at a time, to catch the first
 * /FontName name and /FamilyName string. Feed holds back the last four bytes of each piece, so an
 * "eexec" split across two pieces is still found, and reading stops there. Step dispatches on
 * state_; Begin picks a token kind from its first byte; StringByte handles escapes and nesting;
 * Keep gathers text_. EndName, EndString and EndOther decide which key the next token answers.
 * Finish runs the held bytes and ends the pending token, after which done_ makes every feed take
 * nothing.
 */
#include "pdf/font/internal/Type1Names.h"

#include "pdf/object/PDFSyntax.h"

namespace type1names {

namespace {

constexpr std::string_view kEexec = "eexec";

// PostScript's white space: PDF's and NUL.
bool IsSpace(char c) { return c == '\0' || pdfsyntax::IsWhiteSpace(static_cast<unsigned char>(c)); }

bool IsDelimiter(char c) {
  return pdfsyntax::IsDelimiter(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '%';
}

}  // namespace

size_t Reader::Feed(std::string_view bytes) {
  if (done_) return 0;
  // "eexec" may begin among the bytes held back from the last feed.
  const std::string edge = held_ + std::string(bytes.substr(0, kEexec.size() - 1));
  if (const size_t at = edge.find(kEexec); at != std::string::npos) {
    // These are the bytes of this feed up to the end of "eexec": with held_ "ee" and bytes "xec
    // 1", edge is "eexec ", at is 0 and taken is 3.
    const size_t taken = at + kEexec.size() - held_.size();
    held_.clear();
    Run(std::string_view(edge).substr(0, at));
    Finish();
    return taken;
  }
  // A match wholly inside bytes cannot lie in edge, which holds only four of its bytes, and the
  // first check has already found any earlier match that spans the boundary.
  if (const size_t at = bytes.find(kEexec); at != std::string_view::npos) {
    Run(held_);
    held_.clear();
    Run(bytes.substr(0, at));
    Finish();
    return at + kEexec.size();
  }
  // The last four bytes wait: they may begin "eexec".
  const size_t keep = kEexec.size() - 1;
  if (held_.size() + bytes.size() <= keep) {
    held_ += bytes;
    return bytes.size();
  }
  // Here the new input alone gives the four bytes to hold; otherwise the tail of held_ joins it.
  if (bytes.size() >= keep) {
    Run(held_);
    Run(bytes.substr(0, bytes.size() - keep));
    held_.assign(bytes.substr(bytes.size() - keep));
  } else {
    std::string all = held_ + std::string(bytes);
    Run(std::string_view(all).substr(0, all.size() - keep));
    held_ = all.substr(all.size() - keep);
  }
  return bytes.size();
}

void Reader::Finish() {
  if (done_) return;
  Run(held_);
  held_.clear();
  // The token the clear text ends in ends there.
  switch (state_) {
    case State::kName: EndName(); break;
    case State::kString:
    case State::kHex: EndString(); break;
    default: EndOther(); break;
  }
  state_ = State::kSpace;
  done_ = true;
}

void Reader::Run(std::string_view bytes) {
  for (const char c : bytes) Step(c);
}

void Reader::Keep(char c) {
  // Up to kMaxName + 1 bytes are kept, so a longer token never equals a key, and it is cut to
  // kMaxName when stored.
  if (text_.size() <= kMaxName) text_ += c;
}

void Reader::Begin(char c) {
  text_.clear();
  if (IsSpace(c)) return;
  switch (c) {
    case '%':
      // A comment is no token: a key before it keeps waiting for its value.
      state_ = State::kComment;
      return;
    case '/': state_ = State::kName; return;
    case '(':
      state_ = State::kString;
      depth_ = 1;
      escape_ = 0;
      cr_ = false;
      return;
    case '<': state_ = State::kLess; return;
    // Each of these single-byte tokens ends at once and clears any pending key, so after
    // "/FontName [" the key no longer waits for a value.
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case ')': EndOther(); return;
    default: state_ = State::kOther; return;
  }
}

void Reader::Step(char c) {
  switch (state_) {
    case State::kSpace: Begin(c); return;
    case State::kComment:
      if (c == '\r' || c == '\n') state_ = State::kSpace;
      return;
    case State::kName:
    case State::kOther:
      if (!IsSpace(c) && !IsDelimiter(c)) {
        if (state_ == State::kName) Keep(c);
        return;
      }
      if (state_ == State::kName) {
        EndName();
      } else {
        EndOther();
      }
      state_ = State::kSpace;
      // The delimiter that ended the token starts the next one, so "/FontName/Foo" reads as two
      // names.
      Begin(c);
      return;
    case State::kString: StringByte(c); return;
    case State::kLess:
      if (c == '<') {  // "<<"
        EndOther();
        state_ = State::kSpace;
      } else if (c == '~') {
        state_ = State::kBase85;
        tilde_ = false;
      } else {
        state_ = State::kHex;
        hexHigh_ = 0;
        // The byte after '<' is the hexadecimal string's first, so it is stepped again in kHex; a
        // '>' here gives an empty string.
        Step(c);
      }
      return;
    case State::kHex:
      if (c == '>') {
        // An odd count of digits pads the last one with 0, so "<41 4>" keeps 'A' and 0x40. Bytes
        // that are not hexadecimal digits, such as spaces, are skipped.
        if (hexHigh_) Keep(static_cast<char>(pdfsyntax::HexToByte(hexHigh_, '0')));
        EndString();
        state_ = State::kSpace;
      } else if (pdfsyntax::IsHexDigit(static_cast<unsigned char>(c))) {
        if (!hexHigh_) {
          hexHigh_ = c;
        } else {
          Keep(static_cast<char>(pdfsyntax::HexToByte(hexHigh_, c)));
          hexHigh_ = 0;
        }
      }
      return;
    case State::kBase85:
      // Its text is not decoded: a string all the same.
      if (tilde_ && c == '>') {
        EndString();
        state_ = State::kSpace;
      }
      tilde_ = c == '~';
      return;
  }
}

void Reader::StringByte(char c) {
  if (escape_ == 1) {
    escape_ = 0;
    switch (c) {
      case 'n': Keep('\n'); return;
      case 'r': Keep('\r'); return;
      case 't': Keep('\t'); return;
      case 'b': Keep('\b'); return;
      case 'f': Keep('\f'); return;
      // A backslash before CR LF continues the line; cr_ makes the LF after the CR be dropped as
      // well.
      case '\r':  // the line goes on
        cr_ = true;
        return;
      case '\n': return;
      default:
        if (c >= '0' && c <= '7') {
          octal_ = c - '0';
          escape_ = 2;
          return;
        }
        Keep(c);  // \\, \(, \) and any other: the character itself
        return;
    }
  }
  // escape_ counts octal digits: "\101" moves it to 2, then 3, then 4 on the third digit, which
  // keeps 65. A non-octal byte before that keeps the value read so far and is then read as usual.
  if (escape_ >= 2) {
    if (c >= '0' && c <= '7' && escape_ < 4) {
      octal_ = octal_ * 8 + (c - '0');
      if (++escape_ < 4) return;
      Keep(static_cast<char>(octal_ & 0xFF));
      escape_ = 0;
      return;
    }
    Keep(static_cast<char>(octal_ & 0xFF));
    escape_ = 0;
  }
  if (cr_) {
    cr_ = false;
    if (c == '\n') return;
  }
  if (c == '\\') {
    escape_ = 1;
  } else if (c == '(') {
    ++depth_;
    Keep(c);
  } else if (c == ')') {
    // Escaped parentheses never reach here, so only unescaped ones count toward depth_.
    if (--depth_ == 0) {
      EndString();
      state_ = State::kSpace;
      return;
    }
    Keep(c);
  } else {
    Keep(c);
  }
}

void Reader::EndName() {
  const Key key = key_;
  key_ = Key::kNone;
  if (key == Key::kFontName) {
    // Only the first value is kept. Any name token right after the key counts as its value, and
    // reading it clears the key.
    if (names_.fontName.empty()) names_.fontName = text_.substr(0, kMaxName);
    return;
  }
  if (text_ == "FontName") {
    key_ = Key::kFontName;
  } else if (text_ == "FamilyName") {
    key_ = Key::kFamilyName;
  }
}

void Reader::EndString() {
  // A string that Finish cuts off may still owe the byte of a pending octal escape.
  if (escape_ >= 2) Keep(static_cast<char>(octal_ & 0xFF));
  escape_ = 0;
  const Key key = key_;
  key_ = Key::kNone;
  if (key == Key::kFamilyName && names_.familyName.empty()) {
    names_.familyName = text_.substr(0, kMaxName);
  }
}

}  // namespace type1names
