// 03_Image.cpp - the image interface: "IMG" blocks of DPF packages and plain BMP files.
//
// Depends on: 03_Packages (IStuffDPF: open, create, load and add blocks), 03_ImageFormat
// (pixel format record, display format), 03_PngFile (PNG encoding), 02_LogSystem, SDL 1.2
// BMP loading.
// Build settings: none.

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "internal/display_format.h"
#include "internal/image.h"
#include "internal/little_endian.h"
#include "internal/main.h"
#include "internal/package_access.h"
#include "internal/pixel_format.h"
#include "internal/png_file.h"
#include "tessarix/core.h"
#include "tessarix/image.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kImageBlockType[] = "IMG";
constexpr std::size_t kHeaderSize = tsx::pixelformat::kImageHeaderSize;
constexpr std::size_t kWidthOffset = 0;
constexpr std::size_t kHeightOffset = 4;
constexpr std::size_t kRecordOffset = 8;
constexpr char kNullText[] = "(null)";

// What this file writes to the log.
namespace msg {
constexpr char kLifecycle[] = " \xB7 [IImage] %s\n";  // with the shared created/deleted text
constexpr char kLoadNotFound[] = " \xB7 [IImage->Load('%s','%s',0x%x)] Error: image not found.\n";
constexpr char kLoadDamaged[] = " \xB7 [IImage->Load('%s','%s',0x%x)] Error: the image block is damaged.\n";
constexpr char kLoadEightBit[] =
    " \xB7 [IImage->Load('%s','%s',0x%x)] Warning: 8bits surface loaded, it could be a different screen format.\n";
constexpr char kLoadAlphaPerPixel[] =
    " \xB7 [IImage->Load('%s','%s',0x%x)] Info: surface with alpha per pixel loaded, it could slow down your graphics "
    "system.\n";
constexpr char kSaveNoPixels[] = " \xB7 [IImage->Save('%s','%s')] Error: image has no pixels.\n";
constexpr char kLoadBMPNotFound[] = " \xB7 [IImage->LoadBMP(%s)] Error: file not found.\n";
constexpr char kSaveBMPNull[] = " \xB7 [IImage->SaveBMP(%s,%d)] Error: surface is null.\n";
constexpr char kSavePNGFailed[] = " \xB7 [IImage->SavePNG(%s)] Error: %s.\n";
}  // namespace msg

// Width, height and format that an "IMG" block declares.
struct StoredImage {
  int width = 0;
  int height = 0;
  tsx::pixelformat::Record format;
};

// ---- Internal helpers ----------------------------------------------------

// A new surface from the contents of an "IMG" block, palette included; null when the block
// is too short for what it declares.
SDL_Surface* ReadImageBlock(const tsx::package::LoadedBlock& block, StoredImage& stored) {
  const Uint8* data = block.Data();
  if (!data || block.Size() < kHeaderSize) return nullptr;
  stored.width = static_cast<int>(tsx::le::Get32(data + kWidthOffset));
  stored.height = static_cast<int>(tsx::le::Get32(data + kHeightOffset));
  stored.format = tsx::pixelformat::Unpack(data + kRecordOffset);

  const bool withPalette = stored.format.bitsPerPixel == 8;
  const std::size_t trailer = withPalette ? tsx::pixelformat::kPaletteSize : 0;
  if (block.Size() < kHeaderSize + trailer) return nullptr;
  const std::size_t areaSize = block.Size() - kHeaderSize - trailer;
  SDL_Surface* surface =
      tsx::pixelformat::SurfaceFromPixelArea(stored.width, stored.height, stored.format, data + kHeaderSize, areaSize);
  if (surface && withPalette) tsx::pixelformat::UnpackPalette(surface, data + kHeaderSize + areaSize);
  return surface;
}

// Gives a loaded image its stored keying and, once a screen exists, the display format
// (8-bit images stay as they are, with a warning).
void PrepareLoadedImage(SDL_Surface*& surface, const StoredImage& stored, const char* dpf, const char* name,
                        const sHeaderIPF* header) {
  const bool alphaPerPixel = (surface->flags & SDL_SRCALPHA) && stored.format.alpha == tsx::display::kOpaque;
  if (!alphaPerPixel) tsx::display::ApplyKeyAndAlpha(surface, stored.format.colorKey, stored.format.alpha);
  const unsigned int address = tsx::display::AddressForLog(header);
  if (tsx::display::IsEightBit(surface))
    ILogSystem.Msg(2, msg::kLoadEightBit, dpf, name, address);
  else if (Tessarix.screen && tsx::display::ConvertToDisplayFormat(surface, alphaPerPixel) && alphaPerPixel)
    ILogSystem.Msg(5, msg::kLoadAlphaPerPixel, dpf, name, address);
}

// Tells the caller what was stored about the image.
void FillHeader(sHeaderIPF& header, const StoredImage& stored, const char* name) {
  header.TamX = stored.width;
  header.TamY = stored.height;
  header.bps = static_cast<char>(stored.format.bitsPerPixel);
  header.AlphaValue = stored.format.alpha;
  header.ColorKey = static_cast<int>(stored.format.colorKey);
  std::snprintf(header.name, sizeof header.name, "%s", name);
}

