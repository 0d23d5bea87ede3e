// 03_Image.cpp - the image interface: "IMG" blocks of DPF packages and plain BMP files.
//
// Depends on: 03_Packages (IStuffDPF: open, create, load and add blocks), 03_ImageFormat
// (pixel format record, display format), 02_LogSystem, SDL 1.2 BMP loading.
// Build settings: none.

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "internal/display_format.h"
#include "internal/image.h"
#include "internal/main.h"
#include "internal/pixel_format.h"
#include "platform/platform.h"
#include "tessarix.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kImageBlockType[] = "IMG";
constexpr std::size_t kHeaderSize = tsx::pixelformat::kImageHeaderSize;
constexpr std::size_t kWidthOffset = 0;
constexpr std::size_t kHeightOffset = 4;
constexpr std::size_t kRecordOffset = 8;

// Width, height and format that an "IMG" block declares.
struct StoredImage {
  int width = 0;
  int height = 0;
  tsx::pixelformat::Record format;
};

// An open package and the block loaded from it; closes and frees both when it goes.
struct PackageBlock {
  explicit PackageBlock(int openHandle) : handle(openHandle) {}
  ~PackageBlock() {
    IStuffDPF->FreeBlock(&record);
    IStuffDPF->Close(handle);
  }
  PackageBlock(const PackageBlock&) = delete;
  PackageBlock& operator=(const PackageBlock&) = delete;

  int handle;
  DPF_BlockData record = {};
};

// ---- Internal helpers ----------------------------------------------------

// A new surface from the contents of an "IMG" block, palette included; null when the block
// is too short for what it declares.
SDL_Surface* ReadImageBlock(const DPF_BlockData& block, StoredImage& stored) {
  const Uint8* data = reinterpret_cast<const Uint8*>(block.data);
  if (!data || block.size < kHeaderSize) return nullptr;
  stored.width = static_cast<int>(tsx::pixelformat::GetLE32(data + kWidthOffset));
  stored.height = static_cast<int>(tsx::pixelformat::GetLE32(data + kHeightOffset));
  stored.format = tsx::pixelformat::Unpack(data + kRecordOffset);

  const bool withPalette = stored.format.bitsPerPixel == 8;
  const std::size_t trailer = withPalette ? tsx::pixelformat::kPaletteSize : 0;
  if (block.size < kHeaderSize + trailer) return nullptr;
  const std::size_t areaSize = block.size - kHeaderSize - trailer;
  SDL_Surface* surface =
      tsx::pixelformat::SurfaceFromPixelArea(stored.width, stored.height, stored.format, data + kHeaderSize, areaSize);
  if (surface && withPalette) tsx::pixelformat::UnpackPalette(surface, data + kHeaderSize + areaSize);
  return surface;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the image interface.
Tessarix_IImage::Tessarix_IImage() : IInternal(new scInternalImage) {
  ILogSystem.Msg(5, " \xB7 [IImage] %s\n", tsx::text::kInterfaceCreated);
}

// Deletes the image interface.
Tessarix_IImage::~Tessarix_IImage() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IImage] %s\n", tsx::text::kInterfaceDeleted);
}

// Loads an "IMG" block as a surface in the display format; null when it cannot.
SDL_Surface* Tessarix_IImage::Load(const char* dpf, const char* name, sHeaderIPF* header) {
  if (!IStuffDPF || !dpf || !name) return nullptr;
  const int handle = IStuffDPF->Open(dpf);
  if (handle <= 0) return nullptr;
  PackageBlock block(handle);
  if (IStuffDPF->LoadBlock(handle, kImageBlockType, name, &block.record) == 0) {
    ILogSystem.Msg(2, " \xB7 [IImage->Load('%s','%s',0x%x)] Error: image not found.\n", dpf, name,
                   tsx::display::AddressForLog(header));
    return nullptr;
  }
  StoredImage stored;
  SDL_Surface* surface = ReadImageBlock(block.record, stored);
  if (!surface) {
    ILogSystem.Msg(2, " \xB7 [IImage->Load('%s','%s',0x%x)] Error: the image block is damaged.\n", dpf, name,
                   tsx::display::AddressForLog(header));
    return nullptr;
  }

  const bool alphaPerPixel = (surface->flags & SDL_SRCALPHA) && stored.format.alpha == tsx::display::kOpaque;
  if (!alphaPerPixel) tsx::display::ApplyKeyAndAlpha(surface, stored.format.colorKey, stored.format.alpha);

  if (tsx::display::IsEightBit(surface)) {
    ILogSystem.Msg(2,
                   " \xB7 [IImage->Load('%s','%s',0x%x)] Warning: 8bits surface loaded, it could be a different screen "
                   "format.\n",
                   dpf, name, tsx::display::AddressForLog(header));
  } else if (Tessarix.screen && tsx::display::ConvertToDisplayFormat(surface, alphaPerPixel) && alphaPerPixel) {
    ILogSystem.Msg(5,
                   " \xB7 [IImage->Load('%s','%s',0x%x)] Info: surface with alpha per pixel loaded, it could slow down "
                   "your graphics system.\n",
                   dpf, name, tsx::display::AddressForLog(header));
  }

  if (header) {
    header->TamX = stored.width;
    header->TamY = stored.height;
    header->bps = static_cast<char>(stored.format.bitsPerPixel);
    header->AlphaValue = stored.format.alpha;
    header->ColorKey = static_cast<int>(stored.format.colorKey);
    std::snprintf(header->name, sizeof header->name, "%s", name);
  }
  return surface;
}

