// Screen effects: the filters and render effects against their formulas at every depth,
// the zoom, the effect frame counter, and the timed fades frame by frame.

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "internal/screenfx.h"
#include "surfaces.h"
#include "tsx_test.h"

using tsx::test::EngineTest;
using tsx::test::Surface;

namespace {

// One pixel layout for building test surfaces: bits per pixel and the channel masks handed
// straight to SDL_CreateRGBSurface. The 8-bit entry has all masks zero, which gives SDL a palette
// surface.
struct Depth {
  const char* name;
  int bits;
  Uint32 rmask, gmask, bmask, amask;
};

// Every layout the filters meet: palette, 16-bit, 24-bit, 32-bit with and without alpha.
const Depth kDepths[] = {
    {"8-bit", 8, 0, 0, 0, 0},
    {"16-bit", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"24-bit", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {"32-bit XRGB", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"32-bit ABGR", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {"32-bit ARGB", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
};

// An RGB triple compared channel by channel. Alpha is left out, so tests compare colours only as
// SDL_GetRGB reports them.
struct Color {
  Uint8 r, g, b;
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

// Lets gtest print a Color in failure messages. Channels go through int so that a Uint8 prints as
// a number rather than a character.
std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// Builds an empty software surface in the given layout. Each caller wraps the pointer in a Surface
// or frees it.
SDL_Surface* MakeSurface(const Depth& d, int w, int h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, d.bits, d.rmask, d.gmask, d.bmask, d.amask);
}

// Decodes the stored pixel through the surface's own format, so a 16-bit or palette surface
// reports its quantised colour rather than the one written.
Color Read(SDL_Surface* s, int x, int y) {
  Color c;
  SDL_GetRGB(IPrimitives->GetPixel(s, Sint16(x), Sint16(y), 1), s->format, &c.r, &c.g, &c.b);
  return c;
}

// Maps the colour to the surface's nearest pixel value before storing it, so a Write followed by a
// Read can lose low bits.
void Write(SDL_Surface* s, int x, int y, Color c) {
  IPrimitives->PutPixel(s, Sint16(x), Sint16(y), SDL_MapRGB(s->format, c.r, c.g, c.b), 1);
}

// A surface whose pixels run through dark, mid-tone and bright channels.
SDL_Surface* Gradient(const Depth& d, int w = 7, int h = 5) {
  SDL_Surface* s = MakeSurface(d, w, h);
  // Channel values wrap through the Uint8 casts, so the picture mixes dark, mid-tone and bright
  // channels: at x 6, y 4 red is 222 + 44 = 266, which wraps to 10, green is 255 - 174 - 28 = 53
  // and blue is (552 + 60) & 0xFF = 100.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      Write(s, x, y, {Uint8(x * 37 + y * 11), Uint8(255 - x * 29 - y * 7), Uint8((x * y * 23 + 60) & 0xFF)});
  return s;
}

using Pixels = std::vector<Color>;

// Reads every pixel in row-major order. Two snapshots are equal only if both surfaces decode to
// the same colours at every position.
Pixels Snapshot(SDL_Surface* s) {
  Pixels out;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out.push_back(Read(s, x, y));
  return out;
}

// What a filter's formula makes of one pixel's colour, as the surface will store it.
Color Stored(SDL_Surface* s, Color c) {
  Color out;
  // The round trip through SDL_MapRGB and SDL_GetRGB gives the expected colour the same loss as
  // the surface: in the 16-bit layout channels lose their low bits, and on the palette surface a
  // colour becomes its nearest palette entry.
  SDL_GetRGB(SDL_MapRGB(s->format, c.r, c.g, c.b), s->format, &out.r, &out.g, &out.b);
  return out;
}

// Applies a per-pixel formula through SDL's slow path, row by row, reading the surface as
// it is being changed (so neighbours above and left are already new).
void ApplyByHand(SDL_Surface* s, const std::function<Color(SDL_Surface*, int, int)>& formula) {
  // Each pixel is written straight after it is computed, so a formula sees updated neighbours
  // above and to the left, as an in-place filter would.
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) Write(s, x, y, formula(s, x, y));
}

// Keeps a coordinate in 0..hi, so a neighbour off the edge is read from the nearest border pixel
// instead.
int Clamp(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

Color BlurFormula(SDL_Surface* s, int x, int y, int amount) {
  // The pixel keeps (100 - amount)% of itself and each of the eight neighbours adds amount / 8 %,
  // the division truncating. Amount 7 gives the neighbours weight 0 and the pixel 93%; amount 60
  // gives 7% to each neighbour and 40% to the pixel.
  const int k = amount / 8, w = 100 - amount;
  const Color own = Read(s, x, y);
  // Each product is truncated on its own before summing, which the filter must match exactly, so
  // results can sit a little below the exact weighted average.
  Uint8 r = Uint8(own.r * w / 100), g = Uint8(own.g * w / 100), b = Uint8(own.b * w / 100);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // The centre counts once, through w, and not again as a neighbour.
      if (!dx && !dy) continue;
      const Color n = Read(s, Clamp(x + dx, s->w - 1), Clamp(y + dy, s->h - 1));
      r = Uint8(r + Uint8(n.r * k / 100));
      g = Uint8(g + Uint8(n.g * k / 100));
      b = Uint8(b + Uint8(n.b * k / 100));
    }
  return {r, g, b};
}

// Channels outside 71..179 pass unchanged. Inside that range the channel is multiplied by f
// percent, truncated and cut to 8 bits: 100 at f 50 gives 50, while 179 at f 150 gives 268, which
// wraps to 12.
Uint8 MidTone(Uint8 c, int f) { return c < 71 || c > 179 ? c : Uint8(c * f / 100); }

// Fixture for the tests that run with the EngineTest setup. The ScreenFXWithoutScreen tests at the
// end use plain TEST instead.
class ScreenFX : public EngineTest {};

// ---- Filters ------------------------------------------------------------

TEST_F(ScreenFX, FiltersRefuseNullSurfacesAndAmountsOutOfRange) {
  Surface s(Gradient(kDepths[3]));
  // Compared at the end: a call that returns 0 must also have left every pixel alone.
  const Pixels before = Snapshot(s);
  EXPECT_EQ(IScreenFX->Noise(nullptr, 10), 0);
  // Noise and Blur accept amounts only in 0..100; 101 and -1 are each one step outside that range.
  EXPECT_EQ(IScreenFX->Noise(s, 101), 0);
  EXPECT_EQ(IScreenFX->Noise(s, -1), 0);
  EXPECT_EQ(IScreenFX->Blur(nullptr, 10), 0);
  EXPECT_EQ(IScreenFX->Blur(s, 101), 0);
  EXPECT_EQ(IScreenFX->GammaCorrect(nullptr, 100, 100, 100), 0);
  // Each gamma channel accepts 0..255, so 256 on red and -1 on green are each refused on their
  // own.
  EXPECT_EQ(IScreenFX->GammaCorrect(s, 256, 100, 100), 0);
  EXPECT_EQ(IScreenFX->GammaCorrect(s, 100, -1, 100), 0);
  EXPECT_EQ(Snapshot(s), before);
}

TEST_F(ScreenFX, NeutralAmountsLeaveTheSurfaceAsItWas) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.name);
    Surface s(Gradient(d));
    const Pixels before = Snapshot(s);
    // Neutral cases: blur 0 gives the neighbours weight 0 and the pixel 100%, gamma 100 multiplies
    // mid-tones by 1, and noise 0 must add nothing. Each call still returns 1.
    EXPECT_EQ(IScreenFX->Noise(s, 0), 1);
    EXPECT_EQ(IScreenFX->Blur(s, 0), 1);
    EXPECT_EQ(IScreenFX->GammaCorrect(s, 100, 100, 100), 1);
    EXPECT_EQ(Snapshot(s), before);
  }
}

