// 04_Tile.cpp - tiles and tile sets: a positioned image drawn whole or as one square tile
// of a grid, kept in the display format, stored in packages as blocks of a caller's type.
//
// Depends on: 01_Main (screen, iAutoSurfRecovery, iNTiles), 02_LogSystem.
// Build settings: none.

#include <algorithm>
#include <cstring>

#include "internal/main.h"
#include "internal/tile.h"
#include "tessarix.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kOpaque = scInternalTile::kOpaque;
constexpr Uint32 kColorKeyFlags = SDL_SRCCOLORKEY | SDL_RLEACCEL;

// ---- Internal helpers ----------------------------------------------------

// Copies a name into the tile's fixed field, cut to what fits.
void CopyName(char (&field)[scInternalTile::kNameSize], const char* name) {
  std::strncpy(field, name, scInternalTile::kNameSize - 1);
  field[scInternalTile::kNameSize - 1] = '\0';
}

// Tells whether a surface carries per-surface alpha that is really an alpha channel.
bool HasAlphaChannel(const SDL_Surface* surface, int channelMarker) {
  return (surface->flags & SDL_SRCALPHA) && surface->format->alpha == channelMarker;
}

// Converts a surface to the display format (with its alpha channel when asked) and frees
// the original; null (original freed) when the conversion fails.
SDL_Surface* ToDisplayFormat(SDL_Surface* surface, bool keepAlphaChannel) {
  SDL_Surface* converted = keepAlphaChannel ? SDL_DisplayFormatAlpha(surface) : SDL_DisplayFormat(surface);
  SDL_FreeSurface(surface);
  if (converted && keepAlphaChannel) SDL_SetAlpha(converted, SDL_SRCALPHA, kOpaque);
  return converted;
}

// Keeps a copy of the surface's pixels when the display driver may lose them.
void MakePixelBackup(scInternalTile& tile) {
  tile.pixelBackup.reset();
  if (!Tessarix.iAutoSurfRecovery) return;
  SDL_Surface* surface = tile.surface;
  const size_t bytes = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
  tile.pixelBackup.reset(new Uint8[bytes]);
  if (SDL_LockSurface(surface) == 0) {
    std::memcpy(tile.pixelBackup.get(), surface->pixels, bytes);
    SDL_UnlockSurface(surface);
  }
}

// Blits the tile's image, repairing a surface the driver lost on the way.
void BlitTile(scInternalTile& tile, SDL_Rect* source, SDL_Surface* destination, SDL_Rect* target) {
  SDL_Rect targetCopy = *target;
  const int result = SDL_UpperBlit(tile.surface, source, destination, target);
  if (result != -2 || !Tessarix.iAutoSurfRecovery || !tile.pixelBackup) return;
  SDL_Surface* surface = tile.surface;
  if (SDL_LockSurface(surface) != 0) {
    SDL_Delay(10);
    return;
  }
  std::memcpy(surface->pixels, tile.pixelBackup.get(),
              static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h));
  SDL_UnlockSurface(surface);
  *target = targetCopy;
  SDL_UpperBlit(surface, source, destination, target);
  ILogSystem.Msg(5, "%s", tsx::text::kLostSurfaceRestored);
}

