// Images: the pixel format record, stored pixel areas, the image holders' conversion rules,
// lost-surface repair, "IMG" blocks in packages and BMP files.

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "internal/display_format.h"
#include "internal/little_endian.h"
#include "internal/pixel_format.h"
#include "internal/pixels.h"
#include "internal/surface_recovery.h"
#include "surfaces.h"
#include "tsx_test.h"

using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::LogText;
using tsx::test::NewSurface;
using tsx::test::RgbAt;

namespace {

// Images::SetUp deletes this package before each fixture test, so blocks saved by one test never
// meet those of another and a repeated name starts from nothing.
constexpr char kPackage[] = "images.dpf";

// Fills every pixel with a value that depends on its position, within the format's masks.
void PaintGradient(SDL_Surface* s) {
  // An 8-bit surface has all masks zero, so the whole byte is allowed as a palette index;
  // otherwise the OR of the masks keeps each value inside the channel bits, e.g.
  // 0xF800|0x07E0|0x001F gives 0xFFFF for a 16-bit surface.
  const Uint32 usable = s->format->BitsPerPixel == 8 ? 0xFF
                                                     : (s->format->Rmask | s->format->Gmask | s->format->Bmask |
                                                        s->format->Amask);
  // The lock object lives until the function returns, so it covers every Write in the loops below.
  tsx::pixels::SurfaceLock lock(s);
  // The value mixes x and y, so neighbouring pixels and rows differ and a row read at the wrong
  // pitch or offset fails the later comparisons.
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) tsx::pixels::Write(s, x, y, (Uint32(x * 2654435761u) ^ Uint32(y * 40503u)) & usable);
}

// True when both surfaces hold the same pixel values everywhere.
bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
  // A size mismatch returns early, which also keeps every read of b inside its bounds.
  if (a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (tsx::pixels::Read(a, x, y) != tsx::pixels::Read(b, x, y)) return false;
  return true;
}

// Colours equal within the rounding of widening 5 or 6-bit channels to 8 bits.
void ExpectCloseColour(Uint32 actual, Uint32 expected) {
  // Shifts 16, 8 and 0 pick red, green and blue from a 0xRRGGBB value, and alpha is ignored; a
  // 5-bit channel keeps only the top 5 of 8 bits, so up to 7 can be lost.
  for (int shift : {16, 8, 0}) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    EXPECT_NEAR(a, e, 7) << std::hex << actual << " vs " << expected;
  }
}

std::string Hex(const void* pointer) {
  char text[16];
  // The address goes through AddressForLog so the text matches how the engine writes pointers into
  // its log lines, as the glass test checks.
  std::snprintf(text, sizeof text, "0x%x", tsx::display::AddressForLog(pointer));
  return text;
}

// Adds a hand-made "IMG" block to the package.
int AddRawImageBlock(const char* name, const std::vector<Uint8>& bytes) {
  // A non-positive handle means Open failed, and the package is then created.
  int handle = IStuffDPF->Open(kPackage);
  if (handle <= 0) handle = IStuffDPF->Create(kPackage);
  // Zeroing the block leaves every field not set below at zero.
  DPF_BlockData block = {};
  // snprintf truncates a long name to the field and always ends it with a terminator.
  std::snprintf(block.name, sizeof block.name, "%s", name);
  std::snprintf(block.type, sizeof block.type, "IMG");
  block.storedmethod = TSX_DPF_METHOD_STORED;
  block.size = static_cast<Uint32>(bytes.size());
  // The block's data field takes a mutable char pointer, hence the casts; the vector must stay
  // alive until AddData returns.
  block.data = reinterpret_cast<char*>(const_cast<Uint8*>(bytes.data()));
  // The package is closed whatever AddData returned; callers treat a result above zero as success.
  const int added = IStuffDPF->AddData(handle, &block);
  IStuffDPF->Close(handle);
  return added;
}

