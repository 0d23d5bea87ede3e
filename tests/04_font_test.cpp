// 04_font_test.cpp - bitmap fonts under the dummy video driver: marks, codes, drawing,
// clipping, measuring, the text cursor and package round trips.

#include <climits>
#include <cstdio>
#include <string>

#include "package_blocks.h"
#include "surfaces.h"
#include "tsx_test.h"

namespace {

using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::LogText;
using tsx::test::NewSurface;
using tsx::test::PixelAt;
using tsx::test::Surface;

// Glyph g stands for character '!' + g, so 94 glyphs cover '!' through '~'; AdvanceOf and the
// drawing tests find a glyph as character - '!'.
constexpr int kGlyphs = 94;
// Height of the ink only; every test bitmap is one row taller, with row 0 holding the marks and
// rows 1 to 8 the ink.
constexpr int kGlyphHeight = 8;
// Each mark run, and each empty gap in an unmarked bitmap, is two columns wide, so GlyphLeft and
// FontBitmap step by this much between glyphs.
constexpr int kMarkWidth = 2;

// Width of glyph g in the test bitmaps: 2 to 5 pixels.
int GlyphWidth(int glyph) { return 2 + glyph % 4; }

// Colour of glyph g's ink, distinct per glyph.
Uint32 InkOf(const SDL_PixelFormat* format, int glyph) {
  // The red component is glyph + 1, which is never 0, so ink never equals the black default
  // background. It stays within a byte even for the 222-glyph bitmap. The depth test reads back
  // the green of 100.
  return SDL_MapRGB(format, static_cast<Uint8>(glyph + 1), 100, 200);
}

// Left edge of glyph g's ink in the test bitmaps.
int GlyphLeft(int glyph) {
  // Starts after the leading two-column run and adds each earlier glyph's width plus its trailing
  // run: glyph 0 begins at 2, glyph 1 at 2 + 2 + 2 = 6. It assumes no touching pair.
  int x = kMarkWidth;
  for (int g = 0; g < glyph; ++g) x += GlyphWidth(g) + kMarkWidth;
  return x;
}

// How a test bitmap is laid out.
struct BitmapShape {
  bool marked = true;        // magenta runs in the top row
  int glyphs = kGlyphs;      // glyphs drawn (mark runs = glyphs + 1)
  // Fill colour of every pixel that is not ink, ignored when alphaChannel is set; a non-black
  // value is what one package test sets.
  Uint8 background[3] = {0, 0, 0};
  int touchingPair = -1;     // glyph whose right neighbour touches it (no empty column)
  bool alphaChannel = false; // 32 bits with alpha; the background is then fully transparent
};

// A font bitmap: glyph g is a solid block of its own colour, GlyphWidth(g) wide, separated by
// two-pixel mark runs (or empty columns).
SDL_Surface* FontBitmap(const BitmapShape& shape = {}) {
  // The width is the leading run plus each glyph's ink and trailing run, with the run after the
  // touching glyph left out. The default 94 glyphs give 2 + 327 + 188 = 517 columns.
  int width = kMarkWidth;
  for (int g = 0; g < shape.glyphs; ++g) width += GlyphWidth(g) + (g == shape.touchingPair ? 0 : kMarkWidth);
  // One row above the ink holds the marks.
  SDL_Surface* bitmap = NewSurface(width, kGlyphHeight + 1, 32, shape.alphaChannel);
  // With an alpha channel the fill is 0, a fully transparent background, so the font has to go by
  // the channel rather than a colour.
  SDL_FillRect(bitmap, nullptr,
               shape.alphaChannel ? 0
                                  : SDL_MapRGB(bitmap->format, shape.background[0], shape.background[1],
                                               shape.background[2]));
  const Uint32 magenta = SDL_MapRGB(bitmap->format, 255, 0, 255);
  int x = 0;
  // Runs one step past the last glyph so that the closing run is placed; that extra step breaks
  // out before it draws any ink.
  for (int g = 0; g <= shape.glyphs; ++g) {
    // The gap before glyph g is dropped only when glyph g - 1 is the touching one. With
    // touchingPair 10, glyph 11's ink starts in the column right after glyph 10's ink. Glyph 0
    // always gets the leading gap.
    const bool gap = g == 0 || g - 1 != shape.touchingPair;
    if (gap) {
      if (shape.marked) {
        // SDL 1.2 rectangles hold 16-bit coordinates; the widest bitmap here, with 222 glyphs, is
        // 1221 columns, well inside that range.
        SDL_Rect run = {static_cast<Sint16>(x), 0, kMarkWidth, 1};
        SDL_FillRect(bitmap, &run, magenta);
      }
      x += kMarkWidth;
    }
    if (g == shape.glyphs) break;
    // Ink fills rows 1 to 8 only, which leaves the mark row free.
    SDL_Rect ink = {static_cast<Sint16>(x), 1, static_cast<Uint16>(GlyphWidth(g)), kGlyphHeight};
    SDL_FillRect(bitmap, &ink, InkOf(bitmap->format, g));
    x += GlyphWidth(g);
  }
  return bitmap;
}

// Advance of a character in the test bitmaps: its width plus one pixel of spacing.
int AdvanceOf(char character) { return GlyphWidth(character - '!') + 1; }

// Width of a text in the test fonts: a space is as wide as 'a' (the first stand-in).
int WidthOf(const char* text) {
  int width = 0;
  // A space counts as 'a' (glyph 64, width 2, advance 3); every other character is treated as
  // drawable.
  for (const char* c = text; *c; ++c) width += *c == ' ' ? AdvanceOf('a') : AdvanceOf(*c);
  return width;
}

class FontTest : public EngineTest {
 protected:
  // A made font from the standard marked bitmap.
  void MakeFont(Tessarix_CFont& font, const BitmapShape& shape = {}) {
    // ASSERT_EQ inside a void helper returns only from the helper, so when Create fails the
    // calling test carries on with an unmade font.
    Surface bitmap(FontBitmap(shape));
    ASSERT_EQ(font.Create(bitmap), Tessarix_CFont::kCreated);
  }

