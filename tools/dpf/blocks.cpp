// blocks.cpp - opening packages for the dpf command, walking their blocks and reading the
// resource blocks through the library's own classes.

#include "blocks.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "files.h"
#include "prompts.h"

namespace dpf {

namespace {

constexpr int kFound = 1;

// Which library class reads the blocks of each type.
struct ResourceType {
  const char* type;
  const char* kind;
};
constexpr ResourceType kResourceTypes[] = {
    {"IMG", "image"}, {"FONT", "font"}, {"TILE", "tile"}, {"TILB", "tile"}, {"SPR", "sprite"},
};

// The kind of resource a block type holds, or null.
const char* ResourceKindOf(const std::string& type) {
  for (const ResourceType& known : kResourceTypes)
    if (type == known.type) return known.kind;
  return nullptr;
}

// Copies a found record into an entry.
BlockEntry EntryOf(const DPF_BlockData& record) {
  BlockEntry entry;
  entry.name.assign(record.name, strnlen(record.name, sizeof record.name));
  entry.type.assign(record.type, strnlen(record.type, sizeof record.type));
  entry.method = record.storedmethod;
  entry.size = record.size;
  entry.stored = record.size_packed;
  entry.deleted = entry.type == TSX_DPF_DELETED_TYPE;
  return entry;
}

// "WxH" of two numbers.
std::string Dimensions(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// An image block: its size and depth.
ResourceReport InspectImage(const std::string& package, const std::string& name) {
  ResourceReport report;
  sHeaderIPF header {};
  SDL_Surface* surface = IImage->Load(package.c_str(), name.c_str(), &header);
  if (!surface) return report;
  report.parsed = true;
  report.details = Dimensions(header.TamX, header.TamY) + ", " + std::to_string(int(header.bps)) + " bits";
  SDL_FreeSurface(surface);
  return report;
}

// A font block: the size of its bitmap.
ResourceReport InspectFont(const std::string& package, const std::string& name) {
  ResourceReport report;
  Tessarix_CFont font;
  if (!font.Load(package.c_str(), name.c_str()) || !font.GetSurface()) return report;
  report.parsed = true;
  report.details = "bitmap " + Dimensions(font.GetSurface()->w, font.GetSurface()->h);
  return report;
}

// A tile block: its size, and its tiles when it is a tile set.
ResourceReport InspectTile(const std::string& package, const BlockEntry& block) {
  ResourceReport report;
  Tessarix_CTile tile;
  if (!tile.Load(package.c_str(), block.name.c_str(), block.type.c_str())) return report;
  report.parsed = true;
  report.details = Dimensions(tile.GetSizeX(), tile.GetSizeY());
  if (const int size = tile.GetOffset(); size > 0) {
    const int tiles = (tile.GetSizeX() / size) * (tile.GetSizeY() / size);
    report.details += ", tile set of " + std::to_string(tiles) + " tiles of " + Dimensions(size, size);
  }
  return report;
}

// A sprite block: frame size, animations and frames.
ResourceReport InspectSprite(const std::string& package, const BlockEntry& block) {
  ResourceReport report;
  Tessarix_CSprite sprite;
  if (!sprite.Load(package.c_str(), block.name.c_str(), block.type.c_str()) || !sprite.GetSurface()) return report;
  int width = 0, height = 0;
  sprite.GetOffset(&width, &height);
  const int animations = height > 0 ? sprite.GetSurface()->h / height : 0;
  int frames = 0;
  for (int anim = 1; anim <= animations; ++anim) {
    int count = 0;
    sprite.GetAnim(anim, nullptr, nullptr, &count);
    frames += count;
  }
  report.parsed = true;
  report.details = "frames " + Dimensions(width, height) + ", " + std::to_string(animations) + " animations, " +
                   std::to_string(frames) + " frames";
  return report;
}

// Whether a found record reads as a block header a writer made: name and type end inside
// their fields, the stored size fits in the file, and a block stored unchanged or
// scrambled is as long as its data. A wrong password turns headers into noise that fails this.
bool PlausibleRecord(const DPF_BlockData& record, long long fileLength) {
  const bool fieldsEnd = strnlen(record.name, sizeof record.name) < sizeof record.name &&
                         strnlen(record.type, sizeof record.type) < sizeof record.type;
  const bool fits = static_cast<long long>(record.size_packed) <= fileLength;
  const bool plainSized = (record.storedmethod != TSX_DPF_METHOD_STORED &&
                           record.storedmethod != TSX_DPF_METHOD_SCRAMBLED) ||
                          record.size == record.size_packed;
  return fieldsEnd && fits && plainSized;
}

}  // namespace

// Whether every block header of an open protected package decrypts to a plausible one.
bool HeadersDecode(int handle, long long fileLength) {
  DPF_BlockData record;
  std::memset(&record, 0, sizeof record);
  for (int found = IStuffDPF->FindFirst(handle, &record); found == kFound; found = IStuffDPF->FindNext(handle, &record))
    if (!PlausibleRecord(record, fileLength)) return false;
  return true;
}

// Moves a handle, closing the one held before.
PackageHandle& PackageHandle::operator=(PackageHandle&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}

// Closes the package when one is open.
void PackageHandle::Close() {
  if (handle_ > 0 && IStuffDPF) IStuffDPF->Close(handle_);
  handle_ = 0;
}

// Opens a package and, for a protected one, sets its password.
PackageHandle OpenForCommand(LibrarySession& session, const std::string& path, const Arguments& arguments,
                             PasswordNeed need, std::string* error) {
  PackageHandle package(IStuffDPF->Open(path.c_str()));
  if (!package.Ok()) {
    *error = "cannot open '" + path + "': " + session.TakeReason("not a package");
    return PackageHandle();
  }
  if (!IStuffDPF->IsProtected()) return package;
  const bool mayPrompt = need == PasswordNeed::kIfProtected;
  const bool given = arguments.HasValue("--password-file") || std::getenv(kPasswordVariable);
  if (!given && !mayPrompt) return package;
  std::optional<std::string> password = ReadPassword(arguments, false, mayPrompt, error);
  if (!password) {
    *error = "'" + path + "' is protected: " + *error;
    return PackageHandle();
  }
  IStuffDPF->SetPassword(password->data(), static_cast<Uint8>(password->size()));
  if (!HeadersDecode(package.Get(), FileLength(path))) {
    *error = kWrongPassword;
    return PackageHandle();
  }
  return package;
}

// Opening a version 3 package converts it in place, so no other command may open one.
bool Version3Refused(const std::string& command, const std::string& path) {
  if (PackageVersion(path) != '3') return false;
  Report(command, "'" + path + "' is a version 3 package: run dpf convert");
  return true;
}

// Walks the package from its first block to its end.
BlockList ListBlocks(int handle) {
  constexpr int kAccessError = 2;
  BlockList list;
  DPF_BlockData record;
  std::memset(&record, 0, sizeof record);
  int found = IStuffDPF->FindFirst(handle, &record);
  while (found == kFound) {
    list.blocks.push_back(EntryOf(record));
    found = IStuffDPF->FindNext(handle, &record);
  }
  list.damaged = found == kAccessError;
  return list;
}

// The name of a storage method.
const char* MethodName(int method) {
  switch (method) {
    case TSX_DPF_METHOD_UCL: return "ucl";
    case TSX_DPF_METHOD_STORED: return "stored";
    case TSX_DPF_METHOD_SCRAMBLED: return "scrambled";
    default: return "plain";
  }
}

// Reads a block through its resource class.
ResourceReport InspectResource(const std::string& packagePath, const BlockEntry& block) {
  const char* kind = block.deleted ? nullptr : ResourceKindOf(block.type);
  if (!kind) return ResourceReport();
  ResourceReport report;
  const std::string resource = kind;
  if (resource == "image") report = InspectImage(packagePath, block.name);
  else if (resource == "font") report = InspectFont(packagePath, block.name);
  else if (resource == "tile") report = InspectTile(packagePath, block);
  else report = InspectSprite(packagePath, block);
  report.isResource = true;
  report.kind = resource;
  return report;
}

}  // namespace dpf
