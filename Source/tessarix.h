// tessarix.h - the one public header of the Tessarix 2D game kit.
//
// A game fills Tessarix.Config, calls Tessarix.Init, Tessarix.SetVideoMode, starts the
// time system, registers its render callback and loops on Tessarix.Update. Every
// exported class, record, constant and global object is declared here; SDL 1.2's
// C interface comes with it.
//
// Texts are byte strings in the Windows-1252 code page.

#ifndef TESSARIX_H
#define TESSARIX_H

#include <SDL/SDL.h>
#include <cstddef>

class Tessarix_ILogSystem;
class Tessarix_ITimeSystem;
class Tessarix_IStuffDPF;
class Tessarix_IImage;
class Tessarix_ICursor;
class Tessarix_IPrimitives;
class Tessarix_IButton;
class Tessarix_IScreenFX;
class Tessarix_INetwork;
class Tessarix_IVideo;
class Tessarix_ISoundFX;
class Tessarix_CTile;
class Tessarix_CFont;
class Tessarix_CSprite;

struct scInternalMain;
struct scInternalLogSystem;
struct scInternalTimer;

// ==== 01 Engine core =========================================================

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

 private:
  void RunLogicFrameInput();
  void DrawFrame();
};

// ---- CPU detection and copy paths (01_CPU.cpp) ----

// A block-copy routine: destination, source, byte count. Callers ignore the result.
typedef void* (*Tessarix_CopyFunction)(void* destination, const void* source, size_t count);

// The block-copy routine selected for this processor (memcpy until Init selects one).
// Some paths store past the cache without a fence: hand the copied bytes to another
// thread through a lock (which orders them), not through a bare atomic flag.
extern Tessarix_CopyFunction Tessarix_memcpy;

extern "C" {
// Points Tessarix_memcpy at the routine of a copy path (0 to 19) and logs it; false when
// the number is not a path (8, 9 and numbers outside 0 to 19), leaving the routine as it was.
bool SelectCPUCore(int path);
// 1 when the processor has the CPUID instruction, else 0.
int CPU_haveCPUID(void);
// The processor signature (EAX of CPUID leaf 1), 0 when leaf 1 does not exist.
int CPU_getCPUIDFamily(void);
// Writes the 12-character vendor text and a terminator into a buffer of at least 13 bytes;
// returns the highest standard CPUID leaf, 0 when it is below 1.
int CPU_GetString(char* buffer);
}

// ---- end of CPU ----

// ==== 02 Log and time ========================================================

// The log: file, console or both, with detail levels 0 (essential) to 5 (trace).
class Tessarix_ILogSystem {
 public:
  Tessarix_ILogSystem();
  ~Tessarix_ILogSystem();
  Tessarix_ILogSystem(const Tessarix_ILogSystem&) = delete;
  Tessarix_ILogSystem& operator=(const Tessarix_ILogSystem&) = delete;

  void Init(const char* fileName, char mode, char level, const char* title,
            const char* subtitle, const char* subtitleDetail, const char* note);
  void Msg(char level, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  void ShowTime(char on);
  unsigned char GetState();

  scInternalLogSystem* IInternal;
};

// The frame rates of the frame loop and the frame statistics.
class Tessarix_ITimeSystem {
 public:
  Tessarix_ITimeSystem();
  ~Tessarix_ITimeSystem();
  Tessarix_ITimeSystem(const Tessarix_ITimeSystem&) = delete;
  Tessarix_ITimeSystem& operator=(const Tessarix_ITimeSystem&) = delete;

  void Init(int mode);
  void SetRate(unsigned int rfr, unsigned int lfr);
  void Info();
  int GetDesiredLFR();
  int GetDesiredRFR();
  int GetCurrentRFR();
  int GetCurrentLFR();
  float GetRFR();
  float GetLFR();
  int GetRenderedFrames();
  int GetLogicFrames();
  float GetSeconds();
  int GetTime();

  scInternalTimer* IInternal;

