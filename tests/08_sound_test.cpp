// 08_sound_test.cpp - sounds and music under SDL's dummy audio driver: the device, both
// tables, loading from files and package blocks, format reports, imports and exports,
// playback state, fades through the mixer, damaged blocks and the clean-up.

#include <SDL/SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audio_files.h"
#include "internal/sound.h"
#include "package_blocks.h"
#include "tsx_test.h"

namespace {

using tsx::test::AddRawBlock;
using tsx::test::AiffTone;
using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::ReadFile;
using tsx::test::TinyModule;
using tsx::test::VocTone;
using tsx::test::WavTone;
using tsx::test::WriteFile;

// Sample rate the device is opened at in SetUp and the rate of most generated tones. The checks on
// QuerySpec and the reports compare against this same value.
constexpr int kRate = 22050;
// Package file that the block cases write into. SetUp removes it, so blocks added by an earlier
// test never remain, and a name like "whole" can be added afresh in each test.
constexpr char kPackage[] = "sonidos.dpf";
// Prefix of every log line the sound interface writes. Each expected message is this prefix
// followed by the method part, and LogContains searches the log for the joined text.
const std::string kBullet = " \xB7 [ISoundFX";

// The bytes of the Ogg Vorbis fixture the build encodes: stereo, 22050 Hz, 64 kbit/s.
std::string OggTone() { return ReadFile(TSX_OGG_FIXTURE); }

// Polls a condition of the mixer's own thread for at most three seconds.
bool WaitUntil(const std::function<bool()>& condition) {
  // The elapsed time is an unsigned difference, so it stays right even if SDL_GetTicks wraps. The
  // condition is polled every 5 ms until 3000 ms have passed.
  for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 3000; SDL_Delay(5)) {
    if (condition()) return true;
  }
  // One more check after the timeout, so a condition met during the last delay still counts as
  // met.
  return condition();
}

// Puts the configuration's audio fields back when the test ends.
class ConfigGuard {
 public:
  // Copies the whole configuration, and the destructor writes all of it back, not only the audio
  // fields the test changes.
  ConfigGuard() : saved_(Tessarix.Config) {}
  ~ConfigGuard() { Tessarix.Config = saved_; }

 private:
  Tessarix_Main::sConfig saved_;
};

// Exposes the interface's internal sound and music tables so tests can inspect entries directly.
// The reference is only usable while ISoundFX exists.
scInternalSoundFX& Tables() { return *ISoundFX->IInternal; }

// Counts the buffers the mixer fills on its own thread while it lives.
class MixedBuffers {
 public:
  // Registers CountBuffer as the post-mix callback with this object as its user pointer, so the
  // mixer calls it once per buffer it finishes. A newer registration replaces an older one.
  MixedBuffers() { Mix_SetPostMix(CountBuffer, this); }
  // Unregisters before the object dies, so the mixer thread never calls into a destroyed counter.
  ~MixedBuffers() { Mix_SetPostMix(nullptr, nullptr); }
  // Copying is deleted because the mixer holds the address of this exact instance.
  MixedBuffers(const MixedBuffers&) = delete;
  MixedBuffers& operator=(const MixedBuffers&) = delete;
  int Count() const { return count_; }

 private:
  static void CountBuffer(void* self, Uint8*, int) { ++static_cast<MixedBuffers*>(self)->count_; }
  // Atomic because the mixer's thread increments it while the test thread reads it through Count.
  std::atomic<int> count_{0};
};

class SoundTest : public EngineTest {
 protected:
  bool WantsScreen() const override { return false; }
  void SetUp() override {
    EngineTest::SetUp();
    // Opens a stereo, signed 16-bit device with a 512-sample buffer; Init returns 1 on success.
    // Every test starts with this device open unless it calls Quit.
    ASSERT_EQ(ISoundFX->Init(kRate, AUDIO_S16SYS, 2, 512), 1);
    // Mono 16-bit tone of 2205 frames: 4410 data bytes, a tenth of a second at 22050 Hz. The
    // damaged-WAV cases rely on these numbers.
    WriteFile("tone.wav", WavTone(kRate, 1, 2205));
    // Two small modules with different titles and different second arguments. They give the
    // module-switching test two distinct modules.
    WriteFile("tiny.mod", TinyModule("tiny a", 428));
    WriteFile("other.mod", TinyModule("tiny b", 214));
    WriteFile("tone.ogg", OggTone());
    // Removing the package keeps blocks from one test out of the next.
    std::remove(kPackage);
  }
};

TEST_F(SoundTest, ConfigInitHonoursAudioEnableAndTheConfiguredVolumes) {
  ConfigGuard guard;
  // Closes the SetUp device so the argument-free Init below starts from a closed state and reads
  // only the configuration.
  ISoundFX->Quit();
  Tessarix.Config.AudioEnable = 0;
  // With AudioEnable at 0, Init refuses. Every load and play call below then fails with -1 or does
  // nothing, and nothing reports as playing.
  EXPECT_EQ(ISoundFX->Init(), 0);
  EXPECT_EQ(ISoundFX->Initialized(), 0);
  EXPECT_EQ(ISoundFX->SoundLoad("tone.wav"), -1);
  EXPECT_EQ(ISoundFX->MusicLoad("tiny.mod"), -1);
  EXPECT_EQ(ISoundFX->MusicPlay(0, 0), -1);
  // Has no result to check; it must only return without effect while no device is open.
  ISoundFX->SoundPlay(-1, 0, 0);
  EXPECT_EQ(ISoundFX->IsPlaying(-1), 0);
  EXPECT_EQ(ISoundFX->IsPlaying(), 0);

  Tessarix.Config.AudioEnable = 1;
  Tessarix.Config.AudioFreq = 11025;
  Tessarix.Config.AudioFormat = AUDIO_U8;
  // AudioMode 1 opens a single channel, which QuerySpec confirms below.
  Tessarix.Config.AudioMode = 1;
  Tessarix.Config.AudioBuffer = 512;
  Tessarix.Config.AudioMusicVol = 50;
  Tessarix.Config.AudioSoundVol = 30;
  ASSERT_EQ(ISoundFX->Init(), 1);
  EXPECT_EQ(ISoundFX->Initialized(), 1);
  int frequency = 0, channels = 0;
  unsigned short format = 0;
  ISoundFX->QuerySpec(&frequency, &format, &channels);
  EXPECT_EQ(frequency, 11025);
  EXPECT_EQ(format, AUDIO_U8);
  EXPECT_EQ(channels, 1);
  // The configured music volume reaches the mixer as soon as Init runs.
  EXPECT_EQ(Mix_VolumeMusic(-1), 50);
  const int sound = ISoundFX->SoundLoad("tone.wav");
  ASSERT_EQ(sound, 0);
  // A freshly loaded sound takes the configured sound volume, 30, as its chunk volume.
  EXPECT_EQ(Mix_VolumeChunk(Tables().sounds[sound], -1), 30);
}

