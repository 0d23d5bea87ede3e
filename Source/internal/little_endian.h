// little_endian.h - reading and writing the little-endian integers of stored blocks, at
// any alignment, on any host.

#pragma once

#include <cstdint>

namespace tsx::le {

// The 16-bit value stored at `in`.
inline std::uint16_t Get16(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

// The 32-bit value stored at `in`.
inline std::uint32_t Get32(const std::uint8_t* in) {
  return std::uint32_t(in[0]) | (std::uint32_t(in[1]) << 8) | (std::uint32_t(in[2]) << 16) |
         (std::uint32_t(in[3]) << 24);
}

// Stores a 16-bit value at `out`.
inline void Put16(std::uint8_t* out, std::uint16_t value) {
  out[0] = std::uint8_t(value);
  out[1] = std::uint8_t(value >> 8);
}

// Stores a 32-bit value at `out`.
inline void Put32(std::uint8_t* out, std::uint32_t value) {
  out[0] = std::uint8_t(value);
  out[1] = std::uint8_t(value >> 8);
  out[2] = std::uint8_t(value >> 16);
  out[3] = std::uint8_t(value >> 24);
}

}  // namespace tsx::le
