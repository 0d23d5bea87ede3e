// MPEG film playback: films played headless to their end, placement, centring, scaling,
// the frame function and its key, Escape and window close, render effects on frames,
// sound through the mixer or the device, and missing, cut or garbage files. What could
// hang or crash the decoder runs in a child process under an alarm.

#include <SDL/SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "internal/video.h"
#include "surfaces.h"
#include "tsx_test.h"

using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::ReadFile;
using tsx::test::WriteFile;
using tsx::video::player;

namespace {

// The fixture film's size in pixels and its frame count; every placement and count check below is
// derived from these three values.
constexpr int kFilmWidth = 64, kFilmHeight = 48, kFilmFrames = 24;
// Each test paints the whole screen this colour first, so any pixel that differs from it
// afterwards was written by playback.
constexpr Uint32 kBackground = 0x00123456;

// Builds the path of a file in tests/data under TSX_SOURCE_DIR, or under the current directory
// when that variable is unset; with it unset, Fixture("a.mpg") gives "./tests/data/a.mpg".
std::string Fixture(const char* name) {
  const char* root = std::getenv("TSX_SOURCE_DIR");
  return std::string(root ? root : ".") + "/tests/data/" + name;
}

// These paths are built once, during static initialisation, so TSX_SOURCE_DIR is read when the
// program starts and later changes to it have no effect.
const std::string kSilentFilm = Fixture("film_silent.mpg");
const std::string kSoundFilm = Fixture("film_sound.mpg");
const std::string kElementaryFilm = Fixture("film_video.m1v");

// Runs the body in a child process that an alarm ends after `seconds`: the body's result,
// or 128 + the signal that ended the child (a hang or a crash).
int InChild(const std::function<int()>& body, unsigned seconds = 20) {
  // Output still buffered before the fork would otherwise be written twice, once by the parent and
  // once by the child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The default action makes the alarm end the child, so a hang shows up as 128 + SIGALRM
    // instead of blocking the whole test run.
    std::signal(SIGALRM, SIG_DFL);  // the media layer ignores it
    alarm(seconds);
    // _exit ends the child without running exit handlers or static destructors; those belong to
    // the parent's copy of the engine state.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A normal exit gives the body's own value (PlayMPEG's 0 or 1 here); a death by signal gives 128
  // + its number, which matches neither 0 nor 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the frame function saw.
struct FrameLog {
  std::vector<int> keys;
  std::vector<int> shown;     // the frame counter at each call
  int stopAtFrame = -1;       // pushes Escape when this many frames were seen
  bool quitInstead = false;   // pushes a window close instead
  bool rescale = false;       // tries SetScale during playback
};
// A single global, because OnFrame is a plain function with no context pointer; SetUp resets it
// before each test, and some loops also reset it between rounds.
FrameLog frames;

void PushKey(SDLKey key) {
  // The event is zero-initialised so that only the type and the key symbol carry values.
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// The frame function: it records the key it received and the player's frame counter at that
// moment. The size check runs after the push, so stopAtFrame = 3 makes the third call push the
// event. The player only sees that event at a later poll, so one more call can still happen.
void OnFrame(int key) {
  frames.keys.push_back(key);
  frames.shown.push_back(player.frame.load());
  // The result of this call is checked after playback: the size chosen before playback must still
  // be in force.
  if (frames.rescale) IVideo->SetScale(10, 10);
  if (int(frames.keys.size()) == frames.stopAtFrame) {
    if (frames.quitInstead) {
      SDL_Event e = {};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    } else {
      PushKey(SDLK_ESCAPE);
    }
  }
}

// Reads one screen pixel; the coordinates are narrowed to Sint16, which is wide enough for a
// 640x480 screen.
Uint32 ScreenPixel(int x, int y) { return IPrimitives->GetPixel(Tessarix.screen, Sint16(x), Sint16(y), 1); }

class Video : public EngineTest {
 protected:
  // The order matters: the base fixture brings up the engine and screen first, then the frame log
  // is cleared, the screen filled and OnFrame registered. That way no earlier test's log or frame
  // function reaches this one.
  void SetUp() override {
    EngineTest::SetUp();
    frames = FrameLog();
    SDL_FillRect(Tessarix.screen, nullptr, kBackground);
    IVideo->SetFunction(OnFrame);
  }
  void TearDown() override {
    // Mix_QuerySpec returns nonzero only while the mixer is open. Closing it here means a test
    // that opened it never leaves it open for the next test.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr)) Mix_CloseAudio();
    EngineTest::TearDown();
  }

  // True when any pixel of the rectangle differs from the background.
  static bool Painted(int x, int y, int w, int h) {
    // The reference colour is read from the bottom-right pixel (639, 479), not from kBackground,
    // so the test assumes a 640x480 screen with that corner left unpainted. The scan returns at
    // the first pixel that differs; an empty rectangle gives false.
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (ScreenPixel(i, j) != ScreenPixel(639, 479)) return true;
    return false;
  }
};

// A scale of 0x0 asks for the film's own size, and position -1,-1 asks for centring; the film then
// plays with no key or quit event waiting.
TEST_F(Video, FilmPlaysToItsEndCentredAtItsOwnSizeWithOneCallPerFrame) {
  IVideo->SetScale(0, 0);
  IVideo->SetPosition(-1, -1);
  ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
  // At least half and at most all of the 24 frames must have reached the frame function.
  EXPECT_GE(int(frames.keys.size()), kFilmFrames / 2);
  EXPECT_LE(int(frames.keys.size()), kFilmFrames);
  // The frame counter can run ahead of the calls, but the calls can never outnumber the frames
  // counted.
  EXPECT_LE(int(frames.keys.size()), player.frame.load());
  // Centred once and kept: 320 - 32, 240 - 24; the film's own size stays as the setting.
  EXPECT_EQ(player.x, 288);
  EXPECT_EQ(player.y, 216);
  EXPECT_EQ(player.width, kFilmWidth);
  EXPECT_EQ(player.height, kFilmHeight);
  // The film's own 64x48 area must be painted, while the area above and left of it and a block
  // below and right of it stay background.
  EXPECT_TRUE(Painted(288, 216, kFilmWidth, kFilmHeight));
  EXPECT_FALSE(Painted(0, 0, 288, 216));
  EXPECT_FALSE(Painted(288 + kFilmWidth, 216 + kFilmHeight, 10, 10));
  // The log records the resolution read from the stream.
  EXPECT_TRUE(LogContains(" \xB7 [IVideo->Play()] Info: 64x48 video resolution.\n"));
  // Both work surfaces are released once playback ends.
  EXPECT_EQ(player.videoSurface, nullptr);
  EXPECT_EQ(player.effectSurface, nullptr);
}

TEST_F(Video, ScaleStretchesTheFilmAndCannotChangeWhileItPlays) {
  // The film is stretched to 128x96 and placed at 10,20, and OnFrame tries to change the scale to
  // 10x10 on every frame.
  IVideo->SetScale(128, 96);
  IVideo->SetPosition(10, 20);
  frames.rescale = true;
  ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 1), 1);
  EXPECT_EQ(player.width, 128);
  EXPECT_EQ(player.height, 96);
  // The last 8x6 block of the stretched area, at 130..137 and 110..115, lies beyond the film's own
  // 64x48, so paint there proves the stretch. The band starting at x = 138 stays untouched.
  EXPECT_TRUE(Painted(10 + 120, 20 + 90, 8, 6));
  EXPECT_FALSE(Painted(10 + 128, 20, 4, 96));
  // A negative size sets the scale back to 0x0, so the next film plays at its own size.
  IVideo->SetScale(-5, -5);
  EXPECT_EQ(player.width, 0);
  EXPECT_EQ(player.height, 0);
}

TEST_F(Video, EscapeOrClosingTheWindowStopsTheFilmEarly) {
  // Two rounds over the same film: one ends it with Escape, the other with a window close.
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "window closed" : "Escape");
    frames = FrameLog();
    frames.stopAtFrame = 3;
    frames.quitInstead = quit;
    ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
    // The event is pushed during the third call and seen at the next poll, so at most one more
    // call can follow it.
    EXPECT_LE(frames.keys.size(), 4u);
  }
}

