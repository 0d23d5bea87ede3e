// Pixel primitives: pixels at every depth, clipping, runs of 16, lines and outlines,
// RGB/HSV conversion and the pixel-exact collision test.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "surfaces.h"
#include "tsx_test.h"

using tsx::test::EngineTest;

namespace {

struct Depth {
  const char* name;
  int bits;
  Uint32 rmask, gmask, bmask, amask;
};

// Every pixel layout a surface may have: palette, 15/16-bit, 24-bit in both byte orders, 32-bit.
const Depth kDepths[] = {
    {"8-bit", 8, 0, 0, 0, 0},
    {"15-bit", 15, 0x7C00, 0x03E0, 0x001F, 0},
    {"16-bit", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"24-bit RGB", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {"24-bit BGR", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0},
    {"32-bit ARGB", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {"32-bit XRGB", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
};

// The default 13 x 7 size puts the test points (0,0), (5,3) and (12,6) at the first pixel, a
// middle pixel and the last pixel of the surface.
SDL_Surface* MakeSurface(const Depth& depth, int w = 13, int h = 7) {
  return tsx::test::NewSurface(w, h, depth.bits, depth.rmask, depth.gmask, depth.bmask, depth.amask);
}

// A 32-bit surface with a zero colour key whose pixels are 0 except where `solid` says.
SDL_Surface* MakeMask(int w, int h, const std::vector<SDL_Rect>& solid, Uint32 color = 0xFFFFFFFF) {
  SDL_Surface* s = tsx::test::NewSurface(w, h);
  // Clearing the surface first means every pixel outside `solid` holds 0, the same value as the
  // colour key.
  SDL_FillRect(s, nullptr, 0);
  // Each rectangle is copied out of the const vector, because SDL_FillRect takes a non-const
  // pointer.
  for (SDL_Rect r : solid) SDL_FillRect(s, &r, color);
  return s;
}

// An empty fixture, so every test here runs with EngineTest's set-up and tear-down.
class Primitives : public EngineTest {};

}  // namespace

// Writes the same three pixels with PutPixel on one surface and with SDL_FillRect on a twin
// surface, then compares both surfaces byte for byte, at each depth in kDepths.
TEST_F(Primitives, PixelsWrittenAtEveryDepthReadBackAndMatchSdlsOwnLayout) {
  for (const Depth& depth : kDepths) {
    SCOPED_TRACE(depth.name);
    SDL_Surface* ours = MakeSurface(depth);
    SDL_Surface* sdls = MakeSurface(depth);
    ASSERT_NE(ours, nullptr);
    // Both surfaces are cleared, so the row comparison below sees only the three written pixels.
    SDL_FillRect(ours, nullptr, 0);
    SDL_FillRect(sdls, nullptr, 0);
    // An 8-bit surface takes a raw palette index, so a fixed index is written. Other depths get
    // the format's own encoding of 200,100,50.
    const Uint32 color = depth.bits == 8 ? 0xA5 : SDL_MapRGB(ours->format, 200, 100, 50);
    const struct { short x, y; } points[] = {{0, 0}, {5, 3}, {12, 6}};
    for (const auto& p : points) {
      IPrimitives->PutPixel(ours, p.x, p.y, color, 1);
      SDL_Rect one = {p.x, p.y, 1, 1};
      SDL_FillRect(sdls, &one, color);
      EXPECT_EQ(IPrimitives->GetPixel(ours, p.x, p.y, 1), color);
      // Reading back SDL's pixel checks GetPixel against bytes that PutPixel did not write.
      EXPECT_EQ(IPrimitives->GetPixel(sdls, p.x, p.y, 1), color);
    }
    // Same bytes as SDL's own fill: nothing written beside the pixel, components in place.
    for (int y = 0; y < ours->h; ++y)
      EXPECT_EQ(std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                            static_cast<Uint8*>(sdls->pixels) + y * sdls->pitch, ours->w * ours->format->BytesPerPixel),
                0)
          << "row " << y;
    // Palette surfaces have no channel masks to decode, so this check starts at 15 bits. The
    // tolerance of 8 covers 5-bit channels: for example, 100 shifted down 3 bits and back up reads
    // as 96.
    if (depth.bits > 8) {
      Uint8 r, g, b;
      SDL_GetRGB(IPrimitives->GetPixel(ours, 5, 3, 1), ours->format, &r, &g, &b);
      EXPECT_NEAR(r, 200, 8);
      EXPECT_NEAR(g, 100, 8);
      EXPECT_NEAR(b, 50, 8);
    }
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdls);
  }
}

TEST_F(Primitives, TwentyFourBitPixelsKeepOnlyTheBitsOfTheirMasks) {
  SDL_Surface* s = MakeSurface(kDepths[3]);
  SDL_FillRect(s, nullptr, 0);
  IPrimitives->PutPixel(s, 1, 1, 0xAB123456, 1);
  // Only the three bytes covered by the masks are stored, so the 0xAB above them is lost.
  EXPECT_EQ(IPrimitives->GetPixel(s, 1, 1, 1), 0x123456u);
  // Zero neighbours on both sides show that the three-byte write does not spill into the next
  // pixel.
  EXPECT_EQ(IPrimitives->GetPixel(s, 2, 1, 1), 0u);
  EXPECT_EQ(IPrimitives->GetPixel(s, 0, 1, 1), 0u);
  SDL_FreeSurface(s);
}

TEST_F(Primitives, PutPixelWritesOnlyInsideTheSurfaceAndItsClipRectangle) {
  SDL_Surface* s = MakeSurface(kDepths[5], 20, 10);
  SDL_Rect clip = {0, 0, 15, 10};
  SDL_SetClipRect(s, &clip);
  // x 20 and y 10 are one past the surface, x 15 is one past the clip, and the negative values lie
  // before both. (14,9) is the last pixel inside the clip.
  struct Case {
    short x, y;
    bool written;
  } const cases[] = {{20, 0, false}, {-1, 0, false}, {15, 3, false}, {0, -1, false},
                     {0, 10, false}, {14, 9, true},  {0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << "," << c.y << ")");
    SDL_FillRect(s, nullptr, 0);  // the fill clips too: clear everything first
    // The first fill stops at the clip rectangle. The clip is therefore dropped so that a second
    // fill also clears columns 15..19, and it is restored before the write under test.
    SDL_SetClipRect(s, nullptr);
    SDL_FillRect(s, nullptr, 0);
    SDL_SetClipRect(s, &clip);
    IPrimitives->PutPixel(s, c.x, c.y, 0x00FF00, 1);
    int touched = 0;
    // Every non-zero pixel on the whole surface is counted, so a stray write outside the clip also
    // fails the test.
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) touched += IPrimitives->GetPixel(s, x, y, 1) != 0;
    EXPECT_EQ(touched, c.written ? 1 : 0);
  }
  // The last pixel of a surface without a narrower clip rectangle is writable.
  SDL_SetClipRect(s, nullptr);
  // With the clip removed, (19,9) is the last pixel of the 20 x 10 surface and must accept a
  // write.
  IPrimitives->PutPixel(s, 19, 9, 0x123456, 1);
  EXPECT_EQ(IPrimitives->GetPixel(s, 19, 9, 1), 0x123456u);
  SDL_FreeSurface(s);
}

