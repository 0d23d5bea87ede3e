// The web build's SDL 1.2 video (platform/web/sdl_video) against the real SDL 1.2: the same
// surfaces, settings and calls must give the same pixels, rectangles and settings.

#include <SDL/SDL.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/web/sdl_video.h"
#include "tsx_test.h"

namespace {

namespace web = tsx::websdl;

// A pixel format by its depth and masks.
struct Format {
  const char* name;
  int depth;
  Uint32 r, g, b, a;
};

const Format kFormats[] = {
    {"8-bit palette", 8, 0, 0, 0, 0},         {"15-bit 555", 15, 0x7C00, 0x03E0, 0x001F, 0},
    {"16-bit 565", 16, 0xF800, 0x07E0, 0x001F, 0}, {"24-bit RGB", 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {"24-bit BGR", 24, 0xFF, 0xFF00, 0xFF0000, 0}, {"32-bit XRGB", 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {"32-bit ARGB", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {"32-bit ABGR", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {"32-bit RGBA", 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
};

// Blit settings of the source: colour key and SDL_SetAlpha.
struct Setting {
  const char* name;
  bool colourKey;
  Uint32 alphaFlag;
  Uint8 alpha;
};

const Setting kSettings[] = {
    {"plain", false, 0, 255},           {"colour key", true, 0, 255},
    {"alpha 0", false, SDL_SRCALPHA, 0}, {"alpha 77", false, SDL_SRCALPHA, 77},
    {"alpha 128", false, SDL_SRCALPHA, 128}, {"alpha 255", false, SDL_SRCALPHA, 255},
    {"key and alpha 200", true, SDL_SRCALPHA, 200},
};

// The same surface made by both implementations.
struct Pair {
  SDL_Surface* real;
  SDL_Surface* mine;
  ~Pair() { SDL_FreeSurface(real), web::FreeSurface(mine); }
};

// Fills a surface's pixels from a seed (some pixels take the value `key`) and its palette.
void Paint(SDL_Surface* s, unsigned seed, Uint32 key) {
  std::mt19937 random(seed);
  const int bytes = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint32 value = random() % 5 == 0 ? key : random();
      std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * bytes, &value, std::size_t(bytes));
    }
  if (!s->format->palette) return;
  for (int i = 0; i < s->format->palette->ncolors; ++i)
    s->format->palette->colors[i] = {Uint8(i * 7), Uint8(255 - i), Uint8(i * 13), 0};
}

// Both implementations' surface of a format and size, painted alike.
Pair MakePair(const Format& f, int w, int h, unsigned seed, Uint32 key) {
  Pair pair{SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.depth, f.r, f.g, f.b, f.a),
            web::CreateRGBSurface(SDL_SWSURFACE, w, h, f.depth, f.r, f.g, f.b, f.a)};
  Paint(pair.real, seed, key);
  Paint(pair.mine, seed, key);
  return pair;
}

// The first difference between the two surfaces (format, settings, pixels), or "".
std::string Difference(const SDL_Surface* real, const SDL_Surface* mine) {
  if (!real || !mine) return real == mine ? "" : "only one surface exists";
  const SDL_PixelFormat *a = real->format, *b = mine->format;
  if (a->BitsPerPixel != b->BitsPerPixel || a->Rmask != b->Rmask || a->Gmask != b->Gmask || a->Bmask != b->Bmask || a->Amask != b->Amask)
    return "formats differ";
  const Uint32 settings = SDL_SRCCOLORKEY | SDL_SRCALPHA;
  if ((real->flags & settings) != (mine->flags & settings))
    return "flags differ: " + std::to_string(real->flags & settings) + " against " + std::to_string(mine->flags & settings);
  if (a->colorkey != b->colorkey || a->alpha != b->alpha)
    return "colour key or alpha differ: " + std::to_string(a->colorkey) + "/" + std::to_string(a->alpha) + " against " + std::to_string(b->colorkey) + "/" + std::to_string(b->alpha);
  if (std::memcmp(&real->clip_rect, &mine->clip_rect, sizeof(SDL_Rect))) return "clip rectangles differ";
  // The picture is the colour and alpha channels; the spare byte of a 32-bit XRGB pixel is none of it.
  const Uint32 used = a->palette ? 0xFF : a->Rmask | a->Gmask | a->Bmask | a->Amask;
  const int bytes = a->BytesPerPixel;
  for (int y = 0; y < real->h; ++y)
    for (int x = 0; x < real->w; ++x) {
      Uint32 p = 0, q = 0;
      std::memcpy(&p, static_cast<Uint8*>(real->pixels) + y * real->pitch + x * bytes, std::size_t(bytes));
      std::memcpy(&q, static_cast<Uint8*>(mine->pixels) + y * mine->pitch + x * bytes, std::size_t(bytes));
      if ((p & used) != (q & used))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs: " + std::to_string(p & used) +
               " against " + std::to_string(q & used);
    }
  return "";
}

// Applies a setting through each implementation.
void Apply(Pair& pair, const Setting& setting, Uint32 key) {
  if (setting.colourKey) SDL_SetColorKey(pair.real, SDL_SRCCOLORKEY, key), web::SetColorKey(pair.mine, SDL_SRCCOLORKEY, key);
  SDL_SetAlpha(pair.real, setting.alphaFlag, setting.alpha);
  web::SetAlpha(pair.mine, setting.alphaFlag, setting.alpha);
}

class WebVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The web build draws as classic SDL 1.2 draws, and that is the reference it is held to.
    // sdl12-compat (the SDL 1.2 interface over SDL 2, versions 1.2.50 and up) differs in
    // bits no game sees, such as the unused byte of 32-bit pixels.
    if (SDL_Linked_Version()->patch >= 50) GTEST_SKIP() << "the reference is classic SDL 1.2";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override { SDL_Quit(); }
  SDL_Surface* screen = nullptr;
};

// Source rectangles and target positions: inside, cut by every edge, empty.
struct Placement {
  SDL_Rect source;
  Sint16 x, y;
};
const Placement kPlacements[] = {
    {{0, 0, 20, 14}, 3, 2}, {{-4, -3, 20, 14}, 1, 1}, {{5, 4, 40, 40}, 30, 20},
    {{2, 2, 16, 10}, -6, -5}, {{0, 0, 0, 5}, 4, 4}, {{0, 0, 20, 14}, 60, 40},
};

TEST_F(WebVideo, BlitsMatchForEveryFormatPairSettingAndPlacement) {
  for (const Format& from : kFormats)
    for (const Format& to : kFormats)
      for (const Setting& setting : kSettings) {
        // The kit draws onto no 8-bit surface, and blends (fades) 32-bit screen-format surfaces.
        const bool screenFormats = std::string(from.name) == "32-bit XRGB" && std::string(to.name) == "32-bit XRGB";
        if (to.depth == 8 || (to.a && from.depth < 24) || (setting.alphaFlag && !(screenFormats && !setting.colourKey))) continue;
        const std::string what = std::string(from.name) + " onto " + to.name + ", " + setting.name;
        Pair source = MakePair(from, 20, 14, 1, 0);
        const Uint32 key = SDL_MapRGB(source.real->format, 0x12, 0x34, 0x56);
        Paint(source.real, 1, key), Paint(source.mine, 1, key);
        Apply(source, setting, key);
        Pair target = MakePair(to, 40, 30, 2, 0);
        const SDL_Rect clip{2, 3, 34, 24};
        SDL_SetClipRect(target.real, &clip), web::SetClipRect(target.mine, &clip);
        for (const Placement& p : kPlacements) {
          SDL_Rect a = p.source, b = p.source, ta{p.x, p.y, 0, 0}, tb = ta;
          ASSERT_EQ(SDL_BlitSurface(source.real, &a, target.real, &ta), web::UpperBlit(source.mine, &b, target.mine, &tb)) << what;
          ASSERT_EQ(0, std::memcmp(&ta, &tb, sizeof ta)) << what;
        }
        EXPECT_EQ(Difference(target.real, target.mine), "") << what;
      }
}

TEST_F(WebVideo, FillsClipRectanglesAndPixelValuesMatch) {
  const SDL_Rect rects[] = {{-3, -3, 10, 10}, {30, 20, 50, 50}, {5, 5, 0, 3}, {8, 2, 4, 40}};
  const SDL_Rect clips[] = {{0, 0, 40, 30}, {-5, 4, 20, 100}, {50, 50, 5, 5}};
  for (const Format& f : kFormats)
    for (const SDL_Rect& clip : clips) {
      Pair pair = MakePair(f, 40, 30, 3, 0);
      ASSERT_EQ(SDL_SetClipRect(pair.real, &clip), web::SetClipRect(pair.mine, &clip)) << f.name;
      for (const SDL_Rect& rect : rects) {
        SDL_Rect a = rect, b = rect;
        const Uint32 colour = SDL_MapRGB(pair.real->format, 200, 100, 50);
        ASSERT_EQ(colour, web::MapRGB(pair.mine->format, 200, 100, 50)) << f.name;
        ASSERT_EQ(SDL_FillRect(pair.real, &a, colour), web::FillRect(pair.mine, &b, colour));
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << f.name;
      }
      SDL_FillRect(pair.real, nullptr, 7), web::FillRect(pair.mine, nullptr, 7);
      ASSERT_EQ(Difference(pair.real, pair.mine), "") << f.name;
      for (Uint32 pixel : {0u, 1u, 0x1Fu, 0x7E0u, 0x8421u, 0xFFFFFFFFu, 0x80402010u}) {
        if (f.depth == 8) pixel &= 0xFF;  // a palette index
        Uint8 real[4], mine[4];
        SDL_GetRGBA(pixel, pair.real->format, &real[0], &real[1], &real[2], &real[3]);
        web::GetRGBA(pixel, pair.mine->format, &mine[0], &mine[1], &mine[2], &mine[3]);
        EXPECT_EQ(0, std::memcmp(real, mine, 4)) << f.name << " pixel " << pixel;
      }
    }
}

TEST_F(WebVideo, ConversionsMatch) {
  for (const Format& f : kFormats)
    for (const Setting& setting : kSettings) {
      const std::string what = std::string(f.name) + ", " + setting.name;
      Pair source = MakePair(f, 13, 7, 4, 0);
      const Uint32 key = SDL_MapRGB(source.real->format, 0x12, 0x34, 0x56);
      Paint(source.real, 4, key), Paint(source.mine, 4, key);
      Apply(source, setting, key);
      for (const Format& to : kFormats) {
        // The kit converts into the screen's format, or copies a surface in its own format.
        if (to.depth == 8 || to.a) continue;
        SDL_Surface* format = SDL_CreateRGBSurface(0, 1, 1, to.depth, to.r, to.g, to.b, to.a);
        for (Uint32 flags : {0u, Uint32{SDL_SRCCOLORKEY}, Uint32{SDL_SRCALPHA}, Uint32{SDL_SRCCOLORKEY | SDL_SRCALPHA}}) {
          SDL_Surface* real = SDL_ConvertSurface(source.real, format->format, flags);
          SDL_Surface* mine = web::ConvertSurface(source.mine, format->format, flags);
          EXPECT_EQ(Difference(real, mine), "") << what << " to " << to.name << ", flags " << flags;
          SDL_FreeSurface(real), web::FreeSurface(mine);
        }
        SDL_FreeSurface(format);
      }
      SDL_Surface* real = SDL_DisplayFormat(source.real);
      SDL_Surface* mine = web::DisplayFormat(source.mine, screen);
      EXPECT_EQ(Difference(real, mine), "") << what << ", display format";
      SDL_FreeSurface(real), web::FreeSurface(mine);
      if (!f.a || setting.colourKey) continue;  // the kit gives only such images this conversion
      real = SDL_DisplayFormatAlpha(source.real);
      mine = web::DisplayFormatAlpha(source.mine, screen);
      EXPECT_EQ(Difference(real, mine), "") << what << ", display format with alpha";
      SDL_FreeSurface(real), web::FreeSurface(mine);
    }
}

}  // namespace
