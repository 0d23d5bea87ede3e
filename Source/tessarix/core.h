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

/// @file
/// The engine object `Tessarix`: start-up and shut-down, the video mode, the frame loop,
/// checksums, random numbers, XML documents and diagnostic reports. Everything declared
/// here runs on the game's main thread only, and takes no locks.

struct scInternalMain;

/// The game's render callback, called by Tessarix_Main::Update on the main thread when a
/// frame is due, before the cursor is drawn and the screen flipped. It receives 1 when logic
/// frames were handed out in this step, else 0.
typedef void (*Tessarix_RenderCallback)(int logicFramesRan);

/// Values of Tessarix_Main::sConfig::VideoRenderer: one display backend each.
enum {
  /// Keeps the backend SDL chose; SetVideoMode then writes the one it recognises.
  TSX_RENDERER_AUTO = 1,
  /// SDL's "windib" backend (Windows GDI).
  TSX_RENDERER_WINDIB = 2,
  /// SDL's "directx" backend; with hardware surfaces it turns on lost-surface repair.
  TSX_RENDERER_DIRECTX = 4,
  /// SDL's "x11" backend.
  TSX_RENDERER_X11 = 8,
  /// SDL's "fbcon" backend (Linux frame buffer).
  TSX_RENDERER_FBCON = 16,
  /// SDL's "dga" backend.
  TSX_RENDERER_DGA = 32,
  /// SDL's "glSDL" backend.
  TSX_RENDERER_GLSDL = 64
};

/// The event type Tessarix_Main::Update writes into the caller's event when no event was
/// pending; a game's event loop ignores it.
enum { TSX_NOEVENT = 30 };

/// The engine object. One instance, the global ::Tessarix, lives as long as the library:
/// fill #Config, call Init, SetVideoMode, set up the time system and the render callback,
/// loop on Update, and Quit at the end. Main thread only; no method takes a lock.
class Tessarix_Main {
 public:
  /// Start-up configuration, filled by the game before SetVideoMode; read by SetVideoMode,
  /// Update and the sound system. There is no configuration file.
  struct sConfig {
    /// Window caption (default "Tessarix SDK Application"); the engine does not own it.
    char* Title;
    /// Window icon set by SetVideoMode, or null (the default); stays the caller's.
    SDL_Surface* Icon;
    /// Milliseconds Update sleeps at the end of each call, 0 to 127 (default 0, no sleep).
    char bMTFriendly;
    /// Display backend, one of the TSX_RENDERER_ values (default TSX_RENDERER_AUTO).
    Uint8 VideoRenderer;
    /// 1 software surface (default), 2 hardware surface with double buffer, 3 hardware surface.
    Uint8 VideoAccel;
    /// 0 full screen, any other value a window (default 1).
    Uint8 VideoWindow;
    /// Colour depth in bits (default 0: the desktop's in a window, 32 full screen); 24 is
    /// raised to 32 with a warning.
    Uint8 VideoBPP;
    ///@{
    /// Screen size in pixels (default 640 x 480).
    Uint16 VideoWidth, VideoHeight;
    ///@}
    /// Non-zero lets the sound system open the audio device (default 0).
    Uint8 AudioEnable;
    /// SDL sample format code of the audio device (default 0x8008, signed 8-bit).
    int AudioFormat;
    /// Sample rate in Hz (default 11025).
    int AudioFreq;
    /// Channel count: 1 mono (default), 2 stereo.
    int AudioMode;
    /// Audio buffer size in samples (default 4096).
    int AudioBuffer;
    ///@{
    /// Music and sound effect volumes, 0 to 128 (default 128 each).
    Uint8 AudioMusicVol, AudioSoundVol;
    ///@}
  };

  /// The start-up configuration; see sConfig for the defaults.
  sConfig Config;
  /// The screen surface SetVideoMode opened, owned by SDL; null before and after Quit.
  SDL_Surface* screen;
  ///@{
  /// Mouse position in screen pixels, sampled at the last logic frame.
  int mouse_x, mouse_y;
  ///@}
  /// Mouse button mask (SDL_BUTTON()) sampled at the last logic frame.
  Uint8 mouse_buttons;
  /// The mouse button mask of the logic frame before, to tell presses from holds.
  Uint8 mouse_prevbuttons;
  /// SDL's keyboard state, one byte per SDLKey (1 held), refreshed each logic frame; owned
  /// by SDL; null before the first logic frame and after Quit.
  Uint8* keystate;
  /// Clock reading in milliseconds when Init finished (0xFFFFFFFF before); the log stamps
  /// its times relative to it.
  Uint32 iStartTime;
  /// 1 when the display driver may lose video surfaces (the "directx" backend with hardware
  /// surfaces); tiles, fonts, sprites and the cursor then keep copies to repair them.
  Uint8 iAutoSurfRecovery;
  ///@{
  /// Live Tessarix_CTile, Tessarix_CSprite and Tessarix_CFont objects; Quit reports those
  /// left undeleted.
  int iNTiles, iNSprites, iNFonts;
  ///@}

