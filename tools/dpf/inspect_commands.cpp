// inspect_commands.cpp - the dpf commands that read packages: list, info, verify, extract,
// export-image.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include <tessarix.h>

#include "blocks.h"
#include "commands.h"
#include "files.h"
#include "pictures.h"

namespace dpf {

namespace {

constexpr char kStandardOutput[] = "-";

// A text as a JSON string; bytes of 0x80 and above are Windows-1252 text, written as the
// Unicode code points of the same number (exact for the Latin-1 range every name here uses).
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// One block as a JSON object.
std::string JsonBlock(const BlockEntry& block, const ResourceReport& resource) {
  std::string out = "{\"name\": " + JsonString(block.name) + ", \"type\": " + JsonString(block.type) +
                    ", \"method\": " + std::to_string(block.method) + ", \"method_name\": \"" +
                    MethodName(block.method) + "\", \"size\": " + std::to_string(block.size) +
                    ", \"stored\": " + std::to_string(block.stored) +
                    ", \"deleted\": " + (block.deleted ? "true" : "false");
  if (resource.isResource) {
    out += ", \"resource\": {\"kind\": \"" + resource.kind + "\", \"readable\": " +
           (resource.parsed ? "true" : "false") + ", \"details\": " + JsonString(resource.details) + "}";
  }
  return out + "}";
}

// One block as a line of the table.
void PrintBlockLine(const BlockEntry& block, const ResourceReport& resource) {
  std::string details;
  if (resource.isResource) details = resource.kind + " " + (resource.parsed ? resource.details : "(unreadable)");
  std::printf("%c %-31s %-7s %-9s %10u %10u  %s\n", block.deleted ? 'D' : ' ', Printable(block.name).c_str(),
              Printable(block.type).c_str(), MethodName(block.method), block.size, block.stored, details.c_str());
}

// The live (not deleted) blocks named so, of the given type when one is given.
std::vector<BlockEntry> MatchingBlocks(const BlockList& list, const std::string& name, const std::string& type) {
  std::vector<BlockEntry> matches;
  for (const BlockEntry& block : list.blocks)
    if (!block.deleted && block.name == name && (type.empty() || block.type == type)) matches.push_back(block);
  return matches;
}

// A block's bytes as the library loads them; false with the reason.
bool LoadBytes(LibrarySession& session, int handle, const BlockEntry& block, std::vector<char>* bytes,
               std::string* error) {
  bytes->clear();
  if (block.size == 0) return true;  // an empty block has nothing to load
  DPF_BlockData record;
  std::memset(&record, 0, sizeof record);
  const int size = IStuffDPF->LoadBlock(handle, block.type.c_str(), block.name.c_str(), &record);
  if (size <= 0 || !record.data) {
    *error = "block '" + Printable(block.name) + "' (" + Printable(block.type) + "): " + session.TakeReason("cannot be read");
    IStuffDPF->FreeBlock(&record);
    return false;
  }
  bytes->assign(record.data, record.data + record.size);
  IStuffDPF->FreeBlock(&record);
  return true;
}

// The file names under which the blocks are extracted: the block name, with the type added
// where two blocks would share one file, made safe when `sanitize` asks; empty names
// where a block name is unsafe and sanitising was not asked for.
std::vector<std::string> ExtractionNames(const std::vector<BlockEntry>& blocks, bool sanitize) {
  std::map<std::string, int> uses;
  std::vector<std::string> names;
  for (const BlockEntry& block : blocks) {
    const bool safe = IsSafeFileName(block.name);
    names.push_back(safe ? block.name : sanitize ? SanitizedFileName(block.name) : "");
    ++uses[names.back()];
  }
  std::map<std::string, int> taken;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (names[index].empty() || uses[names[index]] == 1) continue;
    std::string unique = names[index] + "." + SanitizedFileName(blocks[index].type);
    for (int counter = 2; taken.count(unique) || (uses.count(unique) && unique != names[index]); ++counter)
      unique = names[index] + "." + SanitizedFileName(blocks[index].type) + "-" + std::to_string(counter);
    taken[unique] = 1;
    names[index] = unique;
  }
  return names;
}

// Writes bytes to standard output or, atomically, to a file.
bool WriteOutput(const std::string& destination, const std::vector<char>& bytes, std::string* error) {
  if (destination == kStandardOutput) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
      *error = "cannot write to standard output";
      return false;
    }
    return std::fflush(stdout) == 0;
  }
  return WriteFileAtomically(destination, bytes.data(), bytes.size(), error);
}

// Why NAME cannot be exported as an image: no such block, or only blocks of other types;
// empty when an "IMG" block of that name is there.
std::string ImageBlockProblem(const BlockList& list, const std::string& name) {
  std::string otherTypes;
  for (const BlockEntry& block : list.blocks) {
    if (block.deleted || block.name != name) continue;
    if (block.type == "IMG") return "";
    otherTypes += (otherTypes.empty() ? "" : ", ") + Printable(block.type);
  }
  if (otherTypes.empty()) return "no block '" + Printable(name) + "'";
  return "'" + Printable(name) + "' is a " + otherTypes + " block, not an image (IMG)";
}