// The first 48 bytes of an "IMG" block for a surface of that format and declared size.
std::vector<Uint8> ImageHeader(SDL_Surface* like, int width, int height) {
  std::vector<Uint8> bytes(tsx::pixelformat::kImageHeaderSize);
  // PackImageHeader writes the surface's own size and format, and the two Put32 calls then
  // overwrite width and height at offsets 0 and 4 in little-endian order, so a block can declare a
  // size its pixels do not have.
  tsx::pixelformat::PackImageHeader(like, bytes.data());
  tsx::le::Put32(bytes.data(), Uint32(width));
  tsx::le::Put32(bytes.data() + 4, Uint32(height));
  return bytes;
}

class Images : public EngineTest {
 protected:
  // The package is removed before the base SetUp runs, so the engine starts without an old file.
  void SetUp() override {
    std::remove(kPackage);
    EngineTest::SetUp();
  }
};

class ImagesWithoutScreen : public Images {
 protected:
  // Returning false is how these tests ask EngineTest for no screen; the tests on this fixture
  // then check what Load and LoadBMP return with no video mode set.
  bool WantsScreen() const override { return false; }
};

}  // namespace

// ---- Pixel format record and stored pixel areas ---------------------------

TEST(PixelFormatRecord, LaysTheFormatOutAsA32BitLittleEndianMachineDoes) {
  SDL_Surface* s = NewSurface(5, 3, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0x00123456);
  SDL_SetAlpha(s, SDL_SRCALPHA, 77);
  Uint8 header[tsx::pixelformat::kImageHeaderSize];
  // Every byte starts as 0xEE, so a byte the packer skips, such as padding, shows up as 0xEE and
  // fails the memcmp against the zeros expected.
  std::memset(header, 0xEE, sizeof header);
  tsx::pixelformat::PackImageHeader(s, header);

  // sdl12-compat does not keep a per-surface alpha on a surface with an alpha channel (it
  // reads 255); no blit can tell, as both SDLs blend such a surface per pixel. The record
  // carries what the surface reports: 77 on classic SDL 1.2.
  const Uint8 alpha = s->format->alpha;
  // Width and height fill the first eight bytes, and the format record follows. Masks are stored
  // little-endian, so Rmask 0x00FF0000 reads 00 00 FF 00 and the key 0x00123456 reads 56 34 12 00.
  const Uint8 expected[48] = {
      5, 0, 0, 0, 3, 0, 0, 0,                 // width, height
      0, 0, 0, 0,                             // writer's palette pointer
      32, 4,                                  // BitsPerPixel, BytesPerPixel
      0, 0, 0, 0,                             // losses
      16, 8, 0, 24,                           // shifts
      0, 0,                                   // padding
      0x00, 0x00, 0xFF, 0x00,                 // Rmask
      0x00, 0xFF, 0x00, 0x00,                 // Gmask
      0xFF, 0x00, 0x00, 0x00,                 // Bmask
      0x00, 0x00, 0x00, 0xFF,                 // Amask
      0x56, 0x34, 0x12, 0x00,                 // colour key
      alpha, 0, 0, 0,                         // alpha, padding
  };
  EXPECT_EQ(std::memcmp(header, expected, sizeof expected), 0);

  // Unpack starts at offset 8, past width and height, and must give back exactly what
  // PackImageHeader wrote.
  const tsx::pixelformat::Record record = tsx::pixelformat::Unpack(header + 8);
  EXPECT_EQ(record.bitsPerPixel, 32);
  EXPECT_EQ(record.bytesPerPixel, 4);
  EXPECT_EQ(record.rmask, 0x00FF0000u);
  EXPECT_EQ(record.amask, 0xFF000000u);
  EXPECT_EQ(record.colorKey, 0x00123456u);
  EXPECT_EQ(record.alpha, alpha);
  SDL_FreeSurface(s);
}

