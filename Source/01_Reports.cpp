// 01_Reports.cpp - diagnostic reports the game asks for: the display driver and screen,
// the audio driver and device format, every field of one surface. All lines go to the
// log at level 0, so they appear whatever level the log keeps.
//
// Depends on: 01_Main (initialised state, screen), 02_LogSystem, 08_Sound (ISoundFX).
// Build settings: none.

#include <cstdint>
#include <string>

#include "internal/display_format.h"
#include "internal/main.h"
#include "tessarix.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::display::AddressForLog;

constexpr char kReportLevel = 0;
constexpr int kDriverNameSize = 20;
constexpr int kKilobytesPerMegabyte = 1024;

// Surface flags in the order the surface report lists them.
struct NamedFlag {
  Uint32 flag;
  const char* name;
};
constexpr NamedFlag kListedFlags[] = {
    {SDL_ASYNCBLIT, "SDL_ASYNCBLIT "}, {SDL_FULLSCREEN, "SDL_FULLSCREEN "}, {SDL_DOUBLEBUF, "SDL_DOUBLEBUF "},
    {SDL_HWACCEL, "SDL_HWACCEL "},     {SDL_SRCCOLORKEY, "SDL_SRCCOLORKEY "}, {SDL_RLEACCEL, "SDL_RLEACCEL "},
    {SDL_SRCALPHA, "SDL_SRCALPHA "},
};

// ---- Internal helpers ----------------------------------------------------

const char* YesNo(bool value) { return value ? "yes" : "no"; }
const char* EnabledDisabled(bool value) { return value ? "enabled" : "disabled"; }
const char* ScreenKind(Uint32 flags) { return flags & SDL_FULLSCREEN ? "full screen" : "window screen"; }

// The name of the channel layout the audio report gives.
const char* ChannelMode(int channels) {
  if (channels < 1) return "Null";
  if (channels == 1) return "Mono";
  if (channels == 2) return "Stereo";
  return "Multichannel";
}

// The surface's flags as the report lists them, each followed by a space.
std::string FlagList(Uint32 flags) {
  std::string list = "SDL_SWSURFACE ";
  for (const NamedFlag& named : kListedFlags) {
    if (flags & named.flag) list += named.name;
  }
  return list;
}

