// audio_files.cpp - sound and music files written in code.

#include "audio_files.h"

#include <cmath>
#include <cstdint>

namespace tsx::test {

namespace {

// The tone is always 440 Hz. The frequency argument of the writers below is the sample rate, and
// the amplitude of 12000 stays inside the 16-bit range.
constexpr double kPi = 3.14159265358979323846;
constexpr int kToneHertz = 440;
constexpr int kAmplitude = 12000;

// Le16 and Le32 write the low byte first, while Be16 and Be32 write the high byte first. Each
// 32-bit writer is built from two 16-bit halves.
void Le16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Le32(std::string& out, std::uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}
void Be16(std::string& out, unsigned value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}
void Be32(std::string& out, std::uint32_t value) {
  Be16(out, value >> 16);
  Be16(out, value & 0xFFFF);
}

// Sample n of the tone at that rate.
int ToneSample(int n, int frequency) {
  // The result lies within -12000..12000. The calls below mask it to 16 bits, which stores
  // negative values in two's complement.
  return static_cast<int>(kAmplitude * std::sin(2.0 * kPi * kToneHertz * n / frequency));
}

// The 80-bit extended float of a positive whole rate, as AIFF stores it.
std::string Extended80(std::uint32_t value) {
  // The loop finds the highest set bit. For 22050 that is bit 14 (16384), so the exponent field is
  // 16383 + 14 = 16397. The mantissa is shifted so that this bit lands in bit 63, because the
  // 80-bit format stores its integer bit explicitly.
  int exponent = 31;
  while (!(value & (1u << exponent))) --exponent;
  std::string out;
  Be16(out, 16383 + exponent);
  const std::uint64_t mantissa = static_cast<std::uint64_t>(value) << (63 - exponent);
  Be32(out, static_cast<std::uint32_t>(mantissa >> 32));
  Be32(out, static_cast<std::uint32_t>(mantissa));
  return out;
}

}  // namespace

// Every channel of a frame gets the same sample. The RIFF size of 36 plus the data covers "WAVE"
// (4), the fmt chunk (8 + 16) and the data chunk header (8). The byte rate is rate × channels × 2
// and the block align is channels × 2, both for 16-bit samples.
std::string WavTone(int frequency, int channels, int frames) {
  std::string samples;
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c) Le16(samples, static_cast<unsigned>(ToneSample(n, frequency)) & 0xFFFF);
  std::string wav = "RIFF";
  Le32(wav, static_cast<std::uint32_t>(36 + samples.size()));
  wav += "WAVEfmt ";
  Le32(wav, 16);
  Le16(wav, 1);  // PCM
  Le16(wav, static_cast<unsigned>(channels));
  Le32(wav, static_cast<std::uint32_t>(frequency));
  Le32(wav, static_cast<std::uint32_t>(frequency * channels * 2));
  Le16(wav, static_cast<unsigned>(channels * 2));
  Le16(wav, 16);
  wav += "data";
  Le32(wav, static_cast<std::uint32_t>(samples.size()));
  return wav + samples;
}

// COMM's size of 18 covers channels (2), frame count (4), sample bits (2) and the 10-byte rate.
// SSND's size adds 8 for the zero offset and zero block size, and FORM's size adds 4 for "AIFF".
std::string AiffTone(int frequency, int channels, int frames) {
  std::string samples;
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c) Be16(samples, static_cast<unsigned>(ToneSample(n, frequency)) & 0xFFFF);
  std::string common = "COMM";
  Be32(common, 18);
  Be16(common, static_cast<unsigned>(channels));
  Be32(common, static_cast<std::uint32_t>(frames));
  Be16(common, 16);
  common += Extended80(static_cast<std::uint32_t>(frequency));
  std::string sound = "SSND";
  Be32(sound, static_cast<std::uint32_t>(8 + samples.size()));
  Be32(sound, 0);
  Be32(sound, 0);
  sound += samples;
  std::string aiff = "FORM";
  Be32(aiff, static_cast<std::uint32_t>(4 + common.size() + sound.size()));
  return aiff + "AIFF" + common + sound;
}

// The 20-byte signature plus three 16-bit fields makes 26, the offset the header states. The check
// field is the complement of the version plus 0x1234. The block length counts the samples plus the
// time-constant and codec bytes, stored in 24 bits. For 22050 Hz the time constant is 256 - 45 =
// 211. Samples become 8-bit unsigned around 128.
std::string VocTone(int frequency, int frames) {
  std::string voc = "Creative Voice File\x1A";
  Le16(voc, 26);      // offset of the first block
  Le16(voc, 0x010A);  // version 1.10
  Le16(voc, static_cast<unsigned>(~0x010A + 0x1234) & 0xFFFF);
  voc += '\x01';  // sound data block
  const std::uint32_t blockLength = static_cast<std::uint32_t>(frames + 2);
  voc += static_cast<char>(blockLength & 0xFF);
  voc += static_cast<char>((blockLength >> 8) & 0xFF);
  voc += static_cast<char>((blockLength >> 16) & 0xFF);
  voc += static_cast<char>(256 - 1000000 / frequency);  // time constant
  voc += '\0';                                          // 8-bit unsigned
  for (int n = 0; n < frames; ++n) voc += static_cast<char>(128 + ToneSample(n, frequency) / 256);
  voc += '\0';  // terminator
  return voc;
}

// The title keeps at most 19 characters, so it stays zero-terminated within 20 bytes. There are 31
// sample headers of 30 bytes each, and only the first is used, with 32 words (64 bytes). Then come
// the song length, a 128-entry order table naming pattern 0, the "M.K." tag, and one pattern of 64
// rows × 4 channels × 4 bytes. Every 8th row of channel 0 holds the note's period and sample 1.
// The sample data is 32 bytes of 0x60 followed by 32 of 0xA0.
std::string TinyModule(const char* title, int note) {
  constexpr int kSampleWords = 32;
  std::string module(20, '\0');
  module.replace(0, std::string(title).size() < 20 ? std::string(title).size() : 19, title);
  for (int sample = 0; sample < 31; ++sample) {
    std::string header(22, '\0');
    const bool used = sample == 0;
    Be16(header, used ? kSampleWords : 0);
    header += '\0';                         // finetune
    header += static_cast<char>(used ? 64 : 0);  // volume
    Be16(header, 0);                        // loop start
    Be16(header, used ? kSampleWords : 1);  // loop length
    module += header;
  }
  module += '\x01';  // one position
  module += '\x7F';
  module += std::string(128, '\0');  // the order table: pattern 0
  module += "M.K.";
  std::string pattern(64 * 4 * 4, '\0');
  for (int row = 0; row < 64; row += 8) {
    const std::size_t cell = static_cast<std::size_t>(row) * 16;
    pattern[cell] = static_cast<char>((note >> 8) & 0x0F);
    pattern[cell + 1] = static_cast<char>(note & 0xFF);
    pattern[cell + 2] = '\x10';  // sample 1, no effect
  }
  module += pattern;
  for (int n = 0; n < kSampleWords * 2; ++n) module += static_cast<char>(n < kSampleWords ? 0x60 : 0xA0);
  return module;
}

}  // namespace tsx::test