TEST(StoredPixelArea, RowsOfAnyPitchAreReLaidAndShortOrInvalidAreasRefused) {
  SDL_Surface* source = NewSurface(7, 5, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  PaintGradient(source);
  Uint8 header[tsx::pixelformat::kImageHeaderSize];
  tsx::pixelformat::PackImageHeader(source, header);
  const tsx::pixelformat::Record format = tsx::pixelformat::Unpack(header + 8);
  // A stored row holds 7 pixels of 3 bytes, so 21 bytes with no padding.
  const std::size_t rowBytes = 7 * 3;

  // The pitches are exact, padded by 3 and by 11, and the source's own pitch. Only the area's size
  // is passed, so the stride can only come from size over height, e.g. 160 bytes over 5 rows gives
  // 32.
  for (std::size_t storedPitch : {rowBytes, rowBytes + 3, rowBytes + 11, std::size_t(source->pitch)}) {
    SCOPED_TRACE(testing::Message() << "stored pitch " << storedPitch);
    // Padding bytes are 0xCC, so any padding read as a pixel makes SamePixels fail.
    std::vector<Uint8> area(storedPitch * 5, 0xCC);
    for (int y = 0; y < 5; ++y)
      std::memcpy(&area[y * storedPitch], static_cast<Uint8*>(source->pixels) + y * source->pitch, rowBytes);
    SDL_Surface* loaded = tsx::pixelformat::SurfaceFromPixelArea(7, 5, format, area.data(), area.size());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(SamePixels(loaded, source));
    SDL_FreeSurface(loaded);
  }

  // 105 bytes, exactly 21 per row for 5 rows, so each case below is refused for its one flaw only.
  std::vector<Uint8> area(rowBytes * 5);
  tsx::pixelformat::Record wideMasks = format;
  wideMasks.rmask = 0xFF000000;  // a 24-bit pixel has no fourth byte
  tsx::pixelformat::Record noDepth = format;
  noDepth.bitsPerPixel = 0;
  tsx::pixelformat::Record tooDeep = format;
  tooDeep.bitsPerPixel = 40;
  struct Case {
    const char* what;
    int w, h;
    tsx::pixelformat::Record format;
    std::size_t size;
  } const refused[] = {
      {"area one byte short", 7, 5, format, area.size() - 1},
      {"masks outside the depth", 7, 5, wideMasks, area.size()},
      {"no depth", 7, 5, noDepth, area.size()},
      {"depth past 32 bits", 7, 5, tooDeep, area.size()},
      {"zero width", 0, 5, format, area.size()},
      {"negative height", 7, -5, format, area.size()},
      {"enormous width", 1 << 20, 1, format, area.size()},
  };
  // Every case must return null, e.g. a width of 1 << 20 needs over three million bytes against
  // 105, and 104 bytes is one short of 105.
  for (const Case& c : refused)
    EXPECT_EQ(tsx::pixelformat::SurfaceFromPixelArea(c.w, c.h, c.format, area.data(), c.size), nullptr) << c.what;
  SDL_FreeSurface(source);
}

// ---- Image holders' rules ----------------------------------------------------

TEST_F(Images, DisplayConversionRefusesEightBitsAndKeepsAlphaPerPixel) {
  SDL_Surface* eight = NewSurface(4, 4, 8, 0, 0, 0, 0);
  SDL_Surface* before = eight;
  // An 8-bit surface is refused, and the pointer passed by reference must be left as it was. The
  // second argument is true only for the alpha surface below.
  EXPECT_FALSE(tsx::display::ConvertToDisplayFormat(eight, false));
  EXPECT_EQ(eight, before);
  SDL_FreeSurface(eight);

  // Red sits in the low byte and alpha in the top byte, so the fill 0x40302010 has red 0x10 and
  // alpha 0x40, which the reads after conversion check.
  SDL_Surface* alpha = NewSurface(4, 4, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
  SDL_FillRect(alpha, nullptr, 0x40302010);
  ASSERT_TRUE(tsx::display::ConvertToDisplayFormat(alpha, true));
  EXPECT_NE(alpha->format->Amask, 0u);
  // Alpha 255 with SDL_SRCALPHA set means blending by each pixel's own alpha rather than a
  // surface-wide value.
  EXPECT_EQ(alpha->format->alpha, 255);
  EXPECT_TRUE(alpha->flags & SDL_SRCALPHA);
  Uint8 r, g, b, a;
  SDL_GetRGBA(tsx::pixels::Read(alpha, 1, 1), alpha->format, &r, &g, &b, &a);
  EXPECT_EQ(r, 0x10);
  EXPECT_EQ(a, 0x40);
  SDL_FreeSurface(alpha);

  SDL_Surface* keyed = NewSurface(4, 4, 16, 0xF800, 0x7E0, 0x1F, 0);
  // 0xF81F is full red and full blue in the 5-6-5 layout.
  SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, 0xF81F);
  SDL_SetAlpha(keyed, SDL_SRCALPHA, 128);
  // The copy must be a new surface carrying the key and alpha 128, and both must survive the
  // conversion to the screen's depth below.
  SDL_Surface* copy = tsx::display::MakeOwnCopy(keyed);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, keyed);
  EXPECT_EQ(copy->format->colorkey, 0xF81Fu);
  EXPECT_EQ(copy->format->alpha, 128);
  ASSERT_TRUE(tsx::display::ConvertToDisplayFormat(copy, false));
  EXPECT_EQ(copy->format->BitsPerPixel, Tessarix.screen->format->BitsPerPixel);
  EXPECT_TRUE(copy->flags & SDL_SRCCOLORKEY);
  EXPECT_EQ(copy->format->alpha, 128);
  SDL_FreeSurface(copy);
  SDL_FreeSurface(keyed);
}