// The path of a file in a directory given with -C ("." when it was not given).
std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// Work on an open package: the library session and the package handle.
using PackageWork = std::function<int(LibrarySession& session, int handle)>;

// Starts the library, opens the package the first word names and runs the work on it.
int WithOpenPackage(const char* command, const Arguments& arguments, PasswordNeed need, const PackageWork& work) {
  if (Version3Refused(command, arguments.words[0])) return kFailed;
  LibrarySession session;
  if (!session.Ok()) return Report(command, "the library did not start");
  std::string error;
  PackageHandle handle = OpenForCommand(session, arguments.words[0], arguments, need, &error);
  if (!handle.Ok()) return Report(command, error);
  return work(session, handle.Get());
}

// Extracts every live block into a directory; nothing is written unless every block loads.
int ExtractAll(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const std::string directory = arguments.Value("-C");
  struct stat info {};
  if (!directory.empty() && stat(directory.c_str(), &info) != 0) return Report("extract", "'" + directory + "' does not exist");
  if (!directory.empty() && !S_ISDIR(info.st_mode)) return Report("extract", "'" + directory + "' is not a directory");
  return WithOpenPackage("extract", arguments, PasswordNeed::kIfProtected, [&](LibrarySession& session, int handle) -> int {
    std::string error;
    const BlockList list = ListBlocks(handle);
    if (list.damaged) return Report("extract", "'" + package + "' is damaged after its last readable block");
    std::vector<BlockEntry> blocks;
    for (const BlockEntry& block : list.blocks)
      if (!block.deleted) blocks.push_back(block);
    const std::vector<std::string> names = ExtractionNames(blocks, arguments.Has("--sanitize-names"));
    int refused = 0;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
      if (!names[index].empty()) continue;
      Report("extract", "block name '" + Printable(blocks[index].name) + "' is not a safe file name (use --sanitize-names)");
      ++refused;
    }
    for (std::size_t index = 0; index < blocks.size(); ++index)
      if (!names[index].empty() && !MayWrite("extract", InDirectory(directory, names[index]), arguments)) ++refused;
    if (refused) return kFailed;
    // Everything is loaded before anything is written, so a failure leaves the directory as it was.
    std::vector<std::vector<char>> contents(blocks.size());
    for (std::size_t index = 0; index < blocks.size(); ++index)
      if (!LoadBytes(session, handle, blocks[index], &contents[index], &error)) return Report("extract", error);
    for (std::size_t index = 0; index < blocks.size(); ++index)
      if (!WriteOutput(InDirectory(directory, names[index]), contents[index], &error)) return Report("extract", error);
    return kOk;
  });
}

}  // namespace

// dpf list PKG [--json]
int RunList(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const bool namesOnly = arguments.Has("--names");
  const PasswordNeed need = namesOnly ? PasswordNeed::kIfGivenOnly : PasswordNeed::kIfProtected;
  return WithOpenPackage("list", arguments, need, [&](LibrarySession&, int handle) -> int {
    const BlockList list = ListBlocks(handle);
    if (namesOnly) {
      for (const BlockEntry& block : list.blocks)
        if (!block.deleted) std::printf("%s\n", Printable(block.name).c_str());
      return kOk;
    }
    std::vector<ResourceReport> resources;
    for (const BlockEntry& block : list.blocks) resources.push_back(InspectResource(package, block));
    if (arguments.Has("--json")) {
      std::printf("{\"package\": %s, \"damaged\": %s, \"blocks\": [", JsonString(package).c_str(),
                  list.damaged ? "true" : "false");
      for (std::size_t index = 0; index < list.blocks.size(); ++index)
        std::printf("%s\n  %s", index ? "," : "", JsonBlock(list.blocks[index], resources[index]).c_str());
      std::printf("\n]}\n");
    } else {
      std::printf("D %-31s %-7s %-9s %10s %10s  %s\n", "NAME", "TYPE", "METHOD", "SIZE", "STORED", "CONTENT");
      for (std::size_t index = 0; index < list.blocks.size(); ++index) PrintBlockLine(list.blocks[index], resources[index]);
    }
    if (list.damaged) return Report("list", "'" + package + "' is damaged after its last readable block");
    return kOk;
  });
}

