// change_commands.cpp - the dpf commands that change or write packages: create, add,
// add-image, rm, compact, protect, unprotect, convert.
//
// Every change is made by the library on a private copy of the package in a work directory
// beside it; only a change that succeeded whole replaces the package, in one rename. A
// failed command leaves the package byte for byte as it was and nothing behind.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <tessarix.h>

#include "blocks.h"
#include "commands.h"
#include "files.h"
#include "pictures.h"
#include "prompts.h"

namespace dpf {

namespace {

constexpr char kWorkCopy[] = "work.dpf";
constexpr char kCompactOutput[] = "dpf.tmp";  // the library compacts into this file
constexpr char kSecureSuffix[] = "_secure.dpf";
constexpr char kUnsecureSuffix[] = "_unsecure.dpf";
constexpr char kVersion3Suffix[] = "_v3.dpf";
constexpr int kVersion3Attempts = 1000;
constexpr std::size_t kNameMax = TSX_DPF_NAME_SIZE - 1;
constexpr std::size_t kTypeMax = TSX_DPF_TYPE_SIZE - 1;

// What a change did to the work copy.
enum class Outcome { kChanged, kUnchanged, kFailed };

using Change = std::function<Outcome(LibrarySession& session, const Workspace& workspace, std::string* error)>;

// Puts the package (or, when it is missing and `create` allows, a new one) into the
// workspace as the work copy.
bool PrepareWorkCopy(const Workspace& workspace, const std::string& package, bool create, std::string* error) {
  const std::string original = workspace.Outside(package);
  if (PathExists(original)) return CopyFile(original, kWorkCopy, error);
  if (!create) {
    *error = "cannot open '" + package + "': no such file";
    return false;
  }
  const int handle = IStuffDPF->Create(kWorkCopy);
  if (handle <= 0) {
    *error = "cannot create '" + package + "'";
    return false;
  }
  IStuffDPF->Close(handle);
  return true;
}

// Runs a change on a work copy of the package and, when it changed, puts it in its place.
int ChangeCopy(const std::string& command, const std::string& package, bool create, const Change& change) {
  // Opening a version 3 package converts it, which is the convert command's work alone.
  if (command != "convert" && Version3Refused(command, package)) return kFailed;
  LibrarySession session;
  if (!session.Ok()) return Report(command, "the library did not start");
  Workspace workspace(package);
  if (!workspace.Ok()) return Report(command, workspace.Error());
  std::string error;
  if (!PrepareWorkCopy(workspace, package, create, &error)) return Report(command, error);
  const Outcome outcome = change(session, workspace, &error);
  if (outcome == Outcome::kFailed) return Report(command, error.empty() ? session.TakeReason("failed") : error);
  if (outcome == Outcome::kChanged && !ReplaceFile(kWorkCopy, workspace.Outside(package), &error))
    return Report(command, error);
  return kOk;
}

// Sets the password when the work copy is protected; false with the reason when it cannot.
bool UnlockWorkCopy(LibrarySession& session, const Arguments& arguments, std::string* error) {
  PackageHandle handle = OpenForCommand(session, kWorkCopy, arguments, PasswordNeed::kIfProtected, error);
  return handle.Ok();
}

// Fills a block record that describes the caller's bytes.
DPF_BlockData BlockRecord(const std::string& name, const std::string& type, int method, std::vector<char>& bytes) {
  DPF_BlockData record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.name, name.c_str(), name.size());
  std::memcpy(record.type, type.c_str(), type.size());
  record.storedmethod = static_cast<Uint8>(method);
  record.size = static_cast<Uint32>(bytes.size());
  record.data = bytes.empty() ? nullptr : bytes.data();
  return record;
}

// Whether a block of that name and type is in the open package.
bool HasBlock(int handle, const std::string& name, const std::string& type) {
  std::vector<char> none;
  DPF_BlockData record = BlockRecord(name, type, 0, none);
  return IStuffDPF->Search(handle, &record) == 1;
}

// Checks a block name and type against the record's limits; the problem, or empty.
std::string NameProblem(const std::string& name, const std::string& type) {
  if (name.empty()) return "a block needs a name";
  if (name.size() > kNameMax) return "block name '" + name + "' is longer than 31 bytes";
  if (type.empty() || type.size() > kTypeMax) return "block type '" + type + "' must have 1 to 7 bytes";
  if (type == TSX_DPF_DELETED_TYPE) return "the type DELETED marks deleted blocks";
  return "";
}

// Adds one file's bytes as a block; false with the reason.
bool AddOneFile(LibrarySession& session, int handle, const std::string& path, const std::string& name,
                const std::string& type, int method, std::string* error) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  if (HasBlock(handle, name, type)) {
    *error = "a block '" + name + "' of type " + type + " is already in the package";
    return false;
  }
  DPF_BlockData record = BlockRecord(name, type, method, bytes);
  const int stored = IStuffDPF->AddData(handle, &record);
  // An empty block stored plain reports 0 bytes even when it was added.
  if (stored == 0 && !(bytes.empty() && HasBlock(handle, name, type))) {
    *error = "cannot add '" + name + "': " + session.TakeReason("the package refused the block");
    return false;
  }
  return true;
}