TEST(ImageHolderRules, StoredKeyZeroMeansNoKeyAndAlpha255MeansOpaque) {
  SDL_Surface* s = NewSurface(4, 4, 16, 0xF800, 0x7E0, 0x1F, 0);
  // A key of zero clears SDL_SRCCOLORKEY and an alpha of 255 clears SDL_SRCALPHA, as the second
  // call shows.
  tsx::display::ApplyKeyAndAlpha(s, 0xF81F, 128);
  EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
  EXPECT_TRUE(s->flags & SDL_SRCALPHA);
  EXPECT_EQ(s->format->colorkey, 0xF81Fu);
  EXPECT_EQ(s->format->alpha, 128);
  tsx::display::ApplyKeyAndAlpha(s, 0, 255);
  EXPECT_FALSE(s->flags & SDL_SRCCOLORKEY);
  EXPECT_FALSE(s->flags & SDL_SRCALPHA);
  SDL_FreeSurface(s);
}

// A blit that loses its source the first time, as a display driver may.
int lostBlitCalls = 0;
// The first call after lostBlitCalls is reset zeroes the source and reports loss, and later calls
// blit for real, so the counter shows whether a retry happened.
int BlitThatLosesTheSurfaceOnce(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  if (lostBlitCalls++ == 0) {
    std::memset(src->pixels, 0, src->pitch * src->h);  // video memory gone
    return tsx::recovery::kSurfaceLost;
  }
  return SDL_UpperBlit(src, srcrect, dst, dstrect);
}