// Stores the surface as an "IMG" block; 1 saved, 0 not (an image of that name stays as it is).
int Tessarix_IImage::Save(const char* dpf, const char* name, SDL_Surface* surface) {
  if (!IStuffDPF || !dpf || !name || !surface || std::strlen(name) >= TSX_DPF_NAME_SIZE) return 0;
  // A block without pixels could never be loaded again.
  if (surface->w <= 0 || surface->h <= 0) {
    ILogSystem.Msg(2, " \xB7 [IImage->Save('%s','%s')] Error: image has no pixels.\n", dpf, name);
    return 0;
  }
  const int handle = tsx::platform::FileExists(dpf) ? IStuffDPF->Open(dpf) : IStuffDPF->Create(dpf);
  if (handle <= 0) return 0;
  PackageBlock block(handle);

  const bool withPalette = tsx::display::IsEightBit(surface);
  const std::size_t areaSize = tsx::pixelformat::PixelAreaSize(surface);
  const std::size_t blockSize = kHeaderSize + areaSize + (withPalette ? tsx::pixelformat::kPaletteSize : 0);
  std::unique_ptr<Uint8[]> buffer(new (std::nothrow) Uint8[blockSize]);
  if (!buffer) return 0;
  tsx::pixelformat::PackImageHeader(surface, buffer.get());
  tsx::pixelformat::CopyPixelArea(surface, buffer.get() + kHeaderSize);
  if (withPalette) tsx::pixelformat::PackPalette(surface, buffer.get() + kHeaderSize + areaSize);

  DPF_BlockData record = {};
  std::snprintf(record.name, sizeof record.name, "%s", name);
  std::snprintf(record.type, sizeof record.type, "%s", kImageBlockType);
  record.storedmethod = TSX_DPF_METHOD_UCL;
  record.size = static_cast<Uint32>(blockSize);
  record.data = reinterpret_cast<char*>(buffer.get());
  return IStuffDPF->AddData(handle, &record) != 0 ? 1 : 0;
}

// Loads a BMP file, converted to the display format once a screen exists.
SDL_Surface* Tessarix_IImage::LoadBMP(const char* file) {
  SDL_Surface* loaded = file ? SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1) : nullptr;
  if (!loaded) {
    ILogSystem.Msg(2, " \xB7 [IImage->LoadBMP(%s)] Error: file not found.\n", file ? file : "(null)");
    return nullptr;
  }
  if (!Tessarix.screen) return loaded;
  SDL_SetAlpha(loaded, 0, 0);
  SDL_SetColorKey(loaded, 0, 0);
  SDL_Surface* converted = SDL_DisplayFormat(loaded);
  if (!converted) return loaded;
  SDL_FreeSurface(loaded);
  return converted;
}

// Writes the surface as a BMP file; 0 only for a null surface.
int Tessarix_IImage::SaveBMP(const char* file, SDL_Surface* surface) {
  if (!surface) {
    ILogSystem.Msg(2, " \xB7 [IImage->SaveBMP(%s,%d)] Error: surface is null.\n", file ? file : "(null)", 0);
    return 0;
  }
  if (file) SDL_SaveBMP_RW(surface, SDL_RWFromFile(file, "wb"), 1);
  return 1;
}
