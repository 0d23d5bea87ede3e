// 01_reports_test.cpp - the engine's diagnostic reports under the dummy drivers: each line
// against what SDL itself says about the display, the audio device and a surface.

#include <cstdint>
#include <cstdio>
#include <string>

#include "surfaces.h"
#include "tsx_test.h"

namespace {

using tsx::test::EngineTest;
using tsx::test::LogText;
using tsx::test::NewSurface;
using tsx::test::StartLog;
using tsx::test::Surface;

// Formats one expected line.
template <typename... Values>
std::string Line(const char* format, Values... values) {
  // The buffer holds 256 bytes and snprintf cuts anything longer, so each expected line built here
  // has to stay under 255 characters or the test would compare a truncated string.
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// What the log gained since `mark` (its length when the test began its step).
std::string LoggedSince(std::size_t mark) { return LogText().substr(mark); }

// Any nonzero value in SDL's capability bit-fields prints as "yes", and zero prints as "no".
const char* YesNo(Uint32 flag) { return flag ? "yes" : "no"; }

// The lines VideoInfo writes before the screen part, from SDL's own answers.
std::string DriverLines() {
  // Zero-filling the buffer means it is still an empty, terminated string if SDL writes no name
  // into it; SDL never writes past sizeof driver.
  char driver[20] = {};
  SDL_VideoDriverName(driver, sizeof driver);
  // SDL reports video_mem in kilobytes, so dividing by 1024 here gives the same whole-megabyte
  // figure the report prints.
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  return "\n \xB7 Graphics renderer info:\n" + Line("   -> Renderer: %s\n", driver) +
         Line("   -> Video memory: %d Mb\n", static_cast<int>(info->video_mem) / 1024) +
         Line("   -> Hardware surfaces: %s\n", YesNo(info->hw_available)) +
         Line("   -> Hardware color fill: %s\n", YesNo(info->blit_fill)) +
         Line("   -> Hardware normal blits: %s\n", YesNo(info->blit_hw)) +
         Line("   -> Hardware colorkey blits: %s\n", YesNo(info->blit_hw_CC)) +
         Line("   -> Hardware alpha blending blits: %s\n", YesNo(info->blit_hw_A));
}

// This is a plain TEST, not the fixture, so the engine is never started; StartLog is called only
// so there is a log to read back.
TEST(Reports, AudioInfoBeforeInitSaysOnlyThatTheEngineIsNotStarted) {
  StartLog();
  // Only the text added after this mark is compared, so whatever earlier start-up or tests wrote
  // to the log does not matter.
  const std::size_t mark = LogText().size();
  Tessarix.AudioInfo();
  EXPECT_EQ(LoggedSince(mark), "\n \xB7 Audio driver info: Tessarix was not initiated.\n");
}

// The engine starts without a screen, so VideoInfo finds no screen surface until a test calls
// SetVideoMode.
class ReportsTest : public EngineTest {
 protected:
  bool WantsScreen() const override { return false; }
};

TEST_F(ReportsTest, AudioInfoNamesTheDriverAndTheOpenedFormat) {
  std::size_t mark = LogText().size();
  Tessarix.AudioInfo();
  // Once the engine is running but no sound is open, the report gives a different message from the
  // one it gives when the engine is not started.
  EXPECT_EQ(LoggedSince(mark), "\n \xB7 Audio driver info: Sound system was not initiated.\n");

  struct Case {
    int frequency;
    unsigned short format;
    int channels;
    const char* mode;
  };
  // The expected bit count is the low byte of SDL's format value, 16 for AUDIO_S16SYS and 8 for
  // AUDIO_U8, which matches the format & 0xFF used below.
  for (const Case& opened : {Case{22050, AUDIO_S16SYS, 2, "Stereo"}, Case{11025, AUDIO_U8, 1, "Mono"}}) {
    ASSERT_EQ(ISoundFX->Init(opened.frequency, opened.format, opened.channels, 512), 1);
    int frequency = 0, channels = 0;
    unsigned short format = 0;
    // The expected line is built from what the device actually opened, not from what was
    // requested, so the report is checked against SDL; the two checks after the comparison confirm
    // that the request was granted.
    ISoundFX->QuerySpec(&frequency, &format, &channels);
    char driver[20] = {};
    // A null return means SDL has no audio driver name to give, and then the expected line could
    // not be built, so the test stops here.
    ASSERT_NE(SDL_AudioDriverName(driver, sizeof driver), nullptr);
    mark = LogText().size();
    Tessarix.AudioInfo();
    EXPECT_EQ(LoggedSince(mark), "\n \xB7 Audio driver info: " + Line("\n   -> Driver: %s\n", driver) +
                                     Line("   -> Frequency: %dHz - Format: %dbit - Mode: %s\n", frequency,
                                          format & 0xFF, opened.mode));
    EXPECT_EQ(frequency, opened.frequency);
    EXPECT_EQ(channels, opened.channels);
  }
}

TEST_F(ReportsTest, VideoInfoWithoutAScreenWritesOnlyTheDriverPart) {
  const std::size_t mark = LogText().size();
  Tessarix.VideoInfo();
  EXPECT_EQ(LoggedSince(mark), DriverLines());
}

TEST_F(ReportsTest, VideoInfoDescribesTheOpenedScreen) {
  // The expected resolution is fixed at 640 x 480, while the bit depth comes from the surface that
  // was really opened.
  ASSERT_EQ(Tessarix.SetVideoMode(), 1);
  const std::size_t mark = LogText().size();
  Tessarix.VideoInfo();
  const SDL_Surface* screen = Tessarix.screen;
  // Both variants are copied character for character, including the trailing space, because the
  // comparison is exact.
  const std::string memory = screen->flags & SDL_HWSURFACE
                                 ? "     -> Surface is stored on video memory(VRAM) with double-buffer "
                                 : "     -> Surface is stored on system memory(RAM) and window screen\n";
  EXPECT_EQ(LoggedSince(mark), DriverLines() + "\n   \xB7 Main screen surface info:\n" +
                                   Line("     -> Resolution: %d x %d with %d bits.\n", 640, 480,
                                        screen->format->BitsPerPixel) +
                                   memory);
}

// The colour key, the alpha of 128 and the clip rectangle are all set, so each optional field in
// the report has a value other than its default.
TEST_F(ReportsTest, SurfaceInfoListsEveryField) {
  Surface surface(NewSurface(24, 10, 32));
  SDL_SetColorKey(surface, SDL_SRCCOLORKEY, 0x00FF00FF);
  SDL_SetAlpha(surface, SDL_SRCALPHA, 128);
  SDL_Rect clip = {2, 3, 10, 5};
  SDL_SetClipRect(surface, &clip);
  const SDL_Surface* s = surface;
  const SDL_PixelFormat* f = s->format;
  const std::size_t mark = LogText().size();
  Tessarix.SurfaceInfo(surface);
  // The surface address is cast to unsigned and printed with %x, just as the report does it; the
  // pixel pointer is printed at full width with %llx.
  const std::string expected =
      Line("\n \xB7 Surface(0x%x) info:\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(s))) +
      "   -> Flags: SDL_SWSURFACE SDL_SRCCOLORKEY SDL_SRCALPHA \n" +
      Line("   -> Width: %d - Height: %d - Pitch: %d\n", 24, 10, s->pitch) + "   -> Alpha information: enabled (128)\n" +
      Line("   -> Palette: %d - Bits: %d - Bytes: %d - Colorkey: %d - Alpha: %d\n", 0, 32, 4, 0x00FF00FF, 128) +
      Line("   -> Mask[%d,%d,%d,%d] - Shift[%d,%d,%d,%d]\n", static_cast<int>(f->Rmask), static_cast<int>(f->Gmask),
           static_cast<int>(f->Bmask), static_cast<int>(f->Amask), f->Rshift, f->Gshift, f->Bshift, f->Ashift) +
      Line("   -> Loss[%d,%d,%d,%d] - Refcount: %d\n", f->Rloss, f->Gloss, f->Bloss, f->Aloss, s->refcount) +
      Line("   -> *pixels: 0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(s->pixels))) +
      "   -> ClipRegion (2,3) - (10,5)\n" + Line("   -> Lock: %d - FormatV: %d\n", s->locked, s->format_version);
  // The clip line shows x and y followed by width and height, exactly as they were set, not the
  // two corners.
  EXPECT_EQ(LoggedSince(mark), expected);

  const std::size_t none = LogText().size();
  // A null surface adds nothing to the log.
  Tessarix.SurfaceInfo(nullptr);
  EXPECT_EQ(LoggedSince(none), "");
}

}  // namespace
