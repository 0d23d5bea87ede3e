// sdl_web_video.cpp - SDL 1.2's video calls in the web build: the screen, shown on the page's
// canvas once per flip, and every surface call handed to sdl_video.cpp.
//
// Depends on: sdl_video (surfaces), emscripten (canvas, the wait for the next frame).

#include <emscripten.h>

#include <SDL/SDL.h>

#include <cstring>
#include <vector>

#include "platform/web/sdl_video.h"

namespace web = tsx::websdl;

namespace {

// ---- Module state ---------------------------------------------------------

SDL_Surface* screen = nullptr;
std::vector<Uint8> canvasPixels;  // the screen as RGBA bytes, for the canvas
SDL_VideoInfo videoInfo{};
int cursorShown = 1;

// ---- Internal helpers ----------------------------------------------------

// Puts RGBA bytes of that size on the page's canvas.
EM_JS(void, ShowOnCanvas, (const Uint8* pixels, int width, int height), {
  var canvas = Module['canvas'];
  if (!canvas) return;
  if (canvas.width != width || canvas.height != height) canvas.width = width, canvas.height = height;
  if (!Module.context2d) Module.context2d = canvas.getContext('2d');
  var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  Module.context2d.putImageData(new ImageData(bytes, width, height), 0, 0);
});

// Sets the page's title.
EM_JS(void, SetPageTitle, (const char* title), { document.title = UTF8ToString(title); });

// Waits for the browser's next frame; runs at full speed (key scripts, replays) only let the
// page handle its events now and then, through a message to itself (timers would be slowed).
EM_ASYNC_JS(void, WaitForNextFrame, (), {
  if (!Module.fullSpeed) {
    await new Promise(function(resume) { requestAnimationFrame(resume); });
    return;
  }
  Module.framesSinceYield = (Module.framesSinceYield || 0) + 1;
  if (Module.framesSinceYield < 4) return;
  Module.framesSinceYield = 0;
  if (!Module.yieldChannel) {
    Module.yieldChannel = new MessageChannel();
    Module.yieldChannel.port1.onmessage = function() { Module.yieldResume(); };
  }
  await new Promise(function(resume) {
    Module.yieldResume = resume;
    Module.yieldChannel.port2.postMessage(0);
  });
});

// Copies the screen (32-bit, red in the third byte) to the canvas bytes.
void PresentScreen() {
  const int w = screen->w, h = screen->h;
  canvasPixels.resize(std::size_t(w) * h * 4);
  Uint8* out = canvasPixels.data();
  for (int y = 0; y < h; ++y) {
    const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
    for (int x = 0; x < w; ++x, out += 4) {
      const Uint32 p = in[x];
      out[0] = Uint8(p >> 16), out[1] = Uint8(p >> 8), out[2] = Uint8(p), out[3] = 255;
    }
  }
  ShowOnCanvas(canvasPixels.data(), w, h);
}

}  // namespace

// ---- Public interface ----------------------------------------------------