TEST_F(ScreenFX, FiltersFollowTheirFormulasAtEveryDepth) {
  // Each entry pairs the real call with a per-pixel formula, which ApplyByHand runs over an
  // identical gradient.
  const struct {
    const char* name;
    std::function<int(SDL_Surface*)> filter;
    std::function<Color(SDL_Surface*, int, int)> formula;
  } kFilters[] = {
      {"blur 7", [](SDL_Surface* s) { return IScreenFX->Blur(s, 7); },
       [](SDL_Surface* s, int x, int y) { return BlurFormula(s, x, y, 7); }},
      {"blur 60", [](SDL_Surface* s) { return IScreenFX->Blur(s, 60); },
       [](SDL_Surface* s, int x, int y) { return BlurFormula(s, x, y, 60); }},
      {"blur 100", [](SDL_Surface* s) { return IScreenFX->Blur(s, 100); },
       [](SDL_Surface* s, int x, int y) { return BlurFormula(s, x, y, 100); }},
      {"gamma 50/150/255", [](SDL_Surface* s) { return IScreenFX->GammaCorrect(s, 50, 150, 255); },
       [](SDL_Surface* s, int x, int y) {
         const Color c = Read(s, x, y);
         return Color{MidTone(c.r, 50), MidTone(c.g, 150), MidTone(c.b, 255)};
       }},
      {"noise 100", [](SDL_Surface* s) { std::srand(7); return IScreenFX->Noise(s, 100); },
       [](SDL_Surface* s, int x, int y) {
         // Reseeding at the first pixel makes the hand formula draw the same rand() sequence as
         // the filter after its own srand(7). The match needs the filter to draw one number per
         // eligible channel, in row order and in red, green, blue order.
         if (x == 0 && y == 0) std::srand(7);
         // Only channels in 31..219 get an offset of rand() % 100 - 50, that is -50..49, and the
         // Uint8 cast wraps the sum. Other channels draw no number at all.
         Color c = Read(s, x, y);
         for (Uint8* channel : {&c.r, &c.g, &c.b})
           if (*channel >= 31 && *channel <= 219) *channel = Uint8(*channel + std::rand() % 100 - 50);
         return c;
       }},
  };
  for (const Depth& d : kDepths) {
    for (const auto& f : kFilters) {
      SCOPED_TRACE(std::string(d.name) + " " + f.name);
      // Two fresh gradients per case, so one filter's output never feeds the next. Comparing
      // snapshots gives both surfaces the same quantisation for the depth.
      Surface ours(Gradient(d)), expected(Gradient(d));
      EXPECT_EQ(f.filter(ours), 1);
      ApplyByHand(expected, f.formula);
      EXPECT_EQ(Snapshot(ours), Snapshot(expected));
    }
  }
}

TEST_F(ScreenFX, BlurReadsNeighboursAlreadyBlurredAndClampsAtTheBorder) {
  // Only the 24-bit and 32-bit layouts are used, because their 8-bit channels hold the worked
  // values exactly.
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    const Depth& d = bits == 24 ? kDepths[2] : kDepths[3];
    // Amount 100 weighs each of the eight neighbours 12%: 100 and 200 give 132, then the
    // second pixel sees the new 132 on its left: 3 x 15 + 5 x 24 = 165.
    Surface pair(MakeSurface(d, 2, 1));
    Write(pair, 0, 0, {100, 100, 100});
    Write(pair, 1, 0, {200, 200, 200});
    ASSERT_EQ(IScreenFX->Blur(pair, 100), 1);
    EXPECT_EQ(Read(pair, 0, 0), (Color{132, 132, 132}));
    EXPECT_EQ(Read(pair, 1, 0), (Color{165, 165, 165}));
    // A single pixel is its own neighbour everywhere: 8 x 24 = 192; amount 7 darkens by 7%.
    Surface one(MakeSurface(d, 1, 1));
    Write(one, 0, 0, {200, 200, 200});
    IScreenFX->Blur(one, 100);
    EXPECT_EQ(Read(one, 0, 0), (Color{192, 192, 192}));
    // Reuses the one-pixel surface; rewriting the pixel resets it after the previous blur.
    Write(one, 0, 0, {200, 100, 50});
    IScreenFX->Blur(one, 7);
    // Amount 7 gives the neighbours weight 7 / 8 = 0: 200 becomes 186, 100 becomes 93, and 50
    // becomes 46.5, truncated to 46.
    EXPECT_EQ(Read(one, 0, 0), (Color{186, 93, 46}));
  }
}