 private:
  friend class Tessarix_Main;
  void Update();
  void IncLF();
  void IncRF();
};

// ==== 03 Packages and images =================================================

// ---- DPF packages (03_Packages.cpp) ----

struct scInternalStuffDPF;

// Storage methods of a package block (DPF_BlockData::storedmethod).
enum {
  TSX_DPF_METHOD_UCL = 0,       // compressed with UCL NRV2B
  TSX_DPF_METHOD_STORED = 1,    // stored unchanged
  TSX_DPF_METHOD_SCRAMBLED = 2  // every byte XOR the build's scramble byte
};

// Field sizes of a block record and the limits of the package manager.
enum {
  TSX_DPF_NAME_SIZE = 32,      // block name, zero included
  TSX_DPF_TYPE_SIZE = 8,       // block type, zero included
  TSX_DPF_MAX_OPEN = 31,       // packages open at once
  TSX_DPF_PASSWORD_MIN = 8,    // shortest password, bytes
  TSX_DPF_PASSWORD_MAX = 56    // longest password, bytes
};

// The type a deleted block carries.
#define TSX_DPF_DELETED_TYPE "DELETED"

// One package block: what every resource travels in. `data` is null when the record only
// describes a block; after LoadBlock it is the caller's, released with FreeBlock (or free).
struct DPF_BlockData {
  char name[TSX_DPF_NAME_SIZE];
  char type[TSX_DPF_TYPE_SIZE];
  Uint8 storedmethod;
  Uint32 size;
  Uint32 size_packed;
  char* data;
};

// The package manager behind the global `IStuffDPF`: opens and creates DPF packages,
// hands out handles, finds, loads, adds and deletes blocks, compacts and protects packages.
class Tessarix_IStuffDPF {
 public:
  Tessarix_IStuffDPF();
  ~Tessarix_IStuffDPF();
  Tessarix_IStuffDPF(const Tessarix_IStuffDPF&) = delete;
  Tessarix_IStuffDPF& operator=(const Tessarix_IStuffDPF&) = delete;

  // Packages and handles.
  int Create(const char* path);
  int Open(const char* path);
  void Close(int handle);

  // Blocks.
  int AddData(int handle, DPF_BlockData* block);
  int AddFile(int handle, const char* path);
  int LoadBlock(int handle, const char* type, const char* name, DPF_BlockData* block);
  int FreeBlock(DPF_BlockData* block);
  int Delete(int handle, DPF_BlockData* block);
  int Search(int handle, DPF_BlockData* block);
  int FindFirst(int handle, DPF_BlockData* block);
  int FindNext(int handle, DPF_BlockData* block);
  void SetAccessMode(char mode);
  int Compact(const char* path);

  // Protection.
  void SetPassword(const char* password, Uint8 length);
  int Protect(const char* path, const char* password, Uint8 length);
  int UnProtect(const char* path, const char* password, Uint8 length);

  // Statistics of an open package.
  int GetNumBlock(int handle);
  int GetNumDelBlock(int handle);
  Sint8 GetFragment(int handle);
  int GetSize(int handle);

  // Header fields of the package most recently opened, created or changed.
  char* GetName();
  char* GetCopyright();
  char* GetCreateDate();
  char* GetLastModified();
  Sint8 IsProtected();

  scInternalStuffDPF* IInternal;
};

// ---- end of DPF packages ----

// ---- Images (03_Image.cpp) ----

struct scInternalImage;

// What IImage->Load reports about a loaded image.
struct sHeaderIPF {
  int TamX;            // width in pixels
  int TamY;            // height in pixels
  char bps;            // bits per pixel of the stored image
  int AlphaValue;      // stored per-surface alpha, 255 = opaque
  int ColorKey;        // stored colour key as a pixel value, 0 = none
  char name[32];       // block name
  char reserved[128];  // not touched
};

// Loads and saves images as "IMG" blocks of DPF packages, and plain BMP files.
class Tessarix_IImage {
 public:
  Tessarix_IImage();
  ~Tessarix_IImage();
  Tessarix_IImage(const Tessarix_IImage&) = delete;
  Tessarix_IImage& operator=(const Tessarix_IImage&) = delete;

