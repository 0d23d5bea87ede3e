// nrv2b.h - the kit's own decoder of NRV2B streams (8-bit bit buffer), the form storage
// method 0 of a package keeps its blocks in. Builds without libucl (the web build uses it);
// results and their codes are those of libucl's bounds-checking decoder, so a caller can
// take either.

#pragma once

#include <cstdint>

namespace tsx::nrv2b {

// Results, with libucl's values.
enum Result : int {
  kOk = 0,
  kInputOverrun = -201,
  kOutputOverrun = -202,
  kLookbehindOverrun = -203,
  kInputNotConsumed = -205,
};

// Decodes `packedSize` bytes into at most *outSize bytes of `out` and sets *outSize to the
// bytes written. Never reads past the packed bytes nor writes past the capacity, whatever
// the input holds.
Result Decode(const unsigned char* packed, std::uint32_t packedSize, unsigned char* out, std::uint32_t* outSize);

}  // namespace tsx::nrv2b
