// 08_Video.cpp - MPEG-1 films played on the screen, blocking the caller.
//
// SMPEG decodes on threads of its own: its video thread draws each frame into the video
// surface and calls FrameShown, which runs the render effect, blits the frame to the screen
// and flips. Meanwhile PlayMPEG's loop reads the events (Escape or closing the window
// stops the film) and calls the game's frame function once per new frame. The film's sound
// goes through SDL_mixer's music hook when the mixer is open, else to the audio device; a
// film without sound, or with sound SMPEG misreads, plays silently.
//
// SDL clips the picture SMPEG draws to the size of the screen, not of the surface it draws
// into: the video surface is therefore never larger than the screen, and SMPEG draws into
// it where the picture's visible part starts, so that every visible pixel reaches it.
//
// Depends on: libsmpeg, SDL_mixer (music hook), 07_RenderFX, 08_VideoStream (file check),
// 08_VideoFrame (frames into the video surface),
// internal/cursor_guard.h, 02_LogSystem.
// Build settings: none.

#include <SDL/SDL_mixer.h>
#include <smpeg.h>

#include <algorithm>
#include <cstring>

#include "internal/cursor_guard.h"
#include "internal/main.h"
#include "internal/video.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/screenfx.h"
#include "tessarix/video.h"

namespace tsx::video {
PlayerState player;
}  // namespace tsx::video

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::video::player;

constexpr int kFullVolume = 100;
constexpr Uint32 kFrameWait = 20;        // ms between looks for a new frame
constexpr int kMaxSurfaceSide = 16383;   // SDL keeps a 32-bit row's pitch in 16 bits
constexpr Uint32 kTrueColorRed = 0xFF0000, kTrueColorGreen = 0x00FF00, kTrueColorBlue = 0x0000FF;
// The sample rates of each MPEG audio version, as SMPEG names the version in its audio
// description. For streams whose headers it misreads it reports another rate, or a rate of
// the other version.
constexpr char kMpeg1Audio[] = "MPEG-1 ";
constexpr char kMpeg2Audio[] = "MPEG-2 ";
constexpr int kMpeg1Rates[] = {32000, 44100, 48000};
constexpr int kMpeg2Rates[] = {16000, 22050, 24000};

constexpr char kPlayError[] = " \xB7 [IVideo->Play(%s,%d,%d)] Error: %s.\n";
constexpr char kVideoSurfaceError[] = " \xB7 [IVideo->Play(%s,%d,%d)] Error creating video surface.\n";
constexpr char kEffectSurfaceError[] = " \xB7 [IVideo->Play(%s,%d,%d)] Error creating FX surface.\n";
constexpr char kResolutionInfo[] = " \xB7 [IVideo->Play()] Info: %dx%d video resolution.\n";
constexpr char kAudioInfo[] = " \xB7 [IVideo->Play()] Info: %s system audio.\n";
constexpr char kTimeInfo[] = " \xB7 [IVideo->Play()] Info: %f time.\n";
constexpr char kSoundUnplayable[] =
    " \xB7 [IVideo->Play(%s,%d,%d)] Warning: the film's sound (%s) cannot be played; the film plays silently.\n";
constexpr char kUnreadable[] = "MPEG stream cannot be read";
constexpr char kNoPicture[] = "the film has no video stream";
constexpr char kNothingShown[] = "no picture of the film could be decoded";

// The three values every failure message of one PlayMPEG call names.
struct PlayCall {
  const char* file;
  int sdlAudio;
  int filter;
};

// ---- Internal helpers ----------------------------------------------------

// True when SDL_mixer has the audio device open.
bool MixerOpen() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

// Logs a failure to start the film.
void LogPlayError(const PlayCall& call, const char* reason) {
  ILogSystem.Msg(2, kPlayError, call.file, call.sdlAudio, call.filter, reason);
}

// A system-memory surface of the display size, or of the screen's where that is smaller, in
// the screen's depth and colour masks. SMPEG cannot draw into a palette, so on an 8-bit
// screen the frames are 32-bit and the blit to the screen converts them.
SDL_Surface* FrameSurface() {
  if (player.width > kMaxSurfaceSide || player.height > kMaxSurfaceSide) return nullptr;
  const SDL_Surface* screen = Tessarix.screen;
  const int width = std::min<int>(player.width, screen->w), height = std::min<int>(player.height, screen->h);
  const SDL_PixelFormat* f = screen->format;
  if (f->BytesPerPixel == 1)
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, kTrueColorRed, kTrueColorGreen, kTrueColorBlue, 0);
  return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
}

// Frees the film's surfaces.
void ReleaseSurfaces() {
  for (SDL_Surface** s : {&player.videoSurface, &player.effectSurface}) {
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
  }
}

// Creates the video and effect surfaces; logs and frees both on failure.
bool CreateSurfaces(const PlayCall& call) {
  player.videoSurface = FrameSurface();
  if (!player.videoSurface) {
    ILogSystem.Msg(2, kVideoSurfaceError, call.file, call.sdlAudio, call.filter);
    return false;
  }
  player.effectSurface = FrameSurface();
  if (!player.effectSurface) {
    ILogSystem.Msg(2, kEffectSurfaceError, call.file, call.sdlAudio, call.filter);
    ReleaseSurfaces();
    return false;
  }
  return true;
}

