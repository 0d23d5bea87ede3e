// 01_Main.cpp - the engine object: start-up, video mode, frame loop and shut-down.
//
// Depends on: 02_LogSystem, 02_TimeSystem, 01_CPU (processor check), the clock seam,
// the platform layer (backend selection), every interface it creates, libucl.

#include <cmath>
#include <cstdio>
#include <cstring>

#include <ucl/ucl.h>

#include "internal/clock.h"
#include "internal/cpu.h"
#include "internal/cursor_guard.h"
#include "internal/main.h"
#include "platform/platform.h"
#include "tessarix.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kVersionText[] = "Tessarix SDK Win32 v4.95 (build 2235)";
constexpr char kCopyrightText[] = "(c) 2026 Tessarix founders";
constexpr char kDefaultTitle[] = "Tessarix SDK Application";

constexpr Uint32 kFlagsDoubleBufferedHardware = SDL_HWSURFACE | SDL_DOUBLEBUF;
constexpr int kDriverNameSize = 20;

struct BackendName {
  const char* name;
  Uint8 renderer;
};
// The backends the engine recognises by name, in the order they are compared.
constexpr BackendName kKnownBackends[] = {
    {"windib", TSX_RENDERER_WINDIB}, {"directx", TSX_RENDERER_DIRECTX}, {"glSDL", TSX_RENDERER_GLSDL},
    {"x11", TSX_RENDERER_X11},       {"fbcon", TSX_RENDERER_FBCON},     {"dga", TSX_RENDERER_DGA},
};

// ---- Internal helpers ----------------------------------------------------

// Name of the backend that a renderer value asks SDL for through the environment, if any.
const char* EnvironmentBackendFor(Uint8 renderer) {
  switch (renderer) {
    case TSX_RENDERER_WINDIB: return "windib";
    case TSX_RENDERER_DIRECTX: return "directx";
    case TSX_RENDERER_GLSDL: return "glSDL";
    default: return nullptr;
  }
}

// SDL mode flags for an acceleration value and window setting.
Uint32 ModeFlags(Uint8 accel, Uint8 window) {
  Uint32 flags = 0;
  if (accel == 1) flags = SDL_SWSURFACE;
  else if (accel == 2) flags = kFlagsDoubleBufferedHardware;
  else if (accel == 3) flags = SDL_HWSURFACE;
  if (window == 0) flags |= SDL_FULLSCREEN;
  return flags;
}

// Creates the interface objects in their fixed order.
void CreateInterfaces() {
  // Order: IStuffDPF, IImage, ICursor, IPrimitives, IButton, IScreenFX, ITimeSystem,
  // INetwork, IVideo, ISoundFX.
  IStuffDPF = new Tessarix_IStuffDPF;
  IImage = new Tessarix_IImage;
  ICursor = new Tessarix_ICursor;
  IPrimitives = new Tessarix_IPrimitives;
  IButton = new Tessarix_IButton;
  IScreenFX = new Tessarix_IScreenFX;
  ITimeSystem = new Tessarix_ITimeSystem;
  INetwork = new Tessarix_INetwork;
  IVideo = new Tessarix_IVideo;
  ISoundFX = new Tessarix_ISoundFX;
}

// Deletes the interface objects in the reverse order of creation.
template <typename Interface>
void DeleteInterface(Interface*& pointer) {
  delete pointer;
  pointer = nullptr;
}

void DeleteInterfaces() {
  DeleteInterface(ISoundFX);
  DeleteInterface(IVideo);
  DeleteInterface(INetwork);
  DeleteInterface(ITimeSystem);
  DeleteInterface(IScreenFX);
  DeleteInterface(IButton);
  DeleteInterface(IPrimitives);
  DeleteInterface(ICursor);
  DeleteInterface(IImage);
  DeleteInterface(IStuffDPF);
}

}  // namespace

// ---- Module state ---------------------------------------------------------

Tessarix_Main Tessarix;

Tessarix_IStuffDPF* IStuffDPF = nullptr;
Tessarix_IImage* IImage = nullptr;
Tessarix_ICursor* ICursor = nullptr;
Tessarix_IPrimitives* IPrimitives = nullptr;
Tessarix_IButton* IButton = nullptr;
Tessarix_IScreenFX* IScreenFX = nullptr;
Tessarix_ITimeSystem* ITimeSystem = nullptr;
Tessarix_INetwork* INetwork = nullptr;
Tessarix_IVideo* IVideo = nullptr;
Tessarix_ISoundFX* ISoundFX = nullptr;

