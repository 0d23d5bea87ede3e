// display_format.h - the image holder's rules: own copy, 8-bit refusal, colour key and
// alpha conventions, and conversion to the screen's format.
//
// Usage (a holder creating its image from a caller's surface):
//   if (tsx::display::IsEightBit(source)) { /* log the holder's warning */ return 0; }
//   SDL_Surface* copy = tsx::display::MakeOwnCopy(source);       // null on failure
//   bool perPixel = /* the holder's own rule, e.g. tsx::display::HasAlphaPerPixel(copy) */;
//   if (!tsx::display::ConvertToDisplayFormat(copy, perPixel)) { SDL_FreeSurface(copy); return 0; }
// ConvertToDisplayFormat does nothing (and succeeds) while no screen exists.
// SurfacePtr owns a surface (frees it with SDL_FreeSurface); AddressForLog prints a pointer
// through the "0x%x" of the log messages.

#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <memory>

namespace tsx::display {

// Frees an SDL surface; lets a holder own one through SurfacePtr.
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A pointer as the 32-bit number that the "0x%x" of log messages prints.
inline unsigned int AddressForLog(const void* pointer) {
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(pointer));
}

inline constexpr Uint8 kOpaque = SDL_ALPHA_OPAQUE;  // per-surface alpha 255
inline constexpr Uint32 kNoColorKey = 0;           // colour key 0 = none

// True for a palette (8 bits per pixel) surface, which image holders refuse.
bool IsEightBit(const SDL_Surface* surface);

// True when the surface carries an alpha channel that SDL blends per pixel.
bool HasAlphaPerPixel(const SDL_Surface* surface);

// True when an image holder's own copy (MakeOwnCopy) of a surface carries an alpha
// channel to blend per pixel. Classic SDL gives such a copy a per-surface alpha of 0;
// sdl12-compat keeps the source's 255, which only a surface with an alpha mask can have here.
bool CopyHasAlphaChannel(const SDL_Surface* copy);

// An independent copy in the source's own format and flags, keeping colour key and a
// per-surface alpha other than 255. Null on failure.
SDL_Surface* MakeOwnCopy(SDL_Surface* source);

// Applies a stored colour key and per-surface alpha: 255 = opaque (alpha off), 0 key = no key.
void ApplyKeyAndAlpha(SDL_Surface* surface, Uint32 colorKey, Uint8 alpha);

// Where the surface's pixels live, in the words of the Info reports.
inline const char* MemoryPlace(const SDL_Surface* surface) {
  return (surface->flags & SDL_HWSURFACE) ? "video memory" : "system memory";
}

// The wording of the alpha and colour-key part of an image holder's Info report.
struct AlphaReportLines {
  const char* perPixel;    // %d: the per-surface alpha value
  const char* perSurface;  // %d: the alpha value, then the colour key when the line shows it
  const char* disabled;    // %d: the colour key when the line shows it
  const char* colorKey;    // logged after perSurface or disabled (%d: the colour key); null: none
};

// Logs at level 2 whether the surface blends per pixel, per surface or not at all, and its
// colour key, in the holder's wording.
void LogAlphaAndColorKey(const SDL_Surface* surface, bool alphaPerPixel, const AlphaReportLines& lines);

// SDL_DisplayFormat with the bits of each pixel that no colour mask covers cleared, as
// classic SDL 1.2 leaves them (sdl12-compat fills them with ones, which defeats a colour
// key and changes the values pixel reads return). Null on failure.
SDL_Surface* DisplayFormat(SDL_Surface* surface);

// Replaces surface by its display-format version once a screen exists (alphaPerPixel:
// through SDL_DisplayFormatAlpha with the per-surface alpha then set to 255), freeing the
// original. False for an 8-bit surface or a failed conversion; surface is then unchanged.
bool ConvertToDisplayFormat(SDL_Surface*& surface, bool alphaPerPixel);

}  // namespace tsx::display