TEST_F(Video, FrameFunctionGetsTheLastKeyPressedSinceThePreviousFrame) {
  // Two keys are waiting before playback starts: the first call receives only the later one, and
  // the second call receives 0 because no key came between the two calls.
  PushKey(SDLK_a);
  PushKey(SDLK_b);
  ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
  ASSERT_GE(frames.keys.size(), 2u);
  EXPECT_EQ(frames.keys[0], SDLK_b);
  EXPECT_EQ(frames.keys[1], 0);
}

TEST_F(Video, RenderEffectRunsOnEveryFrameAndSmearCountsAsNone) {
  // The last frame decoded is the same each time: its negative is the plain frame inverted.
  IVideo->SetPosition(0, 0);
  std::vector<Uint32> plain, smear, negative;
  // The film is played once in each mode. Because the last frame decoded is the same every time,
  // the screen's top-left 64x48 area after each run can be compared pixel for pixel.
  for (auto [mode, out] : {std::pair{TSX_FX_NONE, &plain}, std::pair{TSX_FX_SMEAR, &smear},
                           std::pair{TSX_FX_NEGATIVE, &negative}}) {
    IVideo->SetFX(mode);
    ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
    for (int y = 0; y < kFilmHeight; ++y)
      for (int x = 0; x < kFilmWidth; ++x) out->push_back(ScreenPixel(x, y) & 0xFFFFFF);
  }
  EXPECT_EQ(smear, plain);
  // ASSERT stops at the first mismatch and reports its index.
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(negative[i], ~plain[i] & 0xFFFFFF) << i;
  // Sets the effect back to none, so no later playback in this process inverts its frames.
  IVideo->SetFX(0);
}