TEST_F(ScreenFX, GammaScalesOnlyMidTonesAndWrapsAboveThem) {
  Surface s(MakeSurface(kDepths[3], 4, 1));
  const Color in[] = {{100, 60, 200}, {71, 179, 70}, {180, 150, 179}, {179, 179, 179}};
  for (int x = 0; x < 4; ++x) Write(s, x, 0, in[x]);
  IScreenFX->GammaCorrect(s, 50, 50, 150);
  // Red 100 is a mid-tone and halves to 50. Green 60 is below 71 and blue 200 is above 179, so
  // both stay.
  EXPECT_EQ(Read(s, 0, 0), (Color{50, 60, 200}));
  // Both ends of the range count as mid-tones: 71 x 0.5 = 35 and 179 x 0.5 = 89. Blue 70 sits just
  // below the range and stays.
  EXPECT_EQ(Read(s, 1, 0), (Color{35, 89, 70}));
  // Red 180 is one step above the range and stays; green 150 halves to 75.
  EXPECT_EQ(Read(s, 2, 0), (Color{180, 75, 12}));  // 179 x 1.5 = 268 wraps to 12
}

TEST_F(ScreenFX, NoiseNeverTouchesDarkOrBrightChannels) {
  Surface s(MakeSurface(kDepths[3], 3, 1));
  // 30 and 220 are each one step outside the 31..219 range that Noise changes; 0, 10, 240 and 255
  // lie further out.
  Write(s, 0, 0, {0, 30, 220});
  Write(s, 1, 0, {255, 10, 240});
  Write(s, 2, 0, {120, 120, 120});
  std::srand(1);
  // Twenty rounds give the grey pixel many chances to move, and any change to the other two pixels
  // would show.
  for (int round = 0; round < 20; ++round) IScreenFX->Noise(s, 100);
  EXPECT_EQ(Read(s, 0, 0), (Color{0, 30, 220}));
  EXPECT_EQ(Read(s, 1, 0), (Color{255, 10, 240}));
  EXPECT_NE(Read(s, 2, 0), (Color{120, 120, 120}));
}

TEST_F(ScreenFX, FiltersMakeAnAlphaChannelOpaque) {
  Surface s(MakeSurface(kDepths[4], 2, 1));
  // ABGR layout with a real alpha mask; every pixel starts at alpha 40.
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 100, 100, 100, 40));
  IScreenFX->GammaCorrect(s, 50, 50, 50);
  Uint8 r, g, b, a;
  // Read drops alpha, so the pixel is decoded with SDL_GetRGBA here. Red 100 at factor 50 gives
  // 50, and alpha must come back as 255.
  SDL_GetRGBA(IPrimitives->GetPixel(s, 0, 0, 1), s->format, &r, &g, &b, &a);
  EXPECT_EQ(a, 255);
  EXPECT_EQ(r, 50);
}

// ---- Zoom ---------------------------------------------------------------

TEST_F(ScreenFX, ScaleSizesAreTruncatedAtLeastOneAndAlways32Bits) {
  const struct {
    int w, h, bits;
    double fx, fy;
    int expectW, expectH;
  } kCases[] = {
      {100, 50, 32, 0.5, 0.5, 50, 25},  {100, 50, 32, 0.0001, 0.0001, 1, 1}, {10, 10, 8, 1.0, 1.0, 10, 10},
      {10, 10, 16, 2.5, 0.33, 25, 3},   {3, 3, 24, 1.0, 1.0, 3, 3},          {5, 5, 32, NAN, -2.0, 1, 1},
  };
  // Worked cases: 100 x 0.5 = 50; 100 x 0.0001 truncates to 0 and is raised to 1; 10 x 2.5 = 25
  // and 10 x 0.33 = 3.3, which truncates to 3. A NaN or negative factor also ends at 1.
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits << " by " << c.fx << "," << c.fy);
    // Maps the case's bit count onto the first kDepths entry of that depth.
    const Depth& d = c.bits == 8 ? kDepths[0] : c.bits == 16 ? kDepths[1] : c.bits == 24 ? kDepths[2] : kDepths[3];
    Surface source(MakeSurface(d, c.w, c.h));
    // The repeating path and the smoothing path must give the same size and format.
    for (int smooth : {0, 1}) {
      Surface result(IScreenFX->Scale(source, c.fx, c.fy, smooth));
      ASSERT_NE(result.surface, nullptr);
      EXPECT_EQ(result->w, c.expectW);
      EXPECT_EQ(result->h, c.expectH);
      EXPECT_EQ(result->format->BitsPerPixel, 32);
      // Every result carries SDL_SRCALPHA with a per-surface alpha of 255, whatever the source
      // depth.
      EXPECT_TRUE(result->flags & SDL_SRCALPHA);
      EXPECT_EQ(result->format->alpha, 255);
    }
  }
  // A null source yields no surface.
  EXPECT_EQ(IScreenFX->Scale(nullptr, 1, 1, 0), nullptr);
}

