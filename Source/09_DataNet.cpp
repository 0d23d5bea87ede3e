// 09_DataNet.cpp - the DataNet wire form: scrambling, checksum, sequence tokens, and
// writing and reading one DataNet over a TCP socket.
//
// Depends on: SDL_net (TCP sockets, socket sets), 01_Checksum (CRC-32), the clock seam,
// the platform layer (bounding a blocking write).
//
// Sending builds the wire bytes in the connection's own buffer, so the caller's record
// and payload are only read, and header and payload leave in one write. Reading never
// waits: the header comes in one read of a readable socket, the payload in as many reads
// as it takes, each made only when the socket has bytes waiting.

#include "internal/datanet.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "internal/checksum.h"
#include "internal/clock.h"
#include "internal/little_endian.h"
#include "platform/net.h"

namespace tsx::net {

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kStateWords = 624;
constexpr int kShiftWords = 397;
constexpr std::uint32_t kDefaultSeed = 5489u;
constexpr std::uint32_t kSeedMultiplier = 1812433253u;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperBit = 0x80000000u;
constexpr std::uint32_t kLowerBits = 0x7FFFFFFFu;
constexpr std::uint32_t kTemperB = 0x9D2C5680u;
constexpr std::uint32_t kTemperC = 0xEFC60000u;

// ---- Internal helpers ----------------------------------------------------

// Adds one DataNet to the outgoing or incoming side of a role's counters.
void CountDataNet(const DataNet& record, Uint32& system, Uint32& user, Uint32& bytes) {
  bytes += record.Size + kHeaderSize;
  if (record.Type == DN_SYSTEM) ++system;
  else if (record.Type == DN_USER) ++user;
}

// Gives Aux its token unless exempt, and Crc its checksum over the plain bytes.
void StampHeader(Link& link, DataNet& record, std::uint32_t payloadChecksum) {
  if (!IsExempt(record)) record.Aux = link.sendSequence.NextToken();
  record.Crc = HeaderChecksum(record, payloadChecksum);
}

// Writes the link's wire buffer; 0 or the error number.
int WriteWire(Link& link, std::size_t total) {
  if (!link.socket) return kSendHeader;
  const int written = SDLNet_TCP_Send(link.socket, link.wire.data(), static_cast<int>(total));
  if (written >= static_cast<int>(total)) return 0;
  return written < kHeaderSize ? kSendHeader : kSendPayload;
}

// Whether the socket has bytes waiting right now.
bool HasBytesWaiting(Link& link) {
  if (!link.probe) {
    link.probe = SDLNet_AllocSocketSet(1);
    if (!link.probe) return false;
    SDLNet_TCP_AddSocket(link.probe, link.socket);
  }
  return SDLNet_CheckSockets(link.probe, 0) > 0 && SDLNet_SocketReady(link.socket);
}

// Fails the DataNet being read: releases its payload and hands out the header as it stood.
ReadStep FailRead(Link& link, DataNet* out, int* error, int code) {
  *out = link.incoming;
  out->Data = nullptr;
  link.DropIncoming();
  *error = code;
  return ReadStep::kFailed;
}

// Checks a complete DataNet (checksum, token), counts it and hands it out.
ReadStep FinishRead(Link& link, Counters& counters, DataNet* out, int* error) {
  DataNet& record = link.incoming;
  if (record.Size > 0) Scramble(reinterpret_cast<std::uint8_t*>(record.Data), record.Size);
  const std::uint32_t received = record.Crc;
  record.Crc = HeaderChecksum(record, PayloadChecksum(record.Data, record.Size));
  if (record.Crc != received) return FailRead(link, out, error, kRecvBadChecksum);
  if (!IsExempt(record) && link.receiveSequence.NextToken() != record.Aux)
    return FailRead(link, out, error, kRecvBadToken);
  CountDataNet(record, counters.inSystem, counters.inUser, counters.inBytes);
  *out = record;
  link.incoming = DataNet{};
  link.inPayload = false;
  link.received = 0;
  return ReadStep::kDone;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Fills the 624 words from a seed with the reference initialisation.
void SequenceGenerator::Seed(std::uint32_t seed) {
  words_[0] = seed;
  for (int k = 1; k < kStateWords; ++k) {
    const std::uint32_t previous = words_[k - 1];
    words_[k] = kSeedMultiplier * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(k);
  }
  index_ = kStateWords;
}

// The next tempered 32-bit draw.
std::uint32_t SequenceGenerator::Next() {
  if (index_ >= kStateWords) {
    if (index_ > kStateWords) Seed(kDefaultSeed);
    for (int k = 0; k < kStateWords; ++k) {
      const std::uint32_t mixed = (words_[k] & kUpperBit) | (words_[(k + 1) % kStateWords] & kLowerBits);
      words_[k] = words_[(k + kShiftWords) % kStateWords] ^ (mixed >> 1) ^ ((mixed & 1u) ? kMatrix : 0u);
    }
    index_ = 0;
  }
  std::uint32_t value = words_[index_++];
  value ^= value >> 11;
  value ^= (value << 7) & kTemperB;
  value ^= (value << 15) & kTemperC;
  value ^= value >> 18;
  return value;
}

// XORs whole little-endian words with the word mask and the last bytes with the byte mask.
void Scramble(std::uint8_t* bytes, std::size_t count) { ScrambleCopy(bytes, bytes, count); }

// Scrambles bytes from one buffer into another (or the same one).
void ScrambleCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  const std::size_t words = count / 4;
  for (std::size_t i = 0; i < words; ++i) le::Put32(to + 4 * i, le::Get32(from + 4 * i) ^ kWordMask);
  for (std::size_t i = words * 4; i < count; ++i) to[i] = static_cast<std::uint8_t>(from[i] ^ kByteMask);
}

// True for the login DataNets, which carry no sequence token.
bool IsExempt(const DataNet& record) {
  return record.Type == DN_SYSTEM &&
         (record.Cmd == DN_LOGIN_DENIED || record.Cmd == DN_LOGIN_OK || record.Cmd == DN_LOGIN);
}

// The checksum of a header (its Crc taken as 0) plus a payload checksum.
std::uint32_t HeaderChecksum(const DataNet& record, std::uint32_t payloadChecksum) {
  DataNet plain = record;
  plain.Crc = 0;
  std::uint8_t header[kHeaderSize];
  PutHeader(header, plain);
  return checksum::Crc32Update(0, header, kHeaderSize) + payloadChecksum;
}

// The checksum part of a payload (0 for none).
std::uint32_t PayloadChecksum(const void* payload, std::size_t size) {
  return size > 0 ? checksum::Crc32Update(0, payload, size) : 0;
}

// The plain 12-byte header of a record.
void PutHeader(std::uint8_t* out, const DataNet& record) {
  out[0] = record.Type;
  out[1] = record.Cmd;
  le::Put16(out + 2, record.Aux);
  le::Put32(out + 4, record.Size);
  le::Put32(out + 8, record.Crc);
}

// Reads a plain 12-byte header into a record (Data untouched).
void GetHeader(const std::uint8_t* in, DataNet& record) {
  record.Type = in[0];
  record.Cmd = in[1];
  record.Aux = le::Get16(in + 2);
  record.Size = le::Get32(in + 4);
  record.Crc = le::Get32(in + 8);
}

// Writes one clients-list record in wire form.
void PutClientInfo(std::uint8_t* out, const sClientInfo& info) {
  std::memcpy(out, info.szName, kNameSize);
  le::Put32(out + 16, info.IP);
  le::Put32(out + 20, static_cast<std::uint32_t>(info.iLatency));
  le::Put32(out + 24, static_cast<std::uint32_t>(info.iLatencyAvg));
}

// Reads one clients-list record; the name is always terminated.
void GetClientInfo(const std::uint8_t* in, sClientInfo& info) {
  std::memcpy(info.szName, in, kNameSize);
  info.szName[kNameSize - 1] = '\0';
  info.IP = le::Get32(in + 16);
  info.iLatency = static_cast<int>(le::Get32(in + 20));
  info.iLatencyAvg = static_cast<int>(le::Get32(in + 24));
}

// Makes a payload ready once for sending to several peers.
void PreparePayload(PreparedPayload& prepared, const void* payload, std::uint32_t size) {
  prepared.size = size;
  prepared.checksum = PayloadChecksum(payload, size);
  prepared.scrambled.resize(size);
  if (size > 0) ScrambleCopy(prepared.scrambled.data(), static_cast<const std::uint8_t*>(payload), size);
}

Link::~Link() { Close(); }

Link::Link(Link&& other) noexcept { *this = std::move(other); }

// Takes over another link's connection; the other is left empty.
Link& Link::operator=(Link&& other) noexcept {
  if (this == &other) return *this;
  Close();
  socket = std::exchange(other.socket, nullptr);
  sendSequence = other.sendSequence;
  receiveSequence = other.receiveSequence;
  wire = std::move(other.wire);
  incoming = std::exchange(other.incoming, DataNet{});
  received = std::exchange(other.received, 0u);
  inPayload = std::exchange(other.inPayload, false);
  payloadSince = other.payloadSince;
  probe = std::exchange(other.probe, nullptr);
  return *this;
}

// Seeds both generators (the login seed of this connection).
void Link::SeedSequences(std::uint32_t seed) {
  sendSequence.Seed(seed);
  receiveSequence.Seed(seed);
}

// Drops any half-read DataNet, releasing its payload.
void Link::DropIncoming() {
  std::free(incoming.Data);
  incoming = DataNet{};
  received = 0;
  inPayload = false;
}

// Closes the socket and forgets everything.
void Link::Close() {
  DropIncoming();
  if (probe) SDLNet_FreeSocketSet(probe);
  probe = nullptr;
  if (socket) SDLNet_TCP_Close(socket);
  socket = nullptr;
}

// Bounds how long a write to this socket may block (ms).
bool BoundSendWait(TCPsocket socket, unsigned int milliseconds) {
  return socket && platform::SetSocketSendTimeout(socket, milliseconds);
}

// Sends a DataNet from the link's own buffer, header and payload in one write.
int WriteDataNet(Link& link, DataNet& record, Counters& counters, int* error) {
  const std::uint32_t size = record.Data ? record.Size : 0;
  const std::size_t total = kHeaderSize + static_cast<std::size_t>(size);
  if (link.wire.size() < total) link.wire.resize(total);
  const auto* payload = reinterpret_cast<const std::uint8_t*>(record.Data);
  StampHeader(link, record, PayloadChecksum(payload, size));
  PutHeader(link.wire.data(), record);
  Scramble(link.wire.data(), kHeaderSize);
  if (size > 0) ScrambleCopy(link.wire.data() + kHeaderSize, payload, size);
  if ((*error = WriteWire(link, total)) != 0) return 0;
  CountDataNet(record, counters.outSystem, counters.outUser, counters.outBytes);
  return size > 0 ? static_cast<int>(size) : kHeaderSize;
}

// Sends a DataNet whose payload was prepared once for several peers.
int WritePrepared(Link& link, DataNet& record, const PreparedPayload& payload, Counters& counters,
                  int* error) {
  record.Size = payload.size;
  const std::size_t total = kHeaderSize + static_cast<std::size_t>(payload.size);
  if (link.wire.size() < total) link.wire.resize(total);
  StampHeader(link, record, payload.checksum);
  PutHeader(link.wire.data(), record);
  Scramble(link.wire.data(), kHeaderSize);
  if (payload.size > 0) std::memcpy(link.wire.data() + kHeaderSize, payload.scrambled.data(), payload.size);
  if ((*error = WriteWire(link, total)) != 0) return 0;
  CountDataNet(record, counters.outSystem, counters.outUser, counters.outBytes);
  return payload.size > 0 ? static_cast<int>(payload.size) : kHeaderSize;
}

// Reads on once the socket is readable, never waiting for bytes that have not arrived.
ReadStep ReadDataNet(Link& link, std::uint32_t maxPayload, Counters& counters, DataNet* out, int* error) {
  *error = 0;
  if (!link.inPayload) {
    std::uint8_t header[kHeaderSize];
    const int got = SDLNet_TCP_Recv(link.socket, header, kHeaderSize);
    if (got <= 0) return FailRead(link, out, error, kRecvClosed);
    if (got < kHeaderSize) {
      // What arrived, unscrambled, is all the header there is to report.
      std::memset(header + got, 0, kHeaderSize - static_cast<std::size_t>(got));
      GetHeader(header, link.incoming);
      return FailRead(link, out, error, kRecvHeaderCut);
    }
    Scramble(header, kHeaderSize);
    GetHeader(header, link.incoming);
    link.incoming.Data = nullptr;
    if (link.incoming.Size == 0) return FinishRead(link, counters, out, error);
    if (maxPayload != kNoPayloadLimit && link.incoming.Size > maxPayload)
      return FailRead(link, out, error, kRecvTooLarge);
    link.incoming.Data = static_cast<char*>(std::malloc(link.incoming.Size));
    if (!link.incoming.Data) return FailRead(link, out, error, kRecvNoMemory);
    link.inPayload = true;
    link.received = 0;
    link.payloadSince = clock::Ticks();
  }
  while (link.received < link.incoming.Size) {
    if (!HasBytesWaiting(link)) return ReadStep::kPending;
    const std::uint32_t missing = link.incoming.Size - link.received;
    const int ask = missing > 0x40000000u ? 0x40000000 : static_cast<int>(missing);
    const int got = SDLNet_TCP_Recv(link.socket, link.incoming.Data + link.received, ask);
    if (got <= 0) return FailRead(link, out, error, kRecvPayloadCut);
    link.received += static_cast<std::uint32_t>(got);
  }
  return FinishRead(link, counters, out, error);
}

// A socket's peer address as a host-order number.
Uint32 PeerAddress(TCPsocket socket) {
  const IPaddress* peer = socket ? SDLNet_TCP_GetPeerAddress(socket) : nullptr;
  return peer ? HostOrder(*peer) : 0;
}

// An address as a host-order number (first dotted octet in the high byte).
Uint32 HostOrder(const IPaddress& address) {
  const auto* octets = reinterpret_cast<const std::uint8_t*>(&address.host);
  return (Uint32(octets[0]) << 24) | (Uint32(octets[1]) << 16) | (Uint32(octets[2]) << 8) | Uint32(octets[3]);
}

}  // namespace tsx::net
