// 05_Sprite.cpp - sprites: creation from surfaces and bitmaps, package storage, cloning,
// colour key and alpha, the animation table and its accessors.
//
// Depends on: 02_LogSystem, 03_Packages (IStuffDPF, through the package access guards),
// 03_Image (IImage->LoadBMP) and the shared image-holder helpers (display format, pixel
// format record, pixel access, pixel backup), the engine object (screen,
// iAutoSurfRecovery, iNSprites), 05_SpriteAnimation (background surfaces, drawing order).
// Build settings: none.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "internal/display_format.h"
#include "internal/little_endian.h"
#include "internal/package_access.h"
#include "internal/pixel_format.h"
#include "internal/pixels.h"
#include "internal/sprite.h"
#include "tessarix/core.h"
#include "tessarix/image.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"
#include "tessarix/sprite.h"

using tsx::sprite::SharedSheet;
using tsx::sprite::SpriteAnimation;
using tsx::sprite::SurfaceHandle;

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kMinimumFrameSide = 8;
constexpr Uint32 kDefaultFrameMs = 100;
constexpr int kLoadedBackgroundDepth = 24;
constexpr int kOpaque = SDL_ALPHA_OPAQUE;
constexpr int kMaxTypeLength = TSX_DPF_TYPE_SIZE - 1;
constexpr char kNullText[] = "(null)";

// Sprite block layout: a 24-byte header, the animation records with their durations, the
// 40-byte pixel format record, then the pixel rows.
constexpr size_t kHeaderSize = 24;
constexpr size_t kAnimationRecordSize = 12;
constexpr size_t kDurationSize = 4;
constexpr size_t kReservedRecordBytes = 4;
constexpr int kMaxSheetSide = 32767;  // cells must stay addressable by SDL_Rect coordinates

// What this file writes to the log.
namespace msg {
constexpr char kCreateRefused[] = " \xB7 [CSprite::Create('%s',%d,%d)] %s\n";  // with one of the reasons below
constexpr char kReasonNull[] = "Error: sprite surface or name are null.";
constexpr char kReasonSmallOffset[] = "Error: Offset X and/or Y are less than 8 pixels.";
constexpr char kReasonSplitX[] = "Error: Offset X does not split correctly the sprite surface.";
constexpr char kReasonSplitY[] = "Error: Offset Y does not split correctly the sprite surface.";
constexpr char kReasonTooTall[] = "Error: sprite surface is taller than 32767 pixels.";
constexpr char kReasonExists[] = "Warning: sprite already exists. Aborting the creation of new one.";
constexpr char kReasonEightBit[] = "Warning: 8bits surface loaded is not supported to create a tile.";
constexpr char kCreateAlphaPerPixel[] =
    " \xB7 [CSprite->Create('%s',%d,%d)] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n";
constexpr char kCreateFileExists[] =
    " \xB7 [CSprite->Create(%s,%s)] Warning: sprite already exists. Aborting the creation of new one.\n";
constexpr char kLoadExists[] =
    " \xB7 [CSprite->Load('%s','%s','%s')] Warning: sprite already exists. Aborting the creation of new one.\n";
constexpr char kLoadDamaged[] = " \xB7 [CSprite->Load('%s','%s','%s')] Error: sprite block is damaged.\n";
constexpr char kLoadAlphaPerPixel[] =
    " \xB7 [CSprite->Load('%s','%s')] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n";
constexpr char kSaveTypeTooLong[] = " \xB7 [CSprite->Save('%s','%s')] Error: block type longer than %d characters.\n";
constexpr char kCloneExists[] = " \xB7 [CSprite->Clone()] Warning: sprite already exists. Aborting cloning of new one.\n";
constexpr char kSetAnimNotFound[] = " \xB7 [CSpriteEngine::SetAnim(%d,%d,%d)] Error: animation not found.\n";
constexpr char kSetAnimWrongType[] = " \xB7 [CSpriteEngine::SetAnim(%d,%d,%d)] Error: wrong animation type.\n";
constexpr char kSetFrameNoAnimation[] = " \xB7 [CSpriteEngine::SetFrame(%d,%d,%d)] Error: animation not found.\n";
constexpr char kSetFrameNoFrame[] = " \xB7 [CSpriteEngine::SetFrame(%d,%d,%d)] Error: frame not found.\n";
}  // namespace msg

