// tessarix/packages.h - DPF packages: named, typed blocks in one file.
//
// int handle = IStuffDPF->Open("graficos.dpf");
// DPF_BlockData block;
// if (IStuffDPF->LoadBlock(handle, "FILE", "readme", &block) == 1) use(block.data, block.size);
// IStuffDPF->FreeBlock(&block);
// IStuffDPF->Close(handle);

#ifndef TESSARIX_PACKAGES_H
#define TESSARIX_PACKAGES_H

#include <SDL/SDL.h>

/// @file
/// DPF packages through `IStuffDPF`: named, typed blocks in one file, compressed,
/// scrambled or stored, optionally encrypted with a password.

struct scInternalStuffDPF;

/// Storage methods of a package block (DPF_BlockData::storedmethod).
enum {
  /// Compressed with UCL NRV2B.
  TSX_DPF_METHOD_UCL = 0,       // compressed with UCL NRV2B
  /// Stored unchanged.
  TSX_DPF_METHOD_STORED = 1,    // stored unchanged
  /// Every byte XOR the build's scramble byte (TSX_DPF_SCRAMBLE).
  TSX_DPF_METHOD_SCRAMBLED = 2  // every byte XOR the build's scramble byte
};

/// Field sizes of a block record and the limits of the package manager.
enum {
  /// Size of DPF_BlockData::name, the terminating zero included (31 characters).
  TSX_DPF_NAME_SIZE = 32,      // block name, zero included
  /// Size of DPF_BlockData::type, the terminating zero included (7 characters).
  TSX_DPF_TYPE_SIZE = 8,       // block type, zero included
  /// Packages open at once; Open fails beyond.
  TSX_DPF_MAX_OPEN = 31,       // packages open at once
  /// Shortest password in bytes; shorter ones are ignored.
  TSX_DPF_PASSWORD_MIN = 8,    // shortest password, bytes
  /// Longest password in bytes; longer ones are ignored.
  TSX_DPF_PASSWORD_MAX = 56    // longest password, bytes
};

/// The type a deleted block carries until Compact drops it (its name then starts with '?').
#define TSX_DPF_DELETED_TYPE "DELETED"

/// One package block: what every resource travels in. @p data is null when the record only
/// describes a block; after LoadBlock it is the caller's, released with FreeBlock (or free).
/// For AddData the caller keeps its buffer.
struct DPF_BlockData {
  /// Block name, zero-terminated, at most 31 characters.
  char name[TSX_DPF_NAME_SIZE];
  /// Block type, zero-terminated, at most 7 characters ("IMG", "FILE", "SND", ...).
  char type[TSX_DPF_TYPE_SIZE];
  /// Storage method, one of the TSX_DPF_METHOD_ values.
  Uint8 storedmethod;
  /// Length of the block's data in bytes.
  Uint32 size;
  /// Length of the stored (compressed or scrambled) form in bytes.
  Uint32 size_packed;
  /// The block's data, or null.
  char* data;
};

/// The package manager behind the global ::IStuffDPF: opens and creates DPF packages,
/// hands out handles, finds, loads, adds and deletes blocks, compacts and protects packages.
/// Main thread only. The find cursor that FindNext continues from is one per manager, not
/// per handle: do not interleave walks over two packages. Handles are positive, valid from
/// Open or Create to Close, and never reused in a process.
class Tessarix_IStuffDPF {
 public:
  /// Made by Tessarix.Init; no package open, no password set.
  Tessarix_IStuffDPF();
  /// Deleted by Tessarix.Quit; packages still open are not closed.
  ~Tessarix_IStuffDPF();
  /// Not copyable: there is one package manager.
  Tessarix_IStuffDPF(const Tessarix_IStuffDPF&) = delete;
  /// Not copyable: there is one package manager.
  Tessarix_IStuffDPF& operator=(const Tessarix_IStuffDPF&) = delete;

  /// Creates (or truncates) an empty version 4 package and opens it. Returns its handle; -1
  /// when the file cannot be created, 0 when it cannot be opened afterwards.
  int Create(const char* path);
  /// Opens a package for reading and writing; a version 3 package is converted to version 4
  /// first (the original kept as "<name>_v3.dpf"). Returns a positive handle, or 0 when the
  /// file cannot be opened, is no DPF, fails its check value, has an unknown version, or 31
  /// packages are open already (reason in the log, but for the last).
  int Open(const char* path);
  /// Closes the package; an unknown handle is ignored.
  void Close(int handle);

