// sound.cpp - a sound effect over a piece of music, both out of a package. The first run
// builds "sound_example.dpf" from a blip and a four-channel module that it writes itself;
// then the music fades in, the blip plays twice a second, and the music fades out. The
// package and "sound.log" live beside the program, wherever it is started from.
//
//   tessarix_sound                 play for 4 seconds
//   tessarix_sound --seconds N     play for N seconds (works headless with
//                                  SDL_AUDIODRIVER=dummy)

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tessarix.h>

namespace {

constexpr char kPackage[] = "sound_example.dpf";
constexpr char kBlipFile[] = "blip.wav";
constexpr char kTuneFile[] = "tune.mod";
constexpr int kRate = 22050;
constexpr Uint32 kBlipEveryMs = 500;
constexpr int kFadeMs = 500;

void Put16(std::string& out, unsigned value, bool bigEndian) {
  const char low = static_cast<char>(value & 0xFF), high = static_cast<char>((value >> 8) & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}
void Put32(std::string& out, Uint32 value) {
  Put16(out, value & 0xFFFF, false);
  Put16(out, value >> 16, false);
}

// A short falling chirp: 8-bit mono WAV, a tenth of a second.
std::string Blip() {
  std::string samples;
  for (int n = 0; n < kRate / 10; ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double fade = 1.0 - 10.0 * t;
    samples += static_cast<char>(128 + 100 * fade * std::sin(2 * M_PI * (1200 - 4000 * t) * t));
  }
  std::string wav = "RIFF";
  Put32(wav, static_cast<Uint32>(36 + samples.size()));
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1, false);  // PCM, mono
  Put16(wav, 1, false);
  Put32(wav, kRate);
  Put32(wav, kRate);
  Put16(wav, 1, false);
  Put16(wav, 8, false);
  wav += "data";
  Put32(wav, static_cast<Uint32>(samples.size()));
  return wav + samples;
}

// A one-pattern four-channel module ("M.K."): a triangle-wave instrument playing an
// arpeggio on one channel and a bass note on another.
std::string Tune() {
  constexpr int kInstrumentWords = 16;
  std::string module = "tessarix example";
  module.resize(20, '\0');
  for (int instrument = 0; instrument < 31; ++instrument) {
    module += std::string(22, '\0');
    const bool used = instrument == 0;
    Put16(module, used ? kInstrumentWords : 0, true);
    module += '\0';
    module += static_cast<char>(used ? 48 : 0);
    Put16(module, 0, true);
    Put16(module, used ? kInstrumentWords : 1, true);
  }
  module += '\x01';
  module += '\x7F';
  module += std::string(128, '\0');
  module += "M.K.";
  const int arpeggio[] = {428, 339, 285, 214};  // C, E, G, C an octave up
  std::string pattern(64 * 16, '\0');
  for (int row = 0; row < 64; row += 4) {
    const int period = arpeggio[(row / 4) % 4];
    const std::size_t cell = static_cast<std::size_t>(row) * 16;
    pattern[cell] = static_cast<char>(period >> 8);
    pattern[cell + 1] = static_cast<char>(period & 0xFF);
    pattern[cell + 2] = '\x10';
    if (row % 16 == 0) {  // the bass, two octaves down, on the second channel
      pattern[cell + 4] = static_cast<char>((856 * 2) >> 8);
      pattern[cell + 5] = static_cast<char>((856 * 2) & 0xFF);
      pattern[cell + 6] = '\x10';
    }
  }
  module += pattern;
  for (int n = 0; n < kInstrumentWords * 2; ++n)
    module += static_cast<char>(n < kInstrumentWords ? -96 + 12 * n : 96 - 12 * (n - kInstrumentWords));
  return module;
}

// Writes bytes to a file; false when it cannot.
bool WriteFile(const char* path, const std::string& bytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

// Builds the package from the two files written here, unless it is already there.
bool MakePackage() {
  if (std::FILE* existing = std::fopen(kPackage, "rb")) {
    std::fclose(existing);
    return true;
  }
  const bool made = WriteFile(kBlipFile, Blip()) && WriteFile(kTuneFile, Tune()) &&
                    ISoundFX->SoundImport(kPackage, "blip", kBlipFile) && ISoundFX->MusicImport(kPackage, "tune", kTuneFile);
  std::remove(kBlipFile);
  std::remove(kTuneFile);
  return made;
}

// Works in the program's own directory (its package and log stay there, not wherever it was
// started from); stays in the current one when that directory cannot be found or written.
void WorkBesideTheProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  path[length] = '\0';
  if (char* slash = std::strrchr(path, '/')) *slash = '\0';
  if (access(path, W_OK) == 0 && chdir(path) != 0) std::fprintf(stderr, "tessarix_sound: working here instead\n");
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 4;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
  }

  WorkBesideTheProgram();
  ILogSystem.Init("sound.log", 2, 2, "Tessarix sound", nullptr, nullptr, nullptr);
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_AUDIO) != 1) return 1;
  Tessarix.Config.AudioEnable = 1;
  Tessarix.Config.AudioFreq = kRate;
  Tessarix.Config.AudioFormat = AUDIO_S16SYS;
  Tessarix.Config.AudioMode = 2;
  Tessarix.Config.AudioBuffer = 1024;
  if (!MakePackage() || ISoundFX->Init() != 1) {
    std::fprintf(stderr, "tessarix_sound: no package or no audio device: %s (see sound.log)\n", SDL_GetError());
    Tessarix.Quit();
    return 1;
  }
  Tessarix.AudioInfo();

  sAudioType blipInfo = {}, tuneInfo = {};
  ISoundFX->SoundInfo(kPackage, "blip", &blipInfo);
  ISoundFX->MusicInfo(kPackage, "tune", &tuneInfo);
  const int blip = ISoundFX->SoundLoad(kPackage, "blip");
  const int tune = ISoundFX->MusicLoad(kPackage, "tune");
  if (blip < 0 || tune < 0) {
    std::fprintf(stderr, "tessarix_sound: could not load the sound or the music (see sound.log)\n");
    Tessarix.Quit();
    return 1;
  }
  std::printf("tessarix_sound: blip is %s, %d Hz; tune is %s\n", blipInfo.type, static_cast<int>(blipInfo.freq),
              tuneInfo.type);

  ISoundFX->MusicFadeIn(tune, -1, kFadeMs);
  int blips = 0;
  const Uint32 start = SDL_GetTicks();
  for (Uint32 next = start; SDL_GetTicks() - start < static_cast<Uint32>(seconds) * 1000; SDL_Delay(10)) {
    if (SDL_GetTicks() < next) continue;
    ISoundFX->SoundPlay(-1, blip, 0);
    ++blips;
    next += kBlipEveryMs;
  }
  ISoundFX->MusicFadeOut(kFadeMs);
  while (ISoundFX->IsPlaying()) SDL_Delay(10);

  std::printf("tessarix_sound: %d blips over %d s of music\n", blips, seconds);
  ISoundFX->SoundFree(blip);
  ISoundFX->MusicFree(tune);
  Tessarix.Quit();
  return 0;
}
