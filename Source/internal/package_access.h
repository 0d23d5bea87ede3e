// package_access.h - the open / read or add one block / close pattern of the resource
// classes, with the handle and the loaded block released on every path.
//
// Usage when loading:
//   tsx::package::OpenPackage package(IStuffDPF->Open(path));
//   tsx::package::LoadedBlock block;
//   if (!package.Ok() || !block.Load(package, "FONT", name)) return 0;
//   // block.Data(), block.Size(): the block's bytes, freed when block goes out of scope
// Usage when saving:
//   tsx::package::OpenPackage package(tsx::package::OpenOrCreate(path));
//   if (!package.Ok()) return 0;
//   int added = tsx::package::AddBlock(package, name, type, bytes, size);

#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "../platform/platform.h"
#include "../tessarix/packages.h"

namespace tsx::package {

inline constexpr Uint8 kStoredCompressed = 0;

// Opens the package when its file exists, otherwise creates it; the manager's handle
// (0 for a failed Open, -1 for a failed Create).
inline int OpenOrCreate(const char* path) {
  if (!IStuffDPF || !path) return 0;
  return tsx::platform::FileExists(path) ? IStuffDPF->Open(path) : IStuffDPF->Create(path);
}

// Holds a package handle and closes it when it goes out of scope.
class OpenPackage {
 public:
  explicit OpenPackage(int handle) : handle_(handle) {}
  ~OpenPackage() {
    if (handle_ > 0 && IStuffDPF) IStuffDPF->Close(handle_);
  }
  OpenPackage(const OpenPackage&) = delete;
  OpenPackage& operator=(const OpenPackage&) = delete;

  // True for a handle the manager handed out (not 0 for a failed Open, not -1 for a failed Create).
  bool Ok() const { return handle_ > 0; }
  operator int() const { return handle_; }

 private:
  int handle_;
};

// A block read from a package, freed when it goes out of scope.
class LoadedBlock {
 public:
  LoadedBlock() { std::memset(&block_, 0, sizeof block_); }
  ~LoadedBlock() {
    if (!block_.data) return;
    if (IStuffDPF) IStuffDPF->FreeBlock(&block_);
    else std::free(block_.data);
  }
  LoadedBlock(const LoadedBlock&) = delete;
  LoadedBlock& operator=(const LoadedBlock&) = delete;

  // Reads the block of that type and name; false when the manager cannot.
  bool Load(int handle, const char* type, const char* name) {
    return IStuffDPF && IStuffDPF->LoadBlock(handle, type, name, &block_) != 0 && block_.data != nullptr;
  }
  const Uint8* Data() const { return reinterpret_cast<const Uint8*>(block_.data); }
  std::size_t Size() const { return block_.size; }

 private:
  DPF_BlockData block_;
};

// Adds a block stored compressed; the manager's size_packed, 0 when it was not added
// (a block of that name and type already there, a name or type too long, ...).
inline int AddBlock(int handle, const char* name, const char* type, const Uint8* bytes, std::size_t size) {
  if (!IStuffDPF) return 0;
  DPF_BlockData block;
  std::memset(&block, 0, sizeof block);
  // The manager itself refuses names and types that do not fit; keep them whole for it.
  if (std::strlen(name) >= sizeof block.name || std::strlen(type) >= sizeof block.type) return 0;
  std::strcpy(block.name, name);
  std::strcpy(block.type, type);
  block.storedmethod = kStoredCompressed;
  block.size = static_cast<Uint32>(size);
  block.data = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  return IStuffDPF->AddData(handle, &block);
}

}  // namespace tsx::package