// ---- Public interface ----------------------------------------------------

// Builds the engine in its loaded state with the default configuration.
Tessarix_Main::Tessarix_Main() : IInternal(new scInternalMain) {
  std::strncpy(IInternal->version, kVersionText, scInternalMain::kVersionSize - 1);
  IInternal->version[scInternalMain::kVersionSize - 1] = '\0';
  std::strncpy(IInternal->copyright, kCopyrightText, scInternalMain::kCopyrightSize - 1);
  IInternal->copyright[scInternalMain::kCopyrightSize - 1] = '\0';

  screen = nullptr;
  keystate = nullptr;
  mouse_x = mouse_y = 0;
  mouse_buttons = mouse_prevbuttons = 0;
  iNTiles = iNSprites = iNFonts = 0;
  iAutoSurfRecovery = 0;
  iStartTime = 0xFFFFFFFFu;

  Config.Title = const_cast<char*>(kDefaultTitle);
  Config.Icon = nullptr;
  Config.bMTFriendly = 0;
  Config.VideoRenderer = TSX_RENDERER_AUTO;
  Config.VideoAccel = 1;
  Config.VideoWindow = 1;
  Config.VideoBPP = 0;
  Config.VideoWidth = 640;
  Config.VideoHeight = 480;
  Config.AudioEnable = 0;
  Config.AudioFormat = 0x8008;
  Config.AudioFreq = 11025;
  Config.AudioMode = 1;
  Config.AudioBuffer = 4096;
  Config.AudioMusicVol = 128;
  Config.AudioSoundVol = 128;
}

// Frees the private record at library unload.
Tessarix_Main::~Tessarix_Main() {
  delete IInternal;
  IInternal = nullptr;
}

// Starts SDL with those subsystem flags and creates every interface; 1 or -1.
int Tessarix_Main::Init(unsigned int flags) {
  if (!tsx::cpu::DetectAndSelectCopyPath()) return -1;
  if (SDL_Init(flags) != 0) {
    ILogSystem.Msg(2, " \xB7 [Tessarix Error] - Couldn\xB4t initialize SDL 1.2: %s\n", SDL_GetError());
    return -1;
  }
  // A new run starts its frame loop from scratch.
  IInternal->logicPhase = scInternalMain::kIdle;
  IInternal->logicNow = IInternal->logicPrevious = 0;
  IInternal->logicPending = 0;
  IInternal->logicElapsed = IInternal->logicDue = IInternal->logicAccumulator = 0.0f;
  IInternal->renderNow = IInternal->renderPrevious = 0;
  IInternal->renderAccumulator = 0.0f;
  CreateInterfaces();
  ISoundFX->NoInit();
  if (ucl_init() != UCL_E_OK) ILogSystem.Msg(0, " \xB7 [Tessarix Error]: UCL failed to initiate\n");

  iStartTime = tsx::clock::Ticks();
  IInternal->initialised = true;
  ILogSystem.Msg(0, "\n \xB7 Tessarix successfully initiated.\n");
  return 1;
}