// The "IMG" block of a surface: width, height, format record, pixel rows, palette of an 8-bit one.
std::unique_ptr<Uint8[]> EncodeImageBlock(SDL_Surface* surface, std::size_t& blockSize) {
  const bool withPalette = tsx::display::IsEightBit(surface);
  const std::size_t areaSize = tsx::pixelformat::PixelAreaSize(surface);
  blockSize = kHeaderSize + areaSize + (withPalette ? tsx::pixelformat::kPaletteSize : 0);
  std::unique_ptr<Uint8[]> buffer(new (std::nothrow) Uint8[blockSize]);
  if (!buffer) return nullptr;
  tsx::pixelformat::PackImageHeader(surface, buffer.get());
  tsx::pixelformat::CopyPixelArea(surface, buffer.get() + kHeaderSize);
  if (withPalette) tsx::pixelformat::PackPalette(surface, buffer.get() + kHeaderSize + areaSize);
  return buffer;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the image interface.
Tessarix_IImage::Tessarix_IImage() : IInternal(new scInternalImage) {
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceCreated);
}

// Deletes the image interface.
Tessarix_IImage::~Tessarix_IImage() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceDeleted);
}

// Loads an "IMG" block as a surface in the display format; null when it cannot.
SDL_Surface* Tessarix_IImage::Load(const char* dpf, const char* name, sHeaderIPF* header) {
  if (!IStuffDPF || !dpf || !name) return nullptr;
  tsx::package::OpenPackage package(IStuffDPF->Open(dpf));
  if (!package.Ok()) return nullptr;
  tsx::package::LoadedBlock block;
  if (!block.Load(package, kImageBlockType, name)) {
    ILogSystem.Msg(2, msg::kLoadNotFound, dpf, name, tsx::display::AddressForLog(header));
    return nullptr;
  }
  StoredImage stored;
  SDL_Surface* surface = ReadImageBlock(block, stored);
  if (!surface) {
    ILogSystem.Msg(2, msg::kLoadDamaged, dpf, name, tsx::display::AddressForLog(header));
    return nullptr;
  }
  PrepareLoadedImage(surface, stored, dpf, name, header);
  if (header) FillHeader(*header, stored, name);
  return surface;
}

// Stores the surface as an "IMG" block; 1 saved, 0 not (an image of that name stays as it is).
int Tessarix_IImage::Save(const char* dpf, const char* name, SDL_Surface* surface) {
  if (!IStuffDPF || !dpf || !name || !surface || std::strlen(name) >= TSX_DPF_NAME_SIZE) return 0;
  // A block without pixels could never be loaded again.
  if (surface->w <= 0 || surface->h <= 0) {
    ILogSystem.Msg(2, msg::kSaveNoPixels, dpf, name);
    return 0;
  }
  tsx::package::OpenPackage package(tsx::package::OpenOrCreate(dpf));
  if (!package.Ok()) return 0;
  std::size_t blockSize = 0;
  const std::unique_ptr<Uint8[]> buffer = EncodeImageBlock(surface, blockSize);
  if (!buffer) return 0;
  return tsx::package::AddBlock(package, name, kImageBlockType, buffer.get(), blockSize) != 0 ? 1 : 0;
}

// Loads a BMP file, converted to the display format once a screen exists.
SDL_Surface* Tessarix_IImage::LoadBMP(const char* file) {
  SDL_Surface* loaded = file ? SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1) : nullptr;
  if (!loaded) {
    ILogSystem.Msg(2, msg::kLoadBMPNotFound, file ? file : kNullText);
    return nullptr;
  }
  if (!Tessarix.screen) return loaded;
  SDL_SetAlpha(loaded, 0, 0);
  SDL_SetColorKey(loaded, 0, 0);
  SDL_Surface* converted = tsx::display::DisplayFormat(loaded);
  if (!converted) return loaded;
  SDL_FreeSurface(loaded);
  return converted;
}

// Writes the surface as a BMP file; 0 only for a null surface.
int Tessarix_IImage::SaveBMP(const char* file, SDL_Surface* surface) {
  if (!surface) {
    ILogSystem.Msg(2, msg::kSaveBMPNull, file ? file : kNullText, 0);
    return 0;
  }
  if (file) SDL_SaveBMP_RW(surface, SDL_RWFromFile(file, "wb"), 1);
  return 1;
}

// Writes the surface as a PNG file; 1 when every byte reached the file.
int Tessarix_IImage::SavePNG(const char* file, SDL_Surface* surface) {
  if (!file || !surface) return 0;
  const std::vector<Uint8> bytes = tsx::png::Encode(surface);
  if (bytes.empty()) {
    ILogSystem.Msg(2, msg::kSavePNGFailed, file, "the image cannot be encoded");
    return 0;
  }
  std::FILE* out = std::fopen(file, "wb");
  const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool closed = out && std::fclose(out) == 0;
  if (!written || !closed) {
    ILogSystem.Msg(2, msg::kSavePNGFailed, file, "the file cannot be written");
    return 0;
  }
  return 1;
}
