// notice.cpp - text a player must read in the window: wrapping, notices, the wait for a key.
//
// Depends on: tessarix.h (Tessarix_CFont, the engine's screen, SDL events).
// Build settings: none.

#include "notice.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kNoticeMargin = 40;
constexpr Uint32 kKeyPollMilliseconds = 20;

// ---- Internal helpers ----------------------------------------------------

// Adds one paragraph (no '\n') to the lines, cut at spaces to fit the width.
void WrapParagraph(Tessarix_CFont& font, const std::string& paragraph, int width, std::vector<std::string>* lines) {
  std::string line;
  size_t at = 0;
  while (at <= paragraph.size()) {
    size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    std::string word = paragraph.substr(at, end - at);
    at = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (font.StringWidth(joined.c_str()) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines->push_back(line);
    while (word.size() > 1 && font.StringWidth(word.c_str()) > width) {  // a word longer than a line
      size_t fits = word.size() - 1;
      while (fits > 1 && font.StringWidth(word.substr(0, fits).c_str()) > width) --fits;
      lines->push_back(word.substr(0, fits));
      word.erase(0, fits);
    }
    line = word;
  }
  lines->push_back(line);
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// The text cut into lines no wider than `width` pixels.
std::vector<std::string> WrapText(Tessarix_CFont& font, const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    WrapParagraph(font, text.substr(start, end - start), width, &lines);
  WrapParagraph(font, text.substr(start), width, &lines);
  return lines;
}

// Draws the text wrapped and centred from y down; gives the y under the last line.
int DrawWrapped(Tessarix_CFont& font, SDL_Surface* screen, int y, const std::string& text, int width, int mostLines) {
  const std::vector<std::string> lines = WrapText(font, text, width);
  for (size_t i = 0; i < lines.size() && int(i) < mostLines; ++i, y += kNoticeLineHeight)
    font.PutStringXCenter(screen, y, lines[i].c_str());
  return y;
}

// Fills the window black, shows the text in its middle and flips.
void ShowNotice(Tessarix_CFont& font, const std::string& text) {
  SDL_Surface* screen = Tessarix.screen;
  if (!screen) return;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  const int width = screen->w - 2 * kNoticeMargin;
  const int lines = int(WrapText(font, text, width).size());
  DrawWrapped(font, screen, (screen->h - lines * kNoticeLineHeight) / 2, text, width);
  SDL_Flip(screen);
}

// Waits until the player presses a key or closes the window; true when it was closed.
bool WaitForAnyKey() {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return true;
      if (event.type == SDL_KEYDOWN) return false;
    }
    SDL_Delay(kKeyPollMilliseconds);
  }
}