  // A destination filled with one colour.
  SDL_Surface* Canvas(Uint32 rgb = 0x203040) {
    // 200 by 40 pixels; the centring test derives its expected positions from these two sizes.
    SDL_Surface* canvas = NewSurface(200, 40);
    SDL_FillRect(canvas, nullptr, rgb);
    return canvas;
  }
};

TEST_F(FontTest, MarkedAndUnmarkedBitmapsMakeTheSameFont) {
  Tessarix_CFont marked, unmarked;
  MakeFont(marked);
  BitmapShape plain;
  plain.marked = false;
  MakeFont(unmarked, plain);
  // The texts reach both ends of the glyph range, '!' and '~', and include '|' (glyph 91), which
  // the cursor bar uses.
  for (const char* text : {"a", "A", "~", "!", "Hello, world!", "|"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(marked.StringWidth(text), WidthOf(text));
    EXPECT_EQ(unmarked.StringWidth(text), WidthOf(text));
  }
  ASSERT_NE(marked.GetSurface(), nullptr);
  // The font surface keeps the mark row, so its height is 9, not 8.
  EXPECT_EQ(marked.GetSurface()->h, kGlyphHeight + 1);
}

TEST_F(FontTest, BitmapsOfEveryDepthMakeTheSameFont) {
  Surface reference(FontBitmap());
  BitmapShape plain;
  plain.marked = false;
  Surface unmarked(FontBitmap(plain));
  struct Depth {
    int bits;
    Uint32 rmask, gmask, bmask;
  };
  // A 5-6-5 sixteen-bit target and a packed 24-bit target. In 16 bits, the small red values of
  // neighbouring glyphs collapse together, so measuring must not depend on exact ink colours.
  for (const Depth& depth : {Depth{16, 0xF800, 0x07E0, 0x001F}, Depth{24, 0xFF0000, 0x00FF00, 0x0000FF}}) {
    for (SDL_Surface* source : {reference.surface, unmarked.surface}) {
      SCOPED_TRACE(depth.bits);
      Surface target(SDL_CreateRGBSurface(SDL_SWSURFACE, source->w, source->h, depth.bits, depth.rmask, depth.gmask,
                                          depth.bmask, 0));
      // The blit converts both the marked and the unmarked bitmap to the target depth before
      // Create sees them.
      SDL_BlitSurface(source, nullptr, target, nullptr);
      Tessarix_CFont font;
      ASSERT_EQ(font.Create(target), Tessarix_CFont::kCreated);
      EXPECT_EQ(font.StringWidth("Hello, world!"), WidthOf("Hello, world!"));
      Surface canvas(Canvas());
      font.PutString(canvas, 10, 5, "D");
      Uint8 red, green, blue;
      // Column 11 is the first ink column of 'D' drawn at pen 10. Green 100 becomes 25 in six bits
      // and comes back near 100, hence the tolerance of 4.
      SDL_GetRGB(PixelAt(canvas, 11, 5), canvas->format, &red, &green, &blue);
      EXPECT_NEAR(green, 100, 4);
      // Column 10 is the cell's keyed background, which shows that the colour key survives the
      // depth change.
      EXPECT_EQ(PixelAt(canvas, 10, 5), 0x203040u);
    }
  }
}

TEST_F(FontTest, CreateReportsWhatIsWrongWithTheBitmap) {
  struct Case {
    const char* what;
    BitmapShape shape;
    Uint8 code;
  };
  // Each shape breaks one rule. 93 glyphs leave 94 runs and 95 glyphs leave 96. Glyph 10 touching
  // glyph 11 leaves 93 inked spans in an unmarked bitmap.
  BitmapShape tooFewRuns, tooManyRuns, touching, manyGlyphs;
  tooFewRuns.glyphs = 93;
  tooManyRuns.glyphs = 95;
  touching.marked = false;
  touching.touchingPair = 10;
  // 445 column changes: counted in 8 bits they would pass for the 189 of a good bitmap.
  manyGlyphs.marked = false;
  manyGlyphs.glyphs = 222;
  // The marked cases return the number of runs found, the touching case returns 93, and the wide
  // bitmap returns 127 instead of passing.
  const Case cases[] = {
      {"94 mark runs", tooFewRuns, 94},
      {"96 mark runs", tooManyRuns, 96},
      {"two glyphs touch", touching, 93},
      {"445 column changes", manyGlyphs, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tessarix_CFont font;
    Surface bitmap(FontBitmap(c.shape));
    // Every failed Create leaves the font unmade, with no surface and a width of zero for any
    // text.
    EXPECT_EQ(font.Create(bitmap), c.code);
    EXPECT_EQ(font.GetSurface(), nullptr);
    EXPECT_EQ(font.StringWidth("abc"), 0);
    // Test is compared only on unmarked shapes, where it must give the same code as Create.
    if (!c.shape.marked) {
      EXPECT_EQ(font.Test(bitmap), c.code);
    }
  }
  EXPECT_TRUE(LogContains(" \xB7 [CFont::CreateUpperMark()] Warning: it was not possible to import bitmap with font "
                           "characters.\n"));
}

TEST_F(FontTest, MarkRowWithFarTooManyRunsOnlyReportsTheCount) {
  struct Case {
    int runs;
    Uint8 code;
  };
  // The code follows the run count up to 254 and stays at 255 beyond that, as the 350-run case
  // shows.
  for (const Case& c : {Case{200, 200}, Case{254, 254}, Case{350, 255}}) {
    SCOPED_TRACE(c.runs);
    // Two columns per run, a one-pixel magenta dot followed by a black column, so each dot counts
    // as a separate run.
    Surface bitmap(NewSurface(2 * c.runs, kGlyphHeight + 1));
    SDL_FillRect(bitmap, nullptr, 0);
    for (int run = 0; run < c.runs; ++run) {
      SDL_Rect dot = {static_cast<Sint16>(2 * run), 0, 1, 1};
      SDL_FillRect(bitmap, &dot, SDL_MapRGB(bitmap->format, 255, 0, 255));
    }
    Tessarix_CFont font;
    EXPECT_EQ(font.Create(bitmap), c.code);
    EXPECT_EQ(font.GetSurface(), nullptr);
  }
}

TEST_F(FontTest, CreateRefusesNullEightBitAndSecondBitmaps) {
  Tessarix_CFont font;
  // The casts pick between the surface overload and the file-name overload of Create.
  EXPECT_EQ(font.Create(static_cast<SDL_Surface*>(nullptr)), 255);
  Surface eightBit(NewSurface(40, 9, 8));
  EXPECT_EQ(font.Create(eightBit), 255);
  EXPECT_EQ(font.Create(static_cast<const char*>(nullptr)), 255);
  // A file that cannot be loaded gives the same 255 as a null name.
  EXPECT_EQ(font.Create("missing.bmp"), 255);
  MakeFont(font);
  Surface again(FontBitmap());
  // A second Create on a made font is refused, and the first surface stays, as the next check
  // shows.
  EXPECT_EQ(font.Create(again), 255);
  EXPECT_NE(font.GetSurface(), nullptr);

  const std::string log = LogText();
  EXPECT_NE(log.find(" \xB7 [CFont::Create()] Error: font surface is null\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [CFont::Create()] Warning: 8bits surface loaded is not supported to create a font.\n"),
            std::string::npos);
  EXPECT_NE(log.find(" \xB7 [CFont->Create()] Warning: font already exists. Aborting the creation of new one.\n"),
            std::string::npos);
}

TEST_F(FontTest, BlankBitmapHasNoColumnChanges) {
  Tessarix_CFont font;
  Surface blank(NewSurface(50, 9));
  // Black matches the background, so every column reads as empty.
  SDL_FillRect(blank, nullptr, 0);
  // Every column is empty: one change from inked to empty, then none.
  EXPECT_EQ(font.Create(blank), 0);
  Surface white(NewSurface(50, 9));
  SDL_FillRect(white, nullptr, 0xFFFFFF);
  // An all-white bitmap has no empty column, and both Create and Test give 255.
  EXPECT_EQ(font.Create(white), 255);
  EXPECT_EQ(font.Test(white), 255);
}

TEST_F(FontTest, TestAcceptsGoodUnmarkedBitmapAndWritesBadOne) {
  // Removing any stale file means the empty read below shows that Test wrote nothing for a good
  // bitmap.
  std::remove("FontWithErrors.bmp");
  Tessarix_CFont font;
  BitmapShape good;
  good.marked = false;
  Surface goodBitmap(FontBitmap(good));
  EXPECT_EQ(font.Test(goodBitmap), 0);
  EXPECT_TRUE(tsx::test::ReadFile("FontWithErrors.bmp").empty());

  BitmapShape bad = good;
  bad.touchingPair = 3;
  Surface badBitmap(FontBitmap(bad));
  // A touching pair at glyph 3 leaves 93 spans. Test returns that count and writes the bitmap,
  // with marks in its top row, to FontWithErrors.bmp.
  EXPECT_EQ(font.Test(badBitmap), 93);
  Surface file(SDL_LoadBMP("FontWithErrors.bmp"));
  ASSERT_NE(file.surface, nullptr);
  // The file is converted to the bitmap's own format so that pixel values compare exactly with the
  // mapped magenta.
  Surface written(SDL_ConvertSurface(file, badBitmap->format, 0));
  const Uint32 magenta = SDL_MapRGB(written->format, 255, 0, 255);
  // The first run covers columns 0 and 1 (GlyphLeft(0) - 1 is 1) and stops where glyph 0's ink
  // starts, at column 2.
  EXPECT_EQ(PixelAt(written, 0, 0), magenta);
  EXPECT_EQ(PixelAt(written, GlyphLeft(0) - 1, 0), magenta);
  EXPECT_NE(PixelAt(written, GlyphLeft(0), 0), magenta);
  // The caller's bitmap is left unmarked.
  EXPECT_EQ(PixelAt(badBitmap, 0, 0), 0u);
  // Test never makes a font.
  EXPECT_EQ(font.GetSurface(), nullptr);
}

TEST_F(FontTest, StringWidthSkipsCharactersThatAreNotDrawn) {
  Tessarix_CFont font;
  EXPECT_EQ(font.StringWidth("abc"), 0);
  MakeFont(font);
  // Three advances of 'a', since the space takes 'a''s width: 9.
  EXPECT_EQ(font.StringWidth("a a"), 2 * AdvanceOf('a') + AdvanceOf('a'));
  // Tab, DEL and 0xE9 lie outside '!'..'~' and add nothing. Only 'a' (3) and 'b' (glyph 65, width
  // 3, advance 4) count, giving 7.
  EXPECT_EQ(font.StringWidth("a\tb\x7F\xE9"), AdvanceOf('a') + AdvanceOf('b'));
  EXPECT_EQ(font.StringWidth(nullptr), 0);
  const std::string longText(300, '!');
  // Only 255 characters are measured: 255 advances of 3 for '!' give 765, not 900.
  EXPECT_EQ(font.StringWidth(longText.c_str()), 255 * AdvanceOf('!'));
}

TEST_F(FontTest, SpaceTakesTheAdvanceOfTheFirstStandInThatExists) {
  // Glyph widths depend on the glyph index, so 'a' (glyph 64) gives 2 + 0 + 1 = 3.
  Tessarix_CFont font;
  MakeFont(font);
  EXPECT_EQ(font.StringWidth(" "), AdvanceOf('a'));
}

TEST_F(FontTest, PutStringDrawsEachGlyphFromItsCellThroughTheColourKey) {
  Tessarix_CFont font;
  MakeFont(font);
  Surface canvas(Canvas());
  font.PutString(canvas, 10, 5, "AB");
  const SDL_PixelFormat* format = canvas->format;
  // 'A' is glyph 32, two pixels wide; 'B' is glyph 33, three pixels wide.
  const int glyphA = 'A' - '!';
  const int glyphB = 'B' - '!';
  // The cell starts one pixel left of the ink: the ink lands at the pen + 1.
  for (int i = 0; i < GlyphWidth(glyphA); ++i) EXPECT_EQ(PixelAt(canvas, 11 + i, 5), InkOf(format, glyphA));
  EXPECT_EQ(PixelAt(canvas, 10, 5), 0x203040u) << "background is keyed out";
  // If the mark row were drawn, ink would start at y 6 and reach y 13. Row 13 stays background
  // because drawing starts at bitmap row 1.
  EXPECT_EQ(PixelAt(canvas, 11, 5 + kGlyphHeight), 0x203040u) << "mark row is not drawn";
  // The second pen is 10 + 3 = 13, so 'B''s ink starts at column 14, and its bottom row is y 12.
  const int penB = 10 + AdvanceOf('A');
  EXPECT_EQ(PixelAt(canvas, penB + 1, 5 + kGlyphHeight - 1), InkOf(format, glyphB));
}

TEST_F(FontTest, ClipRectangleCutsGlyphMidway) {
  Tessarix_CFont font;
  MakeFont(font);
  Surface canvas(Canvas());
  // 'D' is glyph 35, 5 pixels wide: ink at x 21..25; clip to x < 23 and y < 9.
  SDL_Rect clip = {0, 0, 23, 9};
  font.PutString(canvas, 20, 5, "DD", &clip);
  const Uint32 ink = InkOf(canvas->format, 'D' - '!');
  EXPECT_EQ(PixelAt(canvas, 21, 5), ink);
  EXPECT_EQ(PixelAt(canvas, 22, 8), ink);
  // Column 23 and row 9 are the first outside the clip, so the glyph is cut partway in both
  // directions.
  EXPECT_EQ(PixelAt(canvas, 23, 5), 0x203040u);
  EXPECT_EQ(PixelAt(canvas, 22, 9), 0x203040u);
  // The second pen is 26, with ink from column 27, entirely right of the clip edge at 23.
  EXPECT_EQ(PixelAt(canvas, 20 + AdvanceOf('D') + 1, 5), 0x203040u) << "second glyph lies wholly outside";

  // A clip rectangle starting inside the glyph moves the source with the destination.
  Surface shifted(Canvas());
  SDL_Rect fromMiddle = {23, 7, 50, 50};
  font.PutString(shifted, 20, 5, "D", &fromMiddle);
  // The clip's top-left corner (23, 7) lies inside the ink. The pixel just left of it and the
  // pixel just above it stay background, while (23, 7) itself is ink.
  EXPECT_EQ(PixelAt(shifted, 22, 7), 0x203040u);
  EXPECT_EQ(PixelAt(shifted, 23, 6), 0x203040u);
  EXPECT_EQ(PixelAt(shifted, 23, 7), ink);
  // (25, 12) is the ink's last column and last row (5 + 8 - 1), still inside the clip.
  EXPECT_EQ(PixelAt(shifted, 25, 12), ink);
  // Column 26 is the spacing column after the ink; the keyed background leaves it unchanged.
  EXPECT_EQ(PixelAt(shifted, 26, 7), 0x203040u);
}

// Texts started at the far ends of int's range move their pen and clip their glyphs without
// overflowing, and draw nothing on the surface.
TEST_F(FontTest, PenNearTheEndsOfIntsRangeNeverOverflowsAndDrawsNothing) {
  Tessarix_CFont font;
  MakeFont(font);
  // The clip covers the whole canvas, so only the pen position can keep glyphs off it.
  SDL_Rect clip = {0, 0, 200, 40};
  const struct {
    int x, y;
    SDL_Rect* clip;
  } cases[] = {{INT_MAX, 5, nullptr},        {INT_MAX - 3, INT_MAX, &clip}, {INT_MIN, INT_MIN, &clip},
               {INT_MIN + 1, 5, &clip},      {INT_MAX - 1, INT_MIN, nullptr}, {INT_MIN, INT_MAX - 2, &clip}};
  for (const auto& each : cases) {
    Surface canvas(Canvas());
    // The space and the second pair make the pen advance several times from the extreme start,
    // where a sum that overflowed would wrap onto the canvas.
    font.PutString(canvas, each.x, each.y, "DD DD", each.clip);
    font.PutStringWithCursor(canvas, each.x, each.y, "DD", 1, each.clip, 1);
    // Every pixel is scanned, so a glyph that wrapped anywhere onto the canvas fails the test.
    int touched = 0;
    for (int y = 0; y < canvas->h; ++y)
      for (int x = 0; x < canvas->w; ++x) touched += PixelAt(canvas, x, y) != 0x203040u;
    EXPECT_EQ(touched, 0) << each.x << "," << each.y;
  }
}

TEST_F(FontTest, CentringUsesTheDestinationAndTextSizes) {
  Tessarix_CFont font;
  MakeFont(font);
  Surface canvas(Canvas());
  const int width = font.StringWidth("D");
  font.PutStringXCenter(canvas, 3, "D");
  // The pen is 200 / 2 - 6 / 2 = 97, and the ink starts one column to the right, at 98.
  EXPECT_EQ(PixelAt(canvas, 100 - width / 2 + 1, 3), InkOf(canvas->format, 'D' - '!'));

  Surface column(Canvas());
  font.PutStringYCenter(column, 50, "D");
  // 20 - 9 / 2 = 16, so the font's full height, mark row included, is what gets centred.
  const int top = 40 / 2 - (kGlyphHeight + 1) / 2;
  // x 51 is pen 50 plus one; row 16 is the ink's first row, and row 15 above it is background.
  EXPECT_EQ(PixelAt(column, 51, top), InkOf(column->format, 'D' - '!'));
  EXPECT_EQ(PixelAt(column, 51, top - 1), 0x203040u);
}

TEST_F(FontTest, SetCursorAtFindsTheCharacterUnderTheOffset) {
  Tessarix_CFont font;
  // An unmade font returns 0.
  EXPECT_EQ(font.SetCursorAt("abc", 5), 0);
  MakeFont(font);
  // 'D', 'E', 'F' advance 6, 3, 4.
  struct Case {
    int offset;
    int index;
  };
  // The cases fit a rule of moving past a character once the offset reaches its start plus half
  // its advance, rounded down. That gives past 'D' from 3, past 'E' from 6 + 1 = 7 and past 'F'
  // from 9 + 2 = 11. An offset of 500 stops at the text length, 3.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{6, 1}, Case{7, 2}, Case{10, 2},
                        Case{11, 3}, Case{500, 3}}) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(font.SetCursorAt("DEF", c.offset), c.index);
  }
  EXPECT_EQ(font.SetCursorAt(nullptr, 3), 0);
}

