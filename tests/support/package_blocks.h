// package_blocks.h - test helpers that put hand-made blocks into packages, so suites can
// feed the resource classes short, inconsistent or absurd data.

#pragma once

#include <SDL/SDL.h>

#include <cstddef>
#include <string>

namespace tsx::test {

// Appends a little-endian 32-bit value to a byte string.
void AppendLE32(std::string& bytes, Uint32 value);

// The 40-byte pixel format record of a format (masks, colour key and alpha as given).
std::string PixelFormatRecord(Uint8 bitsPerPixel, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask,
                              Uint32 colorKey = 0, Uint8 alpha = 255);

// Adds a block of raw bytes to a package (created when missing); true when it was added.
bool AddRawBlock(const char* package, const char* name, const char* type, const std::string& bytes);

}  // namespace tsx::test
