// 01_Xml.cpp - the engine's XML document handles: ten slots, each a TinyXML document with
// a cursor on one of its elements, read from and written to files and package blocks.
//
// Depends on: TinyXML (parsing, changing and printing documents), the package manager
// (through package_access.h), the platform layer (file copies), 02_LogSystem.
//
// Replacing a block: the package manager can only delete a block and append another, and
// an append that fails after the delete (a full disk, a size limit) would lose the old
// block. So a replacement first copies the package beside it and, should the append fail,
// writes the copy back.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "internal/main.h"
#include "internal/package_access.h"
#include "internal/xml_nesting.h"
#include "platform/platform.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"

// ---- Types and constants -------------------------------------------------

namespace {

using XmlSlot = scInternalMain::XmlSlot;

constexpr int kSlotCount = scInternalMain::kXmlSlots;
constexpr char kFileBlockType[] = "FILE";
constexpr char kCopySuffix[] = ".xmlsave";
constexpr std::size_t kCopyChunk = 1 << 20;
// TinyXML reads nested elements by calling itself; deeper documents are refused before
// they can run the stack out.
constexpr int kMaxNesting = 2000;
constexpr char kTooDeep[] = "the document is nested deeper than 2000 elements";
// Zero bytes after the parser's text: a UTF-8 lead byte at its end makes TinyXML step up to
// three bytes on, which must land on zeros.
constexpr std::size_t kParserPadding = 3;

namespace msg {
constexpr char kOpenFull[] = " \xB7 [Tessarix.XMLOpen('%s')] Error: reached maximum XML files opened (%d)\n";
constexpr char kOpenFailed[] = " \xB7 [Tessarix.XMLOpen('%s')] Error: %s\n";
constexpr char kOpenBlockFull[] =
    " \xB7 [Tessarix.XMLOpen('%s','%s')] Error: reached maximum XML files opened (%d)\n";
constexpr char kOpenBlockMissing[] = " \xB7 [Tessarix.XMLOpen('%s','%s')] Error: block not found in the given DPF.\n";
constexpr char kOpenBlockFailed[] = " \xB7 [Tessarix.XMLOpen('%s','%s')] Error: %s\n";
constexpr char kSaveFileFailed[] = " \xB7 [Tessarix.XMLSave(%d,'%s')] Error: %s\n";
constexpr char kSaveBlockFailed[] = " [Tessarix.XMLSave(%d,\xB4%s\xB4,\xB4%s\xB4)] Error while trying to save the XML.\n";
constexpr char kNoElement[] = " \xB7 [Tessarix.%s(%d)] Error: there is not an element pointed.\n";
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// The slot behind a handle when it holds a document, else null.
XmlSlot* SlotOf(scInternalMain& engine, int handle) {
  if (handle < 1 || handle > kSlotCount) return nullptr;
  XmlSlot& slot = engine.xml[handle - 1];
  return slot.document ? &slot : nullptr;
}

// The first free slot's index, or -1 when all ten hold documents.
int FreeSlotIndex(const scInternalMain& engine) {
  for (int index = 0; index < kSlotCount; ++index)
    if (!engine.xml[index].document) return index;
  return -1;
}

// Puts a parsed document into a slot, its cursor nowhere; the handle.
int TakeSlot(scInternalMain& engine, int index, std::unique_ptr<TiXmlDocument> document) {
  XmlSlot& slot = engine.xml[index];
  slot.document.reset(document.release());
  slot.current = nullptr;
  return index + 1;
}

// The element under a handle's cursor; null for a bad handle, and with the message naming
// the operation when the cursor points nowhere.
TiXmlElement* ElementOf(scInternalMain& engine, int handle, const char* operation) {
  XmlSlot* slot = SlotOf(engine, handle);
  if (!slot) return nullptr;
  if (!slot->current) ILogSystem.Msg(2, msg::kNoElement, operation, handle - 1);
  return slot->current;
}

// Moves the cursor one step from its element (the step answers where, or null); 1 when it
// moved, else 0 with the cursor where it was.
template <typename Step>
int MoveCursor(scInternalMain& engine, int handle, const char* operation, Step step) {
  TiXmlElement* element = ElementOf(engine, handle, operation);
  TiXmlElement* target = element ? step(*element) : nullptr;
  if (!target) return 0;
  engine.xml[handle - 1].current = target;
  return 1;
}

// The element's first text child, or null.
TiXmlText* FirstTextChild(TiXmlElement& element) {
  for (TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling())
    if (TiXmlText* text = child->ToText()) return text;
  return nullptr;
}

// Bytes as the zero-terminated text the parser reads, with line ends made "\n" the way
// TinyXML's file loading does, so a document reads the same from a file and from a block.
// The parser sees only this copy, never past the bytes given; the copy ends in
// kParserPadding zero bytes that are not part of the text.
std::string ParserText(const char* bytes, std::size_t size) {
  const char* at = bytes;
  const char* const end = bytes + size;
  std::string text;
  text.reserve(size);
  while (at < end) {
    const void* found = std::memchr(at, '\r', static_cast<std::size_t>(end - at));
    const char* carriageReturn = found ? static_cast<const char*>(found) : end;
    text.append(at, carriageReturn);
    if (carriageReturn == end) break;
    text.push_back('\n');
    at = carriageReturn + 1;
    if (at < end && *at == '\n') ++at;
  }
  text.append(kParserPadding, '\0');
  return text;
}

// Reads a whole file; false when it cannot be read as one (missing, a folder, ...).
bool ReadWholeFile(const char* path, std::string* bytes) {
  const int descriptor = tsx::platform::OpenReadOnly(path);
  if (descriptor < 0) return false;
  const long long length = tsx::platform::FileLength(descriptor);
  bool read = length >= 0 && static_cast<unsigned long long>(length) < bytes->max_size();
  if (read) {
    bytes->resize(static_cast<std::size_t>(length));
    read = tsx::platform::ReadAt(descriptor, 0, &(*bytes)[0], bytes->size()) == length;
  }
  tsx::platform::CloseFile(descriptor);
  return read;
}

// Parses the parser text into the document; null, or why it is refused (nested too deeply,
// or TinyXML's error).
const char* ParseInto(TiXmlDocument& document, const std::string& text) {
  if (tsx::xml::NestingDepth(text.c_str(), text.size() - kParserPadding, kMaxNesting) > kMaxNesting) return kTooDeep;
  document.Parse(text.c_str());
  return document.Error() ? document.ErrorDesc() : nullptr;
}

// Loads a file into the document as TinyXML's file loading would, but answers with its
// "cannot open" error, instead of trying to load it, for anything that cannot be read
// whole as a file (a folder reports a length the loader would try to allocate). Null, or
// why it was not loaded.
const char* LoadDocumentFile(TiXmlDocument& document, const char* path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return document.ErrorDesc();
  }
  document.SetValue(path);
  return ParseInto(document, ParserText(bytes.data(), bytes.size()));
}

// The bytes a file save writes, made by the same printing into an anonymous temporary
// file (TinyXML's in-memory printer writes mixed content differently); nothing when that
// file cannot be made or read.
std::optional<std::string> DocumentText(const TiXmlDocument& document) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  if (!file || !document.SaveFile(file.get()) || std::fflush(file.get()) != 0) return std::nullopt;
  std::rewind(file.get());
  std::string text;
  char chunk[4096];
  std::size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, read);
  if (std::ferror(file.get())) return std::nullopt;
  return text;
}

