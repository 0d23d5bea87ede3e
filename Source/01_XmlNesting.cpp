// 01_XmlNesting.cpp - the element nesting TinyXML's parser would reach on a text.
//
// TinyXML parses an element's children by calling itself, so a deeply nested document runs
// the stack out. This scan follows the parser's own reading rules without recursion: how
// it tells elements, end tags, comments, CDATA, declarations and other "<!" or "<?" nodes
// apart, how quoted attribute values and text are stepped over (in UTF-8 documents a
// lead byte carries its continuation bytes with it, '<' included), and where it stops on
// an error. Where the parser would go on, the scan goes on the same way; it only stops
// early where the parser surely stops, so the depth it finds is never less than the
// parser's.
//
// Depends on: nothing but the C library.
// Build settings: none.

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#include "internal/xml_nesting.h"

// ---- Types and constants -------------------------------------------------

namespace {

// TinyXML's encodings as far as reading is concerned: UTF-8 steps over whole characters.
enum class Encoding { kUnknown, kUtf8, kLegacy };

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// ---- Internal helpers ----------------------------------------------------

// Whether the text at p starts with the tag (optionally ignoring case), as TinyXML compares.
bool StartsWith(const char* p, const char* tag, bool ignoreCase = false) {
  for (; *tag; ++p, ++tag) {
    const unsigned char a = static_cast<unsigned char>(*p), b = static_cast<unsigned char>(*tag);
    if (!a || (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b)) return false;
  }
  return true;
}

// TinyXML's white space: the C library's plus the line ends.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// TinyXML's name characters: letters (and every byte from 127), '_' first; then also
// digits, '-', '.', ':'.
bool IsNameStart(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalpha(byte) || c == '_';
}
bool IsNameChar(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
}

// The bytes one character takes in TinyXML's reading of UTF-8 text.
int Utf8Length(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 1;
}

// The scan itself: a pointer into the text, the encoding, the depth and its maximum.
class NestingScan {
 public:
  NestingScan(const char* text, std::size_t size, int limit) : p_(text), end_(text + size), limit_(limit) {}

  // Reads the document's top-level nodes as TinyXML's document parser does.
  int Run() {
    if (StartsWith(p_, kByteOrderMark)) encoding_ = Encoding::kUtf8;
    SkipSpace();
    while (p_ && *p_ && *p_ == '<' && maximum_ <= limit_) {
      const bool declaration = StartsWith(p_, "<?xml", true);
      ReadNode();
      if (declaration && encoding_ == Encoding::kUnknown) encoding_ = DeclaredEncoding();
      SkipSpace();
    }
    return maximum_;
  }

 private:
  // Skips white space (and, in UTF-8, the byte-order marks TinyXML skips with it).
  void SkipSpace() {
    while (p_ && *p_) {
      const unsigned char* u = reinterpret_cast<const unsigned char*>(p_);
      if (encoding_ == Encoding::kUtf8 && u[0] == 0xEF &&
          ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
        p_ += 3;
      } else if (IsSpace(*p_)) {
        ++p_;
      } else {
        break;
      }
    }
  }

  // Steps over one character of text as TinyXML does: a UTF-8 character whole, even
  // over a zero byte; null once past the end of the text.
  void StepCharacter() {
    p_ += encoding_ == Encoding::kUtf8 ? Utf8Length(*p_) : 1;
    if (p_ >= end_) p_ = nullptr;
  }

  // Steps over text up to the end mark and past it; null when the text ends first.
  void SkipTextUntil(const char* mark) {
    while (p_ && *p_ && !StartsWith(p_, mark)) StepCharacter();
    if (p_ && *p_) p_ += std::strlen(mark);
    if (p_ && !*p_) p_ = nullptr;
  }

  // Steps over the opening mark, then bytes up to the end mark and past it (comments,
  // CDATA); null at the end.
  void SkipBytesBetween(const char* open, const char* mark) {
    const char* found = std::strstr(p_ + std::strlen(open), mark);
    p_ = found ? found + std::strlen(mark) : nullptr;
  }

  // One node where the text is at '<': element, comment, CDATA, declaration or other.
  void ReadNode() {
    if (StartsWith(p_, "<?xml", true)) return ReadDeclaration();
    if (StartsWith(p_, "<!--")) return SkipBytesBetween("<!--", "-->");
    if (StartsWith(p_, "<![CDATA[")) return SkipBytesBetween("<![CDATA[", "]]>");
    if (StartsWith(p_, "<!") || !IsNameStart(p_[1])) return SkipUnknown();
    ReadElement();
  }

  // "<!...>" and the like: everything up to the first '>'.
  void SkipUnknown() {
    const char* close = std::strchr(p_ + 1, '>');
    p_ = close ? close + 1 : nullptr;
  }

  // Reads a name; false (and null) when none starts here.
  bool ReadName() {
    if (!IsNameStart(*p_)) {
      p_ = nullptr;
      return false;
    }
    while (*p_ && IsNameChar(*p_)) ++p_;
    return true;
  }

