// blocks.h - a package as the dpf command sees it: an open handle, the list of its
// blocks, and what the resource blocks among them hold.

#pragma once

#include <string>
#include <vector>

#include <tessarix.h>

#include "tool.h"

namespace dpf {

// One block record of a package.
struct BlockEntry {
  std::string name;
  std::string type;
  int method = 0;
  Uint32 size = 0;
  Uint32 stored = 0;
  bool deleted = false;
};

// The blocks of a package in file order; `damaged` is set when the walk ended on an access
// error instead of the end of the package.
struct BlockList {
  std::vector<BlockEntry> blocks;
  bool damaged = false;
};

// An open package handle, closed at scope end.
class PackageHandle {
 public:
  PackageHandle() = default;
  explicit PackageHandle(int handle) : handle_(handle) {}
  ~PackageHandle() { Close(); }
  PackageHandle(PackageHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  PackageHandle& operator=(PackageHandle&& other) noexcept;
  PackageHandle(const PackageHandle&) = delete;
  PackageHandle& operator=(const PackageHandle&) = delete;

  bool Ok() const { return handle_ > 0; }
  int Get() const { return handle_; }
  void Close();

 private:
  int handle_ = 0;
};

// How a command treats the password of a protected package.
enum class PasswordNeed { kIfProtected, kIfGivenOnly };

// Opens the package for a command; sets the password when the package is protected (asking
// for it on a terminal when `need` allows). A failed handle with the reason in `error`.
PackageHandle OpenForCommand(LibrarySession& session, const std::string& path, const Arguments& arguments,
                             PasswordNeed need, std::string* error);

// Whether the package is in the version 3 layout, which only "dpf convert" may change;
// reports the refusal for the command.
bool Version3Refused(const std::string& command, const std::string& path);

// Whether every block header of an open protected package decrypts, with the password
// set, to one a writer made; false for a wrong password (or a damaged package).
bool HeadersDecode(int handle, long long fileLength);
// What is reported when they do not.
inline constexpr char kWrongPassword[] = "wrong password or damaged package";

// Every block of the package, deleted ones included.
BlockList ListBlocks(int handle);

// The storage method's name ("ucl", "stored", "scrambled").
const char* MethodName(int method);

// What a resource block holds, as the library reads it.
struct ResourceReport {
  bool isResource = false;  // a type the tool knows how to read (image, tile, font, sprite)
  bool parsed = false;
  std::string kind;         // "image", "tile", "font", "sprite"
  std::string details;      // "64x48, 32 bits", ...
};

// Reads the block through the library class its type belongs to.
ResourceReport InspectResource(const std::string& packagePath, const BlockEntry& block);

}  // namespace dpf
