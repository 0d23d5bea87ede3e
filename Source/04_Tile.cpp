// 04_Tile.cpp - tiles and tile sets: a positioned image drawn whole or as one square tile
// of a grid, kept in the display format, stored in packages as blocks of a caller's type.
//
// Depends on: 01_Main (screen, iAutoSurfRecovery, iNTiles), 02_LogSystem, 03_Packages
// (IStuffDPF), 03_ImageFormat (pixel format record, display format, lost-surface repair),
// 06_Cursor (cursor cooperation around drawing).
// Build settings: none.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "internal/cursor_guard.h"
#include "internal/display_format.h"
#include "internal/little_endian.h"
#include "internal/package_access.h"
#include "internal/pixel_format.h"
#include "internal/surface_recovery.h"
#include "internal/tile.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"
#include "tessarix/tile.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::display::AddressForLog;
using tsx::display::kOpaque;
constexpr Uint32 kColorKeyFlags = SDL_SRCCOLORKEY | SDL_RLEACCEL;

// The tile block: six little-endian integers, the pixel format record, the pixel rows.
constexpr std::size_t kBlockWidth = 0;
constexpr std::size_t kBlockHeight = 4;
constexpr std::size_t kBlockPositionX = 8;
constexpr std::size_t kBlockPositionY = 12;
constexpr std::size_t kBlockTileSetFlag = 16;
constexpr std::size_t kBlockTileSize = 20;
constexpr std::size_t kBlockRecord = 24;
constexpr std::size_t kBlockPixels = 64;
constexpr int kBytesPerKilobyte = 1024;