TEST_F(Primitives, RunsOfSixteenMoveThirtyTwoBitPixelsAndIgnoreOtherDepths) {
  SDL_Surface* s = MakeSurface(kDepths[5], 40, 4);
  SDL_FillRect(s, nullptr, 0);
  unsigned int run[16];
  // Each slot holds a distinct non-zero value, from 0x01010101 up to 0x10101010 at i = 15, so a
  // shifted or reordered run would show.
  for (unsigned int i = 0; i < 16; ++i) run[i] = 0x01010101u * (i + 1);
  IPrimitives->Put16Pixel(s, 3, 2, run, 1);
  // The run starts at x 3 and ends at x 18 (3 + 15). Pixels 2 and 19 frame it and must stay zero.
  EXPECT_EQ(IPrimitives->GetPixel(s, 2, 2, 1), 0u);
  EXPECT_EQ(IPrimitives->GetPixel(s, 3, 2, 1), run[0]);
  EXPECT_EQ(IPrimitives->GetPixel(s, 18, 2, 1), run[15]);
  EXPECT_EQ(IPrimitives->GetPixel(s, 19, 2, 1), 0u);
  unsigned int back[16] = {};
  IPrimitives->Get16Pixel(s, 3, 2, back, 0);
  EXPECT_EQ(std::memcmp(back, run, sizeof run), 0);

  // A 16-bit surface: the run functions must neither write to the surface nor fill the buffer.
  SDL_Surface* narrow = MakeSurface(kDepths[2], 40, 4);
  SDL_FillRect(narrow, nullptr, 0);
  IPrimitives->Put16Pixel(narrow, 0, 0, run, 1);
  EXPECT_EQ(IPrimitives->GetPixel(narrow, 0, 0, 1), 0u);
  unsigned int untouched[16];
  // The buffer is preset to 7 so that an untouched buffer can be told apart from one overwritten
  // with zeros.
  std::fill(std::begin(untouched), std::end(untouched), 7u);
  IPrimitives->Get16Pixel(narrow, 0, 0, untouched, 1);
  EXPECT_EQ(untouched[0], 7u);
  EXPECT_EQ(untouched[15], 7u);
  SDL_FreeSurface(s);
  SDL_FreeSurface(narrow);
}

