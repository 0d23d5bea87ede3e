// replay.h - what the players did in each logic frame, and the replay file that keeps it.
//
// A game's input is the list of game keys pressed and released before each logic frame;
// the same list played into the same game gives the same game, frame for frame.
//
// Depends on: tessarix.h (SDL key symbols, the CRC-32 of the engine object).
// Build settings: none.

#pragma once

#include <string>
#include <vector>

#include <tessarix.h>

// ---- Types and constants -------------------------------------------------

// One game key pressed or released.
struct KeyInput {
  Uint16 key;
  bool press;
};
inline bool operator==(const KeyInput& a, const KeyInput& b) { return a.key == b.key && a.press == b.press; }

// The keys handled before one logic frame, in the order they came.
using FrameInput = std::vector<KeyInput>;

// The most keys one logic frame of a replay holds; further keys of that frame are dropped.
constexpr size_t kMostKeysPerFrame = 255;

// ---- Public interface ----------------------------------------------------

// The replay file's bytes for these frames (frame 1 first).
std::string EncodeReplay(const std::vector<FrameInput>& frames);
// Reads a replay file's bytes; false with a message naming `name` when they are not a
// whole, undamaged replay.
bool DecodeReplay(const std::string& bytes, const std::string& name, std::vector<FrameInput>* frames,
                  std::string* error);

// Writes a replay file; false with a message when it cannot be written.
bool SaveReplay(const std::string& path, const std::vector<FrameInput>& frames, std::string* error);
// True when a replay can be written at that path (a new file is not left behind); false
// with a message, so that a game is not played for a recording that cannot be kept.
bool ReplayWritable(const std::string& path, std::string* error);
// Reads a replay file; false with a message when it is missing, cut or not a replay.
bool LoadReplay(const std::string& path, std::vector<FrameInput>* frames, std::string* error);
