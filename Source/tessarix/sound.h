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

/// @file
/// Sound effects and music through `ISoundFX`.

struct scInternalSoundFX;

/// What SoundInfo and MusicInfo report about a sound or music file or block.
struct sAudioType {
  /// Format name: "WAV", "AIFF", "OGG", "VOC"; music: "OGG", "IT", "XM", "S3M", "MOD".
  char type[5];     // "WAV", "AIFF", "OGG", "VOC"; music: "OGG", "IT", "XM", "S3M", "MOD"
  /// Sounds and Ogg music: channels; other music: 0.
  Uint8 channels;   // sounds and Ogg music: channels; other music: 0
  /// Sounds: SDL sample format; Ogg music: nominal kbit/s; other music: 0.
  Uint16 format;    // sounds: SDL sample format; Ogg music: nominal kbit/s; other music: 0
  /// Sounds and Ogg music: sample rate in Hz; other music: 0.
  Uint32 freq;      // sounds and Ogg music: sample rate in Hz; other music: 0
  /// Bytes of the encoded data (the block or the file).
  Uint32 size;      // bytes of the encoded data (the block or the file)
};

/// The audio interface behind the global ::ISoundFX, on SDL_mixer. Handles are table
/// indexes: sounds 0 to 255, music 0 to 31; a handle lives from its load to its free.
/// Sounds are "SND" blocks, music "MUS" blocks of a package, or plain files. While the
/// device is closed (IsSound 0) nearly everything does nothing (and answers 0, or -1 where
/// a handle is expected); SoundInfo, MusicInfo, SoundImport and MusicImport work all the
/// same. Main thread only; the mixer plays on the audio device's thread.
class Tessarix_ISoundFX {
 public:
  /// Made by Tessarix.Init with the device closed.
  Tessarix_ISoundFX();
  /// Frees every sound and piece of music (logging how many the game left), closes the device.
  ~Tessarix_ISoundFX();
  /// Not copyable: there is one audio interface.
  Tessarix_ISoundFX(const Tessarix_ISoundFX&) = delete;
  /// Not copyable: there is one audio interface.
  Tessarix_ISoundFX& operator=(const Tessarix_ISoundFX&) = delete;

  /// Marks the device closed (IsSound 0); Tessarix.Init calls it.
  void NoInit();
  /// Opens the device from Tessarix.Config (AudioFreq, AudioFormat, AudioMode,
  /// AudioBuffer) and sets the music volume to AudioMusicVol. 1 opened; 0 when
  /// AudioEnable is 0 or the device cannot be opened (the game then plays silently).
  unsigned char Init();
  /// Opens the device with these values. 1 opened, else 0.
  unsigned char Init(int frequency, unsigned short format, int channels, int bufferSamples);
  /// Closes the device; loaded sounds and music stay, for a later Init.
  void Quit();
  /// IsSound: 1 while the device is open.
  int Initialized();
  /// Writes the format the device was opened with; any pointer may be null.
  void QuerySpec(int* frequency, unsigned short* format, int* channels);
  /// Sets the number of mixing channels.
  void AllocateChannels(int count);

  /// Loads a sound file (WAV, AIFF, OGG, VOC), converted to the device's format. Returns
  /// its handle, or -1 (device closed, file unreadable, table full).
  int SoundLoad(const char* file);
  /// Loads the "SND" block @p name of a package. Returns its handle, or -1.
  int SoundLoad(const char* package, const char* name);
  /// Loads a music file (OGG, IT, XM, S3M, MOD). Returns its handle, or -1.
  int MusicLoad(const char* file);
  /// Loads the "MUS" block @p name of a package. Returns its handle, or -1.
  int MusicLoad(const char* package, const char* name);
  /// Frees a sound; an unknown handle is ignored.
  void SoundFree(int sound);
  /// Frees a piece of music, stopping it when it plays; an unknown handle is ignored.
  void MusicFree(int music);
  /// Fills @p info about the "SND" block @p name of @p package, or the file @p name when
  /// @p package is null. 1 filled, 0 when it cannot be read or recognised.
  unsigned char SoundInfo(const char* package, const char* name, sAudioType* info);
  /// Fills @p info about the "MUS" block or music file, as SoundInfo. 1 filled, else 0.
  unsigned char MusicInfo(const char* package, const char* name, sAudioType* info);
  /// Stores a sound file as the "SND" block @p name, creating the package when needed. 1
  /// stored; 0 for an unreadable file, a block of that name that exists, or a failed write.
  unsigned char SoundImport(const char* package, const char* name, const char* file);
  /// Stores a music file as the "MUS" block @p name, as SoundImport. 1 stored, else 0.
  unsigned char MusicImport(const char* package, const char* name, const char* file);
  /// Writes the "SND" block (or the "MUS" block when @p music is non-zero) @p name to the
  /// file @p output, or when null to @p name + "." + its format ("boom.WAV"). 1 written; 0
  /// with the device closed, a missing block or an output that cannot be written.
  unsigned char Export(const char* package, const char* name, char music, const char* output);

  /// Plays a sound on @p channel (-1: the first free one), @p loops extra times (-1: for ever).
  void SoundPlay(int channel, int sound, int loops);
  /// Plays a sound fading in over @p milliseconds. The channel used, or -1.
  int ChannelFadeIn(int channel, int sound, int loops, int milliseconds);
  /// Stops the channel (-1: every channel).
  void ChannelStop(int channel);
  /// Pauses the channel (-1: every channel).
  void ChannelPause(int channel);
  /// Resumes the channel (-1: every channel).
  void ChannelResume(int channel);
  /// 1 when the channel is paused (for -1: the number of paused channels).
  int ChannelIsPaused(int channel);
  /// Fades the channel out over @p milliseconds; the number of channels fading.
  int ChannelFadeOut(int channel, int milliseconds);
  /// Sets the channel's volume, 0 to 128 (-1: every channel).
  void ChannelVolume(int channel, int volume);
  /// Sets a sound's own volume, 0 to 128.
  void SoundVolume(int sound, int volume);
  /// 1 when the channel plays (for -1: the number of channels playing).
  int IsPlaying(int channel);

  /// Plays a piece of music, @p loops times (-1: for ever), stopping the one playing. 0
  /// playing, -1 on failure.
  int MusicPlay(int music, int loops);
  /// As MusicPlay, fading in over @p milliseconds. 0 playing, -1 on failure.
  int MusicFadeIn(int music, int loops, int milliseconds);
  /// Stops the music.
  void MusicStop();
  /// Pauses the music.
  void MusicPause();
  /// Resumes paused music.
  void MusicResume();
  /// Starts the music playing from its beginning again.
  void MusicRewind();
  /// 1 when the music is paused.
  int MusicIsPaused();
  /// Fades the music out over @p milliseconds; 1 fading, 0 not.
  int MusicFadeOut(int milliseconds);
  /// Sets the music volume, 0 to 128.
  void MusicVolume(int volume);
  /// 1 while music plays.
  int IsPlaying();

  /// 1 while the audio device is open through this interface, else 0.
  int IsSound;
  /// The audio interface's private record; not for games.
  scInternalSoundFX* IInternal;
};

/// The audio interface, created by Tessarix.Init, deleted by Tessarix.Quit; main thread only.
extern Tessarix_ISoundFX* ISoundFX;

#endif  // TESSARIX_SOUND_H