// The storage method option, or -1 when it is not 0, 1 or 2.
int MethodOption(const Arguments& arguments) {
  const std::string method = arguments.Value("--method", "0");
  if (method == "0" || method == "1" || method == "2") return method[0] - '0';
  return -1;
}

// Protects or unprotects a work copy into the library's output file and moves that file to
// its destination.
int WriteProtectionCopy(const std::string& command, const Arguments& arguments, bool protect) {
  const std::string package = arguments.words[0];
  const char* suffix = protect ? kSecureSuffix : kUnsecureSuffix;
  const bool inPlace = arguments.Has("--in-place");
  const std::string output = inPlace ? package : arguments.Value("-o", PathStem(package) + suffix);
  if (!inPlace && !MayWrite(command, output, arguments)) return kFailed;
  std::string error;
  std::optional<std::string> password = ReadPassword(arguments, protect, true, &error);
  if (!password) return Report(command, error, kUsage);
  return ChangeCopy(command, package, false, [&](LibrarySession&, const Workspace& workspace, std::string* failure) {
    const Uint8 length = static_cast<Uint8>(password->size());
    if (!protect) {
      IStuffDPF->SetPassword(password->data(), length);
      PackageHandle handle(IStuffDPF->Open(kWorkCopy));
      if (handle.Ok() && IStuffDPF->IsProtected() && !HeadersDecode(handle.Get(), FileLength(kWorkCopy))) {
        *failure = kWrongPassword;
        return Outcome::kFailed;
      }
    }
    const std::string written = std::string("work") + suffix;
    int done = 0;
    {
      FileGrowthBar bar(protect ? "protecting" : "unprotecting", written, FileLength(kWorkCopy));
      done = protect ? IStuffDPF->Protect(kWorkCopy, password->data(), length)
                     : IStuffDPF->UnProtect(kWorkCopy, password->data(), length);
    }
    if (done != 1) return Outcome::kFailed;
    if (!ReplaceFile(written, workspace.Outside(output), failure)) return Outcome::kFailed;
    return Outcome::kUnchanged;  // the package itself stays as it is
  });
}

// Links the original under the first free name of "<name>_v3.dpf", "<name>_v3_2.dpf", ...
// (the names the library's own conversion picks), replacing nothing; the name, or empty
// with the reason.
std::string KeepVersion3Original(const Workspace& workspace, const std::string& package, std::string* error) {
  const std::string stem = PathStem(package);
  for (int attempt = 1; attempt <= kVersion3Attempts; ++attempt) {
    const std::string keep =
        stem + (attempt == 1 ? std::string(kVersion3Suffix) : "_v3_" + std::to_string(attempt) + ".dpf");
    if (link(workspace.Outside(package).c_str(), workspace.Outside(keep).c_str()) == 0) return keep;
    if (errno != EEXIST) {
      *error = "cannot keep the original as '" + keep + "': " + std::strerror(errno);
      return "";
    }
  }
  *error = "no free name to keep the original under";
  return "";
}

}  // namespace

// dpf create PKG [--force]
int RunCreate(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  if (!MayWrite("create", package, arguments)) return kFailed;
  LibrarySession session;
  if (!session.Ok()) return Report("create", "the library did not start");
  Workspace workspace(package);
  if (!workspace.Ok()) return Report("create", workspace.Error());
  const int handle = IStuffDPF->Create(kWorkCopy);
  if (handle <= 0) return Report("create", "cannot create '" + package + "'");
  IStuffDPF->Close(handle);
  std::string error;
  if (!ReplaceFile(kWorkCopy, workspace.Outside(package), &error)) return Report("create", error);
  return kOk;
}

// dpf add PKG FILE... [--name N] [--type T] [--method 0|1|2]
int RunAdd(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const std::vector<std::string> files(arguments.words.begin() + 1, arguments.words.end());
  if (arguments.HasValue("--name") && files.size() != 1)
    return Report("add", "--name goes with exactly one file", kUsage);
  const int method = MethodOption(arguments);
  if (method < 0) return Report("add", "--method is 0 (compressed), 1 (stored) or 2 (scrambled)", kUsage);
  const std::string type = arguments.Value("--type", "FILE");
  for (const std::string& file : files) {
    const std::string problem = NameProblem(arguments.Value("--name", BaseName(file)), type);
    if (!problem.empty()) return Report("add", problem, kUsage);
  }
  return ChangeCopy("add", package, true, [&](LibrarySession& session, const Workspace& workspace, std::string* error) {
    PackageHandle handle = OpenForCommand(session, kWorkCopy, arguments, PasswordNeed::kIfProtected, error);
    if (!handle.Ok()) return Outcome::kFailed;
    ProgressBar bar("adding");
    for (std::size_t index = 0; index < files.size(); ++index) {
      const std::string name = arguments.Value("--name", BaseName(files[index]));
      if (!AddOneFile(session, handle.Get(), workspace.Outside(files[index]), name, type, method, error))
        return Outcome::kFailed;
      bar.Show(static_cast<long long>(index + 1), static_cast<long long>(files.size()));
    }
    return Outcome::kChanged;
  });
}