// Writes the document to a file and checks that every byte reached it; the C library's
// error number, or 0.
int WriteDocumentFile(const TiXmlDocument& document, const char* path) {
  errno = 0;
  std::FILE* file = std::fopen(path, "w");
  if (!file) return errno ? errno : EIO;
  const bool printed = document.SaveFile(file) && std::fflush(file) == 0;
  const int error = printed ? 0 : (errno ? errno : EIO);
  const bool closed = std::fclose(file) == 0;
  if (error) return error;
  return closed ? 0 : (errno ? errno : EIO);
}

// A record naming the "FILE" block of that name, for Search and Delete.
DPF_BlockData FileBlockRecord(const char* name) {
  DPF_BlockData record;
  std::memset(&record, 0, sizeof record);
  std::strncpy(record.name, name, sizeof record.name - 1);
  std::strcpy(record.type, kFileBlockType);
  return record;
}

// Tells whether the open package holds a "FILE" block of that name.
bool HoldsFileBlock(int handle, const char* name) {
  if (std::strlen(name) >= sizeof DPF_BlockData::name) return false;
  DPF_BlockData record = FileBlockRecord(name);
  return IStuffDPF->Search(handle, &record) == 1;
}

// Copies everything from one descriptor to the start of another; the count copied, or -1.
long long CopyContents(int source, int target) {
  std::vector<char> chunk(kCopyChunk);
  for (long long offset = 0;;) {
    const long long read = tsx::platform::ReadAt(source, offset, chunk.data(), chunk.size());
    if (read == 0) return offset;
    if (read < 0 || !tsx::platform::WriteAt(target, offset, chunk.data(), static_cast<std::size_t>(read))) return -1;
    offset += read;
  }
}

