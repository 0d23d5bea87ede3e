// 08_Sound.cpp - sound effects and music on the mixer: the audio device, a table of 256
// sounds (converted to the device format at load) and one of 32 music pieces (Ogg music
// streamed from its bytes, modules decoded one at a time when played), loaded from files
// or from "SND"/"MUS" package blocks; imports, exports and format reports.
//
// Depends on: 01_Main (Config), 02_LogSystem, 03_Packages (IStuffDPF), SDL_mixer 1.2 and
// its sample decoders, libvorbisfile (Ogg stream information).
// Build settings: none.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <vorbis/vorbisfile.h>

#include "internal/display_format.h"
#include "internal/little_endian.h"
#include "internal/main.h"
#include "internal/package_access.h"
#include "internal/sound.h"
#include "platform/platform.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"
#include "tessarix/sound.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::display::AddressForLog;
using MusicEntry = scInternalSoundFX::MusicEntry;

constexpr char kSoundBlockType[] = "SND";
constexpr char kMusicBlockType[] = "MUS";
constexpr char kShownNull[] = "(null)";

// The first four bytes of each recognised format, read as a little-endian number.
constexpr Uint32 Magic(const char (&text)[5]) {
  return static_cast<Uint32>(static_cast<Uint8>(text[0])) | static_cast<Uint32>(static_cast<Uint8>(text[1])) << 8 |
         static_cast<Uint32>(static_cast<Uint8>(text[2])) << 16 | static_cast<Uint32>(static_cast<Uint8>(text[3])) << 24;
}
constexpr Uint32 kMagicRiff = Magic("RIFF");
constexpr Uint32 kMagicWave = Magic("WAVE");
constexpr Uint32 kMagicForm = Magic("FORM");
constexpr Uint32 kMagicOgg = Magic("OggS");
constexpr Uint32 kMagicCreative = Magic("Crea");

// Module headers: what MusicInfo reads at the start and where the S3M mark sits.
constexpr int kModuleHeadLength = 38;
constexpr char kItMark[] = "IMPM";
constexpr char kXmMark[] = "Extended Module";
constexpr char kS3mMark[] = "SCRM";
constexpr int kS3mMarkOffset = 44;
constexpr int kMarkLength = 4;

// Messages, one per text; the level sits beside each call.
constexpr char kMaxSounds[] = " \xB7 [ISoundFX] Info: maximum number of loaded sounds reached %d\n";
constexpr char kMaxMusic[] = " \xB7 [ISoundFX] Info: maximum number of loaded music reached %d\n";
constexpr char kSoundFileNotFound[] = " \xB7 [ISoundFX->SoundLoad('%s')] Error: sound not found.\n";
constexpr char kSoundBlockNotFound[] = " \xB7 [ISoundFX->SoundLoad('%s','%s')] Error: sound not found.\n";
constexpr char kSoundReaderFailed[] = " \xB7 [ISoundFX->SoundLoad('%s','%s')] Error: loading from RWops failed (%s).\n";
constexpr char kSoundBlockUnknown[] = " \xB7 [ISoundFX->SoundLoad('%s','%s')] Error: sound format unknown.\n";
constexpr char kMusicFileNotFound[] = " \xB7 [ISoundFX->MusicLoad('%s')] Error: music not found.\n";
constexpr char kMusicFileUnknown[] = " \xB7 [ISoundFX->MusicLoad('%s')] Error: music format unknown ('%s').\n";
constexpr char kMusicBlockNotFound[] = " \xB7 [ISoundFX->MusicLoad('%s','%s')] Error: music not found.\n";
constexpr char kMusicBlockUnknown[] = " \xB7 [ISoundFX->MusicLoad('%s','%s')] Error: music format unknown ('%s').\n";
constexpr char kSoundInfoNotFound[] = " \xB7 [ISoundFX->SoundInfo('%s','%s',0x%x] Error: sound not found.\n";
constexpr char kSoundInfoLoadFailed[] = " \xB7 [ISoundFX->SoundInfo('%s','%s',0x%x] Error: sound load failed.\n";
constexpr char kSoundInfoDamaged[] =
    " \xB7 [ISoundFX->SoundInfo('%s','%s',0x%x] Error: the sound data are damaged.\n";
constexpr char kSoundInfoUnknown[] = " \xB7 [ISoundFX->SoundInfo('%s','%s',0x%x] Error: sound format unknown.\n";
constexpr char kMusicInfoNotFound[] = " \xB7 [ISoundFX->MusicInfo('%s','%s',0x%x)] Error: music not found.\n";
constexpr char kMusicInfoLoadFailed[] = " \xB7 [ISoundFX->MusicInfo('%s','%s',0x%x)] Error: music load failed.\n";
constexpr char kSoundImportNotFound[] = " \xB7 [ISoundFX->SoundImport('%s','%s','%s'] Error: sound not found.\n";
constexpr char kMusicImportNotFound[] = " \xB7 [ISoundFX->MusicImport('%s','%s','%s')] Error: music not found.\n";
constexpr char kExportNotFound[] = " \xB7 [ISoundFX->Export('%s','%s',%d,'%s')] Error: sound block not found.\n";
constexpr char kExportUnsafeName[] =
    " \xB7 [ISoundFX->Export('%s','%s',%d,'%s')] Error: the block name is not a plain file name to write.\n";
constexpr char kExportWriteFailed[] =
    " \xB7 [ISoundFX->Export('%s','%s',%d,'%s')] Error: the output file could not be written.\n";
constexpr char kLeftSounds[] = " \xB7 [ISoundFX] Warning! your application has left %d sounds without deleting.";
constexpr char kLeftMusic[] = " \xB7 [ISoundFX] Warning! your application has left %d music without deleting.";

// ---- Internal helpers ----------------------------------------------------

// A text for a "%s" of a message, also when the caller passed none.
const char* Shown(const char* text) { return text ? text : kShownNull; }

// Bytes of a whole file in a buffer released with std::free.
struct FileBytes {
  enum Result { kRead, kMissing, kFailed };
  Result result = kFailed;
  Uint8* bytes = nullptr;
  Uint32 length = 0;
};

// Reads a whole file; kMissing when it cannot be opened, kFailed when it cannot be read.
FileBytes ReadWholeFile(const char* path) {
  FileBytes file;
  const int descriptor = path ? tsx::platform::OpenReadOnly(path) : -1;
  if (descriptor < 0) {
    file.result = FileBytes::kMissing;
    return file;
  }
  const long long length = tsx::platform::FileLength(descriptor);
  if (length >= 0 && length <= static_cast<long long>(UINT32_MAX)) {
    // One spare byte, so an empty file still has a buffer.
    file.bytes = static_cast<Uint8*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (file.bytes && tsx::platform::ReadAt(descriptor, 0, file.bytes, static_cast<std::size_t>(length)) == length) {
      file.length = static_cast<Uint32>(length);
      file.result = FileBytes::kRead;
    } else {
      std::free(file.bytes);
      file.bytes = nullptr;
    }
  }
  tsx::platform::CloseFile(descriptor);
  return file;
}

