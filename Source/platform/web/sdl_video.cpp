// sdl_video.cpp - SDL 1.2 video surfaces over plain memory (see sdl_video.h).
//
// Depends on: SDL 1.2's headers only (records and flag values), no SDL code. Blits follow
// SDL 1.2's rules: a colour key drops matching source pixels unless the source has an
// alpha channel and SDL_SRCALPHA; SDL_SRCALPHA blends with the alpha channel, or without
// one with the per-surface alpha; between formats the channels are shifted, not scaled.

#include "platform/web/sdl_video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tsx::websdl {

namespace {

// ---- Types and constants -------------------------------------------------

constexpr Uint32 kKeptSettings = SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK;

// A pixel as its four channels.
struct Rgba {
  Uint32 r, g, b, a;
};

// ---- Internal helpers ----------------------------------------------------

// Shift and loss of one channel mask.
void DescribeMask(Uint32 mask, Uint8& shift, Uint8& loss) {
  shift = 0;
  loss = 8;
  if (!mask) return;
  while (!(mask & 1)) mask >>= 1, ++shift;
  while (mask & 1) mask >>= 1, --loss;
}

// The default masks SDL gives a depth when the caller gives none.
void DefaultMasks(int depth, Uint32& rmask, Uint32& gmask, Uint32& bmask) {
  if (depth == 15) rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;
  else if (depth == 16) rmask = 0xF800, gmask = 0x07E0, bmask = 0x001F;
  else if (depth > 16) rmask = 0xFF0000, gmask = 0x00FF00, bmask = 0x0000FF;
}

// A new pixel format record (with a palette for 8 bits).
SDL_PixelFormat* NewFormat(int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask) {
  auto* format = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
  format->BitsPerPixel = static_cast<Uint8>(depth);
  format->BytesPerPixel = static_cast<Uint8>((depth + 7) / 8);
  format->alpha = SDL_ALPHA_OPAQUE;
  if (depth <= 8) {
    format->palette = static_cast<SDL_Palette*>(std::calloc(1, sizeof(SDL_Palette)));
    format->palette->ncolors = 1 << depth;
    format->palette->colors = static_cast<SDL_Color*>(std::calloc(256, sizeof(SDL_Color)));
    format->Rloss = format->Gloss = format->Bloss = format->Aloss = 8;
    return format;
  }
  if (!rmask && !gmask && !bmask) DefaultMasks(depth, rmask, gmask, bmask);
  format->Rmask = rmask, format->Gmask = gmask, format->Bmask = bmask, format->Amask = amask;
  DescribeMask(rmask, format->Rshift, format->Rloss);
  DescribeMask(gmask, format->Gshift, format->Gloss);
  DescribeMask(bmask, format->Bshift, format->Bloss);
  DescribeMask(amask, format->Ashift, format->Aloss);
  return format;
}

// Frees a format record and its palette.
void FreeFormat(SDL_PixelFormat* format) {
  if (format->palette) std::free(format->palette->colors);
  std::free(format->palette);
  std::free(format);
}

// The raw value of the pixel at a byte address.
Uint32 ReadPixel(const Uint8* at, int bytes) {
  switch (bytes) {
    case 1: return *at;
    case 2: { Uint16 v; std::memcpy(&v, at, 2); return v; }
    case 3: return at[0] | at[1] << 8 | Uint32{at[2]} << 16;
    default: { Uint32 v; std::memcpy(&v, at, 4); return v; }
  }
}

// Stores a raw pixel value at a byte address.
void WritePixel(Uint8* at, int bytes, Uint32 value) {
  switch (bytes) {
    case 1: *at = static_cast<Uint8>(value); break;
    case 2: { const Uint16 v = static_cast<Uint16>(value); std::memcpy(at, &v, 2); break; }
    case 3: at[0] = static_cast<Uint8>(value), at[1] = static_cast<Uint8>(value >> 8), at[2] = static_cast<Uint8>(value >> 16); break;
    default: std::memcpy(at, &value, 4);
  }
}

// The channels of a raw value as blits see them: shifted up, low bits left zero.
Rgba Unpack(Uint32 pixel, const SDL_PixelFormat* f) {
  if (f->palette) {
    const SDL_Color& c = f->palette->colors[pixel & 0xFF];
    return {c.r, c.g, c.b, SDL_ALPHA_OPAQUE};
  }
  const Uint32 a = f->Amask ? ((pixel & f->Amask) >> f->Ashift) << f->Aloss : SDL_ALPHA_OPAQUE;
  return {((pixel & f->Rmask) >> f->Rshift) << f->Rloss, ((pixel & f->Gmask) >> f->Gshift) << f->Gloss,
          ((pixel & f->Bmask) >> f->Bshift) << f->Bloss, a};
}

// The palette entry closest to a colour.
Uint32 NearestColour(const SDL_Palette* palette, Uint32 r, Uint32 g, Uint32 b) {
  Uint32 best = 0, bestDistance = ~0u;
  for (int i = 0; i < palette->ncolors; ++i) {
    const SDL_Color& c = palette->colors[i];
    const int dr = c.r - int(r), dg = c.g - int(g), db = c.b - int(b);
    const Uint32 distance = Uint32(dr * dr + dg * dg + db * db);
    if (distance < bestDistance) best = Uint32(i), bestDistance = distance;
    if (!distance) break;
  }
  return best;
}

// The raw value of channels in a format (the alpha channel only where it has one).
Uint32 Pack(const Rgba& c, const SDL_PixelFormat* f) {
  if (f->palette) return NearestColour(f->palette, c.r, c.g, c.b);
  return (c.r >> f->Rloss) << f->Rshift | (c.g >> f->Gloss) << f->Gshift | (c.b >> f->Bloss) << f->Bshift |
         ((c.a >> f->Aloss) << f->Ashift & f->Amask);
}

// One channel blended toward the source by alpha.
Uint32 BlendChannel(Uint32 source, Uint32 target, Uint32 alpha) {
  return target + (((int(source) - int(target)) * int(alpha)) >> 8);
}

// True when both formats keep 8-bit colours in the same bytes, red and blue two bytes apart:
// SDL blends such pixels two channels at a time, borrows between them included.
bool PackedLanes(const SDL_PixelFormat* s, const SDL_PixelFormat* t) {
  const Uint32 lanes = s->Rmask | s->Bmask;
  return s->BytesPerPixel == 4 && t->BytesPerPixel == 4 && s->Gmask == 0xFF00 && t->Gmask == 0xFF00 &&
         lanes == 0xFF00FF && (t->Rmask | t->Bmask) == lanes && s->Rmask == t->Rmask;
}

// One pixel blended as SDL's 32-bit blenders do: red and blue together, then green.
Uint32 BlendPacked(Uint32 source, Uint32 target, Uint32 alpha, const SDL_PixelFormat* t) {
  if (alpha == 0) return target | (t->Amask ? 0 : ~(t->Rmask | t->Gmask | t->Bmask));
  if (alpha == SDL_ALPHA_OPAQUE) return (source & 0xFFFFFF) | (target & ~0xFFFFFFu);
  const Uint32 redBlue = (target & 0xFF00FF) + ((((source & 0xFF00FF) - (target & 0xFF00FF)) * alpha) >> 8);
  const Uint32 green = (target & 0xFF00) + ((((source & 0xFF00) - (target & 0xFF00)) * alpha) >> 8);
  const Uint32 spare = t->Amask ? (target & t->Amask) : ~(t->Rmask | t->Gmask | t->Bmask);
  return (redBlue & 0xFF00FF) | (green & 0xFF00) | spare;
}

// How a blit combines pixels.
enum class Mode { kCopy, kConvert, kBlendChannel, kBlendSurface };

// The mode SDL 1.2 picks for this pair of surfaces.
Mode BlitMode(const SDL_Surface* source, const SDL_Surface* target) {
  const SDL_PixelFormat* s = source->format;
  if (source->flags & SDL_SRCALPHA) {
    if (s->Amask) return Mode::kBlendChannel;
    if (s->alpha != SDL_ALPHA_OPAQUE) return Mode::kBlendSurface;
  }
  const SDL_PixelFormat* t = target->format;
  const bool same = s->BitsPerPixel == t->BitsPerPixel && s->Rmask == t->Rmask && s->Gmask == t->Gmask &&
                    s->Bmask == t->Bmask && s->Amask == t->Amask && !s->palette;
  return same ? Mode::kCopy : Mode::kConvert;
}

// The target's new raw value for one source pixel.
Uint32 CombinePixel(Mode mode, Uint32 sourcePixel, Uint32 targetPixel, const SDL_PixelFormat* s,
                    const SDL_PixelFormat* t) {
  if (mode == Mode::kCopy) return sourcePixel;
  Rgba c = Unpack(sourcePixel, s);
  if (mode == Mode::kConvert) {
    if (!s->Amask) c.a = SDL_ALPHA_OPAQUE;
    return Pack(c, t);
  }
  const Uint32 alpha = mode == Mode::kBlendChannel ? c.a : s->alpha;
  if (PackedLanes(s, t)) return BlendPacked(sourcePixel, targetPixel, alpha, t);
  const Rgba d = Unpack(targetPixel, t);
  const Rgba mixed{BlendChannel(c.r, d.r, alpha), BlendChannel(c.g, d.g, alpha), BlendChannel(c.b, d.b, alpha), d.a};
  const Uint32 spare = t->Amask || t->BytesPerPixel < 4 ? 0 : ~(t->Rmask | t->Gmask | t->Bmask);
  return Pack(mixed, t) | (targetPixel & t->Amask) | spare;  // SDL's blenders fill the spare byte
}

// The bits a colour key compares: the colour channels (all of a palette index).
Uint32 ColourMask(const SDL_PixelFormat* f) { return f->palette ? 0xFF : f->Rmask | f->Gmask | f->Bmask; }

// True when the source pixel is dropped by the colour key.
bool KeyedOut(const SDL_Surface* source, Mode mode, Uint32 pixel) {
  if (!(source->flags & SDL_SRCCOLORKEY) || mode == Mode::kBlendChannel) return false;
  const Uint32 colourMask = ColourMask(source->format);
  return (pixel & colourMask) == (source->format->colorkey & colourMask);
}

// Copies whole rows where nothing but the bytes matter.
void CopyRows(const SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to) {
  const int bytes = source->format->BytesPerPixel;
  for (int y = 0; y < from.h; ++y)
    std::memmove(static_cast<Uint8*>(target->pixels) + (to.y + y) * target->pitch + to.x * bytes,
                 static_cast<const Uint8*>(source->pixels) + (from.y + y) * source->pitch + from.x * bytes,
                 std::size_t(from.w) * bytes);
}

// Colour-keyed copy between 32-bit surfaces of one format: the sprites' common case.
void CopyKeyed32(const SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to) {
  const Uint32 colourMask = ColourMask(source->format), key = source->format->colorkey & colourMask;
  for (int y = 0; y < from.h; ++y) {
    const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) + (from.y + y) * source->pitch) + from.x;
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + (to.y + y) * target->pitch) + to.x;
    for (int x = 0; x < from.w; ++x)
      if ((in[x] & colourMask) != key) out[x] = in[x];
  }
}

