// 01_Checksum.cpp - CRC-32 over memory and files, and the Mersenne Twister generator.
//
// Depends on: the platform layer (file access).

#include "internal/checksum.h"

#include <array>

namespace tsx::checksum {

// ---- Types and constants -------------------------------------------------

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

// ---- Internal helpers ----------------------------------------------------

// The byte-at-a-time lookup table.
constexpr std::array<std::uint32_t, 256> BuildTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = BuildTable();

}  // namespace

// ---- Public interface ----------------------------------------------------

// Continues a CRC-32 over more bytes.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (std::size_t i = 0; i < length; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

}  // namespace tsx::checksum