TEST_F(ScreenFX, ScaleRefusesResultsTooLargeForASurface) {
  Surface source(MakeSurface(kDepths[3], 100, 100));
  // Widths of 100 x 200 = 20000, heights of 100 x 1e9, and an infinite factor are each refused
  // with null.
  EXPECT_EQ(IScreenFX->Scale(source, 200.0, 1.0, 0), nullptr);
  EXPECT_EQ(IScreenFX->Scale(source, 1.0, 1e9, 1), nullptr);
  EXPECT_EQ(IScreenFX->Scale(source, INFINITY, 1.0, 0), nullptr);
}

TEST_F(ScreenFX, ScaleRepeatsPixelsWithoutSmoothingAndInterpolatesWithIt) {
  Surface source(MakeSurface(kDepths[3], 2, 2));
  // Raw XRGB pixel values written with PutPixel, so they are checked without colour conversion.
  // The grey levels are 0, 200, 100 and 255.
  const Uint32 values[2][2] = {{0x00000000, 0x00C8C8C8}, {0x00646464, 0x00FFFFFF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) IPrimitives->PutPixel(source, Sint16(x), Sint16(y), values[y][x], 1);
  Surface doubled(IScreenFX->Scale(source, 2.0, 2.0, 0));
  // Without smoothing each source pixel becomes a 2 x 2 block: output (x, y) repeats source (x /
  // 2, y / 2).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(IPrimitives->GetPixel(doubled, Sint16(x), Sint16(y), 1), values[y / 2][x / 2]);
  // Smooth: steps of a quarter pixel over the 1-pixel-smaller source. (1, 0) is a quarter
  // from 0 to 200; (0, 1) a quarter from 0 to 100; (1, 1) a quarter from 50 to the quarter
  // from 100 to 255 (138): 50 + 88 / 4 = 72.
  Surface smooth(IScreenFX->Scale(source, 2.0, 2.0, 1));
  // The first output pixel lies exactly on source (0, 0).
  EXPECT_EQ(IPrimitives->GetPixel(smooth, 0, 0, 1), 0x00000000u);
  EXPECT_EQ(IPrimitives->GetPixel(smooth, 1, 0, 1), 0x00323232u);
  EXPECT_EQ(IPrimitives->GetPixel(smooth, 0, 1, 1), 0x00191919u);
  EXPECT_EQ(IPrimitives->GetPixel(smooth, 1, 1, 1), 0x00484848u);
}

TEST_F(ScreenFX, SmoothScaleOfOnePixelWideSourcesStaysInsideThem) {
  // A 1 x 1 source and sources one pixel wide or one pixel tall, each scaled by four with
  // smoothing.
  for (SDL_Rect size : {SDL_Rect{0, 0, 1, 1}, SDL_Rect{0, 0, 1, 6}, SDL_Rect{0, 0, 6, 1}}) {
    Surface source(MakeSurface(kDepths[3], size.w, size.h));
    // With every source pixel the same grey, interpolating between them can only produce that
    // grey.
    SDL_FillRect(source, nullptr, 0x00808080);
    Surface result(IScreenFX->Scale(source, 4.0, 4.0, 1));
    ASSERT_NE(result.surface, nullptr);
    // Only the low 24 bits are compared; the top byte of the 32-bit result is left out.
    for (int y = 0; y < result->h; ++y)
      for (int x = 0; x < result->w; ++x)
        ASSERT_EQ(IPrimitives->GetPixel(result, Sint16(x), Sint16(y), 1) & 0xFFFFFF, 0x808080u);
  }
}

// ---- Render effects -------------------------------------------------------

// The colour a per-pixel mode gives one source colour at (x, y).
Color PerPixelFormula(int mode, Color c, int x, int y) {
  // Builds a grey with all three channels at v.
  auto grey = [](int v) { return Color{Uint8(v), Uint8(v), Uint8(v)}; };
  switch (mode) {
    // Posterises to four levels by truncating to multiples of 85: 84 gives 0, 85 stays 85, 254
    // gives 170 and 255 stays.
    case 1: return {Uint8(c.r / 85 * 85), Uint8(c.g / 85 * 85), Uint8(c.b / 85 * 85)};
    // Diagonal stripes: (x + y) % 3 picks the channel kept at full strength, and the other two are
    // halved.
    case 4:
      if ((x + y) % 3 == 0) return {c.r, Uint8(c.g >> 1), Uint8(c.b >> 1)};
      if ((x + y) % 3 == 1) return {Uint8(c.r >> 1), c.g, Uint8(c.b >> 1)};
      return {Uint8(c.r >> 1), Uint8(c.g >> 1), c.b};
    case 6: return {Uint8(255 - c.r), Uint8(255 - c.g), Uint8(255 - c.b)};
    // Plain mean of the three channels, truncated.
    case 7: return grey((c.r + c.g + c.b) / 3);
    // The weights 77, 153 and 6 are divided by 765 rather than by their sum of 236, so even white
    // comes out dark grey.
    case 8: return grey((77 * c.r + 153 * c.g + 6 * c.b) / 765);
    // Mode 9 falls through to here: black when the channel mean is under 128, white from 128 up.
    default: return (c.r + c.g + c.b) / 3 < 128 ? grey(0) : grey(255);
  }
}

// The modes listed here are checked pixel by pixel against PerPixelFormula; the other modes are
// not.
bool IsPerPixelMode(int mode) { return mode == 1 || mode == 4 || (mode >= 6 && mode <= 9); }

TEST_F(ScreenFX, PerPixelEffectsFollowTheirFormulasAtEveryDepth) {
  for (const Depth& d : kDepths) {
    for (int mode : {1, 4, 6, 7, 8, 9}) {
      SCOPED_TRACE(testing::Message() << d.name << " mode " << mode);
      // Source and destination have the same size and layout. The expected colour goes through
      // Stored, so it carries the destination's quantisation.
      Surface source(Gradient(d)), destination(MakeSurface(d, 7, 5));
      IScreenFX->RenderFX(source, destination, mode);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
          ASSERT_EQ(Read(destination, x, y), Stored(destination, PerPixelFormula(mode, Read(source, x, y), x, y)))
              << x << "," << y;
    }
  }
}

TEST_F(ScreenFX, EffectEdgeValues) {
  Surface source(MakeSurface(kDepths[3], 4, 1)), destination(MakeSurface(kDepths[3], 4, 1));
  const Color in[] = {{84, 85, 254}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
  for (int x = 0; x < 4; ++x) Write(source, x, 0, in[x]);
  IScreenFX->RenderFX(source, destination, TSX_FX_POSTERIZE);
  EXPECT_EQ(Read(destination, 0, 0), (Color{0, 85, 170}));
  EXPECT_EQ(Read(destination, 1, 0), (Color{255, 255, 255}));
  IScreenFX->RenderFX(source, destination, TSX_FX_DARKGREY);
  // White in the weighted grey mode: 236 x 255 / 765 = 78.67, which truncates to 78.
  EXPECT_EQ(Read(destination, 1, 0), (Color{78, 78, 78}));
  IScreenFX->RenderFX(source, destination, TSX_FX_BLACKWHITE);
  // A mean of exactly 128 counts as white; black stays black.
  EXPECT_EQ(Read(destination, 3, 0), (Color{255, 255, 255}));
  EXPECT_EQ(Read(destination, 2, 0), (Color{0, 0, 0}));
}

TEST_F(ScreenFX, EveryCallAdvancesTheFrameCounterEvenWhenItDrawsNothing) {
  Surface source(Gradient(kDepths[3])), destination(MakeSurface(kDepths[3], 7, 5));
  // A distinctive fill, so any stray write by the calls below would show.
  SDL_FillRect(destination, nullptr, 0x123456);
  const Pixels before = Snapshot(destination);
  // effectFrame is global state shared by every RenderFX call, so the test measures it relative to
  // its current value.
  const int start = tsx::fx::effectFrame;
  // Modes 0, 13, -1 and 5000 draw nothing, and neither does the null source below. All five calls
  // still add one each to the counter.
  for (int mode : {0, 13, -1, 5000}) IScreenFX->RenderFX(source, destination, mode);
  IScreenFX->RenderFX(nullptr, destination, TSX_FX_GREY);
  EXPECT_EQ(Snapshot(destination), before);
  EXPECT_EQ(tsx::fx::effectFrame, start + 5);
}

TEST_F(ScreenFX, PixelateBlocksGrowAndShrinkWithTheFrameCounter) {
  const struct {
    int frame, block;
  } kCases[] = {{100, 6}, {0, 1}, {4, 2}, {36, 10}, {40, 11}, {44, 10}, {76, 2}, {80, 1}};
  // The table pairs a frame with the expected block edge. Blocks grow from 1 at frame 0 to 11 at
  // frame 40 and shrink back to 1 at frame 80; frame 100 expects 6.
  Surface source(Gradient(kDepths[3], 24, 24)), destination(MakeSurface(kDepths[3], 24, 24));
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame);
    // Set before each call, because each call also advances the counter.
    tsx::fx::effectFrame = c.frame;
    // Cleared so that a pixel left over from the previous case cannot pass for a correct one.
    SDL_FillRect(destination, nullptr, 0);
    IScreenFX->RenderFX(source, destination, TSX_FX_PIXELATE);
    // Each output pixel must equal the source pixel at the top-left corner of its block, found by
    // rounding x and y down to a multiple of the block size.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(Read(destination, x, y), Read(source, x / c.block * c.block, y / c.block * c.block)) << x << "," << y;
  }
}

