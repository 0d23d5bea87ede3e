// build_assets.cpp - makes mazeblast's data: "graficos.dpf" (tiles, flame tile set, sprites,
// font) and the level "map01.txt". The art is drawn here in code as pixel art; the font is
// rendered from a TrueType file through SDL_ttf into a marked bitmap. Everything goes into
// the package through the library's own Create and Save operations, and is loaded back once
// to prove the package good.
//
//   mazeblast_build_assets OUTPUT_DIR FONT.ttf      (run by the build, SDL_VIDEODRIVER=dummy)
//
// Depends on: tessarix.h (Tessarix_CTile, Tessarix_CSprite, Tessarix_CFont), SDL_ttf, main.h.
// Build settings: none.

#include <SDL/SDL_ttf.h>
#include <tessarix.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "main.h"
#include "menu.h"
#include "sound_cues.h"

// ---- Types and constants -------------------------------------------------

namespace {

struct Rgb {
  Uint8 r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

constexpr Rgb kKey = {255, 0, 255};  // transparent
constexpr Rgb kInk = {22, 16, 30};   // outlines
constexpr int kFontSize = 9;
constexpr int kFontGap = 2;          // mark columns between glyphs
constexpr int kFirstGlyph = '!';
constexpr int kLastGlyph = '~';

// Scales a colour's brightness.
Rgb Shade(Rgb c, float f) {
  auto channel = [f](Uint8 v) { return static_cast<Uint8>(std::clamp(v * f, 0.0f, 255.0f)); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

// Mixes two colours, t = 0 gives a, t = 1 gives b.
Rgb Mix(Rgb a, Rgb b, float t) {
  auto channel = [t](Uint8 x, Uint8 y) { return static_cast<Uint8>(x + (y - x) * t + 0.5f); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// A small deterministic hash for texture specks.
unsigned Noise(int x, int y, int seed) {
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// ---- Internal helpers ----------------------------------------------------

// An RGB picture being drawn, with a transparent colour.
class Image {
 public:
  Image(int width, int height, Rgb fill = kKey) : w(width), h(height), pixels(size_t(width * height), fill) {}

  // Pixel access; outside the picture reads transparent and writes nothing.
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Rgb Get(int x, int y) const { return Inside(x, y) ? pixels[size_t(y * w + x)] : kKey; }
  void Set(int x, int y, Rgb c) {
    if (Inside(x, y)) pixels[size_t(y * w + x)] = c;
  }
  // A filled rectangle.
  void FillRect(int x, int y, int width, int height, Rgb c) {
    for (int j = y; j < y + height; ++j)
      for (int i = x; i < x + width; ++i) Set(i, j, c);
  }
  // A filled ellipse lit from the top left: highlight, body, and a darker rim below right.
  void Ball(float cx, float cy, float rx, float ry, Rgb base, float shine = 0.35f) {
    Ball(cx, cy, rx, ry, Mix(base, {255, 255, 255}, shine), base, Shade(base, 0.62f));
  }
  // The same with the three shades given.
  void Ball(float cx, float cy, float rx, float ry, Rgb light, Rgb base, Rgb dark) {
    for (int y = int(cy - ry - 1); y <= int(cy + ry + 1); ++y) {
      for (int x = int(cx - rx - 1); x <= int(cx + rx + 1); ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        if (dx * dx + dy * dy > 1.0f) continue;
        const float hx = dx + 0.38f, hy = dy + 0.42f;
        const float lit = hx * hx + hy * hy;
        const float rim = (dx - 0.2f) * (dx - 0.2f) + (dy - 0.25f) * (dy - 0.25f);
        Set(x, y, lit < 0.12f ? light : rim > 0.62f && dx + dy > 0.2f ? dark : base);
      }
    }
  }
  // A flat filled ellipse.
  void Disc(float cx, float cy, float rx, float ry, Rgb c) {
    for (int y = int(cy - ry - 1); y <= int(cy + ry + 1); ++y)
      for (int x = int(cx - rx - 1); x <= int(cx + rx + 1); ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1.0f) Set(x, y, c);
      }
  }
  // Draws a dark outline round everything that is not transparent inside the cell.
  void Outline(int x0, int y0, int width, int height, Rgb ink = kInk) {
    std::vector<Rgb> before(pixels);
    auto solid = [&](int x, int y) {
      return x >= x0 && y >= y0 && x < x0 + width && y < y0 + height && Inside(x, y) &&
             before[size_t(y * w + x)] != kKey && before[size_t(y * w + x)] != ink;
    };
    for (int y = y0; y < y0 + height; ++y)
      for (int x = x0; x < x0 + width; ++x)
        if (before[size_t(y * w + x)] == kKey &&
            (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
          Set(x, y, ink);
  }
  // Copies the picture into an SDL surface of that depth, transparent colour keyed.
  SDL_Surface* ToSurface(int bitsPerPixel, bool keyed) const {
    SDL_Surface* surface = bitsPerPixel == 24
                               ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < h; ++y) {
      Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
      for (int x = 0; x < w; ++x) {
        const Rgb c = Get(x, y);
        const Uint32 value = SDL_MapRGB(surface->format, c.r, c.g, c.b);
        std::memcpy(row + x * bytes, &value, size_t(bytes));
      }
    }
    SDL_UnlockSurface(surface);
    if (keyed) SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, kKey.r, kKey.g, kKey.b));
    return surface;
  }

 private:
  int w, h;
  std::vector<Rgb> pixels;
};

// ---- Maze tiles -------------------------------------------------------------

// Grass floor in a soft checker, with blades and specks.
Image DrawFloor() {
  constexpr Rgb base = {76, 132, 62}, alternate = {70, 124, 57};
  Image image(TILE_WIDTH, TILE_HEIGHT, base);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if ((x < 16) != (y < 16)) image.Set(x, y, alternate);
      const unsigned n = Noise(x, y, 7) % 100;
      if (n < 5) image.Set(x, y, {58, 104, 48});
      else if (n < 8) image.Set(x, y, {106, 164, 82});
    }
  for (const auto& blade : {std::pair{6, 8}, {21, 5}, {12, 22}, {26, 24}, {3, 27}, {18, 14}}) {
    image.Set(blade.first, blade.second, {120, 178, 90});
    image.Set(blade.first, blade.second + 1, {96, 150, 74});
    image.Set(blade.first + 1, blade.second - 1, {132, 190, 100});
  }
  image.FillRect(0, 0, 32, 1, {62, 110, 52});
  image.FillRect(0, 0, 1, 32, {62, 110, 52});
  return image;
}

// A solid stone block with a bevelled face.
Image DrawWall() {
  constexpr Rgb face = {134, 136, 152}, light = {196, 198, 214}, dark = {82, 84, 104}, edge = {40, 40, 56};
  Image image(TILE_WIDTH, TILE_HEIGHT, face);
  image.FillRect(1, 1, 30, 3, light);
  image.FillRect(1, 1, 3, 30, light);
  image.FillRect(1, 28, 30, 3, dark);
  image.FillRect(28, 1, 3, 30, dark);
  for (int i = 0; i < 3; ++i) {  // mitred corners
    image.Set(1 + i, 30 - i, dark);
    image.Set(30 - i, 1 + i, dark);
  }
  image.FillRect(9, 9, 14, 14, Shade(face, 0.9f));
  image.FillRect(9, 9, 14, 1, dark);
  image.FillRect(9, 9, 1, 14, dark);
  image.FillRect(9, 22, 14, 1, light);
  image.FillRect(22, 9, 1, 14, light);
  for (int y = 4; y < 28; ++y)
    for (int x = 4; x < 28; ++x)
      if (Noise(x, y, 3) % 100 < 6 && (x < 9 || x > 22 || y < 9 || y > 22)) image.Set(x, y, Shade(face, 0.85f));
  image.FillRect(0, 0, 32, 1, edge);
  image.FillRect(0, 0, 1, 32, edge);
  image.FillRect(0, 31, 32, 1, edge);
  image.FillRect(31, 0, 1, 32, edge);
  return image;
}

// One brick of a brick wall, with a lit top and a shaded bottom.
void DrawBrick(Image& image, int x, int y, int width, Rgb brick) {
  image.FillRect(x, y, width, 7, brick);
  image.FillRect(x, y, width, 1, Mix(brick, {255, 220, 170}, 0.35f));
  image.FillRect(x, y, 1, 7, Mix(brick, {255, 220, 170}, 0.2f));
  image.FillRect(x, y + 6, width, 1, Shade(brick, 0.7f));
  for (int i = 0; i < width; ++i)
    if (Noise(x + i, y, 11) % 9 == 0) image.Set(x + i, y + 2 + int(Noise(i, y, 5) % 3), Shade(brick, 0.82f));
}

// A breakable wall of staggered bricks on mortar.
Image DrawBrickWall() {
  constexpr Rgb mortar = {92, 66, 56};
  const Rgb bricks[] = {{182, 88, 52}, {170, 78, 46}, {192, 98, 58}};
  Image image(TILE_WIDTH, TILE_HEIGHT, mortar);
  for (int row = 0; row < 4; ++row) {
    const int y = row * 8;
    const int offset = (row % 2) ? 8 : 0;
    for (int column = -1; column < 2; ++column) {
      const int x = column * 16 + offset;
      const int left = std::max(x, 0), right = std::min(x + 15, 32);
      if (right > left) DrawBrick(image, left, y, right - left, bricks[size_t((row + column + 3) % 3)]);
    }
  }
  image.FillRect(0, 31, 32, 1, Shade(mortar, 0.6f));
  return image;
}

// ---- Flames -------------------------------------------------------------------

// Distance from a point to a segment.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float length = vx * vx + vy * vy;
  const float t = length > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / length, 0.0f, 1.0f) : 0.0f;
  const float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

// One flame piece at cell (ox, 0): the flame runs along the given segments.
void DrawFlame(Image& image, int ox, const std::vector<std::array<float, 4>>& segments, float width) {
  const Rgb outer = {214, 44, 24}, middle = {252, 140, 30}, inner = {255, 224, 96}, core = {255, 252, 220};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float distance = 1e9f;
      for (const auto& s : segments)
        distance = std::min(distance, SegmentDistance(x + 0.5f, y + 0.5f, s[0], s[1], s[2], s[3]));
      // The flame's edge flickers: a wobble along both axes.
      // The wobble repeats every 32 pixels both ways, so neighbouring pieces join up.
      constexpr float turn = 2.0f * 3.14159265f / 32.0f;
      distance += 1.1f * std::sin(turn * (3 * x + 2 * y)) + 0.7f * std::sin(turn * (5 * y - 2 * x) + 1.0f);
      const float r = distance / width;
      if (r > 1.0f) continue;
      image.Set(ox + x, y, r < 0.25f ? core : r < 0.5f ? inner : r < 0.78f ? middle : outer);
    }
  image.Outline(ox, 0, 32, 32, {120, 20, 16});
}

// The seven flame pieces side by side in their tile numbers' order.
Image DrawFlames() {
  Image image(7 * TILE_WIDTH, TILE_HEIGHT);
  constexpr float c = 16.0f, far = 40.0f, tip = 21.0f, w = 11.5f;
  DrawFlame(image, 0 * 32, {{c, -far, c, tip}}, w);           // 1 end of a downward flame
  DrawFlame(image, 1 * 32, {{32 + far, c, 32 - tip, c}}, w);  // 2 end of a leftward flame
  DrawFlame(image, 2 * 32, {{c, 32 + far, c, 32 - tip}}, w);  // 3 end of an upward flame
  DrawFlame(image, 3 * 32, {{c, -far, c, 32 + far}}, w);      // 4 vertical middle
  DrawFlame(image, 4 * 32, {{-far, c, tip, c}}, w);           // 5 end of a rightward flame
  DrawFlame(image, 5 * 32, {{-far, c, 32 + far, c}}, w);      // 6 horizontal middle
  DrawFlame(image, 6 * 32, {{c, -far, c, 32 + far}, {-far, c, 32 + far, c}, {c, c, c, c}}, w + 2);  // 7 centre
  return image;
}

// ---- Sprites ------------------------------------------------------------------

enum class Facing { kDown, kUp, kRight, kLeft };

// Team (suit) colours as the sheet carries them.
Rgb Suit(int shade) { return {kSheetSuit[shade].r, kSheetSuit[shade].g, kSheetSuit[shade].b}; }

// One player frame at (ox, oy): helmet, visor, suit, gloves and boots; `step` 0-3 walks.
void DrawPlayer(Image& image, int ox, int oy, Facing facing, int step, bool charred) {
  const Rgb helmet = charred ? Rgb{78, 74, 80} : Rgb{238, 238, 246};
  const Rgb skin = charred ? Rgb{40, 34, 36} : Rgb{250, 200, 156};
  const Rgb glove = charred ? Rgb{70, 66, 70} : Rgb{246, 246, 250};
  const Rgb boot = charred ? Rgb{46, 40, 44} : Rgb{150, 62, 92};
  const Rgb suitDark = charred ? Rgb{54, 50, 56} : Suit(0);
  const Rgb suit = charred ? Rgb{66, 62, 68} : Suit(1);
  const Rgb suitLight = charred ? Rgb{84, 80, 86} : Suit(2);
  const Rgb pompom = charred ? Rgb{90, 60, 60} : Rgb{246, 86, 120};
  const bool side = facing == Facing::kRight || facing == Facing::kLeft;
  const int bob = (step == 1 || step == 3) ? -1 : 0;
  const int stride = step == 1 ? 1 : step == 3 ? -1 : 0;
  const int mirror = facing == Facing::kLeft ? -1 : 1;
  auto X = [&](float x) { return ox + (mirror < 0 ? 31.0f - x : x); };

  // Legs and boots.
  if (side) {
    image.FillRect(int(X(13 + stride * 3)) - 2, oy + 44, 5, 5, suitDark);
    image.FillRect(int(X(17 - stride * 3)) - 2, oy + 44, 5, 5, suitDark);
    image.Ball(X(14 + stride * 3) + 1, oy + 50.5f, 4.5f, 3.0f, boot);
    image.Ball(X(17 - stride * 3) + 1, oy + 50.5f, 4.5f, 3.0f, boot);
  } else {
    const int leftLift = stride > 0 ? 2 : 0, rightLift = stride < 0 ? 2 : 0;
    image.FillRect(ox + 10, oy + 43, 5, 6 - leftLift, suitDark);
    image.FillRect(ox + 17, oy + 43, 5, 6 - rightLift, suitDark);
    image.Ball(ox + 12.0f, oy + 50.0f - leftLift, 4.0f, 3.2f, boot);
    image.Ball(ox + 20.0f, oy + 50.0f - rightLift, 4.0f, 3.2f, boot);
  }
  // Body, belt and buckle.
  image.Ball(ox + 16.0f, oy + 36.5f + bob, 8.5f, 8.0f, suitLight, suit, suitDark);
  image.FillRect(ox + 10, oy + 33 + bob, 3, 4, suitLight);
  image.FillRect(ox + 8, oy + 40 + bob, 16, 2, charred ? Rgb{40, 36, 40} : Rgb{60, 40, 36});
  if (facing != Facing::kUp) image.FillRect(int(side ? X(19) - 1 : ox + 15), oy + 40 + bob, 3, 2, {250, 210, 70});
  // Arms: gloves swing against the stride.
  if (side) {
    image.Ball(X(16 - stride * 4), oy + 37.0f + bob, 3.5f, 3.5f, glove);
  } else {
    image.Ball(ox + 6.0f, oy + 36.0f + bob - stride, 3.5f, 3.5f, glove);
    image.Ball(ox + 26.0f, oy + 36.0f + bob + stride, 3.5f, 3.5f, glove);
  }
  // Head: helmet, visor and face, pompom on its stalk.
  const float headY = oy + 16.0f + bob;
  image.FillRect(ox + 15, int(headY) - 13, 2, 3, charred ? Rgb{60, 56, 60} : Rgb{120, 120, 130});
  image.Ball(ox + 16.0f, headY - 12.5f, 2.8f, 2.6f, pompom);
  image.Ball(ox + 16.0f, headY, 12.5f, 11.5f, helmet, 0.5f);
  if (facing == Facing::kUp) {
    image.FillRect(ox + 9, int(headY) + 5, 14, 2, Shade(helmet, 0.8f));
  } else {
    const float visorX = side ? X(20) : ox + 16.0f;
    image.Disc(visorX, headY + 2.0f, side ? 6.5f : 8.5f, 6.5f, skin);
    const Rgb eye = charred ? Rgb{230, 230, 230} : Rgb{24, 20, 36};
    const std::vector<float> eyes = side ? std::vector<float>{X(22)} : std::vector<float>{ox + 12.5f, ox + 19.5f};
    for (float eyeX : eyes) {
      const int ex = int(eyeX), ey = int(headY);
      if (charred) {  // X eyes
        image.Set(ex - 1, ey, eye), image.Set(ex + 1, ey, eye), image.Set(ex, ey + 1, eye);
        image.Set(ex - 1, ey + 2, eye), image.Set(ex + 1, ey + 2, eye);
      } else {
        image.FillRect(ex, ey, 2, 4, eye);
        image.Set(ex, ey, {255, 255, 255});
      }
    }
    if (!charred && !side) image.FillRect(ox + 14, int(headY) + 6, 4, 1, {200, 110, 100});
  }
}

// Smoke puffs rising from a burnt player, `phase` 0-3.
void DrawSmoke(Image& image, int ox, int oy, int phase) {
  const Rgb smoke = {150, 148, 160};
  for (int puff = 0; puff < 3; ++puff) {
    const int lift = (phase * 2 + puff * 3) % 8;
    const float x = ox + 10.0f + puff * 6 + ((phase + puff) % 2 ? 1.5f : -1.5f);
    const float y = oy + 11.0f - lift;
    image.Ball(x, y, 3.0f - lift * 0.12f, 2.6f - lift * 0.1f, Shade(smoke, 1.0f - lift * 0.02f), 0.4f);
  }
}

// The player sheet "jugador 12": rows walk down, up, right, left, then the burnt loop.
Image DrawPlayerSheet() {
  Image image(4 * PLAYER_WIDTH, 5 * PLAYER_HEIGHT);
  const Facing rows[] = {Facing::kDown, Facing::kUp, Facing::kRight, Facing::kLeft};
  for (int row = 0; row < 5; ++row)
    for (int frame = 0; frame < 4; ++frame) {
      const int ox = frame * PLAYER_WIDTH, oy = row * PLAYER_HEIGHT;
      if (row < 4) {
        DrawPlayer(image, ox, oy, rows[row], frame, false);
      } else {
        DrawPlayer(image, ox, oy + 2, Facing::kDown, frame % 2 ? 0 : 2, true);
      }
      image.Outline(ox, oy, PLAYER_WIDTH, PLAYER_HEIGHT);
      if (row == 4) DrawSmoke(image, ox, oy, frame);
    }
  return image;
}

// The bomb sheet "bomba": a black bomb breathing, its fuse spark flickering.
Image DrawBombSheet() {
  Image image(3 * TILE_WIDTH, TILE_HEIGHT);
  const Rgb sparks[] = {{255, 250, 200}, {255, 200, 60}, {255, 120, 40}};
  for (int frame = 0; frame < 3; ++frame) {
    const int ox = frame * 32;
    const float grow = frame == 1 ? 1.0f : 0.0f;
    image.Ball(ox + 15.5f, 18.5f, 11.0f + grow, 10.5f + grow, {44, 44, 62}, 0.3f);
    image.Disc(ox + 11.5f, 14.0f, 2.2f, 2.0f, {170, 172, 200});
    image.Set(ox + 11, 13, {240, 240, 255});
    image.FillRect(ox + 13, 5, 6, 4, {120, 108, 96});
    image.FillRect(ox + 13, 5, 6, 1, {170, 160, 150});
    for (int i = 0; i < 5; ++i) image.Set(ox + 18 + i, 4 - (i > 2 ? 1 : 0) - i / 2, {214, 196, 150});
    image.Outline(ox, 0, 32, 32);
    const Rgb spark = sparks[size_t(frame)];
    const int sx = ox + 24, sy = 1;
    image.Set(sx, sy + 1, spark);
    for (int d = 1; d <= (frame == 0 ? 2 : 1); ++d) {
      image.Set(sx - d, sy + 1, spark), image.Set(sx + d, sy + 1, spark);
      image.Set(sx, sy + 1 - d, spark), image.Set(sx, sy + 1 + d, spark);
    }
    image.Set(sx, sy + 1, {255, 255, 255});
  }
  return image;
}

// The breaking brick "ladrillo 2": cracks, then pieces flying apart into dust.
Image DrawBreakingBrickSheet() {
  constexpr int frames = 5;
  Image image(frames * TILE_WIDTH, TILE_HEIGHT);
  const Image brick = DrawBrickWall();
  const Rgb dust = {196, 170, 140};
  for (int frame = 0; frame < frames; ++frame) {
    Image cell(TILE_WIDTH, TILE_HEIGHT);
    const float spread = frame * 3.0f;
    const float shrink = 1.0f - frame * 0.18f;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int qx = (quarter % 2) * 16, qy = (quarter / 2) * 16;
      const float dx = (quarter % 2 ? 1 : -1) * spread, dy = (quarter / 2 ? 1 : -1) * spread + frame * 2.0f;
      const int size = std::max(2, int(15 * shrink));
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          cell.Set(int(qx + (16 - size) / 2 + x + dx), int(qy + (16 - size) / 2 + y + dy), brick.Get(qx + x, qy + y));
    }
    if (frame == 0) {  // a jagged crack across the brick
      const int crack[][2] = {{15, 0}, {16, 4}, {14, 8}, {17, 12}, {15, 16}, {18, 20}, {16, 24}, {17, 28}, {16, 31}};
      for (const auto& point : crack) cell.FillRect(point[0], point[1], 2, 4, {56, 34, 28});
      cell.FillRect(0, 15, 32, 2, {56, 34, 28});
    }
    for (int puff = 0; puff < frame * 2; ++puff)
      cell.Ball(5.0f + Noise(puff, frame, 1) % 22, 5.0f + Noise(frame, puff, 2) % 22, 3.0f, 2.5f,
                Shade(dust, 1.0f - frame * 0.05f), 0.3f);
    cell.Outline(0, 0, 32, 32, {60, 40, 34});
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) image.Set(frame * 32 + x, y, cell.Get(x, y));
  }
  return image;
}