  // One attribute: name, '=', a quoted value or an unquoted word; null on an error.
  // Remembers where the value starts and how long it is.
  void ReadAttribute() {
    SkipSpace();
    if (!*p_ || !ReadName()) return void(p_ = nullptr);
    SkipSpace();
    if (*p_ != '=') return void(p_ = nullptr);
    ++p_;
    SkipSpace();
    if (*p_ == '\'' || *p_ == '"') {
      const char quote[] = {*p_++, '\0'};
      value_ = p_;
      SkipTextUntil(quote);
      valueLength_ = p_ ? static_cast<std::size_t>(p_ - value_ - 1) : 0;
      return;
    }
    value_ = p_;
    while (*p_ && !IsSpace(*p_) && *p_ != '/' && *p_ != '>') {
      if (*p_ == '\'' || *p_ == '"') return void(p_ = nullptr);
      ++p_;
    }
    valueLength_ = static_cast<std::size_t>(p_ - value_);
    if (!*p_) p_ = nullptr;
  }

  // "<?xml ...>": version, encoding and standalone are read as attributes, other words
  // skipped; remembers the encoding it names.
  void ReadDeclaration() {
    p_ += 5;
    declaredEncoding_ = nullptr;
    declaredEncodingLength_ = 0;
    while (p_ && *p_) {
      if (*p_ == '>') return void(++p_);
      SkipSpace();
      const bool encodingAttribute = StartsWith(p_, "encoding", true);
      if (encodingAttribute || StartsWith(p_, "version", true) || StartsWith(p_, "standalone", true)) {
        ReadAttribute();
        if (encodingAttribute && p_) {
          declaredEncoding_ = value_;
          declaredEncodingLength_ = valueLength_;
        }
      } else {
        while (*p_ && *p_ != '>' && !IsSpace(*p_)) ++p_;
      }
    }
    p_ = nullptr;
  }

  // The encoding TinyXML takes from the first declaration: UTF-8 when it names none or
  // UTF-8, else the legacy reading.
  Encoding DeclaredEncoding() const {
    if (!declaredEncoding_ || declaredEncodingLength_ == 0) return Encoding::kUtf8;
    const std::string name(declaredEncoding_, declaredEncodingLength_);
    if (StartsWith(name.c_str(), "UTF-8", true) || StartsWith(name.c_str(), "UTF8", true)) return Encoding::kUtf8;
    return Encoding::kLegacy;
  }

  // An element and everything inside it, with a depth counter in place of recursion.
  void ReadElement() {
    const int base = depth_;
    if (!ReadStartTag()) return;  // "/>" closes it at once; null on an error
    while (p_ && depth_ > base) ReadContent();
  }

  // From '<' through the attributes; true when children follow (depth raised).
  bool ReadStartTag() {
    ++p_;
    SkipSpace();
    if (!ReadName()) return false;
    for (;;) {
      SkipSpace();
      if (!*p_) return void(p_ = nullptr), false;
      if (*p_ == '/') {
        p_ = p_[1] == '>' ? p_ + 2 : nullptr;
        return false;
      }
      if (*p_ == '>') {
        ++p_;
        Enter();
        return true;
      }
      ReadAttribute();
      if (!p_) return false;
    }
  }

  // One step inside an element: text, an end tag, or a child node.
  void ReadContent() {
    SkipSpace();
    if (!p_ || !*p_) return void(p_ = nullptr);
    if (*p_ != '<') return SkipText();
    if (StartsWith(p_, "</")) return ReadEndTag();
    if (StartsWith(p_, "<?xml", true) || StartsWith(p_, "<!") || !IsNameStart(p_[1])) return ReadNode();
    ReadStartTag();  // a child: one deeper until its end tag, unless it closes with "/>"
  }

  // Text up to the next '<' (which it leaves); null when the text ends first.
  void SkipText() {
    while (p_ && *p_ && *p_ != '<') StepCharacter();
    if (p_ && (!*p_ || !p_[1])) p_ = nullptr;  // the parser wants something after the '<'
  }

  // "</name" then space and '>': closes the innermost element.
  void ReadEndTag() {
    p_ += 2;
    while (*p_ && IsNameChar(*p_)) ++p_;
    SkipSpace();
    if (*p_ != '>') return void(p_ = nullptr);
    ++p_;
    --depth_;
  }

  // One element deeper; the scan ends once the limit is passed.
  void Enter() {
    if (++depth_ > maximum_) maximum_ = depth_;
    if (maximum_ > limit_) p_ = nullptr;
  }

  const char* p_;
  const char* const end_;  // the zero byte after the text
  const int limit_;
  Encoding encoding_ = Encoding::kUnknown;
  const char* value_ = nullptr;  // the last attribute value read
  std::size_t valueLength_ = 0;
  const char* declaredEncoding_ = nullptr;
  std::size_t declaredEncodingLength_ = 0;
  int depth_ = 0;
  int maximum_ = 0;
};

}  // namespace

// ---- Interface -------------------------------------------------------------

namespace tsx::xml {

// Scans the text the way TinyXML's parser reads it.
int NestingDepth(const char* text, std::size_t size, int limit) {
  return text ? NestingScan(text, size, limit).Run() : 0;
}

}  // namespace tsx::xml