TEST_F(SoundTest, InitTwiceLeavesOneDeviceThatQuitCloses) {
  int frequency = 0, channels = 0;
  unsigned short format = 0;
  // The first pass repeats SetUp's exact values; the second reopens at 11025 Hz. QuerySpec must
  // report whichever set was asked for last.
  for (int opened : {kRate, 11025}) {  // the same values again, then others
    ASSERT_EQ(ISoundFX->Init(opened, AUDIO_S16SYS, 2, 512), 1);
    ISoundFX->QuerySpec(&frequency, &format, &channels);
    EXPECT_EQ(frequency, opened);
  }
  ISoundFX->Quit();
  // Mix_QuerySpec returns how many times the audio is open. 0 after a single Quit shows that the
  // two Init calls above left only one open device.
  EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0);
}

TEST_F(SoundTest, SoundTableFillsUpFreesAndReusesTheLowestEntry) {
  // Each load takes the lowest free entry, so a full pass fills entries 0 to kMaxSounds-1 in
  // order.
  for (int expected = 0; expected < scInternalSoundFX::kMaxSounds; ++expected)
    ASSERT_EQ(ISoundFX->SoundLoad("tone.wav"), expected);
  // Once all 256 entries are used, a load returns -1 and logs the limit.
  EXPECT_EQ(ISoundFX->SoundLoad("tone.wav"), -1);
  EXPECT_TRUE(LogContains(kBullet + "] Info: maximum number of loaded sounds reached 256\n"));

  // Indexes outside 0..255 are ignored, so the table stays full and the next load still fails.
  for (int outside : {-1, 256, 1000}) ISoundFX->SoundFree(outside);
  EXPECT_EQ(ISoundFX->SoundLoad("tone.wav"), -1);
  ISoundFX->SoundFree(7);
  // Freeing an entry that is already free is harmless.
  ISoundFX->SoundFree(7);
  ISoundFX->SoundFree(200);
  // Entries 7 and 200 are free. The lowest, 7, is reused first and 200 next.
  EXPECT_EQ(ISoundFX->SoundLoad("tone.wav"), 7);
  EXPECT_EQ(ISoundFX->SoundLoad("tone.wav"), 200);
}

TEST_F(SoundTest, MusicTableFillsUpFreesAndReusesTheLowestEntry) {
  for (int expected = 0; expected < scInternalSoundFX::kMaxMusic; ++expected)
    ASSERT_EQ(ISoundFX->MusicLoad(expected % 2 ? "tiny.mod" : "tone.ogg"), expected);
  EXPECT_EQ(ISoundFX->MusicLoad("tiny.mod"), -1);
  EXPECT_TRUE(LogContains(kBullet + "] Info: maximum number of loaded music reached 32\n"));
  // The failed load on a full table also leaves a format message for the file, and both lines are
  // required.
  EXPECT_TRUE(LogContains(kBullet + "->MusicLoad('tiny.mod')] Error: music format unknown ('"));

  for (int outside : {-1, 32, 99}) ISoundFX->MusicFree(outside);
  EXPECT_EQ(ISoundFX->MusicLoad("tiny.mod"), -1);
  // Entry 5 is freed before entry 4, yet the next load takes 4: the lowest index wins, not the
  // most recently freed.
  ISoundFX->MusicFree(5);
  ISoundFX->MusicFree(4);
  EXPECT_EQ(ISoundFX->MusicLoad("tiny.mod"), 4);
  EXPECT_EQ(ISoundFX->MusicLoad("tone.ogg"), 5);
  // The entry's kind follows the new file. Entry 4 held Ogg (even) and now holds a module; entry 5
  // held a module and now holds streamed music.
  EXPECT_EQ(Tables().music[4].kind, scInternalSoundFX::kModule);
  EXPECT_EQ(Tables().music[5].kind, scInternalSoundFX::kStreamed);
}

TEST_F(SoundTest, LoadFailuresReturnMinusOneWithTheirMessages) {
  WriteFile("junk.bin", "this is not a sound file at all");
  WriteFile("empty.mod", "");
  // Has the Ogg page marker but no valid stream after it, so recognising the first bytes is not
  // enough to load.
  WriteFile("bad.ogg", "OggS" + std::string(200, 'x'));
  ASSERT_TRUE(AddRawBlock(kPackage, "junk", "SND", "this is not a sound"));
  ASSERT_TRUE(AddRawBlock(kPackage, "bad", "MUS", "OggS" + std::string(200, 'x')));

  struct Case {
    std::function<int()> load;
    std::string message;
  };
  // The messages quote the arguments in the order each method prints them: sound loads print the
  // name before the package, music loads print the package first. Music messages stop at the
  // opening quote so that any reason text matches.
  const std::vector<Case> cases = {
      {[] { return ISoundFX->SoundLoad("missing.wav"); }, "->SoundLoad('missing.wav')] Error: sound not found.\n"},
      {[] { return ISoundFX->SoundLoad("junk.bin"); }, "->SoundLoad('junk.bin')] Error: sound not found.\n"},
      {[] { return ISoundFX->SoundLoad(kPackage, "nada"); },
       "->SoundLoad('nada','sonidos.dpf')] Error: sound not found.\n"},
      {[] { return ISoundFX->SoundLoad(kPackage, "junk"); },
       "->SoundLoad('junk','sonidos.dpf')] Error: sound format unknown.\n"},
      {[] { return ISoundFX->MusicLoad("missing.mod"); }, "->MusicLoad('missing.mod')] Error: music not found.\n"},
      {[] { return ISoundFX->MusicLoad("empty.mod"); }, "->MusicLoad('empty.mod')] Error: music format unknown ('"},
      {[] { return ISoundFX->MusicLoad("bad.ogg"); }, "->MusicLoad('bad.ogg')] Error: music format unknown ('"},
      {[] { return ISoundFX->MusicLoad(kPackage, "nada"); },
       "->MusicLoad('sonidos.dpf','nada')] Error: music not found.\n"},
      {[] { return ISoundFX->MusicLoad(kPackage, "bad"); },
       "->MusicLoad('sonidos.dpf','bad')] Error: music format unknown ('"},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.message);
    EXPECT_EQ(failure.load(), -1);
    // Each failure must leave its own line with the interface prefix.
    EXPECT_TRUE(LogContains(kBullet + failure.message));
  }
  // A package file that does not exist also fails, but no message is checked.
  EXPECT_EQ(ISoundFX->SoundLoad("no-package.dpf", "junk"), -1);
  EXPECT_EQ(ISoundFX->MusicLoad("no-package.dpf", "bad"), -1);
  // No failed music load leaves an entry marked in use.
  for (const auto& entry : Tables().music) EXPECT_EQ(entry.inUse, 0);
}