// ---- Font ----------------------------------------------------------------------

// The font bitmap "InfoFont": 94 glyphs in gold, marked in magenta in the top row.
SDL_Surface* RenderFontBitmap(const char* fontFile) {
  TTF_Font* font = TTF_OpenFont(fontFile, kFontSize);
  if (!font) {
    std::fprintf(stderr, "build_assets: cannot open font '%s': %s\n", fontFile, TTF_GetError());
    return nullptr;
  }
  const int glyphHeight = TTF_FontHeight(font);
  struct Glyph {
    std::vector<float> ink;  // intensity per pixel, width x glyphHeight
    int width = 0;
  };
  std::vector<Glyph> glyphs;
  const SDL_Color white = {255, 255, 255, 0}, black = {0, 0, 0, 0};
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
    const char text[2] = {char(code), '\0'};
    SDL_Surface* rendered = TTF_RenderText_Shaded(font, text, white, black);
    Glyph glyph;
    if (rendered) {
      SDL_LockSurface(rendered);
      int first = rendered->w, last = -1;
      auto at = [&](int x, int y) {
        const Uint8 index = static_cast<Uint8*>(rendered->pixels)[y * rendered->pitch + x];
        return rendered->format->palette->colors[index].r / 255.0f;
      };
      for (int x = 0; x < rendered->w; ++x)
        for (int y = 0; y < std::min(rendered->h, glyphHeight); ++y)
          if (at(x, y) > 0.08f) first = std::min(first, x), last = std::max(last, x);
      if (last < first) first = last = 0;
      glyph.width = last - first + 1;
      glyph.ink.assign(size_t(glyph.width * glyphHeight), 0.0f);
      for (int x = first; x <= last; ++x)
        for (int y = 0; y < std::min(rendered->h, glyphHeight); ++y)
          glyph.ink[size_t(y * glyph.width + (x - first))] = at(x, y);
      SDL_UnlockSurface(rendered);
      SDL_FreeSurface(rendered);
    }
    glyphs.push_back(glyph);
  }
  TTF_CloseFont(font);

  // Every glyph column holds ink so that the glyph boundaries can be found again from the
  // empty columns when the font is loaded.
  int width = kFontGap;
  for (const Glyph& glyph : glyphs) width += glyph.width + kFontGap;
  Image image(width, glyphHeight + 1, {0, 0, 0});
  constexpr Rgb filler = {0, 0, 1};
  const Rgb top = {255, 244, 180}, bottom = {246, 172, 64};
  int x = 0;
  image.FillRect(x, 0, kFontGap, 1, kKey);
  x += kFontGap;
  for (const Glyph& glyph : glyphs) {
    for (int column = 0; column < glyph.width; ++column) {
      bool inked = false;
      for (int y = 0; y < glyphHeight; ++y) {
        const float ink = glyph.ink[size_t(y * glyph.width + column)];
        if (ink <= 0.08f) continue;
        inked = true;
        image.Set(x + column, y + 1, Shade(Mix(top, bottom, float(y) / glyphHeight), std::min(1.0f, ink * 1.1f)));
      }
      if (!inked) image.Set(x + column, glyphHeight, filler);
    }
    x += glyph.width;
    image.FillRect(x, 0, kFontGap, 1, kKey);
    x += kFontGap;
  }
  return image.ToSurface(32, false);
}

