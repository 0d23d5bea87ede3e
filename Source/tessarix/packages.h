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

struct scInternalStuffDPF;

// Storage methods of a package block (DPF_BlockData::storedmethod).
enum {
  TSX_DPF_METHOD_UCL = 0,       // compressed with UCL NRV2B
  TSX_DPF_METHOD_STORED = 1,    // stored unchanged
  TSX_DPF_METHOD_SCRAMBLED = 2  // every byte XOR the build's scramble byte
};

// Field sizes of a block record and the limits of the package manager.
enum {
  TSX_DPF_NAME_SIZE = 32,      // block name, zero included
  TSX_DPF_TYPE_SIZE = 8,       // block type, zero included
  TSX_DPF_MAX_OPEN = 31,       // packages open at once
  TSX_DPF_PASSWORD_MIN = 8,    // shortest password, bytes
  TSX_DPF_PASSWORD_MAX = 56    // longest password, bytes
};

// The type a deleted block carries.
#define TSX_DPF_DELETED_TYPE "DELETED"

// One package block: what every resource travels in. `data` is null when the record only
// describes a block; after LoadBlock it is the caller's, released with FreeBlock (or free).
struct DPF_BlockData {
  char name[TSX_DPF_NAME_SIZE];
  char type[TSX_DPF_TYPE_SIZE];
  Uint8 storedmethod;
  Uint32 size;
  Uint32 size_packed;
  char* data;
};

// The package manager behind the global `IStuffDPF`: opens and creates DPF packages,
// hands out handles, finds, loads, adds and deletes blocks, compacts and protects packages.
class Tessarix_IStuffDPF {
 public:
  Tessarix_IStuffDPF();
  ~Tessarix_IStuffDPF();
  Tessarix_IStuffDPF(const Tessarix_IStuffDPF&) = delete;
  Tessarix_IStuffDPF& operator=(const Tessarix_IStuffDPF&) = delete;

  // Packages and handles.
  int Create(const char* path);
  int Open(const char* path);
  void Close(int handle);

  // Blocks.
  int AddData(int handle, DPF_BlockData* block);
  int AddFile(int handle, const char* path);
  int LoadBlock(int handle, const char* type, const char* name, DPF_BlockData* block);
  int FreeBlock(DPF_BlockData* block);
  int Delete(int handle, DPF_BlockData* block);
  int Search(int handle, DPF_BlockData* block);
  int FindFirst(int handle, DPF_BlockData* block);
  int FindNext(int handle, DPF_BlockData* block);
  void SetAccessMode(char mode);
  int Compact(const char* path);
  // Milliseconds Compact waits after each block so other threads get the processor
  // (default 10); 0 for a program with no other threads to serve.
  void SetCompactPause(Uint32 milliseconds);

  // Protection.
  void SetPassword(const char* password, Uint8 length);
  int Protect(const char* path, const char* password, Uint8 length);
  int UnProtect(const char* path, const char* password, Uint8 length);

  // Statistics of an open package.
  int GetNumBlock(int handle);
  int GetNumDelBlock(int handle);
  Sint8 GetFragment(int handle);
  int GetSize(int handle);

  // Header fields of the package most recently opened, created or changed.
  char* GetName();
  char* GetCopyright();
  char* GetCreateDate();
  char* GetLastModified();
  Sint8 IsProtected();

  scInternalStuffDPF* IInternal;
};


// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IStuffDPF* IStuffDPF;

#endif  // TESSARIX_PACKAGES_H