TEST_F(SoundTest, DamagedSoundBlocksAreRefused) {
  const std::string wav = WavTone(kRate, 1, 2205);
  constexpr std::size_t kFmtLength = 16, kDataLength = 40;
  // Copies the tone and writes value as a little-endian 32-bit field at offset. Offsets 16 and 40
  // hold the fmt and data chunk lengths of the generated header.
  auto withLength = [&](std::size_t offset, Uint32 value) {
    std::string bytes = wav;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
  };
  // Damage cases: a header cut at 30 bytes; samples short by 1000 bytes; a data length of
  // 2205*2+1000 = 5410 while only 4410 bytes follow; a huge fmt length; and a wrong RIFF magic.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"inside-header", wav.substr(0, 30)},
      {"inside-samples", wav.substr(0, wav.size() - 1000)},
      {"data-too-long", withLength(kDataLength, 2205 * 2 + 1000)},
      {"fmt-too-long", withLength(kFmtLength, 0x7FFFFFF0u)},
      {"wrong-magic", "RIFX" + wav.substr(4)},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(AddRawBlock(kPackage, name, "SND", bytes));
    EXPECT_EQ(ISoundFX->SoundLoad(kPackage, name), -1);
    // Every damaged block is reported as an unknown format, not as a crash or a partial load.
    EXPECT_TRUE(LogContains(kBullet + "->SoundLoad('" + name + "','sonidos.dpf')] Error: sound format unknown.\n"));
  }
  ASSERT_TRUE(AddRawBlock(kPackage, "whole", "SND", wav));
  // The intact bytes load into entry 0, which shows that none of the refused blocks kept an entry.
  EXPECT_EQ(ISoundFX->SoundLoad(kPackage, "whole"), 0);
}

TEST_F(SoundTest, DamagedAiffBlocksAreRefusedWithoutKeepingTheMixerBusy) {
  const std::string aiff = AiffTone(kRate, 2, 500);
  constexpr std::size_t kCommLength = 16, kCommFrames = 22;
  // Big-endian counterpart of the WAV helper, since AIFF fields are stored most significant byte
  // first. Offsets 16 and 22 are the COMM chunk length and frame count in the generated tone.
  auto withBigEndian = [&](std::size_t offset, Uint32 value) {
    std::string bytes = aiff;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
  };
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"chunk-points-back", withBigEndian(kCommLength, 0xFFFFFFF8u)},
      {"chunk-runs-past-end", withBigEndian(kCommLength, 0x00100000u)},
      {"frames-beyond-data", withBigEndian(kCommFrames, 0x7FFFFFFFu)},
      {"cut-in-samples", aiff.substr(0, aiff.size() - 100)},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(AddRawBlock(kPackage, name, "SND", bytes));
    sAudioType info{};
    // SoundInfo already rejects each damaged block with 0, and loading fails as well.
    EXPECT_EQ(ISoundFX->SoundInfo(kPackage, name, &info), 0);
    EXPECT_EQ(ISoundFX->SoundLoad(kPackage, name), -1);
  }
  ASSERT_TRUE(AddRawBlock(kPackage, "whole", "SND", aiff));
  EXPECT_EQ(ISoundFX->SoundLoad(kPackage, "whole"), 0);
}

// Little-endian bytes of a number, for hand-made chunk and block fields.
std::string Le(Uint32 value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

TEST_F(SoundTest, DamagedWaveAndVoiceBlocksAreRefusedBeforeTheDecoders) {
  const std::string wav = WavTone(kRate, 1, 2205);
  constexpr std::size_t kDataChunk = 36;
  // Hand-built WAVE with a 20-byte fmt chunk. Its fields are format tag 0x11, one channel, rate,
  // byte rate, block align 1, 4 bits, an extra size of 2 and 65535 samples per block, followed by
  // 256 data bytes.
  std::string adpcm = wav.substr(0, 12) + "fmt " + Le(20, 4) + Le(0x11, 2) + Le(1, 2) + Le(kRate, 4) +
                      Le(kRate, 4) + Le(1, 2) + Le(4, 2) + Le(2, 2) + Le(0xFFFF, 2) + "data" + Le(256, 4) +
                      std::string(256, '\x11');
  // Rewrites the RIFF size at offset 4 to the total length minus 8, so the per-block count is the
  // only inconsistency.
  adpcm.replace(4, 4, Le(static_cast<Uint32>(adpcm.size() - 8), 4));
  const std::string voc = VocTone(kRate / 2, 400);  // ends in its terminator
  std::string silences;
  // Each silence block is 7 bytes: a type byte, a 3-byte length of 3, a 2-byte length and one more
  // byte. The 20 blocks therefore span 140 bytes, and substr(0, 7) is exactly one block.
  for (int i = 0; i < 20; ++i) silences += "\x03" + Le(3, 3) + Le(0xFFFF, 2) + "\x83";
  // The voice file's blocks start after its 26-byte header, so offset 26 is the first block's type
  // byte. Offsets 27 to 29 are its length, and dropping the final byte removes the terminator
  // before '\0' adds one back.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"wave-chunk-past-end", wav.substr(0, kDataChunk) + "junk" + Le(0x7FFFFFF0u, 4) + wav.substr(kDataChunk)},
      {"adpcm-65535-per-block", adpcm},
      {"voice-block-too-short", voc.substr(0, 27) + Le(1, 3) + voc.substr(30)},
      {"voice-after-terminator", voc + voc.substr(26)},
      {"voice-silence-from-nothing", voc.substr(0, voc.size() - 1) + silences + '\0'},
      {"voice-silence-first", voc.substr(0, 26) + silences.substr(0, 7) + voc.substr(26)},
      {"voice-marker", voc.substr(0, 26) + "\x04" + Le(2, 3) + Le(1, 2) + voc.substr(26)},
      {"voice-without-data", voc.substr(0, 26) + "\x08" + Le(4, 3) + Le(0xA000, 2) + Le(0, 2) + '\0'},
      {"voice-empty-continuation", voc.substr(0, voc.size() - 1) + "\x02" + Le(0, 3) + "\x02" + Le(1, 3) + "\x80" + '\0'},
      {"voice-empty-data", voc.substr(0, voc.size() - 1) + "\x01" + Le(2, 3) + "\x83" + '\0' + "\x02" + Le(1, 3) + "\x80" +
                               '\0'},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(AddRawBlock(kPackage, name, "SND", bytes));
    sAudioType info{};
    EXPECT_EQ(ISoundFX->SoundInfo(kPackage, name, &info), 0);
    char expected[200];
    // The expected line carries the address of info in hex, cut to unsigned as this formatting
    // does it.
    std::snprintf(expected, sizeof expected, "->SoundInfo('%s','sonidos.dpf',0x%x] Error: the sound data are damaged.\n",
                  name, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&info)));
    EXPECT_TRUE(LogContains(kBullet + expected));
    EXPECT_EQ(ISoundFX->SoundLoad(kPackage, name), -1);
    EXPECT_TRUE(LogContains(kBullet + "->SoundLoad('" + name + "','sonidos.dpf')] Error: sound format unknown.\n"));
  }
  ASSERT_TRUE(AddRawBlock(kPackage, "voice", "SND", voc));
  // The undamaged voice file still loads.
  EXPECT_EQ(ISoundFX->SoundLoad(kPackage, "voice"), 0);
}