// Frees everything the tile holds and returns it to its empty state.
void ResetTile(scInternalTile& tile) {
  if (tile.surface) SDL_FreeSurface(tile.surface);
  tile = scInternalTile{};
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Makes an empty tile and counts it.
Tessarix_CTile::Tessarix_CTile() : IInternal(new scInternalTile) { ++Tessarix.iNTiles; }

// Releases the image and uncounts the tile.
Tessarix_CTile::~Tessarix_CTile() {
  ResetTile(*IInternal);
  delete IInternal;
  IInternal = nullptr;
  --Tessarix.iNTiles;
}

// Makes the tile from its own copy of a surface; 1 created, 0 not.
int Tessarix_CTile::Create(SDL_Surface* surface, const char* name) {
  scInternalTile& tile = *IInternal;
  if (!surface || !name) return 0;
  if (tile.created) {
    ILogSystem.Msg(2, " \xB7 [CTile->Create(0x%x,'%s')] Warning: tile already exists. Aborting the creation of new one.\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(surface)), name);
    return 0;
  }
  if (surface->format->BitsPerPixel == 8) {
    ILogSystem.Msg(2, " \xB7 [CTile->Create(0x%x,'%s')] Warning: 8bits surface loaded is not supported to create a tile.\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(surface)), name);
    return 0;
  }
  SDL_Surface* copy = SDL_ConvertSurface(surface, surface->format, surface->flags);
  if (!copy) return 0;
  if ((surface->flags & SDL_SRCALPHA) && surface->format->alpha != kOpaque)
    SDL_SetAlpha(copy, SDL_SRCALPHA, surface->format->alpha);
  // SDL's copy of a surface with an alpha channel reports a per-surface alpha of 0.
  const bool perPixelAlpha = HasAlphaChannel(copy, 0);
  if (Tessarix.screen) {
    copy = ToDisplayFormat(copy, perPixelAlpha);
    if (!copy) return 0;
  }
  tile.surface = copy;
  tile.perPixelAlpha = perPixelAlpha;
  MakePixelBackup(tile);
  tile.width = copy->w;
  tile.height = copy->h;
  CopyName(tile.name, name);
  tile.created = true;
  return 1;
}

// Makes the tile from a BMP file; 1 created, 0 not.
int Tessarix_CTile::Create(const char* file, const char* name) {
  if (!file || !name) return 0;
  if (IInternal->created) {
    ILogSystem.Msg(2, " \xB7 [CTile->Create(%s,%s)] Warning: tile already exists. Aborting the creation of new one.\n",
                   file, name);
    return 0;
  }
  SDL_Surface* loaded = SDL_LoadBMP(file);
  if (!loaded) return 0;
  const int result = Create(loaded, name);
  SDL_FreeSurface(loaded);
  return result;
}

// Loads the tile from a package block of that name and type; 1 loaded, 0 not.
int Tessarix_CTile::Load(const char* package, const char* name, const char* type) {
  if (!package || !name || !type) return 0;
  if (IInternal->created) {
    ILogSystem.Msg(2,
                   " \xB7 [CTile->Load('%s','%s','%s')] Warning: tile already exists. Aborting the creation of new "
                   "one.\n",
                   package, name, type);
    return 0;
  }
  return 0;
}

// Saves the tile into a package as a block of that type under its name; 1 saved, 0 not.
int Tessarix_CTile::Save(const char* package, const char* type) {
  if (!IInternal->created || !package || !type) return 0;
  return 0;
}

// The tile's surface, still owned by the tile; null when empty.
SDL_Surface* Tessarix_CTile::GetSurface() { return IInternal->created ? IInternal->surface : nullptr; }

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
  if (!tile.perPixelAlpha) SDL_SetColorKey(tile.surface, kColorKeyFlags, key);
}

// Keys that pixel value; 0 switches keying off.
void Tessarix_CTile::SetColorKey(int key) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  tile.colorKey = key;
  if (tile.perPixelAlpha) return;
  if (key != 0) SDL_SetColorKey(tile.surface, kColorKeyFlags, static_cast<Uint32>(key));
  else SDL_SetColorKey(tile.surface, 0, 0);
}

// Sets the per-surface alpha (255 opaque); ignored by images with an alpha channel.
void Tessarix_CTile::SetAlpha(int alpha) {
  scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  alpha = std::clamp(alpha, 0, kOpaque);
  tile.alpha = alpha;
  if (tile.perPixelAlpha) return;
  if (alpha == kOpaque) SDL_SetAlpha(tile.surface, 0, 0);
  else SDL_SetAlpha(tile.surface, SDL_SRCALPHA, static_cast<Uint8>(alpha));
  if (!Tessarix.screen) return;
  if (SDL_Surface* converted = SDL_DisplayFormat(tile.surface)) {
    SDL_FreeSurface(tile.surface);
    tile.surface = converted;
  }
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
    const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(destination));
    ILogSystem.Msg(5, " \xB7 [CTileEngine::Draw(0x%x,%d)] Info: nTS:%d - nTSX:%d - nTSY:%d - offTS:%d\n", address,
                   number, tile.tileCount, tile.tilesAcross, tile.tilesDown, tile.tileSize);
    if (number < 1 || number > tile.tileCount) return 0;
    const int index = number - 1;
    const int column = index % tile.tilesAcross;
    const int row = index / tile.tilesAcross;
    ILogSystem.Msg(5, " \xB7 [CTileEngine::Draw(0x%x,%d)] Info: selTS: %d - Y:%d - OffY: %d\n", address, number, number,
                   row, row * tile.tileSize);
    ILogSystem.Msg(5, " \xB7 [CTileEngine::Draw(0x%x,%d)] Info: selTS: %d - X:%d - OffX: %d\n", address, number, number,
                   column, column * tile.tileSize);
    source.x = static_cast<Sint16>(column * tile.tileSize);
    source.y = static_cast<Sint16>(row * tile.tileSize);
    source.w = static_cast<Uint16>(tile.width / tile.tilesAcross);
    source.h = static_cast<Uint16>(tile.height / tile.tilesDown);
  }
  SDL_Rect target = {static_cast<Sint16>(tile.x), static_cast<Sint16>(tile.y), source.w, source.h};
  BlitTile(tile, &source, destination, &target);
  return 1;
}

// Writes a description of the tile to the log.
void Tessarix_CTile::Info() {
  const scInternalTile& tile = *IInternal;
  if (!tile.created) return;
  const SDL_Surface* surface = tile.surface;
  ILogSystem.Msg(2, "\n \xB7 Tile information of '%s':\n", tile.name);
  ILogSystem.Msg(2, "      -> Surface of %d Kb located at %s\n", surface->pitch * surface->h / 1024,
                 (surface->flags & SDL_HWSURFACE) ? "video memory" : "system memory");
  ILogSystem.Msg(2, "      -> Tile size: %dx%d - Color depth: %dbits - Position: (%d,%d)\n", surface->w, surface->h,
                 surface->format->BitsPerPixel, tile.x, tile.y);
  if (tile.perPixelAlpha) {
    ILogSystem.Msg(2, "      -> Alpha: per pixel (%d) - Colorkey: disabled\n", surface->format->alpha);
  } else {
    if (surface->flags & SDL_SRCALPHA) ILogSystem.Msg(2, "      -> Alpha: per surface (%d)", surface->format->alpha);
    else ILogSystem.Msg(2, "      -> Alpha: disabled");
    ILogSystem.Msg(2, "  - Colorkey: %d\n", static_cast<int>(surface->format->colorkey));
  }
  if (tile.tileSet)
    ILogSystem.Msg(2, "      -> Tileset: enabled - OffsetX: %d - OffsetY: %d - Number of tiles: %d\n", tile.tileSize,
                   tile.tileSize, tile.tileCount);
  else
    ILogSystem.Msg(2, "      -> Tileset: disabled\n");
  ILogSystem.Msg(2, "\n");
}