  // The surfaces returned belong to the caller (SDL_FreeSurface or Tessarix.FreeSurface).
  SDL_Surface* Load(const char* dpf, const char* name, sHeaderIPF* header);
  int Save(const char* dpf, const char* name, SDL_Surface* surface);
  SDL_Surface* LoadBMP(const char* file);
  int SaveBMP(const char* file, SDL_Surface* surface);

  scInternalImage* IInternal;
};

// ---- end of images ----

// ==== 04 Tiles and fonts =====================================================

// ---- Tiles (04_Tile.cpp) ----

struct scInternalTile;

// A positioned image drawn whole, or, once declared a tile set, as one square tile of a
// grid picked by number (1 is the top-left tile, numbered row by row). Counts itself in
// Tessarix.iNTiles. Keeps its own copy of the image in the display format.
class Tessarix_CTile {
 public:
  Tessarix_CTile();
  ~Tessarix_CTile();
  Tessarix_CTile(const Tessarix_CTile&) = delete;
  Tessarix_CTile& operator=(const Tessarix_CTile&) = delete;

  // Creation: from a copy of a surface (the caller keeps its surface) or from a BMP file.
  int Create(SDL_Surface* surface, const char* name);
  int Create(const char* file, const char* name);

  // Package blocks of a type the caller chooses ("TILE", "TILB", ...).
  int Load(const char* package, const char* name, const char* type);
  int Save(const char* package, const char* type);

  SDL_Surface* GetSurface();
  const char* GetName();
  int GetSizeX();
  int GetSizeY();
  int GetPosX();
  int GetPosY();
  int GetOffset();

  void SetPosition(int x, int y);
  void SetColorKey(char red, char green, char blue);
  void SetColorKey(int key);
  void SetAlpha(int alpha);
  int SetTileSet(int enable, int size);

  // Draws onto destination (null: the screen); number picks the tile of a tile set.
  int Draw(SDL_Surface* destination, int number);
  void Info();

  scInternalTile* IInternal;
};

// ---- end of tiles ----

// ---- Fonts (04_Font.cpp) ----

struct scInternalFont;

// A proportional bitmap font of the 94 printable characters '!' to '~', made from one
// image whose top row marks the glyph boundaries. Counts itself in Tessarix.iNFonts.
class Tessarix_CFont {
 public:
  // Result of Create when the font was made.
  static constexpr Uint8 kCreated = 96;
  // Result of Create and Test for a bitmap that cannot be used at all.
  static constexpr Uint8 kUnusable = 255;

  Tessarix_CFont();
  ~Tessarix_CFont();
  Tessarix_CFont(const Tessarix_CFont&) = delete;
  Tessarix_CFont& operator=(const Tessarix_CFont&) = delete;

  // 96 when the font was made, else a code telling what was wrong with the bitmap.
  Uint8 Create(SDL_Surface* surface);
  Uint8 Create(const char* file);
  // 0 when an unmarked bitmap can be marked; else writes "FontWithErrors.bmp".
  Uint8 Test(SDL_Surface* surface);
  Uint8 Test(const char* file);

  int Load(const char* package, const char* name);
  int Save(const char* package, const char* name);

  void PutString(SDL_Surface* destination, int x, int y, const char* text, SDL_Rect* clip = nullptr);
  void PutStringWithCursor(SDL_Surface* destination, int x, int y, const char* text, int index, SDL_Rect* clip,
                           Uint8 show);
  void PutStringXCenter(SDL_Surface* destination, int y, const char* text, SDL_Rect* clip = nullptr);
  void PutStringYCenter(SDL_Surface* destination, int x, const char* text, SDL_Rect* clip = nullptr);

