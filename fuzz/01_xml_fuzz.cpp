// 01_xml_fuzz.cpp - libFuzzer target: XML documents opened from a package's "FILE" block.
//
// The input is the block's bytes (not NUL-terminated). A document that parses is walked
// element by element, its attributes and texts read, changed and saved to a file.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tessarix.h"

namespace {

constexpr int kMostElements = 64;

// Visits the elements of the document depth first, reading and changing each.
void WalkDocument(int handle) {
  if (!Tessarix.XMLNodeFirst(handle)) return;
  for (int visited = 0; visited < kMostElements; ++visited) {
    const char* text = nullptr;
    int number = 0;
    Tessarix.XMLNodeGetName(handle);
    Tessarix.XMLAttributeGet(handle, "name", &text);
    Tessarix.XMLAttributeGet(handle, "value", &number);
    Tessarix.XMLTextGet(handle);
    Tessarix.XMLAttributeSet(handle, "seen", visited);
    if (Tessarix.XMLNodeChild(handle)) continue;
    while (!Tessarix.XMLNodeNext(handle))
      if (!Tessarix.XMLNodeParent(handle)) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsx::fuzz::StartOnce();
  if (!tsx::fuzz::WriteSingleBlockPackage("FILE", data, size)) return 0;
  const int handle = Tessarix.XMLOpen(tsx::fuzz::kPackage, tsx::fuzz::kBlockName);
  if (!handle) return 0;
  WalkDocument(handle);
  Tessarix.XMLNodePointTo(handle, 2, "config", "video");
  Tessarix.XMLSave(handle, "fuzz.xml");
  Tessarix.XMLClose(handle);
  return 0;
}