// Opens the film; null (after the message) when it cannot be played.
SMPEG* OpenFilm(const PlayCall& call, SMPEG_Info* info) {
  if (const char* problem = tsx::video::StreamProblem(call.file)) {
    LogPlayError(call, problem);
    return nullptr;
  }
  SMPEG* mpeg = SMPEG_new(call.file, info, call.sdlAudio);
  const char* error = SMPEG_error(mpeg);
  if (error == nullptr && !info->has_video) error = kNoPicture;
  if (error) {
    LogPlayError(call, *error ? error : kUnreadable);
    SMPEG_delete(mpeg);
    return nullptr;
  }
  return mpeg;
}

// True when a rate is one of those of the MPEG audio version the description names.
bool RateOfVersion(const char* description, int rate) {
  auto among = [rate](const auto& rates) {
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
  };
  if (std::strncmp(description, kMpeg1Audio, sizeof kMpeg1Audio - 1) == 0) return among(kMpeg1Rates);
  if (std::strncmp(description, kMpeg2Audio, sizeof kMpeg2Audio - 1) == 0) return among(kMpeg2Rates);
  return false;
}

// True when the film has sound SMPEG reads sanely: its version and rate agree. Sound it
// misreads stalls the picture; it is left out with a warning.
bool SoundPlayable(const PlayCall& call, SMPEG* mpeg, const SMPEG_Info& info) {
  if (!info.has_audio) return false;
  SDL_AudioSpec wanted = {};
  const bool sane = SMPEG_wantedSpec(mpeg, &wanted) && RateOfVersion(info.audio_string, wanted.freq);
  if (!sane) ILogSystem.Msg(2, kSoundUnplayable, call.file, call.sdlAudio, call.filter, info.audio_string);
  return sane;
}

// Sends the film's sound through the mixer's music hook in the mixer's output format.
void HookIntoMixer(SMPEG* mpeg) {
  SDL_AudioSpec spec = {};
  int channels = 0;
  Mix_QuerySpec(&spec.freq, &spec.format, &channels);
  spec.channels = Uint8(channels);
  SMPEG_actualSpec(mpeg, &spec);
  Mix_HookMusic(SMPEG_playAudioSDL, mpeg);
  SMPEG_enableaudio(mpeg, 1);
}

// Logs the film's picture size, sound and length.
void LogFilmInfo(const SMPEG_Info& info) {
  if (info.has_video) ILogSystem.Msg(5, kResolutionInfo, info.width, info.height);
  if (info.has_audio) ILogSystem.Msg(5, kAudioInfo, info.audio_string);
  if (info.total_time != 0) ILogSystem.Msg(5, kTimeInfo, info.total_time);
}

// One centred coordinate: half the screen less half the film, once per film.
Sint16 Centred(int screenSide, int filmSide) { return Sint16(screenSide / 2 - filmSide / 2); }

// Works out a destination that asks for centring, and keeps it.
void CentreFilm(const SDL_Surface* screen) {
  if (player.x < 0) player.x = Centred(screen->w, player.width);
  if (player.y < 0) player.y = Centred(screen->h, player.height);
}

// The part of the picture the screen shows: its size, and where it goes on the screen. It
// starts at the video surface's top-left corner.
SDL_Rect VisiblePart(const SDL_Surface* screen) {
  const int left = std::max<int>(player.x, 0), top = std::max<int>(player.y, 0);
  const int right = std::min(player.x + player.width, screen->w);
  const int bottom = std::min(player.y + player.height, screen->h);
  return {Sint16(left), Sint16(top), Uint16(std::max(right - left, 0)), Uint16(std::max(bottom - top, 0))};
}

// Called by SMPEG's video thread after each decoded frame: effect, blit, flip, count.
void FrameShown(SDL_Surface*, int, int, unsigned int, unsigned int) {
  SDL_Surface* screen = Tessarix.screen;
  CentreFilm(screen);
  SDL_Surface* shown = player.videoSurface;
  if (player.effect != TSX_FX_NONE && player.effect != TSX_FX_SMEAR && IScreenFX) {
    IScreenFX->RenderFX(player.videoSurface, player.effectSurface, player.effect);
    shown = player.effectSurface;
  }
  SDL_Rect at = VisiblePart(screen);
  SDL_Rect from = {0, 0, at.w, at.h};
  {
    tsx::CursorGuard guard(screen, &at);
    SDL_UpperBlit(shown, &from, screen, &at);
  }
  SDL_Flip(screen);
  player.frame.fetch_add(1);
}

// The events of one round: the key pressed last, and whether to stop.
struct Round {
  int key = 0;
  bool stop = false;
};

// Reads every pending event into the round.
void TakeEvents(Round& round) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN) {
      round.key = event.key.keysym.sym;
      if (event.key.keysym.sym == SDLK_ESCAPE) round.stop = true;
    } else if (event.type == SDL_QUIT) {
      round.stop = true;
    }
  }
}

