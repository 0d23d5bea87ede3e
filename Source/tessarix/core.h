// tessarix/core.h - the engine object: start-up, video mode, frame loop, checksums, random numbers.
//
// Tessarix.Config.VideoWidth = 640; Tessarix.Config.VideoHeight = 480;
// Tessarix.Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
// Tessarix.SetVideoMode();
// Tessarix.SetRenderCallback(RenderGame);     // called when a frame is due
// SDL_Event event;
// while (running) if (Tessarix.Update(&event) == 0) RunOneLogicFrame();
// Tessarix.Quit();

#ifndef TESSARIX_CORE_H
#define TESSARIX_CORE_H

#include <SDL/SDL.h>

struct scInternalMain;

// Render callback: receives 1 when logic frames ran in this step, else 0.
typedef void (*Tessarix_RenderCallback)(int logicFramesRan);

// Values of sConfig::VideoRenderer: one display backend each.
enum {
  TSX_RENDERER_AUTO = 1,
  TSX_RENDERER_WINDIB = 2,
  TSX_RENDERER_DIRECTX = 4,
  TSX_RENDERER_X11 = 8,
  TSX_RENDERER_FBCON = 16,
  TSX_RENDERER_DGA = 32,
  TSX_RENDERER_GLSDL = 64
};

// The event type Update writes when no event was pending.
enum { TSX_NOEVENT = 30 };

// The engine object. One instance, the global `Tessarix`, lives as long as the library.
class Tessarix_Main {
 public:
  // Start-up configuration, read by SetVideoMode, Update and the sound system.
  struct sConfig {
    char* Title;
    SDL_Surface* Icon;
    char bMTFriendly;
    Uint8 VideoRenderer;
    Uint8 VideoAccel;
    Uint8 VideoWindow;
    Uint8 VideoBPP;
    Uint16 VideoWidth, VideoHeight;
    Uint8 AudioEnable;
    int AudioFormat;
    int AudioFreq;
    int AudioMode;
    int AudioBuffer;
    Uint8 AudioMusicVol, AudioSoundVol;
  };

  sConfig Config;
  SDL_Surface* screen;
  int mouse_x, mouse_y;
  Uint8 mouse_buttons;
  Uint8 mouse_prevbuttons;
  Uint8* keystate;
  Uint32 iStartTime;
  Uint8 iAutoSurfRecovery;
  int iNTiles, iNSprites, iNFonts;

  Tessarix_Main();
  ~Tessarix_Main();
  Tessarix_Main(const Tessarix_Main&) = delete;
  Tessarix_Main& operator=(const Tessarix_Main&) = delete;

  // Lifecycle and frame loop.
  int Init(unsigned int flags);
  int SetVideoMode();
  int Update(SDL_Event* event);
  void SetRenderCallback(Tessarix_RenderCallback callback);
  float GetLogicTime();
  int Blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
  void FreeSurface(SDL_Surface*& surface);
  void CleanUp();
  void Quit();
  char* GetVersion();
  char* GetCopyright();
  void PrintVersion();

  // Replaces the millisecond clock that the frame loop, the time system, the log and the
  // animations read (SDL_GetTicks by default). `ticks` is called with `context`; null
  // restores SDL's clock. A game installs its own clock before Init to run with exact,
  // repeatable time, for example a headless mode that advances 50 ms per logic frame.
  void SetClockSource(Uint32 (*ticks)(void* context), void* context);

  // ---- Checksums, random numbers (01_Checksum.cpp) ----

  // CRC-32 (IEEE 802.3 / ZIP) of that many bytes; 0 when the length is 0 or less.
  unsigned int CRC32(const char* data, int length);
  // CRC-32 of a whole file; 0 when it cannot be opened for reading and writing.
  unsigned int CRC32(const char* fileName);
  // Seeds the Mersenne Twister (MT19937); unseeded it starts as if seeded with 5489.
  void RandSeed(unsigned int seed);
  // The next uniformly distributed 32-bit number.
  Uint32 Rand();
  // A random number in [0, 1], both ends included.
  double RandReal();

  // ---- end of checksums ----

  scInternalMain* IInternal;

  // ---- Diagnostic reports (01_Reports.cpp), written to the log at level 0 ----

  // The display driver's capabilities and, once it exists, the screen surface.
  void VideoInfo();
  // The audio driver and the format the sound system opened the device with.
  void AudioInfo();
  // Every field of one surface.
  void SurfaceInfo(SDL_Surface* surface);

  // ---- end of diagnostic reports ----

 private:
  void RunLogicFrameInput();
  void DrawFrame();
};


// The engine object, alive as long as the library.
extern Tessarix_Main Tessarix;

#endif  // TESSARIX_CORE_H