TEST_F(Primitives, RectColoursExactlyTheOutlineWithBothCornersIncluded) {
  SDL_Surface* s = MakeSurface(kDepths[5], 30, 12);
  SDL_FillRect(s, nullptr, 0);
  IPrimitives->Rect(s, 10, 20, 5, 8, 0xABCDEF);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // As the expected pixels show, the arguments read as x 10..20 and y 5..8. That gives
      // 11-pixel top and bottom rows plus the inner rows 6 and 7 on each side: 26 pixels in all.
      const bool onOutline = (x >= 10 && x <= 20 && (y == 5 || y == 8)) || (y >= 5 && y <= 8 && (x == 10 || x == 20));
      EXPECT_EQ(IPrimitives->GetPixel(s, x, y, 1), onOutline ? 0xABCDEFu : 0u) << "(" << x << "," << y << ")";
    }
  SDL_FreeSurface(s);
}

TEST_F(Primitives, LinesFillTheirInclusiveRange) {
  // A 16-bit surface, so 0xFFFF is a whole pixel value and is read back unchanged.
  SDL_Surface* s = MakeSurface(kDepths[2], 10, 10);
  SDL_FillRect(s, nullptr, 0);
  IPrimitives->HLine(s, 2, 4, 1, 0xFFFF);
  // A vertical line from y 3 to y 3 draws just (7,3). The check at (7,4) confirms that the end is
  // inclusive and that nothing is drawn past it.
  IPrimitives->VLine(s, 7, 3, 3, 0x1234);
  EXPECT_EQ(IPrimitives->GetPixel(s, 1, 1, 1), 0u);
  EXPECT_EQ(IPrimitives->GetPixel(s, 2, 1, 1), 0xFFFFu);
  EXPECT_EQ(IPrimitives->GetPixel(s, 4, 1, 1), 0xFFFFu);
  EXPECT_EQ(IPrimitives->GetPixel(s, 5, 1, 1), 0u);
  EXPECT_EQ(IPrimitives->GetPixel(s, 7, 3, 1), 0x1234u);
  EXPECT_EQ(IPrimitives->GetPixel(s, 7, 4, 1), 0u);
  SDL_FreeSurface(s);
}

TEST_F(Primitives, RgbToHsvGivesTheExactHueSaturationAndValue) {
  // Black yields hue -1 with s 0, while the grey case below yields NaN. The values are compared
  // with EXPECT_EQ, so each must be exact.
  struct Case {
    unsigned char r, g, b;
    float h, s, v;
  } const cases[] = {
      {255, 0, 0, 0.0f, 1.0f, 1.0f},   {0, 255, 0, 120.0f, 1.0f, 1.0f}, {0, 0, 255, 240.0f, 1.0f, 1.0f},
      {0, 0, 0, -1.0f, 0.0f, 0.0f},    {255, 0, 255, 300.0f, 1.0f, 1.0f},
      {255, 255, 0, 60.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    // The outputs start at 99 so that an output left unwritten cannot pass.
    float h = 99, s = 99, v = 99;
    IPrimitives->RGBtoHSV(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v, c.v);
  }
  float h, s, v;
  IPrimitives->RGBtoHSV(128, 128, 128, &h, &s, &v);  // grey: no hue, 0/0
  EXPECT_TRUE(std::isnan(h));
  EXPECT_EQ(s, 0.0f);
  // Value is the largest channel over 255, here 128/255.
  EXPECT_EQ(v, 128 / 255.0f);
}

TEST_F(Primitives, HsvToRgbTruncatesEachChannel) {
  // Truncation example: hue 30 at s 1 and v 1 gives green 0.5 × 255 = 127.5, stored as 127. Grey
  // at v 0.5 gives 127 in every channel. Hue -30 gives 255,0,127, the same as 330 would.
  struct Case {
    float h, s, v;
    unsigned char r, g, b;
  } const cases[] = {
      {120, 1, 1, 0, 255, 0},       {0, 1, 1, 255, 0, 0},        {240, 1, 1, 0, 0, 255},
      {33, 0, 0.5f, 127, 127, 127}, {300, 0, 0.5f, 127, 127, 127}, {360, 1, 1, 255, 0, 255},
      {-30, 1, 1, 255, 0, 127},     {30, 1, 1, 255, 127, 0},     {300, 1, 1, 255, 0, 255},
  };
  // 360 degrees (sector 6) and negative hues (sector -1) take the last sector's formula.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
    // The outputs start at 1 so that an output left unwritten shows.
    unsigned char r = 1, g = 1, b = 1;
    IPrimitives->HSVtoRGB(c.h, c.s, c.v, &r, &g, &b);
    EXPECT_EQ(int(r), int(c.r));
    EXPECT_EQ(int(g), int(c.g));
    EXPECT_EQ(int(b), int(c.b));
  }
}

