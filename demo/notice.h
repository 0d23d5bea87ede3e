// notice.h - text a player must read in the window: lines wrapped to fit, a screen that
// tells the state of a network game, and the wait for a key after a game that ended.
//
// Depends on: tessarix.h (Tessarix_CFont, the engine's screen, SDL events).
// Build settings: none.

#pragma once

#include <string>
#include <vector>

#include <tessarix.h>

// ---- Types and constants -------------------------------------------------

// Height of one line of wrapped text, in pixels.
constexpr int kNoticeLineHeight = 14;

// ---- Public interface ----------------------------------------------------

// The text cut into lines no wider than `width` pixels in the font, at spaces ('\n' starts
// a new line; a word wider than a line is cut where it must be).
std::vector<std::string> WrapText(Tessarix_CFont& font, const std::string& text, int width);
// Draws the text wrapped and centred from y down, at most `mostLines` lines; gives the y
// under the last line drawn.
int DrawWrapped(Tessarix_CFont& font, SDL_Surface* screen, int y, const std::string& text, int width,
                int mostLines = 1000);
// Fills the window black, shows the text in its middle and flips; nothing without a screen.
void ShowNotice(Tessarix_CFont& font, const std::string& text);
// Waits until the player presses a key or closes the window; true when it was closed.
bool WaitForAnyKey();
