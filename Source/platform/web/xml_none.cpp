// xml_none.cpp - XML documents in the web build, which has no XML parser: every document
// operation fails (0 or null) and opening says why in the log.
//
// Depends on: the engine record (internal/main.h), the log.

#include "internal/main.h"
#include "tessarix/core.h"
#include "tessarix/log.h"

namespace {

constexpr char kNoParser[] = " \xB7 [Tessarix.XMLOpen('%s')] Error: this build reads no XML.\n";

}  // namespace

// No document is ever made, so there is none to delete.
void XmlDocumentDeleter::operator()(TiXmlDocument*) const {}

// Opening fails: no parser.
int Tessarix_Main::XMLOpen(const char* fileName) {
  ILogSystem.Msg(2, kNoParser, fileName ? fileName : "");
  return 0;
}
int Tessarix_Main::XMLOpen(const char* packageName, const char*) { return XMLOpen(packageName); }

// Every other operation finds no document.
int Tessarix_Main::XMLSave(int, const char*) { return 0; }
bool Tessarix_Main::XMLSave(int, const char*, const char*) { return false; }
void Tessarix_Main::XMLClose(int) {}
int Tessarix_Main::XMLNodeFirst(int) { return 0; }
int Tessarix_Main::XMLNodeNext(int) { return 0; }
int Tessarix_Main::XMLNodeParent(int) { return 0; }
int Tessarix_Main::XMLNodeChild(int) { return 0; }
int Tessarix_Main::XMLNodePointTo(int, int, ...) { return 0; }
int Tessarix_Main::XMLNodeRemove(int) { return 0; }
int Tessarix_Main::XMLNodeCreate(int, const char*) { return 0; }
int Tessarix_Main::XMLNodeRename(int, const char*) { return 0; }
const char* Tessarix_Main::XMLNodeGetName(int) { return nullptr; }
int Tessarix_Main::XMLAttributeSet(int, const char*, const char*) { return 0; }
int Tessarix_Main::XMLAttributeSet(int, const char*, int) { return 0; }
int Tessarix_Main::XMLAttributeSet(int, const char*, double) { return 0; }
int Tessarix_Main::XMLAttributeGet(int, const char*, const char**) { return 0; }
int Tessarix_Main::XMLAttributeGet(int, const char*, int*) { return 0; }
int Tessarix_Main::XMLAttributeGet(int, const char*, double*) { return 0; }
int Tessarix_Main::XMLAttributeRemove(int, const char*) { return 0; }
const char* Tessarix_Main::XMLTextGet(int) { return nullptr; }
int Tessarix_Main::XMLTextSet(int, const char*) { return 0; }
int Tessarix_Main::XMLTextRemove(int) { return 0; }
int Tessarix_Main::LoadConfig(const char*) { return 1; }
int Tessarix_Main::SaveConfig(const char*) { return 1; }