// The package side of a sprite block, decoded and checked against its own sizes.
struct SpriteBlock {
  int frameWidth = 0, frameHeight = 0;
  int positionX = 0, positionY = 0;
  int sheetWidth = 0;
  std::vector<SpriteAnimation> animations;
  tsx::pixelformat::Record format;
  const Uint8* pixels = nullptr;
  size_t pixelBytes = 0;
};

// ---- Internal helpers ----------------------------------------------------

// Copies a text into a fixed, NUL-terminated field, cut to fit.
template <size_t FieldSize>
void CopyText(char (&field)[FieldSize], const char* text) {
  const size_t length = strnlen(text, FieldSize - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// Text for a %s of a message whose argument may be missing.
const char* Printable(const char* text) { return text ? text : kNullText; }

// Keys the sheet on a raw pixel value, or turns keying off for 0.
void ApplyColorKey(SDL_Surface* sheet, Uint32 key) {
  if (key != tsx::display::kNoColorKey)
    SDL_SetColorKey(sheet, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
  else
    SDL_SetColorKey(sheet, 0, 0);
}

// Converts the sheet to the screen's format once a screen exists; keeps it as it is when
// the conversion fails.
SurfaceHandle InDisplayFormat(SurfaceHandle sheet, bool perPixelAlpha) {
  SDL_Surface* surface = sheet.release();
  tsx::display::ConvertToDisplayFormat(surface, perPixelAlpha);
  return SurfaceHandle(surface);
}

// A cell is empty when every pixel equals its top-left pixel or is fully transparent.
bool IsEmptyCell(SDL_Surface* sheet, int left, int top, int width, int height) {
  const Uint32 corner = tsx::pixels::Read(sheet, left, top);
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const Uint32 pixel = tsx::pixels::Read(sheet, x, y);
      if (pixel == corner) continue;
      Uint8 red, green, blue, alpha;
      SDL_GetRGBA(pixel, sheet->format, &red, &green, &blue, &alpha);
      if (alpha != SDL_ALPHA_TRANSPARENT) return false;
    }
  }
  return true;
}

// One Loop animation per sheet row, state Normal + row, ending at the row's first empty cell.
std::vector<SpriteAnimation> DefaultAnimations(SDL_Surface* sheet, int frameWidth, int frameHeight) {
  const int columns = sheet->w / frameWidth;
  const int rows = sheet->h / frameHeight;
  std::vector<SpriteAnimation> animations(rows);
  tsx::pixels::SurfaceLock lock(sheet);
  for (int row = 0; row < rows; ++row) {
    int frames = 0;
    while (frames < columns &&
           !IsEmptyCell(sheet, frames * frameWidth, row * frameHeight, frameWidth, frameHeight))
      ++frames;
    SpriteAnimation& animation = animations[row];
    animation.type = SPRANIM_LOOP;
    animation.state = static_cast<Uint16>(SPRSTATE_NORMAL + row);
    animation.frameCount = static_cast<Uint16>(frames);
    animation.durations.assign(frames, kDefaultFrameMs);
  }
  return animations;
}

// Makes the sprite a running master of that sheet, with its background and pixel backup.
int BecomeMaster(CSpriteEngine& sprite, SurfaceHandle sheet, int backgroundDepth) {
  sprite.sheet = std::make_shared<SharedSheet>();
  sprite.sheet->surface = std::move(sheet);
  if (sprite.autoRestore) sprite.background = tsx::sprite::MakeBackground(sprite, backgroundDepth);
  sprite.sheet->pixelBackup.Keep(sprite.sheet->surface.get());
  sprite.backgroundSaved = 0;
  sprite.currentAnimation = 0;
  sprite.runState = CSpriteEngine::kRunning;
  sprite.kind = CSpriteEngine::kMaster;
  return sprite.AnimationCount();
}

// The first reason why a surface cannot become a sprite; null when it can.
const char* RefusalOf(const CSpriteEngine& sprite, SDL_Surface* surface, const char* name, int offsetX,
                      int offsetY) {
  if (!surface || !name) return msg::kReasonNull;
  if (offsetX < kMinimumFrameSide || offsetY < kMinimumFrameSide) return msg::kReasonSmallOffset;
  if (surface->w == 0 || surface->w % offsetX != 0) return msg::kReasonSplitX;
  if (surface->h == 0 || surface->h % offsetY != 0) return msg::kReasonSplitY;
  if (surface->h > kMaxSheetSide) return msg::kReasonTooTall;
  if (!sprite.IsEmpty()) return msg::kReasonExists;
  if (tsx::display::IsEightBit(surface)) return msg::kReasonEightBit;
  return nullptr;
}

// Logs the first reason why a surface cannot become a sprite; true when it can.
bool AcceptsSurface(const CSpriteEngine& sprite, SDL_Surface* surface, const char* name, int offsetX,
                    int offsetY) {
  const char* problem = RefusalOf(sprite, surface, name, offsetX, offsetY);
  if (problem) ILogSystem.Msg(2, msg::kCreateRefused, Printable(name), offsetX, offsetY, problem);
  return problem == nullptr;
}

// ---- Sprite block encoding ----

// Appends little-endian integers to a block buffer.
class BlockWriter {
 public:
  explicit BlockWriter(size_t capacity) { bytes_.reserve(capacity); }
  void U16(Uint16 value) {
    Uint8 stored[2];
    tsx::le::Put16(stored, value);
    Bytes(stored, sizeof stored);
  }
  void U32(Uint32 value) {
    Uint8 stored[4];
    tsx::le::Put32(stored, value);
    Bytes(stored, sizeof stored);
  }
  void Bytes(const void* data, size_t size) {
    const auto* begin = static_cast<const Uint8*>(data);
    bytes_.insert(bytes_.end(), begin, begin + size);
  }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  std::vector<Uint8>& bytes() { return bytes_; }

 private:
  std::vector<Uint8> bytes_;
};

// Reads little-endian integers from a block; callers check Has() before reading.
class BlockReader {
 public:
  BlockReader(const Uint8* data, size_t size) : data_(data), size_(size) {}
  bool Has(size_t count) const { return count <= size_ - offset_; }
  Uint16 U16() {
    const Uint16 value = tsx::le::Get16(Here());
    offset_ += 2;
    return value;
  }
  Uint32 U32() {
    const Uint32 value = tsx::le::Get32(Here());
    offset_ += 4;
    return value;
  }
  Sint32 S32() { return static_cast<Sint32>(U32()); }
  void Skip(size_t count) { offset_ += count; }
  const Uint8* Here() const { return data_ + offset_; }
  size_t Remaining() const { return size_ - offset_; }

 private:
  const Uint8* data_;
  size_t size_;
  size_t offset_ = 0;
};

// Bytes per row of a software surface of that width and depth (rows padded to 4 bytes).
size_t SoftwarePitch(int width, int bitsPerPixel) {
  const size_t bytesPerPixel = (bitsPerPixel + 7) / 8;
  return (static_cast<size_t>(width) * bytesPerPixel + 3) & ~static_cast<size_t>(3);
}

// A position as the block stores it: floored, cut to 16 bits and sign-extended.
Uint32 StoredPosition(float position) {
  return static_cast<Uint32>(static_cast<Sint32>(static_cast<Sint16>(std::floor(position))));
}

// Bytes of the header and the animation table that a block of this sprite holds.
size_t TableBytes(const CSpriteEngine& sprite) {
  size_t frames = 0;
  for (const SpriteAnimation& animation : sprite.animations) frames += animation.frameCount;
  return kHeaderSize + kAnimationRecordSize * sprite.animations.size() + kDurationSize * frames;
}

// Writes the block header and the animation records with their durations.
void EncodeTable(const CSpriteEngine& sprite, const SDL_Surface* sheet, BlockWriter& block) {
  block.U32(static_cast<Uint32>(sprite.frameWidth));
  block.U32(static_cast<Uint32>(sprite.frameHeight));
  block.U32(StoredPosition(sprite.logicalX));
  block.U32(StoredPosition(sprite.logicalY));
  block.U32(static_cast<Uint32>(sprite.AnimationCount()));
  block.U32(static_cast<Uint32>(sheet->w));
  for (const SpriteAnimation& animation : sprite.animations) {
    block.U16(animation.type);
    block.U16(animation.state);
    block.U16(animation.frameCount);
    block.U16(animation.currentFrame);
    block.Zeros(kReservedRecordBytes);
    for (Uint32 duration : animation.durations) block.U32(duration);
  }
}

// Writes the sheet's rows at the pitch a software surface of its width has.
void EncodeRows(SDL_Surface* sheet, int rows, size_t pitch, BlockWriter& block) {
  tsx::pixels::SurfaceLock lock(sheet);
  const size_t rowBytes = std::min(pitch, static_cast<size_t>(sheet->pitch));
  for (int row = 0; row < rows; ++row) {
    block.Bytes(static_cast<const Uint8*>(sheet->pixels) + static_cast<size_t>(row) * sheet->pitch, rowBytes);
    block.Zeros(pitch - rowBytes);
  }
}

// The sprite as one block: header, animation table, pixel format record, pixel rows.
std::vector<Uint8> EncodeSpriteBlock(const CSpriteEngine& sprite, SDL_Surface* sheet) {
  const int rows = sprite.AnimationCount() * sprite.frameHeight;
  const size_t pitch = SoftwarePitch(sheet->w, sheet->format->BitsPerPixel);
  BlockWriter block(TableBytes(sprite) + tsx::pixelformat::kRecordSize + pitch * rows);
  EncodeTable(sprite, sheet, block);
  Uint8 format[tsx::pixelformat::kRecordSize];
  tsx::pixelformat::Pack(sheet, format);
  block.Bytes(format, sizeof format);
  EncodeRows(sheet, rows, pitch, block);
  return std::move(block.bytes());
}

// Reads one animation record and its durations; false when it does not fit the block or the sheet.
bool DecodeAnimation(BlockReader& reader, int columns, SpriteAnimation& animation) {
  if (!reader.Has(kAnimationRecordSize)) return false;
  animation.type = reader.U16();
  animation.state = reader.U16();
  animation.frameCount = reader.U16();
  animation.currentFrame = reader.U16();
  reader.Skip(kReservedRecordBytes);
  if (animation.frameCount > columns || animation.currentFrame > animation.frameCount) return false;
  if (!reader.Has(kDurationSize * animation.frameCount)) return false;
  animation.durations.resize(animation.frameCount);
  for (Uint32& duration : animation.durations) duration = reader.U32();
  return true;
}

// Reads the block header and the animation table; false when they disagree with the block.
bool DecodeTable(BlockReader& reader, SpriteBlock& block) {
  if (!reader.Has(kHeaderSize)) return false;
  block.frameWidth = reader.S32();
  block.frameHeight = reader.S32();
  block.positionX = reader.S32();
  block.positionY = reader.S32();
  const Sint32 count = reader.S32();
  block.sheetWidth = reader.S32();
  if (block.frameWidth < 1 || block.frameHeight < 1 || count < 1) return false;
  if (block.sheetWidth < block.frameWidth || block.sheetWidth > kMaxSheetSide) return false;
  if (block.frameHeight > kMaxSheetSide / count) return false;

  const int columns = block.sheetWidth / block.frameWidth;
  block.animations.resize(count);
  for (SpriteAnimation& animation : block.animations)
    if (!DecodeAnimation(reader, columns, animation)) return false;
  return true;
}

// Decodes a sprite block; false when its table, format or pixel part disagrees with its sizes.
bool DecodeSpriteBlock(const Uint8* data, size_t size, SpriteBlock& block) {
  BlockReader reader(data, size);
  if (!DecodeTable(reader, block)) return false;
  if (!reader.Has(tsx::pixelformat::kRecordSize)) return false;
  block.format = tsx::pixelformat::Unpack(reader.Here());
  reader.Skip(tsx::pixelformat::kRecordSize);
  const int depth = block.format.bitsPerPixel;
  if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  const size_t expected =
      SoftwarePitch(block.sheetWidth, depth) * block.frameHeight * block.animations.size();
  if (reader.Remaining() != expected) return false;
  block.pixels = reader.Here();
  block.pixelBytes = expected;
  return true;
}

// Builds the sheet of a decoded block as the block stored it (software surface, own format).
SurfaceHandle SheetFromBlock(const SpriteBlock& block) {
  const int height = block.frameHeight * static_cast<int>(block.animations.size());
  return SurfaceHandle(
      tsx::pixelformat::SurfaceFromPixelArea(block.sheetWidth, height, block.format, block.pixels, block.pixelBytes));
}

// Gives a loaded sheet without an alpha channel its stored alpha and colour key (32-bit
// sheets are first turned into 24-bit ones, as the stored form of such sheets expects).
SurfaceHandle ApplyStoredKeying(SurfaceHandle sheet, const tsx::pixelformat::Record& format) {
  if (sheet->format->BitsPerPixel == 32) {
    SurfaceHandle narrowed(SDL_CreateRGBSurface(0, sheet->w, sheet->h, 24, 0, 0, 0, 0));
    if (narrowed && SDL_UpperBlit(sheet.get(), nullptr, narrowed.get(), nullptr) == 0) sheet = std::move(narrowed);
  }
  tsx::display::ApplyKeyAndAlpha(sheet.get(), format.colorKey, format.alpha);
  return sheet;
}

// Takes over size, position and animation table of a decoded block.
void AdoptBlockTable(CSpriteEngine& sprite, SpriteBlock& block, const char* name) {
  sprite.frameWidth = block.frameWidth;
  sprite.frameHeight = block.frameHeight;
  sprite.logicalX = static_cast<float>(block.positionX);
  sprite.logicalY = static_cast<float>(block.positionY);
  sprite.lastDrawn = {static_cast<Sint16>(block.positionX), static_cast<Sint16>(block.positionY),
                      static_cast<Uint16>(block.frameWidth), static_cast<Uint16>(block.frameHeight)};
  sprite.animations = std::move(block.animations);
  CopyText(sprite.name, name);
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Builds an empty sprite and counts it among the live sprites.
Tessarix_CSprite::Tessarix_CSprite() : IInternal(new CSpriteEngine) {
  const SDL_Surface* screen = Tessarix.screen;
  IInternal->autoRestore = (screen && (screen->flags & SDL_DOUBLEBUF)) ? 0 : 1;
  IInternal->owner = this;
  tsx::sprite::JoinDrawingOrder(*IInternal);
  ++Tessarix.iNSprites;
}

// Frees what the sprite owns (a master also its sheet) and uncounts it.
Tessarix_CSprite::~Tessarix_CSprite() {
  if (IInternal->kind == CSpriteEngine::kMaster && IInternal->sheet) IInternal->sheet->Release();
  tsx::sprite::LeaveDrawingOrder(*IInternal);
  delete IInternal;
  IInternal = nullptr;
  --Tessarix.iNSprites;
}

// Creates the sprite from a bitmap file; the number of animations, 0 on failure.
int Tessarix_CSprite::Create(const char* file, const char* name, int offsetX, int offsetY) {
  if (!file || !name) return 0;
  if (!IInternal->IsEmpty()) {
    ILogSystem.Msg(2, msg::kCreateFileExists, file, name);
    return 0;
  }
  if (!IImage) return 0;
  SurfaceHandle loaded(IImage->LoadBMP(file));
  if (!loaded) return 0;
  return Create(loaded.get(), name, offsetX, offsetY);
}

// Creates the sprite from a copy of the surface; the number of animations, 0 on failure.
int Tessarix_CSprite::Create(SDL_Surface* surface, const char* name, int offsetX, int offsetY) {
  CSpriteEngine& sprite = *IInternal;
  if (!AcceptsSurface(sprite, surface, name, offsetX, offsetY)) return 0;
  SurfaceHandle sheet(tsx::display::MakeOwnCopy(surface));
  if (!sheet) return 0;
  sprite.perPixelAlpha = tsx::display::HasAlphaPerPixel(sheet.get());
  if (!sprite.perPixelAlpha) tsx::display::ApplyKeyAndAlpha(sheet.get(), sheet->format->colorkey, sheet->format->alpha);

  sprite.lastDrawn = {0, 0, static_cast<Uint16>(offsetX), static_cast<Uint16>(offsetY)};
  sprite.frameWidth = offsetX;
  sprite.frameHeight = offsetY;
  sprite.logicalX = sprite.logicalY = 0.0f;
  CopyText(sprite.name, name);
  sprite.animations = DefaultAnimations(sheet.get(), offsetX, offsetY);

  if (Tessarix.screen) {
    sheet = InDisplayFormat(std::move(sheet), sprite.perPixelAlpha);
    if (sprite.perPixelAlpha) ILogSystem.Msg(5, msg::kCreateAlphaPerPixel, name, offsetX, offsetY);
  }
  return BecomeMaster(sprite, std::move(sheet), tsx::sprite::kBackgroundDepth);
}

// Loads the sprite block of that name and type from a package; animations or 0.
int Tessarix_CSprite::Load(const char* dpf, const char* name, const char* type) {
  CSpriteEngine& sprite = *IInternal;
  if (!dpf || !name || !type || !IStuffDPF) return 0;
  if (!sprite.IsEmpty()) {
    ILogSystem.Msg(2, msg::kLoadExists, dpf, name, type);
    return 0;
  }
  tsx::package::OpenPackage package(IStuffDPF->Open(dpf));
  tsx::package::LoadedBlock loaded;
  if (!package.Ok() || !loaded.Load(package, type, name)) return 0;

  SpriteBlock block;
  SurfaceHandle sheet;
  if (DecodeSpriteBlock(loaded.Data(), loaded.Size(), block)) sheet = SheetFromBlock(block);
  if (!sheet) {
    ILogSystem.Msg(2, msg::kLoadDamaged, dpf, name, type);
    return 0;
  }
  sprite.perPixelAlpha = tsx::display::HasAlphaPerPixel(sheet.get());
  if (!sprite.perPixelAlpha) sheet = ApplyStoredKeying(std::move(sheet), block.format);
  AdoptBlockTable(sprite, block, name);
  if (Tessarix.screen) {
    sheet = InDisplayFormat(std::move(sheet), sprite.perPixelAlpha);
    if (sprite.perPixelAlpha) ILogSystem.Msg(5, msg::kLoadAlphaPerPixel, dpf, name);
  }
  return BecomeMaster(sprite, std::move(sheet), kLoadedBackgroundDepth);
}

// Stores the sprite in a package as a block named after it; 1 when added.
unsigned char Tessarix_CSprite::Save(const char* dpf, const char* type) {
  CSpriteEngine& sprite = *IInternal;
  SDL_Surface* sheet = sprite.Sheet();
  if (sprite.IsEmpty() || !sheet || !dpf || !type || !IStuffDPF) return 0;
  if (std::strlen(type) > static_cast<size_t>(kMaxTypeLength)) {
    ILogSystem.Msg(2, msg::kSaveTypeTooLong, dpf, type, kMaxTypeLength);
    return 0;
  }
  tsx::package::OpenPackage package(tsx::package::OpenOrCreate(dpf));
  if (!package.Ok()) return 0;
  const std::vector<Uint8> data = EncodeSpriteBlock(sprite, sheet);
  return tsx::package::AddBlock(package, sprite.name, type, data.data(), data.size()) > 0 ? 1 : 0;
}

// Makes this empty sprite a slave sharing the master's sheet; animations or 0.
int Tessarix_CSprite::Clone(Tessarix_CSprite* master) {
  CSpriteEngine& sprite = *IInternal;
  if (!master) return 0;
  if (!sprite.IsEmpty()) {
    ILogSystem.Msg(2, msg::kCloneExists);
    return 0;
  }
  const CSpriteEngine& original = *master->IInternal;
  if (original.IsEmpty() || !original.Sheet()) return 0;
  std::memcpy(sprite.name, original.name, sizeof sprite.name);
  sprite.sheet = original.sheet;
  sprite.animations = original.animations;
  sprite.logicalX = original.logicalX;
  sprite.logicalY = original.logicalY;
  sprite.frameWidth = original.frameWidth;
  sprite.frameHeight = original.frameHeight;
  sprite.autoRestore = original.autoRestore;
  if (sprite.autoRestore) sprite.background = tsx::sprite::MakeBackground(sprite, tsx::sprite::kBackgroundDepth);
  sprite.backgroundSaved = 0;
  sprite.runState = CSpriteEngine::kRunning;
  sprite.kind = CSpriteEngine::kSlave;
  return sprite.AnimationCount();
}

// Keys the sheet on the colour (r, g, b), black included.
void Tessarix_CSprite::SetColorKey(Uint8 r, Uint8 g, Uint8 b) {
  CSpriteEngine& sprite = *IInternal;
  SDL_Surface* sheet = sprite.Sheet();
  if (sprite.IsEmpty() || !sheet || sprite.perPixelAlpha) return;
  SDL_SetColorKey(sheet, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(sheet->format, r, g, b));
  sprite.sheet->ForgetCells();
}

// Keys the sheet on a raw pixel value; 0 turns keying off.
void Tessarix_CSprite::SetColorKey(int key) {
  CSpriteEngine& sprite = *IInternal;
  SDL_Surface* sheet = sprite.Sheet();
  if (sprite.IsEmpty() || !sheet || sprite.perPixelAlpha) return;
  ApplyColorKey(sheet, static_cast<Uint32>(key));
  sprite.sheet->ForgetCells();
}

// Sets the sheet's per-surface alpha; 255 is opaque. Every sprite sharing the sheet sees it.
void Tessarix_CSprite::SetAlpha(int alpha) {
  CSpriteEngine& sprite = *IInternal;
  SDL_Surface* sheet = sprite.Sheet();
  if (sprite.IsEmpty() || !sheet || sprite.perPixelAlpha) return;
  if (alpha == kOpaque)
    SDL_SetAlpha(sheet, 0, 0);
  else
    SDL_SetAlpha(sheet, SDL_SRCALPHA, static_cast<Uint8>(std::clamp(alpha, 0, kOpaque)));
  SharedSheet& shared = *sprite.sheet;
  if (Tessarix.screen) {
    if (SDL_Surface* converted = tsx::display::DisplayFormat(sheet)) shared.surface.reset(converted);
    shared.pixelBackup.Keep(shared.surface.get());
  }
  shared.ForgetCells();
}

// The sheet, or null for an empty sprite. Once handed out, drawing reads the sheet itself so
// that whatever the game changes in it shows.
SDL_Surface* Tessarix_CSprite::GetSurface() {
  if (IInternal->IsEmpty() || !IInternal->Sheet()) return nullptr;
  IInternal->sheet->HandOut();
  return IInternal->Sheet();
}

// Takes back the sheet GetSurface gave out: drawing returns to its faster path, from the
// sheet as the game left it. Nothing for an empty sprite.
void Tessarix_CSprite::ReturnSurface() {
  if (IInternal->IsEmpty() || !IInternal->Sheet()) return;
  IInternal->sheet->TakeBack();
}

// Reports the frame width and height; either pointer may be null.
void Tessarix_CSprite::GetOffset(int* width, int* height) {
  if (IInternal->IsEmpty()) return;
  if (width) *width = IInternal->frameWidth;
  if (height) *height = IInternal->frameHeight;
}

// Reports state code, type and frame count of animation 1..count; any pointer may be null.
void Tessarix_CSprite::GetAnim(int anim, unsigned short* state, unsigned short* type, int* frames) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty() || anim < 1 || anim > sprite.AnimationCount()) return;
  const SpriteAnimation& animation = sprite.animations[anim - 1];
  if (state) *state = animation.state;
  if (type) *type = animation.type;
  if (frames) *frames = animation.frameCount;
}

