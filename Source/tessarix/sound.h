// tessarix/sound.h - sound effects and music on the mixer: the device, a table of 256
// sounds and one of 32 music pieces, loaded from files or package blocks.
//
// ISoundFX->Init();                                      // opens the device from Tessarix.Config
// int boom = ISoundFX->SoundLoad("sonidos.dpf", "explosion");
// int theme = ISoundFX->MusicLoad("sonidos.dpf", "tema");
// ISoundFX->SoundPlay(-1, boom, 0);                      // first free channel, once
// ISoundFX->MusicPlay(theme, -1);                        // loops for ever
//
// Sounds are converted to the device format once, when loaded: a sound loaded before a
// re-Init in another format keeps the old one (free and load it again). A device of
// unsigned 16-bit samples opens as signed 16-bit (QuerySpec says what opened); on an 8-bit
// device of 4 or 6 channels only sounds of that many channels load. Music is Ogg Vorbis or
// a module: MP3, MIDI, WAVE, AIFF and FLAC data are refused.

#ifndef TESSARIX_SOUND_H
#define TESSARIX_SOUND_H

#include <SDL/SDL.h>

struct scInternalSoundFX;

// What SoundInfo and MusicInfo report about a sound or music file or block.
struct sAudioType {
  char type[5];     // "WAV", "AIFF", "OGG", "VOC"; music: "OGG", "IT", "XM", "S3M", "MOD"
  Uint8 channels;   // sounds and Ogg music: channels; other music: 0
  Uint16 format;    // sounds: SDL sample format; Ogg music: nominal kbit/s; other music: 0
  Uint32 freq;      // sounds and Ogg music: sample rate in Hz; other music: 0
  Uint32 size;      // bytes of the encoded data (the block or the file)
};

// The audio interface behind the global `ISoundFX`. Handles are table indexes: sounds
// 0 to 255, music 0 to 31. While the device is closed (IsSound 0) nearly everything does
// nothing; SoundInfo, MusicInfo, SoundImport and MusicImport work all the same.
class Tessarix_ISoundFX {
 public:
  Tessarix_ISoundFX();
  ~Tessarix_ISoundFX();
  Tessarix_ISoundFX(const Tessarix_ISoundFX&) = delete;
  Tessarix_ISoundFX& operator=(const Tessarix_ISoundFX&) = delete;

  // ---- The device ----
  void NoInit();
  unsigned char Init();
  unsigned char Init(int frequency, unsigned short format, int channels, int bufferSamples);
  void Quit();
  int Initialized();
  void QuerySpec(int* frequency, unsigned short* format, int* channels);
  void AllocateChannels(int count);

  // ---- Loading, freeing, information, packages ----
  int SoundLoad(const char* file);
  int SoundLoad(const char* package, const char* name);
  int MusicLoad(const char* file);
  int MusicLoad(const char* package, const char* name);
  void SoundFree(int sound);
  void MusicFree(int music);
  unsigned char SoundInfo(const char* package, const char* name, sAudioType* info);
  unsigned char MusicInfo(const char* package, const char* name, sAudioType* info);
  unsigned char SoundImport(const char* package, const char* name, const char* file);
  unsigned char MusicImport(const char* package, const char* name, const char* file);
  unsigned char Export(const char* package, const char* name, char music, const char* output);

  // ---- Sounds on channels (channel -1: the first free one; loops -1: for ever) ----
  void SoundPlay(int channel, int sound, int loops);
  int ChannelFadeIn(int channel, int sound, int loops, int milliseconds);
  void ChannelStop(int channel);
  void ChannelPause(int channel);
  void ChannelResume(int channel);
  int ChannelIsPaused(int channel);
  int ChannelFadeOut(int channel, int milliseconds);
  void ChannelVolume(int channel, int volume);
  void SoundVolume(int sound, int volume);
  int IsPlaying(int channel);

  // ---- Music (one piece plays at a time) ----
  int MusicPlay(int music, int loops);
  int MusicFadeIn(int music, int loops, int milliseconds);
  void MusicStop();
  void MusicPause();
  void MusicResume();
  void MusicRewind();
  int MusicIsPaused();
  int MusicFadeOut(int milliseconds);
  void MusicVolume(int volume);
  int IsPlaying();

  int IsSound;
  scInternalSoundFX* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_ISoundFX* ISoundFX;

#endif  // TESSARIX_SOUND_H
