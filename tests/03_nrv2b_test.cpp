// NRV2B decoding: the kit's own decoder against libucl's bounds-checking one, on streams
// libucl compressed (fixtures and every compressed block of mazeblast's package) and on
// damaged ones, where both must give the same result, the same count and the same bytes.

#include <ucl/ucl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dpf_files.h"
#include "internal/nrv2b.h"
#include "tsx_test.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kSpareBytes = 64;  // libucl may read past the stream on damaged input

// What a decoder did: its result, the bytes it wrote.
struct Decoded {
  int result;
  Bytes out;
  bool operator==(const Decoded& other) const { return result == other.result && out == other.out; }
};

// The stream compressed by libucl at a level.
Bytes Compress(const Bytes& data, int level = 6) {
  Bytes packed(data.size() + data.size() / 8 + 256);
  ucl_uint packedSize = static_cast<ucl_uint>(packed.size());
  static const unsigned char kNoInput = 0;
  EXPECT_EQ(ucl_nrv2b_99_compress(data.empty() ? &kNoInput : data.data(), static_cast<ucl_uint>(data.size()),
                                  packed.data(), &packedSize, nullptr, level, nullptr, nullptr),
            UCL_E_OK);
  packed.resize(packedSize);
  return packed;
}

// libucl's decoding into `capacity` bytes (the input given zero spare bytes, as the kit does).
Decoded DecodeWithUcl(Bytes packed, std::size_t capacity) {
  const std::size_t size = packed.size();
  packed.resize(size + kSpareBytes, 0);
  Bytes out(capacity + 1);
  ucl_uint outSize = static_cast<ucl_uint>(capacity);
  const int result = ucl_nrv2b_decompress_safe_8(packed.data(), static_cast<ucl_uint>(size), out.data(), &outSize, nullptr);
  out.resize(outSize);
  return {result, out};
}

// The kit's decoding into exactly `capacity` bytes, nothing spare on either side.
Decoded DecodeWithKit(const Bytes& packed, std::size_t capacity) {
  Bytes exact(packed);
  Bytes out(capacity);
  std::uint32_t outSize = static_cast<std::uint32_t>(capacity);
  const int result = tsx::nrv2b::Decode(exact.data(), static_cast<std::uint32_t>(exact.size()), out.data(), &outSize);
  out.resize(outSize);
  return {result, out};
}

// Bytes of every kind the packages hold: runs, text, noise, repeats far apart.
std::vector<Bytes> FixtureData() {
  std::mt19937 random(7);
  auto noise = [&](std::size_t n) { Bytes b(n); for (auto& c : b) c = static_cast<unsigned char>(random()); return b; };
  const std::string text = "The brick walls break; the flames run two cells along rows and columns. ";
  Bytes prose;
  for (int i = 0; i < 200; ++i) prose.insert(prose.end(), text.begin() + i % 7, text.end());
  Bytes farRepeats = noise(5000);  // matches at offsets beyond 0xD00
  farRepeats.insert(farRepeats.end(), farRepeats.begin(), farRepeats.begin() + 4000);
  Bytes pixels(64 * 64 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i / 4 % 64) < 20 ? 0xFF : i % 5);
  return {{}, {0x41}, Bytes(3, 0), Bytes(100000, 0), prose, noise(1), noise(300), noise(70000), farRepeats, pixels};
}

// Both decoders, on a stream and capacity, must agree.
void ExpectSameDecoding(const Bytes& packed, std::size_t capacity, const std::string& what) {
  const Decoded kit = DecodeWithKit(packed, capacity);
  const Decoded ucl = DecodeWithUcl(packed, capacity);
  EXPECT_EQ(kit.result, ucl.result) << what;
  EXPECT_TRUE(kit.out == ucl.out) << what << ": " << kit.out.size() << " bytes against " << ucl.out.size();
}

TEST(Nrv2bDecoder, DecodesLibuclStreamsByteForByte) {
  ASSERT_EQ(ucl_init(), UCL_E_OK);
  for (int level : {1, 6, 10})
    for (const Bytes& data : FixtureData()) {
      const Bytes packed = Compress(data, level);
      const Decoded kit = DecodeWithKit(packed, data.size());
      EXPECT_EQ(kit.result, tsx::nrv2b::kOk) << data.size() << " bytes, level " << level;
      EXPECT_TRUE(kit.out == data) << data.size() << " bytes, level " << level;
      ExpectSameDecoding(packed, data.size() + 100, "room to spare");
    }
}

TEST(Nrv2bDecoder, DamagedStreamsGetLibuclsResult) {
  ASSERT_EQ(ucl_init(), UCL_E_OK);
  std::mt19937 random(11);
  for (const Bytes& data : FixtureData()) {
    const Bytes packed = Compress(data);
    for (std::size_t cut = 0; cut < packed.size(); cut += 1 + packed.size() / 64)
      ExpectSameDecoding(Bytes(packed.begin(), packed.begin() + cut), data.size(), "cut at " + std::to_string(cut));
    for (std::size_t capacity : {std::size_t{0}, data.size() / 2, data.size() ? data.size() - 1 : 0})
      ExpectSameDecoding(packed, capacity, "capacity " + std::to_string(capacity));
    for (int flip = 0; flip < 40 && !packed.empty(); ++flip) {
      Bytes damaged = packed;
      damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
      ExpectSameDecoding(damaged, data.size(), "bit flip " + std::to_string(flip));
    }
    Bytes extra = packed;
    extra.push_back(0x5A);
    ExpectSameDecoding(extra, data.size(), "a byte after the end");
  }
}

#ifdef MAZEBLAST_PACKAGE
// Every block of an unprotected package stored with method 0: its stored bytes and size.
std::vector<std::pair<Bytes, std::uint32_t>> CompressedBlocks(const std::string& package) {
  namespace dpf = tsx::test::dpf;
  std::vector<std::pair<Bytes, std::uint32_t>> blocks;
  const std::string signature = dpf::Signature();
  for (std::size_t at = package.find(signature, dpf::kBlockAreaStart); at != std::string::npos;) {
    const std::size_t header = at + signature.size();
    const std::uint32_t size = dpf::Le32(package, header + 44), packedSize = dpf::Le32(package, header + 48);
    const std::size_t data = at + dpf::kBlockPrefix;
    if (package[header + 40] == 0 && data + packedSize <= package.size())
      blocks.push_back({Bytes(package.begin() + data, package.begin() + data + packedSize), size});
    at = package.find(signature, data + packedSize);
  }
  return blocks;
}

TEST(Nrv2bDecoder, DecodesEveryCompressedBlockOfTheGamesPackage) {
  const std::string package = tsx::test::ReadFile(MAZEBLAST_PACKAGE);
  ASSERT_FALSE(package.empty());
  ASSERT_EQ(tsx::test::dpf::PlainHeader(package)[93], 0) << "the game's package is not protected";
  const auto blocks = CompressedBlocks(package);
  ASSERT_GE(blocks.size(), 5u);
  for (const auto& [packed, size] : blocks) {
    const Decoded kit = DecodeWithKit(packed, size);
    EXPECT_EQ(kit.result, tsx::nrv2b::kOk);
    EXPECT_TRUE(kit == DecodeWithUcl(packed, size)) << packed.size() << " packed bytes";
  }
}
#endif

}  // namespace
