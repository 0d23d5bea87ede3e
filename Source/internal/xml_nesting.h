// xml_nesting.h - how deeply TinyXML's recursive parser would nest while reading a text,
// found without recursion, so that documents deeper than the stack allows are refused
// before TinyXML sees them.

#pragma once

#include <cstddef>

namespace tsx::xml {

// The deepest element nesting TinyXML reaches when it parses the text of `size` bytes
// (text[size] is zero, and so are the bytes the parser may step over after it: a UTF-8
// character carries it up to three bytes on). It stops where TinyXML stops with an error;
// counting ends once it passes `limit`.
int NestingDepth(const char* text, std::size_t size, int limit);

}  // namespace tsx::xml