// Reads a block out of an open package into a buffer the caller releases with std::free;
// false when the manager cannot.
bool TakeBlock(int handle, const char* type, const char* name, Uint8** bytes, Uint32* length) {
  DPF_BlockData block;
  std::memset(&block, 0, sizeof block);
  if (!IStuffDPF || !name || IStuffDPF->LoadBlock(handle, type, name, &block) == 0 || !block.data) {
    std::free(block.data);
    return false;
  }
  *bytes = reinterpret_cast<Uint8*>(block.data);
  *length = block.size;
  return true;
}

// Opens a package for reading; a handle of 0 when there is no manager or no name.
int OpenForReading(const char* package) { return IStuffDPF && package ? IStuffDPF->Open(package) : 0; }

// True when that many bytes at the start of data spell the mark.
bool StartsWith(const Uint8* data, std::size_t length, const char* mark, std::size_t markLength) {
  return length >= markLength && std::memcmp(data, mark, markLength) == 0;
}

// The sound of a handle, or null for an out-of-range handle or a free entry.
Mix_Chunk* SoundAt(const scInternalSoundFX& sound, int handle) {
  return handle >= 0 && handle < scInternalSoundFX::kMaxSounds ? sound.sounds[handle] : nullptr;
}

// The music entry of a handle, or null for an out-of-range handle or a free entry.
MusicEntry* MusicAt(scInternalSoundFX& sound, int handle) {
  if (handle < 0 || handle >= scInternalSoundFX::kMaxMusic) return nullptr;
  MusicEntry& entry = sound.music[handle];
  return entry.inUse ? &entry : nullptr;
}

// True for a channel the mixer has (or -1, every channel); the mixer does not check all
// of its channel arguments itself.
bool ChannelInRange(int channel) { return channel == -1 || (channel >= 0 && channel < Mix_AllocateChannels(-1)); }

// Stores a loaded sound in the free entry of lowest index at the configured volume; its
// handle, or -1 (the sound released) when the table is full.
int RegisterSound(scInternalSoundFX& sound, Mix_Chunk* chunk) {
  for (int handle = 0; handle < scInternalSoundFX::kMaxSounds; ++handle) {
    if (sound.sounds[handle]) continue;
    sound.sounds[handle] = chunk;
    Mix_VolumeChunk(chunk, Tessarix.Config.AudioSoundVol);
    return handle;
  }
  ILogSystem.Msg(2, kMaxSounds, scInternalSoundFX::kMaxSounds);
  Mix_FreeChunk(chunk);
  return -1;
}

// True when music data start like what the mixer's other players read (MP3, MIDI, WAVE,
// AIFF, FLAC): music is Ogg Vorbis or a module, and the MP3 player writes past its buffers
// on devices of 88.2 kHz and more. Sets the reason as the media layer's error.
bool IsOtherMusic(const Uint8* bytes, Uint32 length) {
  constexpr Uint8 kFrameSync = 0xFF, kFrameSyncBits = 0xE0;
  static const char* const kMarks[] = {"ID3", "MThd", "RIFF", "FORM", "fLaC"};
  bool other = length >= 2 && bytes[0] == kFrameSync && (bytes[1] & kFrameSyncBits) == kFrameSyncBits;
  for (const char* mark : kMarks) other = other || StartsWith(bytes, length, mark, std::strlen(mark));
  if (other) SDL_SetError("music is Ogg Vorbis or a module");
  return other;
}

// Stores encoded music in the free entry of lowest index; its handle, or -1. On success
// the entry owns the bytes; on failure they stay the caller's.
int RegisterMusic(scInternalSoundFX& sound, Uint8* bytes, Uint32 length) {
  int handle = 0;
  while (handle < scInternalSoundFX::kMaxMusic && sound.music[handle].inUse) ++handle;
  if (handle == scInternalSoundFX::kMaxMusic) {
    ILogSystem.Msg(2, kMaxMusic, scInternalSoundFX::kMaxMusic);
    return -1;
  }
  if (!bytes || length == 0 || length > static_cast<Uint32>(INT_MAX) || IsOtherMusic(bytes, length)) return -1;
  SDL_RWops* reader = SDL_RWFromConstMem(bytes, static_cast<int>(length));
  if (!reader) return -1;

  MusicEntry& entry = sound.music[handle];
  if (length >= kMarkLength && tsx::le::Get32(bytes) == kMagicOgg) {
    // Ogg music is opened now and streams from the entry's bytes while it plays; data the
    // Ogg player refuses make no entry.
    Mix_Music* music = Mix_LoadMUS_RW(reader);
    if (!music) {
      SDL_FreeRW(reader);
      return -1;
    }
    entry.kind = scInternalSoundFX::kStreamed;
    entry.music = music;
  } else {
    entry.kind = scInternalSoundFX::kModule;
    entry.music = nullptr;
  }
  entry.prepared = 0;
  entry.reader = reader;
  entry.bytes = bytes;
  entry.length = length;
  entry.inUse = 1;
  return handle;
}

// Drops the decoded form of a module; its bytes stay for the next play.
void UnprepareModule(MusicEntry& entry) {
  if (entry.kind != scInternalSoundFX::kModule || !entry.prepared) return;
  Mix_FreeMusic(entry.music);
  entry.music = nullptr;
  entry.prepared = 0;
}

// Makes a music entry playable: a module is decoded from its bytes, after every other
// decoded module has been dropped.
void PrepareMusic(scInternalSoundFX& sound, MusicEntry& entry) {
  if (entry.kind != scInternalSoundFX::kModule) return;
  for (MusicEntry& other : sound.music) {
    if (&other != &entry && other.inUse) UnprepareModule(other);
  }
  if (entry.music) return;
  SDL_RWseek(entry.reader, 0, RW_SEEK_SET);
  entry.music = Mix_LoadMUS_RW(entry.reader);
  entry.prepared = entry.music ? 1 : 0;
}

// Frees a music entry with its playable object, reader and bytes, and empties it.
void ReleaseMusic(MusicEntry& entry) {
  if (entry.music) Mix_FreeMusic(entry.music);
  if (entry.reader) SDL_FreeRW(entry.reader);
  std::free(entry.bytes);
  entry = MusicEntry();
}