// Blends between 32-bit surfaces whose colours share bytes: the fades' and sprites' case.
void BlendPacked32(const SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to, Mode mode) {
  const SDL_PixelFormat *s = source->format, *t = target->format;
  const bool keyed = (source->flags & SDL_SRCCOLORKEY) && mode != Mode::kBlendChannel;
  const Uint32 colourMask = ColourMask(s), key = s->colorkey & colourMask;
  for (int y = 0; y < from.h; ++y) {
    const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) + (from.y + y) * source->pitch) + from.x;
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + (to.y + y) * target->pitch) + to.x;
    for (int x = 0; x < from.w; ++x) {
      if (keyed && (in[x] & colourMask) == key) continue;
      const Uint32 alpha = mode == Mode::kBlendChannel ? ((in[x] & s->Amask) >> s->Ashift) << s->Aloss : s->alpha;
      out[x] = BlendPacked(in[x], out[x], alpha, t);
    }
  }
}

// Blits pixel by pixel in any pair of formats.
void BlitPixels(const SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to, Mode mode) {
  const int sb = source->format->BytesPerPixel, tb = target->format->BytesPerPixel;
  for (int y = 0; y < from.h; ++y) {
    const Uint8* in = static_cast<const Uint8*>(source->pixels) + (from.y + y) * source->pitch + from.x * sb;
    Uint8* out = static_cast<Uint8*>(target->pixels) + (to.y + y) * target->pitch + to.x * tb;
    for (int x = 0; x < from.w; ++x, in += sb, out += tb) {
      const Uint32 pixel = ReadPixel(in, sb);
      if (KeyedOut(source, mode, pixel)) continue;
      const Uint32 old = mode >= Mode::kBlendChannel ? ReadPixel(out, tb) : 0;
      WritePixel(out, tb, CombinePixel(mode, pixel, old, source->format, target->format));
    }
  }
}