TEST_F(Primitives, ImagesCollideOnlyWhereBothHaveASolidPixel) {
  // Two 8x8 images placed so that they share exactly one pixel: (7,7) of the first, (0,0) of the second.
  SDL_Rect r1 = {0, 0, 8, 8}, r2 = {7, 7, 8, 8};
  struct Case {
    bool firstSolid, secondSolid, collide;
  } const cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstSolid << c.secondSolid);
    // Everything solid except the shared pixel, which follows the case.
    SDL_Surface* a = MakeMask(8, 8, {{0, 0, 8, 7}, {0, 7, 7, 1}});
    SDL_Surface* b = MakeMask(8, 8, {{1, 0, 7, 1}, {0, 1, 8, 7}});
    if (c.firstSolid) IPrimitives->PutPixel(a, 7, 7, 0xFFFFFF, 1);
    if (c.secondSolid) IPrimitives->PutPixel(b, 0, 0, 0xFFFFFF, 1);
    // The result is 1 only when the one shared pixel is solid in both images. The solid pixels
    // around it lie outside the overlap.
    EXPECT_EQ(IPrimitives->PixelCollision(a, &r1, b, &r2, 0, nullptr, nullptr), c.collide ? 1 : 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
  // Rectangles that touch edge to edge share no pixel.
  SDL_Surface* full = MakeMask(8, 8, {{0, 0, 8, 8}});
  // `right` starts at x 8 and `below` at y 8, just past the last column and row (7) of `left`.
  SDL_Rect left = {0, 0, 8, 8}, right = {8, 0, 8, 8}, below = {0, 8, 8, 8};
  EXPECT_EQ(IPrimitives->PixelCollision(full, &left, full, &right, 0, nullptr, nullptr), 0);
  EXPECT_EQ(IPrimitives->PixelCollision(full, &left, full, &below, 0, nullptr, nullptr), 0);
  SDL_FreeSurface(full);
}