// The bytes SoundInfo and MusicInfo look at: a package block or a file, behind a reader.
class InfoSource {
 public:
  enum Result { kReady, kNoPackage, kNotFound, kLoadFailed };

  InfoSource() = default;
  ~InfoSource() {
    if (reader_) SDL_RWclose(reader_);
  }
  InfoSource(const InfoSource&) = delete;
  InfoSource& operator=(const InfoSource&) = delete;

  // Opens the block of that type and name in a package, or with no package the file `name`.
  Result Open(const char* package, const char* type, const char* name) {
    if (!name) return kLoadFailed;
    if (!package) {
      reader_ = SDL_RWFromFile(name, "rb");
      if (!reader_) return kLoadFailed;
      const int length = SDL_RWseek(reader_, 0, RW_SEEK_END);
      SDL_RWseek(reader_, 0, RW_SEEK_SET);
      size_ = length > 0 ? static_cast<Uint32>(length) : 0;
      return kReady;
    }
    {
      tsx::package::OpenPackage handle(OpenForReading(package));
      if (!handle.Ok()) return kNoPackage;
      if (!block_.Load(handle, type, name)) return kNotFound;
    }
    if (block_.Size() > static_cast<std::size_t>(INT_MAX)) return kLoadFailed;
    size_ = static_cast<Uint32>(block_.Size());
    reader_ = SDL_RWFromConstMem(block_.Data(), static_cast<int>(block_.Size()));
    return reader_ ? kReady : kLoadFailed;
  }