TEST_F(SoundTest, SoundsFarFromTheDeviceFormatAreRefusedNotConverted) {
  // sdl12-compat reads WAV data with SDL2, which refuses a rate of 0 and more than 255
  // channels, and converts at most 8 channels: those differ between the two SDLs.
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    // readOnCompat defaults to true, and loadsOnCompat takes the value of loads given in the same
    // initializer. A case spells them out only where sdl12-compat differs.
    bool readOnCompat = true;
    bool loadsOnCompat = loads;
  };
  const Case cases[] = {
      {"rate-of-2-hz", WavTone(2, 1, 64), false},
      {"rate-of-0-hz", WavTone(kRate, 1, 64).replace(24, 4, Le(0, 4)), false, false},
      {"rate-of-50-mhz", WavTone(50000000, 1, 64), false},
      {"256-channels-at-47-khz", WavTone(47105, 256, 8), false, false},
      {"64-channels", WavTone(kRate, 64, 64), true, true, false},
      {"rate-of-8-khz", WavTone(8000, 1, 800), true},
      {"rate-of-48-khz-stereo", WavTone(48000, 2, 800), true},
  };
  const bool compat = tsx::test::OnSdl12Compat();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(AddRawBlock(kPackage, c.name, "SND", c.bytes));
    sAudioType info{};
    const bool read = !compat || c.readOnCompat;
    // Sound data and info agree except where sdl12-compat cannot read the header at all. The load
    // result is checked separately, because a readable sound can still be refused for its distance
    // from the device format.
    EXPECT_EQ(ISoundFX->SoundInfo(kPackage, c.name, &info), read ? 1 : 0);  // the data themselves are sound
    const int sound = ISoundFX->SoundLoad(kPackage, c.name);
    EXPECT_EQ(sound >= 0, compat ? c.loadsOnCompat : c.loads);
    // Loaded sounds are freed at once, so each case starts with entry 0 free.
    if (sound >= 0) ISoundFX->SoundFree(sound);
  }
}

TEST_F(SoundTest, DeviceFormatsTheMixerCannotServeSafelyAreAvoided) {
  // 8-bit samples on 4 or 6 channels: the converter's surround filters write outside the
  // sound, so only sounds that need no channel conversion load.
  WriteFile("four.wav", WavTone(kRate, 4, 500));
  // Opens 8-bit devices with 4 and 6 channels, each replacing the previous device.
  for (Uint16 format : {AUDIO_U8, AUDIO_S8}) {
    for (int channels : {4, 6}) {
      SCOPED_TRACE(std::to_string(format) + " on " + std::to_string(channels) + " channels");
      ASSERT_EQ(ISoundFX->Init(44100, format, channels, 512), 1);
      // The mono tone would need channel conversion on these devices, so it is refused and logged
      // as not found.
      EXPECT_EQ(ISoundFX->SoundLoad("tone.wav"), -1);
      EXPECT_TRUE(LogContains(kBullet + "->SoundLoad('tone.wav')] Error: sound not found.\n"));
      const int same = ISoundFX->SoundLoad("four.wav");
      // four.wav matches only the 4-channel device.
      EXPECT_EQ(same >= 0, channels == 4);
      // When the load failed, same is -1, and freeing -1 is ignored.
      ISoundFX->SoundFree(same);
    }
  }
  // Unsigned 16-bit samples: the module player crashes closing such a device.
  for (auto [asked, opened] : {std::pair{AUDIO_U16LSB, AUDIO_S16LSB}, std::pair{AUDIO_U16MSB, AUDIO_S16MSB}}) {
    ASSERT_EQ(ISoundFX->Init(kRate, asked, 2, 512), 1);
    int frequency = 0, channels = 0;
    unsigned short format = 0;
    ISoundFX->QuerySpec(&frequency, &format, &channels);
    // Unsigned 16-bit requests open as signed 16-bit of the same byte order.
    EXPECT_EQ(format, opened);
    ISoundFX->Quit();
  }
}

TEST_F(SoundTest, MusicLoadRefusesWhatOnlyTheMixersOtherPlayersRead) {
  // MP3 (its decoder writes past its buffers on fast devices), MIDI, WAVE, AIFF and FLAC.
  const std::string frames = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\x55');
  const std::pair<const char*, std::string> kCases[] = {
      {"tagged.mp3", "ID3\x04" + std::string(6, '\0') + frames + frames},
      {"bare.mp3", frames + frames},
      {"song.mid", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)},
      {"tone.wav", WavTone(kRate, 1, 2205)},
      {"tone.aiff", AiffTone(kRate, 2, 500)},
      {"song.flac", "fLaC" + std::string(100, '\0')},
  };
  for (const auto& [file, bytes] : kCases) {
    SCOPED_TRACE(file);
    WriteFile(file, bytes);
    // Every one of these formats is refused by name, with a reason saying only Ogg Vorbis and
    // modules are accepted.
    EXPECT_EQ(ISoundFX->MusicLoad(file), -1);
    EXPECT_TRUE(LogContains(kBullet + "->MusicLoad('" + file +
                            "')] Error: music format unknown ('music is Ogg Vorbis or a module').\n"));
  }
  // The same MP3 frames are refused from a package block too.
  ASSERT_TRUE(AddRawBlock(kPackage, "tema", "MUS", frames + frames));
  EXPECT_EQ(ISoundFX->MusicLoad(kPackage, "tema"), -1);
  EXPECT_TRUE(LogContains(kBullet + "->MusicLoad('sonidos.dpf','tema')] Error: music format unknown ('music is Ogg Vorbis or a module').\n"));
  // None of the refused loads occupied a music entry.
  for (const auto& entry : Tables().music) EXPECT_EQ(entry.inUse, 0);
}