TEST_F(FontTest, CursorBarStandsBeforeTheIndexedCharacter) {
  Tessarix_CFont font;
  MakeFont(font);
  const int bar = '|' - '!';  // 91, 5 pixels wide
  const Uint32 blank = 0x203040;
  Surface hidden(Canvas(blank));
  // Empty text with the show flag 0 draws nothing, giving a reference in which the bar's column
  // stays blank.
  font.PutStringWithCursor(hidden, 10, 5, "", 0, nullptr, 0);
  Surface shown(Canvas(blank));
  font.PutStringWithCursor(shown, 10, 5, "DE", 2, nullptr, 1);
  // Cursor offset 2 (one keyed pixel before the bar, plus 1); the cell is drawn at
  // pen + advance("DE") - 2 + 2, the bar's ink one pixel into the cell.
  const int inkLeft = 10 + AdvanceOf('D') + AdvanceOf('E') - 2 + 2 + 1;
  const Uint32 barInk = InkOf(shown->format, bar);
  EXPECT_EQ(PixelAt(shown, inkLeft, 5), barInk);
  EXPECT_EQ(PixelAt(shown, inkLeft + GlyphWidth(bar) - 1, 5), barInk);
  // 'E' is drawn at pen 16 with ink in columns 17 and 18, so 18 is its last ink column.
  EXPECT_EQ(PixelAt(shown, inkLeft - 2, 5), InkOf(shown->format, 'E' - '!'));
  // Column 19 is the bar cell's keyed left column, between 'E''s ink and the bar.
  EXPECT_EQ(PixelAt(shown, inkLeft - 1, 5), blank);
  EXPECT_EQ(PixelAt(hidden, inkLeft, 5), blank);

  // An index past the end puts the cursor after the whole text.
  Surface pastEnd(Canvas(blank));
  // Index 40 is past both characters and lands on the same column as index 2.
  font.PutStringWithCursor(pastEnd, 10, 5, "DE", 40, nullptr, 1);
  EXPECT_EQ(PixelAt(pastEnd, inkLeft, 5), barInk);
}

