// mersenne_twister.h - MT19937 with its 2002 reference seeding and tempering: the engine's
// Rand and the network's sequence tokens both draw from one of these.
//
// Usage:
//   tsx::random::MersenneTwister generator;   // seeds itself with 5489 on the first draw
//   generator.Seed(1234);
//   std::uint32_t value = generator.Next();

#pragma once

#include <cstdint>

namespace tsx::random {

class MersenneTwister {
 public:
  static constexpr std::uint32_t kDefaultSeed = 5489u;

  // Fills the 624 words from a seed with the reference initialisation.
  void Seed(std::uint32_t seed) {
    words_[0] = seed;
    for (int k = 1; k < kWords; ++k) {
      const std::uint32_t previous = words_[k - 1];
      words_[k] = kSeedMultiplier * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(k);
    }
    index_ = kWords;
  }

  // The next tempered 32-bit draw (seeding with 5489 when never seeded).
  std::uint32_t Next() {
    if (index_ >= kWords) {
      if (index_ > kWords) Seed(kDefaultSeed);
      Regenerate();
      index_ = 0;
    }
    std::uint32_t value = words_[index_++];
    value ^= value >> 11;
    value ^= (value << 7) & kTemperB;
    value ^= (value << 15) & kTemperC;
    value ^= value >> 18;
    return value;
  }

 private:
  static constexpr int kWords = 624;
  static constexpr int kShiftWords = 397;
  static constexpr std::uint32_t kSeedMultiplier = 1812433253u;
  static constexpr std::uint32_t kMatrix = 0x9908B0DFu;
  static constexpr std::uint32_t kUpperBit = 0x80000000u;
  static constexpr std::uint32_t kLowerBits = 0x7FFFFFFFu;
  static constexpr std::uint32_t kTemperB = 0x9D2C5680u;
  static constexpr std::uint32_t kTemperC = 0xEFC60000u;

  // Produces the next 624 untempered words.
  void Regenerate() {
    for (int k = 0; k < kWords; ++k) {
      const std::uint32_t mixed = (words_[k] & kUpperBit) | (words_[(k + 1) % kWords] & kLowerBits);
      words_[k] = words_[(k + kShiftWords) % kWords] ^ (mixed >> 1) ^ ((mixed & 1u) ? kMatrix : 0u);
    }
  }

  std::uint32_t words_[kWords] = {};
  int index_ = kWords + 1;  // not yet seeded
};

}  // namespace tsx::random
