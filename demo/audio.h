// audio.h - the game's sounds and music through the kit's sound interface, loaded from the
// game's package. Without an audio device the game plays silently and says so once in the log.
//
// Depends on: tessarix.h (ISoundFX, the engine's configuration), sound_cues.h.
// Build settings: none.

#pragma once

#include <array>

#include "sound_cues.h"

// ---- Public interface ----------------------------------------------------

class GameAudio {
 public:
  GameAudio() = default;
  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // Opens the device and loads the sounds and the music; silent (one log line) without a device.
  void Open(const char* package);
  // Frees the sounds and the music and closes the device (also done on destruction).
  void Close();
  // True while sound plays through a device.
  bool Audible() const { return open; }
  // Plays the sound of a cue once.
  void Play(SoundCue cue);
  // Starts the music loop, or stops it.
  void StartMusic();
  void StopMusic();
  // Sets the volume of the sounds and the music, 0 (silent) to 128 (full).
  void SetVolume(int volume);

 private:
  bool open = false;
  std::array<int, kSoundCues> sounds{};
  int music = -1;
};