  int StringWidth(const char* text);
  // The character index where a text cursor stands for a click at that pixel offset.
  int SetCursorAt(const char* text, int offset);

  void SetAlpha(int alpha);
  int GetAlpha();
  SDL_Surface* GetSurface();
  void Info();

  scInternalFont* IInternal;
};

// ---- end of fonts ----

// ==== 05 Sprites and primitives ==============================================

// ---- Sprites (05_Sprite.cpp) ----

struct CSpriteEngine;

// Animation types: how an animation continues after its last frame.
enum {
  SPRANIM_LOOP = 2,      // back to the first frame
  SPRANIM_PINGPONG = 4,  // back and forth
  SPRANIM_ONESHOT = 8    // stops after the last frame (IsFinished)
};

// Sprite state codes: the high byte names a direction (values, not bit flags), the low
// byte is a free variant number, e.g. SPRSTATE_DOWN + 1 for a second "down" animation.
enum {
  SPRSTATE_NORMAL = 0x8000,
  SPRSTATE_UP = 0x4000,
  SPRSTATE_DOWN = 0x2000,
  SPRSTATE_LEFT = 0x1000,
  SPRSTATE_RIGHT = 0x0800,
  SPRSTATE_UPLEFT = 0x0400,
  SPRSTATE_UPRIGHT = 0x0200,
  SPRSTATE_DOWNLEFT = 0x0100,
  SPRSTATE_DOWNRIGHT = 0xC000
};

// An animated sprite cut from a sheet: one row per animation, one column per frame.
// Animation and frame numbers of the table accessors are 1-based; SelectFrame is 0-based.
// A master owns its sheet; slaves made with Clone share it and are deleted first.
class Tessarix_CSprite {
 public:
  Tessarix_CSprite();
  ~Tessarix_CSprite();
  Tessarix_CSprite(const Tessarix_CSprite&) = delete;
  Tessarix_CSprite& operator=(const Tessarix_CSprite&) = delete;

  // Creation, storage and the animation table.
  int Create(const char* file, const char* name, int offsetX, int offsetY);
  int Create(SDL_Surface* surface, const char* name, int offsetX, int offsetY);
  int Load(const char* dpf, const char* name, const char* type);
  unsigned char Save(const char* dpf, const char* type);
  int Clone(Tessarix_CSprite* master);
  void SetColorKey(Uint8 r, Uint8 g, Uint8 b);
  void SetColorKey(int key);
  void SetAlpha(int alpha);
  SDL_Surface* GetSurface();
  void GetOffset(int* width, int* height);
  void GetAnim(int anim, unsigned short* state, unsigned short* type, int* frames);
  unsigned char SetAnim(int anim, int type, int state);
  int GetAnimFrame(int anim, int frame);
  unsigned char SetFrame(int anim, int frame, int ms);

  // Playback, movement, drawing and collision.
  unsigned char SelectAnim(int state);
  unsigned char SelectFrame(int frame);
  void SetAnimFactor(float factor);
  void Pause();
  void Resume();
  unsigned char IsFinished();
  void SetPosition(int x, int y);
  void MoveTo(int x, int y);
  int GetPosX();
  int GetPosY();
  void AutoRestore(char on);
  int Draw(SDL_Surface* dest = nullptr);
  int Collision(Tessarix_CSprite* other, short otherX, short otherY, short x, short y,
                unsigned char debug);
  int Collision(SDL_Surface* surface, SDL_Rect* rect, short x, short y, unsigned char debug);
  void Info();

  CSpriteEngine* IInternal;
};

// ---- end of sprites ----

// ---- Primitives (05_Primitives.cpp) ----

struct scInternalPrimitives;

// Surface locking, single pixels at any depth, lines, outlines, colour conversion and
// the pixel-exact collision test. Pixel values are in the target surface's own format.
class Tessarix_IPrimitives {
 public:
  Tessarix_IPrimitives();
  ~Tessarix_IPrimitives();
  Tessarix_IPrimitives(const Tessarix_IPrimitives&) = delete;
  Tessarix_IPrimitives& operator=(const Tessarix_IPrimitives&) = delete;