TEST_F(Video, SoundGoesThroughTheMixerWhenItIsOpenAndLeavesItOpen) {
  // The mixer is opened at 22050 Hz. After playback it must still be open at that rate: the player
  // used the mixer without closing it or changing its settings.
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  ASSERT_EQ(IVideo->PlayMPEG(kSoundFilm.c_str(), 1, 0), 1);
  // The log describes the sound stream that was found.
  EXPECT_TRUE(LogContains(" \xB7 [IVideo->Play()] Info: MPEG-1 Layer 2 32kbit/s 32000Hz mono system audio.\n"));
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  EXPECT_EQ(frequency, 22050);
  EXPECT_GE(frames.keys.size(), 1u);
}

TEST_F(Video, SoundGoesToTheDeviceWithoutTheMixerAndFreesItAfterwards) {
  // Without an open mixer the sound goes straight to the audio device. Afterwards the device must
  // be stopped, and the mixer must be able to open it again.
  ASSERT_EQ(IVideo->PlayMPEG(kSoundFilm.c_str(), 1, 0), 1);
  EXPECT_GE(frames.keys.size(), 1u);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
  EXPECT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
}

TEST_F(Video, MissingCutOrGarbageFilmsFailCleanly) {
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  const std::string film = ReadFile(kSoundFilm);
  // The film must be longer than the longest cut (5000 bytes) and the damaged range at 2048..2055.
  ASSERT_GT(film.size(), 8000u);
  std::string garbage(3000, '\0');
  // A fixed formula fills the buffer, so the garbage bytes are the same on every run.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
  std::string brokenPacket = film;
  // Replaces eight bytes at offset 2048 with 0xFF and leaves the rest of the film intact.
  brokenPacket.replace(2048, 8, 8, '\xFF');
  const struct {
    const char* file;
    std::string bytes;  // empty with write = false: the file does not exist
    bool write;
    const char* reason;
  } kCases[] = {
      {"missing.mpg", "", false, "Couldn't open missing.mpg"},
      {"empty.mpg", "", true, "not an MPEG film"},
      {"garbage.mpg", garbage, true, "not an MPEG film"},
      {"headers_only.mpg", film.substr(0, 1000), true, "MPEG stream cut short"},
      {"cut_in_a_packet.mpg", film.substr(0, 5000), true, "MPEG stream cut short"},
      {"broken_packet.mpg", brokenPacket, true, "broken MPEG system stream"},
      {"sound_only.mpg", ReadFile(Fixture("sound_only.mpg")), true, "the film has no video stream"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    // The "missing" case writes nothing, so opening that file fails.
    if (c.write) WriteFile(c.file, c.bytes);
    frames = FrameLog();
    EXPECT_EQ(IVideo->PlayMPEG(c.file, 0, 1), 0);
    // The error line repeats the call's arguments (file, 0, 1) and then the reason expected for
    // that file.
    EXPECT_TRUE(LogContains(std::string(" \xB7 [IVideo->Play(") + c.file + ",0,1)] Error: " + c.reason + ".\n"));
    EXPECT_TRUE(frames.keys.empty());
    // A failed film must paint nothing, call the frame function for no frame, and leave the mixer
    // open.
    EXPECT_FALSE(Painted(0, 0, 640, 480));
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
  }
  // The player is still usable.
  EXPECT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
}

TEST_F(Video, FilmsTheDecoderWouldHangOrCrashOnAreRefusedBeforeItSeesThem) {
  const std::string video = ReadFile(kElementaryFilm);
  ASSERT_GT(video.size(), 4000u);
  // The end of the first header of that kind after the first kilobyte.
  auto headerEnd = [&](char code) { return video.find(std::string("\0\0\1", 3) + code, 1024) + 8; };
  // A system stream whose one video packet carries 300 bytes of picture data.
  const std::string film = ReadFile(kSilentFilm);
  // A 7-byte packet header followed by the first 300 bytes of the elementary stream, appended
  // after the system film's first 12 bytes.
  const std::string tinyPacket = std::string("\0\0\1\xE0\x01\x2D\x0F", 7) + video.substr(0, 300);
  const struct {
    const char* file;
    std::string bytes;
    const char* reason;  // null: the film plays
  } kCases[] = {
      {"cut_4.m1v", video.substr(0, 4), "MPEG video stream too short"},
      {"cut_8.m1v", video.substr(0, 8), "MPEG video stream too short"},
      {"cut_12.m1v", video.substr(0, 12), "MPEG video stream too short"},
      {"cut_20.m1v", video.substr(0, 20), "MPEG video stream too short"},
      {"cut_100.m1v", video.substr(0, 100), "MPEG video stream too short"},
      {"cut_500.m1v", video.substr(0, 500), "MPEG video stream too short"},
      {"cut_after_picture_header.m1v", video.substr(0, headerEnd('\0')), "MPEG stream cut short"},
      {"cut_after_group_header.m1v", video.substr(0, headerEnd('\xB8')), "MPEG stream cut short"},
      {"tiny_system_stream.mpg", film.substr(0, 12) + tinyPacket, "MPEG video stream too short"},
      {"mpeg2_program_stream.mpg", ReadFile(Fixture("film_mpeg2_ps.mpg")), "MPEG-2 program stream, not an MPEG-1 film"},
      {"whole.m1v", video, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file, c.bytes);
    // Each case runs in a child, so a hang or crash costs only that child. The expected exit code
    // is 0 for a refused file and 1 for the whole stream; 128 + a signal matches neither.
    EXPECT_EQ(InChild([&] { return IVideo->PlayMPEG(c.file, 0, 0); }), c.reason ? 0 : 1);
    if (c.reason) {
      EXPECT_TRUE(LogContains(std::string(" \xB7 [IVideo->Play(") + c.file + ",0,0)] Error: " + c.reason + ".\n"));
    }
  }
}

TEST_F(Video, FilmWithoutSoundPlaysSilentlyWhenItsSoundWouldGoThroughTheMixer) {
  for (const std::string& file : {kSilentFilm, kElementaryFilm}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(InChild([&] {
                // Exit code 2 means the mixer could not be opened, and 3 means the film did not
                // play or no frame was shown. Only 0 passes.
                if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 512) != 0) return 2;
                const int played = IVideo->PlayMPEG(file.c_str(), 1, 0);
                return played == 1 && !frames.keys.empty() ? 0 : 3;
              }),
              0);
  }
}