// Cuts a length starting at `start` to the window [low, high); returns the cut at the front.
int ClipSpan(int& start, int& length, int low, int high) {
  const int front = std::max(0, low - start);
  start += front;
  length -= front;
  length = std::min(length, high - start);
  return front;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// A zeroed surface of that size and format; null on a bad size or depth.
SDL_Surface* CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask, Uint32 gmask,
                              Uint32 bmask, Uint32 amask) {
  if (width < 0 || height < 0 || width > 16384 || height > 16384) return nullptr;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return nullptr;
  auto* surface = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
  surface->format = NewFormat(depth, rmask, gmask, bmask, amask);
  surface->flags = (flags & SDL_PREALLOC) | (amask ? SDL_SRCALPHA : 0);
  surface->w = width;
  surface->h = height;
  surface->pitch = static_cast<Uint16>((width * surface->format->BytesPerPixel + 3) & ~3);
  surface->pixels = std::calloc(std::size_t(surface->pitch) * height + 1, 1);
  surface->clip_rect = {0, 0, Uint16(width), Uint16(height)};
  surface->refcount = 1;
  return surface;
}

// Frees a surface when its last reference goes.
void FreeSurface(SDL_Surface* surface) {
  if (!surface || --surface->refcount > 0) return;
  std::free(surface->pixels);
  FreeFormat(surface->format);
  std::free(surface);
}