// What this file writes to the log.
namespace msg {
constexpr char kCreateExists[] =
    " \xB7 [CTile->Create(0x%x,'%s')] Warning: tile already exists. Aborting the creation of new one.\n";
constexpr char kCreateEightBit[] =
    " \xB7 [CTile->Create(0x%x,'%s')] Warning: 8bits surface loaded is not supported to create a tile.\n";
constexpr char kCreateFileExists[] =
    " \xB7 [CTile->Create(%s,%s)] Warning: tile already exists. Aborting the creation of new one.\n";
constexpr char kLoadExists[] =
    " \xB7 [CTile->Load('%s','%s','%s')] Warning: tile already exists. Aborting the creation of new one.\n";
constexpr char kLoadDamaged[] = " \xB7 [CTile->Load('%s','%s','%s')] Error: the tile block is damaged.\n";
constexpr char kLoadAlphaPerPixel[] =
    " \xB7 [CTile->Load('%s','%s')] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n";
constexpr char kDrawTileSet[] = " \xB7 [CTileEngine::Draw(0x%x,%d)] Info: nTS:%d - nTSX:%d - nTSY:%d - offTS:%d\n";
constexpr char kDrawRow[] = " \xB7 [CTileEngine::Draw(0x%x,%d)] Info: selTS: %d - Y:%d - OffY: %d\n";
constexpr char kDrawColumn[] = " \xB7 [CTileEngine::Draw(0x%x,%d)] Info: selTS: %d - X:%d - OffX: %d\n";
constexpr char kInfoTitle[] = "\n \xB7 Tile information of '%s':\n";
constexpr char kInfoSurface[] = "      -> Surface of %d Kb located at %s\n";
constexpr char kInfoSize[] = "      -> Tile size: %dx%d - Color depth: %dbits - Position: (%d,%d)\n";
constexpr tsx::display::AlphaReportLines kInfoAlpha = {"      -> Alpha: per pixel (%d) - Colorkey: disabled\n",
                                                       "      -> Alpha: per surface (%d)", "      -> Alpha: disabled",
                                                       "  - Colorkey: %d\n"};
constexpr char kInfoTileSet[] = "      -> Tileset: enabled - OffsetX: %d - OffsetY: %d - Number of tiles: %d\n";
constexpr char kInfoNoTileSet[] = "      -> Tileset: disabled\n";
constexpr char kInfoEnd[] = "\n";
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// Copies a name into the tile's fixed field, cut to what fits.
void CopyName(char (&field)[scInternalTile::kNameSize], const char* name) {
  std::strncpy(field, name, scInternalTile::kNameSize - 1);
  field[scInternalTile::kNameSize - 1] = '\0';
}

// A signed 32-bit field of a tile block.
int BlockInt(const Uint8* block, std::size_t offset) {
  return static_cast<int>(tsx::le::Get32(block + offset));
}

// True when a position can be an SDL_Rect coordinate.
bool FitsRectCoordinate(int value) { return value >= INT16_MIN && value <= INT16_MAX; }

// Makes image (which the tile now owns) the tile's surface in the display format, with
// its pixel backup; false (image freed) when the conversion fails.
bool AdoptImage(scInternalTile& tile, SDL_Surface* image, bool perPixelAlpha) {
  if (!tsx::display::ConvertToDisplayFormat(image, perPixelAlpha)) {
    SDL_FreeSurface(image);
    return false;
  }
  tile.surface.reset(image);
  tile.perPixelAlpha = perPixelAlpha;
  tile.pixelBackup.Keep(image);
  tile.width = image->w;
  tile.height = image->h;
  return true;
}

// Takes over keying, position and name from a tile block whose image the tile now holds.
void AdoptBlockFields(scInternalTile& tile, const Uint8* block, const tsx::pixelformat::Record& format,
                      const char* name) {
  tile.alpha = format.alpha;
  tile.colorKey = static_cast<int>(format.colorKey);
  tile.x = BlockInt(block, kBlockPositionX);
  tile.y = BlockInt(block, kBlockPositionY);
  CopyName(tile.name, name);
  tile.created = true;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Makes an empty tile and counts it.
Tessarix_CTile::Tessarix_CTile() : IInternal(new scInternalTile) { ++Tessarix.iNTiles; }

// Releases the image and uncounts the tile.
Tessarix_CTile::~Tessarix_CTile() {
  delete IInternal;
  IInternal = nullptr;
  --Tessarix.iNTiles;
}

// Makes the tile from its own copy of a surface (the caller keeps its surface); 1 created.
int Tessarix_CTile::Create(SDL_Surface* surface, const char* name) {
  scInternalTile& tile = *IInternal;
  if (!surface || !name) return 0;
  if (tile.created) {
    ILogSystem.Msg(2, msg::kCreateExists, AddressForLog(surface), name);
    return 0;
  }
  if (tsx::display::IsEightBit(surface)) {
    ILogSystem.Msg(2, msg::kCreateEightBit, AddressForLog(surface), name);
    return 0;
  }
  SDL_Surface* copy = tsx::display::MakeOwnCopy(surface);
  if (!copy || !AdoptImage(tile, copy, tsx::display::CopyHasAlphaChannel(copy))) return 0;
  CopyName(tile.name, name);
  tile.created = true;
  return 1;
}

// Makes the tile from a BMP file; 1 created, 0 not.
int Tessarix_CTile::Create(const char* file, const char* name) {
  if (!file || !name) return 0;
  if (IInternal->created) {
    ILogSystem.Msg(2, msg::kCreateFileExists, file, name);
    return 0;
  }
  tsx::display::SurfacePtr loaded(SDL_LoadBMP(file));
  if (!loaded) return 0;
  return Create(loaded.get(), name);
}

// Loads the tile from the package block of that name and type; 1 loaded, 0 not.
int Tessarix_CTile::Load(const char* package, const char* name, const char* type) {
  scInternalTile& tile = *IInternal;
  if (!package || !name || !type) return 0;
  if (tile.created) {
    ILogSystem.Msg(2, msg::kLoadExists, package, name, type);
    return 0;
  }
  // A name that does not fit a block name cannot be in a package.
  if (std::strlen(name) >= scInternalTile::kNameSize || !IStuffDPF) return 0;
  tsx::package::OpenPackage handle(IStuffDPF->Open(package));
  tsx::package::LoadedBlock block;
  if (!handle.Ok() || !block.Load(handle, type, name)) return 0;

  tsx::pixelformat::Record format;
  SDL_Surface* image = tsx::pixelformat::TrueColourSurfaceFromBlock(block.Data(), block.Size(), kBlockRecord,
                                                                     kBlockPixels, format);
  if (!image) {
    ILogSystem.Msg(2, msg::kLoadDamaged, package, name, type);
    return 0;
  }
  const bool perPixelAlpha = tsx::display::HasAlphaPerPixel(image);
  if (!perPixelAlpha) tsx::display::ApplyKeyAndAlpha(image, format.colorKey, format.alpha);
  if (!AdoptImage(tile, image, perPixelAlpha)) return 0;
  if (perPixelAlpha && Tessarix.screen) ILogSystem.Msg(5, msg::kLoadAlphaPerPixel, package, name);
  AdoptBlockFields(tile, block.Data(), format, name);
  const int tileSetFlag = BlockInt(block.Data(), kBlockTileSetFlag);
  const int tileSize = BlockInt(block.Data(), kBlockTileSize);
  if (tileSetFlag != 0 && tileSize != 0) SetTileSet(tileSetFlag, tileSize);
  else SetTileSet(0, 0);
  return 1;
}

// Saves the tile into a package as a block of that type under its name; 1 saved, 0 not.
int Tessarix_CTile::Save(const char* package, const char* type) {
  scInternalTile& tile = *IInternal;
  if (!tile.created || !package || !type) return 0;
  tsx::package::OpenPackage handle(tsx::package::OpenOrCreate(package));
  if (!handle.Ok()) return 0;
  SDL_Surface* surface = tile.surface.get();
  const std::size_t size = kBlockPixels + tsx::pixelformat::PixelAreaSize(surface);
  std::unique_ptr<Uint8[]> block(new (std::nothrow) Uint8[size]);
  if (!block) return 0;
  tsx::le::Put32(block.get() + kBlockWidth, static_cast<Uint32>(tile.width));
  tsx::le::Put32(block.get() + kBlockHeight, static_cast<Uint32>(tile.height));
  tsx::le::Put32(block.get() + kBlockPositionX, static_cast<Uint32>(tile.x));
  tsx::le::Put32(block.get() + kBlockPositionY, static_cast<Uint32>(tile.y));
  tsx::le::Put32(block.get() + kBlockTileSetFlag, tile.tileSet ? 1 : 0);
  tsx::le::Put32(block.get() + kBlockTileSize, static_cast<Uint32>(tile.tileSet ? tile.tileSize : 0));
  tsx::pixelformat::Pack(surface, block.get() + kBlockRecord);
  tsx::pixelformat::CopyPixelArea(surface, block.get() + kBlockPixels);
  return tsx::package::AddBlock(handle, tile.name, type, block.get(), size) != 0 ? 1 : 0;
}

// The tile's surface, still owned by the tile; null when empty.
SDL_Surface* Tessarix_CTile::GetSurface() { return IInternal->created ? IInternal->surface.get() : nullptr; }

// The tile's name; null when empty.
const char* Tessarix_CTile::GetName() { return IInternal->created ? IInternal->name : nullptr; }

// Width of the whole image; 0 when empty.
int Tessarix_CTile::GetSizeX() { return IInternal->created ? IInternal->width : 0; }

// Height of the whole image; 0 when empty.
int Tessarix_CTile::GetSizeY() { return IInternal->created ? IInternal->height : 0; }

// Horizontal position; 0 when empty.
int Tessarix_CTile::GetPosX() { return IInternal->created ? IInternal->x : 0; }

// Vertical position; 0 when empty.
int Tessarix_CTile::GetPosY() { return IInternal->created ? IInternal->y : 0; }

// Side of one tile of a tile set; 0 when the tile is not a tile set.
int Tessarix_CTile::GetOffset() { return IInternal->created && IInternal->tileSet ? IInternal->tileSize : 0; }

// Moves the tile to where Draw will put its top-left corner.
void Tessarix_CTile::SetPosition(int x, int y) {
  if (!IInternal->created) return;
  IInternal->x = x;
  IInternal->y = y;
}

// Keys the colour given by its components, even black.
void Tessarix_CTile::SetColorKey(char red, char green, char blue) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  const Uint32 key = SDL_MapRGB(tile.surface->format, static_cast<Uint8>(red), static_cast<Uint8>(green),
                                static_cast<Uint8>(blue));
  tile.colorKey = static_cast<int>(key);
  if (!tile.perPixelAlpha) SDL_SetColorKey(tile.surface.get(), kColorKeyFlags, key);
}

// Keys that pixel value; 0 switches keying off.
void Tessarix_CTile::SetColorKey(int key) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  tile.colorKey = key;
  if (tile.perPixelAlpha) return;
  if (key != 0) SDL_SetColorKey(tile.surface.get(), kColorKeyFlags, static_cast<Uint32>(key));
  else SDL_SetColorKey(tile.surface.get(), 0, 0);
}

