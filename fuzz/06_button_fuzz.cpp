// 06_button_fuzz.cpp - libFuzzer target: "BUT" blocks read by IButton->Load.
//
// The package holds the button's images (normal, pressed, off and selected tiles) made once;
// the input becomes its "BUT" block. A button that loads is positioned, given a value and a
// text, updated through the engine's frame loop and drawn for a few frames, then removed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "tessarix.h"

namespace {

constexpr char kButton[] = "boton";
constexpr char kTemplate[] = "button_template.dpf";

// The bytes of a package holding the four images of the button, made once.
const std::string& TemplatePackage() {
  static const std::string bytes = [] {
    const int handle = IStuffDPF->Create(kTemplate);
    IStuffDPF->Close(handle);
    for (const char* suffix : {"_n", "_p", "_o", "_s"}) {
      SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
      SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 40, 90, suffix[1]));
      Tessarix_CTile tile;
      tile.Create(image, (std::string(kButton) + suffix).c_str());
      tile.Save(kTemplate, "TILB");
      SDL_FreeSurface(image);
    }
    std::string content;
    if (std::FILE* file = std::fopen(kTemplate, "rb")) {
      char chunk[4096];
      for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) content.append(chunk, got);
      std::fclose(file);
    }
    return content;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsx::fuzz::StartWithScreenOnce();
  if (!tsx::fuzz::WritePackageWithBlock(TemplatePackage(), "BUT", kButton, data, size)) return 0;
  const int id = IButton->Load(tsx::fuzz::kPackage, kButton, 0);
  if (id < 0) return 0;
  IButton->SetPosition(id, 5, 5);
  IButton->SetCurrentValue(id, 3);
  IButton->SetText(id, "fuzz");
  IButton->ForceDraw();
  SDL_Event event;
  for (int step = 0; step < 4; ++step) {
    Tessarix.Update(&event);  // a logic frame updates the buttons
    IButton->ForceDraw();
    IButton->Draw();
  }
  IButton->Remove(id);
  return 0;
}
