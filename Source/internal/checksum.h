// checksum.h - the library's CRC-32 (IEEE 802.3 / ZIP) for code that checksums in pieces.

#pragma once

#include <cstddef>
#include <cstdint>

namespace tsx::checksum {

// Continues a CRC-32 over more bytes: start with 0, pass the previous result to go on.
// Crc32Update(Crc32Update(0, a, n), b, m) equals the CRC-32 of a followed by b.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length);

}  // namespace tsx::checksum
