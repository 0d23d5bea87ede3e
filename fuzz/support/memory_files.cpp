// memory_files.cpp - the file services of platform.h kept in memory (see memory_files.h).

#include "memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// A file: its bytes, its number, its times and how many names it has.
struct Node {
  std::vector<unsigned char> bytes;
  unsigned long long inode = 0;
  long long modified = 0;
  long long changed = 0;
  unsigned long long links = 0;
};

// What a descriptor holds: the file, whether it may write, and where ReadFromFile goes on.
struct OpenFile {
  std::shared_ptr<Node> node;
  bool writable = false;
  long long position = 0;
};

// The whole file system: names, descriptors, and the counters new inodes and times come from.
struct Store {
  std::map<std::string, std::shared_ptr<Node>> names;
  std::vector<OpenFile> descriptors;
  unsigned long long nextInode = 1;
  long long clock = 0;
};

// Descriptors count from here, so that none is taken for a real one (or the reverse).
constexpr int kFirstDescriptor = 1000;
constexpr unsigned long long kDevice = 1;

Store& TheStore() {
  static Store store;
  return store;
}

// Marks a file written: its times move on, as every write moves them on a real file system.
void Touch(Node& node) {
  const long long now = ++TheStore().clock;
  node.modified = now;
  node.changed = now;
}

std::shared_ptr<Node> Find(const char* path) {
  if (!path) return nullptr;
  const auto found = TheStore().names.find(path);
  return found == TheStore().names.end() ? nullptr : found->second;
}

// A new file under that name (replacing what the name held).
std::shared_ptr<Node> MakeFile(const char* path) {
  auto node = std::make_shared<Node>();
  node->inode = TheStore().nextInode++;
  node->links = 1;
  Touch(*node);
  auto& slot = TheStore().names[path];
  if (slot) --slot->links;
  slot = node;
  return node;
}

// Drops a name; the file goes when no descriptor holds it either.
void Unname(const std::string& path) {
  const auto found = TheStore().names.find(path);
  if (found == TheStore().names.end()) return;
  --found->second->links;
  found->second->changed = ++TheStore().clock;
  TheStore().names.erase(found);
}

// A descriptor for a file.
int Open(std::shared_ptr<Node> node, bool writable) {
  auto& descriptors = TheStore().descriptors;
  const auto free = std::find_if(descriptors.begin(), descriptors.end(), [](const OpenFile& open) { return !open.node; });
  const OpenFile open{std::move(node), writable, 0};
  if (free != descriptors.end()) {
    *free = open;
    return kFirstDescriptor + static_cast<int>(free - descriptors.begin());
  }
  descriptors.push_back(open);
  return kFirstDescriptor + static_cast<int>(descriptors.size() - 1);
}

// What a descriptor holds, or null (errno EBADF).
OpenFile* Opened(int descriptor) {
  auto& descriptors = TheStore().descriptors;
  const long long index = static_cast<long long>(descriptor) - kFirstDescriptor;
  if (index < 0 || index >= static_cast<long long>(descriptors.size()) || !descriptors[index].node) {
    errno = EBADF;
    return nullptr;
  }
  return &descriptors[index];
}

tsx::platform::FileStampInfo StampOf(const Node& node) {
  tsx::platform::FileStampInfo stamp;
  stamp.device = kDevice;
  stamp.inode = node.inode;
  stamp.length = static_cast<long long>(node.bytes.size());
  stamp.modified = node.modified;
  stamp.changed = node.changed;
  stamp.links = node.links;
  return stamp;
}

}  // namespace

namespace tsx::fuzz::memory_files {

void RemoveAllBut(const std::string& kept) {
  std::vector<std::string> doomed;
  for (const auto& [name, node] : TheStore().names)
    if (name != kept) doomed.push_back(name);
  for (const std::string& name : doomed) Unname(name);
}

}  // namespace tsx::fuzz::memory_files