// Sets palette entries of an 8-bit surface; 1 when all were set.
int SetColors(SDL_Surface* surface, const SDL_Color* colors, int first, int count) {
  SDL_Palette* palette = surface ? surface->format->palette : nullptr;
  if (!palette || first < 0 || count < 0) return 0;
  const int end = std::min(palette->ncolors, first + count);
  for (int i = first; i < end; ++i) palette->colors[i] = colors[i - first];
  return end - first == count;
}

// The raw value of an opaque colour.
Uint32 MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b) {
  return MapRGBA(format, r, g, b, SDL_ALPHA_OPAQUE);
}

// The raw value of a colour with alpha.
Uint32 MapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  return Pack({r, g, b, a}, format);
}

// The channels of a raw value, the low bits filled as SDL_GetRGBA does.
void GetRGBA(Uint32 pixel, const SDL_PixelFormat* f, Uint8* r, Uint8* g, Uint8* b, Uint8* a) {
  if (f->palette) {
    const Rgba c = Unpack(pixel, f);
    *r = Uint8(c.r), *g = Uint8(c.g), *b = Uint8(c.b), *a = SDL_ALPHA_OPAQUE;
    return;
  }
  auto widen = [](Uint32 pixel, Uint32 mask, int shift, int loss) {
    const Uint32 v = (pixel & mask) >> shift;
    return Uint8((v << loss) + (v >> (8 - (loss << 1))));
  };
  *r = widen(pixel, f->Rmask, f->Rshift, f->Rloss);
  *g = widen(pixel, f->Gmask, f->Gshift, f->Gloss);
  *b = widen(pixel, f->Bmask, f->Bshift, f->Bloss);
  *a = f->Amask ? widen(pixel, f->Amask, f->Ashift, f->Aloss) : SDL_ALPHA_OPAQUE;
}

// Sets or clears the colour key.
int SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key) {
  if (!surface) return -1;
  surface->flags &= ~(SDL_SRCCOLORKEY | SDL_RLEACCELOK);
  if (flag & SDL_SRCCOLORKEY) {
    surface->flags |= SDL_SRCCOLORKEY | (flag & SDL_RLEACCEL ? SDL_RLEACCELOK : 0);
    surface->format->colorkey = key;
  } else {
    surface->format->colorkey = 0;
  }
  return 0;
}