TEST_F(SoundTest, CutMusicBlocksNeverLoadMoreThanTheirBytes) {
  const std::string ogg = OggTone();
  const std::string module = TinyModule("cut", 428);
  // 60 bytes hold only part of the Ogg headers, and that block fails to load.
  ASSERT_TRUE(AddRawBlock(kPackage, "ogg-headers", "MUS", ogg.substr(0, 60)));
  const std::size_t cut = ogg.size() * 3 / 4;
  ASSERT_TRUE(AddRawBlock(kPackage, "ogg-cut", "MUS", ogg.substr(0, cut)));
  ASSERT_TRUE(AddRawBlock(kPackage, "module-half", "MUS", module.substr(0, 1200)));
  EXPECT_EQ(ISoundFX->MusicLoad(kPackage, "ogg-headers"), -1);
  const int cutOgg = ISoundFX->MusicLoad(kPackage, "ogg-cut");
  ASSERT_GE(cutOgg, 0);
  // A cut Ogg block loads, and its entry's length equals the 3/4 cut: no more bytes than the block
  // held.
  EXPECT_EQ(Tables().music[cutOgg].length, cut);
  EXPECT_EQ(ISoundFX->MusicPlay(cutOgg, 0), 0);
  const int cutModule = ISoundFX->MusicLoad(kPackage, "module-half");
  ASSERT_GE(cutModule, 0);
  // The result is not checked; the call must only return.
  ISoundFX->MusicPlay(cutModule, 0);  // whatever the module player makes of it
  ISoundFX->MusicStop();
}

// An expected report. For module types, channels, format and freq are all 0.
struct FormatCase {
  const char* file;
  std::string bytes;
  const char* type;
  Uint8 channels;
  Uint16 format;
  Uint32 freq;
};

// Checks one report against the expected format and size.
void ExpectReport(const sAudioType& info, const FormatCase& expected) {
  EXPECT_STREQ(info.type, expected.type);
  EXPECT_EQ(info.channels, expected.channels);
  EXPECT_EQ(info.format, expected.format);
  EXPECT_EQ(info.freq, expected.freq);
  // size is the byte count of the input, whether it came from a file or a block.
  EXPECT_EQ(info.size, expected.bytes.size());
}

using InfoReport = unsigned char (Tessarix_ISoundFX::*)(const char*, const char*, sAudioType*);

// Writes each case as a file and as a block of that type and checks both reports.
void ExpectReportsOfFilesAndBlocks(InfoReport report, const char* blockType, const std::vector<FormatCase>& cases) {
  for (const FormatCase& expected : cases) {
    SCOPED_TRACE(expected.file);
    WriteFile(expected.file, expected.bytes);
    ASSERT_TRUE(AddRawBlock(kPackage, expected.file, blockType, expected.bytes));
    sAudioType fromFile = {}, fromBlock = {};
    // A null package means the name is read as a file; a package name reads the block of the same
    // name.
    ASSERT_EQ((ISoundFX->*report)(nullptr, expected.file, &fromFile), 1);
    ExpectReport(fromFile, expected);
    ASSERT_EQ((ISoundFX->*report)(kPackage, expected.file, &fromBlock), 1);
    ExpectReport(fromBlock, expected);
  }
}

TEST_F(SoundTest, SoundInfoRecognisesEachFormatInFilesAndBlocks) {
  const std::vector<FormatCase> cases = {
      {"tone.wav", WavTone(kRate, 1, 2205), "WAV", 1, AUDIO_S16LSB, kRate},
      {"stereo.wav", WavTone(11025, 2, 100), "WAV", 2, AUDIO_S16LSB, 11025},
      {"tone.aiff", AiffTone(kRate, 2, 500), "AIFF", 2, AUDIO_S16MSB, kRate},
      {"tone.voc", VocTone(10000, 400), "VOC", 1, AUDIO_U8, 10000},
      {"tone.ogg", OggTone(), "OGG", 2, AUDIO_S16SYS, kRate},
  };
  // The reports below run with the device closed.
  ISoundFX->Quit();  // reports need no device
  ExpectReportsOfFilesAndBlocks(&Tessarix_ISoundFX::SoundInfo, "SND", cases);
}

TEST_F(SoundTest, MusicInfoRecognisesEachFormatInFilesAndBlocks) {
  std::string s3m(44, '\0');
  s3m += "SCRM";
  s3m += std::string(20, '\0');
  const std::vector<FormatCase> cases = {
      {"tone.ogg", OggTone(), "OGG", 2, 64, kRate},
      {"song.it", "IMPM" + std::string(60, '\0'), "IT", 0, 0, 0},
      {"song.xm", "Extended Module: song" + std::string(60, '\0'), "XM", 0, 0, 0},
      {"song.s3m", s3m, "S3M", 0, 0, 0},
      {"song.mod", TinyModule("mod", 428), "MOD", 0, 0, 0},
      {"short.bin", "abc", "MOD", 0, 0, 0},
      {"extended.bin", "Extended Modul", "MOD", 0, 0, 0},
  };
  ISoundFX->Quit();
  ExpectReportsOfFilesAndBlocks(&Tessarix_ISoundFX::MusicInfo, "MUS", cases);
}