  /// Adds @p block (name, type, storedmethod, size and data) at the end of the package,
  /// stored by its method. Returns the stored size, or 0 when the name or type is too long,
  /// the handle is not open, a block of that name and type exists (the record is then
  /// overwritten with the stored one's header), the package is protected and no password is
  /// set, or the file cannot be written. The caller keeps @p block's data.
  int AddData(int handle, DPF_BlockData* block);
  /// Adds the whole file as a "FILE" block named by @p path exactly as given (so at most 31
  /// characters), compressed. Returns as AddData; 0 also when the file cannot be read.
  int AddFile(int handle, const char* path);
  /// Loads the block of that type and name (type first) into @p block, decoded. Returns its
  /// size, or 0 when the handle is not open, the block is missing, the package is protected
  /// without a password, or the data are short or do not decode. On success @p block->data
  /// is the caller's, released with FreeBlock.
  int LoadBlock(int handle, const char* type, const char* name, DPF_BlockData* block);
  /// Frees @p block->data (when not null) and sets it to null; returns 1.
  int FreeBlock(DPF_BlockData* block);
  /// Marks the block of @p block's name and type deleted (type "DELETED"); the space comes
  /// back with Compact. 1 deleted, 0 not found. @p block is overwritten with the header found.
  int Delete(int handle, DPF_BlockData* block);
  /// Finds the block of @p block's name and type (exact, case-sensitive) and copies its
  /// header into @p block (data null). 1 found, 0 not found, 2 access error or handle not open.
  int Search(int handle, DPF_BlockData* block);
  /// Describes the first block of the package in @p block (data null); deleted blocks are
  /// found too, with type "DELETED". 1 found, 0 no block, 2 access error or handle not open.
  int FindFirst(int handle, DPF_BlockData* block);
  /// Describes the block after the one last found by any call of this manager. 1 found, 0 no
  /// further block, 2 access error or handle not open.
  int FindNext(int handle, DPF_BlockData* block);
  /// 0 normal access: FindNext jumps over data areas. Above 0 low-level access: it scans
  /// every byte, finding blocks past a damaged size field, far slower.
  void SetAccessMode(char mode);
  /// Rewrites the package without its deleted blocks (through "dpf.tmp" in the working
  /// directory). 1 compacted; 0 when there is nothing to drop, the package cannot be opened,
  /// is protected without a password, is open through another handle, or the copy fails (the
  /// package is then unchanged).
  int Compact(const char* path);
  /// Milliseconds Compact waits after each block so other threads get the processor
  /// (default 10); 0 for a program with no other threads to serve.
  void SetCompactPause(Uint32 milliseconds);

  /// Sets the password that block operations on protected packages use, 8 to 56 bytes of
  /// any value; other lengths or a null pointer are ignored. A later call replaces it; it
  /// cannot be withdrawn.
  void SetPassword(const char* password, Uint8 length);
  /// Writes an encrypted copy of the package at the path with its ending replaced by
  /// "_secure.dpf"; the package itself is unchanged. 1 written; 0 for bad arguments, a
  /// package already protected, one that cannot be opened or read, or a copy that cannot be
  /// written (removed again). The password set with SetPassword stays in force.
  int Protect(const char* path, const char* password, Uint8 length);
  /// Writes a decrypted copy of a protected package at the path with its ending replaced by
  /// "_unsecure.dpf". 1 written; 0 as for Protect, or when the package is not protected. A
  /// wrong password shows as a failed read ("Is right the password?" in the log).
  int UnProtect(const char* path, const char* password, Uint8 length);

  /// Blocks in the package, deleted ones included; -1 for a handle that is not open.
  int GetNumBlock(int handle);
  /// Deleted blocks in the package; -1 for a handle that is not open.
  int GetNumDelBlock(int handle);
  /// The share of the file not taken by deleted blocks, in percent: 100 means nothing to
  /// compact (also for a handle that is not open).
  Sint8 GetFragment(int handle);
  /// The package file's length in kilobytes (truncated).
  int GetSize(int handle);

  /// The version tag ("DPFv4.0") of the package most recently opened, created or changed;
  /// owned by the manager, valid until the next package operation.
  char* GetName();
  /// Copyright field of that header; owned by the manager.
  char* GetCopyright();
  /// Creation date of that package (asctime form); owned by the manager.
  char* GetCreateDate();
  /// Date of that package's last change (asctime form); owned by the manager.
  char* GetLastModified();
  /// 1 when that package is protected, 0 when not.
  Sint8 IsProtected();

  /// The manager's private record; not for games.
  scInternalStuffDPF* IInternal;
};


/// The package manager, created by Tessarix.Init, deleted by Tessarix.Quit; main thread only.
extern Tessarix_IStuffDPF* IStuffDPF;

#endif  // TESSARIX_PACKAGES_H