namespace tsx::platform {

bool FileExists(const char* path) { return Find(path) != nullptr; }

int CommitFile(int descriptor) { return Opened(descriptor) ? 0 : -1; }

long long FileLength(int descriptor) {
  const OpenFile* open = Opened(descriptor);
  return open ? static_cast<long long>(open->node->bytes.size()) : -1;
}

int OpenReadWrite(const char* path, bool create) {
  std::shared_ptr<Node> node = Find(path);
  if (!node && create && path) node = MakeFile(path);
  if (!node) {
    errno = ENOENT;
    return -1;
  }
  return Open(std::move(node), true);
}

int OpenReadOnly(const char* path) {
  std::shared_ptr<Node> node = Find(path);
  if (!node) {
    errno = ENOENT;
    return -1;
  }
  return Open(std::move(node), false);
}

long long ReadFromFile(int descriptor, void* buffer, std::size_t count) {
  OpenFile* open = Opened(descriptor);
  if (!open) return -1;
  const long long got = ReadAt(descriptor, open->position, buffer, count);
  if (got > 0) open->position += got;
  return got;
}

int CloseFile(int descriptor) {
  OpenFile* open = Opened(descriptor);
  if (!open) return -1;
  open->node.reset();
  return 0;
}

int CreateReadWrite(const char* path) {
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  std::shared_ptr<Node> node = Find(path);
  if (node) {
    node->bytes.clear();
    Touch(*node);
  } else {
    node = MakeFile(path);
  }
  return Open(std::move(node), true);
}

long long ReadAt(int descriptor, long long offset, void* buffer, std::size_t length) {
  const OpenFile* open = Opened(descriptor);
  if (!open) return -1;
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  const auto& bytes = open->node->bytes;
  if (static_cast<unsigned long long>(offset) >= bytes.size() || length == 0) return 0;
  const std::size_t count = std::min<std::size_t>(length, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, count);
  return static_cast<long long>(count);
}

bool WriteAt(int descriptor, long long offset, const void* buffer, std::size_t length) {
  OpenFile* open = Opened(descriptor);
  if (!open) return false;
  if (!open->writable || offset < 0) {
    errno = open->writable ? EINVAL : EBADF;
    return false;
  }
  auto& bytes = open->node->bytes;
  const std::size_t end = static_cast<std::size_t>(offset) + length;
  if (end > bytes.size()) bytes.resize(end, 0);
  if (length > 0) std::memcpy(bytes.data() + offset, buffer, length);
  Touch(*open->node);
  return true;
}

bool TruncateFile(int descriptor, long long length) {
  OpenFile* open = Opened(descriptor);
  if (!open || !open->writable || length < 0) return false;
  open->node->bytes.resize(static_cast<std::size_t>(length), 0);
  Touch(*open->node);
  return true;
}

bool FileStamp(int descriptor, FileStampInfo* stamp) {
  const OpenFile* open = Opened(descriptor);
  if (!open) return false;
  *stamp = StampOf(*open->node);
  return true;
}

bool PathStamp(const char* path, FileStampInfo* stamp) {
  const std::shared_ptr<Node> node = Find(path);
  if (!node) return false;
  *stamp = StampOf(*node);
  return true;
}

bool SameFile(const char* first, const char* second) {
  const std::shared_ptr<Node> a = Find(first);
  return a && a == Find(second);
}

int RemoveFile(const char* path) {
  if (!Find(path)) return ENOENT;
  Unname(path);
  return 0;
}

int ReplaceFile(const char* from, const char* to) {
  std::shared_ptr<Node> node = Find(from);
  if (!node || !to) return ENOENT;
  if (Find(to) == node) return 0;  // two names of one file: rename does nothing
  Unname(to);
  TheStore().names.erase(from);
  TheStore().names[to] = node;
  node->changed = ++TheStore().clock;
  return 0;
}

int RenameNoReplace(const char* from, const char* to) {
  if (!Find(from) || !to) return ENOENT;
  if (Find(to)) return EEXIST;
  return ReplaceFile(from, to);
}

}  // namespace tsx::platform