// Sets the per-surface alpha (255 opaque); ignored by images with an alpha channel.
void Tessarix_CTile::SetAlpha(int alpha) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  alpha = std::clamp(alpha, 0, int{kOpaque});
  tile.alpha = alpha;
  if (tile.perPixelAlpha) return;
  if (alpha == kOpaque) SDL_SetAlpha(tile.surface.get(), 0, 0);
  else SDL_SetAlpha(tile.surface.get(), SDL_SRCALPHA, static_cast<Uint8>(alpha));
  SDL_Surface* surface = tile.surface.release();
  tsx::display::ConvertToDisplayFormat(surface, false);
  tile.surface.reset(surface);
}

// Declares the image a grid of square tiles of that size (enable 0 undoes it); 1 when it is one.
int Tessarix_CTile::SetTileSet(int enable, int size) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return 0;
  if (enable == 0) {
    tile.tileSet = false;
    tile.tilesAcross = tile.tilesDown = tile.tileCount = tile.tileSize = 0;
    return 0;
  }
  if (size <= 0 || tile.width % size != 0 || tile.height % size != 0) return 0;
  tile.tilesAcross = tile.width / size;
  tile.tilesDown = tile.height / size;
  tile.tileCount = tile.tilesAcross * tile.tilesDown;
  tile.tileSize = size;
  tile.tileSet = true;
  return 1;
}

