// nrv2b.cpp - NRV2B decoding (8-bit bit buffer) without libucl.
//
// Depends on: nothing. The stream: a control bit 1 is a literal byte; 0 starts a match,
// whose offset and length are Elias-gamma-like codes of control bits, the offset's low byte
// a whole byte; the offset code 2 repeats the last offset, a low byte making 0xFFFFFFFF ends
// the stream. Bytes past the packed input read as 0, as the caller's zero spare bytes would,
// and the position still advances so the overrun is reported as libucl reports it.

#include "internal/nrv2b.h"

namespace tsx::nrv2b {

// ---- Types and constants -------------------------------------------------

namespace {

constexpr std::uint32_t kEndOfStream = 0xFFFFFFFFu;
constexpr std::uint32_t kLongOffset = 0xD00;           // from here on a match is one byte longer
constexpr std::uint32_t kMaxOffsetCode = 0xFFFFFF + 3;  // a longer offset code is damaged input

// The reading side: packed bytes, position and the bit buffer with its sentinel bit.
struct Reader {
  const unsigned char* packed;
  std::uint32_t size;
  std::uint32_t position = 0;
  std::uint32_t bits = 0;

  // The next byte; 0 past the end (the position still advances).
  std::uint32_t Byte() {
    const std::uint32_t value = position < size ? packed[position] : 0;
    ++position;
    return value;
  }
  // The next control bit, refilling the buffer a byte at a time.
  std::uint32_t Bit() {
    bits = (bits & 0x7F) ? bits * 2 : Byte() * 2 + 1;
    return (bits >> 8) & 1;
  }
  bool Overrun() const { return position > size; }
};

// ---- Internal helpers ----------------------------------------------------

// Reads the offset code (at least 2); kInputOverrun or kLookbehindOverrun when damaged.
Result ReadOffsetCode(Reader& reader, std::uint32_t& code) {
  code = 1;
  do {
    code = code * 2 + reader.Bit();
    if (reader.position >= reader.size) return kInputOverrun;
    if (code > kMaxOffsetCode) return kLookbehindOverrun;
  } while (!reader.Bit());
  return kOk;
}

// Reads the match length code (the bytes to copy minus one, before the long-offset bonus).
Result ReadLength(Reader& reader, std::uint32_t capacity, std::uint32_t& length) {
  length = reader.Bit();
  length = length * 2 + reader.Bit();
  if (length != 0) return kOk;
  length = 1;
  do {
    length = length * 2 + reader.Bit();
    if (reader.position >= reader.size) return kInputOverrun;
    if (length >= capacity) return kOutputOverrun;
  } while (!reader.Bit());
  length += 2;
  return kOk;
}

// The end result once the end marker is read: all input used, or not.
Result EndResult(const Reader& reader) {
  if (reader.position == reader.size) return kOk;
  return reader.position < reader.size ? kInputNotConsumed : kInputOverrun;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Decodes the stream into `out`; see nrv2b.h.
Result Decode(const unsigned char* packed, std::uint32_t packedSize, unsigned char* out, std::uint32_t* outSize) {
  Reader reader{packed, packedSize};
  const std::uint32_t capacity = *outSize;
  std::uint32_t written = 0;
  std::uint32_t lastOffset = 1;
  auto fail = [&](Result result) { *outSize = written; return result; };
  for (;;) {
    while (reader.Bit()) {
      if (reader.position >= reader.size) return fail(kInputOverrun);
      if (written >= capacity) return fail(kOutputOverrun);
      out[written++] = static_cast<unsigned char>(reader.Byte());
    }
    std::uint32_t offset = 0;
    if (Result result = ReadOffsetCode(reader, offset); result != kOk) return fail(result);
    if (offset == 2) {
      offset = lastOffset;
    } else {
      offset = (offset - 3) * 256 + reader.Byte();
      if (reader.Overrun()) return fail(kInputOverrun);
      if (offset == kEndOfStream) break;
      lastOffset = ++offset;
    }
    std::uint32_t length = 0;
    if (Result result = ReadLength(reader, capacity, length); result != kOk) return fail(result);
    length += offset > kLongOffset;
    if (std::uint64_t{written} + length + 1 > capacity) return fail(kOutputOverrun);
    if (offset > written) return fail(kLookbehindOverrun);
    for (std::uint32_t i = 0; i <= length; ++i, ++written) out[written] = out[written - offset];
  }
  *outSize = written;
  return EndResult(reader);
}

}  // namespace tsx::nrv2b