// Copies a whole file to a new one, flushed to the disk; false (and no copy left) when it
// cannot.
bool CopyToNewFile(const char* from, const char* to) {
  const int source = tsx::platform::OpenReadOnly(from);
  if (source < 0) return false;
  const int target = tsx::platform::CreateReadWrite(to);
  const bool copied =
      target >= 0 && CopyContents(source, target) >= 0 && tsx::platform::CommitFile(target) == 0;
  tsx::platform::CloseFile(source);
  if (target >= 0) tsx::platform::CloseFile(target);
  if (!copied && target >= 0) tsx::platform::RemoveFile(to);
  return copied;
}

// Writes a file's bytes over another in place (the same file stays, for whoever has it
// open) and cuts it to their length; false when that cannot be done.
bool WriteOverInPlace(const char* from, const char* to) {
  const int source = tsx::platform::OpenReadOnly(from);
  if (source < 0) return false;
  const int target = tsx::platform::OpenReadWrite(to, false);
  long long copied = target >= 0 ? CopyContents(source, target) : -1;
  const bool written = copied >= 0 && tsx::platform::TruncateFile(target, copied) &&
                       tsx::platform::CommitFile(target) == 0;
  tsx::platform::CloseFile(source);
  if (target >= 0) tsx::platform::CloseFile(target);
  return written;
}

// Puts a package back as its copy holds it: in place when possible, else by putting the
// copy in its place.
void RestorePackage(const char* copyPath, const char* packagePath) {
  if (!WriteOverInPlace(copyPath, packagePath)) tsx::platform::ReplaceFile(copyPath, packagePath);
}

// A path beside the package that names no file yet, for the copy a replacement keeps.
std::string FreeSiblingPath(const char* packagePath) {
  std::string path = std::string(packagePath) + kCopySuffix;
  for (int attempt = 1; tsx::platform::FileExists(path.c_str()); ++attempt)
    path = std::string(packagePath) + kCopySuffix + std::to_string(attempt);
  return path;
}

// Swaps the old "FILE" block of that name for the text through the package manager, so
// handles the game holds on the package see the change. A copy of the package is kept
// until the new block is in: when the append fails after the delete, the copy puts the
// package back as it was.
bool ReplaceFileBlock(const char* packagePath, const char* name, const std::string& text) {
  const std::string copyPath = FreeSiblingPath(packagePath);
  if (!CopyToNewFile(packagePath, copyPath.c_str())) return false;
  bool deleted = false, replaced = false;
  {
    tsx::package::OpenPackage package(IStuffDPF->Open(packagePath));
    DPF_BlockData record = FileBlockRecord(name);
    deleted = package.Ok() && IStuffDPF->Delete(package, &record) == 1;
    replaced = deleted && tsx::package::AddBlock(package, name, kFileBlockType,
                                                 reinterpret_cast<const Uint8*>(text.data()), text.size()) > 0;
  }
  if (deleted && !replaced) RestorePackage(copyPath.c_str(), packagePath);
  tsx::platform::RemoveFile(copyPath.c_str());
  return replaced;
}

// What became of writing a document into a package (kNoPackage: it could not be created).
enum class BlockSave { kSaved, kNotSaved, kNoPackage };