// ---- Level ---------------------------------------------------------------------

// The maze "map01.txt": solid border, pillars, bricks, open corners at both starts.
// The left half is written out; the right half mirrors it.
bool WriteLevel(const std::string& path) {
  const char* leftHalves[MAP_ROWS] = {
      "1111111111", "1000000000", "1010121212", "1222002020", "1012101012", "1202020002", "1010121210",
      "1220002202", "1012101012", "1002220200", "1012101210", "1200220022", "1002022000", "1111111111",
  };
  std::ofstream level(path, std::ios::trunc);
  level << "mazeblast level 1 - 20 x 14 cells: 0 floor, 1 solid wall, 2 brick\n";
  for (const char* half : leftHalves) {
    const std::string left = half;
    const std::string row = left + std::string(left.rbegin(), left.rend());
    for (int column = 0; column < MAP_COLUMNS; ++column) level << row[size_t(column)] << (column + 1 < MAP_COLUMNS ? ", " : "\n");
  }
  return static_cast<bool>(level);
}

// ---- Package -------------------------------------------------------------------

// Stores a picture as a tile (or tile set of 32-pixel tiles) of type "TILE".
bool SaveTile(const std::string& package, const Image& image, const char* name, bool tileSet, bool keyed) {
  SDL_Surface* surface = image.ToSurface(32, keyed);
  Tessarix_CTile tile;
  const bool made = surface && tile.Create(surface, name) == 1;
  if (surface) SDL_FreeSurface(surface);
  if (made && tileSet) tile.SetTileSet(1, TILE_WIDTH);
  return made && tile.Save(package.c_str(), "TILE") == 1;
}