TEST_F(Images, LostSurfaceIsRefilledFromItsBackupBlittedAgainAndLogged) {
  SDL_Surface* image = NewSurface(8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(image, nullptr, 0x00ABCDEF);
  SDL_Surface* target = NewSurface(8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(target, nullptr, 0);

  tsx::recovery::PixelBackup backup;
  backup.Keep(image);  // recovery is off on this display: nothing kept
  EXPECT_TRUE(backup.Empty());
  lostBlitCalls = 0;
  // restored starts true, so the check below proves Blit wrote false.
  bool restored = true;
  // With nothing kept there is nothing to refill from, so the loss goes back to the caller
  // unchanged.
  EXPECT_EQ(tsx::recovery::Blit(image, nullptr, target, nullptr, backup, &restored, BlitThatLosesTheSurfaceOnce),
            tsx::recovery::kSurfaceLost);
  EXPECT_FALSE(restored);

  // The first lost blit zeroed the image, so it is painted again before a backup is taken.
  SDL_FillRect(image, nullptr, 0x00ABCDEF);
  // Recovery is on only around Keep. The kept copy is used by the later Blit even after the
  // setting goes back to 0.
  Tessarix.iAutoSurfRecovery = 1;
  backup.Keep(image);
  Tessarix.iAutoSurfRecovery = 0;
  ASSERT_FALSE(backup.Empty());
  lostBlitCalls = 0;
  SDL_Rect place = {0, 0, 0, 0};
  // The blit succeeds after one loss and one retry, hence two calls. The image itself is refilled
  // from the backup, not only the target.
  EXPECT_EQ(tsx::recovery::Blit(image, nullptr, target, &place, backup, &restored, BlitThatLosesTheSurfaceOnce), 0);
  EXPECT_TRUE(restored);
  EXPECT_EQ(lostBlitCalls, 2);
  EXPECT_EQ(tsx::pixels::Read(image, 7, 7), 0x00ABCDEFu);
  EXPECT_EQ(tsx::pixels::Read(target, 7, 7), 0x00ABCDEFu);
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix_Blit()] Info: lost surface was restored.\n"));
  SDL_FreeSurface(image);
  SDL_FreeSurface(target);
}

// ---- "IMG" blocks ------------------------------------------------------------

TEST_F(Images, AlphaChannelImageComesBackWithAlphaPerPixel) {
  SDL_Surface* s = NewSurface(9, 6, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  PaintGradient(s);
  ASSERT_EQ(IImage->Save(kPackage, "glass", s), 1);
  sHeaderIPF header;
  // Filling the header with 0x5A shows which fields Load writes. reserved[0] must still hold 0x5A
  // afterwards.
  std::memset(&header, 0x5A, sizeof header);
  SDL_Surface* loaded = IImage->Load(kPackage, "glass", &header);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->flags & SDL_SRCALPHA);
  EXPECT_NE(loaded->format->Amask, 0u);
  // A source with an alpha channel and no key comes back with AlphaValue 255 and ColorKey 0.
  EXPECT_EQ(header.AlphaValue, 255);
  EXPECT_EQ(header.ColorKey, 0);
  EXPECT_EQ(header.TamX, 9);
  EXPECT_EQ(header.TamY, 6);
  EXPECT_EQ(header.bps, 32);
  EXPECT_STREQ(header.name, "glass");
  EXPECT_EQ(header.reserved[0], 0x5A);
  // Colours are compared through SDL_GetRGBA, so the check holds even if Load returns a format
  // other than the source's.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      Uint8 r1, g1, b1, a1, r2, g2, b2, a2;
      SDL_GetRGBA(tsx::pixels::Read(s, x, y), s->format, &r1, &g1, &b1, &a1);
      SDL_GetRGBA(tsx::pixels::Read(loaded, x, y), loaded->format, &r2, &g2, &b2, &a2);
      ASSERT_EQ((r1 << 24) | (g1 << 16) | (b1 << 8) | a1, (r2 << 24) | (g2 << 16) | (b2 << 8) | a2) << x << "," << y;
    }
  // The logged call includes the header's address, formatted as the engine prints it.
  EXPECT_TRUE(LogContains(" \xB7 [IImage->Load('images.dpf','glass'," + Hex(&header) +
                           ")] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n"));
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(s);
}

TEST_F(Images, PerSurfaceAlphaAndColourKeySurviveThePackage) {
  SDL_Surface* s = NewSurface(10, 4, 16, 0xF800, 0x07E0, 0x001F, 0);
  PaintGradient(s);
  SDL_SetAlpha(s, SDL_SRCALPHA, 128);
  SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0xF81F);
  ASSERT_EQ(IImage->Save(kPackage, "ghost", s), 1);
  sHeaderIPF header;
  SDL_Surface* loaded = IImage->Load(kPackage, "ghost", &header);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(header.AlphaValue, 128);
  EXPECT_EQ(header.ColorKey, 0xF81F);
  EXPECT_EQ(header.bps, 16);
  // Load converts to the screen's 32 bits while the header still reports the stored 16, so colours
  // are compared with ExpectCloseColour.
  EXPECT_EQ(loaded->format->BitsPerPixel, 32);  // the screen's format
  EXPECT_TRUE(loaded->flags & SDL_SRCALPHA);
  EXPECT_EQ(loaded->format->alpha, 128);
  EXPECT_TRUE(loaded->flags & SDL_SRCCOLORKEY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) ExpectCloseColour(RgbAt(loaded, x, y), RgbAt(s, x, y));
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(s);
}