TEST_F(Primitives, CollisionUsesTheColourKeyValueOfEachSurface) {
  SDL_Surface* a = MakeMask(4, 4, {{0, 0, 4, 4}}, 0x00FF00);  // all green
  SDL_Surface* b = MakeMask(4, 4, {{0, 0, 4, 4}}, 0x00FF00);
  SDL_Rect r = {0, 0, 4, 4};
  // MakeMask leaves a key of zero, so green counts as solid on both surfaces.
  EXPECT_EQ(IPrimitives->PixelCollision(a, &r, b, &r, 0, nullptr, nullptr), 1);
  SDL_SetColorKey(b, SDL_SRCCOLORKEY, 0x00FF00);  // green is now b's transparent colour
  EXPECT_EQ(IPrimitives->PixelCollision(a, &r, b, &r, 0, nullptr, nullptr), 0);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

TEST_F(Primitives, SourceRectanglesChooseWhereEachImageIsRead) {
  // s1 is a 32x8 sheet whose only solid cell is x 16..23; s2 is fully solid.
  SDL_Surface* sheet = MakeMask(32, 8, {{16, 0, 8, 8}});
  SDL_Surface* full = MakeMask(8, 8, {{0, 0, 8, 8}});
  SDL_Rect r1 = {100, 100, 8, 8}, r2 = {100, 100, 8, 8};
  SDL_Rect thirdCell = {16, 0, 8, 8}, firstCell = {0, 0, 8, 8};
  // With the third cell as its source, the sheet reads x 16..23, which is solid.
  EXPECT_EQ(IPrimitives->PixelCollision(sheet, &r1, full, &r2, 0, &thirdCell, nullptr), 1);
  EXPECT_EQ(IPrimitives->PixelCollision(sheet, &r1, full, &r2, 0, &firstCell, nullptr), 0);
  // With no source rectangle, the sheet is read from its origin, which is the empty first cell.
  EXPECT_EQ(IPrimitives->PixelCollision(sheet, &r1, full, &r2, 0, nullptr, nullptr), 0);
  // A source area that reaches past its surface reads nothing outside it.
  SDL_Rect pastTheEnd = {28, 0, 8, 8};
  // The destination is wider than the source, yet pixels 32..35 of the source lie past the 32-wide
  // sheet and are not read.
  SDL_Rect wide = {100, 100, 200, 200};
  EXPECT_EQ(IPrimitives->PixelCollision(sheet, &wide, full, &r2, 0, &pastTheEnd, nullptr), 0);
  SDL_Rect negative = {-40, -40, 8, 8};
  // A source area lying wholly before the surface gives no collision even though both surfaces are
  // fully solid.
  EXPECT_EQ(IPrimitives->PixelCollision(full, &r1, full, &r2, 0, &negative, &negative), 0);
  SDL_FreeSurface(sheet);
  SDL_FreeSurface(full);
}

TEST_F(Primitives, DebugCollisionOutlinesBothImagesAndTheOverlapOnTheScreen) {
  SDL_Surface* screen = Tessarix.screen;
  SDL_Surface* full = MakeMask(8, 8, {{0, 0, 8, 8}});
  SDL_FillRect(screen, nullptr, 0);
  SDL_Rect apart1 = {10, 10, 8, 8}, apart2 = {40, 10, 8, 8};
  EXPECT_EQ(IPrimitives->PixelCollision(full, &apart1, full, &apart2, 1, nullptr, nullptr), 0);
  // In debug mode, each image gets a 0xFF outline. (10,10) is the first image's top-left corner,
  // and (47,17) is the second image's bottom-right corner (40+7, 10+7).
  EXPECT_EQ(IPrimitives->GetPixel(screen, 10, 10, 1), 0xFFu);
  EXPECT_EQ(IPrimitives->GetPixel(screen, 47, 17, 1), 0xFFu);
  int overlapColoured = 0;
  // Images that do not meet leave no overlap colour anywhere in the 60 x 60 area they occupy.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) overlapColoured += IPrimitives->GetPixel(screen, x, y, 1) == 0xFF0000u;
  EXPECT_EQ(overlapColoured, 0);

  SDL_FillRect(screen, nullptr, 0);
  SDL_Rect over1 = {10, 10, 8, 8}, over2 = {14, 12, 8, 8};
  EXPECT_EQ(IPrimitives->PixelCollision(full, &over1, full, &over2, 1, nullptr, nullptr), 1);
  // The first image ends at 17,17 and the second starts at 14,12, so the overlap outlined in
  // 0xFF0000 runs from (14,12) to (17,17).
  EXPECT_EQ(IPrimitives->GetPixel(screen, 14, 12, 1), 0xFF0000u);  // overlap (14..17, 12..17)
  EXPECT_EQ(IPrimitives->GetPixel(screen, 17, 17, 1), 0xFF0000u);
  // (21,19) is 14+7, 12+7: the second image's corner, which lies outside the overlap and so keeps
  // its own outline colour.
  EXPECT_EQ(IPrimitives->GetPixel(screen, 21, 19, 1), 0xFFu);
  SDL_FreeSurface(full);
}

// This test uses no fixture, so it controls Init and Quit itself and can capture both log lines.
TEST(PrimitivesLifecycle, InterfaceLogsItsCreationAndDeletion) {
  // Logging starts before Init so that the creation message is captured.
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  ASSERT_NE(IPrimitives, nullptr);
  Tessarix.Quit();
  const std::string log = tsx::test::LogText();
  EXPECT_NE(log.find(" \xB7 [IPrimitives] Interfaz created.\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [IPrimitives] Interfaz deleted.\n"), std::string::npos);
}