TEST_F(SoundTest, InfoFailuresSayWhy) {
  WriteFile("junk.bin", "MThd this is a MIDI file, not a sound");
  ASSERT_TRUE(AddRawBlock(kPackage, "otro", "SND", WavTone(kRate, 1, 10)));
  // Known first bytes that the decoder then refuses fail without a message of ours.
  ASSERT_TRUE(AddRawBlock(kPackage, "broken", "SND", "RIFF" + std::string(8, '\0')));
  // Starts with WAVE where RIFF belongs, so the first bytes are not the RIFF magic.
  ASSERT_TRUE(AddRawBlock(kPackage, "headless", "SND", "WAVE" + WavTone(kRate, 1, 10).substr(4)));
  struct Case {
    InfoReport report;
    const char* package;
    const char* name;
    const char* message;  // printf form with the address of the report; null: no message
  };
  const Case cases[] = {
      {&Tessarix_ISoundFX::SoundInfo, nullptr, "junk.bin", "->SoundInfo('junk.bin','(null)',0x%x] Error: sound format unknown.\n"},
      {&Tessarix_ISoundFX::SoundInfo, nullptr, "missing.wav", "->SoundInfo('missing.wav','(null)',0x%x] Error: sound load failed.\n"},
      {&Tessarix_ISoundFX::SoundInfo, kPackage, "nada", "->SoundInfo('nada','sonidos.dpf',0x%x] Error: sound not found.\n"},
      {&Tessarix_ISoundFX::SoundInfo, kPackage, "broken", nullptr},
      {&Tessarix_ISoundFX::SoundInfo, kPackage, "headless", nullptr},
      {&Tessarix_ISoundFX::SoundInfo, "no-package.dpf", "otro", nullptr},
      {&Tessarix_ISoundFX::MusicInfo, kPackage, "nada", "->MusicInfo('nada','sonidos.dpf',0x%x)] Error: music not found.\n"},
      {&Tessarix_ISoundFX::MusicInfo, nullptr, "missing.ogg", "->MusicInfo('missing.ogg','(null)',0x%x)] Error: music load failed.\n"},
      {&Tessarix_ISoundFX::MusicInfo, "no-package.dpf", "otro", nullptr},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.name);
    // Records the log length first, so only lines added by this call are examined.
    const std::size_t logged = tsx::test::LogText().size();
    sAudioType info = {};
    EXPECT_EQ((ISoundFX->*failure.report)(failure.package, failure.name, &info), 0);
    // What this interface logged (the package manager may log its own lines first).
    const std::string log = tsx::test::LogText();
    // Skips any package-manager lines and takes the text from the first interface prefix after the
    // mark.
    const std::size_t ours = log.find(kBullet, logged);
    const std::string added = ours == std::string::npos ? "" : log.substr(ours);
    // A null message means this interface must add nothing to the log.
    if (!failure.message) {
      EXPECT_EQ(added, "");
      continue;
    }
    char expected[200];
    std::snprintf(expected, sizeof expected, failure.message,
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&info)));
    EXPECT_EQ(added, kBullet + expected);
  }
}

// The storage method of a block in the test package.
int StoredMethod(const char* type, const char* name) {
  // Opens the test package, loads the block and closes the package again. The result is -1 when
  // the block cannot be loaded.
  const int handle = IStuffDPF->Open(kPackage);
  DPF_BlockData block = {};
  const int loaded = IStuffDPF->LoadBlock(handle, type, name, &block);
  IStuffDPF->Close(handle);
  IStuffDPF->FreeBlock(&block);
  return loaded ? block.storedmethod : -1;
}

TEST_F(SoundTest, ImportAndExportKeepTheBytes) {
  const std::string wav = ReadFile("tone.wav");
  const std::string module = ReadFile("tiny.mod");
  WriteFile("theme.xm", module);
  WriteFile("theme.OGG", OggTone());
  // The imports below run with the device closed.
  ISoundFX->Quit();  // imports need no device
  ASSERT_EQ(ISoundFX->SoundImport(kPackage, "boom", "tone.wav"), 1);
  ASSERT_EQ(ISoundFX->MusicImport(kPackage, "tema", "theme.xm"), 1);
  ASSERT_EQ(ISoundFX->MusicImport(kPackage, "intro", "theme.OGG"), 1);
  // The expected storage differs by content: the WAV and the module are stored scrambled, the Ogg
  // file with UCL.
  EXPECT_EQ(StoredMethod("SND", "boom"), TSX_DPF_METHOD_SCRAMBLED);
  EXPECT_EQ(StoredMethod("MUS", "tema"), TSX_DPF_METHOD_SCRAMBLED);
  EXPECT_EQ(StoredMethod("MUS", "intro"), TSX_DPF_METHOD_UCL);
  // Importing under a name already in the package fails with 0.
  EXPECT_EQ(ISoundFX->SoundImport(kPackage, "boom", "tone.wav"), 0);  // the name is taken
  EXPECT_EQ(ISoundFX->SoundImport(kPackage, "otro", "missing.wav"), 0);
  EXPECT_TRUE(LogContains(kBullet + "->SoundImport('missing.wav','otro','sonidos.dpf'] Error: sound not found.\n"));
  EXPECT_EQ(ISoundFX->MusicImport(kPackage, "otro", "missing.xm"), 0);
  EXPECT_TRUE(LogContains(kBullet + "->MusicImport('missing.xm','otro','sonidos.dpf')] Error: music not found.\n"));

  // Export returns 0 while no device is open and succeeds after Init.
  EXPECT_EQ(ISoundFX->Export(kPackage, "boom", 0, "copy.wav"), 0);  // needs the device
  ASSERT_EQ(ISoundFX->Init(kRate, AUDIO_S16SYS, 2, 512), 1);
  ASSERT_EQ(ISoundFX->Export(kPackage, "boom", 0, "copy.wav"), 1);
  EXPECT_EQ(ReadFile("copy.wav"), wav);
  // With no output name, the file is named after the block with an upper-case extension for its
  // kind. A sound block gives boom.WAV.
  ASSERT_EQ(ISoundFX->Export(kPackage, "boom", 0, nullptr), 1);
  EXPECT_EQ(ReadFile("boom.WAV"), wav);
  // Kind 1 exports a music block. A module is written as .MOD even though it was imported from
  // .xm.
  ASSERT_EQ(ISoundFX->Export(kPackage, "tema", 1, nullptr), 1);
  EXPECT_EQ(ReadFile("tema.MOD"), module);
  ASSERT_EQ(ISoundFX->Export(kPackage, "intro", 1, nullptr), 1);
  EXPECT_EQ(ReadFile("intro.OGG"), OggTone());
  // Kind 0 looks for a sound block, so the music block "tema" is not found.
  EXPECT_EQ(ISoundFX->Export(kPackage, "tema", 0, nullptr), 0);
  EXPECT_TRUE(LogContains(kBullet + "->Export('tema','sonidos.dpf',0,'(null)')] Error: sound block not found.\n"));
  EXPECT_EQ(ISoundFX->Export(kPackage, "boom", 0, "no-such-dir/copy.wav"), 0);
  // /dev/full accepts the open but fails every write, giving the write error.
  EXPECT_EQ(ISoundFX->Export(kPackage, "boom", 0, "/dev/full"), 0);  // every write fails
  EXPECT_TRUE(LogContains(kBullet + "->Export('boom','sonidos.dpf',0,'/dev/full')] Error: the output file could not be written.\n"));
}