extern "C" {

// Opens the canvas as a 32-bit screen of that size (every depth asked gives 32 bits).
SDL_Surface* SDL_SetVideoMode(int width, int height, int, Uint32 flags) {
  web::FreeSurface(screen);
  screen = web::CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  if (screen) screen->flags |= flags & SDL_FULLSCREEN;
  return screen;
}

// Frees the screen; the video subsystem's end.
void TsxWebCloseVideo() {
  web::FreeSurface(screen);
  screen = nullptr;
}

SDL_Surface* SDL_GetVideoSurface(void) { return screen; }

// The screen's format once open, else the format it will have.
const SDL_VideoInfo* SDL_GetVideoInfo(void) {
  static SDL_Surface* model = web::CreateRGBSurface(0, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  videoInfo.vfmt = screen ? screen->format : model->format;
  videoInfo.current_w = screen ? screen->w : 640;
  videoInfo.current_h = screen ? screen->h : 480;
  return &videoInfo;
}

char* SDL_VideoDriverName(char* name, int length) {
  if (!name || length <= 0) return nullptr;
  std::strncpy(name, "canvas", std::size_t(length) - 1);
  name[length - 1] = 0;
  return name;
}

// Shows the screen on the canvas and waits for the browser's next frame.
int SDL_Flip(SDL_Surface* surface) {
  if (!surface || surface != screen) return 0;
  PresentScreen();
  WaitForNextFrame();
  return 0;
}
void SDL_UpdateRect(SDL_Surface* surface, Sint32, Sint32, Uint32, Uint32) { SDL_Flip(surface); }
void SDL_UpdateRects(SDL_Surface* surface, int, SDL_Rect*) { SDL_Flip(surface); }

void SDL_WM_SetCaption(const char* title, const char*) {
  if (title) SetPageTitle(title);
}
void SDL_WM_SetIcon(SDL_Surface*, Uint8*) {}
int SDL_ShowCursor(int toggle) {
  if (toggle >= 0) cursorShown = toggle;
  return cursorShown;
}

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
  return web::CreateRGBSurface(flags, w, h, depth, r, g, b, a);
}
void SDL_FreeSurface(SDL_Surface* surface) {
  if (surface != screen) web::FreeSurface(surface);
}
int SDL_SetColors(SDL_Surface* surface, SDL_Color* colors, int first, int count) {
  return web::SetColors(surface, colors, first, count);
}
int SDL_SetPalette(SDL_Surface* surface, int, SDL_Color* colors, int first, int count) {
  return web::SetColors(surface, colors, first, count);
}
Uint32 SDL_MapRGB(const SDL_PixelFormat* const f, const Uint8 r, const Uint8 g, const Uint8 b) {
  return web::MapRGB(f, r, g, b);
}
Uint32 SDL_MapRGBA(const SDL_PixelFormat* const f, const Uint8 r, const Uint8 g, const Uint8 b, const Uint8 a) {
  return web::MapRGBA(f, r, g, b, a);
}
void SDL_GetRGBA(Uint32 pixel, const SDL_PixelFormat* const f, Uint8* r, Uint8* g, Uint8* b, Uint8* a) {
  web::GetRGBA(pixel, f, r, g, b, a);
}
void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* const f, Uint8* r, Uint8* g, Uint8* b) {
  Uint8 a;
  web::GetRGBA(pixel, f, r, g, b, &a);
}
int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key) { return web::SetColorKey(surface, flag, key); }
int SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha) { return web::SetAlpha(surface, flag, alpha); }
SDL_bool SDL_SetClipRect(SDL_Surface* surface, const SDL_Rect* rect) { return web::SetClipRect(surface, rect); }
void SDL_GetClipRect(SDL_Surface* surface, SDL_Rect* rect) {
  if (surface && rect) *rect = surface->clip_rect;
}
int SDL_FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 color) { return web::FillRect(surface, rect, color); }
int SDL_UpperBlit(SDL_Surface* s, SDL_Rect* sr, SDL_Surface* d, SDL_Rect* dr) { return web::UpperBlit(s, sr, d, dr); }
int SDL_LowerBlit(SDL_Surface* s, SDL_Rect* sr, SDL_Surface* d, SDL_Rect* dr) { return web::LowerBlit(s, sr, d, dr); }
int SDL_LockSurface(SDL_Surface* surface) { return web::LockSurface(surface); }
void SDL_UnlockSurface(SDL_Surface* surface) { web::UnlockSurface(surface); }
SDL_Surface* SDL_ConvertSurface(SDL_Surface* surface, SDL_PixelFormat* f, Uint32 flags) {
  return web::ConvertSurface(surface, f, flags);
}
SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface) { return web::DisplayFormat(surface, screen); }
SDL_Surface* SDL_DisplayFormatAlpha(SDL_Surface* surface) { return web::DisplayFormatAlpha(surface, screen); }

}  // extern "C"