// One animation of a sprite sheet: row (1-based), type, state code and frame time.
struct Animation {
  int row, type, state, milliseconds;
};

// Stores a sprite sheet of that frame size, with its animations, as a block of type "SPR".
bool SaveSprite(const std::string& package, const Image& image, const char* name, int frameWidth, int frameHeight,
                const std::vector<Animation>& animations) {
  SDL_Surface* surface = image.ToSurface(24, true);
  Tessarix_CSprite sprite;
  const bool made = surface && sprite.Create(surface, name, frameWidth, frameHeight) > 0;
  if (surface) SDL_FreeSurface(surface);
  if (!made) return false;
  for (const Animation& animation : animations) {
    sprite.SetAnim(animation.row, animation.type, animation.state);
    sprite.SetFrame(animation.row, 0, animation.milliseconds);
  }
  return sprite.Save(package.c_str(), "SPR") == 1;
}

// Stores the font made from the marked bitmap as the "FONT" block "InfoFont".
bool SaveFont(const std::string& package, const char* fontFile) {
  SDL_Surface* bitmap = RenderFontBitmap(fontFile);
  if (!bitmap) return false;
  Tessarix_CFont font;
  const Uint8 result = font.Create(bitmap);
  SDL_FreeSurface(bitmap);
  if (result != 96) {
    std::fprintf(stderr, "build_assets: the font bitmap was refused (code %d)\n", result);
    return false;
  }
  std::printf("build_assets: InfoFont: \"Bombas: 3\" is %d pixels wide\n", font.StringWidth("Bombas: 3"));
  return font.Save(package.c_str(), "InfoFont") == 1;
}