TEST_F(SoundTest, ExportRefusesBlockNamesThatLeaveTheWorkingDirectory) {
  const std::string wav = ReadFile("tone.wav");
  // Names that go up, start at the root, or contain a forward or backward separator, plus "..",
  // are all refused when the block name becomes the output name.
  const char* const unsafe[] = {"../escaped", "/tmp/tsx_sound_escaped", "sub/escaped", "sub\\escaped", ".."};
  SDL_RWops* probe = nullptr;
  for (const char* name : unsafe) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(AddRawBlock(kPackage, name, "SND", wav));
    EXPECT_EQ(ISoundFX->Export(kPackage, name, 0, nullptr), 0);
    EXPECT_TRUE(LogContains(kBullet + "->Export('" + name +
                            "','sonidos.dpf',0,'(null)')] Error: the block name is not a plain file name to write.\n"));
  }
  // Files those names would have produced must not exist. "...WAV" is what ".." plus ".WAV" would
  // give. Any file found is closed and deleted, so it cannot affect a later run.
  for (const char* written : {"../escaped.WAV", "/tmp/tsx_sound_escaped.WAV", "...WAV"}) {
    probe = SDL_RWFromFile(written, "rb");
    EXPECT_EQ(probe, nullptr) << written;
    if (probe) {
      SDL_RWclose(probe);
      std::remove(written);
    }
  }
  // With an output name the caller chose the place.
  EXPECT_EQ(ISoundFX->Export(kPackage, "../escaped", 0, "chosen.wav"), 1);
  EXPECT_EQ(ReadFile("chosen.wav"), wav);
}

TEST_F(SoundTest, ChannelStateFollowsPlayPauseResumeAndStop) {
  const int sound = ISoundFX->SoundLoad("tone.wav");
  ASSERT_EQ(sound, 0);
  // Only 4 channels, numbered 0 to 3, exist after this call.
  ISoundFX->AllocateChannels(4);
  EXPECT_EQ(Mix_AllocateChannels(-1), 4);
  ISoundFX->SoundPlay(0, sound, -1);
  EXPECT_EQ(ISoundFX->IsPlaying(0), 1);
  ISoundFX->ChannelPause(0);
  EXPECT_EQ(ISoundFX->ChannelIsPaused(0), 1);
  ISoundFX->ChannelResume(0);
  EXPECT_EQ(ISoundFX->ChannelIsPaused(0), 0);
  // 300 is above the mixer maximum, so the channel ends at MIX_MAX_VOLUME.
  ISoundFX->ChannelVolume(0, 300);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
  ISoundFX->ChannelVolume(0, 40);
  EXPECT_EQ(Mix_Volume(0, -1), 40);
  ISoundFX->SoundVolume(sound, 20);
  EXPECT_EQ(Mix_VolumeChunk(Tables().sounds[sound], -1), 20);
  ISoundFX->ChannelStop(0);
  EXPECT_EQ(ISoundFX->IsPlaying(0), 0);

  // Free entries, out-of-range handles and channels the mixer does not have do nothing.
  ISoundFX->SoundPlay(1, 255, 0);
  ISoundFX->SoundPlay(1, 256, 0);
  ISoundFX->SoundPlay(1, -3, 0);
  ISoundFX->SoundPlay(4, sound, 0);
  // A fade-in on the first free channel still fails for a free entry, and so does a fade-in on
  // channel 7.
  EXPECT_EQ(ISoundFX->ChannelFadeIn(-1, 255, 0, 10), -1);
  EXPECT_EQ(ISoundFX->ChannelFadeIn(7, sound, 0, 10), -1);
  EXPECT_EQ(ISoundFX->IsPlaying(-1), 0);
  // The channel values include large positive and negative numbers. Every state call ignores them,
  // and the queries return 0.
  for (int channel : {-2, 4, 1000, 1 << 24, -(1 << 24)}) {
    ISoundFX->ChannelPause(channel);
    ISoundFX->ChannelResume(channel);
    ISoundFX->ChannelVolume(channel, 5);
    ISoundFX->ChannelStop(channel);
    EXPECT_EQ(ISoundFX->ChannelIsPaused(channel), 0);
    EXPECT_EQ(ISoundFX->ChannelFadeOut(channel, 10), 0);
    EXPECT_EQ(ISoundFX->IsPlaying(channel), 0);
  }
  // Only channel 0 kept its volume of 40. The calls on invalid channels changed no real channel.
  for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(Mix_Volume(channel, -1), channel == 0 ? 40 : MIX_MAX_VOLUME);
}

TEST_F(SoundTest, MusicStateFollowsPlayPauseResumeAndStop) {
  const int module = ISoundFX->MusicLoad("tiny.mod");
  const int ogg = ISoundFX->MusicLoad("tone.ogg");
  ASSERT_EQ(module, 0);
  ASSERT_EQ(ogg, 1);
  // A module and a streamed Ogg file go through the same sequence of calls.
  for (int music : {module, ogg}) {
    SCOPED_TRACE(music);
    ASSERT_EQ(ISoundFX->MusicPlay(music, -1), 0);
    EXPECT_EQ(ISoundFX->IsPlaying(), 1);
    ISoundFX->MusicPause();
    EXPECT_EQ(ISoundFX->MusicIsPaused(), 1);
    ISoundFX->MusicResume();
    EXPECT_EQ(ISoundFX->MusicIsPaused(), 0);
    // Rewinding leaves the music playing.
    ISoundFX->MusicRewind();
    EXPECT_EQ(ISoundFX->IsPlaying(), 1);
    ISoundFX->MusicVolume(77);
    EXPECT_EQ(Mix_VolumeMusic(-1), 77);
    ISoundFX->MusicStop();
    EXPECT_EQ(ISoundFX->IsPlaying(), 0);
  }
  // Entries 2 and 31 are free; 32 and -1 are out of range. Play and fade-in both return -1 for
  // each.
  for (int missing : {2, 31, 32, -1}) {
    EXPECT_EQ(ISoundFX->MusicPlay(missing, 0), -1);
    EXPECT_EQ(ISoundFX->MusicFadeIn(missing, 0, 10), -1);
  }
  EXPECT_EQ(ISoundFX->IsPlaying(), 0);
}

