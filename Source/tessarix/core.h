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
    char bMTFriendly;  // milliseconds Update sleeps at the end of each call, 0 to 127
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
  // Starts SDL with those subsystem flags and creates every interface; 1 or -1. While the
  // engine runs, a second call keeps everything the first created and answers 1.
  int Init(unsigned int flags);
  // Opens the screen from Config; 1, or 0 with `screen` null.
  int SetVideoMode();
  // One step of the frame loop: 0 when one logic frame is to run now; non-zero when an event
  // was delivered or a render step finished. The render callback may call Quit. A delivered
  // key press also types into the focused input text (IButton). With a limited render rate
  // a step that has nothing to do sleeps until the next logic or drawn frame is due.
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

  // ---- XML documents (01_Xml.cpp) ----
  // Up to ten documents open at once, each behind a handle 1..10 (0 means failure) with a
  // cursor on one of its elements. Operations on the element fail (0 or null) while the
  // cursor points nowhere: move it first with XMLNodeFirst or XMLNodePointTo.
  //   int h = Tessarix.XMLOpen("graficos.dpf", "config.xml");
  //   if (h && Tessarix.XMLNodePointTo(h, 2, "config", "video")) Tessarix.XMLAttributeGet(h, "width", &width);
  //   Tessarix.XMLClose(h);

  // Parses an XML file into a free slot; its handle, or 0.
  int XMLOpen(const char* fileName);
  // Parses the "FILE" block of that name in a package into a free slot; its handle, or 0.
  int XMLOpen(const char* packageName, const char* blockName);
  // Writes the document to a file; 1 when it was written whole, else 0.
  int XMLSave(int handle, const char* fileName);
  // Writes the document into a package as a "FILE" block, replacing one of that name;
  // true on success. A failed save leaves the package's old block in place.
  bool XMLSave(int handle, const char* packageName, const char* blockName);
  // Deletes the document and frees its slot.
  void XMLClose(int handle);

  // Cursor moves; 1 when the cursor moved, 0 when it stays where it was.
  int XMLNodeFirst(int handle);   // to the root element
  int XMLNodeNext(int handle);    // to the next sibling element
  int XMLNodeParent(int handle);  // to the parent element
  int XMLNodeChild(int handle);   // to the first child element
  // Follows a path of `count` element names from the document down, each the first child
  // element of that name: XMLNodePointTo(h, 2, "config", "video").
  int XMLNodePointTo(int handle, int count, ...);

  // Removes the element (and all below it); the cursor moves to its parent element, or
  // nowhere when it was the root.
  int XMLNodeRemove(int handle);
  // Appends a child element of that name; the cursor stays.
  int XMLNodeCreate(int handle, const char* name);
  int XMLNodeRename(int handle, const char* name);
  // The element's name; valid until the element changes or the document closes.
  const char* XMLNodeGetName(int handle);

  // Attributes: numbers are written in TinyXML's text form.
  int XMLAttributeSet(int handle, const char* name, const char* value);
  int XMLAttributeSet(int handle, const char* name, int value);
  int XMLAttributeSet(int handle, const char* name, double value);
  // Stores the attribute's text, or null when it is absent (still 1).
  int XMLAttributeGet(int handle, const char* name, const char** value);
  // 1 only when the attribute exists and reads as that kind of number.
  int XMLAttributeGet(int handle, const char* name, int* value);
  int XMLAttributeGet(int handle, const char* name, double* value);
  int XMLAttributeRemove(int handle, const char* name);

  // The text of the element's first text child, or null; valid until the text changes.
  const char* XMLTextGet(int handle);
  // Sets that text, giving the element a text child when it has none.
  int XMLTextSet(int handle, const char* text);
  // Empties that text.
  int XMLTextRemove(int handle);

  // Configuration lives in Config; these accept a file name and do nothing else (1).
  int LoadConfig(const char* fileName);
  int SaveConfig(const char* fileName);

  // ---- end of XML documents ----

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