// Writes the screen part of the video report.
void ReportScreen(const SDL_Surface* screen) {
  ILogSystem.Msg(kReportLevel, "\n   \xB7 Main screen surface info:\n");
  ILogSystem.Msg(kReportLevel, "     -> Resolution: %d x %d with %d bits.\n", screen->w, screen->h,
                 screen->format->BitsPerPixel);
  if (screen->flags & SDL_HWSURFACE)
    ILogSystem.Msg(kReportLevel, "     -> Surface is stored on video memory(VRAM) with double-buffer %s and %s.\n",
                   EnabledDisabled(screen->flags & SDL_DOUBLEBUF), ScreenKind(screen->flags));
  else
    ILogSystem.Msg(kReportLevel, "     -> Surface is stored on system memory(RAM) and %s\n", ScreenKind(screen->flags));
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Writes the display driver's name and capabilities, then the screen surface if it exists.
void Tessarix_Main::VideoInfo() {
  char driver[kDriverNameSize] = {};
  SDL_VideoDriverName(driver, kDriverNameSize);
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  ILogSystem.Msg(kReportLevel, "\n \xB7 Graphics renderer info:\n");
  ILogSystem.Msg(kReportLevel, "   -> Renderer: %s\n", driver);
  if (!info) return;  // video not started: nothing more to ask
  ILogSystem.Msg(kReportLevel, "   -> Video memory: %d Mb\n", static_cast<int>(info->video_mem) / kKilobytesPerMegabyte);
  ILogSystem.Msg(kReportLevel, "   -> Hardware surfaces: %s\n", YesNo(info->hw_available));
  ILogSystem.Msg(kReportLevel, "   -> Hardware color fill: %s\n", YesNo(info->blit_fill));
  ILogSystem.Msg(kReportLevel, "   -> Hardware normal blits: %s\n", YesNo(info->blit_hw));
  ILogSystem.Msg(kReportLevel, "   -> Hardware colorkey blits: %s\n", YesNo(info->blit_hw_CC));
  ILogSystem.Msg(kReportLevel, "   -> Hardware alpha blending blits: %s\n", YesNo(info->blit_hw_A));
  if (screen) ReportScreen(screen);
}

// Writes the audio driver's name and the device's rate, sample size and channel layout.
void Tessarix_Main::AudioInfo() {
  ILogSystem.Msg(kReportLevel, "\n \xB7 Audio driver info: ");
  if (!IInternal->initialised) {
    ILogSystem.Msg(kReportLevel, "Tessarix was not initiated.\n");
    return;
  }
  if (!ISoundFX || !ISoundFX->Initialized()) {
    ILogSystem.Msg(kReportLevel, "Sound system was not initiated.\n");
    return;
  }
  char driver[kDriverNameSize] = {};
  SDL_AudioDriverName(driver, kDriverNameSize);
  ILogSystem.Msg(kReportLevel, "\n   -> Driver: %s\n", driver);
  int frequency = 0, channels = 0;
  unsigned short format = 0;
  ISoundFX->QuerySpec(&frequency, &format, &channels);
  ILogSystem.Msg(kReportLevel, "   -> Frequency: %dHz - Format: %dbit - Mode: %s\n", frequency, format & 0xFF,
                 ChannelMode(channels));
}

// Writes every field of a surface: flags, size, pixel format, clipping, lock state.
void Tessarix_Main::SurfaceInfo(SDL_Surface* surface) {
  if (!surface) return;
  const SDL_PixelFormat& format = *surface->format;
  ILogSystem.Msg(kReportLevel, "\n \xB7 Surface(0x%x) info:\n", AddressForLog(surface));
  ILogSystem.Msg(kReportLevel, "   -> Flags: %s\n", FlagList(surface->flags).c_str());
  ILogSystem.Msg(kReportLevel, "   -> Width: %d - Height: %d - Pitch: %d\n", surface->w, surface->h, surface->pitch);
  ILogSystem.Msg(kReportLevel, "   -> Alpha information: %s (%d)\n", EnabledDisabled(surface->flags & SDL_SRCALPHA),
                 format.alpha);
  ILogSystem.Msg(kReportLevel, "   -> Palette: %d - Bits: %d - Bytes: %d - Colorkey: %d - Alpha: %d\n",
                 static_cast<int>(AddressForLog(format.palette)), format.BitsPerPixel, format.BytesPerPixel,
                 static_cast<int>(format.colorkey), format.alpha);
  ILogSystem.Msg(kReportLevel, "   -> Mask[%d,%d,%d,%d] - Shift[%d,%d,%d,%d]\n", static_cast<int>(format.Rmask),
                 static_cast<int>(format.Gmask), static_cast<int>(format.Bmask), static_cast<int>(format.Amask),
                 format.Rshift, format.Gshift, format.Bshift, format.Ashift);
  ILogSystem.Msg(kReportLevel, "   -> Loss[%d,%d,%d,%d] - Refcount: %d\n", format.Rloss, format.Gloss, format.Bloss,
                 format.Aloss, surface->refcount);
  ILogSystem.Msg(kReportLevel, "   -> *pixels: 0x%llx\n",
                 static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(surface->pixels)));
  ILogSystem.Msg(kReportLevel, "   -> ClipRegion (%d,%d) - (%d,%d)\n", surface->clip_rect.x, surface->clip_rect.y,
                 surface->clip_rect.w, surface->clip_rect.h);
  ILogSystem.Msg(kReportLevel, "   -> Lock: %d - FormatV: %d\n", static_cast<int>(surface->locked),
                 static_cast<int>(surface->format_version));
}