// ---- Menu buttons ----------------------------------------------------------------

// A bevelled panel of that face colour, as a button image.
Image DrawPanel(int width, int height, Rgb face) {
  Image image(width, height, face);
  image.FillRect(0, 0, width, 1, Mix(face, {255, 255, 255}, 0.45f));
  image.FillRect(0, 0, 1, height, Mix(face, {255, 255, 255}, 0.45f));
  image.FillRect(0, height - 1, width, 1, Shade(face, 0.45f));
  image.FillRect(width - 1, 0, 1, height, Shade(face, 0.45f));
  return image;
}

// A slider track: a groove between the 25-pixel ends where the knob cannot go.
Image DrawTrack(int width, int height, Rgb groove) {
  Image image = DrawPanel(width, height, {30, 36, 58});
  image.FillRect(25, height / 2 - 2, width - 50, 4, groove);
  return image;
}

// Stores a picture of a button, its label written centred with the font, as a "TILB" tile.
bool SaveButtonImage(const std::string& package, const Image& image, const std::string& name, const char* label,
                     Tessarix_CFont& font) {
  SDL_Surface* surface = image.ToSurface(32, false);
  if (!surface) return false;
  if (label && *label)
    font.PutString(surface, (surface->w - font.StringWidth(label)) / 2, (surface->h - font.GetSurface()->h) / 2 + 1,
                   label);
  Tessarix_CTile tile;
  const bool made = tile.Create(surface, name.c_str()) == 1;
  SDL_FreeSurface(surface);
  return made && tile.Save(package.c_str(), "TILB") == 1;
}