// Waits for a new frame, reading the events all the while; false when playback ended or
// the film was stopped first. The decoder's thread runs in real time: this waits for it,
// not for the game's clock.
bool AwaitFrame(SMPEG* mpeg, Round& round) {
  for (;;) {
    TakeEvents(round);
    if (player.frame.load() != player.lastFrameSeen) return true;
    if (round.stop || SMPEG_status(mpeg) != SMPEG_PLAYING) return false;
    SDL_Delay(kFrameWait);
  }
}

// The caller's side of playback: the frame function once per new frame with the last key
// pressed since the previous one, and once more with the key that stopped the film; true
// when Escape or closing the window stopped it.
bool WaitForFilm(SMPEG* mpeg) {
  for (;;) {
    Round round;
    const bool newFrame = AwaitFrame(mpeg, round);
    player.lastFrameSeen = player.frame.load();
    if ((newFrame || round.stop) && player.function) player.function(round.key);
    if (round.stop) return true;
    if (!newFrame) return false;
  }
}

// Plays an opened film to its end or until stopped, then releases it; true when it was stopped.
bool PlayFilm(SMPEG* mpeg, bool throughMixer, bool smooth) {
  player.decoder = mpeg;
  CentreFilm(Tessarix.screen);
  tsx::video::DrawFramesIntoVideoSurface(mpeg, Tessarix.screen, smooth, FrameShown);
  player.frame = 0;
  player.lastFrameSeen = 0;
  player.playing = true;
  SMPEG_play(mpeg);
  const bool stopped = WaitForFilm(mpeg);
  SMPEG_stop(mpeg);
  player.playing = false;
  player.decoder = nullptr;
  if (throughMixer) Mix_HookMusic(nullptr, nullptr);
  SMPEG_delete(mpeg);
  return stopped;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the interface with every setting cleared.
Tessarix_IVideo::Tessarix_IVideo() : IInternal(new scInternalVideo) {
  ReleaseSurfaces();
  player.x = player.y = 0;
  player.width = player.height = 0;
  player.effect = 0;
  player.function = nullptr;
  player.frame = 0;
  player.lastFrameSeen = 0;
  player.playing = false;
  ILogSystem.Msg(5, " \xB7 [IVideo] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface and clears the settings.
Tessarix_IVideo::~Tessarix_IVideo() {
  player.x = player.y = 0;
  player.width = player.height = 0;
  player.effect = 0;
  player.function = nullptr;
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IVideo] %s\n", tsx::text::kInterfaceDeleted);
}

// Display size (0: the film's own); ignored while a film plays.
void Tessarix_IVideo::SetScale(int width, int height) {
  if (player.playing) return;
  player.width = Uint16(width < 0 ? 0 : width);
  player.height = Uint16(height < 0 ? 0 : height);
}

// Destination on the screen; negative values centre.
void Tessarix_IVideo::SetPosition(int x, int y) {
  player.x = Sint16(x);
  player.y = Sint16(y);
}

// Render effect run on every frame.
void Tessarix_IVideo::SetFX(int mode) { player.effect = mode; }

// Function called once per displayed frame.
void Tessarix_IVideo::SetFunction(Tessarix_VideoFunction function) { player.function = function; }

// Plays the film; 1 when it was played, 0 when it could not start.
char Tessarix_IVideo::PlayMPEG(const char* file, char sound, char filter) {
  const bool mixerOpen = sound != 0 && MixerOpen();
  const PlayCall call = {file ? file : "", sound != 0 && !mixerOpen ? 1 : 0, filter};
  if (!file || !Tessarix.screen || player.playing) {
    ILogSystem.Msg(2, kVideoSurfaceError, call.file, call.sdlAudio, call.filter);
    return 0;
  }
  SMPEG_Info info = {};
  SMPEG* mpeg = OpenFilm(call, &info);
  if (!mpeg) return 0;
  const bool withSound = sound != 0 && SoundPlayable(call, mpeg, info);
  const bool throughMixer = withSound && mixerOpen;
  SMPEG_enableaudio(mpeg, withSound ? call.sdlAudio : 0);
  SMPEG_enablevideo(mpeg, 1);
  SMPEG_setvolume(mpeg, kFullVolume);
  if (throughMixer) HookIntoMixer(mpeg);
  if (player.width == 0) player.width = Uint16(info.width);
  if (player.height == 0) player.height = Uint16(info.height);
  SMPEG_scaleXY(mpeg, player.width, player.height);
  LogFilmInfo(info);
  if (!CreateSurfaces(call)) {
    if (throughMixer) Mix_HookMusic(nullptr, nullptr);
    SMPEG_delete(mpeg);
    return 0;
  }
  const bool stopped = PlayFilm(mpeg, throughMixer, filter != 0);
  ReleaseSurfaces();
  if (!stopped && player.frame.load() == 0) {
    LogPlayError(call, kNothingShown);
    return 0;
  }
  return 1;
}
