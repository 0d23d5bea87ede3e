// 04_Font.cpp - bitmap fonts: proportional glyphs found from marks in the bitmap's top row,
// drawn with clipping, centring and a text cursor, measured, stored as "FONT" blocks.
//
// Depends on: 01_Main (screen, iAutoSurfRecovery, iNFonts), 02_LogSystem, 03_Packages
// (IStuffDPF), 03_ImageFormat (pixel access, pixel format record, display format,
// lost-surface repair), 06_Cursor (cursor cooperation around drawing).
// Build settings: none.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "internal/cursor_guard.h"
#include "internal/display_format.h"
#include "internal/font.h"
#include "internal/package_access.h"
#include "internal/pixel_format.h"
#include "internal/pixels.h"
#include "internal/surface_recovery.h"
#include "tessarix/core.h"
#include "tessarix/font.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::display::AddressForLog;
using tsx::display::kOpaque;
using tsx::display::SurfacePtr;
constexpr int kGlyphCount = scInternalFont::kGlyphCount;
constexpr int kMarkRuns = scInternalFont::kMarkRuns;
constexpr int kTableSize = scInternalFont::kTableSize;
constexpr char kFirstGlyph = '!';
constexpr char kLastGlyph = '~';
constexpr int kCursorGlyph = '|' - kFirstGlyph;  // 91
constexpr int kCharacterLimit = 128;
constexpr int kCursorNeedsLimitAbove = 123;  // '|' is a glyph only above this limit
constexpr int kCursorNudge = 2;               // the bar is drawn this far right of its cell
constexpr int kWidthCountLimit = 255;          // StringWidth looks at this many characters
constexpr int kCountLimit = 255;               // codes are 8-bit; counts stop here
constexpr int kColumnChangesOfGoodBitmap = 1 + 2 * kGlyphCount;  // 189
constexpr Uint32 kColorKeyFlags = SDL_SRCCOLORKEY | SDL_RLEACCEL;
constexpr char kErrorsBitmap[] = "FontWithErrors.bmp";
constexpr Uint8 kMarkRed = 255, kMarkGreen = 0, kMarkBlue = 255;
constexpr char kBlockType[] = "FONT";
constexpr std::size_t kBlockRecord = 8;
constexpr int kBytesPerKilobyte = 1024;