TEST_F(Video, FilmThatShowsNoPictureFails) {
  const std::string file = Fixture("film_default_mux.mpg");
  // This file opens, but PlayMPEG returns 0 because it yields no picture.
  EXPECT_EQ(IVideo->PlayMPEG(file.c_str(), 0, 0), 0);
  EXPECT_TRUE(LogContains(",0,0)] Error: no picture of the film could be decoded.\n"));
  EXPECT_TRUE(frames.keys.empty());
}

TEST_F(Video, SoundTheDecoderMisreadsIsLeftOutAndThePicturePlays) {
  const struct {
    const char* film;
    const char* sound;
  } kCases[] = {
      {"film_22khz_mono.mpg", "MPEG-1 Layer 3 224kbit/s 22050Hz mono"},  // an MPEG-2 stream read as MPEG-1
      {"film_24khz_mono.mpg", "MPEG-2 Layer 2 160kbit/s -478581378Hz mono"},
  };
  // The first pass sends sound to the device; the second opens the mixer once and leaves it open
  // for both films. TearDown closes it.
  for (bool mixer : {false, true}) {
    if (mixer) {
      ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.film) + (mixer ? " through the mixer" : " to the device"));
      frames = FrameLog();
      const std::string file = Fixture(c.film);
      // The sound cannot be used, yet PlayMPEG still returns 1 and plays the picture silently.
      ASSERT_EQ(IVideo->PlayMPEG(file.c_str(), 1, 0), 1);
      // In the expected warning, the middle number of the arguments is 0 when the mixer is open
      // and 1 when it is not.
      EXPECT_TRUE(LogContains(std::string(",") + (mixer ? "0" : "1") + ",0)] Warning: the film's sound (" + c.sound +
                              ") cannot be played; the film plays silently.\n"));
      // At least six frames must still reach the frame function despite the unusable sound.
      EXPECT_GE(frames.keys.size(), 6u);
    }
  }
}

