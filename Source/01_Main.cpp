// 01_Main.cpp - the engine object: start-up, video mode, frame loop and shut-down.
//
// Depends on: 02_LogSystem, 02_TimeSystem, 01_CPU (processor check), the clock seam and
// the frame pacers (exact frame counts), the platform layer (backend selection), every
// interface it creates, libucl.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <ucl/ucl.h>

#include "internal/clock.h"
#include "internal/cpu.h"
#include "internal/cursor_guard.h"
#include "internal/main.h"
#include "platform/platform.h"
#include "tessarix/button.h"
#include "tessarix/core.h"
#include "tessarix/cursor.h"
#include "tessarix/image.h"
#include "tessarix/log.h"
#include "tessarix/network.h"
#include "tessarix/packages.h"
#include "tessarix/primitives.h"
#include "tessarix/screenfx.h"
#include "tessarix/sound.h"
#include "tessarix/time.h"
#include "tessarix/video.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kVersionText[] = "Tessarix SDK Win32 v4.95 (build 2235)";
constexpr char kCopyrightText[] = "(c) 2026 Tessarix founders";
constexpr char kDefaultTitle[] = "Tessarix SDK Application";

constexpr Uint32 kFlagsDoubleBufferedHardware = SDL_HWSURFACE | SDL_DOUBLEBUF;
constexpr int kDriverNameSize = 20;
constexpr int kLongestFriendlySleep = 127;  // milliseconds, the most bMTFriendly asks for
constexpr Uint8 kDepthTrueColour = 32;
constexpr Uint8 kDepthPacked = 24;

struct BackendName {
  const char* name;
  Uint8 renderer;
};
// The backends the engine recognises by name, in the order they are compared.
constexpr BackendName kKnownBackends[] = {
    {"windib", TSX_RENDERER_WINDIB}, {"directx", TSX_RENDERER_DIRECTX}, {"glSDL", TSX_RENDERER_GLSDL},
    {"x11", TSX_RENDERER_X11},       {"fbcon", TSX_RENDERER_FBCON},     {"dga", TSX_RENDERER_DGA},
};

// Log texts, one per message, grouped by level.
namespace msg {
// Level 0: start-up, shut-down, failures that stop the core, reports asked for.
constexpr char kInitiated[] = "\n \xB7 Tessarix successfully initiated.\n";
constexpr char kClosed[] = "\n \xB7 Tessarix successfully closed.\n";
constexpr char kUclFailed[] = " \xB7 [Tessarix Error]: UCL failed to initiate\n";
constexpr char kVideoNotStarted[] = " \xB7 [Tessarix.SetVideoMode()] Error: SDL_INIT_VIDEO was not initialized.\n";
constexpr char kVideoRestartFailed[] =
    " \xB7 [Tessarix.SetVideoMode()] Error: could not initialize SDL video system (%s).\n";
constexpr char kTilesLeft[] = "\n \xB7 [CTiles] Warning! your application have left %d tiles without deleting.";
constexpr char kSpritesLeft[] = "\n \xB7 [CSprites] Warning! your application have left %d sprites without deleting.";
constexpr char kFontsLeft[] = "\n \xB7 [CFonts] Warning! your application have left %d fonts without deleting.";
constexpr char kVersion[] = "\n \xB7 %s\n%s\nCompiled on %s %s\n";
// Level 2: warnings and failed operations.
constexpr char kSdlFailed[] = " \xB7 [Tessarix Error] - Couldn\xB4t initialize SDL 1.2: %s\n";
constexpr char kAlreadyInitiated[] =
    " \xB7 [Tessarix.Init()] Warning: Tessarix is already initiated; the running system is kept.\n";
constexpr char kDepthRaised[] =
    " \xB7 [Tessarix.SetVideoMode()] Warning: a you have tried to set a video mode with 24bpp.\n"
    "   It was changed to 32bpp.\n";
constexpr char kDepthDiffersFromDesktop[] =
    " \xB7 [Tessarix.SetVideoMode()] Warning: running on window mode and using a different\n"
    "   color depth of your desktop will slow down the system.\n";
constexpr char kModeFailed[] = " \xB7 [Tessarix.SetVideoMode()] Error: Couldn\xB4t set video mode %dx%d with %dbpp: %s\n";
constexpr char kSlowDesktopDepth[] =
    " \xB7 [Tessarix.SetVideoMode()] Warning: your desktop is using 24bpp.\n"
    "   This color depth is very slow and could cause problems. Try to change it or to run at fullscreen.\n";
constexpr char kFreedTwice[] =
    " \xB7 [Tessarix.FreeSurface()] Warning: an attempt to free twice a surface was detected and avoided.\n";
// Level 5: trace.
constexpr char kBackendRequested[] = " \xB7 [Tessarix.SetVideoMode()] Info: setting '%s' backend for Win32\n";
}  // namespace msg