  /// Made once, when the library loads, with the default configuration.
  Tessarix_Main();
  /// Frees the private record and closes every XML document still open.
  ~Tessarix_Main();
  /// Not copyable: there is one engine.
  Tessarix_Main(const Tessarix_Main&) = delete;
  /// Not copyable: there is one engine.
  Tessarix_Main& operator=(const Tessarix_Main&) = delete;

  /// Checks the processor, starts SDL with those subsystem flags (SDL_INIT_VIDEO, ...) and
  /// creates every interface object behind the global pointers (IStuffDPF, IImage, ...).
  /// Returns 1, or -1 when the processor check or SDL_Init fails (reason in the log; nothing
  /// is created). While the engine runs, a second call keeps everything the first created
  /// and answers 1.
  int Init(unsigned int flags);
  /// Opens the screen from #Config (backend, size, depth, window or full screen, caption and
  /// icon). Returns 1, or 0 with #screen null when video was not started by Init or the mode
  /// cannot be set (reason in the log).
  int SetVideoMode();
  /// One step of the frame loop. Delivers one pending SDL event into @p event (may be null)
  /// and returns 1; or hands out one logic frame and returns 0 (the caller runs its game
  /// logic once; mouse and keyboard fields are fresh); or, when no logic frame is due, calls
  /// the render callback, draws the cursor, flips the screen and returns 1 (0 when the logic
  /// rate is unlimited). With no event pending, @p event's type reads TSX_NOEVENT. A
  /// delivered key press also types into the focused input text (::IButton). With a limited
  /// render rate, a step that has nothing to do sleeps until the next logic or drawn frame
  /// is due. The render callback may call Quit.
  int Update(SDL_Event* event);
  /// Sets the function Update calls when a frame is to be drawn; null removes it.
  void SetRenderCallback(Tessarix_RenderCallback callback);
  /// The number of logic frames that have become due since start, with its fraction; a
  /// render callback uses the fraction to draw between logic frames.
  float GetLogicTime();
  /// SDL_BlitSurface that keeps the software cursor intact when @p dst is the screen.
  /// Returns SDL's blit result (0 done, -1 failed, -2 video memory lost).
  int Blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
  /// Frees the surface and sets the caller's pointer to null; a null pointer (a second free)
  /// logs a warning and does nothing.
  void FreeSurface(SDL_Surface*& surface);
  /// Forgets the keys held and restarts the time system's frame statistics, for a clean
  /// start after a menu or a loading pause.
  void CleanUp();
  /// Deletes every interface object, shuts SDL down and logs the tiles, sprites and fonts
  /// the game left undeleted. Does nothing unless Init succeeded; Init may be called again
  /// afterwards. The global interface pointers must not be used after it.
  void Quit();
  /// The version text ("Tessarix SDK ... v4.95 ..."), owned by the engine; do not free.
  char* GetVersion();
  /// The maker's informational text, owned by the engine; do not free.
  char* GetCopyright();
  /// Logs the version text, the informational text and the build's date and time at level 0.
  void PrintVersion();

  /// Replaces the millisecond clock that the frame loop, the time system, the log and the
  /// animations read (SDL_GetTicks by default). @p ticks is called with @p context on the
  /// main thread; null restores SDL's clock. A game installs its own clock before Init to
  /// run with exact, repeatable time, for example a headless mode that advances 50 ms per
  /// logic frame.
  void SetClockSource(Uint32 (*ticks)(void* context), void* context);

  // ---- Checksums, random numbers (01_Checksum.cpp) ----

  /// CRC-32 (IEEE 802.3 / ZIP) of that many bytes; 0 when the length is 0 or less.
  unsigned int CRC32(const char* data, int length);
  /// CRC-32 of a whole file; 0 when it cannot be opened for reading and writing.
  unsigned int CRC32(const char* fileName);
  /// Seeds the Mersenne Twister (MT19937); unseeded it starts as if seeded with 5489.
  void RandSeed(unsigned int seed);
  /// The next uniformly distributed 32-bit number.
  Uint32 Rand();
  /// A random number in [0, 1], both ends included.
  double RandReal();

  // ---- end of checksums ----

  // ---- XML documents (01_Xml.cpp) ----
  // Up to ten documents open at once, each behind a handle 1..10 (0 means failure) with a
  // cursor on one of its elements. Operations on the element fail (0 or null) while the
  // cursor points nowhere: move it first with XMLNodeFirst or XMLNodePointTo. A document
  // whose elements nest deeper than 2000 levels is refused by XMLOpen.
  //   int h = Tessarix.XMLOpen("graficos.dpf", "config.xml");
  //   if (h && Tessarix.XMLNodePointTo(h, 2, "config", "video")) Tessarix.XMLAttributeGet(h, "width", &width);
  //   Tessarix.XMLClose(h);