// dpf info PKG
int RunInfo(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  return WithOpenPackage("info", arguments, PasswordNeed::kIfGivenOnly, [&](LibrarySession&, int handle) -> int {
    std::string error;
    const bool locked = IStuffDPF->IsProtected() && !arguments.HasValue("--password-file") && !std::getenv("DPF_PASSWORD");
    std::printf("version:      %.8s\n", IStuffDPF->GetName());
    std::printf("copyright:    %s\n", IStuffDPF->GetCopyright());
    std::printf("created:      %s\n", IStuffDPF->GetCreateDate());
    std::printf("modified:     %s\n", IStuffDPF->GetLastModified());
    std::printf("protected:    %s\n", IStuffDPF->IsProtected() ? "yes" : "no");
    std::printf("size:         %d KiB\n", IStuffDPF->GetSize(handle));
    std::printf("check value:  verified\n");
    if (locked) {
      std::printf("blocks:       unknown (protected; give the password to count them)\n");
      return kOk;
    }
    const int blocks = IStuffDPF->GetNumBlock(handle);
    const int deleted = IStuffDPF->GetNumDelBlock(handle);
    std::printf("blocks:       %d (%d live, %d deleted)\n", blocks, blocks - deleted, deleted);
    std::printf("fragmented:   %d%% of the file is deleted data\n", 100 - IStuffDPF->GetFragment(handle));
    return kOk;
  });
}

// dpf verify PKG [-v]
int RunVerify(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  return WithOpenPackage("verify", arguments, PasswordNeed::kIfProtected, [&](LibrarySession& session, int handle) -> int {
    std::string error;
    const bool verbose = arguments.Has("-v");
    const BlockList list = ListBlocks(handle);
    int failures = 0;
    if (list.damaged) failures += Report("verify", "'" + package + "' is damaged after its last readable block");
    for (const BlockEntry& block : list.blocks) {
      if (block.deleted) continue;
      std::vector<char> bytes;
      if (!LoadBytes(session, handle, block, &bytes, &error)) {
        failures += Report("verify", error);
        continue;
      }
      const ResourceReport resource = InspectResource(package, block);
      if (resource.isResource && !resource.parsed) {
        failures += Report("verify", "block '" + Printable(block.name) + "' (" + Printable(block.type) + ") is not a readable " +
                                         resource.kind + ": " + session.TakeReason("damaged"));
        continue;
      }
      if (verbose) std::printf("ok  %-31s %s\n", Printable(block.name).c_str(), Printable(block.type).c_str());
    }
    return failures ? kFailed : kOk;
  });
}

// dpf extract PKG NAME [--type T] [-o OUT] | dpf extract PKG --all [-C DIR]
int RunExtract(const Arguments& arguments) {
  if (arguments.Has("--all")) {
    if (arguments.words.size() != 1) return Report("extract", "--all takes no block name", kUsage);
    return ExtractAll(arguments);
  }
  if (arguments.words.size() != 2) return Report("extract", "give a block name, or --all", kUsage);
  const std::string package = arguments.words[0];
  const std::string name = arguments.words[1];
  std::string destination = arguments.Value("-o");
  if (destination.empty()) {
    if (!IsSafeFileName(name) && !arguments.Has("--sanitize-names"))
      return Report("extract", "block name '" + Printable(name) + "' is not a safe file name (use -o OUT or --sanitize-names)");
    destination = SanitizedFileName(name);
  }
  return WithOpenPackage("extract", arguments, PasswordNeed::kIfProtected, [&](LibrarySession& session, int handle) -> int {
    std::string error;
    const std::vector<BlockEntry> matches = MatchingBlocks(ListBlocks(handle), name, arguments.Value("--type"));
    if (matches.empty()) {
      const std::string type = arguments.HasValue("--type") ? " of type " + Printable(arguments.Value("--type")) : "";
      return Report("extract", "no block '" + Printable(name) + "'" + type + " in '" + package + "'");
    }
    if (matches.size() > 1)
      return Report("extract", "several blocks are named '" + Printable(name) + "': give --type", kUsage);
    if (destination != kStandardOutput && !MayWrite("extract", destination, arguments)) return kFailed;
    std::vector<char> bytes;
    if (!LoadBytes(session, handle, matches[0], &bytes, &error) || !WriteOutput(destination, bytes, &error))
      return Report("extract", error);
    return kOk;
  });
}

// dpf export-image PKG NAME OUT.bmp|OUT.png
int RunExportImage(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const std::string name = arguments.words[1];
  const std::string output = arguments.words[2];
  return WithOpenPackage("export-image", arguments, PasswordNeed::kIfProtected, [&](LibrarySession& session, int handle) -> int {
    const std::string problem = ImageBlockProblem(ListBlocks(handle), name);
    if (!problem.empty()) return Report("export-image", problem);
    SDL_Surface* image = IImage->Load(package.c_str(), name.c_str(), nullptr);
    if (!image) return Report("export-image", "no readable image '" + Printable(name) + "': " + session.TakeReason("damaged"));
    std::string error;
    const bool saved = WritePicture(image, output, &error);
    SDL_FreeSurface(image);
    return saved ? kOk : Report("export-image", error);
  });
}

}  // namespace dpf