// The two desired rates of the time system for one step; 0 (or less) means unlimited.
struct FrameRates {
  int logic;
  int render;
};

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

namespace {

// ---- Internal helpers: start-up and shut-down ------------------------------

// Starts the video subsystem again when SDL_Init reported success without it: sdl12-compat
// does so after an earlier run's video restart failed (a backend that could not start).
void RestartVideoSdlInitLeftDown(unsigned int flags) {
  if (!(flags & SDL_INIT_VIDEO) || SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
}

// Starts SDL with the game's subsystem flags; false (logged) when it cannot.
bool StartMediaLayer(unsigned int flags) {
  if (SDL_Init(flags) == 0) {
    RestartVideoSdlInitLeftDown(flags);
    return true;
  }
  ILogSystem.Msg(2, msg::kSdlFailed, SDL_GetError());
  return false;
}

// A new run starts its frame loop from scratch.
void ResetFrameLoop(scInternalMain& loop) {
  loop.logicPhase = scInternalMain::kIdle;
  loop.logicNow = 0;
  loop.logicRate = 0;
  loop.logicPending = 0;
  loop.logicAccumulator.Reset();
  loop.renderAccumulator.Reset();
}

// Creates the interface objects in their fixed order.
void CreateInterfaces() {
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
  ISoundFX->NoInit();  // sound stays off until the game starts it
}

// Runs the compression library's start-up check; a failure is logged and tolerated.
void CheckCompressionLibrary() {
  if (ucl_init() != UCL_E_OK) ILogSystem.Msg(0, msg::kUclFailed);
}

// Deletes one interface object and nulls its pointer.
template <typename Interface>
void DeleteInterface(Interface*& pointer) {
  delete pointer;
  pointer = nullptr;
}

// Deletes the interface objects in the reverse order of creation.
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

// Logs each kind of resource object the game left alive.
void ReportLeftovers(int tiles, int sprites, int fonts) {
  if (tiles) ILogSystem.Msg(0, msg::kTilesLeft, tiles);
  if (sprites) ILogSystem.Msg(0, msg::kSpritesLeft, sprites);
  if (fonts) ILogSystem.Msg(0, msg::kFontsLeft, fonts);
}

// ---- Internal helpers: the video mode --------------------------------------

// True when SDL's video subsystem runs; logs the failure otherwise.
bool VideoReady() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  ILogSystem.Msg(0, msg::kVideoNotStarted);
  return false;
}

// Name of the backend that a renderer value asks SDL for through the environment, if any.
const char* EnvironmentBackendFor(Uint8 renderer) {
  switch (renderer) {
    case TSX_RENDERER_WINDIB: return "windib";
    case TSX_RENDERER_DIRECTX: return "directx";
    case TSX_RENDERER_GLSDL: return "glSDL";
    default: return nullptr;
  }
}

// Records the backend SDL chose, when it is one the engine knows by name.
void RecordChosenBackend(Tessarix_Main::sConfig& config) {
  char driver[kDriverNameSize] = {};
  if (!SDL_VideoDriverName(driver, kDriverNameSize)) return;
  for (const BackendName& backend : kKnownBackends) {
    if (std::strcmp(driver, backend.name) == 0) {
      config.VideoRenderer = backend.renderer;
      return;
    }
  }
}

// Restarts SDL's video on the backend the configuration names; false (logged) on failure.
bool RestartVideoOnBackend(Uint8 renderer) {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (const char* backend = EnvironmentBackendFor(renderer)) {
    char assignment[64];
    std::snprintf(assignment, sizeof assignment, "SDL_VIDEODRIVER=%s", backend);
    tsx::platform::PutEnv(assignment);
    ILogSystem.Msg(5, msg::kBackendRequested, backend);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != -1) return true;
  ILogSystem.Msg(0, msg::kVideoRestartFailed, SDL_GetError());
  return false;
}

// Keeps the backend SDL chose (automatic) or restarts video on the one asked for.
bool SelectBackend(Tessarix_Main::sConfig& config) {
  if (config.VideoRenderer == TSX_RENDERER_AUTO) {
    RecordChosenBackend(config);
    return true;
  }
  return RestartVideoOnBackend(config.VideoRenderer);
}

// Sets the window's icon (when there is one) and caption.
void SetCaptionAndIcon(const Tessarix_Main::sConfig& config) {
  if (config.Icon) SDL_WM_SetIcon(config.Icon, nullptr);
  SDL_WM_SetCaption(config.Title, nullptr);
}

// Settles the colour depth: 24 bits become 32, full screen at the desktop depth opens at
// 32; warns when a window asks for a depth other than the desktop's.
void ResolveDepth(Tessarix_Main::sConfig& config) {
  if (config.VideoBPP == kDepthPacked) {
    ILogSystem.Msg(2, msg::kDepthRaised);
    config.VideoBPP = kDepthTrueColour;
  }
  if (config.VideoWindow == 0 && config.VideoBPP == 0) config.VideoBPP = kDepthTrueColour;

  const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
  if (config.VideoWindow != 0 && config.VideoBPP != 0 && desktop && desktop->vfmt &&
      desktop->vfmt->BitsPerPixel != config.VideoBPP)
    ILogSystem.Msg(2, msg::kDepthDiffersFromDesktop);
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

// Opens the screen the configuration describes; null (logged) on failure.
SDL_Surface* OpenScreen(const Tessarix_Main::sConfig& config) {
  SDL_Surface* opened = SDL_SetVideoMode(config.VideoWidth, config.VideoHeight, config.VideoBPP,
                                         ModeFlags(config.VideoAccel, config.VideoWindow));
  if (!opened)
    ILogSystem.Msg(2, msg::kModeFailed, config.VideoWidth, config.VideoHeight, config.VideoBPP, SDL_GetError());
  // A new screen starts black, as on classic SDL; sdl12-compat can hand back the pixels
  // of the previous run's screen.
  else SDL_FillRect(opened, nullptr, 0);
  return opened;
}

// Warns when the screen came out at the slow 24-bit depth.
void WarnAboutSlowDepth(const SDL_Surface& opened) {
  if (opened.format->BitsPerPixel == kDepthPacked) ILogSystem.Msg(2, msg::kSlowDesktopDepth);
}

// True when this backend and acceleration may lose video memory behind the game's back.
bool SurfacesMayBeLost(const Tessarix_Main::sConfig& config) {
  return config.VideoRenderer == TSX_RENDERER_DIRECTX && config.VideoAccel != 1;
}

// ---- Internal helpers: the frame loop --------------------------------------

// The desired rates of this step (unlimited while there is no time system).
FrameRates DesiredRates() {
  if (!ITimeSystem) return {0, 0};
  return {ITimeSystem->GetDesiredLFR(), ITimeSystem->GetDesiredRFR()};
}

// At a limited logic rate, whether one logic frame is to run now. The first call of a step
// samples the clock and counts the frames due; the calls after it hand them out one by one
// without sampling again; the call that finds none left spends the step's time.
bool TakeLogicFrame(scInternalMain& loop, int rate) {
  if (loop.logicPhase == scInternalMain::kIdle) {
    loop.logicNow = tsx::clock::Ticks();
    loop.logicRate = static_cast<Uint32>(rate);
    loop.logicPending = loop.logicAccumulator.FramesDue(loop.logicNow, loop.logicRate);
  }
  if (loop.logicPending != 0) {
    loop.logicPhase = scInternalMain::kHandingOut;
    --loop.logicPending;
    return true;
  }
  loop.logicAccumulator.Take(loop.logicNow, loop.logicRate);
  return false;
}

// Whether a frame is to be drawn in this step: always at an unlimited render rate, else
// when a whole frame has become due since the last one drawn (whose time it then spends).
bool RenderFrameDue(scInternalMain& loop, int rate) {
  if (rate <= 0) return true;
  const Uint32 now = tsx::clock::Ticks();
  const auto frameRate = static_cast<Uint32>(rate);
  if (loop.renderAccumulator.FramesDue(now, frameRate) < 1) return false;
  loop.renderAccumulator.Take(now, frameRate);
  return true;
}

// At a limited render rate, after a step that drew nothing: sleeps until the next logic
// frame or drawn frame is due, so that a capped loop waits instead of spinning.
void IdleUntilNextFrame(scInternalMain& loop, const FrameRates& rates) {
  if (rates.render <= 0 || rates.logic <= 0) return;
  const Uint32 now = tsx::clock::Ticks();
  const Uint32 toRender = loop.renderAccumulator.MillisecondsToNextFrame(now, static_cast<Uint32>(rates.render));
  const Uint32 toLogic = loop.logicAccumulator.MillisecondsToNextFrame(now, static_cast<Uint32>(rates.logic));
  if (const Uint32 sleep = std::min(toRender, toLogic)) tsx::clock::Delay(sleep);
}

// The milliseconds Update sleeps for a bMTFriendly setting, kept within 0 to 127.
Uint32 FriendlySleep(char setting) {
  return static_cast<Uint32>(std::clamp(static_cast<int>(setting), 0, kLongestFriendlySleep));
}

// Ends a step: the phase back to idle, then the friendly sleep.
void CloseStep(scInternalMain& loop, char friendlySetting) {
  loop.logicPhase = scInternalMain::kIdle;
  if (const Uint32 sleep = FriendlySleep(friendlySetting)) tsx::clock::Delay(sleep);
}

}  // namespace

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

// Starts SDL with those subsystem flags and creates every interface; 1 or -1. While the
// engine runs, a second call keeps what the first created and answers 1.
int Tessarix_Main::Init(unsigned int flags) {
  if (IInternal->initialised) {
    ILogSystem.Msg(2, msg::kAlreadyInitiated);
    return 1;
  }
  if (!tsx::cpu::DetectAndSelectCopyPath()) return -1;
  if (!StartMediaLayer(flags)) return -1;
  ResetFrameLoop(*IInternal);
  CreateInterfaces();
  CheckCompressionLibrary();

  iStartTime = tsx::clock::Ticks();
  IInternal->initialised = true;
  ILogSystem.Msg(0, msg::kInitiated);
  return 1;
}

// Opens the screen from Config; 1 on success, 0 on failure (screen is then null).
int Tessarix_Main::SetVideoMode() {
  screen = nullptr;  // whatever was open does not survive a new attempt, successful or not
  if (!VideoReady()) return 0;
  if (!SelectBackend(Config)) return 0;
  SetCaptionAndIcon(Config);
  ResolveDepth(Config);
  screen = OpenScreen(Config);
  if (!screen) return 0;
  WarnAboutSlowDepth(*screen);
  if (SurfacesMayBeLost(Config)) iAutoSurfRecovery = 1;
  return 1;
}

// One step of the frame loop: an event, one logic frame (returns 0), or a render.
int Tessarix_Main::Update(SDL_Event* event) {
  if (event) {
    if (const int delivered = SDL_PollEvent(event)) {
      if (IButton) IButton->TakeEvent(*event);  // typing into the focused input text
      return delivered;
    }
    event->type = TSX_NOEVENT;
  }
  scInternalMain& loop = *IInternal;
  const FrameRates rates = DesiredRates();

  if (rates.logic <= 0) {
    RunLogicFrameInput();
  } else if (TakeLogicFrame(loop, rates.logic)) {
    RunLogicFrameInput();
    return 0;
  }
  if (screen && RenderFrameDue(loop, rates.render)) DrawFrame();
  else IdleUntilNextFrame(loop, rates);
  if (ITimeSystem) ITimeSystem->Update();  // the frame statistics
  CloseStep(loop, Config.bMTFriendly);
  return rates.logic > 0 ? 1 : 0;
}

// Stores the render callback; null removes it.
void Tessarix_Main::SetRenderCallback(Tessarix_RenderCallback callback) { IInternal->renderCallback = callback; }

// The logic frames that have become due since start, with their fraction.
float Tessarix_Main::GetLogicTime() { return static_cast<float>(IInternal->logicAccumulator.Frames()); }

// A blit that keeps the software cursor out of the game's image.
int Tessarix_Main::Blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  tsx::CursorGuard guard = tsx::CursorGuard::ForBlit(src, srcrect, dst, dstrect);
  return SDL_UpperBlit(src, srcrect, dst, dstrect);
}