TEST_F(FontTest, AlphaIsClampedAndReportedOnlyForAMadeFont) {
  Tessarix_CFont font;
  font.SetAlpha(100);
  // SetAlpha before Create has no effect, and an unmade font reports 0.
  EXPECT_EQ(font.GetAlpha(), 0);
  MakeFont(font);
  // A made font starts fully opaque.
  EXPECT_EQ(font.GetAlpha(), 255);
  font.SetAlpha(128);
  EXPECT_EQ(font.GetAlpha(), 128);
  // A value below 255 goes onto the surface as per-surface alpha, with SDL_SRCALPHA set.
  EXPECT_EQ(font.GetSurface()->format->alpha, 128);
  EXPECT_TRUE(font.GetSurface()->flags & SDL_SRCALPHA);
  // 400 is clamped to 255, and full opacity clears SDL_SRCALPHA instead of blending at 255.
  font.SetAlpha(400);
  EXPECT_EQ(font.GetAlpha(), 255);
  EXPECT_FALSE(font.GetSurface()->flags & SDL_SRCALPHA);
}

TEST_F(FontTest, AlphaChannelBitmapKeepsItsChannelAndDrawsThroughIt) {
  BitmapShape shape;
  shape.marked = false;
  shape.alphaChannel = true;
  Tessarix_CFont font;
  MakeFont(font, shape);
  // Amask stays nonzero, so the channel is not converted away.
  EXPECT_NE(font.GetSurface()->format->Amask, 0u);
  EXPECT_TRUE(LogContains(" \xB7 [CFont->Create()] Info: surface with alpha per pixel loaded, it could slow down "
                           "your graphics system.\n"));
  font.SetAlpha(10);  // ignored: the channel decides
  Surface canvas(Canvas());
  font.PutString(canvas, 10, 5, "D");
  // The ink is drawn at full colour, and the transparent background leaves column 10 untouched.
  EXPECT_EQ(PixelAt(canvas, 11, 5), InkOf(canvas->format, 'D' - '!'));
  EXPECT_EQ(PixelAt(canvas, 10, 5), 0x203040u);
}