TEST_F(ScreenFX, WaveShiftsEachRowAlongTheSine) {
  for (bool keyed : {false, true}) {  // a keyed source goes through SDL's blit
    SCOPED_TRACE(keyed ? "keyed source" : "plain source");
    Surface source(Gradient(kDepths[3], 60, 12)), destination(MakeSurface(kDepths[3], 60, 12));
    // The keyed run must give the same picture as the plain run.
    if (keyed) SDL_SetColorKey(source, SDL_SRCCOLORKEY, 0x00010203);
    const Uint32 untouched = 0x00ABCDEF;
    SDL_FillRect(destination, nullptr, untouched);
    // At frame 7 each row's angle is 2 x (y + 28) degrees, 56 to 78 across the 12 rows, so every
    // shift lies between 16 and 19 pixels.
    tsx::fx::effectFrame = 7;
    IScreenFX->RenderFX(source, destination, TSX_FX_WAVE);
    for (int y = 0; y < 12; ++y) {
      // The angle is converted to radians, scaled to 20 pixels and truncated toward zero.
      const int shift = int(std::trunc(20 * std::sin(2.0 * (y + 4 * 7) / 180 * 3.1416)));
      // A positive shift is what leaves an untouched band at the left of each row for the check
      // below.
      ASSERT_GT(shift, 0);
      for (int x = 0; x < 60; ++x) {
        // Left of the shift the fill stays; the rest of the row is the source moved right by
        // shift.
        if (x < shift) EXPECT_EQ(IPrimitives->GetPixel(destination, Sint16(x), Sint16(y), 1), untouched);
        else EXPECT_EQ(Read(destination, x, y), Read(source, x - shift, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(ScreenFX, BlittingEffectsDrawAnRleKeyedSurfaceOntoItself) {
  struct Case {
    int mode, frame;
  } const cases[] = {{TSX_FX_WAVE, 7}, {TSX_FX_PIXELATE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Surface surface(Gradient(kDepths[3], 96, 96));
    // An unkeyed copy of the starting picture, rendered onto a separate target, gives the
    // reference result.
    Surface original(SDL_ConvertSurface(surface, surface->format, SDL_SWSURFACE));
    // Keyed with RLE acceleration; this surface is both source and destination of the effect
    // below.
    ASSERT_EQ(SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0x00010203), 0);
    Surface target(MakeSurface(kDepths[3], 96, 96));
    // Besides encoding the surface, this blit draws the keyed picture into target before the
    // reference render goes on top.
    ASSERT_EQ(SDL_BlitSurface(surface, nullptr, target, nullptr), 0);  // encodes it
    tsx::fx::effectFrame = c.frame;
    IScreenFX->RenderFX(surface, surface, c.mode);
    // Reset, because the first RenderFX call advanced the counter.
    tsx::fx::effectFrame = c.frame;
    IScreenFX->RenderFX(original, target, c.mode);
    // The surface is locked before its pixels are read, as SDL requires for an RLE-accelerated
    // surface.
    ASSERT_EQ(SDL_LockSurface(surface), 0);
    // Every fifth pixel in each direction is compared.
    for (int y = 0; y < 96; y += 5)
      for (int x = 0; x < 96; x += 5) EXPECT_EQ(Read(surface, x, y), Read(target, x, y)) << x << "," << y;
    SDL_UnlockSurface(surface);
  }
}

TEST_F(ScreenFX, SmearAveragesFourPixelsAndJittersEachRow) {
  Surface source(Gradient(kDepths[3], 12, 4)), destination(MakeSurface(kDepths[3], 12, 4));
  const Uint32 untouched = 0x00ABCDEF;
  SDL_FillRect(destination, nullptr, untouched);
  // The same seed gives the jitter the effect will draw: one rand() % 4 per row, top row first.
  // Reseeding then lets RenderFX draw that same sequence.
  std::srand(3);
  std::vector<int> jitter;
  for (int y = 0; y < 4; ++y) jitter.push_back(std::rand() % 4);
  std::srand(3);
  IScreenFX->RenderFX(source, destination, TSX_FX_SMEAR);
  for (int y = 0; y < 4; ++y) {
    const int j = jitter[y];
    // The first 3 + j pixels of a row keep the fill: three because the average needs three source
    // pixels to the left, and j from the row's jitter.
    for (int x = 0; x < 3 + j; ++x) EXPECT_EQ(IPrimitives->GetPixel(destination, Sint16(x), Sint16(y), 1), untouched);
    // Destination x + j holds the mean of source x - 3 through x, each channel's sum shifted right
    // by 2 and so truncated. The loop stops where x + j would leave the row.
    for (int x = 3; x + j < 12; ++x) {
      int r = 0, g = 0, b = 0;
      for (int t = x - 3; t <= x; ++t) {
        const Color c = Read(source, t, y);
        r += c.r, g += c.g, b += c.b;
      }
      EXPECT_EQ(Read(destination, x + j, y), (Color{Uint8(r >> 2), Uint8(g >> 2), Uint8(b >> 2)}));
    }
  }
}

TEST_F(ScreenFX, TintedEffectsWriteTwoByTwoBlocksAndSkipAnOddEdge) {
  for (const Depth& d : kDepths) {
    for (int mode : {10, 11, 12}) {
      SCOPED_TRACE(testing::Message() << d.name << " mode " << mode);
      // A 3 x 3 picture holds one full 2 x 2 block plus an odd last row and column.
      Surface source(Gradient(d, 3, 3)), destination(MakeSurface(d, 3, 3));
      SDL_FillRect(destination, nullptr, 0);
      // Read back from the filled surface, so on the palette layout it is whatever colour index 0
      // decodes to.
      const Color untouched = Read(destination, 2, 2);
      IScreenFX->RenderFX(source, destination, mode);
      // Only the block's top-left source pixel sets its colour. Its hue is replaced per mode (40,
      // 110 or 240), its saturation is halved and raised by 0.5, and its value is halved and
      // raised by 0.25.
      const Color c = Read(source, 0, 0);
      float h, s, v;
      IPrimitives->RGBtoHSV(c.r, c.g, c.b, &h, &s, &v);
      Color t;
      IPrimitives->HSVtoRGB(mode == 10 ? 40.0f : mode == 11 ? 110.0f : 240.0f, s * 0.5f + 0.5f, v * 0.5f + 0.25f, &t.r,
                            &t.g, &t.b);
      // All four block pixels take that colour through the destination's format; the third row and
      // column keep the fill.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
          EXPECT_EQ(Read(destination, x, y), (x < 2 && y < 2) ? Stored(destination, t) : untouched) << x << "," << y;
    }
  }
}

TEST_F(ScreenFX, EffectsWriteOnlyInsideTheDestinationAndItsClipRectangle) {
  Surface source(Gradient(kDepths[3], 40, 30));
  // Every mode from 1 to 12 runs against both a too-small destination and a clipped one.
  for (int mode = 1; mode <= 12; ++mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    // A smaller destination: nothing may land outside it (the sanitizers watch the buffer).
    Surface small(MakeSurface(kDepths[3], 9, 7));
    // A fixed frame, so the frame-dependent modes start from a known counter.
    tsx::fx::effectFrame = 100;
    IScreenFX->RenderFX(source, small, mode);
    // A clip rectangle: pixels outside it keep their colour.
    Surface clipped(MakeSurface(kDepths[3], 40, 30));
    SDL_FillRect(clipped, nullptr, 0x00ABCDEF);
    // A 12 x 9 window at (10, 8), so the inside spans x 10..21 and y 8..16.
    SDL_Rect clip = {10, 8, 12, 9};
    SDL_SetClipRect(clipped, &clip);
    IScreenFX->RenderFX(source, clipped, mode);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 22 && y >= 8 && y < 17;
        if (!inside) {
          ASSERT_EQ(IPrimitives->GetPixel(clipped, Sint16(x), Sint16(y), 1), 0x00ABCDEFu) << x << "," << y;
        } else if (IsPerPixelMode(mode)) {  // inside, still by the pixel's own position
          ASSERT_EQ(Read(clipped, x, y), Stored(clipped, PerPixelFormula(mode, Read(source, x, y), x, y)))
              << x << "," << y;
        }
      }
  }
}

// ---- Fades --------------------------------------------------------------

struct Point {
  // A screen coordinate sampled by RecordingClock.
  int x, y;
};

// A clock that records, at every sleep, one screen pixel inside and one outside the fade,
// then moves on by the time asked plus `lateBy` ms; a frozen one never moves at all.
class RecordingClock {
 public:
  enum Kind { kExact, kFrozen };
  // Installs its own Now and Sleep with this object as context, and the destructor removes them,
  // so a clock acts only while it is in scope. Copying is deleted because the installed context is
  // this object's address.
  RecordingClock(Point inside, Point outside, Kind kind = kExact, Uint32 lateBy = 0)
      : inside_(inside), outside_(outside), frozen_(kind == kFrozen), lateBy_(lateBy) {
    tsx::clock::Install(Now, Sleep, this);
  }
  ~RecordingClock() { tsx::clock::Install(nullptr, nullptr, nullptr); }
  RecordingClock(const RecordingClock&) = delete;
  RecordingClock& operator=(const RecordingClock&) = delete;

  // One sample pair per sleep, in call order; front() is the picture at the first wait.
  std::vector<Color> insideFrames, outsideFrames;
  // The duration each sleep asked for, before lateBy_ is added.
  std::vector<Uint32> sleeps;
  // Current time; tests measure elapsed time as the difference from its starting value.
  Uint32 now = 1000;

 private:
  static Uint32 Now(void* self) { return static_cast<RecordingClock*>(self)->now; }
  // Samples the screen before moving time, so each entry shows what was on screen when the fade
  // waited.
  static void Sleep(void* context, Uint32 ms) {
    auto* self = static_cast<RecordingClock*>(context);
    self->insideFrames.push_back(Read(Tessarix.screen, self->inside_.x, self->inside_.y));
    self->outsideFrames.push_back(Read(Tessarix.screen, self->outside_.x, self->outside_.y));
    self->sleeps.push_back(ms);
    if (!self->frozen_) self->now += ms + self->lateBy_;
  }
  Point inside_, outside_;
  bool frozen_;
  Uint32 lateBy_;
};

// Fills the whole screen with one colour, mapped through the screen's format.
void FillScreen(Color c) { SDL_FillRect(Tessarix.screen, nullptr, SDL_MapRGB(Tessarix.screen->format, c.r, c.g, c.b)); }

const Color kRed = {255, 0, 0}, kBlue = {0, 0, 255}, kGreen = {0, 255, 0}, kWhite = {255, 255, 255},
            kBlack = {0, 0, 0};

TEST_F(ScreenFX, FadeToColorShowsTheOldPictureFirstBlendsAndEndsOnTheColour) {
  FillScreen(kRed);
  // A 20 x 20 area at (10, 10): (15, 15) and (29, 29) are inside it, while (5, 5) and (30, 30) are
  // outside.
  SDL_Rect area = {10, 10, 20, 20};
  RecordingClock clock({15, 15}, {5, 5});
  const Uint32 start = clock.now;
  ASSERT_EQ(IScreenFX->FadeToColor(0, 0, 255, 1000, &area), 1);
  // 128 rounds (alpha 0, 2, ..., 254) of 1000 / 127 = 7 ms each on an exact clock.
  ASSERT_EQ(clock.sleeps.size(), 128u);
  for (Uint32 ms : clock.sleeps) EXPECT_EQ(ms, 7u);
  EXPECT_EQ(clock.now - start, 128u * 7u);
  EXPECT_EQ(clock.insideFrames.front(), kRed);
  const Color middle = clock.insideFrames[64];  // alpha 128
  // Halfway through, red and blue meet near 127 and 128; the tolerance of 2 allows for rounding in
  // the blend.
  EXPECT_NEAR(middle.r, 127, 2);
  EXPECT_NEAR(middle.b, 128, 2);
  // Red never rises from one round to the next.
  for (size_t i = 1; i < clock.insideFrames.size(); ++i) EXPECT_LE(clock.insideFrames[i].r, clock.insideFrames[i - 1].r);
  EXPECT_EQ(Read(Tessarix.screen, 15, 15), kBlue);
  EXPECT_EQ(Read(Tessarix.screen, 29, 29), kBlue);
  // Outside the area the screen never changes during the fade.
  for (const Color& c : clock.outsideFrames) EXPECT_EQ(c, kRed);
  EXPECT_EQ(Read(Tessarix.screen, 30, 30), kRed);
}

TEST_F(ScreenFX, FadeThatRunsLateWidensItsStepAndAFrozenClockStillEnds) {
  FillScreen(kBlack);
  {
    // A frozen clock never lets time pass, yet the fade still runs its 128 rounds and ends. A null
    // area covers the whole screen.
    RecordingClock frozen({1, 1}, {1, 1}, RecordingClock::kFrozen);
    ASSERT_EQ(IScreenFX->FadeToColor(255, 255, 255, 1000, nullptr), 1);
    EXPECT_EQ(frozen.sleeps.size(), 128u);
  }
  EXPECT_EQ(Read(Tessarix.screen, 639, 479), kWhite);
  {
    // Each sleep overruns by 20 ms, so the 7 ms schedule cannot be kept; the checks below bound
    // the number of rounds and the total time.
    RecordingClock late({1, 1}, {1, 1}, RecordingClock::kExact, 20);
    const Uint32 start = late.now;
    ASSERT_EQ(IScreenFX->FadeToColor(0, 0, 0, 1000, nullptr), 1);
    EXPECT_LT(late.sleeps.size(), 64u);
    EXPECT_LT(late.now - start, 1500u);
    EXPECT_GT(late.sleeps.back(), late.sleeps.front());  // rounds got longer as alpha levels were skipped
  }
  EXPECT_EQ(Read(Tessarix.screen, 0, 0), kBlack);
  {
    RecordingClock exact({1, 1}, {1, 1});
    ASSERT_EQ(IScreenFX->FadeToColor(0, 0, 255, 0, nullptr), 1);
    EXPECT_TRUE(exact.sleeps.empty());  // time 0: no round waits
  }
  // Even with no waiting, the fade ends on its colour.
  EXPECT_EQ(Read(Tessarix.screen, 320, 240), kBlue);
}

TEST_F(ScreenFX, FadeToImageEndsOnTheImageAreaInsideTheScreenArea) {
  FillScreen(kRed);
  // A 40 x 40 blue image whose bottom-right quarter is green, given a per-surface alpha of 77.
  Surface image(SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 40, 32, 0xFF0000, 0xFF00, 0xFF, 0));
  SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 0, 0, 255));
  SDL_Rect greenQuarter = {20, 20, 20, 20};
  SDL_FillRect(image, &greenQuarter, SDL_MapRGB(image->format, 0, 255, 0));
  SDL_SetAlpha(image, SDL_SRCALPHA, 77);
  // The 10 x 10 screen area is smaller than the 20 x 20 part, so only the part's top-left 10 x 10,
  // all green, can show.
  SDL_Rect area = {100, 100, 10, 10};
  SDL_Rect part = {20, 20, 20, 20};
  {
    // (105, 105) lies in the area, (111, 111) outside it.
    RecordingClock clock({105, 105}, {111, 111});
    ASSERT_EQ(IScreenFX->FadeToImage(image, 200, &area, &part), 1);
    EXPECT_EQ(clock.insideFrames.front(), kRed);
    for (const Color& c : clock.outsideFrames) EXPECT_EQ(c, kRed);
  }
  // The fade ends on pure green, not a 77-alpha mix of green over red.
  EXPECT_EQ(Read(Tessarix.screen, 100, 100), kGreen);
  EXPECT_EQ(Read(Tessarix.screen, 109, 109), kGreen);
  // The image area is larger than the screen area: nothing lands outside the area.
  EXPECT_EQ(Read(Tessarix.screen, 110, 105), kRed);
  EXPECT_EQ(Read(Tessarix.screen, 105, 110), kRed);
  // The caller's image keeps its own alpha settings.
  EXPECT_TRUE(image->flags & SDL_SRCALPHA);
  EXPECT_EQ(image->format->alpha, 77);
  // A null image is refused with 0.
  EXPECT_EQ(IScreenFX->FadeToImage(nullptr, 10, nullptr, nullptr), 0);
}

TEST_F(ScreenFX, FadeAreasOffTheScreenAreClippedToIt) {
  FillScreen(kRed);
  // The left half is green and the right half blue, with the masks in BGR order.
  Surface image(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0x0000FF, 0x00FF00, 0xFF0000, 0));
  SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 0, 255, 0));
  SDL_Rect rightHalf = {32, 0, 32, 64};
  SDL_FillRect(image, &rightHalf, SDL_MapRGB(image->format, 0, 0, 255));
  RecordingClock clock({0, 0}, {0, 0}, RecordingClock::kFrozen);
  SDL_Rect hanging = {-32, 440, 64, 64};  // left half and bottom off the screen
  ASSERT_EQ(IScreenFX->FadeToImage(image, 100, &hanging, nullptr), 1);
  EXPECT_EQ(Read(Tessarix.screen, 0, 440), kBlue);   // the image's right half shows
  EXPECT_EQ(Read(Tessarix.screen, 31, 479), kBlue);
  EXPECT_EQ(Read(Tessarix.screen, 32, 440), kRed);
  // Far larger than the screen; the fade is clipped to the screen and turns all of it green.
  SDL_Rect huge = {-30000, -30000, 65535, 65535};
  ASSERT_EQ(IScreenFX->FadeToColor(0, 255, 0, 10, &huge), 1);
  EXPECT_EQ(Read(Tessarix.screen, 639, 479), kGreen);
  // Entirely beyond the right and bottom edges: the call still returns 1 and leaves the screen as
  // it was.
  SDL_Rect outside = {700, 500, 10, 10};
  EXPECT_EQ(IScreenFX->FadeToColor(0, 0, 0, 10, &outside), 1);
  EXPECT_EQ(Read(Tessarix.screen, 639, 479), kGreen);
}