TEST_F(Video, EscapeIsSeenWhileThePictureWaitsForItsSound) {
  // With the mixer paused the film's sound never advances, and SMPEG shows frames ever more
  // slowly: Escape pressed after the sixth frame stops the film before the seventh comes.
  EXPECT_EQ(InChild([] {
              // Exit codes: 2 means the mixer could not be opened, 3 means the film did not play
              // or there were not exactly seven calls, and 4 means the last call was wrong.
              if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 512) != 0) return 2;
              // Pausing the audio device stops the mixer's playback, so the film's sound clock
              // never advances.
              SDL_PauseAudio(1);
              frames.stopAtFrame = 6;
              // Escape is pushed during the sixth call. The seventh call is the one that carries
              // Escape, and playback ends after it.
              if (IVideo->PlayMPEG(kSoundFilm.c_str(), 1, 0) != 1 || frames.keys.size() != 7) return 3;
              // The seventh call sees the same frame counter as the sixth: it was made while the
              // picture waited for its sound, not for a new frame.
              return frames.keys.back() == SDLK_ESCAPE && frames.shown[6] == frames.shown[5] ? 0 : 4;
            }),
            0);
}

TEST_F(Video, FilmLargerThanTheScreenShowsItsMiddleToEveryEdge) {
  // An 800x600 film centred on a 640x480 screen starts at (640-800)/2 = -80 and (480-600)/2 = -60.
  IVideo->SetScale(800, 600);
  IVideo->SetPosition(-1, -1);
  ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
  EXPECT_EQ(player.x, -80);
  EXPECT_EQ(player.y, -60);
  // The picture reaches the last column and row: no band the frame surface never got.
  auto shows = [](int x, int y) { return (ScreenPixel(x, y) & 0xFFFFFF) != 0 && ScreenPixel(x, y) != kBackground; };
  bool lastColumn = false, lastRow = false;
  for (int y = 0; y < 480; ++y) lastColumn = lastColumn || shows(639, y);
  for (int x = 0; x < 640; ++x) lastRow = lastRow || shows(x, 479);
  EXPECT_TRUE(lastColumn);
  EXPECT_TRUE(lastRow);
}

TEST_F(Video, DisplaySizesTooLargeForASurfaceAreRefused) {
  // A width of 40000 is refused when the surface is created, before any frame is shown.
  IVideo->SetScale(40000, 48);
  EXPECT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 0);
  EXPECT_TRUE(LogContains("film_silent.mpg,0,0)] Error creating video surface.\n"));
}

class VideoOnPaletteScreen : public Video {
 protected:
  // Overriding the depth makes the base fixture create an 8-bit palette screen.
  int ScreenDepth() const override { return 8; }
};

TEST_F(VideoOnPaletteScreen, FramesAreShownOnAnEightBitScreen) {
  ASSERT_EQ(Tessarix.screen->format->BitsPerPixel, 8);
  IVideo->SetPosition(0, 0);
  ASSERT_EQ(IVideo->PlayMPEG(kSilentFilm.c_str(), 0, 0), 1);
  // On the palette screen at least half of the 24 frames must be decoded, and the top-left 64x48
  // area must be painted.
  EXPECT_GE(player.frame.load(), kFilmFrames / 2);
  EXPECT_TRUE(Painted(0, 0, kFilmWidth, kFilmHeight));
}

TEST(VideoWithoutScreen, PlayRefusesWithoutAScreen) {
  // This test uses no fixture, so there is no screen; only the log is started, so the refusals
  // have somewhere to be written.
  tsx::test::StartLog();
  // A fresh Tessarix_IVideo, separate from the engine's IVideo, so the refusal is tested on an
  // object that was never given a screen.
  Tessarix_IVideo video;
  EXPECT_EQ(video.PlayMPEG(kSilentFilm.c_str(), 0, 0), 0);
  // A null file name is refused as well.
  EXPECT_EQ(video.PlayMPEG(nullptr, 0, 0), 0);
}

}  // namespace