  void Lock(SDL_Surface* s);
  void UnLock(SDL_Surface* s);
  // lock = 1 locks around the access; any other value means the caller has locked.
  void PutPixel(SDL_Surface* s, short x, short y, unsigned int color, unsigned char lock = 1);
  unsigned int GetPixel(SDL_Surface* s, short x, short y, unsigned char lock = 1);
  void Put16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock = 1);
  void Get16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock = 1);
  void HLine(SDL_Surface* s, short x1, short x2, short y, unsigned int color);
  void VLine(SDL_Surface* s, short x, short y1, short y2, unsigned int color);
  void Rect(SDL_Surface* s, short x1, short x2, short y1, short y2, unsigned int color);
  void RGBtoHSV(unsigned char r, unsigned char g, unsigned char b, float* h, float* s, float* v);
  void HSVtoRGB(float h, float s, float v, unsigned char* r, unsigned char* g, unsigned char* b);
  unsigned char PixelCollision(SDL_Surface* s1, SDL_Rect* r1, SDL_Surface* s2, SDL_Rect* r2,
                               unsigned char debug = 0, SDL_Rect* src1 = nullptr, SDL_Rect* src2 = nullptr);

  scInternalPrimitives* IInternal;
};

// ---- end of primitives ----

// ==== 06 Widgets =============================================================

// ---- Cursor (06_Cursor.cpp) ----

struct scInternalCursor;

// Hot-spot types of a cursor image: where the mouse point lies inside it.
enum {
  TSX_CURSOR_NORMAL = 0,        // top-left corner
  TSX_CURSOR_HOTSPOT_X = 1,     // top-right corner
  TSX_CURSOR_HOTSPOT_Y = 2,     // bottom-left corner
  TSX_CURSOR_HOTSPOT_XY = 3,    // bottom-right corner
  TSX_CURSOR_CENTER = 4         // centre
};

// The software mouse cursor: up to 20 images drawn into the screen at the mouse position.
// Everything that draws onto the screen calls RestoreBG before and CopyBG after (when
// RestoreBG returned 1), so the cursor never ends up in the game's image.
class Tessarix_ICursor {
 public:
  Tessarix_ICursor();
  ~Tessarix_ICursor();
  Tessarix_ICursor(const Tessarix_ICursor&) = delete;
  Tessarix_ICursor& operator=(const Tessarix_ICursor&) = delete;

  void Init();
  void Close();
  char Create(const char* file, char type);
  char Create(SDL_Surface* surface, char type);
  char Load(const char* dpf, const char* name, char type);
  void Delete(char slot);
  void Select(char slot);
  void ChangeType(char slot, char type);
  void Show();
  void Hide();
  void Invalidate();
  void ClipRegion(int x1, int y1, int x2, int y2);
  void AutoRestore(char on);
  void SetSmooth(char on);
  void Info();

  // Drawing cooperation for the modules that draw onto the screen.
  int RestoreBG(SDL_Rect* area);
  void CopyBG();

  scInternalCursor* IInternal;

 private:
  friend class Tessarix_Main;
  void Update();
  void SaveCoordinates(int x, int y);
};

// ---- end of cursor ----

// ==== Global objects =========================================================

extern Tessarix_Main Tessarix;
extern Tessarix_ILogSystem ILogSystem;

extern Tessarix_IStuffDPF* IStuffDPF;
extern Tessarix_IImage* IImage;
extern Tessarix_ICursor* ICursor;
extern Tessarix_IPrimitives* IPrimitives;
extern Tessarix_IButton* IButton;
extern Tessarix_IScreenFX* IScreenFX;
extern Tessarix_ITimeSystem* ITimeSystem;
extern Tessarix_INetwork* INetwork;
extern Tessarix_IVideo* IVideo;
extern Tessarix_ISoundFX* ISoundFX;

#endif  // TESSARIX_H
