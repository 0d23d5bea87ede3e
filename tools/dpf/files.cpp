// files.cpp - workspaces, atomic replacement and whole-file reads for the dpf command.

#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dpf {

namespace {

constexpr std::size_t kCopyChunk = 1 << 16;

// The C library's text for the current error number.
std::string ErrorText() { return std::strerror(errno); }

// The directory part of a path ("." when it has none).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The current working directory, empty when it cannot be read.
std::string CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  return path ? std::string(path.get()) : std::string();
}

// Removes every entry of a flat directory, then the directory.
void RemoveFlatDirectory(const std::string& directory) {
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((directory + "/" + name).c_str());
    }
    closedir(listing);
  }
  rmdir(directory.c_str());
}

// Writes every byte to a descriptor; false on any failure.
bool WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Flushes a finished file's contents to disk; false with the reason.
bool SyncFile(const std::string& path, std::string* error) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  if (descriptor < 0 || fsync(descriptor) != 0) {
    *error = "cannot flush '" + path + "': " + ErrorText();
    if (descriptor >= 0) close(descriptor);
    return false;
  }
  close(descriptor);
  return true;
}

}  // namespace

// Makes the workspace beside the package and enters it.
Workspace::Workspace(const std::string& packagePath) {
  previousDirectory_ = CurrentDirectory();
  if (previousDirectory_.empty()) {
    error_ = "cannot read the working directory: " + ErrorText();
    return;
  }
  std::string pattern = DirectoryOf(packagePath) + "/.dpf-work-XXXXXX";
  if (pattern[0] != '/') pattern = previousDirectory_ + "/" + pattern;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    error_ = "cannot make a work directory beside '" + packagePath + "': " + ErrorText();
    return;
  }
  directory_ = name.data();
  scratch_ = std::make_unique<ScratchPath>(directory_);
  if (chdir(directory_.c_str()) != 0) {
    error_ = "cannot enter '" + directory_ + "': " + ErrorText();
    rmdir(directory_.c_str());
    directory_.clear();
    scratch_.reset();
    return;
  }
  ok_ = true;
}

// Leaves and removes the workspace with whatever is still inside.
Workspace::~Workspace() {
  if (directory_.empty()) return;
  if (chdir(previousDirectory_.c_str()) != 0) std::perror("dpf: cannot return to the working directory");
  RemoveFlatDirectory(directory_);
}

// The user's path as seen from inside the workspace.
std::string Workspace::Outside(const std::string& userPath) const {
  if (!userPath.empty() && userPath[0] == '/') return userPath;
  return previousDirectory_ + "/" + userPath;
}

// Copies a file byte for byte.
bool CopyFile(const std::string& from, const std::string& to, std::string* error) {
  const int source = open(from.c_str(), O_RDONLY);
  if (source < 0) {
    *error = "cannot read '" + from + "': " + ErrorText();
    return false;
  }
  const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (target < 0) {
    *error = "cannot write '" + to + "': " + ErrorText();
    close(source);
    return false;
  }
  std::vector<char> chunk(kCopyChunk);
  bool good = true;
  for (;;) {
    const ssize_t got = read(source, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    if (got < 0 || !WriteAll(target, chunk.data(), static_cast<std::size_t>(got))) {
      good = false;
      break;
    }
  }
  if (!good) *error = "cannot copy '" + from + "': " + ErrorText();
  close(source);
  if (close(target) != 0 && good) {
    *error = "cannot write '" + to + "': " + ErrorText();
    good = false;
  }
  return good;
}

// Flushes the finished file and renames it over the destination.
bool ReplaceFile(const std::string& finished, const std::string& destination, std::string* error) {
  struct stat old {};
  const mode_t mode = stat(destination.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  if (chmod(finished.c_str(), mode) != 0 || !SyncFile(finished, error)) {
    if (error->empty()) *error = "cannot prepare '" + finished + "': " + ErrorText();
    return false;
  }
  if (std::rename(finished.c_str(), destination.c_str()) != 0) {
    *error = "cannot replace '" + destination + "': " + ErrorText();
    return false;
  }
  return true;
}

// Writes a new file beside the destination, then renames it into place.
bool WriteFileAtomically(const std::string& destination, const char* bytes, std::size_t size, std::string* error) {
  std::string pattern = DirectoryOf(destination) + "/.dpf-out-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) {
    *error = "cannot write beside '" + destination + "': " + ErrorText();
    return false;
  }
  const ScratchPath scratch(name.data());
  const bool written = WriteAll(descriptor, bytes, size) && fsync(descriptor) == 0;
  const std::string reason = ErrorText();
  const bool closed = close(descriptor) == 0;
  if (!written || !closed) {
    *error = "cannot write '" + destination + "': " + reason;
    unlink(name.data());
    return false;
  }
  if (chmod(name.data(), 0644) != 0 || std::rename(name.data(), destination.c_str()) != 0) {
    *error = "cannot write '" + destination + "': " + ErrorText();
    unlink(name.data());
    return false;
  }
  return true;
}

// Reads a file into memory.
bool ReadWholeFile(const std::string& path, std::vector<char>* bytes, std::string* error) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  struct stat info {};
  if (!file || fstat(fileno(file.get()), &info) != 0) {
    *error = "cannot read '" + path + "': " + ErrorText();
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = "'" + path + "' is not a regular file";
    return false;
  }
  bytes->resize(static_cast<std::size_t>(info.st_size));
  if (!bytes->empty() && std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
    *error = "cannot read '" + path + "': short read";
    return false;
  }
  return true;
}

// Whether anything (file, directory, link) stands at the path.
bool PathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The length of a file, 0 when unknown.
long long FileLength(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// The last path component.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path cut at its last '.' (a dot in the first character does not count).
std::string PathStem(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return path.substr(0, dot);
}

// Reads the version tag "DPFv" and the character after it.
char PackageVersion(const std::string& path) {
  char tag[8] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  const bool read = std::fread(tag, 1, sizeof tag, file) == sizeof tag;
  std::fclose(file);
  return read && std::memcmp(tag, "DPFv", 4) == 0 ? tag[4] : 0;
}

}  // namespace dpf