// dpf add-image PKG IMAGE.bmp|IMAGE.png [--name N]
int RunAddImage(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const std::string image = arguments.words[1];
  const std::string name = arguments.Value("--name", PathStem(BaseName(image)).empty() ? BaseName(image)
                                                                                       : PathStem(BaseName(image)));
  const std::string problem = NameProblem(name, "IMG");
  if (!problem.empty()) return Report("add-image", problem, kUsage);
  return ChangeCopy("add-image", package, true,
                    [&](LibrarySession& session, const Workspace& workspace, std::string* error) {
                      if (!UnlockWorkCopy(session, arguments, error)) return Outcome::kFailed;
                      SDL_Surface* surface = ReadPicture(workspace.Outside(image), image, error);
                      if (!surface) return Outcome::kFailed;
                      const int saved = IImage->Save(kWorkCopy, name.c_str(), surface);
                      SDL_FreeSurface(surface);
                      if (saved != 1) *error = "cannot store '" + name + "': " + session.TakeReason("refused");
                      return saved == 1 ? Outcome::kChanged : Outcome::kFailed;
                    });
}

// dpf rm PKG NAME --type T
int RunRemove(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const std::string name = arguments.words[1];
  if (!arguments.HasValue("--type")) return Report("rm", "give the block's --type", kUsage);
  const std::string type = arguments.Value("--type");
  const std::string problem = NameProblem(name, type);
  if (!problem.empty()) return Report("rm", problem, kUsage);
  return ChangeCopy("rm", package, false, [&](LibrarySession& session, const Workspace&, std::string* error) {
    PackageHandle handle = OpenForCommand(session, kWorkCopy, arguments, PasswordNeed::kIfProtected, error);
    if (!handle.Ok()) return Outcome::kFailed;
    std::vector<char> none;
    DPF_BlockData record = BlockRecord(name, type, 0, none);
    if (IStuffDPF->Delete(handle.Get(), &record) != 1) {
      *error = "no block '" + name + "' of type " + type + " in '" + package + "'";
      return Outcome::kFailed;
    }
    return Outcome::kChanged;
  });
}

// dpf compact PKG
int RunCompact(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  return ChangeCopy("compact", package, false, [&](LibrarySession& session, const Workspace&, std::string* error) {
    if (!UnlockWorkCopy(session, arguments, error)) return Outcome::kFailed;
    PackageHandle handle(IStuffDPF->Open(kWorkCopy));
    const int deleted = handle.Ok() ? IStuffDPF->GetNumDelBlock(handle.Get()) : -1;
    handle.Close();
    if (deleted < 0) return Outcome::kFailed;
    if (deleted == 0) return Outcome::kUnchanged;
    FileGrowthBar bar("compacting", kCompactOutput, FileLength(kWorkCopy));
    return IStuffDPF->Compact(kWorkCopy) == 1 ? Outcome::kChanged : Outcome::kFailed;
  });
}

// dpf protect PKG [-o OUT | --in-place] [--force]
int RunProtect(const Arguments& arguments) { return WriteProtectionCopy("protect", arguments, true); }

// dpf unprotect PKG [-o OUT | --in-place] [--force]
int RunUnprotect(const Arguments& arguments) { return WriteProtectionCopy("unprotect", arguments, false); }

// dpf convert PKG [-o OUT] [--force]
int RunConvert(const Arguments& arguments) {
  const std::string package = arguments.words[0];
  const char version = PackageVersion(package);
  if (version == '4') return kOk;
  if (version != '3') return Report("convert", "'" + package + "' is not a version 3 package");
  const bool toOutput = arguments.HasValue("-o");
  const std::string output = arguments.Value("-o", package);
  if (toOutput && !MayWrite("convert", output, arguments)) return kFailed;
  std::string kept;
  const int status = ChangeCopy("convert", package, false, [&](LibrarySession& session, const Workspace& workspace,
                                                               std::string* error) {
    PackageHandle handle(IStuffDPF->Open(kWorkCopy));  // opening a version 3 package converts it
    if (!handle.Ok()) {
      *error = "cannot convert '" + package + "': " + session.TakeReason("conversion failed");
      return Outcome::kFailed;
    }
    handle.Close();
    if (toOutput) return ReplaceFile(kWorkCopy, workspace.Outside(output), error) ? Outcome::kUnchanged
                                                                                   : Outcome::kFailed;
    kept = KeepVersion3Original(workspace, package, error);
    return kept.empty() ? Outcome::kFailed : Outcome::kChanged;
  });
  if (status == kOk && !kept.empty() && kept != PathStem(package) + kVersion3Suffix)
    std::printf("the version 3 original is kept as '%s'\n", kept.c_str());
  return status;
}

}  // namespace dpf