TEST(ScreenFXWithoutScreen, FadesNeedTheScreen) {
  // Built outside the engine fixture.
  Tessarix_IScreenFX fx;
  Uint32 pixel = 0;
  // Wraps a stack variable as a one-pixel image with a 4-byte pitch. SDL_FreeSurface below
  // releases only the surface, not that memory.
  SDL_Surface* image = SDL_CreateRGBSurfaceFrom(&pixel, 1, 1, 32, 4, 0xFF0000, 0xFF00, 0xFF, 0);
  EXPECT_EQ(fx.FadeToColor(0, 0, 0, 10, nullptr), 0);
  EXPECT_EQ(fx.FadeToImage(image, 10, nullptr, nullptr), 0);
  SDL_FreeSurface(image);
}

TEST(ScreenFXWithoutScreen, CreatesAndDeletesThePrimitivesWhenNobodyElseHas) {
  // Outside the fixture no primitives object exists yet.
  ASSERT_EQ(IPrimitives, nullptr);
  {
    Tessarix_IScreenFX fx;
    // deInitIPrimitives records that this object created IPrimitives, which is gone again once the
    // object is destroyed.
    EXPECT_EQ(fx.deInitIPrimitives, 1);
    EXPECT_NE(IPrimitives, nullptr);
  }
  EXPECT_EQ(IPrimitives, nullptr);
}

}  // namespace
