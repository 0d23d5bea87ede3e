// audio.cpp - the game's sounds and music: the device, the blocks, one channel per sound.
//
// Depends on: tessarix.h (ISoundFX, ILogSystem, Tessarix.Config), sound_cues.h.
// Build settings: none.

#include "audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <tessarix.h>

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kFrequency = 22050;
constexpr int kStereo = 2;
constexpr int kBufferSamples = 1024;
constexpr int kFullVolume = 128;
constexpr int kLoopForEver = -1;
constexpr int kFirstFreeChannel = -1;
constexpr char kSilentNotice[] = " \xB7 [mazeblast] Info: no audio device could be opened (%s); playing silently.\n";
constexpr char kMissingNotice[] = " \xB7 [mazeblast] Warning: the sound '%s' could not be loaded; it stays silent.\n";

// Sends the standard error to /dev/null while it lives: the audio libraries write their
// own lines there when no device opens, and the player is told once in plain words instead.
class QuietStandardError {
 public:
  QuietStandardError() : saved(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO), close(null);
  }
  ~QuietStandardError() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved;
};

// Opens the audio device without letting the audio libraries write on the terminal.
bool OpenDeviceQuietly() {
  QuietStandardError quiet;
  return ISoundFX->Init() == 1;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Closes whatever is still open.
GameAudio::~GameAudio() { Close(); }

// Stops the music, frees the sounds and the music and closes the device.
void GameAudio::Close() {
  if (!open) return;
  open = false;
  ISoundFX->MusicStop();
  if (music >= 0) ISoundFX->MusicFree(music);
  for (int& sound : sounds)
    if (sound >= 0) ISoundFX->SoundFree(sound), sound = -1;
  music = -1;
  ISoundFX->Quit();
}

// Opens the device and loads the sounds and the music; silent (one log line) without a device.
void GameAudio::Open(const char* package) {
  sounds.fill(-1);
  Tessarix.Config.AudioEnable = 1;
  Tessarix.Config.AudioFreq = kFrequency;
  Tessarix.Config.AudioFormat = AUDIO_S16SYS;
  Tessarix.Config.AudioMode = kStereo;
  Tessarix.Config.AudioBuffer = kBufferSamples;
  open = OpenDeviceQuietly();
  if (!open) {
    ILogSystem.Msg(0, kSilentNotice, SDL_GetError());
    std::fprintf(stderr, "mazeblast: no sound device: playing silently\n");
    return;
  }
  for (int cue = 0; cue < kSoundCues; ++cue) {
    sounds[size_t(cue)] = ISoundFX->SoundLoad(package, kSoundNames[cue]);
    if (sounds[size_t(cue)] < 0) ILogSystem.Msg(2, kMissingNotice, kSoundNames[cue]);
  }
  music = ISoundFX->MusicLoad(package, kMusicName);
  if (music < 0) ILogSystem.Msg(2, kMissingNotice, kMusicName);
}

// Plays the sound of a cue once, on the first free channel.
void GameAudio::Play(SoundCue cue) {
  const int sound = sounds[size_t(cue)];
  if (open && sound >= 0) ISoundFX->SoundPlay(kFirstFreeChannel, sound, 0);
}

// Starts the music loop.
void GameAudio::StartMusic() {
  if (open && music >= 0) ISoundFX->MusicPlay(music, kLoopForEver);
}

// Stops the music.
void GameAudio::StopMusic() {
  if (open) ISoundFX->MusicStop();
}

// Sets the volume of the sounds and the music, 0 to 128.
void GameAudio::SetVolume(int volume) {
  if (!open) return;
  volume = std::clamp(volume, 0, kFullVolume);
  ISoundFX->MusicVolume(volume);
  for (int sound : sounds)
    if (sound >= 0) ISoundFX->SoundVolume(sound, volume);
}