// Opens the screen from Config; 1 on success, 0 on failure.
int Tessarix_Main::SetVideoMode() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    ILogSystem.Msg(0, " \xB7 [Tessarix.SetVideoMode()] Error: SDL_INIT_VIDEO was not initialized.\n");
    return 0;
  }

  if (Config.VideoRenderer == TSX_RENDERER_AUTO) {
    char driver[kDriverNameSize] = {};
    if (SDL_VideoDriverName(driver, kDriverNameSize)) {
      for (const BackendName& backend : kKnownBackends) {
        if (std::strcmp(driver, backend.name) == 0) {
          Config.VideoRenderer = backend.renderer;
          break;
        }
      }
    }
  } else {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (const char* backend = EnvironmentBackendFor(Config.VideoRenderer)) {
      char assignment[64];
      std::snprintf(assignment, sizeof assignment, "SDL_VIDEODRIVER=%s", backend);
      tsx::platform::PutEnv(assignment);
      ILogSystem.Msg(5, " \xB7 [Tessarix.SetVideoMode()] Info: setting '%s' backend for Win32\n", backend);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == -1) {
      ILogSystem.Msg(0, " \xB7 [Tessarix.SetVideoMode()] Error: could not initialize SDL video system (%s).\n",
                     SDL_GetError());
      return 0;
    }
  }

  const Uint32 flags = ModeFlags(Config.VideoAccel, Config.VideoWindow);
  if (Config.Icon) SDL_WM_SetIcon(Config.Icon, nullptr);
  SDL_WM_SetCaption(Config.Title, nullptr);

  if (Config.VideoBPP == 24) {
    ILogSystem.Msg(2,
                   " \xB7 [Tessarix.SetVideoMode()] Warning: a you have tried to set a video mode with 24bpp.\n"
                   "   It was changed to 32bpp.\n");
    Config.VideoBPP = 32;
  }
  if (Config.VideoWindow == 0 && Config.VideoBPP == 0) Config.VideoBPP = 32;

  const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
  if (Config.VideoWindow != 0 && Config.VideoBPP != 0 && desktop && desktop->vfmt &&
      desktop->vfmt->BitsPerPixel != Config.VideoBPP)
    ILogSystem.Msg(2,
                   " \xB7 [Tessarix.SetVideoMode()] Warning: running on window mode and using a different\n"
                   "   color depth of your desktop will slow down the system.\n");

  screen = SDL_SetVideoMode(Config.VideoWidth, Config.VideoHeight, Config.VideoBPP, flags);
  if (!screen) {
    ILogSystem.Msg(2, " \xB7 [Tessarix.SetVideoMode()] Error: Couldn\xB4t set video mode %dx%d with %dbpp: %s\n",
                   Config.VideoWidth, Config.VideoHeight, Config.VideoBPP, SDL_GetError());
    return 0;
  }
  if (screen->format->BitsPerPixel == 24)
    ILogSystem.Msg(2,
                   " \xB7 [Tessarix.SetVideoMode()] Warning: your desktop is using 24bpp.\n"
                   "   This color depth is very slow and could cause problems. Try to change it or to run at "
                   "fullscreen.\n");

  if (Config.VideoRenderer == TSX_RENDERER_DIRECTX && Config.VideoAccel != 1) iAutoSurfRecovery = 1;
  return 1;
}

// One step of the frame loop: an event, one logic frame (returns 0), or a render.
int Tessarix_Main::Update(SDL_Event* event) {
  scInternalMain& loop = *IInternal;
  if (event) {
    if (const int delivered = SDL_PollEvent(event)) return delivered;
    event->type = TSX_NOEVENT;
  }

  const int lfr = ITimeSystem ? ITimeSystem->GetDesiredLFR() : 0;
  const int rfr = ITimeSystem ? ITimeSystem->GetDesiredRFR() : 0;

  if (lfr <= 0) {
    RunLogicFrameInput();
  } else {
    if (loop.logicPhase == scInternalMain::kIdle) {
      loop.logicNow = tsx::clock::Ticks();
      loop.logicElapsed = (loop.logicNow - loop.logicPrevious) * 0.001f;
      loop.logicDue = lfr * loop.logicElapsed;
      loop.logicPending = static_cast<int>(std::floor(double(loop.logicAccumulator) + double(loop.logicDue)) -
                                           std::floor(double(loop.logicAccumulator)));
    }
    if (loop.logicPending != 0) {
      loop.logicPhase = scInternalMain::kHandingOut;
      --loop.logicPending;
      RunLogicFrameInput();
      return 0;
    }
    loop.logicAccumulator += loop.logicDue;
  }

  if (screen) {
    if (rfr <= 0) {
      DrawFrame();
    } else {
      loop.renderNow = tsx::clock::Ticks();
      const float due = rfr * ((loop.renderNow - loop.renderPrevious) * 0.001f);
      if (std::floor(double(loop.renderAccumulator) + due) - std::floor(double(loop.renderAccumulator)) >= 1.0) {
        DrawFrame();
        loop.renderPrevious = loop.renderNow;
        loop.renderAccumulator += due;
      }
    }
  }

  if (ITimeSystem) ITimeSystem->Update();
  loop.logicPhase = scInternalMain::kIdle;
  loop.logicPrevious = loop.logicNow;
  if (Config.bMTFriendly) tsx::clock::Delay(static_cast<Uint32>(Config.bMTFriendly));
  return lfr > 0 ? 1 : 0;
}

