// TEMPORARY stand-ins until the shared image/primitives helpers land.
#pragma once
#include <cstring>
#include "sprite.h"
namespace tsx::image {
// Size in bytes of the record that PackPixelFormat writes and UnpackPixelFormat reads.
inline constexpr size_t kPixelFormatRecordSize = 40;
struct PixelFormatRecord { int bitsPerPixel; Uint32 redMask, greenMask, blueMask, alphaMask, colorKey; int alpha; };
// Zeroes the 40 bytes first. Depth, bytes per pixel, the four losses and the four shifts go in as
// single bytes from offset 4. Masks and colour key are stored low byte first at 16, 20, 24, 28 and
// 32, and alpha at 36. For example, Rmask 0x00FF0000 gives bytes 16..19 = 00 00 FF 00.
inline void PackPixelFormat(const SDL_Surface* s, Uint8* out) {
  std::memset(out, 0, 40); const SDL_PixelFormat* f = s->format;
  out[4]=f->BitsPerPixel; out[5]=f->BytesPerPixel; out[6]=f->Rloss; out[7]=f->Gloss; out[8]=f->Bloss; out[9]=f->Aloss;
  out[10]=f->Rshift; out[11]=f->Gshift; out[12]=f->Bshift; out[13]=f->Ashift;
  auto put=[&](int o, Uint32 v){ for(int i=0;i<4;++i) out[o+i]=Uint8(v>>(8*i)); };
  put(16,f->Rmask); put(20,f->Gmask); put(24,f->Bmask); put(28,f->Amask); put(32,f->colorkey); out[36]=f->alpha; }
// Reads back only depth, masks, colour key and alpha, from the offsets PackPixelFormat uses.
// Losses and shifts are not returned.
inline PixelFormatRecord UnpackPixelFormat(const Uint8* in) {
  auto get=[&](int o){ Uint32 v=0; for(int i=0;i<4;++i) v|=Uint32(in[o+i])<<(8*i); return v; };
  return {in[4], get(16), get(20), get(24), get(28), get(32), in[36]}; }
// With alpha set, converts with an alpha channel and turns per-surface alpha on at 255. When SDL
// cannot convert, returns the given handle.
inline tsx::sprite::SurfaceHandle ToDisplayFormat(tsx::sprite::SurfaceHandle s, bool alpha) {
  SDL_Surface* c = alpha ? SDL_DisplayFormatAlpha(s.get()) : SDL_DisplayFormat(s.get());
  if (!c) return s; if (alpha) SDL_SetAlpha(c, SDL_SRCALPHA, 255); return tsx::sprite::SurfaceHandle(c); }
}
namespace tsx::pending {
// Locks and unlocks only when SDL_MUSTLOCK asks for it. A refused lock is not reported.
inline void Lock(SDL_Surface* s) { if (SDL_MUSTLOCK(s)) SDL_LockSurface(s); }
inline void UnLock(SDL_Surface* s) { if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s); }
// No clipping. A 3-byte pixel is assembled low byte first, and any depth other than 2, 3 or 4
// reads a single byte.
inline Uint32 GetPixel(SDL_Surface* s, short x, short y, int) {
  const Uint8* p = (const Uint8*)s->pixels + y*s->pitch + x*s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) { case 2: return *(const Uint16*)p; case 4: return *(const Uint32*)p;
  case 3: return p[0]|(p[1]<<8)|(p[2]<<16); default: return *p; } }
inline SDL_Surface* LoadBMP(const char* f) { return SDL_LoadBMP(f); }
inline unsigned char PixelCollision(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*, unsigned char, SDL_Rect*, SDL_Rect*) { return 0; }
}
namespace tsx::sprite { struct CursorGuard { explicit CursorGuard(const SDL_Rect&) {} }; using tsx::pending::PixelCollision; }
