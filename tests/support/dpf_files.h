// dpf_files.h - helpers for the package suites: look into package files byte by byte,
// damage them and seal them again, and build legacy version 3 packages.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessarix.h"

namespace tsx::test::dpf {

constexpr std::size_t kBlockAreaStart = 520;
constexpr std::size_t kBlockPrefix = 80;  // signature + block header

// The 16 bytes that start every block record.
std::string Signature();

// Little-endian 32-bit value at an offset of a byte string, and its writer.
std::uint32_t Le32(const std::string& bytes, std::size_t offset);
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value);

// The 512-byte header record of package bytes, decrypted with the package key.
std::string PlainHeader(const std::string& package);

// Replaces the header record of package bytes with that plain record, encrypted.
void PutPlainHeader(std::string& package, const std::string& plain);

// CRC-32 of the block area of package bytes.
std::uint32_t AreaCrc(const std::string& package);

// Recomputes the stored check value so that a deliberately damaged file opens again.
void Reseal(const std::string& path);

// One version 3 block: name, type (at most 5 bytes), method, size and stored bytes.
struct V3Block {
  std::string name, type;
  std::uint8_t method;
  std::uint32_t size;
  std::string stored;
};

// A version 3 package with those blocks.
std::string V3Package(const std::vector<V3Block>& blocks);

// A block record ready for AddData (the record points into `data`).
DPF_BlockData Block(const char* name, const char* type, Uint8 method, std::string& data);

// A record naming a block, for Search and Delete.
DPF_BlockData Named(const char* name, const char* type);

// The bytes of a block loaded from an open package (its first `size` bytes); empty on failure.
std::string LoadBlockBytes(int handle, const char* type, const char* name);

}  // namespace tsx::test::dpf