TEST_F(ImagesWithoutScreen, ImageIsReturnedInItsStoredFormatBeforeAVideoMode) {
  SDL_Surface* s = NewSurface(10, 4, 16, 0xF800, 0x07E0, 0x001F, 0);
  PaintGradient(s);
  SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0xF81F);
  ASSERT_EQ(IImage->Save(kPackage, "tile", s), 1);
  SDL_Surface* loaded = IImage->Load(kPackage, "tile", nullptr);
  ASSERT_NE(loaded, nullptr);
  // With no screen there is nothing to convert to, so depth, masks, key and raw pixels all match
  // the stored surface.
  EXPECT_EQ(loaded->format->BitsPerPixel, 16);
  EXPECT_EQ(loaded->format->Rmask, 0xF800u);
  EXPECT_EQ(loaded->format->colorkey, 0xF81Fu);
  EXPECT_TRUE(SamePixels(loaded, s));
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(s);
}

TEST_F(ImagesWithoutScreen, ColourKeyZeroIsStoredAsNoColourKey) {
  SDL_Surface* s = NewSurface(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  // The key is set to 0, which ApplyKeyAndAlpha treats as no key, so it cannot come back as a key.
  SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
  ASSERT_EQ(IImage->Save(kPackage, "black", s), 1);
  sHeaderIPF header;
  SDL_Surface* loaded = IImage->Load(kPackage, "black", &header);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(header.ColorKey, 0);
  EXPECT_FALSE(loaded->flags & SDL_SRCCOLORKEY);
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(s);
}

TEST_F(Images, EightBitImageKeepsItsPaletteAndDepthWithAWarning) {
  SDL_Surface* s = NewSurface(6, 3, 8, 0, 0, 0, 0);
  SDL_Color colors[256];
  // i * 7 wraps within a Uint8, giving the blue channel a spread of values over the palette.
  for (int i = 0; i < 256; ++i) colors[i] = SDL_Color{Uint8(i), Uint8(255 - i), Uint8(i * 7), 0};
  SDL_SetColors(s, colors, 0, 256);
  // For 8 bits PaintGradient writes indexes masked with 0xFF, so every palette entry can be used.
  PaintGradient(s);
  ASSERT_EQ(IImage->Save(kPackage, "indexed", s), 1);
  SDL_Surface* loaded = IImage->Load(kPackage, "indexed", nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->format->BitsPerPixel, 8);
  EXPECT_TRUE(SamePixels(loaded, s));
  ASSERT_NE(loaded->format->palette, nullptr);
  for (int i = 0; i < 256; ++i) {
    const SDL_Color& c = loaded->format->palette->colors[i];
    ASSERT_EQ(c.r, colors[i].r) << i;
    ASSERT_EQ(c.g, colors[i].g) << i;
    ASSERT_EQ(c.b, colors[i].b) << i;
  }
  EXPECT_TRUE(LogContains(" \xB7 [IImage->Load('images.dpf','indexed',0x0)] Warning: 8bits surface loaded, it could be "
                           "a different screen format.\n"));
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(s);
}

TEST_F(Images, SavingANameTwiceKeepsTheFirstImage) {
  SDL_Surface* first = NewSurface(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_Surface* second = NewSurface(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(first, nullptr, 0x112233);
  SDL_FillRect(second, nullptr, 0x445566);
  EXPECT_EQ(IImage->Save(kPackage, "hero", first), 1);
  // The second Save returns 0, and the load below must still give the first fill, 0x112233.
  EXPECT_EQ(IImage->Save(kPackage, "hero", second), 0);
  SDL_Surface* loaded = IImage->Load(kPackage, "hero", nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(RgbAt(loaded, 2, 2), 0x112233u);
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(first);
  SDL_FreeSurface(second);
}

TEST_F(Images, MissingImagesAndSurfacesFailWithTheirMessages) {
  SDL_Surface* s = NewSurface(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_EQ(IImage->Save(kPackage, "present", s), 1);
  EXPECT_EQ(IImage->Load(kPackage, "absent", nullptr), nullptr);
  EXPECT_TRUE(LogContains(" \xB7 [IImage->Load('images.dpf','absent',0x0)] Error: image not found.\n"));
  EXPECT_EQ(IImage->Load("no-such-package.dpf", "present", nullptr), nullptr);
  // Saving a null surface fails without creating the package file.
  EXPECT_EQ(IImage->Save("never.dpf", "nothing", nullptr), 0);
  EXPECT_TRUE(tsx::test::ReadFile("never.dpf").empty());
  SDL_FreeSurface(s);
}

TEST_F(Images, BlocksWhosePixelAreaDoesNotMatchTheirSizeAreRefusedOrReLaid) {
  SDL_Surface* like = NewSurface(64, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  // Declares 64x64 but carries 100 bytes of pixels.
  std::vector<Uint8> shortBlock = ImageHeader(like, 64, 64);
  // The header declares 64x64 at 4 bytes a pixel, 16384 bytes, but only 100 follow.
  shortBlock.resize(shortBlock.size() + 100, 0x77);
  ASSERT_GT(AddRawImageBlock("short", shortBlock), 0);
  EXPECT_EQ(IImage->Load(kPackage, "short", nullptr), nullptr);

  // Shorter than its own header.
  std::vector<Uint8> stub(20, 1);
  ASSERT_GT(AddRawImageBlock("stub", stub), 0);
  EXPECT_EQ(IImage->Load(kPackage, "stub", nullptr), nullptr);

  // An 8-bit block without room for its palette.
  SDL_Surface* eight = NewSurface(4, 4, 8, 0, 0, 0, 0);
  std::vector<Uint8> noPalette = ImageHeader(eight, 4, 4);
  // 16 bytes cover the 4x4 indexes, and the 100 after them must be too few for both pixels and
  // palette.
  noPalette.resize(noPalette.size() + 16 + 100);
  ASSERT_GT(AddRawImageBlock("nopal", noPalette), 0);
  EXPECT_EQ(IImage->Load(kPackage, "nopal", nullptr), nullptr);

  // Rows saved from a surface with 12 bytes of padding per row: re-laid pixel for pixel.
  SDL_Surface* narrow = NewSurface(5, 3, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  PaintGradient(narrow);
  std::vector<Uint8> padded = ImageHeader(narrow, 5, 3);
  // Each row takes 20 bytes of pixels plus 12 of 0xEE, 32 in all, so the 96 bytes after the header
  // over 3 rows give that stride.
  const std::size_t paddedPitch = 5 * 4 + 12;
  for (int y = 0; y < 3; ++y) {
    const Uint8* row = static_cast<Uint8*>(narrow->pixels) + y * narrow->pitch;
    padded.insert(padded.end(), row, row + 20);
    padded.insert(padded.end(), paddedPitch - 20, 0xEE);
  }
  ASSERT_GT(AddRawImageBlock("padded", padded), 0);
  SDL_Surface* loaded = IImage->Load(kPackage, "padded", nullptr);
  ASSERT_NE(loaded, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(RgbAt(loaded, x, y), RgbAt(narrow, x, y)) << x << "," << y;
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(narrow);
  SDL_FreeSurface(eight);
  SDL_FreeSurface(like);
}

// An image without pixels cannot come back from a package, so it is not stored; a block
// that declares no pixels (written before) is reported when loaded.
TEST_F(Images, ImagesWithoutPixelsAreNeitherSavedNorLoadedSilently) {
  SDL_Surface* like = NewSurface(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_EQ(IImage->Save(kPackage, "present", like), 1);
  // Zero width, zero height or both must each make Save return 0.
  for (const auto& size : {std::pair{0, 0}, {0, 4}, {4, 0}}) {
    SDL_Surface* empty = NewSurface(size.first, size.second, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(IImage->Save(kPackage, "empty", empty), 0) << size.first << "x" << size.second;
    SDL_FreeSurface(empty);
  }
  EXPECT_TRUE(LogContains(" \xB7 [IImage->Save('images.dpf','empty')] Error: image has no pixels.\n"));
  // No empty image was stored, so the name is simply not found.
  EXPECT_EQ(IImage->Load(kPackage, "empty", nullptr), nullptr);
  EXPECT_TRUE(LogContains("[IImage->Load('images.dpf','empty',0x0)] Error: image not found.\n"));

  // The raw block declares 0x0 and carries no pixels, and Load must report it as damaged rather
  // than fail quietly.
  ASSERT_GT(AddRawImageBlock("stored empty", ImageHeader(like, 0, 0)), 0);
  EXPECT_EQ(IImage->Load(kPackage, "stored empty", nullptr), nullptr);
  EXPECT_TRUE(LogContains(" \xB7 [IImage->Load('images.dpf','stored empty',0x0)] Error: the image block is damaged.\n"));
  SDL_FreeSurface(like);
}

// ---- BMP files -----------------------------------------------------------------

TEST_F(Images, BitmapsRoundTripAndAreConvertedToTheScreenFormat) {
  SDL_Surface* s = NewSurface(7, 5, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  PaintGradient(s);
  EXPECT_EQ(IImage->SaveBMP("picture.bmp", s), 1);
  SDL_Surface* loaded = IImage->LoadBMP("picture.bmp");
  ASSERT_NE(loaded, nullptr);
  // With a screen, a loaded bitmap takes the screen's depth and gets neither key nor alpha flags.
  EXPECT_EQ(loaded->format->BitsPerPixel, Tessarix.screen->format->BitsPerPixel);
  EXPECT_FALSE(loaded->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(RgbAt(loaded, x, y), RgbAt(s, x, y));
  SDL_FreeSurface(loaded);

  EXPECT_EQ(IImage->LoadBMP("missing.bmp"), nullptr);
  EXPECT_TRUE(LogContains(" \xB7 [IImage->LoadBMP(missing.bmp)] Error: file not found.\n"));
  // A null surface fails without creating the file.
  EXPECT_EQ(IImage->SaveBMP("nothing.bmp", nullptr), 0);
  EXPECT_TRUE(LogContains(" \xB7 [IImage->SaveBMP(nothing.bmp,0)] Error: surface is null.\n"));
  EXPECT_TRUE(tsx::test::ReadFile("nothing.bmp").empty());
  SDL_FreeSurface(s);
}

TEST_F(ImagesWithoutScreen, BitmapKeepsItsOwnFormatBeforeAVideoMode) {
  SDL_Surface* s = NewSurface(3, 3, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  PaintGradient(s);
  ASSERT_EQ(IImage->SaveBMP("small.bmp", s), 1);
  SDL_Surface* loaded = IImage->LoadBMP("small.bmp");
  ASSERT_NE(loaded, nullptr);
  // With no video mode the bitmap keeps its own 24 bits.
  EXPECT_EQ(loaded->format->BitsPerPixel, 24);
  EXPECT_EQ(RgbAt(loaded, 2, 1), RgbAt(s, 2, 1));
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(s);
}

TEST(ImageLifecycle, InterfaceLogsItsCreationAndDeletion) {
  // No fixture is used, so logging starts before Init. One Init and Quit must log both the
  // creation and the deletion of the interface.
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  Tessarix.Quit();
  const std::string log = LogText();
  EXPECT_NE(log.find(" \xB7 [IImage] Interfaz created.\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [IImage] Interfaz deleted.\n"), std::string::npos);
}
