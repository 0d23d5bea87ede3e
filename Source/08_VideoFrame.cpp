// 08_VideoFrame.cpp - turns each decoded film frame into the film's video surface.
//
// SMPEG hands every frame, as a YV12 picture, to the filter installed in the decoder before
// it shows it through an SDL overlay. Classic SDL 1.2 makes overlays on any surface;
// sdl12-compat only on the screen. So the decoder is given the screen (classic SDL on an
// 8-bit screen: the video surface), its overlay is moved off the visible area, and the
// kit's frame filter runs SMPEG's own filter (plain copy or bilinear) into that overlay and
// converts the result into the video surface at the display size itself: the same pixels
// on either SDL 1.2. A film larger than the screen is cut to the part the screen shows.
//
// Depends on: libsmpeg (filters), internal/pixels.h.
// Build settings: none.

#include <smpeg.h>

#include <algorithm>

#include "internal/pixels.h"
#include "internal/video.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::video::player;

// The plane order of an SDL YV12 overlay.
constexpr int kLumaPlane = 0, kRedDifferencePlane = 1, kBlueDifferencePlane = 2;

// The filter SMPEG calls, and the SMPEG filter it runs first.
struct FrameFilter {
  SMPEG_Filter filter;
  SMPEG_Filter* inner;
};

// ---- Internal helpers ----------------------------------------------------

// A colour component cut to 0..255.
Uint8 Clamped(int value) { return static_cast<Uint8>(std::clamp(value, 0, 255)); }

// The pixel value of a studio-range (ITU-R BT.601) Y, U, V sample in the surface's format.
Uint32 RgbFromYuv(const SDL_PixelFormat* format, int luma, int blue, int red) {
  const int c = 298 * (luma - 16) + 128, d = blue - 128, e = red - 128;
  return SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), Clamped((c + 409 * e) >> 8),
                    Clamped((c - 100 * d - 208 * e) >> 8), Clamped((c + 516 * d) >> 8));
}

// Where the video surface starts in the picture at the display size: the part of a film
// placed left of or above the screen is cut away, so the surface holds what the screen shows.
struct PictureWindow {
  int left, top;      // the surface's first column and row, in display pixels
  int width, height;  // the whole picture at the display size
};

// The window of the picture the video surface holds now.
PictureWindow VisibleWindow(const SDL_Surface* surface) {
  const int width = player.width ? player.width : surface->w;
  const int height = player.height ? player.height : surface->h;
  return {std::max<int>(-player.x, 0), std::max<int>(-player.y, 0), width, height};
}

// Fills the surface from a YV12 overlay stretched to the display size (nearest sample),
// starting at the window's corner.
void ConvertOverlay(SDL_Overlay* overlay, SDL_Surface* surface) {
  if (!overlay || !surface || overlay->planes != 3 || overlay->w <= 0 || overlay->h <= 0) return;
  const PictureWindow window = VisibleWindow(surface);
  if (window.width <= 0 || window.height <= 0) return;
  tsx::pixels::SurfaceLock lock(surface);
  if (!lock.Ok()) return;
  const Uint8* luma = overlay->pixels[kLumaPlane];
  const Uint8* red = overlay->pixels[kRedDifferencePlane];
  const Uint8* blue = overlay->pixels[kBlueDifferencePlane];
  const int rows = std::min(surface->h, window.height - window.top);
  const int columns = std::min(surface->w, window.width - window.left);
  for (int y = 0; y < rows; ++y) {
    const int sy = int(Sint64(y + window.top) * overlay->h / window.height);
    const Uint8* lumaRow = luma + sy * overlay->pitches[kLumaPlane];
    const Uint8* redRow = red + (sy / 2) * overlay->pitches[kRedDifferencePlane];
    const Uint8* blueRow = blue + (sy / 2) * overlay->pitches[kBlueDifferencePlane];
    for (int x = 0; x < columns; ++x) {
      const int sx = int(Sint64(x + window.left) * overlay->w / window.width);
      tsx::pixels::Write(surface, x, y, RgbFromYuv(surface->format, lumaRow[sx], blueRow[sx / 2], redRow[sx / 2]));
    }
  }
}

// SMPEG's call for each frame: its own filter into the overlay, then the overlay into the
// video surface.
void FilterFrame(SDL_Overlay* dest, SDL_Overlay* source, SDL_Rect* region, SMPEG_FilterInfo* info, void* data) {
  SMPEG_Filter* inner = static_cast<SMPEG_Filter*>(data);
  inner->callback(dest, source, region, info, inner->data);
  ConvertOverlay(dest, player.videoSurface);
}

// Frees the frame filter and the SMPEG filter inside it.
void DestroyFrameFilter(SMPEG_Filter* filter) {
  FrameFilter* frameFilter = reinterpret_cast<FrameFilter*>(filter);
  if (frameFilter->inner->destroy) frameFilter->inner->destroy(frameFilter->inner);
  delete frameFilter;
}

// True when SDL makes a YV12 overlay on the surface (classic SDL: not on an 8-bit one).
bool OverlayPossibleOn(SDL_Surface* surface) {
  constexpr int kProbeSide = 16;
  SDL_Overlay* overlay = SDL_CreateYUVOverlay(kProbeSide, kProbeSide, SDL_YV12_OVERLAY, surface);
  if (!overlay) return false;
  SDL_FreeYUVOverlay(overlay);
  return true;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

namespace tsx::video {

// Makes the decoder draw through the kit's frame filter (smoothed with SMPEG's bilinear
// filter when asked) on an overlay of the screen kept off the visible area.
void DrawFramesIntoVideoSurface(SMPEG* mpeg, SDL_Surface* screen, bool smooth, SMPEG_DisplayCallback shown) {
  SMPEG_Filter* inner = smooth ? SMPEGfilter_bilinear() : SMPEGfilter_null();
  FrameFilter* frameFilter = new FrameFilter{{0, inner, FilterFrame, DestroyFrameFilter}, inner};
  SMPEG_Filter* previous = SMPEG_filter(mpeg, &frameFilter->filter);
  if (previous) previous->destroy(previous);
  // Classic SDL makes no overlay on an 8-bit screen, but does on the (32-bit) video surface.
  SDL_Surface* display = OverlayPossibleOn(screen) ? screen : player.videoSurface;
  SMPEG_setdisplay(mpeg, display, nullptr, shown);
  SMPEG_move(mpeg, screen->w, screen->h);
}

}  // namespace tsx::video