  // Reads up to `length` bytes at an offset into `out` (the rest zeroed); the count read.
  std::size_t ReadAt(int offset, Uint8* out, std::size_t length) {
    std::memset(out, 0, length);
    SDL_RWseek(reader_, offset, RW_SEEK_SET);
    const int got = SDL_RWread(reader_, out, 1, static_cast<int>(length));
    SDL_RWseek(reader_, 0, RW_SEEK_SET);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

  SDL_RWops* Reader() const { return reader_; }
  Uint32 Size() const { return size_; }

 private:
  tsx::package::LoadedBlock block_;
  SDL_RWops* reader_ = nullptr;
  Uint32 size_ = 0;
};

// Copies a format name into the report.
void SetType(sAudioType* info, const char* type) {
  std::memset(info->type, 0, sizeof info->type);
  std::memcpy(info->type, type, std::min(std::strlen(type), sizeof info->type - 1));
}

// The big-endian 16- and 32-bit values of AIFF fields.
Uint32 BigEndian16(const Uint8* in) { return Uint32(in[0]) << 8 | in[1]; }
Uint32 BigEndian32(const Uint8* in) { return Uint32(in[0]) << 24 | Uint32(in[1]) << 16 | Uint32(in[2]) << 8 | in[3]; }

// The mixer's AIFF reader follows chunk lengths wherever they point, backwards too, and
// trusts the frame count of the "COMM" chunk: a damaged file can keep it busy for good.
// True when the data does not start "FORM", or when every chunk lies inside the data and the
// sound data of "SSND" holds the frames "COMM" announces. The reader is left at the start.
bool IsSafeForAiffReader(SDL_RWops* reader) {
  constexpr Uint32 kFormHeader = 12, kChunkHeader = 8, kCommFields = 8, kSsndFields = 8;
  const int end = SDL_RWseek(reader, 0, RW_SEEK_END);
  Uint8 bytes[kFormHeader] = {};
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  const bool headRead = end >= 0 && SDL_RWread(reader, bytes, 1, kFormHeader) == static_cast<int>(kFormHeader);
  if (!headRead || tsx::le::Get32(bytes) != kMagicForm) {
    SDL_RWseek(reader, 0, RW_SEEK_SET);
    return true;
  }
  const Uint32 size = static_cast<Uint32>(end);
  std::uint64_t announced = 0, available = 0;
  bool haveComm = false, haveSsnd = false, whole = true;
  for (Uint32 offset = kFormHeader; whole && size - offset >= kChunkHeader;) {
    Uint8 chunk[kChunkHeader + kCommFields] = {};
    SDL_RWseek(reader, static_cast<int>(offset), RW_SEEK_SET);
    SDL_RWread(reader, chunk, 1, sizeof chunk);
    const Uint32 length = BigEndian32(chunk + 4);
    if (length > size - offset - kChunkHeader) {
      whole = false;
    } else if (std::memcmp(chunk, "COMM", 4) == 0 && length >= kCommFields) {
      const Uint32 channels = BigEndian16(chunk + 8), frames = BigEndian32(chunk + 10), bits = BigEndian16(chunk + 14);
      announced = std::uint64_t(channels) * frames * ((bits + 7) / 8);
      haveComm = true;
    } else if (std::memcmp(chunk, "SSND", 4) == 0 && length >= kSsndFields) {
      available = length - kSsndFields;
      haveSsnd = true;
    }
    offset += kChunkHeader + length + (length & 1);
    if (offset > size) break;
  }
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  return whole && haveComm && haveSsnd && announced <= available;
}

// Fills `out` with up to `length` bytes at an offset of a reader (the rest zeroed); the
// count read.
std::size_t PeekAt(SDL_RWops* reader, Uint32 offset, Uint8* out, std::size_t length) {
  std::memset(out, 0, length);
  SDL_RWseek(reader, static_cast<int>(offset), RW_SEEK_SET);
  const int got = SDL_RWread(reader, out, 1, static_cast<int>(length));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// The WAVE reader allocates every chunk it reads by its length field, before it reads it,
// and its ADPCM decoders size their output by the samples per block "fmt " announces: a
// damaged file asks for gigabytes. True when the data does not start as a WAVE file (the
// reader refuses it after its first words), or when the chunks it reads up to "data" lie
// inside the data, "fmt " comes first (after "fact" and "LIST" chunks, which it skips) and
// the decoded samples cannot outgrow the stored ones by more than ADPCM does. The reader is
// left at the start.
bool IsSafeForWaveReader(SDL_RWops* reader) {
  constexpr Uint32 kRiffHeader = 12, kChunkHeader = 8, kFmtFields = 16, kAdpcmFields = 20;
  constexpr Uint16 kMsAdpcm = 2, kImaAdpcm = 0x11;
  constexpr std::uint64_t kMostGrowth = 8;  // 4-bit ADPCM gives 4 bytes for every one stored
  const int end = SDL_RWseek(reader, 0, RW_SEEK_END);
  Uint8 head[kRiffHeader];
  const std::size_t got = end >= 0 ? PeekAt(reader, 0, head, sizeof head) : 0;
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  const Uint32 magic = tsx::le::Get32(head);
  Uint32 offset = 0;
  if (magic != kMagicRiff && magic != kMagicWave) return true;
  if (got >= kChunkHeader && tsx::le::Get32(head + 4) == kMagicWave)  // a "WAVE" in the length's place
    offset = kChunkHeader;
  else if (got == kRiffHeader && magic == kMagicRiff && tsx::le::Get32(head + 8) == kMagicWave)
    offset = kRiffHeader;
  else
    return true;
  const Uint32 size = static_cast<Uint32>(end);
  Uint8 format[kChunkHeader + kAdpcmFields] = {};
  bool haveFormat = false, whole = false;
  while (size - offset >= kChunkHeader) {
    Uint8 chunk[kChunkHeader + kAdpcmFields];
    PeekAt(reader, offset, chunk, sizeof chunk);
    const Uint32 id = tsx::le::Get32(chunk), length = tsx::le::Get32(chunk + 4);
    if (length > size - offset - kChunkHeader) break;
    if (!haveFormat && id != Magic("fact") && id != Magic("LIST")) {
      if (id != Magic("fmt ") || length < kFmtFields) break;
      std::memcpy(format, chunk, sizeof format);
      haveFormat = true;
    } else if (haveFormat && id == Magic("data")) {
      const Uint16 encoding = tsx::le::Get16(format + 8), channels = tsx::le::Get16(format + 10);
      const Uint16 blockAlign = tsx::le::Get16(format + 20), samplesPerBlock = tsx::le::Get16(format + 26);
      std::uint64_t decoded = length;
      if (encoding == kMsAdpcm || encoding == kImaAdpcm) {
        if (tsx::le::Get32(format + 4) < kAdpcmFields || blockAlign == 0) break;
        decoded = (std::uint64_t{length} / blockAlign + 1) * samplesPerBlock * channels * 2;
      }
      whole = channels > 0 && decoded <= kMostGrowth * length + kChunkHeader * kAdpcmFields;
      break;
    }
    offset += kChunkHeader + length;
  }
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  return whole;
}

// The mixer's VOC reader allocates each block's samples by its length field less the
// block's own fields, which wraps to 4 GB on a block too short to hold them; a silence
// block of four bytes asks for up to 64 kB; it learns the sample size from the first data
// block and divides by it; it reads a marker block as longer than its length says; after a
// terminator it reads on unless a second one follows, writing the samples of any further
// block past the end of its buffer; and a sample block with no samples makes it read the
// next block's samples into space it never allocated. True when the data do not start as a
// voice file, or when every block lies inside the data and holds its own fields (silence
// and extended blocks exactly theirs), no sample block is empty, there is no marker, there
// is a data block and no samples come before it, the end of the data or a second
// terminator follows the first, and all blocks together decode to no more than sixteen
// times the data and a megabyte. The reader is left at the start.
bool IsSafeForVocReader(SDL_RWops* reader) {
  constexpr Uint32 kFileHeader = 26, kFirstBlockField = 20, kBlockHeader = 4;
  constexpr Uint8 kEnd = 0, kData = 1, kContinuation = 2, kSilence = 3, kMarker = 4, kExtended = 8, kData16 = 9;
  constexpr Uint32 kDataFields = 2, kSilenceFields = 3, kExtendedFields = 4, kData16Fields = 12;
  constexpr std::uint64_t kMostGrowth = 16, kMostExtra = 1 << 20;
  static const char kMark[] = "Creative Voice File\x1A";
  const int end = SDL_RWseek(reader, 0, RW_SEEK_END);
  Uint8 head[kFileHeader];
  const std::size_t got = end >= 0 ? PeekAt(reader, 0, head, sizeof head) : 0;
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  if (got < kFileHeader || std::memcmp(head, kMark, sizeof kMark - 1) != 0) return true;
  const Uint32 size = static_cast<Uint32>(end);
  std::uint64_t decoded = 0;
  bool whole = true, sawData = false;
  for (Uint32 offset = tsx::le::Get16(head + kFirstBlockField); whole && offset < size;) {
    Uint8 block[kBlockHeader + kSilenceFields];
    PeekAt(reader, offset, block, sizeof block);
    if (block[0] == kEnd) {  // one byte; the reader goes on after it unless another follows
      whole = block[1] == kEnd;
      break;
    }
    const Uint32 length = block[1] | Uint32(block[2]) << 8 | Uint32(block[3]) << 16;
    Uint32 fields = 0;
    std::uint64_t samples = 0;
    switch (block[0]) {
      case kData: fields = kDataFields; samples = length - std::min(length, fields); break;
      case kContinuation: samples = length; break;
      case kSilence: fields = kSilenceFields; samples = tsx::le::Get16(block + kBlockHeader) + 1u; break;
      case kExtended: fields = kExtendedFields; break;
      case kData16: fields = kData16Fields; samples = length - std::min(length, fields); break;
      default: break;
    }
    const bool isData = block[0] == kData || block[0] == kData16;
    const bool fixedFields = block[0] == kSilence || block[0] == kExtended;  // read as exactly that many
    const bool emptySamples = (isData || block[0] == kContinuation) && samples == 0;
    whole = size - offset >= kBlockHeader && length <= size - offset - kBlockHeader && length >= fields &&
            !(fixedFields && length != fields) && block[0] != kMarker && (isData || sawData || samples == 0) &&
            !emptySamples;
    sawData = sawData || isData;
    decoded += samples;
    offset += kBlockHeader + length;
  }
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  return whole && sawData && decoded <= kMostGrowth * size + kMostExtra;
}

// What decoding a sound to learn its format gave.
enum class Decoding { kUnknownFormat, kDamaged, kFailed, kDone };

// Samples a decoder handed out (released with free()).
struct SamplesFree {
  void operator()(Uint8* samples) const { std::free(samples); }
};
using Samples = std::unique_ptr<Uint8, SamplesFree>;

// A whole decoded sound: what decoding gave, the format it found and its samples.
struct DecodedSound {
  Decoding result = Decoding::kFailed;
  sAudioType format{};
  Samples samples;
  Uint32 length = 0;
};

// Decodes a whole sound by its first bytes, by the decoder the mixer itself would pick;
// data that decoder cannot read without harm are refused as damaged first.
DecodedSound DecodeSound(SDL_RWops* reader, Uint32 magic) {
  DecodedSound sound;
  if (!IsSafeForWaveReader(reader) || !IsSafeForAiffReader(reader) || !IsSafeForVocReader(reader)) {
    sound.result = Decoding::kDamaged;
    return sound;
  }
  SDL_AudioSpec spec;
  std::memset(&spec, 0, sizeof spec);
  Uint8* samples = nullptr;
  const char* type = nullptr;
  SDL_AudioSpec* decoded = nullptr;
  if (magic == kMagicRiff || magic == kMagicWave) {
    type = "WAV";
    decoded = SDL_LoadWAV_RW(reader, 0, &spec, &samples, &sound.length);
  } else if (magic == kMagicForm) {
    type = "AIFF";
    decoded = Mix_LoadAIFF_RW(reader, 0, &spec, &samples, &sound.length);
  } else if (magic == kMagicOgg) {
    type = "OGG";
    decoded = Mix_LoadOGG_RW(reader, 0, &spec, &samples, &sound.length);
  } else if (magic == kMagicCreative) {
    type = "VOC";
    decoded = Mix_LoadVOC_RW(reader, 0, &spec, &samples, &sound.length);
  } else {
    sound.result = Decoding::kUnknownFormat;
    return sound;
  }
  sound.samples.reset(samples);
  if (!decoded) return sound;
  SetType(&sound.format, type);
  sound.format.channels = spec.channels;
  sound.format.format = spec.format;
  sound.format.freq = static_cast<Uint32>(spec.freq);
  sound.result = Decoding::kDone;
  return sound;
}

// How many filters the media layer's converter chains to turn sound of one format into
// another: byte order, sign, sample size, one per halving or doubling of the channels and
// of the rate, and a last one for the rest of the rate.
int ConverterFilters(const sAudioType& from, int toRate, Uint16 toFormat, int toChannels) {
  constexpr Uint16 kByteOrderBit = 0x1000, kSignBit = 0x8000, kSizeBits = 0xFF;
  constexpr std::uint64_t kRateUnit = 100;
  int filters = 0;
  if ((from.format & kByteOrderBit) != (toFormat & kByteOrderBit) && (from.format & kSizeBits) != 8) ++filters;
  if ((from.format & kSignBit) != (toFormat & kSignBit)) ++filters;
  if ((from.format & kSizeBits) != (toFormat & kSizeBits)) ++filters;
  int channels = from.channels;
  if (channels == 6 && (toChannels == 2 || toChannels == 4)) {
    ++filters;
    channels = toChannels;
  }
  for (; channels > 0 && channels * 2 <= toChannels; channels *= 2) ++filters;
  for (; channels % 2 == 0 && channels / 2 >= toChannels && channels > 0; channels /= 2) ++filters;
  std::uint64_t low = std::min<std::uint64_t>(from.freq, static_cast<std::uint64_t>(toRate));
  const std::uint64_t high = std::max<std::uint64_t>(from.freq, static_cast<std::uint64_t>(toRate));
  if (low == 0) return INT_MAX;  // the converter would double a rate of 0 for ever
  if (low / kRateUnit != high / kRateUnit) {
    for (; low * 2 / kRateUnit <= high / kRateUnit; low *= 2) ++filters;
    if (low / kRateUnit != high / kRateUnit) ++filters;
  }
  return filters;
}

// The converter keeps its filters in a fixed table of ten, the last one for the end mark,
// and runs past it on a sound far from the device's format (a rate or a channel count far
// off), jumping to garbage; its surround filters (to 4 and 6 channels) treat 8-bit samples
// as 16-bit ones and write outside the sound. True when the sound converts to the device's
// format within eight filters and without those, or needs no device.
bool ConvertsSafely(const sAudioType& format) {
  constexpr int kMostFilters = 8;
  constexpr Uint16 kSizeBits = 0xFF;
  int rate = 0, channels = 0;
  Uint16 deviceFormat = 0;
  if (!Mix_QuerySpec(&rate, &deviceFormat, &channels)) return true;
  const bool eightBitSurround = (deviceFormat & kSizeBits) == 8 && (channels == 4 || channels == 6) &&
                                format.channels != channels;
  return format.channels > 0 && !eightBitSurround &&
         ConverterFilters(format, rate, deviceFormat, channels) <= kMostFilters;
}

// A mixer chunk of decoded samples converted to the device's format, as the mixer's own
// loader builds one (so Mix_FreeChunk releases it); null when the conversion fails.
Mix_Chunk* ChunkOf(DecodedSound sound) {
  int rate = 0, channels = 0;
  Uint16 deviceFormat = 0;
  SDL_AudioCVT converter;
  if (!Mix_QuerySpec(&rate, &deviceFormat, &channels) ||
      SDL_BuildAudioCVT(&converter, sound.format.format, sound.format.channels, static_cast<int>(sound.format.freq),
                        deviceFormat, static_cast<Uint8>(channels), rate) < 0)
    return nullptr;
  const std::uint64_t room = std::uint64_t{sound.length} * static_cast<std::uint64_t>(std::max(converter.len_mult, 1));
  if (room > static_cast<std::uint64_t>(INT_MAX)) return nullptr;
  auto* grown = static_cast<Uint8*>(std::realloc(sound.samples.get(), std::max<std::size_t>(room, 1)));
  if (!grown) return nullptr;
  sound.samples.release();
  sound.samples.reset(grown);
  converter.buf = grown;
  converter.len = static_cast<int>(sound.length);
  if (SDL_ConvertAudio(&converter) < 0) return nullptr;
  auto* chunk = static_cast<Mix_Chunk*>(std::malloc(sizeof(Mix_Chunk)));
  if (!chunk) return nullptr;
  chunk->allocated = 1;
  chunk->abuf = sound.samples.release();
  chunk->alen = static_cast<Uint32>(converter.len_cvt);
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

// Decodes a sound and converts it to the device format, closing the reader; null when it
// cannot. What the decoders or the converter cannot take without harm is refused first.
Mix_Chunk* LoadChunk(SDL_RWops* reader) {
  if (!reader) return nullptr;
  Uint8 head[kMarkLength];
  PeekAt(reader, 0, head, sizeof head);
  SDL_RWseek(reader, 0, RW_SEEK_SET);
  DecodedSound sound = DecodeSound(reader, tsx::le::Get32(head));
  SDL_RWclose(reader);
  if (sound.result != Decoding::kDone || !ConvertsSafely(sound.format)) return nullptr;
  return ChunkOf(std::move(sound));
}

// vorbisfile's reading callbacks over an SDL reader.
size_t VorbisRead(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0 || count > static_cast<size_t>(INT_MAX)) return 0;
  const int got = SDL_RWread(static_cast<SDL_RWops*>(source), buffer, static_cast<int>(size), static_cast<int>(count));
  return got > 0 ? static_cast<size_t>(got) : 0;
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  if (offset < INT_MIN || offset > INT_MAX) return -1;
  return SDL_RWseek(static_cast<SDL_RWops*>(source), static_cast<int>(offset), whence) < 0 ? -1 : 0;
}
long VorbisTell(void* source) { return SDL_RWtell(static_cast<SDL_RWops*>(source)); }

// Reads the channels, nominal bit rate and sample rate of an Ogg Vorbis stream; false
// when the Ogg player cannot open it.
bool ReadOggMusicFormat(SDL_RWops* reader, sAudioType* info) {
  const ov_callbacks callbacks = {VorbisRead, VorbisSeek, nullptr, VorbisTell};
  OggVorbis_File stream;
  if (ov_open_callbacks(reader, &stream, nullptr, 0, callbacks) != 0) return false;
  const vorbis_info* vorbis = ov_info(&stream, -1);
  if (vorbis) {
    info->channels = static_cast<Uint8>(vorbis->channels);
    info->format = static_cast<Uint16>(vorbis->bitrate_nominal / 1000);
    info->freq = static_cast<Uint32>(vorbis->rate);
    SetType(info, "OGG");
  }
  ov_clear(&stream);
  return vorbis != nullptr;
}

// Names a module by its header: IT, XM, S3M, or MOD for anything else.
void ReadModuleFormat(InfoSource& source, sAudioType* info) {
  Uint8 head[kModuleHeadLength];
  const std::size_t got = source.ReadAt(0, head, sizeof head);
  Uint8 mark[kMarkLength];
  const std::size_t markGot = source.ReadAt(kS3mMarkOffset, mark, sizeof mark);
  if (StartsWith(head, got, kItMark, kMarkLength)) SetType(info, "IT");
  else if (StartsWith(head, got, kXmMark, sizeof kXmMark - 1)) SetType(info, "XM");
  else if (StartsWith(mark, markGot, kS3mMark, kMarkLength)) SetType(info, "S3M");
  else SetType(info, "MOD");
  info->channels = 0;
  info->format = 0;
  info->freq = 0;
}

// Adds a whole file to a package (created when missing) as a block of that type and
// storage method; 1 when the manager stored it, else 0. `notFound` is logged (level 2)
// with the file, block and package names when the file cannot be opened.
unsigned char ImportFile(const char* package, const char* name, const char* file, const char* type, Uint8 method,
                         const char* notFound) {
  tsx::package::OpenPackage handle(tsx::package::OpenOrCreate(package));
  if (!handle.Ok() || !name) return 0;
  FileBytes source = ReadWholeFile(file);
  if (source.result == FileBytes::kMissing) {
    ILogSystem.Msg(2, notFound, Shown(file), name, package);
    return 0;
  }
  if (source.result != FileBytes::kRead) return 0;
  DPF_BlockData block;
  std::memset(&block, 0, sizeof block);
  int added = 0;
  if (std::strlen(name) < sizeof block.name) {
    std::strcpy(block.name, name);
    std::strcpy(block.type, type);
    block.storedmethod = method;
    block.size = source.length;
    block.data = reinterpret_cast<char*>(source.bytes);
    added = IStuffDPF->AddData(handle, &block);
  }
  std::free(source.bytes);
  return added != 0 ? 1 : 0;
}

// True when a block name can be used as the name of a file in the working directory:
// not empty, no directory part, no parent reference.
bool IsPlainFileName(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

// Writes bytes to a file, created or truncated; true when every byte was written.
bool WriteWholeFile(const char* path, const Uint8* bytes, std::size_t length) {
  const int descriptor = tsx::platform::CreateReadWrite(path);
  if (descriptor < 0) return false;
  const bool written = tsx::platform::WriteAt(descriptor, 0, bytes, length);
  return tsx::platform::CloseFile(descriptor) == 0 && written;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the interface with both tables empty and the device closed.
Tessarix_ISoundFX::Tessarix_ISoundFX() : IsSound(0), IInternal(new scInternalSoundFX) {
  ILogSystem.Msg(5, " \xB7 [ISoundFX] %s\n", tsx::text::kInterfaceCreated);
}

// Frees every sound and music left loaded, closes the device and says what was left.
Tessarix_ISoundFX::~Tessarix_ISoundFX() {
  int leftMusic = 0;
  for (MusicEntry& entry : IInternal->music) {
    if (!entry.inUse) continue;
    ReleaseMusic(entry);
    ++leftMusic;
  }
  int leftSounds = 0;
  for (Mix_Chunk*& chunk : IInternal->sounds) {
    if (!chunk) continue;
    Mix_FreeChunk(chunk);
    chunk = nullptr;
    ++leftSounds;
  }
  Quit();
  if (leftSounds) ILogSystem.Msg(0, kLeftSounds, leftSounds);
  if (leftMusic) ILogSystem.Msg(0, kLeftMusic, leftMusic);
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [ISoundFX] %s\n", tsx::text::kInterfaceDeleted);
}

// Leaves the audio off.
void Tessarix_ISoundFX::NoInit() { IsSound = 0; }

// Opens the device from the engine configuration; 1 on success, 0 when audio is disabled
// there or the device cannot be opened.
unsigned char Tessarix_ISoundFX::Init() {
  const Tessarix_Main::sConfig& config = Tessarix.Config;
  if (!config.AudioEnable) return 0;
  if (!Init(config.AudioFreq, static_cast<unsigned short>(config.AudioFormat), config.AudioMode, config.AudioBuffer))
    return 0;
  Mix_VolumeMusic(config.AudioMusicVol);
  return 1;
}

// Opens the device with those values (closing it first when open); 1 on success, else 0.
// Unsigned 16-bit samples are opened as signed ones of the same byte order: the module
// player crashes closing a device of unsigned 16-bit samples.
unsigned char Tessarix_ISoundFX::Init(int frequency, unsigned short format, int channels, int bufferSamples) {
  constexpr unsigned short kSignBit = 0x8000, kSizeBits = 0xFF;
  if ((format & kSizeBits) == 16) format |= kSignBit;
  Quit();
  if (Mix_OpenAudio(frequency, format, channels, bufferSamples) < 0) return 0;
  IsSound = 1;
  return 1;
}

// Closes the device; loaded sounds and music stay for the next Init. Decoded modules are
// dropped first: their samples live in the module player, which closes with the device.
void Tessarix_ISoundFX::Quit() {
  if (!IsSound) return;
  for (MusicEntry& entry : IInternal->music) {
    if (entry.inUse) UnprepareModule(entry);
  }
  Mix_CloseAudio();
  IsSound = 0;
}

// 1 while the device is open through this interface.
int Tessarix_ISoundFX::Initialized() { return IsSound; }

// The opened device's rate, sample format and channels.
void Tessarix_ISoundFX::QuerySpec(int* frequency, unsigned short* format, int* channels) {
  Mix_QuerySpec(frequency, format, channels);
}

// Sets the number of mixing channels.
void Tessarix_ISoundFX::AllocateChannels(int count) {
  if (IsSound) Mix_AllocateChannels(count);
}

// Loads a WAV, AIFF, VOC or Ogg file as a sound; its handle or -1.
int Tessarix_ISoundFX::SoundLoad(const char* file) {
  if (!IsSound) return -1;
  SDL_RWops* reader = file ? SDL_RWFromFile(file, "rb") : nullptr;
  Mix_Chunk* chunk = LoadChunk(reader);
  if (!chunk) {
    ILogSystem.Msg(2, kSoundFileNotFound, Shown(file));
    return -1;
  }
  return RegisterSound(*IInternal, chunk);
}

// Loads the "SND" block of that name out of a package as a sound; its handle or -1.
int Tessarix_ISoundFX::SoundLoad(const char* package, const char* name) {
  if (!IsSound) return -1;
  tsx::package::LoadedBlock block;
  {
    tsx::package::OpenPackage handle(OpenForReading(package));
    if (!handle.Ok() || !name) return -1;
    if (!block.Load(handle, kSoundBlockType, name)) {
      ILogSystem.Msg(2, kSoundBlockNotFound, name, package);
      return -1;
    }
  }
  SDL_RWops* reader = block.Size() <= static_cast<std::size_t>(INT_MAX)
                          ? SDL_RWFromConstMem(block.Data(), static_cast<int>(block.Size()))
                          : nullptr;
  if (!reader) {
    ILogSystem.Msg(2, kSoundReaderFailed, package, name, SDL_GetError());
    return -1;
  }
  Mix_Chunk* chunk = LoadChunk(reader);
  if (!chunk) {
    ILogSystem.Msg(2, kSoundBlockUnknown, name, package);
    return -1;
  }
  return RegisterSound(*IInternal, chunk);
}

// Loads a music file (Ogg Vorbis or a module) whole; its handle or -1.
int Tessarix_ISoundFX::MusicLoad(const char* file) {
  if (!IsSound) return -1;
  FileBytes source = ReadWholeFile(file);
  if (source.result == FileBytes::kMissing) {
    ILogSystem.Msg(2, kMusicFileNotFound, Shown(file));
    return -1;
  }
  const int handle = RegisterMusic(*IInternal, source.bytes, source.length);
  if (handle < 0) {
    std::free(source.bytes);
    ILogSystem.Msg(2, kMusicFileUnknown, file, SDL_GetError());
  }
  return handle;
}

// Loads the "MUS" block of that name out of a package as music; its handle or -1.
int Tessarix_ISoundFX::MusicLoad(const char* package, const char* name) {
  if (!IsSound) return -1;
  Uint8* bytes = nullptr;
  Uint32 length = 0;
  {
    tsx::package::OpenPackage handle(OpenForReading(package));
    if (!handle.Ok() || !name) return -1;
    if (!TakeBlock(handle, kMusicBlockType, name, &bytes, &length)) {
      ILogSystem.Msg(2, kMusicBlockNotFound, package, name);
      return -1;
    }
  }
  const int music = RegisterMusic(*IInternal, bytes, length);
  if (music < 0) {
    std::free(bytes);
    ILogSystem.Msg(2, kMusicBlockUnknown, package, name, SDL_GetError());
  }
  return music;
}

// Frees a sound; out-of-range handles and free entries are ignored.
void Tessarix_ISoundFX::SoundFree(int sound) {
  Mix_Chunk* chunk = SoundAt(*IInternal, sound);
  if (!chunk) return;
  Mix_FreeChunk(chunk);
  IInternal->sounds[sound] = nullptr;
}

// Frees a music piece with its bytes; out-of-range handles and free entries are ignored.
void Tessarix_ISoundFX::MusicFree(int music) {
  if (MusicEntry* entry = MusicAt(*IInternal, music)) ReleaseMusic(*entry);
}

// Reports the format of a sound block (or, with no package, a sound file); 1 when filled.
unsigned char Tessarix_ISoundFX::SoundInfo(const char* package, const char* name, sAudioType* info) {
  if (!info) return 0;
  InfoSource source;
  switch (source.Open(package, kSoundBlockType, name)) {
    case InfoSource::kReady: break;
    case InfoSource::kNotFound:
      ILogSystem.Msg(2, kSoundInfoNotFound, Shown(name), Shown(package), AddressForLog(info));
      return 0;
    case InfoSource::kLoadFailed:
      ILogSystem.Msg(2, kSoundInfoLoadFailed, Shown(name), Shown(package), AddressForLog(info));
      return 0;
    default: return 0;
  }
  info->size = source.Size();
  Uint8 head[kMarkLength];
  source.ReadAt(0, head, sizeof head);
  DecodedSound sound = DecodeSound(source.Reader(), tsx::le::Get32(head));
  if (sound.result == Decoding::kDone) {
    const Uint32 size = info->size;
    *info = sound.format;
    info->size = size;
  }
  const Decoding decoded = sound.result;
  if (decoded == Decoding::kUnknownFormat)
    ILogSystem.Msg(2, kSoundInfoUnknown, Shown(name), Shown(package), AddressForLog(info));
  if (decoded == Decoding::kDamaged)
    ILogSystem.Msg(2, kSoundInfoDamaged, Shown(name), Shown(package), AddressForLog(info));
  return decoded == Decoding::kDone ? 1 : 0;
}

// Reports the format of a music block (or, with no package, a music file); 1 when filled.
unsigned char Tessarix_ISoundFX::MusicInfo(const char* package, const char* name, sAudioType* info) {
  if (!info) return 0;
  InfoSource source;
  switch (source.Open(package, kMusicBlockType, name)) {
    case InfoSource::kReady: break;
    case InfoSource::kNotFound:
      ILogSystem.Msg(2, kMusicInfoNotFound, Shown(name), Shown(package), AddressForLog(info));
      return 0;
    case InfoSource::kLoadFailed:
      ILogSystem.Msg(2, kMusicInfoLoadFailed, Shown(name), Shown(package), AddressForLog(info));
      return 0;
    default: return 0;
  }
  info->size = source.Size();
  Uint8 head[kMarkLength];
  source.ReadAt(0, head, sizeof head);
  if (tsx::le::Get32(head) == kMagicOgg) return ReadOggMusicFormat(source.Reader(), info) ? 1 : 0;
  ReadModuleFormat(source, info);
  return 1;
}

// Stores a sound file in a package as a scrambled "SND" block; 1 when stored.
unsigned char Tessarix_ISoundFX::SoundImport(const char* package, const char* name, const char* file) {
  return ImportFile(package, name, file, kSoundBlockType, TSX_DPF_METHOD_SCRAMBLED, kSoundImportNotFound);
}

// Stores a music file in a package as a "MUS" block, compressed for Ogg files (names
// ending in g), scrambled for modules; 1 when stored.
unsigned char Tessarix_ISoundFX::MusicImport(const char* package, const char* name, const char* file) {
  const std::size_t length = file ? std::strlen(file) : 0;
  const bool ogg = length > 0 && (file[length - 1] == 'g' || file[length - 1] == 'G');
  return ImportFile(package, name, file, kMusicBlockType, ogg ? TSX_DPF_METHOD_UCL : TSX_DPF_METHOD_SCRAMBLED,
                    kMusicImportNotFound);
}

// Writes a sound or music block out of a package to a file: the output name, or the block
// name with the reported type as extension; 1 when written.
unsigned char Tessarix_ISoundFX::Export(const char* package, const char* name, char music, const char* output) {
  if (!IsSound || !name) return 0;
  if (!output && !IsPlainFileName(name)) {
    ILogSystem.Msg(2, kExportUnsafeName, name, Shown(package), music, kShownNull);
    return 0;
  }
  tsx::package::LoadedBlock block;
  {
    tsx::package::OpenPackage handle(OpenForReading(package));
    if (!handle.Ok()) return 0;
    if (!block.Load(handle, music ? kMusicBlockType : kSoundBlockType, name)) {
      ILogSystem.Msg(2, kExportNotFound, name, package, music, Shown(output));
      return 0;
    }
  }
  char derived[TSX_DPF_NAME_SIZE + sizeof(sAudioType::type) + 1];
  if (!output) {
    sAudioType info;
    std::memset(&info, 0, sizeof info);
    const unsigned char known = music ? MusicInfo(package, name, &info) : SoundInfo(package, name, &info);
    std::snprintf(derived, sizeof derived, "%s.%s", name, known ? info.type : "");
    output = derived;
  }
  if (!WriteWholeFile(output, block.Data(), block.Size())) {
    ILogSystem.Msg(2, kExportWriteFailed, name, package, music, output);
    return 0;
  }
  return 1;
}

// Plays a sound on a channel (-1: the first free one), loops + 1 times (-1: for ever).
void Tessarix_ISoundFX::SoundPlay(int channel, int sound, int loops) {
  Mix_Chunk* chunk = SoundAt(*IInternal, sound);
  if (IsSound && chunk && ChannelInRange(channel)) Mix_PlayChannelTimed(channel, chunk, loops, -1);
}

// Plays a sound fading in over that many milliseconds; the channel used, or -1.
int Tessarix_ISoundFX::ChannelFadeIn(int channel, int sound, int loops, int milliseconds) {
  Mix_Chunk* chunk = SoundAt(*IInternal, sound);
  if (!IsSound || !chunk || !ChannelInRange(channel)) return -1;
  return Mix_FadeInChannelTimed(channel, chunk, loops, milliseconds, -1);
}

// Stops a channel (-1: all).
void Tessarix_ISoundFX::ChannelStop(int channel) {
  if (IsSound && ChannelInRange(channel)) Mix_HaltChannel(channel);
}

// Pauses a channel (-1: all).
void Tessarix_ISoundFX::ChannelPause(int channel) {
  if (IsSound && ChannelInRange(channel)) Mix_Pause(channel);
}

// Resumes a paused channel (-1: all).
void Tessarix_ISoundFX::ChannelResume(int channel) {
  if (IsSound && ChannelInRange(channel)) Mix_Resume(channel);
}

// 1 when the channel is paused (-1: how many are).
int Tessarix_ISoundFX::ChannelIsPaused(int channel) {
  return IsSound && ChannelInRange(channel) ? Mix_Paused(channel) : 0;
}

// Fades a channel out over that many milliseconds (-1: all); how many channels fade.
int Tessarix_ISoundFX::ChannelFadeOut(int channel, int milliseconds) {
  return IsSound && ChannelInRange(channel) ? Mix_FadeOutChannel(channel, milliseconds) : 0;
}

// Sets a channel's volume, 0 to 128 (-1: every channel).
void Tessarix_ISoundFX::ChannelVolume(int channel, int volume) {
  if (IsSound && ChannelInRange(channel)) Mix_Volume(channel, volume);
}

// Sets a sound's own volume, 0 to 128.
void Tessarix_ISoundFX::SoundVolume(int sound, int volume) {
  if (Mix_Chunk* chunk = SoundAt(*IInternal, sound)) Mix_VolumeChunk(chunk, volume);
}

// 1 when the channel plays (-1: how many do).
int Tessarix_ISoundFX::IsPlaying(int channel) {
  return IsSound && ChannelInRange(channel) ? Mix_Playing(channel) : 0;
}

// Plays a music piece loops times (-1: for ever); 0 on success, -1 on failure.
int Tessarix_ISoundFX::MusicPlay(int music, int loops) {
  MusicEntry* entry = MusicAt(*IInternal, music);
  if (!IsSound || !entry) return -1;
  PrepareMusic(*IInternal, *entry);
  return Mix_PlayMusic(entry->music, loops);
}

// Plays a music piece fading in over that many milliseconds; 0 on success, -1 on failure.
int Tessarix_ISoundFX::MusicFadeIn(int music, int loops, int milliseconds) {
  MusicEntry* entry = MusicAt(*IInternal, music);
  if (!IsSound || !entry) return -1;
  PrepareMusic(*IInternal, *entry);
  return Mix_FadeInMusic(entry->music, loops, milliseconds);
}

// Stops the music.
void Tessarix_ISoundFX::MusicStop() {
  if (IsSound) Mix_HaltMusic();
}

// Pauses the music.
void Tessarix_ISoundFX::MusicPause() {
  if (IsSound) Mix_PauseMusic();
}

// Resumes paused music.
void Tessarix_ISoundFX::MusicResume() {
  if (IsSound) Mix_ResumeMusic();
}

// Starts the music over from its beginning.
void Tessarix_ISoundFX::MusicRewind() {
  if (IsSound) Mix_RewindMusic();
}

// 1 when the music is paused.
int Tessarix_ISoundFX::MusicIsPaused() { return IsSound ? Mix_PausedMusic() : 0; }

// Fades the music out over that many milliseconds; 1 when a fade started.
int Tessarix_ISoundFX::MusicFadeOut(int milliseconds) { return IsSound ? Mix_FadeOutMusic(milliseconds) : 0; }

// Sets the music volume, 0 to 128.
void Tessarix_ISoundFX::MusicVolume(int volume) {
  if (IsSound) Mix_VolumeMusic(volume);
}

// 1 while music plays.
int Tessarix_ISoundFX::IsPlaying() { return IsSound ? Mix_PlayingMusic() : 0; }