// Draws the normal, pressed and off images of one menu button and stores its definition.
bool SaveMenuButton(const std::string& package, const MenuButton& button, Tessarix_CFont& font) {
  const std::string name = button.name;
  const int w = button.width, h = button.height;
  bool good = true;
  if (button.type == BTYPE_SLIDER) {
    good = SaveButtonImage(package, DrawTrack(w, h, {120, 130, 170}), name + "_n", "", font) &&
           SaveButtonImage(package, DrawPanel(12, h, {250, 200, 60}), name + "_p", "", font) &&
           SaveButtonImage(package, DrawTrack(w, h, {70, 70, 70}), name + "_o", "", font);
  } else if (button.type == BTYPE_INPUTTEXT) {
    good = SaveButtonImage(package, DrawPanel(w, h, {12, 14, 24}), name + "_n", "", font) &&
           SaveButtonImage(package, DrawPanel(w, h, {40, 48, 90}), name + "_p", "", font) &&
           SaveButtonImage(package, DrawPanel(w, h, {60, 60, 60}), name + "_o", "", font);
  } else {
    good = SaveButtonImage(package, DrawPanel(w, h, {52, 84, 160}), name + "_n", button.label, font) &&
           SaveButtonImage(package, DrawPanel(w, h, {28, 44, 96}), name + "_p", button.label, font) &&
           SaveButtonImage(package, DrawPanel(w, h, {70, 70, 70}), name + "_o", button.label, font);
  }
  IButtonNew definition{};
  definition.type = button.type;
  definition.color_select = 0;  // the menu marks the one control with the focus itself
  definition.posx = static_cast<Uint16>(button.x);
  definition.posy = static_cast<Uint16>(button.y);
  definition.bVisible = 1;
  if (button.type == BTYPE_SLIDER) definition.range = kMenuVolumeRange, definition.cvalue = kMenuVolumeRange;
  return good && IButton->Save(package.c_str(), button.name, &definition) == 1;
}

// Stores every button of the title menu, labelled with the game's font.
bool SaveMenu(const std::string& package) {
  Tessarix_CFont font;
  if (!font.Load(package.c_str(), "InfoFont")) return false;
  for (const MenuButton& button : kMenuButtons) {
    if (!SaveMenuButton(package, button, font)) {
      std::fprintf(stderr, "build_assets: menu button '%s' could not be stored\n", button.name);
      return false;
    }
  }
  return true;
}

// ---- Sounds and music --------------------------------------------------------------