// What this file writes to the log.
namespace msg {
constexpr char kGetPixelArguments[] = " \xB7 [CFont::CFontGetPixel(0x%x,%d,%d)] Error: wrong function parameters.\n";
constexpr char kGetPixelDepth[] = " \xB7 [CFont::CFontGetPixel(0x%x,%d,%d)] Error: loading font";
constexpr char kGetPixelLock[] = " \xB7 [CFont::CFontGetPixel(0x%x,%d,%d)] Error: %s\n";
constexpr char kSetPixelLock[] = " \xB7 [CFont::CFontSetPixel()] Error: %s\n";
constexpr char kUpperMarkFailed[] =
    " \xB7 [CFont::CreateUpperMark()] Warning: it was not possible to import bitmap with font characters.\n";
constexpr char kCreateExists[] = " \xB7 [CFont->Create()] Warning: font already exists. Aborting the creation of new one.\n";
constexpr char kCreateNull[] = " \xB7 [CFont::Create()] Error: font surface is null\n";
constexpr char kCreateEightBit[] =
    " \xB7 [CFont::Create()] Warning: 8bits surface loaded is not supported to create a font.\n";
constexpr char kCreateAlphaPerPixel[] =
    " \xB7 [CFont->Create()] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n";
constexpr char kTestEightBit[] = " \xB7 [CFont::Test()] Warning: 8bits surface loaded is not supported to create a font.\n";
constexpr char kLoadExists[] =
    " \xB7 [CFont->Load(%s,%s)] Warning: font already exists. Aborting the creation of new one.\n";
constexpr char kLoadNotFound[] = " \xB7 [CFont::Load(%s,%s)] Error: font not found\n";
constexpr char kLoadDamaged[] = " \xB7 [CFont::Load(%s,%s)] Error: the font block is damaged.\n";
constexpr char kLoadInternal[] = " \xB7 [CFont::Load(%s,%s)] Error: internal failure (%d).\n";
constexpr char kInfoTitle[] = "\n \xB7 Font information of '%s':\n";
constexpr char kInfoSurface[] = "      -> Surface of %d Kb located at %s\n";
constexpr char kInfoSize[] = "      -> Font size: %dx%d - Color depth: %dbits\n";
constexpr char kInfoAlpha[] = "      -> Alpha: %d  - Colorkey: %d - Alpha per pixel: %s\n";
constexpr char kInfoEnd[] = "\n";
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// Tells whether (x, y) lies on the surface.
bool Inside(const SDL_Surface* surface, int x, int y) {
  return surface && x >= 0 && x < surface->w && y >= 0 && y < surface->h;
}

// Reads one pixel of the bitmap, locking when SDL needs it; 0 after a logged error.
Uint32 CFontGetPixel(SDL_Surface* surface, int x, int y) {
  if (!Inside(surface, x, y)) {
    ILogSystem.Msg(2, msg::kGetPixelArguments, AddressForLog(surface), x, y);
    return 0;
  }
  const int bytes = surface->format->BytesPerPixel;
  if (bytes < 1 || bytes > 4) {
    ILogSystem.Msg(2, msg::kGetPixelDepth, AddressForLog(surface), x, y);
    return 0;
  }
  tsx::pixels::SurfaceLock lock(surface);
  if (!lock.Ok()) {
    ILogSystem.Msg(2, msg::kGetPixelLock, AddressForLog(surface), x, y, SDL_GetError());
    return 0;
  }
  return tsx::pixels::Read(surface, x, y);
}

// Writes one pixel of the bitmap, locking when SDL needs it; positions off the bitmap are ignored.
void CFontSetPixel(SDL_Surface* surface, int x, int y, Uint32 value) {
  if (!Inside(surface, x, y)) return;
  tsx::pixels::SurfaceLock lock(surface);
  if (!lock.Ok()) {
    ILogSystem.Msg(2, msg::kSetPixelLock, SDL_GetError());
    return;
  }
  tsx::pixels::Write(surface, x, y, value);
}

// A copy of a surface with its format, flags, colour key and alpha.
SDL_Surface* CopySurface(SDL_Surface* surface) {
  return SDL_ConvertSurface(surface, surface->format, surface->flags);
}

// Marks every empty column of an unmarked bitmap in its top row and counts the changes
// between inked and empty columns (189 for a good bitmap), at most kCountLimit.
int CreateUpperMark(SDL_Surface* surface) {
  const Uint32 mark = SDL_MapRGB(surface->format, kMarkRed, kMarkGreen, kMarkBlue);
  bool previousInked = true;
  int changes = 0;
  for (int x = 0; x < surface->w; ++x) {
    bool inked = false;
    for (int y = 0; y < surface->h && !inked; ++y) {
      const Uint32 pixel = CFontGetPixel(surface, x, y);
      Uint8 red, green, blue, alpha;
      SDL_GetRGBA(pixel, surface->format, &red, &green, &blue, &alpha);
      inked = pixel != 0 && alpha != 0;
    }
    if (!inked) CFontSetPixel(surface, x, 0, mark);
    if (inked != previousInked && changes < kCountLimit) ++changes;
    previousInked = inked;
  }
  if (changes != kColumnChangesOfGoodBitmap)
    ILogSystem.Msg(2, "%s", msg::kUpperMarkFailed);
  return changes;
}

// The result code for a bitmap whose column changes were counted but were not 189.
Uint8 CodeForColumnChanges(int changes) {
  return changes == 0 ? Tessarix_CFont::kUnusable : static_cast<Uint8>(changes / 2);
}

// The glyph boundaries found in a mark row.
struct MarkTables {
  std::array<int, kTableSize> centres{};
  std::array<int, kTableSize> advances{};
};

// Finds the mark runs of the top row; returns how many there are (at most kCountLimit;
// only the first kTableSize go into the tables).
int ScanMarkRow(SDL_Surface* surface, MarkTables& tables) {
  const Uint32 mark = SDL_MapRGB(surface->format, kMarkRed, kMarkGreen, kMarkBlue);
  const int lastColumn = surface->w - 1;
  int runs = 0;
  int previousEnd = 0;
  for (int x = 0; x <= lastColumn; ++x) {
    if (CFontGetPixel(surface, x, 0) != mark) continue;
    if (runs > 0 && runs <= kTableSize) tables.advances[runs - 1] = x - previousEnd + 1;
    const int start = x;
    while (x < lastColumn && CFontGetPixel(surface, x, 0) == mark) ++x;
    if (runs < kTableSize) tables.centres[runs] = (start + x) / 2;
    previousEnd = x;
    if (runs < kCountLimit) ++runs;
  }
  return runs;
}

// Advance of one character: the space width, a glyph's advance, or 0 for what is not drawn.
int AdvanceOf(const scInternalFont& font, char character) {
  if (character == ' ') return font.spaceWidth;
  if (character < kFirstGlyph || character > kLastGlyph) return 0;
  return font.advances[character - kFirstGlyph];
}

// The space width: the advance of 'a', else 'A', else '0', else the first mark distance.
int SpaceWidthOf(const scInternalFont& font) {
  for (char stand_in : {'a', 'A', '0'})
    if (const int advance = AdvanceOf(font, stand_in)) return advance;
  return font.markCentres[1] - font.markCentres[0];
}

// Distance from the left edge of the '|' cell to its bar, plus 1.
int CursorOffsetOf(const scInternalFont& font, SDL_Surface* surface) {
  const int row = font.glyphHeight / 2;
  const int start = font.markCentres[kCursorGlyph];
  const int examined = std::min(font.advances[kCursorGlyph] + 1, surface->w - start);
  int background = 0;
  while (background < examined && CFontGetPixel(surface, start + background, row) == Uint32(font.colorKey))
    ++background;
  return background + 1;
}

// Turns every mark pixel (and any magenta in the glyphs) into the background colour.
void ReplaceMarksByBackground(SDL_Surface* surface, Uint32 background) {
  const Uint32 mark = SDL_MapRGB(surface->format, kMarkRed, kMarkGreen, kMarkBlue);
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (CFontGetPixel(surface, x, y) == mark) CFontSetPixel(surface, x, y, background);
}

// Width of glyph g's cell, from its mark centre to the next.
int CellWidthOf(const scInternalFont& font, int glyph) {
  return font.markCentres[glyph + 1] - font.markCentres[glyph];
}

// A pen position: wider than int, so that no text started anywhere in int's range overflows
// as it moves along or is clipped.
using Pen = long long;

// Left edge of glyph g's cell when the pen stands at x: the cell is centred on the advance.
Pen CellLeftFor(const scInternalFont& font, int glyph, Pen penX) {
  return penX - (CellWidthOf(font, glyph) - font.advances[glyph]) / 2;
}

// A rectangle wide enough for any arithmetic on pen positions before it becomes an SDL_Rect.
struct Area {
  Pen x, y, w, h;
};

// Cuts what lies outside the clip rectangle off the destination and the source alike;
// sizes that would turn negative become 0.
void ClipGlyph(const SDL_Rect& clip, Area& source, Area& target) {
  const Pen leftCut = std::max(clip.x - target.x, Pen{0});
  const Pen topCut = std::max(clip.y - target.y, Pen{0});
  target.x += leftCut, source.x += leftCut;
  target.w -= leftCut, source.w -= leftCut;
  target.y += topCut, source.y += topCut;
  target.h -= topCut, source.h -= topCut;
  const Pen rightCut = std::max(target.x + target.w - (clip.x + clip.w), Pen{0});
  const Pen bottomCut = std::max(target.y + target.h - (clip.y + clip.h), Pen{0});
  target.w -= rightCut, source.w -= rightCut;
  target.h -= bottomCut, source.h -= bottomCut;
  for (Pen* size : {&source.w, &source.h, &target.w, &target.h}) *size = std::max(*size, Pen{0});
}

// The SDL rectangle of an area; false when it does not fit SDL's 16-bit fields.
bool ToRect(const Area& area, SDL_Rect& rect) {
  if (area.x < INT16_MIN || area.x > INT16_MAX || area.y < INT16_MIN || area.y > INT16_MAX || area.w > UINT16_MAX ||
      area.h > UINT16_MAX)
    return false;
  rect = {static_cast<Sint16>(area.x), static_cast<Sint16>(area.y), static_cast<Uint16>(area.w),
          static_cast<Uint16>(area.h)};
  return true;
}

// How the software cursor is taken off the screen around a glyph: where the glyph lands,
// or wherever the cursor is (the text cursor's bar).
enum class CursorCover { kGlyphArea, kAnywhere };

// Draws glyph g's cell with its left edge at cellLeft and its top at y, clipped when a clip
// rectangle is given.
void DrawCell(scInternalFont& font, SDL_Surface* destination, int glyph, Pen cellLeft, int y, const SDL_Rect* clip,
              CursorCover cover = CursorCover::kGlyphArea) {
  const int cellWidth = CellWidthOf(font, glyph);
  Area source = {font.markCentres[glyph], 1, cellWidth, font.glyphHeight};
  Area target = {cellLeft, y, cellWidth, font.glyphHeight};
  if (clip) ClipGlyph(*clip, source, target);
  SDL_Rect sourceRect, targetRect;
  if (!ToRect(source, sourceRect) || !ToRect(target, targetRect)) return;
  tsx::CursorGuard guard(destination, cover == CursorCover::kAnywhere ? nullptr : &targetRect);
  tsx::recovery::Blit(font.surface.get(), &sourceRect, destination, &targetRect, font.pixelBackup);
}

// Logs why a bitmap cannot become this font; false when it can.
bool RefusesBitmap(const scInternalFont& font, SDL_Surface* surface) {
  const char* problem = nullptr;
  if (font.created) problem = msg::kCreateExists;
  else if (!surface) problem = msg::kCreateNull;
  else if (tsx::display::IsEightBit(surface)) problem = msg::kCreateEightBit;
  if (problem) ILogSystem.Msg(2, "%s", problem);
  return problem != nullptr;
}

// Marks the glyph boundaries of a bitmap that has no mark row yet; the column changes found
// (189 for a good bitmap, and for a bitmap that was marked already).
int MarkUnmarkedBitmap(SDL_Surface* bitmap) {
  Uint8 red, green, blue;
  SDL_GetRGB(CFontGetPixel(bitmap, 0, 0), bitmap->format, &red, &green, &blue);
  if (red == kMarkRed && green == kMarkGreen && blue == kMarkBlue) return kColumnChangesOfGoodBitmap;
  return CreateUpperMark(bitmap);
}

// Gives the bitmap the font's per-surface alpha unless it has an alpha channel; true when it has.
bool ApplyFontAlpha(scInternalFont& font, SDL_Surface* bitmap) {
  font.alpha = std::clamp(font.alpha, 0, int{kOpaque});
  const bool perPixelAlpha = tsx::display::CopyHasAlphaChannel(bitmap);
  if (!perPixelAlpha) {
    if (font.alpha == kOpaque) SDL_SetAlpha(bitmap, 0, kOpaque);
    else SDL_SetAlpha(bitmap, SDL_SRCALPHA, static_cast<Uint8>(font.alpha));
  }
  return perPixelAlpha;
}

// Takes the glyph cells and advances from the mark row; the number of mark runs (95 when good).
int ReadGlyphTables(scInternalFont& font, SDL_Surface* bitmap) {
  MarkTables tables;
  const int runs = ScanMarkRow(bitmap, tables);
  if (runs != kMarkRuns) return runs;
  font.markCentres = tables.centres;
  font.advances = tables.advances;
  font.markCentres[kMarkRuns] = bitmap->w;
  font.characterLimit = kCharacterLimit;
  font.glyphHeight = bitmap->h - 1;
  return runs;
}

// Keys the bitmap on its background colour (bottom-left pixel), paints the marks over with it
// and measures the space and the text cursor.
void KeyOnBackground(scInternalFont& font, SDL_Surface* bitmap, bool perPixelAlpha) {
  font.colorKey = static_cast<int>(CFontGetPixel(bitmap, 0, bitmap->h - 1));
  if (!perPixelAlpha) SDL_SetColorKey(bitmap, kColorKeyFlags, static_cast<Uint32>(font.colorKey));
  ReplaceMarksByBackground(bitmap, static_cast<Uint32>(font.colorKey));
  font.spaceWidth = SpaceWidthOf(font);
  font.cursorOffset = CursorOffsetOf(font, bitmap);
}

// Makes the prepared bitmap the font's own, in the display format; false when it cannot be converted.
bool AdoptBitmap(scInternalFont& font, SurfacePtr copy, bool perPixelAlpha) {
  SDL_Surface* bitmap = copy.release();
  if (!tsx::display::ConvertToDisplayFormat(bitmap, perPixelAlpha)) {
    SDL_FreeSurface(bitmap);
    return false;
  }
  if (perPixelAlpha && Tessarix.screen) ILogSystem.Msg(5, "%s", msg::kCreateAlphaPerPixel);
  font.surface.reset(bitmap);
  font.perPixelAlpha = perPixelAlpha;
  font.pixelBackup.Keep(bitmap);
  font.created = true;
  return true;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Makes an empty font and counts it.
Tessarix_CFont::Tessarix_CFont() : IInternal(new scInternalFont) { ++Tessarix.iNFonts; }

// Releases the bitmap and uncounts the font.
Tessarix_CFont::~Tessarix_CFont() {
  delete IInternal;
  IInternal = nullptr;
  --Tessarix.iNFonts;
}

// Makes the font from its own copy of a marked or unmarked bitmap; 96 when made.
Uint8 Tessarix_CFont::Create(SDL_Surface* surface) {
  scInternalFont& font = *IInternal;
  if (RefusesBitmap(font, surface)) return kUnusable;
  SurfacePtr copy(CopySurface(surface));
  if (!copy) return kUnusable;
  SDL_Surface* bitmap = copy.get();
  if (const int changes = MarkUnmarkedBitmap(bitmap); changes != kColumnChangesOfGoodBitmap)
    return CodeForColumnChanges(changes);
  const bool perPixelAlpha = ApplyFontAlpha(font, bitmap);
  if (const int runs = ReadGlyphTables(font, bitmap); runs != kMarkRuns) return static_cast<Uint8>(runs);
  KeyOnBackground(font, bitmap, perPixelAlpha);
  return AdoptBitmap(font, std::move(copy), perPixelAlpha) ? kCreated : kUnusable;
}

// Makes the font from a BMP file; 255 for a null path.
Uint8 Tessarix_CFont::Create(const char* file) {
  if (!file) return kUnusable;
  SurfacePtr loaded(SDL_LoadBMP(file));
  return Create(loaded.get());
}

// Checks that an unmarked bitmap can be marked: 0 when it can, else writes the bitmap with
// the marks it managed to place as "FontWithErrors.bmp" and returns a code.
Uint8 Tessarix_CFont::Test(SDL_Surface* surface) {
  if (!surface) return kUnusable;
  if (tsx::display::IsEightBit(surface)) {
    ILogSystem.Msg(2, "%s", msg::kTestEightBit);
    return kUnusable;
  }
  SurfacePtr copy(CopySurface(surface));
  if (!copy) return kUnusable;
  const int changes = CreateUpperMark(copy.get());
  if (changes == kColumnChangesOfGoodBitmap) return 0;
  SDL_SaveBMP_RW(copy.get(), SDL_RWFromFile(kErrorsBitmap, "wb"), 1);
  return CodeForColumnChanges(changes);
}

// Tests a BMP file as Test(surface) does; 255 when it cannot be loaded.
Uint8 Tessarix_CFont::Test(const char* file) {
  if (!file) return kUnusable;
  SurfacePtr loaded(SDL_LoadBMP(file));
  if (!loaded) return kUnusable;
  return Test(loaded.get());
}

// Loads the font from the "FONT" block of that name; 1 loaded, 0 not.
int Tessarix_CFont::Load(const char* package, const char* name) {
  scInternalFont& font = *IInternal;
  if (!package || !name) return 0;
  if (font.created) {
    ILogSystem.Msg(2, msg::kLoadExists, package, name);
    return 0;
  }
  if (!IStuffDPF) return 0;
  tsx::package::OpenPackage handle(IStuffDPF->Open(package));
  if (!handle.Ok()) return 0;
  tsx::package::LoadedBlock block;
  // A name that does not fit a block name cannot be in a package.
  if (std::strlen(name) >= scInternalFont::kNameSize || !block.Load(handle, kBlockType, name)) {
    ILogSystem.Msg(2, msg::kLoadNotFound, package, name);
    return 0;
  }
  tsx::pixelformat::Record format;
  SurfacePtr stored(tsx::pixelformat::TrueColourSurfaceFromBlock(block.Data(), block.Size(), kBlockRecord,
                                                                 tsx::pixelformat::kImageHeaderSize, format));
  if (!stored) {
    ILogSystem.Msg(2, msg::kLoadDamaged, package, name);
    return 0;
  }
  font.alpha = format.alpha;
  const Uint8 result = Create(stored.get());
  if (!font.created) {
    ILogSystem.Msg(2, msg::kLoadInternal, package, name, result);
    return 0;
  }
  std::strcpy(font.name, name);
  return 1;
}

// Saves the font as a "FONT" block of that name; 1 saved, 0 not.
int Tessarix_CFont::Save(const char* package, const char* name) {
  scInternalFont& font = *IInternal;
  if (!font.created || !package || !name) return 0;
  SurfacePtr copy(CopySurface(font.surface.get()));
  if (!copy) return 0;
  tsx::package::OpenPackage handle(tsx::package::OpenOrCreate(package));
  if (!handle.Ok()) return 0;
  const std::size_t size = tsx::pixelformat::kImageHeaderSize + tsx::pixelformat::PixelAreaSize(copy.get());
  std::unique_ptr<Uint8[]> block(new (std::nothrow) Uint8[size]);
  if (!block) return 0;
  tsx::pixelformat::PackImageHeader(copy.get(), block.get());
  tsx::pixelformat::CopyPixelArea(copy.get(), block.get() + tsx::pixelformat::kImageHeaderSize);
  return tsx::package::AddBlock(handle, name, kBlockType, block.get(), size) != 0 ? 1 : 0;
}

// Draws a text with its left edge at x and its glyphs' top at y, clipped when asked.
void Tessarix_CFont::PutString(SDL_Surface* destination, int x, int y, const char* text, SDL_Rect* clip) {
  scInternalFont& font = *IInternal;
  if (!font.created || !destination || !text) return;
  Pen pen = x;
  for (const char* character = text; *character; ++character) {
    if (*character == ' ') {
      pen += font.spaceWidth;
      continue;
    }
    if (*character < kFirstGlyph || *character > kLastGlyph) continue;
    const int glyph = *character - kFirstGlyph;
    DrawCell(font, destination, glyph, CellLeftFor(font, glyph, pen), y, clip);
    pen += font.advances[glyph];
  }
}

// Draws a text with a '|' cursor before character index when show is set.
void Tessarix_CFont::PutStringWithCursor(SDL_Surface* destination, int x, int y, const char* text, int index,
                                         SDL_Rect* clip, Uint8 show) {
  scInternalFont& font = *IInternal;
  if (!font.created || !destination || !text) return;
  if (show && font.characterLimit > kCursorNeedsLimitAbove) {
    Pen cursorX = x;
    for (int i = 0; i < index && text[i]; ++i) cursorX += AdvanceOf(font, text[i]);
    const Pen cellLeft = CellLeftFor(font, kCursorGlyph, cursorX - font.cursorOffset) + kCursorNudge;
    DrawCell(font, destination, kCursorGlyph, cellLeft, y, clip, CursorCover::kAnywhere);
  }
  PutString(destination, x, y, text, clip);
}

// Draws a text centred across the destination.
void Tessarix_CFont::PutStringXCenter(SDL_Surface* destination, int y, const char* text, SDL_Rect* clip) {
  if (!IInternal->created || !destination) return;
  PutString(destination, destination->w / 2 - StringWidth(text) / 2, y, text, clip);
}

// Draws a text centred down the destination.
void Tessarix_CFont::PutStringYCenter(SDL_Surface* destination, int x, const char* text, SDL_Rect* clip) {
  if (!IInternal->created || !destination || !text) return;
  PutString(destination, x, destination->h / 2 - IInternal->surface->h / 2, text, clip);
}

// Width in pixels of a text (its first 255 characters).
int Tessarix_CFont::StringWidth(const char* text) {
  if (!IInternal->created || !text) return 0;
  int width = 0;
  for (int i = 0; i < kWidthCountLimit && text[i]; ++i) width += AdvanceOf(*IInternal, text[i]);
  return width;
}

// The character index where a text cursor stands for a click at that pixel offset.
int Tessarix_CFont::SetCursorAt(const char* text, int offset) {
  if (!IInternal->created || !text || offset <= 0) return 0;
  int before = 0;
  int index = 0;
  for (; text[index]; ++index) {
    const int after = before + AdvanceOf(*IInternal, text[index]);
    if (offset < (before + after) / 2) return index;
    before = after;
  }
  return index;
}

// Sets the per-surface alpha (255 opaque); ignored by bitmaps with an alpha channel.
void Tessarix_CFont::SetAlpha(int alpha) {
  scInternalFont& font = *IInternal;
  if (!font.created) return;
  font.alpha = std::clamp(alpha, 0, int{kOpaque});
  if (font.perPixelAlpha) return;
  SDL_Surface* surface = font.surface.release();
  if (font.alpha == kOpaque) SDL_SetAlpha(surface, 0, 0);
  else SDL_SetAlpha(surface, SDL_SRCALPHA, static_cast<Uint8>(font.alpha));
  tsx::display::ConvertToDisplayFormat(surface, false);
  font.surface.reset(surface);
}

// The per-surface alpha; 0 when empty.
int Tessarix_CFont::GetAlpha() { return IInternal->created ? IInternal->alpha : 0; }

// The font's bitmap, still owned by the font; null when empty.
SDL_Surface* Tessarix_CFont::GetSurface() { return IInternal->created ? IInternal->surface.get() : nullptr; }

// Writes a description of the font to the log.
void Tessarix_CFont::Info() {
  const scInternalFont& font = *IInternal;
  if (!font.created) return;
  const SDL_Surface* surface = font.surface.get();
  ILogSystem.Msg(2, msg::kInfoTitle, font.name);
  ILogSystem.Msg(2, msg::kInfoSurface, surface->pitch * surface->h / kBytesPerKilobyte,
                 tsx::display::MemoryPlace(surface));
  ILogSystem.Msg(2, msg::kInfoSize, surface->w, surface->h, surface->format->BitsPerPixel);
  ILogSystem.Msg(2, msg::kInfoAlpha, surface->format->alpha, static_cast<int>(surface->format->colorkey),
                 (surface->flags & SDL_SRCALPHA) ? "On" : "Off");
  ILogSystem.Msg(2, "%s", msg::kInfoEnd);
}