// Draws the image, or tile number (from 1) of a tile set, at the tile's position; 1 drawn.
int Tessarix_CTile::Draw(SDL_Surface* destination, int number) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return 0;
  if (!destination) destination = Tessarix.screen;
  if (!destination) return 0;
  SDL_Rect source = {0, 0, static_cast<Uint16>(tile.width), static_cast<Uint16>(tile.height)};
  if (tile.tileSet) {
    const unsigned address = AddressForLog(destination);
    ILogSystem.Msg(5, msg::kDrawTileSet, address, number, tile.tileCount, tile.tilesAcross, tile.tilesDown,
                   tile.tileSize);
    if (number < 1 || number > tile.tileCount) return 0;
    const int index = number - 1;
    const int column = index % tile.tilesAcross;
    const int row = index / tile.tilesAcross;
    ILogSystem.Msg(5, msg::kDrawRow, address, number, number, row, row * tile.tileSize);
    ILogSystem.Msg(5, msg::kDrawColumn, address, number, number, column, column * tile.tileSize);
    source.x = static_cast<Sint16>(column * tile.tileSize);
    source.y = static_cast<Sint16>(row * tile.tileSize);
    source.w = static_cast<Uint16>(tile.width / tile.tilesAcross);
    source.h = static_cast<Uint16>(tile.height / tile.tilesDown);
  }
  // SDL places rectangles with 16-bit coordinates; a tile beyond them lies off every surface.
  if (!FitsRectCoordinate(tile.x) || !FitsRectCoordinate(tile.y)) return 1;
  SDL_Rect target = {static_cast<Sint16>(tile.x), static_cast<Sint16>(tile.y), source.w, source.h};
  tsx::CursorGuard guard(destination, &target);
  tsx::recovery::Blit(tile.surface.get(), &source, destination, &target, tile.pixelBackup);
  return 1;
}

// Writes a description of the tile to the log.
void Tessarix_CTile::Info() {
  const scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  const SDL_Surface* surface = tile.surface.get();
  ILogSystem.Msg(2, msg::kInfoTitle, tile.name);
  ILogSystem.Msg(2, msg::kInfoSurface, surface->pitch * surface->h / kBytesPerKilobyte,
                 tsx::display::MemoryPlace(surface));
  ILogSystem.Msg(2, msg::kInfoSize, surface->w, surface->h, surface->format->BitsPerPixel, tile.x, tile.y);
  tsx::display::LogAlphaAndColorKey(surface, tile.perPixelAlpha, msg::kInfoAlpha);
  if (tile.tileSet)
    ILogSystem.Msg(2, msg::kInfoTileSet, tile.tileSize, tile.tileSize, tile.tileCount);
  else
    ILogSystem.Msg(2, "%s", msg::kInfoNoTileSet);
  ILogSystem.Msg(2, "%s", msg::kInfoEnd);
}