// Sets or clears alpha blending and the per-surface alpha.
int SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha) {
  if (!surface) return -1;
  surface->flags &= ~(SDL_SRCALPHA | SDL_RLEACCELOK);
  if (flag & SDL_SRCALPHA) {
    surface->flags |= SDL_SRCALPHA | (flag & SDL_RLEACCEL ? SDL_RLEACCELOK : 0);
    surface->format->alpha = alpha;
  } else {
    surface->format->alpha = SDL_ALPHA_OPAQUE;
  }
  return 0;
}

// Sets the clip rectangle (the whole surface for null), cut to the surface; false when empty.
SDL_bool SetClipRect(SDL_Surface* surface, const SDL_Rect* rect) {
  if (!surface) return SDL_FALSE;
  if (!rect) {
    surface->clip_rect = {0, 0, Uint16(surface->w), Uint16(surface->h)};
    return SDL_TRUE;
  }
  int x = rect->x, y = rect->y, w = rect->w, h = rect->h;
  ClipSpan(x, w, 0, surface->w);
  ClipSpan(y, h, 0, surface->h);
  if (w <= 0 || h <= 0) {
    surface->clip_rect = {Sint16(x), Sint16(y), Uint16(std::max(w, 0)), Uint16(std::max(h, 0))};
    return SDL_FALSE;
  }
  surface->clip_rect = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
  return SDL_TRUE;
}

// Fills the rectangle (all for null), cut to the clip rectangle, which it writes back.
int FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 color) {
  if (!surface) return -1;
  const SDL_Rect& clip = surface->clip_rect;
  int x = rect ? rect->x : clip.x, y = rect ? rect->y : clip.y;
  int w = rect ? rect->w : clip.w, h = rect ? rect->h : clip.h;
  ClipSpan(x, w, clip.x, clip.x + clip.w);
  ClipSpan(y, h, clip.y, clip.y + clip.h);
  w = std::max(w, 0), h = std::max(h, 0);
  if (rect) *rect = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
  const int bytes = surface->format->BytesPerPixel;
  for (int row = 0; row < h; ++row) {
    Uint8* at = static_cast<Uint8*>(surface->pixels) + (y + row) * surface->pitch + x * bytes;
    if (bytes == 4) std::fill_n(reinterpret_cast<Uint32*>(at), w, color);
    else
      for (int col = 0; col < w; ++col, at += bytes) WritePixel(at, bytes, color);
  }
  return 0;
}

// Clips the rectangles as SDL_BlitSurface does and blits; writes the drawn area to the target rectangle.
int UpperBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect) {
  if (!source || !target || source->locked || target->locked) return -1;
  SDL_Rect origin{0, 0, 0, 0};
  SDL_Rect& to = targetRect ? *targetRect : origin;
  int sx = 0, sy = 0, w = source->w, h = source->h;
  if (sourceRect) {
    sx = sourceRect->x, sy = sourceRect->y, w = sourceRect->w, h = sourceRect->h;
    to.x = Sint16(to.x + ClipSpan(sx, w, 0, source->w));
    to.y = Sint16(to.y + ClipSpan(sy, h, 0, source->h));
  }
  int tx = to.x, ty = to.y;
  const SDL_Rect& clip = target->clip_rect;
  sx += ClipSpan(tx, w, clip.x, clip.x + clip.w);
  sy += ClipSpan(ty, h, clip.y, clip.y + clip.h);
  to.x = Sint16(tx), to.y = Sint16(ty);
  if (w <= 0 || h <= 0) {
    to.w = to.h = 0;
    return 0;
  }
  SDL_Rect from{Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
  to.w = Uint16(w), to.h = Uint16(h);
  return LowerBlit(source, &from, target, &to);
}

// Blits rectangles already clipped.
int LowerBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect) {
  const Mode mode = BlitMode(source, target);
  if (mode >= Mode::kBlendChannel && target->format->palette) return -1;  // SDL blends into no palette
  const bool keyed = source->flags & SDL_SRCCOLORKEY;
  if (mode == Mode::kCopy && !keyed) CopyRows(source, *sourceRect, target, *targetRect);
  else if (mode == Mode::kCopy && source->format->BytesPerPixel == 4) CopyKeyed32(source, *sourceRect, target, *targetRect);
  else if (mode >= Mode::kBlendChannel && PackedLanes(source->format, target->format))
    BlendPacked32(source, *sourceRect, target, *targetRect, mode);
  else BlitPixels(source, *sourceRect, target, *targetRect, mode);
  return 0;
}