constexpr int kSampleRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// Appends a little-endian integer of `bytes` bytes.
void PutLe(std::string& out, Uint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
// Appends a big-endian 16-bit integer.
void PutBe16(std::string& out, unsigned value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

// Samples from -1 to 1 as a 16-bit mono RIFF WAVE file.
std::string WaveFile(const std::vector<float>& samples) {
  std::string data;
  for (float sample : samples) {
    const float clipped = std::clamp(sample, -1.0f, 1.0f);
    PutLe(data, static_cast<Uint32>(static_cast<Sint16>(clipped * 30000.0f)) & 0xFFFF, 2);
  }
  std::string wav = "RIFF";
  PutLe(wav, static_cast<Uint32>(36 + data.size()), 4);
  wav += "WAVEfmt ";
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);  // PCM
  PutLe(wav, 1, 2);  // mono
  PutLe(wav, kSampleRate, 4);
  PutLe(wav, kSampleRate * 2, 4);
  PutLe(wav, 2, 2);
  PutLe(wav, 16, 2);
  wav += "data";
  PutLe(wav, static_cast<Uint32>(data.size()), 4);
  return wav + data;
}

// A sound of that length whose every sample is `voice`(t seconds, n sample number).
template <typename Voice>
std::vector<float> Synthesize(double seconds, Voice voice) {
  std::vector<float> samples(size_t(seconds * kSampleRate));
  for (size_t n = 0; n < samples.size(); ++n) samples[n] = static_cast<float>(voice(double(n) / kSampleRate, n));
  return samples;
}

// Deterministic white noise from -1 to 1.
double NoiseSample(size_t n) { return int(Noise(int(n), int(n >> 12), 7) % 2001) / 1000.0 - 1.0; }

// The five game sounds, in the order of kSoundNames: a bomb set down, an explosion, a brick
// breaking, a player dying, a player coming back.
std::vector<std::vector<float>> GameSounds() {
  return {
      Synthesize(0.12, [](double t, size_t) { return 0.8 * std::sin(kTwoPi * (180 - 600 * t) * t) * (1 - t / 0.12); }),
      Synthesize(0.9,
                 [](double t, size_t n) {
                   return std::exp(-5 * t) * (0.7 * NoiseSample(n / (1 + size_t(t * 8))) + 0.4 * std::sin(kTwoPi * 55 * t));
                 }),
      Synthesize(0.35, [](double t, size_t n) { return std::exp(-12 * t) * NoiseSample(n) * (n % 40 < 22 ? 1 : -0.5); }),
      Synthesize(0.8, [](double t, size_t) { return 0.6 * std::sin(kTwoPi * (660 - 500 * t) * t) * (1 - t / 0.8); }),
      Synthesize(0.45,
                 [](double t, size_t) {
                   const double notes[] = {523.25, 659.25, 783.99};
                   return 0.5 * std::sin(kTwoPi * notes[std::min(2, int(t / 0.15))] * t) * (1 - t / 0.5);
                 }),
  };
}

// A looping four-channel "M.K." module: a square-wave lead over a triangle bass, 2 patterns.
std::string MusicModule() {
  constexpr int kSquareWords = 16, kTriangleWords = 16;
  std::string module = "mazeblast";
  module.resize(20, '\0');
  for (int instrument = 0; instrument < 31; ++instrument) {
    module += std::string(22, '\0');
    const bool used = instrument < 2;
    PutBe16(module, used ? (instrument == 0 ? kSquareWords : kTriangleWords) : 0);
    module += '\0';                                             // finetune
    module += static_cast<char>(used ? (instrument == 0 ? 40 : 56) : 0);  // volume
    PutBe16(module, 0);                                         // loop start
    PutBe16(module, used ? (instrument == 0 ? kSquareWords : kTriangleWords) : 1);
  }
  module += '\x04';  // song length: patterns 0 1 0 1
  module += '\x7F';
  std::string order(128, '\0');
  order[1] = order[3] = '\x01';
  module += order + "M.K.";
  // Amiga periods of the notes used.
  const int C3 = 214, D3 = 190, E3 = 170, G3 = 143, A3 = 127, C2 = 428, G1 = 570, A1 = 508, F1 = 640;
  const int leads[2][16] = {{C3, E3, G3, E3, A3, G3, E3, D3, C3, E3, G3, A3, G3, E3, D3, E3},
                            {A3, G3, E3, G3, D3, E3, C3, D3, E3, G3, A3, G3, E3, D3, C3, 0}};
  const int basses[2][4] = {{C2, C2, A1, G1}, {F1, G1, C2, C2}};
  for (int pattern = 0; pattern < 2; ++pattern) {
    std::string cells(64 * 4 * 4, '\0');
    auto put = [&](int row, int channel, int period, int instrument) {
      const size_t at = size_t(row * 16 + channel * 4);
      cells[at] = static_cast<char>((instrument & 0xF0) | ((period >> 8) & 0x0F));
      cells[at + 1] = static_cast<char>(period & 0xFF);
      cells[at + 2] = static_cast<char>((instrument & 0x0F) << 4);
    };
    for (int step = 0; step < 16; ++step)
      if (leads[pattern][step]) put(step * 4, 0, leads[pattern][step], 1);
    for (int bar = 0; bar < 4; ++bar) put(bar * 16, 1, basses[pattern][bar], 2);
    module += cells;
  }
  for (int n = 0; n < kSquareWords * 2; ++n) module += static_cast<char>(n < kSquareWords ? 0x50 : 0xB0);
  for (int n = 0; n < kTriangleWords * 2; ++n) {
    const int rise = n < kTriangleWords ? n : kTriangleWords * 2 - n;
    module += static_cast<char>(static_cast<Sint8>(rise * 8 - 64));
  }
  return module;
}

// Adds the bytes as a block of that type and name, stored compressed.
bool AddBlock(const std::string& package, const char* type, const char* name, const std::string& bytes) {
  const int handle = IStuffDPF->Open(package.c_str());
  if (handle <= 0) return false;
  DPF_BlockData block{};
  std::snprintf(block.name, sizeof block.name, "%s", name);
  std::snprintf(block.type, sizeof block.type, "%s", type);
  block.storedmethod = 2;
  block.size = static_cast<Uint32>(bytes.size());
  std::vector<char> data(bytes.begin(), bytes.end());
  block.data = data.data();
  const bool added = IStuffDPF->AddData(handle, &block) > 0;
  IStuffDPF->Close(handle);
  return added;
}

// Stores the game's sounds ("SND", WAV files) and its music ("MUS", a module), made here.
bool SaveAudio(const std::string& package) {
  const std::vector<std::vector<float>> sounds = GameSounds();
  for (int cue = 0; cue < kSoundCues; ++cue)
    if (!AddBlock(package, "SND", kSoundNames[cue], WaveFile(sounds[size_t(cue)]))) return false;
  return AddBlock(package, "MUS", kMusicName, MusicModule());
}

// Loads every block back, as the game will; false when one does not load.
bool CheckPackage(const std::string& package) {
  const char* p = package.c_str();
  bool good = true;
  for (const char* name : {"suelo", "muro", "ladrillo", "fuego2"}) {
    Tessarix_CTile tile;
    if (!tile.Load(p, name, "TILE")) std::fprintf(stderr, "build_assets: tile '%s' does not load back\n", name), good = false;
  }
  for (const char* name : {"jugador 12", "bomba", "ladrillo 2"}) {
    Tessarix_CSprite sprite;
    if (!sprite.Load(p, name, "SPR")) std::fprintf(stderr, "build_assets: sprite '%s' does not load back\n", name), good = false;
  }
  Tessarix_CFont font;
  if (!font.Load(p, "InfoFont")) std::fprintf(stderr, "build_assets: font 'InfoFont' does not load back\n"), good = false;
  for (const MenuButton& button : kMenuButtons) {
    IButtonNew definition;
    if (!IButton->LoadHeader(p, button.name, &definition))
      std::fprintf(stderr, "build_assets: button '%s' does not load back\n", button.name), good = false;
  }
  return good;
}

// Draws and stores every asset into the package.
bool BuildPackage(const std::string& package, const char* fontFile) {
  std::remove(package.c_str());
  const int loop = SPRANIM_LOOP, once = SPRANIM_ONESHOT;
  bool good = SaveTile(package, DrawFloor(), "suelo", false, false) &&
              SaveTile(package, DrawWall(), "muro", false, false) &&
              SaveTile(package, DrawBrickWall(), "ladrillo", false, false) &&
              SaveTile(package, DrawFlames(), "fuego2", true, true);
  good = good && SaveSprite(package, DrawPlayerSheet(), "jugador 12", PLAYER_WIDTH, PLAYER_HEIGHT,
                            {{1, loop, 0x2000, 110}, {2, loop, 0x4000, 110}, {3, loop, 0x0800, 110},
                             {4, loop, 0x1000, 110}, {5, loop, 0x8000, 160}});
  good = good && SaveSprite(package, DrawBombSheet(), "bomba", TILE_WIDTH, TILE_HEIGHT, {{1, loop, 0x8000, 120}});
  good = good && SaveSprite(package, DrawBreakingBrickSheet(), "ladrillo 2", TILE_WIDTH, TILE_HEIGHT,
                            {{1, once, 0x8000, 100}});
  good = good && SaveFont(package, fontFile) && SaveMenu(package) && SaveAudio(package);
  return good && CheckPackage(package);
}

// Writes every drawn picture as a BMP file, to look at the art without building a package.
bool WritePreviews(const std::string& directory, const char* fontFile) {
  const std::pair<const char*, Image> pictures[] = {
      {"suelo", DrawFloor()},          {"muro", DrawWall()},           {"ladrillo", DrawBrickWall()},
      {"fuego2", DrawFlames()},        {"jugador12", DrawPlayerSheet()}, {"bomba", DrawBombSheet()},
      {"ladrillo2", DrawBreakingBrickSheet()},
  };
  bool good = true;
  for (const auto& [name, image] : pictures) {
    SDL_Surface* surface = image.ToSurface(24, false);
    good = surface && SDL_SaveBMP(surface, (directory + "/" + name + ".bmp").c_str()) == 0 && good;
    if (surface) SDL_FreeSurface(surface);
  }
  SDL_Surface* font = RenderFontBitmap(fontFile);
  good = font && SDL_SaveBMP(font, (directory + "/InfoFont.bmp").c_str()) == 0 && good;
  if (font) SDL_FreeSurface(font);
  return good;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Builds graficos.dpf and map01.txt into the output directory.
int main(int argc, char** argv) {
  const bool preview = argc == 4 && std::string(argv[1]) == "--preview";
  if (argc != 3 && !preview) {
    std::fprintf(stderr, "usage: mazeblast_build_assets [--preview] OUTPUT_DIR FONT.ttf\n");
    return 2;
  }
  if (preview) {
    if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
    const bool written = WritePreviews(argv[2], argv[3]);
    TTF_Quit();
    SDL_Quit();
    return written ? 0 : 1;
  }
  const std::string directory = argv[1];
  const std::string package = directory + "/" + kPackageFile;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ILogSystem.Init("build_assets.log", 2, 2, "mazeblast asset builder", nullptr, nullptr, nullptr);
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1 || TTF_Init() != 0) {
    std::fprintf(stderr, "build_assets: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  const bool good = BuildPackage(package, argv[2]) && WriteLevel(directory + "/" + kLevelFile);
  TTF_Quit();
  Tessarix.Quit();
  if (!good) {
    std::remove(package.c_str());
    std::fprintf(stderr, "build_assets: could not build %s (see build_assets.log)\n", package.c_str());
    return 1;
  }
  std::printf("build_assets: wrote %s and %s/%s\n", package.c_str(), directory.c_str(), kLevelFile);
  return 0;
}
