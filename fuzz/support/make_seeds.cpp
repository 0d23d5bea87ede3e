// make_seeds.cpp - writes the seed inputs that are easiest made by the library itself:
// for 09_datanet_fuzz, DataNets as a peer sends them, built by the library's own writer,
// after the one byte that tells the target whether tokens are checked; for 08_sound_fuzz,
// small sound and module files after the byte that picks "SND" or "MUS".
//   make_seeds fuzz/corpus     (writes into fuzz/corpus/09_datanet and fuzz/corpus/08_sound)

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio_files.h"
#include "internal/datanet.h"

namespace {

// The wire bytes of DataNets written on a link that gathers them instead of sending.
std::string Wire(std::uint8_t firstByte, bool sequenced, std::vector<DataNet> records) {
  tsx::net::Link link;
  link.deferWrites = true;
  if (sequenced) link.SeedSequences(firstByte);
  link.sequenced = sequenced;
  tsx::net::Counters counters;
  for (DataNet& record : records) {
    int error = 0;
    tsx::net::WriteDataNet(link, record, counters, &error);
  }
  std::string wire(1, static_cast<char>(firstByte));
  for (const tsx::net::OutPiece& piece : link.outbox)
    wire.append(reinterpret_cast<const char*>(piece.Bytes()) + piece.sent, piece.Size() - piece.sent);
  return wire;
}

// A DataNet of that kind, command and payload.
DataNet Record(Uint8 type, Uint8 command, Uint16 aux, const char* payload) {
  DataNet record{};
  record.Type = type;
  record.Cmd = command;
  record.Aux = aux;
  record.Size = payload ? static_cast<Uint32>(std::strlen(payload)) : 0;
  record.Data = const_cast<char*>(payload);
  return record;
}

}  // namespace

// Writes bytes to a file; false when it cannot.
bool WriteSeed(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string corpus = argv[1];
  const std::string sound(1, '\0'), music(1, '\1');
  const struct {
    std::string file;
    std::string bytes;
  } seeds[] = {
      {"08_sound/wav", sound + tsx::test::WavTone(440, 1, 64)},
      {"08_sound/aiff", sound + tsx::test::AiffTone(440, 2, 32)},
      {"08_sound/voc", sound + tsx::test::VocTone(440, 48)},
      {"08_sound/module", music + tsx::test::TinyModule("fuzz", 20)},
      {"09_datanet/login", Wire(0, false, {Record(DN_SYSTEM, DN_LOGIN, 1234, "ana")})},
      {"09_datanet/user-data", Wire(3, true, {Record(DN_USER, 1, 0, "hola a todos"), Record(DN_USER, 2, 0, nullptr)})},
      {"09_datanet/ping", Wire(5, true, {Record(DN_SYSTEM, DN_PING, 0, nullptr)})},
      {"09_datanet/mixed", Wire(2, false, {Record(DN_USER, 7, 0, "x"), Record(DN_SYSTEM, DN_PING, 0, nullptr),
                                Record(DN_USER, 8, 0, "a longer payload that still fits well")})},
  };
  for (const auto& seed : seeds)
    if (!WriteSeed(corpus + "/" + seed.file, seed.bytes)) return 1;
  return 0;
}