// Changes an animation's type and state code (0 keeps either); 1 on success.
unsigned char Tessarix_CSprite::SetAnim(int anim, int type, int state) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return 0;
  if (anim < 1 || anim > sprite.AnimationCount()) {
    ILogSystem.Msg(2, msg::kSetAnimNotFound, anim, type, state);
    return 0;
  }
  if (type != 0 && type != SPRANIM_LOOP && type != SPRANIM_PINGPONG && type != SPRANIM_ONESHOT) {
    ILogSystem.Msg(2, msg::kSetAnimWrongType, anim, type, state);
    return 0;
  }
  SpriteAnimation& animation = sprite.animations[anim - 1];
  if (type != 0) animation.type = static_cast<Uint16>(type);
  if (state != 0) animation.state = static_cast<Uint16>(state);
  return 1;
}

// Duration in milliseconds of frame 1..n of animation 1..count; 0 when it does not exist.
int Tessarix_CSprite::GetAnimFrame(int anim, int frame) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty() || anim < 1 || anim > sprite.AnimationCount()) return 0;
  const SpriteAnimation& animation = sprite.animations[anim - 1];
  if (frame < 1 || frame > animation.frameCount) return 0;
  return static_cast<int>(animation.durations[frame - 1]);
}

// Sets the duration of one frame, or of all frames when frame is 0; 1 on success.
unsigned char Tessarix_CSprite::SetFrame(int anim, int frame, int ms) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return 0;
  if (anim < 1 || anim > sprite.AnimationCount()) {
    ILogSystem.Msg(2, msg::kSetFrameNoAnimation, anim, frame, ms);
    return 0;
  }
  SpriteAnimation& animation = sprite.animations[anim - 1];
  if (frame < 0 || frame > animation.frameCount) {
    ILogSystem.Msg(2, msg::kSetFrameNoFrame, anim, frame, ms);
    return 0;
  }
  const Uint32 duration = static_cast<Uint32>(ms);
  if (frame == 0)
    std::fill(animation.durations.begin(), animation.durations.end(), duration);
  else
    animation.durations[frame - 1] = duration;
  sprite.ForgetFrame();
  return 1;
}