// Writes the text as the package's "FILE" block of that name, creating the package when
// it does not exist and replacing a block of that name when there is one.
BlockSave SaveFileBlock(const char* packagePath, const char* name, const std::string& text) {
  {
    tsx::package::OpenPackage package(tsx::package::OpenOrCreate(packagePath));
    if (!package.Ok()) return package < 0 ? BlockSave::kNoPackage : BlockSave::kNotSaved;
    if (!HoldsFileBlock(package, name)) {
      const int added = tsx::package::AddBlock(package, name, kFileBlockType,
                                               reinterpret_cast<const Uint8*>(text.data()), text.size());
      return added > 0 ? BlockSave::kSaved : BlockSave::kNotSaved;
    }
  }
  return ReplaceFileBlock(packagePath, name, text) ? BlockSave::kSaved : BlockSave::kNotSaved;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Frees a slot's document.
void XmlDocumentDeleter::operator()(TiXmlDocument* document) const { delete document; }

// Parses an XML file into the first free slot; its handle, or 0.
int Tessarix_Main::XMLOpen(const char* fileName) {
  if (!fileName) return 0;
  const int index = FreeSlotIndex(*IInternal);
  if (index < 0) {
    ILogSystem.Msg(2, msg::kOpenFull, fileName, kSlotCount);
    return 0;
  }
  auto document = std::make_unique<TiXmlDocument>();
  if (const char* failure = LoadDocumentFile(*document, fileName)) {
    ILogSystem.Msg(2, msg::kOpenFailed, fileName, failure);
    return 0;
  }
  return TakeSlot(*IInternal, index, std::move(document));
}

// Parses the "FILE" block of that name in a package into the first free slot; its handle, or 0.
int Tessarix_Main::XMLOpen(const char* packageName, const char* blockName) {
  if (!packageName || !blockName) return 0;
  const int index = FreeSlotIndex(*IInternal);
  if (index < 0) {
    ILogSystem.Msg(2, msg::kOpenBlockFull, packageName, blockName, kSlotCount);
    return 0;
  }
  std::string text;
  {
    tsx::package::OpenPackage package(IStuffDPF ? IStuffDPF->Open(packageName) : 0);
    if (!package.Ok()) return 0;
    tsx::package::LoadedBlock block;
    if (!block.Load(package, kFileBlockType, blockName)) {
      ILogSystem.Msg(2, msg::kOpenBlockMissing, packageName, blockName);
      return 0;
    }
    text = ParserText(reinterpret_cast<const char*>(block.Data()), block.Size());
  }
  auto document = std::make_unique<TiXmlDocument>();
  if (const char* failure = ParseInto(*document, text)) {
    ILogSystem.Msg(2, msg::kOpenBlockFailed, packageName, blockName, failure);
    return 0;
  }
  return TakeSlot(*IInternal, index, std::move(document));
}

// Writes the document to a file; 1 when every byte was written, else 0.
int Tessarix_Main::XMLSave(int handle, const char* fileName) {
  XmlSlot* slot = SlotOf(*IInternal, handle);
  if (!slot || !fileName) return 0;
  const int error = WriteDocumentFile(*slot->document, fileName);
  if (error) ILogSystem.Msg(2, msg::kSaveFileFailed, handle - 1, fileName, std::strerror(error));
  return error ? 0 : 1;
}

// Writes the document into a package as its "FILE" block of that name; true on success.
bool Tessarix_Main::XMLSave(int handle, const char* packageName, const char* blockName) {
  XmlSlot* slot = SlotOf(*IInternal, handle);
  if (!slot || !packageName || !blockName || !IStuffDPF) return false;
  const std::optional<std::string> text = DocumentText(*slot->document);
  const BlockSave result = text ? SaveFileBlock(packageName, blockName, *text) : BlockSave::kNotSaved;
  if (result == BlockSave::kNotSaved) ILogSystem.Msg(2, msg::kSaveBlockFailed, handle - 1, packageName, blockName);
  return result == BlockSave::kSaved;
}

// Deletes the document and frees its slot.
void Tessarix_Main::XMLClose(int handle) {
  XmlSlot* slot = SlotOf(*IInternal, handle);
  if (!slot) return;
  slot->current = nullptr;
  slot->document.reset();
}

// Points the cursor at the root element; 1 when the document has one.
int Tessarix_Main::XMLNodeFirst(int handle) {
  XmlSlot* slot = SlotOf(*IInternal, handle);
  if (!slot) return 0;
  TiXmlElement* root = slot->document->RootElement();
  if (!root) return 0;
  slot->current = root;
  return 1;
}

// Moves the cursor to the next sibling element; 1 when there is one.
int Tessarix_Main::XMLNodeNext(int handle) {
  return MoveCursor(*IInternal, handle, "XMLNodeNext", [](TiXmlElement& element) { return element.NextSiblingElement(); });
}

// Moves the cursor to the parent element; 0 (staying) at the root.
int Tessarix_Main::XMLNodeParent(int handle) {
  return MoveCursor(*IInternal, handle, "XMLNodeParent", [](TiXmlElement& element) {
    return element.Parent() ? element.Parent()->ToElement() : nullptr;
  });
}

// Moves the cursor to the first child element; 1 when there is one.
int Tessarix_Main::XMLNodeChild(int handle) {
  return MoveCursor(*IInternal, handle, "XMLNodeChild", [](TiXmlElement& element) { return element.FirstChildElement(); });
}

// Follows `count` element names from the document down; 1 and the cursor on the last one
// when every name is found, else 0 and the cursor where it was.
int Tessarix_Main::XMLNodePointTo(int handle, int count, ...) {
  XmlSlot* slot = SlotOf(*IInternal, handle);
  if (!slot || count < 1) return 0;
  va_list names;
  va_start(names, count);
  TiXmlNode* node = slot->document.get();
  for (int step = 0; step < count && node; ++step) {
    const char* name = va_arg(names, const char*);
    node = name ? node->FirstChildElement(name) : nullptr;
  }
  va_end(names);
  if (!node) return 0;
  slot->current = node->ToElement();
  return 1;
}

// Removes the element and all below it; the cursor goes to its parent element (nowhere
// for the root). The removal's result.
int Tessarix_Main::XMLNodeRemove(int handle) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLNodeRemove");
  TiXmlNode* parent = element ? element->Parent() : nullptr;
  if (!parent) return 0;
  TiXmlElement* parentElement = parent->ToElement();
  if (!parent->RemoveChild(element)) return 0;
  IInternal->xml[handle - 1].current = parentElement;
  return 1;
}

