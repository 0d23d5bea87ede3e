// 03_nrv2b_fuzz.cpp - libFuzzer target: the kit's NRV2B decoder against libucl's. The input is
// compressed with libucl and must decode back through both; then it is taken as a (mostly
// damaged) stream itself, and both decoders must give the same result and the same bytes.

#include <ucl/ucl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "internal/nrv2b.h"

namespace {

constexpr std::size_t kMostInput = 1 << 16;
constexpr std::size_t kSpareBytes = 64;  // libucl reads past a damaged stream

// Stops the run when the decoders disagree.
void Require(bool condition) {
  if (!condition) std::abort();
}

// libucl's result and bytes for a stream decoded into `capacity` bytes.
int DecodeWithUcl(const std::uint8_t* packed, std::size_t size, std::size_t capacity, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> input(packed, packed + size);
  input.resize(size + kSpareBytes, 0);
  out.assign(capacity + 1, 0);
  ucl_uint outSize = static_cast<ucl_uint>(capacity);
  const int result = ucl_nrv2b_decompress_safe_8(input.data(), static_cast<ucl_uint>(size), out.data(), &outSize, nullptr);
  out.resize(outSize);
  return result;
}

// The kit's result and bytes, into a buffer of exactly `capacity` bytes.
int DecodeWithKit(const std::uint8_t* packed, std::size_t size, std::size_t capacity, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> input(packed, packed + size);
  out.assign(capacity, 0);
  std::uint32_t outSize = static_cast<std::uint32_t>(capacity);
  const int result = tsx::nrv2b::Decode(input.data(), static_cast<std::uint32_t>(size), out.data(), &outSize);
  out.resize(outSize);
  return result;
}

// Compresses the data with libucl, as packages store it, and decodes it with both.
void CheckRoundTrip(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> packed(size + size / 8 + 256);
  ucl_uint packedSize = static_cast<ucl_uint>(packed.size());
  static const std::uint8_t kNoInput = 0;
  Require(ucl_nrv2b_99_compress(size ? data : &kNoInput, static_cast<ucl_uint>(size), packed.data(), &packedSize,
                                nullptr, 6, nullptr, nullptr) == UCL_E_OK);
  std::vector<std::uint8_t> kit, ucl;
  Require(DecodeWithKit(packed.data(), packedSize, size, kit) == UCL_E_OK);
  Require(kit.size() == size && (size == 0 || std::memcmp(kit.data(), data, size) == 0));
  Require(DecodeWithUcl(packed.data(), packedSize, size, ucl) == UCL_E_OK && ucl == kit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = ucl_init() == UCL_E_OK;
  Require(started);
  if (size > kMostInput) return 0;
  CheckRoundTrip(data, size);
  if (size < 2) return 0;
  const std::size_t capacity = (data[0] | data[1] << 8) % 4096;
  std::vector<std::uint8_t> kit, ucl;
  Require(DecodeWithKit(data + 2, size - 2, capacity, kit) == DecodeWithUcl(data + 2, size - 2, capacity, ucl));
  Require(kit == ucl);
  return 0;
}