// Counts a lock; surfaces in memory need nothing more.
int LockSurface(SDL_Surface* surface) {
  ++surface->locked;
  return 0;
}

// Releases a lock.
void UnlockSurface(SDL_Surface* surface) {
  if (surface->locked) --surface->locked;
}

// Gives a converted copy the source's colour key and alpha as SDL does: into a format
// with an alpha channel the key only when asked for, and the per-surface alpha becomes 0
// when the source blended; into one without, both always.
void KeepSettings(const SDL_Surface* source, Uint32 sourceFlags, Uint32 key, Uint8 alpha, SDL_Surface* copy, Uint32 flags) {
  const bool channel = copy->format->Amask != 0;
  if ((sourceFlags & SDL_SRCCOLORKEY) && (!channel || (flags & SDL_SRCCOLORKEY))) {
    Uint8 r, g, b, a;
    GetRGBA(key, source->format, &r, &g, &b, &a);
    SetColorKey(copy, SDL_SRCCOLORKEY | (flags & SDL_RLEACCELOK ? SDL_RLEACCEL : 0), MapRGB(copy->format, r, g, b));
  }
  if (channel) copy->format->alpha = (sourceFlags & SDL_SRCALPHA) ? 0 : SDL_ALPHA_OPAQUE;
  else if (sourceFlags & SDL_SRCALPHA) SetAlpha(copy, SDL_SRCALPHA | (flags & SDL_RLEACCELOK ? SDL_RLEACCEL : 0), alpha);
}

// A copy in another format keeping the colour key and alpha settings that `flags` ask for.
SDL_Surface* ConvertSurface(SDL_Surface* surface, const SDL_PixelFormat* f, Uint32 flags) {
  if (!surface || !f) return nullptr;
  SDL_Surface* copy = CreateRGBSurface(flags, surface->w, surface->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!copy) return nullptr;
  if (f->palette) SetColors(copy, f->palette->colors, 0, f->palette->ncolors);
  const Uint32 savedFlags = surface->flags, savedKey = surface->format->colorkey;
  const Uint8 savedAlpha = surface->format->alpha;
  surface->flags &= ~(SDL_SRCCOLORKEY | SDL_SRCALPHA);
  SDL_Rect from{0, 0, Uint16(surface->w), Uint16(surface->h)}, to = from;
  LowerBlit(surface, &from, copy, &to);
  surface->flags = savedFlags;
  KeepSettings(surface, savedFlags, savedKey, savedAlpha, copy, flags);
  return copy;
}

// A copy in the screen's format, keeping colour key and alpha settings.
SDL_Surface* DisplayFormat(SDL_Surface* surface, SDL_Surface* screen) {
  if (!surface || !screen) return nullptr;
  return ConvertSurface(surface, screen->format, surface->flags & kKeptSettings);
}

// A 32-bit copy with an alpha channel, its colours in the screen's order where it has one.
SDL_Surface* DisplayFormatAlpha(SDL_Surface* surface, SDL_Surface* screen) {
  if (!surface || !screen) return nullptr;
  const SDL_PixelFormat* s = screen->format;
  Uint32 rmask = 0xFF0000, gmask = 0xFF00, bmask = 0xFF;
  if (s->BytesPerPixel >= 3 && s->Rmask == 0xFF && s->Bmask == 0xFF0000) rmask = 0xFF, bmask = 0xFF0000;
  SDL_PixelFormat* f = NewFormat(32, rmask, gmask, bmask, 0xFF000000);
  SDL_Surface* copy = ConvertSurface(surface, f, SDL_SRCALPHA | (surface->flags & SDL_RLEACCELOK));
  FreeFormat(f);
  return copy;
}

}  // namespace tsx::websdl