  /// Parses an XML file into a free slot of the ten; its handle (1..10), or 0 when every
  /// slot is taken or the file cannot be read or parsed (reason in the log). XMLClose frees it.
  int XMLOpen(const char* fileName);
  /// Parses the "FILE" block of that name in a package into a free slot; its handle, or 0
  /// when no slot is free, the block is missing or does not parse (reason in the log).
  int XMLOpen(const char* packageName, const char* blockName);
  /// Writes the document to a file; 1 when it was written whole, else 0.
  int XMLSave(int handle, const char* fileName);
  /// Writes the document into a package as a "FILE" block, replacing one of that name;
  /// true on success. A failed save leaves the package's old block in place.
  bool XMLSave(int handle, const char* packageName, const char* blockName);
  /// Deletes the document and frees its slot; an unknown handle is ignored.
  void XMLClose(int handle);

  /// Moves the cursor to the root element; 1 when it moved, 0 when it stays where it was.
  int XMLNodeFirst(int handle);   // to the root element
  /// Moves the cursor to the next sibling element; 1 when it moved, else 0.
  int XMLNodeNext(int handle);    // to the next sibling element
  /// Moves the cursor to the parent element; 1 when it moved, else 0.
  int XMLNodeParent(int handle);  // to the parent element
  /// Moves the cursor to the first child element; 1 when it moved, else 0.
  int XMLNodeChild(int handle);   // to the first child element
  /// Follows a path of `count` element names from the document down, each the first child
  /// element of that name: XMLNodePointTo(h, 2, "config", "video"). 1 when the whole path
  /// was found (the cursor is on its last element), else 0.
  int XMLNodePointTo(int handle, int count, ...);

  /// Removes the element (and all below it); the cursor moves to its parent element, or
  /// nowhere when it was the root. 1 done, 0 when the cursor points nowhere.
  int XMLNodeRemove(int handle);
  /// Appends a child element of that name; the cursor stays. 1 done, else 0.
  int XMLNodeCreate(int handle, const char* name);
  /// Renames the element under the cursor; 1 done, else 0.
  int XMLNodeRename(int handle, const char* name);
  /// The element's name, or null; owned by the document, valid until the element changes
  /// or the document closes.
  const char* XMLNodeGetName(int handle);

  /// Sets the element's attribute to that text (adding it when absent); 1 done, else 0.
  int XMLAttributeSet(int handle, const char* name, const char* value);
  /// Sets the attribute to that number in TinyXML's text form; 1 done, else 0.
  int XMLAttributeSet(int handle, const char* name, int value);
  /// Sets the attribute to that number in TinyXML's text form; 1 done, else 0.
  int XMLAttributeSet(int handle, const char* name, double value);
  /// Stores the attribute's text (owned by the document), or null when it is absent (still
  /// 1); 0 when the cursor points nowhere.
  int XMLAttributeGet(int handle, const char* name, const char** value);
  /// 1 only when the attribute exists and reads as an int; else 0.
  int XMLAttributeGet(int handle, const char* name, int* value);
  /// 1 only when the attribute exists and reads as a number; else 0.
  int XMLAttributeGet(int handle, const char* name, double* value);
  /// Removes the attribute; 1 done, 0 when the cursor points nowhere.
  int XMLAttributeRemove(int handle, const char* name);

  /// The text of the element's first text child, or null; owned by the document, valid
  /// until the text changes.
  const char* XMLTextGet(int handle);
  /// Sets that text, giving the element a text child when it has none; 1 done, else 0.
  int XMLTextSet(int handle, const char* text);
  /// Empties that text; 1 done, else 0.
  int XMLTextRemove(int handle);

  /// Configuration lives in #Config; accepts a file name and does nothing else (1).
  int LoadConfig(const char* fileName);
  /// Configuration lives in #Config; accepts a file name and does nothing else (1).
  int SaveConfig(const char* fileName);

  // ---- end of XML documents ----

  /// The engine's private record; not for games.
  scInternalMain* IInternal;

  // ---- Diagnostic reports (01_Reports.cpp), written to the log at level 0 ----

  /// Logs the display driver's capabilities and, once it exists, the screen surface.
  void VideoInfo();
  /// Logs the audio driver and the format the sound system opened the device with.
  void AudioInfo();
  /// Logs every field of one surface.
  void SurfaceInfo(SDL_Surface* surface);

  // ---- end of diagnostic reports ----

 private:
  void RunLogicFrameInput();
  void DrawFrame();
};


/// The engine object, alive as long as the library (main thread only).
extern Tessarix_Main Tessarix;

#endif  // TESSARIX_CORE_H