// Appends a child element of that name to the element; the cursor stays.
int Tessarix_Main::XMLNodeCreate(int handle, const char* name) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLNodeCreate");
  if (!element || !name) return 0;
  return element->LinkEndChild(new TiXmlElement(name)) ? 1 : 0;
}

// Renames the element.
int Tessarix_Main::XMLNodeRename(int handle, const char* name) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLNodeRename");
  if (!element || !name) return 0;
  element->SetValue(name);
  return 1;
}

// The element's name, or null.
const char* Tessarix_Main::XMLNodeGetName(int handle) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLNodeGetName");
  return element ? element->Value() : nullptr;
}

// Sets an attribute to a text.
int Tessarix_Main::XMLAttributeSet(int handle, const char* name, const char* value) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeSet");
  if (!element || !name || !value) return 0;
  element->SetAttribute(name, value);
  return 1;
}

// Sets an attribute to a whole number.
int Tessarix_Main::XMLAttributeSet(int handle, const char* name, int value) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeSet");
  if (!element || !name) return 0;
  element->SetAttribute(name, value);
  return 1;
}

// Sets an attribute to a number with a fraction.
int Tessarix_Main::XMLAttributeSet(int handle, const char* name, double value) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeSet");
  if (!element || !name) return 0;
  element->SetDoubleAttribute(name, value);
  return 1;
}

// Stores an attribute's text, or null when the element has no such attribute.
int Tessarix_Main::XMLAttributeGet(int handle, const char* name, const char** value) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeGet");
  if (!element || !name || !value) return 0;
  *value = element->Attribute(name);
  return 1;
}

// Stores an attribute read as a whole number; 1 only when it exists and reads as one.
int Tessarix_Main::XMLAttributeGet(int handle, const char* name, int* value) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeGet");
  if (!element || !name || !value) return 0;
  return element->QueryIntAttribute(name, value) == TIXML_SUCCESS ? 1 : 0;
}

// Stores an attribute read as a number; 1 only when it exists and reads as one.
int Tessarix_Main::XMLAttributeGet(int handle, const char* name, double* value) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeGet");
  if (!element || !name || !value) return 0;
  return element->QueryDoubleAttribute(name, value) == TIXML_SUCCESS ? 1 : 0;
}

// Removes an attribute (1 also when there was none).
int Tessarix_Main::XMLAttributeRemove(int handle, const char* name) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLAttributeRemove");
  if (!element || !name) return 0;
  element->RemoveAttribute(name);
  return 1;
}

// The text of the element's first text child, or null when it has none.
const char* Tessarix_Main::XMLTextGet(int handle) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLTextGet");
  TiXmlText* text = element ? FirstTextChild(*element) : nullptr;
  return text ? text->Value() : nullptr;
}

// Sets the text of the element's first text child, giving it one first when it has none.
int Tessarix_Main::XMLTextSet(int handle, const char* text) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLTextSet");
  if (!element || !text) return 0;
  if (TiXmlText* existing = FirstTextChild(*element)) {
    existing->SetValue(text);
    return 1;
  }
  TiXmlNode* first = element->FirstChild();
  TiXmlNode* inserted = first ? element->InsertBeforeChild(first, TiXmlText(text)) : element->LinkEndChild(new TiXmlText(text));
  return inserted ? 1 : 0;
}

// Empties the text of the element's first text child (1 also when it has none).
int Tessarix_Main::XMLTextRemove(int handle) {
  TiXmlElement* element = ElementOf(*IInternal, handle, "XMLTextRemove");
  if (!element) return 0;
  if (TiXmlText* text = FirstTextChild(*element)) text->SetValue("");
  return 1;
}

// Accepts a configuration file name; the configuration itself lives in Config.
int Tessarix_Main::LoadConfig(const char*) { return 1; }

// Accepts a configuration file name; the configuration itself lives in Config.
int Tessarix_Main::SaveConfig(const char*) { return 1; }