// Stores the render callback; null removes it.
void Tessarix_Main::SetRenderCallback(Tessarix_RenderCallback callback) { IInternal->renderCallback = callback; }

// The logic frames that have become due since start, with their fraction.
float Tessarix_Main::GetLogicTime() { return IInternal->logicAccumulator; }

// A blit that keeps the software cursor out of the game's image.
int Tessarix_Main::Blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  tsx::CursorGuard guard = tsx::CursorGuard::ForBlit(src, srcrect, dst, dstrect);
  return SDL_UpperBlit(src, srcrect, dst, dstrect);
}

// Frees a surface and nulls the caller's pointer; warns about a second free.
void Tessarix_Main::FreeSurface(SDL_Surface*& surface) {
  if (!surface) {
    ILogSystem.Msg(2, " \xB7 [Tessarix.FreeSurface()] Warning: an attempt to free twice a surface was detected and "
                      "avoided.\n");
    return;
  }
  SDL_FreeSurface(surface);
  surface = nullptr;
}

// Forgets held keys and restarts the frame statistics.
void Tessarix_Main::CleanUp() {
  // SDL 1.2 keeps SDL_ResetKeyboard internal; releasing every key through the
  // state array gives the game the same clean slate.
  int count = 0;
  if (Uint8* keys = SDL_GetKeyState(&count)) std::memset(keys, 0, static_cast<size_t>(count));
  if (ITimeSystem) ITimeSystem->Init(1);
}

// Makes the library read time from the game's clock; null gives SDL's clock back.
void Tessarix_Main::SetClockSource(Uint32 (*ticks)(void* context), void* context) {
  tsx::clock::Install(ticks, nullptr, ticks ? context : nullptr);
}

// Deletes every interface, stops SDL and reports objects the game left alive.
void Tessarix_Main::Quit() {
  if (!IInternal->initialised) return;
  DeleteInterfaces();
  SDL_Quit();
  screen = nullptr;
  keystate = nullptr;
  if (iNTiles) ILogSystem.Msg(0, "\n \xB7 [CTiles] Warning! your application have left %d tiles without deleting.", iNTiles);
  if (iNSprites)
    ILogSystem.Msg(0, "\n \xB7 [CSprites] Warning! your application have left %d sprites without deleting.", iNSprites);
  if (iNFonts) ILogSystem.Msg(0, "\n \xB7 [CFonts] Warning! your application have left %d fonts without deleting.", iNFonts);
  ILogSystem.Msg(0, "\n \xB7 Tessarix successfully closed.\n");
  IInternal->initialised = false;
}

// The version text.
char* Tessarix_Main::GetVersion() { return IInternal->version; }

// The informational text.
char* Tessarix_Main::GetCopyright() { return IInternal->copyright; }

// Logs version, informational text and build date and time.
void Tessarix_Main::PrintVersion() {
  ILogSystem.Msg(0, "\n \xB7 %s\n%s\nCompiled on %s %s\n", IInternal->version, IInternal->copyright, __DATE__,
                 __TIME__);
}

// ---- Frame-loop steps ------------------------------------------------------

// Samples mouse and keyboard for one logic frame and tells the widgets.
void Tessarix_Main::RunLogicFrameInput() {
  if (ITimeSystem) ITimeSystem->IncLF();
  SDL_PumpEvents();
  mouse_prevbuttons = mouse_buttons;
  if (ICursor) ICursor->SaveCoordinates(mouse_x, mouse_y);
  mouse_buttons = SDL_GetMouseState(&mouse_x, &mouse_y);
  keystate = SDL_GetKeyState(nullptr);
  // ---- buttons: Update ----
}

// Calls the render callback, lets the cursor draw, flips and counts the frame.
void Tessarix_Main::DrawFrame() {
  scInternalMain& loop = *IInternal;
  const tsx::clock::FrameScope frame;
  if (loop.renderCallback) {
    loop.renderCallback(loop.logicPhase == scInternalMain::kHandingOut ? 1 : 0);
    loop.logicPhase = scInternalMain::kRendered;
  }
  if (ICursor) ICursor->Update();
  SDL_Flip(screen);
  if (ITimeSystem) ITimeSystem->IncRF();
}