TEST_F(SoundTest, PlayingAModuleDropsTheOtherDecodedModule) {
  const int first = ISoundFX->MusicLoad("tiny.mod");
  const int second = ISoundFX->MusicLoad("other.mod");
  const int ogg = ISoundFX->MusicLoad("tone.ogg");
  auto& music = Tables().music;
  // Loading a module does not decode it; the entry has no music object until it is played.
  EXPECT_EQ(music[first].prepared, 0);
  EXPECT_EQ(music[first].music, nullptr);
  ASSERT_EQ(ISoundFX->MusicPlay(first, 0), 0);
  EXPECT_EQ(music[first].prepared, 1);
  ASSERT_EQ(ISoundFX->MusicPlay(second, 0), 0);
  // Playing a second module releases the first module's decoded music and clears its prepared
  // flag.
  EXPECT_EQ(music[first].prepared, 0);
  EXPECT_EQ(music[first].music, nullptr);
  EXPECT_EQ(music[second].prepared, 1);
  ASSERT_EQ(ISoundFX->MusicPlay(ogg, 0), 0);
  // Playing Ogg music keeps the last decoded module.
  EXPECT_EQ(music[second].prepared, 1);  // Ogg music decodes no module
  // Returning to the first module decodes it again and releases the second.
  ASSERT_EQ(ISoundFX->MusicPlay(first, 0), 0);
  EXPECT_EQ(music[first].prepared, 1);
  EXPECT_EQ(music[second].prepared, 0);
  EXPECT_EQ(ISoundFX->IsPlaying(), 1);
}

TEST_F(SoundTest, FadesReachTheirTargetThroughTheMixer) {
  // Long enough that the fade is still under way when the test looks right after
  // starting it, even on a busy machine.
  constexpr int kFadeMs = 400;
  const int sound = ISoundFX->SoundLoad("tone.wav");
  // A channel of -1 lets the mixer choose a channel, and the chosen one is returned.
  const int channel = ISoundFX->ChannelFadeIn(-1, sound, -1, kFadeMs);
  ASSERT_GE(channel, 0);
  EXPECT_EQ(Mix_FadingChannel(channel), MIX_FADING_IN);
  // Right after the start, the volume is still below the maximum.
  EXPECT_LT(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
  EXPECT_TRUE(WaitUntil([&] { return Mix_FadingChannel(channel) == MIX_NO_FADING; }));
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
  EXPECT_EQ(ISoundFX->IsPlaying(channel), 1);
  // ChannelFadeOut returns 1 when it starts a fade on a playing channel.
  EXPECT_EQ(ISoundFX->ChannelFadeOut(channel, kFadeMs), 1);
  EXPECT_EQ(Mix_FadingChannel(channel), MIX_FADING_OUT);
  // When the fade-out ends, the channel stops playing.
  EXPECT_TRUE(WaitUntil([&] { return ISoundFX->IsPlaying(channel) == 0; }));

  const int module = ISoundFX->MusicLoad("tiny.mod");  // never played before
  // Fading in decodes a module that was never played and returns 0 like MusicPlay.
  ASSERT_EQ(ISoundFX->MusicFadeIn(module, -1, kFadeMs), 0);
  EXPECT_EQ(ISoundFX->IsPlaying(), 1);
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
  EXPECT_TRUE(WaitUntil([] { return Mix_FadingMusic() == MIX_NO_FADING; }));
  EXPECT_EQ(ISoundFX->MusicFadeOut(kFadeMs), 1);
  EXPECT_TRUE(WaitUntil([] { return ISoundFX->IsPlaying() == 0; }));
}

TEST_F(SoundTest, QuitKeepsBothTablesForTheNextInit) {
  const int sound = ISoundFX->SoundLoad("tone.wav");
  const int module = ISoundFX->MusicLoad("tiny.mod");
  const int ogg = ISoundFX->MusicLoad("tone.ogg");
  ASSERT_EQ(ISoundFX->MusicPlay(module, -1), 0);
  // Quit closes the device but keeps both tables: the sound chunk stays and both music entries
  // stay in use.
  ISoundFX->Quit();
  EXPECT_EQ(ISoundFX->Initialized(), 0);
  EXPECT_NE(Tables().sounds[sound], nullptr);
  EXPECT_EQ(Tables().music[module].inUse, 1);
  EXPECT_EQ(Tables().music[ogg].inUse, 1);
  // With no device, playing a sound does nothing and playing music returns -1.
  ISoundFX->SoundPlay(0, sound, 0);
  EXPECT_EQ(ISoundFX->MusicPlay(module, 0), -1);

  ASSERT_EQ(ISoundFX->Init(kRate, AUDIO_S16SYS, 2, 512), 1);
  ISoundFX->SoundPlay(0, sound, -1);
  EXPECT_EQ(ISoundFX->IsPlaying(0), 1);
  ASSERT_EQ(ISoundFX->MusicPlay(module, -1), 0);
  EXPECT_EQ(ISoundFX->IsPlaying(), 1);
  // The module player really mixes the module again (it was decoded before the device closed).
  MixedBuffers mixed;
  EXPECT_TRUE(WaitUntil([&] { return mixed.Count() >= 3; }));
  ISoundFX->Quit();
  // Freeing the module while the device is closed must still leave the Ogg entry playable after
  // the next Init.
  ISoundFX->MusicFree(module);  // freed while the module player is closed
  ASSERT_EQ(ISoundFX->Init(kRate, AUDIO_S16SYS, 2, 512), 1);
  ASSERT_EQ(ISoundFX->MusicPlay(ogg, -1), 0);
}

TEST_F(SoundTest, DeletingTheInterfaceFreesAndCountsWhatWasLeft) {
  ASSERT_EQ(ISoundFX->SoundLoad("tone.wav"), 0);
  ASSERT_EQ(ISoundFX->SoundLoad("tone.wav"), 1);
  ASSERT_EQ(ISoundFX->MusicLoad("tiny.mod"), 0);
  ASSERT_EQ(ISoundFX->MusicPlay(0, -1), 0);
  // Deleting the whole engine closes the audio device and frees what was left. The log counts 2
  // sounds and 1 music, then reports the interface deleted.
  Tessarix.Quit();
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(LogContains(kBullet + "] Warning! your application has left 2 sounds without deleting."));
  EXPECT_TRUE(LogContains(kBullet + "] Warning! your application has left 1 music without deleting."));
  EXPECT_TRUE(LogContains(kBullet + "] Interfaz deleted.\n"));
}

}  // namespace
