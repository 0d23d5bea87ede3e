// 04_font_fuzz.cpp - libFuzzer target: "FONT" blocks read by CFont::Load, then used to write
// and measure a text.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tessarix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsx::fuzz::StartOnce();
  if (!tsx::fuzz::WriteSingleBlockPackage("FONT", data, size)) return 0;
  Tessarix_CFont font;
  if (!font.Load(tsx::fuzz::kPackage, tsx::fuzz::kBlockName)) return 0;
  static const char kText[] = "Score: 1234 ~!{}";
  font.PutString(tsx::fuzz::Canvas(), 2, 2, kText);
  font.PutStringWithCursor(tsx::fuzz::Canvas(), -3, 40, kText, 5, nullptr, 1);
  font.SetCursorAt(kText, font.StringWidth(kText) / 2);
  return 0;
}