// Frees a surface and nulls the caller's pointer; warns about a second free.
void Tessarix_Main::FreeSurface(SDL_Surface*& surface) {
  if (!surface) {
    ILogSystem.Msg(2, msg::kFreedTwice);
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
  ReportLeftovers(iNTiles, iNSprites, iNFonts);
  ILogSystem.Msg(0, msg::kClosed);
  IInternal->initialised = false;
}

// The version text.
char* Tessarix_Main::GetVersion() { return IInternal->version; }

// The informational text.
char* Tessarix_Main::GetCopyright() { return IInternal->copyright; }

// Logs version, informational text and build date and time.
void Tessarix_Main::PrintVersion() {
  ILogSystem.Msg(0, msg::kVersion, IInternal->version, IInternal->copyright, __DATE__, __TIME__);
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
  if (IButton) IButton->Update();
}

// Calls the render callback, lets the cursor draw, flips and counts the frame. A callback
// that quits the engine or loses the screen ends the frame there: nothing draws to no screen.
void Tessarix_Main::DrawFrame() {
  scInternalMain& loop = *IInternal;
  const tsx::clock::FrameScope frame;
  if (loop.renderCallback) {
    loop.renderCallback(loop.logicPhase == scInternalMain::kHandingOut ? 1 : 0);
    loop.logicPhase = scInternalMain::kRendered;
  }
  if (!screen) return;
  if (ICursor) ICursor->Update();
  SDL_Flip(screen);
  if (ITimeSystem) ITimeSystem->IncRF();
}