TEST_F(FontTest, InfoDescribesTheFont) {
  Tessarix_CFont font;
  // Info on an unmade font logs nothing.
  font.Info();
  EXPECT_FALSE(LogContains("Font information"));
  MakeFont(font);
  font.SetAlpha(100);
  font.Info();
  const SDL_Surface* surface = font.GetSurface();
  const std::string log = LogText();
  char memoryLine[80], sizeLine[80];
  // The expected lines are built from the surface's own pitch and size, so they hold whatever
  // pitch the surface has.
  std::snprintf(memoryLine, sizeof memoryLine, "      -> Surface of %d Kb located at system memory\n",
                surface->pitch * surface->h / 1024);
  std::snprintf(sizeLine, sizeof sizeLine, "      -> Font size: %dx%d - Color depth: 32bits\n", surface->w, surface->h);
  // A font made by Create carries the name 'Created on execution time'.
  for (const char* line : {"\n \xB7 Font information of 'Created on execution time':\n",
                           static_cast<const char*>(memoryLine), static_cast<const char*>(sizeLine),
                           "      -> Alpha: 100  - Colorkey: 0 - Alpha per pixel: On\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(FontTest, SaveAndLoadGiveTheSameAdvances) {
  // A package left over from an earlier run would make the first Save return 0.
  std::remove("fonts.dpf");
  Tessarix_CFont original;
  MakeFont(original);
  ASSERT_EQ(original.Save("fonts.dpf", "InfoFont"), 1);
  EXPECT_EQ(original.Save("fonts.dpf", "InfoFont"), 0) << "a block of that name is not replaced";

  Tessarix_CFont loaded;
  ASSERT_EQ(loaded.Load("fonts.dpf", "InfoFont"), 1);
  for (char c = '!'; c <= '~'; ++c) {
    const char text[] = {c, ' ', c, '\0'};
    ASSERT_EQ(loaded.StringWidth(text), original.StringWidth(text)) << c;
  }
  Surface canvas(Canvas());
  loaded.PutString(canvas, 10, 5, "D");
  EXPECT_EQ(PixelAt(canvas, 11, 5), InkOf(canvas->format, 'D' - '!'));
  loaded.Info();
  EXPECT_TRUE(LogContains("\n \xB7 Font information of 'InfoFont':\n"));

  // Load on a font that already has a surface returns 0 and logs the warning below.
  EXPECT_EQ(loaded.Load("fonts.dpf", "InfoFont"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CFont->Load(fonts.dpf,InfoFont)] Warning: font already exists. Aborting the "
                           "creation of new one.\n"));
}

TEST_F(FontTest, FontWithColouredBackgroundCannotComeBackFromThePackage) {
  std::remove("fonts.dpf");
  BitmapShape shape;
  shape.background[2] = 90;
  Tessarix_CFont original, loaded;
  MakeFont(original, shape);
  ASSERT_EQ(original.Save("fonts.dpf", "Azul"), 1);
  // Save succeeds, but Load returns 0, leaves the font unmade and logs an internal failure of 255.
  EXPECT_EQ(loaded.Load("fonts.dpf", "Azul"), 0);
  EXPECT_EQ(loaded.GetSurface(), nullptr);
  EXPECT_TRUE(LogContains(" \xB7 [CFont::Load(fonts.dpf,Azul)] Error: internal failure (255).\n"));
}

TEST_F(FontTest, LoadOfMissingFontLogsNotFound) {
  std::remove("fonts.dpf");
  Tessarix_CFont saved, font;
  MakeFont(saved);
  ASSERT_EQ(saved.Save("fonts.dpf", "InfoFont"), 1);
  EXPECT_EQ(font.Load("fonts.dpf", "OtraFont"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CFont::Load(fonts.dpf,OtraFont)] Error: font not found\n"));
  // A 40-character name gives 0, like an unknown name.
  const std::string longName(40, 'f');
  EXPECT_EQ(font.Load("fonts.dpf", longName.c_str()), 0);
  EXPECT_EQ(font.Load("missing.dpf", "InfoFont"), 0);
  EXPECT_EQ(font.Load(nullptr, "InfoFont"), 0);
  // None of these failed loads gives the font a surface.
  EXPECT_EQ(font.GetSurface(), nullptr);
}

TEST_F(FontTest, DamagedFontBlocksFailCleanly) {
  std::remove("damaged.dpf");
  // A 32-bit format record with no alpha mask.
  const std::string rgb = tsx::test::PixelFormatRecord(32, 0xFF0000, 0xFF00, 0xFF, 0);
  // A font block is the width and height as little-endian 32-bit values, then the format record,
  // then pixelBytes zero bytes.
  auto fontBlock = [](int width, int height, const std::string& record, std::size_t pixelBytes) {
    std::string block;
    tsx::test::AppendLE32(block, static_cast<Uint32>(width));
    tsx::test::AppendLE32(block, static_cast<Uint32>(height));
    return block + record + std::string(pixelBytes, '\0');
  };
  struct Case {
    const char* name;
    std::string block;
  };
  // Each case damages one part: a block too short for its header, a header cut off before its
  // pixels, one byte fewer than 200 * 4 * 9, a negative height, a width of 2^30, and an 8-bit
  // palette format.
  const Case cases[] = {
      {"short", std::string(20, '\1')},
      {"header_only", fontBlock(4, 2, rgb, 0).substr(0, 47)},
      {"area_too_small", fontBlock(200, 9, rgb, 200 * 4 * 9 - 1)},
      {"negative_height", fontBlock(200, -9, rgb, 64)},
      {"huge_width", fontBlock(1 << 30, 1, rgb, 64)},
      {"palette", fontBlock(4, 2, tsx::test::PixelFormatRecord(8, 0, 0, 0, 0), 8)},
  };
  // All blocks are written into one package under type "FONT" before any of them is loaded.
  for (const Case& c : cases) ASSERT_TRUE(tsx::test::AddRawBlock("damaged.dpf", c.name, "FONT", c.block)) << c.name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tessarix_CFont font;
    EXPECT_EQ(font.Load("damaged.dpf", c.name), 0);
    EXPECT_EQ(font.GetSurface(), nullptr);
    EXPECT_TRUE(LogContains(std::string(" \xB7 [CFont::Load(damaged.dpf,") + c.name +
                             ")] Error: the font block is damaged.\n"));
  }
}

TEST_F(FontTest, FontsCountThemselvesAndQuitReportsLeftovers) {
  // Fonts from earlier in the process may still be counted, so the test works relative to this
  // value.
  const int before = Tessarix.iNFonts;
  // Kept undeleted until after Quit, so that Quit has one font to report.
  auto* left = new Tessarix_CFont;
  {
    Tessarix_CFont scoped;
    // Both the heap font and the scoped one are counted from construction, even though neither is
    // made.
    EXPECT_EQ(Tessarix.iNFonts, before + 2);
  }
  // Destruction decrements the count.
  EXPECT_EQ(Tessarix.iNFonts, before + 1);
  // Quit reports the one font still alive.
  Tessarix.Quit();
  EXPECT_TRUE(LogContains("[CFonts] Warning! your application have left 1 fonts without deleting."));
  delete left;
  // Deleting after Quit still decrements the count.
  EXPECT_EQ(Tessarix.iNFonts, before);
}

TEST_F(FontTest, QuitIsSilentWhenEveryFontWasDeleted) {
  {
    Tessarix_CFont font;
    MakeFont(font);
  }
  Tessarix.Quit();
  // With the only font already destroyed, Quit leaves the count at 0 and logs no warning.
  EXPECT_EQ(Tessarix.iNFonts, 0);
  EXPECT_FALSE(LogContains("[CFonts] Warning!"));
}

}  // namespace
