// 04_tile_test.cpp - tiles and tile sets under the dummy video driver: creation, tile-set
// drawing, colour keys and alpha, package round trips and damaged blocks.

#include <cstdio>
#include <string>
#include <utility>

#include "internal/tile.h"
#include "package_blocks.h"
#include "surfaces.h"
#include "tsx_test.h"

namespace {

using tsx::test::EngineTest;
using tsx::test::AppendLE32;
using tsx::test::LogContains;
using tsx::test::LogText;
using tsx::test::NewSurface;
using tsx::test::PixelAt;
using tsx::test::Surface;

// Canvas fill colour, distinct from every block colour, so an untouched pixel can be recognised.
constexpr Uint32 kCanvasColour = 0x102030;

// Colour of block n (1..6) of the 96 x 64 test tile set.
Uint32 BlockColour(int number) { return 0x010101u * static_cast<Uint32>(number * 20) + 0x000033u; }

// A 96 x 64 image of six 32 x 32 blocks, each of its own colour, numbered row by row.
SDL_Surface* TileSetImage() {
  SDL_Surface* image = NewSurface(96, 64);
  for (int number = 1; number <= 6; ++number) {
    // Block n sits at column (n - 1) % 3 and row (n - 1) / 3. Block 5 covers x and y from 32 to
    // 63, which is why the tests read pixel (40, 40) as block 5.
    SDL_Rect block = {static_cast<Sint16>((number - 1) % 3 * 32), static_cast<Sint16>((number - 1) / 3 * 32), 32, 32};
    SDL_FillRect(image, &block, BlockColour(number));
  }
  return image;
}

// A 200 x 150 destination filled with one colour.
SDL_Surface* Canvas() {
  // 200 by 150, large enough for a tile at (10, 20) and for the whole 96 x 64 image.
  SDL_Surface* canvas = NewSurface(200, 150);
  SDL_FillRect(canvas, nullptr, kCanvasColour);
  return canvas;
}

class TileTest : public EngineTest {};

TEST_F(TileTest, CreateKeepsItsOwnCopyInTheDisplayFormat) {
  Tessarix_CTile tile;
  // A fresh tile has neither a surface nor a name.
  EXPECT_EQ(tile.GetSurface(), nullptr);
  EXPECT_EQ(tile.GetName(), nullptr);
  // A 16-bit source, so Create has to convert it to the screen depth.
  Surface source(NewSurface(40, 30, 16));
  SDL_FillRect(source, nullptr, 0xF800);
  ASSERT_EQ(tile.Create(source, "roca"), 1);
  // The tile holds a surface of its own, not the caller's.
  ASSERT_NE(tile.GetSurface(), source.surface);
  EXPECT_EQ(tile.GetSurface()->format->BitsPerPixel, Tessarix.screen->format->BitsPerPixel);
  // A 5-bit red of 31 widens to 0xF8 on classic SDL 1.2 and to 0xFF on sdl12-compat, in
  // every blit from a 16-bit surface (a game's own too), so both answers are right here.
  const Uint32 red = PixelAt(tile.GetSurface(), 5, 5);
  EXPECT_TRUE(red == SDL_MapRGB(tile.GetSurface()->format, 0xF8, 0, 0) ||
              red == SDL_MapRGB(tile.GetSurface()->format, 0xFF, 0, 0))
      << std::hex << red;
  EXPECT_EQ(tile.GetSizeX(), 40);
  EXPECT_EQ(tile.GetSizeY(), 30);
  EXPECT_STREQ(tile.GetName(), "roca");
  // Without a tile set the offset is 0.
  EXPECT_EQ(tile.GetOffset(), 0);
}

TEST_F(TileTest, CreateRefusesSecondImagesAndEightBitSurfaces) {
  Tessarix_CTile tile;
  Surface eightBit(NewSurface(16, 16, 8));
  // An 8-bit surface, a null surface and a file that cannot be loaded each give 0.
  EXPECT_EQ(tile.Create(eightBit, "paleta"), 0);
  EXPECT_EQ(tile.Create(static_cast<SDL_Surface*>(nullptr), "nada"), 0);
  EXPECT_EQ(tile.Create("missing.bmp", "nada"), 0);
  Surface first(NewSurface(16, 16));
  Surface second(NewSurface(8, 8));
  ASSERT_EQ(tile.Create(first, "primera"), 1);
  // Once the tile holds an image, Create from a surface, Create from a file and Load are all
  // refused. The name and size stay those of the first image.
  EXPECT_EQ(tile.Create(second, "segunda"), 0);
  EXPECT_EQ(tile.Create("missing.bmp", "segunda"), 0);
  EXPECT_EQ(tile.Load("tiles.dpf", "segunda", "TILE"), 0);
  EXPECT_STREQ(tile.GetName(), "primera");
  EXPECT_EQ(tile.GetSizeX(), 16);

  const std::string log = LogText();
  // Each refusal writes its own warning, and the finds below check them one by one.
  EXPECT_NE(log.find("] Warning: 8bits surface loaded is not supported to create a tile.\n"), std::string::npos);
  EXPECT_NE(log.find(",'segunda')] Warning: tile already exists. Aborting the creation of new one.\n"),
            std::string::npos);
  EXPECT_NE(log.find(" \xB7 [CTile->Create(missing.bmp,segunda)] Warning: tile already exists."), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [CTile->Load('tiles.dpf','segunda','TILE')] Warning: tile already exists."),
            std::string::npos);
}

TEST_F(TileTest, CreateFromBitmapFile) {
  Surface image(TileSetImage());
  // Written to disk so that Create can load it by file name.
  ASSERT_EQ(SDL_SaveBMP(image, "bloques.bmp"), 0);
  Tessarix_CTile tile;
  ASSERT_EQ(tile.Create("bloques.bmp", "bloques"), 1);
  EXPECT_EQ(tile.GetSizeX(), 96);
  EXPECT_EQ(PixelAt(tile.GetSurface(), 40, 40), BlockColour(5));
}

TEST_F(TileTest, TileSetDrawsTheNumberedTileAtThePosition) {
  Tessarix_CTile tile;
  Surface image(TileSetImage());
  ASSERT_EQ(tile.Create(image, "bloques"), 1);
  // Tiles 32 pixels square divide 96 by 64 into three columns and two rows, numbered 1 to 6 row by
  // row like the blocks.
  ASSERT_EQ(tile.SetTileSet(1, 32), 1);
  EXPECT_EQ(tile.GetOffset(), 32);
  tile.SetPosition(10, 20);

  for (int number = 1; number <= 6; ++number) {
    SCOPED_TRACE(number);
    Surface canvas(Canvas());
    // Tile n covers x 10..41 and y 20..51 from the position. The checks sample its corners and the
    // first pixels outside it on each side.
    ASSERT_EQ(tile.Draw(canvas, number), 1);
    EXPECT_EQ(PixelAt(canvas, 10, 20), BlockColour(number));
    EXPECT_EQ(PixelAt(canvas, 41, 51), BlockColour(number));
    EXPECT_EQ(PixelAt(canvas, 42, 20), kCanvasColour);
    EXPECT_EQ(PixelAt(canvas, 10, 52), kCanvasColour);
    EXPECT_EQ(PixelAt(canvas, 9, 19), kCanvasColour);
  }
  // Numbers outside 1..6 return 0 and draw nothing.
  for (int outside : {0, -1, 7}) {
    Surface canvas(Canvas());
    EXPECT_EQ(tile.Draw(canvas, outside), 0);
    EXPECT_EQ(PixelAt(canvas, 10, 20), kCanvasColour);
  }
  // Draw logs the chosen tile's row and column, counted from 0, with their offsets. Tile 5 is at
  // column 1, row 1, 32 pixels in each way.
  EXPECT_TRUE(LogContains(" \xB7 [CTileEngine::Draw(0x"));
  EXPECT_TRUE(LogContains(",5)] Info: selTS: 5 - Y:1 - OffY: 32\n"));
  EXPECT_TRUE(LogContains(",5)] Info: selTS: 5 - X:1 - OffX: 32\n"));
}

TEST_F(TileTest, TileSetThatDoesNotDivideKeepsThePreviousGrid) {
  Tessarix_CTile tile;
  // A tile with no image refuses any grid.
  EXPECT_EQ(tile.SetTileSet(1, 32), 0);
  Surface image(TileSetImage());
  ASSERT_EQ(tile.Create(image, "bloques"), 1);
  ASSERT_EQ(tile.SetTileSet(1, 32), 1);
  // 48 divides 96 but not 64. Sizes of 0 and below are refused too, and each refusal keeps the
  // 32-pixel grid.
  EXPECT_EQ(tile.SetTileSet(1, 48), 0);
  EXPECT_EQ(tile.SetTileSet(1, 0), 0);
  EXPECT_EQ(tile.SetTileSet(1, -32), 0);
  EXPECT_EQ(tile.GetOffset(), 32);
  Surface canvas(Canvas());
  // Tile 6 still comes from the old grid; with no SetPosition the tile sits at (0, 0).
  EXPECT_EQ(tile.Draw(canvas, 6), 1);
  EXPECT_EQ(PixelAt(canvas, 0, 0), BlockColour(6));
}

TEST_F(TileTest, WithoutTileSetTheWholeImageIsDrawnWhateverTheNumber) {
  Tessarix_CTile tile;
  Surface image(TileSetImage());
  ASSERT_EQ(tile.Create(image, "bloques"), 1);
  ASSERT_EQ(tile.SetTileSet(1, 32), 1);
  // Flag 0 turns the grid off; the call returns 0 while setting the offset back to 0.
  EXPECT_EQ(tile.SetTileSet(0, 0), 0);
  EXPECT_EQ(tile.GetOffset(), 0);
  for (int number : {0, 3, 99}) {
    Surface canvas(Canvas());
    // The whole image is drawn for any number: block 1 at (0, 0), block 6 at (95, 63), and nothing
    // from column 96 on.
    EXPECT_EQ(tile.Draw(canvas, number), 1);
    EXPECT_EQ(PixelAt(canvas, 0, 0), BlockColour(1));
    EXPECT_EQ(PixelAt(canvas, 95, 63), BlockColour(6));
    EXPECT_EQ(PixelAt(canvas, 96, 0), kCanvasColour);
  }
}

TEST_F(TileTest, DrawWithoutDestinationGoesToTheScreen) {
  Tessarix_CTile tile;
  Surface image(TileSetImage());
  ASSERT_EQ(tile.Create(image, "bloques"), 1);
  tile.SetPosition(300, 200);
  SDL_FillRect(Tessarix.screen, nullptr, kCanvasColour);
  // A null destination draws onto the engine's screen.
  EXPECT_EQ(tile.Draw(nullptr, 0), 1);
  EXPECT_EQ(PixelAt(Tessarix.screen, 300, 200), BlockColour(1));
  EXPECT_EQ(PixelAt(Tessarix.screen, 299, 200), kCanvasColour);

  Tessarix_CTile empty;
  // A tile with no image draws nothing and returns 0.
  EXPECT_EQ(empty.Draw(nullptr, 0), 0);
}

TEST_F(TileTest, PositionBeyondSdlCoordinatesDrawsNothing) {
  Tessarix_CTile tile;
  Surface image(TileSetImage());
  ASSERT_EQ(tile.Create(image, "bloques"), 1);
  // Cut to 16 bits, both positions would land on (10, 20): 65546 - 65536 = 10 and -65516 + 65536 =
  // 20. An untouched (10, 20) shows that they are not wrapped into SDL's coordinate range.
  for (const auto& position : {std::pair<int, int>{65536 + 10, 20}, {10, -65536 + 20}}) {
    tile.SetPosition(position.first, position.second);
    Surface canvas(Canvas());
    tile.Draw(canvas, 0);
    EXPECT_EQ(PixelAt(canvas, 10, 20), kCanvasColour) << position.first << "," << position.second;
  }
}

TEST_F(TileTest, ColourKeyZeroIsOffButBlackByComponentsIsKeyed) {
  Surface image(NewSurface(4, 1));
  // The left half is black and the right half white.
  SDL_FillRect(image, nullptr, 0x000000);
  SDL_Rect white = {2, 0, 2, 1};
  SDL_FillRect(image, &white, 0xFFFFFF);

  Tessarix_CTile tile;
  ASSERT_EQ(tile.Create(image, "mitad"), 1);
  // Keying by components takes black as the key, so the black half leaves the canvas showing.
  tile.SetColorKey(0, 0, 0);
  Surface keyed(Canvas());
  tile.Draw(keyed, 0);
  EXPECT_EQ(PixelAt(keyed, 0, 0), kCanvasColour);
  EXPECT_EQ(PixelAt(keyed, 2, 0), 0xFFFFFFu);

  // A key value of 0 switches keying off, so the black half is drawn.
  tile.SetColorKey(0);
  Surface unkeyed(Canvas());
  tile.Draw(unkeyed, 0);
  EXPECT_EQ(PixelAt(unkeyed, 0, 0), 0u);

  // Keying white by value hides the right half and draws the black half.
  tile.SetColorKey(static_cast<int>(0xFFFFFF));
  Surface whiteKeyed(Canvas());
  tile.Draw(whiteKeyed, 0);
  EXPECT_EQ(PixelAt(whiteKeyed, 0, 0), 0u);
  EXPECT_EQ(PixelAt(whiteKeyed, 2, 0), kCanvasColour);
}

TEST_F(TileTest, PerSurfaceAlphaBlendsAndOpaqueSwitchesItOff) {
  Surface image(NewSurface(2, 2));
  SDL_FillRect(image, nullptr, 0xFF0000);
  Tessarix_CTile tile;
  ASSERT_EQ(tile.Create(image, "rojo"), 1);
  // Red at alpha 128 over blue should mix to about 128 red and 127 blue.
  tile.SetAlpha(128);
  Surface blended(NewSurface(2, 2));
  SDL_FillRect(blended, nullptr, 0x0000FF);
  tile.Draw(blended, 0);
  Uint8 r, g, b;
  SDL_GetRGB(PixelAt(blended, 0, 0), blended->format, &r, &g, &b);
  EXPECT_NEAR(r, 128, 2);
  EXPECT_NEAR(b, 127, 2);

  // Full opacity clears SDL_SRCALPHA, and the redraw covers the blended pixel with pure red.
  tile.SetAlpha(255);
  EXPECT_FALSE(tile.GetSurface()->flags & SDL_SRCALPHA);
  tile.Draw(blended, 0);
  EXPECT_EQ(PixelAt(blended, 0, 0), 0xFF0000u);
}

TEST_F(TileTest, AlphaChannelImageKeepsItsChannelAndIgnoresKeyAndSurfaceAlpha) {
  Surface image(NewSurface(2, 1, 32, true));
  SDL_LockSurface(image);
  static_cast<Uint32*>(image->pixels)[0] = 0xFFFF0000;  // opaque red
  static_cast<Uint32*>(image->pixels)[1] = 0x00FF0000;  // transparent red
  SDL_UnlockSurface(image);
  Tessarix_CTile tile;
  ASSERT_EQ(tile.Create(image, "canal"), 1);
  EXPECT_NE(tile.GetSurface()->format->Amask, 0u);
  // The key is set to the opaque pixel's value and the surface alpha to 10. Neither changes the
  // result, because the channel alone decides.
  tile.SetColorKey(static_cast<int>(0xFFFF0000));
  tile.SetAlpha(10);
  Surface canvas(Canvas());
  tile.Draw(canvas, 0);
  EXPECT_EQ(PixelAt(canvas, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(canvas, 1, 0), kCanvasColour);
}

TEST_F(TileTest, DrawingOverTheSoftwareCursorLeavesNoTraceWhenItMoves) {
  SDL_FillRect(Tessarix.screen, nullptr, 0);
  // The cursor starts fresh on a black screen.
  ICursor->Init();
  ICursor->SetSmooth(0);
  Surface arrow(NewSurface(8, 8));
  SDL_FillRect(arrow, nullptr, 0xFFFFFF);
  SDL_Rect keyPixel = {0, 0, 1, 1};  // the cursor keys its top-left colour
  SDL_FillRect(arrow, &keyPixel, 0x000001);
  // A negative slot would mean that cursor creation failed.
  const char slot = ICursor->Create(arrow, TSX_CURSOR_NORMAL);
  ASSERT_GE(slot, 0);
  ICursor->Select(slot);
  Tessarix.Update(nullptr);  // samples the mouse and draws the cursor there
  const int mouseX = Tessarix.mouse_x, mouseY = Tessarix.mouse_y;
  // The arrow's white body is drawn two pixels in from the mouse position.
  ASSERT_EQ(PixelAt(Tessarix.screen, mouseX + 2, mouseY + 2), 0xFFFFFFu);

  Surface red(NewSurface(32, 32));
  SDL_FillRect(red, nullptr, 0xFF0000);
  Tessarix_CTile tile;
  ASSERT_EQ(tile.Create(red, "rojo"), 1);
  // The 32-pixel tile starts four pixels up and left of the mouse, so it covers the whole 8 x 8
  // cursor.
  tile.SetPosition(mouseX - 4, mouseY - 4);
  ASSERT_EQ(tile.Draw(nullptr, 0), 1);

  // The mouse moves to 20 or 300 on each axis, whichever is far from its current position, so the
  // old and new cursor areas cannot overlap.
  SDL_WarpMouse(static_cast<Uint16>(mouseX > 100 ? 20 : 300), static_cast<Uint16>(mouseY > 100 ? 20 : 300));
  Tessarix.Update(nullptr);
  ASSERT_NE(Tessarix.mouse_x, mouseX);
  // Where the cursor was, the screen shows the tile drawn after it, not the pixels the cursor had
  // saved before the tile was drawn.
  EXPECT_EQ(PixelAt(Tessarix.screen, mouseX + 2, mouseY + 2), 0xFF0000u) << "the tile stays where the cursor was";
  EXPECT_EQ(PixelAt(Tessarix.screen, mouseX + 7, mouseY + 7), 0xFF0000u);
}

TEST_F(TileTest, PixelBackupIsKeptOnlyWhileSurfacesMayBeLost) {
  Surface image(TileSetImage());
  Tessarix_CTile plain;
  ASSERT_EQ(plain.Create(image, "normal"), 1);
  // Without iAutoSurfRecovery, no pixel backup is kept.
  EXPECT_TRUE(plain.IInternal->pixelBackup.Empty());

  // Set only around this one Create and cleared right after, so the rest of the test runs with
  // recovery off again.
  Tessarix.iAutoSurfRecovery = 1;
  Tessarix_CTile restorable;
  ASSERT_EQ(restorable.Create(image, "restaurable"), 1);
  Tessarix.iAutoSurfRecovery = 0;
  ASSERT_FALSE(restorable.IInternal->pixelBackup.Empty());
  // What the driver would lose comes back from the backup.
  SDL_Surface* surface = restorable.GetSurface();
  // Wiping the surface and then restoring from the backup gives back block 5 at (40, 40).
  SDL_FillRect(surface, nullptr, 0);
  ASSERT_TRUE(restorable.IInternal->pixelBackup.RestoreInto(surface));
  EXPECT_EQ(PixelAt(surface, 40, 40), BlockColour(5));
}

TEST_F(TileTest, InfoDescribesTheTile) {
  Surface image(TileSetImage());
  Tessarix_CTile tile;
  tile.Info();
  EXPECT_FALSE(LogContains("Tile information"));
  ASSERT_EQ(tile.Create(image, "bloques"), 1);
  tile.SetPosition(3, 4);
  tile.SetTileSet(1, 32);
  tile.SetAlpha(100);
  tile.SetColorKey(5);
  tile.Info();
  const std::string log = LogText();
  for (const char* line : {"\n \xB7 Tile information of 'bloques':\n",
                           "      -> Surface of 24 Kb located at system memory\n",
                           "      -> Tile size: 96x64 - Color depth: 32bits - Position: (3,4)\n",
                           "      -> Alpha: per surface (100)  - Colorkey: 5\n",
                           "      -> Tileset: enabled - OffsetX: 32 - OffsetY: 32 - Number of tiles: 6\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

// A tile block: the six leading integers, a pixel format record and the pixel area.
std::string TileBlock(int width, int height, int tileSetFlag, int tileSize, const std::string& record,
                      const std::string& pixels) {
  std::string block;
  // The fields are width, height, positions 7 and 9, the tile-set flag and the tile size, each as
  // a little-endian 32-bit value. The padding test checks that the loaded position comes from the
  // 7 and the 9.
  for (int field : {width, height, 7, 9, tileSetFlag, tileSize}) AppendLE32(block, static_cast<Uint32>(field));
  return block + record + pixels;
}

TEST_F(TileTest, SaveAndLoadRestorePositionGridKeyAndAlpha) {
  // A package left over from an earlier run would make the first Save return 0.
  std::remove("tiles.dpf");
  Surface image(TileSetImage());
  {
    Tessarix_CTile original;
    ASSERT_EQ(original.Create(image, "bloques"), 1);
    // A negative Y is stored and comes back unchanged.
    original.SetPosition(12, -34);
    ASSERT_EQ(original.SetTileSet(1, 32), 1);
    original.SetColorKey(static_cast<int>(BlockColour(2)));
    original.SetAlpha(128);
    ASSERT_EQ(original.Save("tiles.dpf", "TILE"), 1);
    EXPECT_EQ(original.Save("tiles.dpf", "TILE"), 0) << "a block of that name and type is not replaced";
    // The same name under type "TILB" is accepted, because a block is identified by its name and
    // type together.
    EXPECT_EQ(original.Save("tiles.dpf", "TILB"), 1);
  }
  Tessarix_CTile loaded;
  ASSERT_EQ(loaded.Load("tiles.dpf", "bloques", "TILE"), 1);
  EXPECT_STREQ(loaded.GetName(), "bloques");
  EXPECT_EQ(loaded.GetPosX(), 12);
  EXPECT_EQ(loaded.GetPosY(), -34);
  EXPECT_EQ(loaded.GetOffset(), 32);
  EXPECT_EQ(loaded.GetSizeX(), 96);
  const SDL_Surface* surface = loaded.GetSurface();
  EXPECT_TRUE(surface->flags & SDL_SRCCOLORKEY);
  EXPECT_EQ(surface->format->colorkey, BlockColour(2));
  EXPECT_TRUE(surface->flags & SDL_SRCALPHA);
  EXPECT_EQ(surface->format->alpha, 128);

  // Alpha goes back to opaque and the position to the origin, so that pixels compare exactly.
  loaded.SetAlpha(255);
  loaded.SetPosition(0, 0);
  Surface canvas(Canvas());
  ASSERT_EQ(loaded.Draw(canvas, 5), 1);
  EXPECT_EQ(PixelAt(canvas, 0, 0), BlockColour(5));
  Surface keyed(Canvas());
  // Tile 2 is entirely the key colour, so drawing it leaves the canvas as it was.
  ASSERT_EQ(loaded.Draw(keyed, 2), 1);
  EXPECT_EQ(PixelAt(keyed, 0, 0), kCanvasColour);
}

TEST_F(TileTest, AlphaChannelSurvivesThePackage) {
  std::remove("tiles.dpf");
  Surface image(NewSurface(2, 1, 32, true));
  SDL_LockSurface(image);
  static_cast<Uint32*>(image->pixels)[0] = 0xFFFF0000;
  static_cast<Uint32*>(image->pixels)[1] = 0x00FF0000;
  SDL_UnlockSurface(image);
  Tessarix_CTile original, loaded;
  ASSERT_EQ(original.Create(image, "canal"), 1);
  ASSERT_EQ(original.Save("tiles.dpf", "TILE"), 1);
  ASSERT_EQ(loaded.Load("tiles.dpf", "canal", "TILE"), 1);
  EXPECT_TRUE(LogContains(" \xB7 [CTile->Load('tiles.dpf','canal')] Info: surface with alpha per pixel loaded, it "
                           "could slow down your graphics system.\n"));
  Surface canvas(Canvas());
  loaded.Draw(canvas, 0);
  EXPECT_EQ(PixelAt(canvas, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(canvas, 1, 0), kCanvasColour);
}

TEST_F(TileTest, LoadOfMissingBlockOrPackageGivesZero) {
  std::remove("tiles.dpf");
  Tessarix_CTile tile;
  EXPECT_EQ(tile.Load("missing.dpf", "suelo", "TILE"), 0);
  EXPECT_EQ(tile.Load(nullptr, "suelo", "TILE"), 0);
  Surface image(TileSetImage());
  Tessarix_CTile saved;
  ASSERT_EQ(saved.Create(image, "suelo"), 1);
  ASSERT_EQ(saved.Save("tiles.dpf", "TILE"), 1);
  // A wrong type, an unknown name and a 40-character name all give 0.
  EXPECT_EQ(tile.Load("tiles.dpf", "suelo", "TILB"), 0);
  EXPECT_EQ(tile.Load("tiles.dpf", "muro", "TILE"), 0);
  const std::string longName(40, 's');
  EXPECT_EQ(tile.Load("tiles.dpf", longName.c_str(), "TILE"), 0);
  EXPECT_EQ(tile.GetSurface(), nullptr);
  // The failed loads leave the tile unmade, so a correct Load still succeeds.
  EXPECT_EQ(tile.Load("tiles.dpf", "suelo", "TILE"), 1);
}

TEST_F(TileTest, DamagedBlocksFailCleanly) {
  std::remove("damaged.dpf");
  const std::string rgb = tsx::test::PixelFormatRecord(32, 0xFF0000, 0xFF00, 0xFF, 0);
  // 4 x 2 pixels of 4 bytes each, 32 bytes in all.
  const std::string pixels4x2(4 * 4 * 2, '\x55');
  struct Case {
    const char* name;
    std::string block;
  };
  // Each case damages one part: the size, the format or the pixel area. In pitch_overflow,
  // 0x40000001 * 4 wraps in 32 bits to 4, which would pass as fitting in the 32 bytes.
  const Case cases[] = {
      {"short", std::string(10, '\1')},
      {"no_pixels", TileBlock(4, 2, 0, 0, rgb, "").substr(0, 63)},
      {"area_too_small", TileBlock(4, 2, 0, 0, rgb, pixels4x2.substr(0, 31))},
      {"negative_width", TileBlock(-4, 2, 0, 0, rgb, pixels4x2)},
      {"zero_height", TileBlock(4, 0, 0, 0, rgb, pixels4x2)},
      {"huge_width", TileBlock(100000, 1, 0, 0, rgb, pixels4x2)},
      {"huge_height", TileBlock(1, 0x7FFFFFFF, 0, 0, rgb, pixels4x2)},
      {"pitch_overflow", TileBlock(0x40000001, 1, 0, 0, rgb, pixels4x2)},
      {"palette", TileBlock(4, 2, 0, 0, tsx::test::PixelFormatRecord(8, 0, 0, 0, 0), pixels4x2)},
      {"no_depth", TileBlock(4, 2, 0, 0, tsx::test::PixelFormatRecord(0, 0, 0, 0, 0), pixels4x2)},
      {"masks_outside_depth", TileBlock(4, 2, 0, 0, tsx::test::PixelFormatRecord(16, 0xFF0000, 0xFF00, 0xFF, 0),
                                        pixels4x2)},
  };
  // Every block is written into one package before any of them is loaded.
  for (const Case& c : cases) ASSERT_TRUE(tsx::test::AddRawBlock("damaged.dpf", c.name, "TILE", c.block)) << c.name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tessarix_CTile tile;
    EXPECT_EQ(tile.Load("damaged.dpf", c.name, "TILE"), 0);
    EXPECT_EQ(tile.GetSurface(), nullptr);
    // A tile whose Load failed draws nothing and returns 0.
    EXPECT_EQ(tile.Draw(nullptr, 1), 0);
    EXPECT_TRUE(LogContains(std::string(" \xB7 [CTile->Load('damaged.dpf','") + c.name +
                             "','TILE')] Error: the tile block is damaged.\n"));
  }
}

TEST_F(TileTest, StoredRowsWithPaddingAreReadRowByRow) {
  std::remove("padded.dpf");
  // Two rows of three 32-bit pixels saved with a pitch of 16 bytes (one pixel of padding).
  std::string pixels;
  for (int y = 0; y < 2; ++y) {
    // Red carries 10 * y + x + 1: 1, 2 and 3 in row 0, and 11, 12 and 13 in row 1.
    for (int x = 0; x < 3; ++x) AppendLE32(pixels, 0x010000u * Uint32(10 * y + x + 1));
    AppendLE32(pixels, 0xDEADBEEF);
  }
  const std::string record = tsx::test::PixelFormatRecord(32, 0xFF0000, 0xFF00, 0xFF, 0);
  // The tile set is on with size 1, so each pixel is one of six tiles.
  ASSERT_TRUE(tsx::test::AddRawBlock("padded.dpf", "relleno", "TILE", TileBlock(3, 2, 1, 1, record, pixels)));
  Tessarix_CTile tile;
  ASSERT_EQ(tile.Load("padded.dpf", "relleno", "TILE"), 1);
  EXPECT_EQ(tile.GetPosX(), 7);
  EXPECT_EQ(tile.GetPosY(), 9);
  EXPECT_EQ(tile.GetOffset(), 1);
  tile.SetPosition(0, 0);
  Surface canvas(Canvas());
  ASSERT_EQ(tile.Draw(canvas, 6), 1);
  // Tile 6 is the pixel at (2, 1), red 13 at byte 16 + 8 = 24. Rows read packed at 12 bytes would
  // give byte 20 instead, which is red 12.
  EXPECT_EQ(PixelAt(canvas, 0, 0), 0x010000u * 13);
}

TEST_F(TileTest, QuitReportsTilesLeftAlive) {
  auto* first = new Tessarix_CTile;
  auto* second = new Tessarix_CTile;
  Surface image(NewSurface(8, 8));
  // Only one of the two tiles holds an image, yet the warning counts both.
  ASSERT_EQ(first->Create(image, "viva"), 1);
  Tessarix.Quit();
  const std::string log = LogText();
  EXPECT_NE(log.find("\n \xB7 [CTiles] Warning! your application have left 2 tiles without deleting."),
            std::string::npos);
  // Only tiles are reported; no sprite or font warning appears.
  EXPECT_EQ(log.find("[CSprites] Warning!"), std::string::npos);
  EXPECT_EQ(log.find("[CFonts] Warning!"), std::string::npos);
  delete first;
  delete second;
  // Deleting after Quit takes the count down to 0.
  EXPECT_EQ(Tessarix.iNTiles, 0);
}

TEST_F(TileTest, QuitIsSilentWhenEveryTileWasDeleted) {
  {
    Tessarix_CTile tile;
    Surface image(NewSurface(8, 8));
    ASSERT_EQ(tile.Create(image, "efimera"), 1);
    // A tile is counted while it is alive.
    EXPECT_EQ(Tessarix.iNTiles, 1);
  }
  Tessarix.Quit();
  EXPECT_EQ(Tessarix.iNTiles, 0);
  // With every tile destroyed, Quit logs no warning.
  EXPECT_FALSE(LogContains("[CTiles] Warning!"));
}

}  // namespace
