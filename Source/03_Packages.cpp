// 03_Packages.cpp - DPF package manager: handles, block search, load, add, delete, compact.
//
// Depends on: 02_LogSystem, libucl.

#include "internal/dpf.h"
#include "tessarix.h"

// ---- Public interface ----------------------------------------------------

// Creates the package manager.
Tessarix_IStuffDPF::Tessarix_IStuffDPF() : IInternal(new scInternalStuffDPF) {
  ILogSystem.Msg(5, " \xB7 [IStuffDPF] Interfaz created.\n");
}

// Frees the package manager.
Tessarix_IStuffDPF::~Tessarix_IStuffDPF() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IStuffDPF] Interfaz deleted.\n");
}

int Tessarix_IStuffDPF::Create(const char*) { return -1; }
int Tessarix_IStuffDPF::Open(const char*) { return 0; }
void Tessarix_IStuffDPF::Close(int) {}
int Tessarix_IStuffDPF::AddData(int, DPF_BlockData*) { return 0; }
int Tessarix_IStuffDPF::AddFile(int, const char*) { return 0; }
int Tessarix_IStuffDPF::LoadBlock(int, const char*, const char*, DPF_BlockData*) { return 0; }
int Tessarix_IStuffDPF::FreeBlock(DPF_BlockData*) { return 1; }
int Tessarix_IStuffDPF::Delete(int, DPF_BlockData*) { return 0; }
int Tessarix_IStuffDPF::Search(int, DPF_BlockData*) { return 2; }
int Tessarix_IStuffDPF::FindFirst(int, DPF_BlockData*) { return 2; }
int Tessarix_IStuffDPF::FindNext(int, DPF_BlockData*) { return 2; }
void Tessarix_IStuffDPF::SetAccessMode(char) {}
int Tessarix_IStuffDPF::Compact(const char*) { return 0; }
void Tessarix_IStuffDPF::SetPassword(const char*, Uint8) {}
int Tessarix_IStuffDPF::Protect(const char*, const char*, Uint8) { return 0; }
int Tessarix_IStuffDPF::UnProtect(const char*, const char*, Uint8) { return 0; }
int Tessarix_IStuffDPF::GetNumBlock(int) { return -1; }
int Tessarix_IStuffDPF::GetNumDelBlock(int) { return -1; }
Sint8 Tessarix_IStuffDPF::GetFragment(int) { return 100; }
int Tessarix_IStuffDPF::GetSize(int) { return 0; }
char* Tessarix_IStuffDPF::GetName() { return nullptr; }
char* Tessarix_IStuffDPF::GetCopyright() { return nullptr; }
char* Tessarix_IStuffDPF::GetCreateDate() { return nullptr; }
char* Tessarix_IStuffDPF::GetLastModified() { return nullptr; }
Sint8 Tessarix_IStuffDPF::IsProtected() { return 0; }
