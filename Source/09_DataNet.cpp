// 09_DataNet.cpp - the DataNet wire form: scrambling, checksum, sequence tokens, and
// writing and reading one DataNet over a TCP socket.
//
// Depends on: SDL_net (TCP sockets), 01_Checksum (CRC-32), the platform layer (reads and
// writes of the descriptor, which signals cannot spoil).
//
// Sending builds the wire bytes in the connection's own buffer, so the caller's record
// and payload are only read, and header and payload leave in one write that gives up
// after kSendWaitMs in all; or a server gathers a pass's DataNets in the connection's
// outbox (a relayed payload shared by every outbox, not copied) and writes what the
// socket takes without waiting. A read waits at most the link's read wait and takes
// whatever has arrived, up to 64 KiB, from which complete DataNets are then taken one by
// one; a DataNet split by the network waits for its rest.

#include "internal/datanet.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "internal/checksum.h"
#include "internal/little_endian.h"
#include "platform/net.h"
#include "tessarix/network.h"

namespace tsx::net {

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kWriteSliceMs = 50;             // a blocked write looks at its time this often
constexpr std::size_t kShareFrom = 4096;      // payloads from this size are shared by the outboxes

std::atomic<const ClockSource*> installedClock{nullptr};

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

// Room for `total` more bytes at the end of the outbox's last piece of its own.
std::uint8_t* OutboxSpace(Link& link, std::size_t total) {
  if (link.outbox.empty() || link.outbox.back().shared) link.outbox.emplace_back();
  std::vector<std::uint8_t>& own = link.outbox.back().own;
  own.resize(own.size() + total);
  return own.data() + own.size() - total;
}

// Where the wire bytes of a DataNet of that total size go: the end of the outbox, or the
// link's own buffer.
std::uint8_t* WireSpace(Link& link, std::size_t total) {
  if (link.deferWrites) return OutboxSpace(link, total);
  if (link.wire.size() < total) link.wire.resize(total);
  return link.wire.data();
}

// Writes bytes through SDL_net, for a socket whose descriptor is unknown; 0 or -1.
int WriteThroughSdl(Link& link, const std::uint8_t* bytes, std::size_t total) {
  return SDLNet_TCP_Send(link.socket, bytes, static_cast<int>(total)) >= static_cast<int>(total) ? 0 : -1;
}

// Writes all the bytes, giving up when they have not all gone after kSendWaitMs of the
// network clock (or as long spent waiting on a socket that takes nothing); the bytes
// written.
std::size_t WriteWithin(int descriptor, const std::uint8_t* bytes, std::size_t total) {
  const Uint32 start = Now();
  unsigned int idle = 0;
  std::size_t done = 0;
  while (done < total) {
    const int put = platform::WriteSome(descriptor, bytes + done, static_cast<int>(total - done));
    if (put < 0) break;
    done += static_cast<std::size_t>(put);
    if (put > 0 || done == total) continue;
    if (Now() - start >= kSendWaitMs || idle >= kSendWaitMs) break;
    if (!platform::WaitWritable(descriptor, kWriteSliceMs)) idle += kWriteSliceMs;
  }
  return done;
}

// Writes bytes in one bounded write; 0 or the error number.
int WriteBytes(Link& link, const std::uint8_t* bytes, std::size_t total) {
  if (!link.IsOpen()) return kSendHeader;
  const int descriptor = link.Descriptor();
  std::size_t written = total;
  if (descriptor < 0) written = WriteThroughSdl(link, bytes, total) == 0 ? total : 0;
  else written = WriteWithin(descriptor, bytes, total);
  if (written >= total) return 0;
  return written < static_cast<std::size_t>(kHeaderSize) ? kSendHeader : kSendPayload;
}

// Gives back a wire buffer that a large DataNet grew (it would be kept for good otherwise).
void ShrinkWire(Link& link) {
  if (link.wire.capacity() > kInboxSize) std::vector<std::uint8_t>().swap(link.wire);
}

// Sends (or gathers) wire bytes built by WireSpace and counts the DataNet.
int FinishWrite(Link& link, const DataNet& record, std::size_t total, Counters& counters, int* error) {
  if (!link.deferWrites) {
    *error = WriteBytes(link, link.wire.data(), total);
    ShrinkWire(link);
    if (*error != 0) return 0;
  }
  if (link.deferWrites && !link.IsOpen()) {
    *error = kSendHeader;
    return 0;
  }
  *error = 0;
  CountDataNet(record, counters.outSystem, counters.outUser, counters.outBytes);
  return record.Size > 0 ? static_cast<int>(record.Size) : kHeaderSize;
}

// Notes that part of a DataNet has arrived (the first time only).
void MarkWaiting(Link& link) {
  if (link.waiting) return;
  link.waiting = true;
  link.waitingSince = Now();
}

// Fails the DataNet being read: releases its payload and hands out the header as it stood.
ReadStep FailRead(Link& link, DataNet* out, int* error, int code) {
  *out = link.incoming;
  out->Data = nullptr;
  link.DropIncoming();
  *error = code;
  return ReadStep::kFailed;
}

// Checks a complete DataNet with a plain payload (checksum, token), counts and hands it out.
ReadStep FinishRead(Link& link, Counters& counters, DataNet* out, int* error) {
  DataNet& record = link.incoming;
  const std::uint32_t received = record.Crc;
  record.Crc = HeaderChecksum(record, PayloadChecksum(record.Data, record.Size));
  if (record.Crc != received) return FailRead(link, out, error, kRecvBadChecksum);
  if (link.sequenced && !IsExempt(record) && link.receiveSequence.NextToken() != record.Aux)
    return FailRead(link, out, error, kRecvBadToken);
  CountDataNet(record, counters.inSystem, counters.inUser, counters.inBytes);
  *out = record;
  link.incoming = DataNet{};
  link.inPayload = false;
  link.received = 0;
  link.waiting = link.inEnd > link.inStart;
  if (link.waiting) link.waitingSince = Now();
  return ReadStep::kDone;
}

// The error of a connection that ended with that much of a DataNet read.
int EndedError(const Link& link) {
  const std::size_t buffered = link.inEnd - link.inStart;
  if (link.inPayload || buffered >= static_cast<std::size_t>(kHeaderSize)) return kRecvPayloadCut;
  return buffered > 0 ? kRecvHeaderCut : kRecvClosed;
}

// One read of the link's connection into `bytes`: the bytes read, 0 when the peer closed,
// platform::kNothingYet when none came within the read wait, -1 when it failed.
int ReadInto(Link& link, void* bytes, int count) {
  const int descriptor = link.Descriptor();
  if (descriptor >= 0) return platform::ReadSome(descriptor, bytes, count, link.readWaitMs);
  const int got = SDLNet_TCP_Recv(link.socket, bytes, count);
  return got < 0 ? -1 : got;
}

// Reads more of a payload too large for the inbox straight into its buffer.
ReadStep ReadLargePayload(Link& link, DataNet* out, int* error) {
  if (link.received >= link.incoming.Size) return ReadStep::kDone;
  const std::uint32_t missing = link.incoming.Size - link.received;
  const int ask = missing > 0x40000000u ? 0x40000000 : static_cast<int>(missing);
  const int got = ReadInto(link, link.incoming.Data + link.received, ask);
  if (got == platform::kNothingYet) return ReadStep::kPending;
  if (got <= 0) return FailRead(link, out, error, kRecvPayloadCut);
  link.received += static_cast<std::uint32_t>(got);
  return ReadStep::kDone;
}

// Adds a prepared payload to the outbox: shared when it is large, else copied.
void GatherPayload(Link& link, const PreparedPayload& payload) {
  if (payload.size == 0 || !payload.scrambled) return;
  if (payload.size < kShareFrom) {
    std::memcpy(OutboxSpace(link, payload.size), payload.scrambled->data(), payload.size);
    return;
  }
  OutPiece piece;
  piece.shared = payload.scrambled;
  link.outbox.push_back(std::move(piece));
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// The network's millisecond clock.
Uint32 Now() {
  const ClockSource* source = installedClock.load(std::memory_order_acquire);
  return source && source->ticks ? source->ticks(source->context) : SDL_GetTicks();
}

// Installs a clock source for the network layer (null: SDL's).
void InstallClock(const ClockSource* source) { installedClock.store(source, std::memory_order_release); }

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
  // Bytes an outbox still shares are left to it; a fresh buffer takes the new payload.
  if (!prepared.scrambled || prepared.scrambled.use_count() > 1)
    prepared.scrambled = std::make_shared<std::vector<std::uint8_t>>();
  prepared.scrambled->resize(size);
  if (size > 0) ScrambleCopy(prepared.scrambled->data(), static_cast<const std::uint8_t*>(payload), size);
}

Link::~Link() { Close(); }

Link::Link(Link&& other) noexcept { *this = std::move(other); }

// Takes over another link's connection; the other is left empty.
Link& Link::operator=(Link&& other) noexcept {
  if (this == &other) return *this;
  Close();
  socket = std::exchange(other.socket, nullptr);
  descriptor = std::exchange(other.descriptor, -1);
  sendSequence = other.sendSequence;
  receiveSequence = other.receiveSequence;
  sequenced = std::exchange(other.sequenced, false);
  wire = std::move(other.wire);
  outbox = std::move(other.outbox);
  deferWrites = std::exchange(other.deferWrites, false);
  behind = std::exchange(other.behind, false);
  behindSince = other.behindSince;
  inbox = std::move(other.inbox);
  inStart = std::exchange(other.inStart, 0);
  inEnd = std::exchange(other.inEnd, 0);
  incoming = std::exchange(other.incoming, DataNet{});
  received = std::exchange(other.received, 0u);
  inPayload = std::exchange(other.inPayload, false);
  waiting = std::exchange(other.waiting, false);
  waitingSince = other.waitingSince;
  readWaitMs = std::exchange(other.readWaitMs, 0);
  return *this;
}

// Seeds both generators (the login seed of this connection).
void Link::SeedSequences(std::uint32_t seed) {
  sendSequence.Seed(seed);
  receiveSequence.Seed(seed);
  sequenced = true;
}

// Drops any half-read DataNet and everything buffered, releasing the payload.
void Link::DropIncoming() {
  std::free(incoming.Data);
  incoming = DataNet{};
  received = 0;
  inPayload = false;
  inStart = inEnd = 0;
  waiting = false;
}

// Closes the socket and forgets everything.
void Link::Close() {
  DropIncoming();
  outbox.clear();
  behind = false;
  if (socket) SDLNet_TCP_Close(socket);
  else platform::CloseDescriptor(descriptor);
  socket = nullptr;
  descriptor = -1;
  sequenced = false;
  readWaitMs = 0;
}

// The descriptor of the connection, found once for an SDL_net socket.
int Link::Descriptor() {
  if (descriptor < 0 && socket) descriptor = platform::SocketDescriptor(socket);
  return descriptor;
}

// Lets reads of the link's socket wait for bytes, each at most that long (ms).
void BoundReadWait(Link& link, unsigned int milliseconds) { link.readWaitMs = static_cast<int>(milliseconds); }

// Sends a DataNet from the link's own buffer, header and payload in one write.
int WriteDataNet(Link& link, DataNet& record, Counters& counters, int* error) {
  const auto* payload = reinterpret_cast<const std::uint8_t*>(record.Data);
  if (!payload) record.Size = 0;
  const std::size_t total = kHeaderSize + static_cast<std::size_t>(record.Size);
  StampHeader(link, record, PayloadChecksum(payload, record.Size));
  std::uint8_t* out = WireSpace(link, total);
  PutHeader(out, record);
  Scramble(out, kHeaderSize);
  if (record.Size > 0) ScrambleCopy(out + kHeaderSize, payload, record.Size);
  return FinishWrite(link, record, total, counters, error);
}

// Sends a DataNet whose payload was prepared once for several peers.
int WritePrepared(Link& link, DataNet& record, const PreparedPayload& payload, Counters& counters,
                  int* error) {
  record.Size = payload.size;
  StampHeader(link, record, payload.checksum);
  const bool gathered = link.deferWrites;
  const std::size_t total = kHeaderSize + (gathered ? 0 : static_cast<std::size_t>(payload.size));
  std::uint8_t* out = WireSpace(link, total);
  PutHeader(out, record);
  Scramble(out, kHeaderSize);
  if (gathered) GatherPayload(link, payload);
  else if (payload.size > 0) std::memcpy(out + kHeaderSize, payload.scrambled->data(), payload.size);
  return FinishWrite(link, record, kHeaderSize + static_cast<std::size_t>(payload.size), counters, error);
}

// Writes what the outbox gathered, as much as the socket takes now.
int FlushOutbox(Link& link) {
  const int descriptor = link.Descriptor();
  while (!link.outbox.empty()) {
    OutPiece& piece = link.outbox.front();
    const std::size_t left = piece.Size() - piece.sent;
    const int put = descriptor >= 0 ? platform::WriteSome(descriptor, piece.Bytes() + piece.sent, static_cast<int>(left))
                                    : (WriteThroughSdl(link, piece.Bytes() + piece.sent, left) == 0 ? static_cast<int>(left) : -1);
    if (put < 0) {
      link.outbox.clear();
      return kSendPayload;
    }
    piece.sent += static_cast<std::size_t>(put);
    if (piece.sent < piece.Size()) break;
    link.outbox.pop_front();
  }
  const bool left = !link.outbox.empty();
  if (left && !link.behind) link.behindSince = Now();
  link.behind = left;
  return 0;
}

// Makes one read of the socket into the link's buffers.
ReadStep FillInbox(Link& link, DataNet* out, int* error) {
  *error = 0;
  if (link.inPayload) return ReadLargePayload(link, out, error);
  if (link.inbox.size() < kInboxSize) link.inbox.resize(kInboxSize);
  if (link.inStart > 0) {
    std::memmove(link.inbox.data(), link.inbox.data() + link.inStart, link.inEnd - link.inStart);
    link.inEnd -= link.inStart;
    link.inStart = 0;
  }
  if (link.inEnd == kInboxSize) return ReadStep::kDone;
  const int got = ReadInto(link, link.inbox.data() + link.inEnd, static_cast<int>(kInboxSize - link.inEnd));
  if (got == platform::kNothingYet) return ReadStep::kPending;
  if (got <= 0) {
    const int code = EndedError(link);
    if (code != kRecvHeaderCut && link.inEnd - link.inStart >= static_cast<std::size_t>(kHeaderSize)) {
      std::uint8_t header[kHeaderSize];
      ScrambleCopy(header, link.inbox.data() + link.inStart, kHeaderSize);
      GetHeader(header, link.incoming);
    } else if (code == kRecvHeaderCut) {
      // What arrived, unscrambled, is all the header there is to report.
      std::uint8_t header[kHeaderSize] = {};
      std::memcpy(header, link.inbox.data() + link.inStart, link.inEnd - link.inStart);
      GetHeader(header, link.incoming);
    }
    return FailRead(link, out, error, code);
  }
  link.inEnd += static_cast<std::size_t>(got);
  return ReadStep::kDone;
}

// Makes one read of the socket, then takes the next DataNet.
ReadStep ReadDataNet(Link& link, std::uint32_t maxPayload, Counters& counters, DataNet* out, int* error) {
  if (FillInbox(link, out, error) == ReadStep::kFailed) return ReadStep::kFailed;
  return TakeDataNet(link, maxPayload, counters, out, error);
}

// Takes the next complete DataNet from what has been read.
ReadStep TakeDataNet(Link& link, std::uint32_t maxPayload, Counters& counters, DataNet* out, int* error) {
  *error = 0;
  if (link.inPayload) {
    if (link.received < link.incoming.Size) return ReadStep::kPending;
    Scramble(reinterpret_cast<std::uint8_t*>(link.incoming.Data), link.incoming.Size);
    return FinishRead(link, counters, out, error);
  }
  const std::size_t buffered = link.inEnd - link.inStart;
  if (buffered < static_cast<std::size_t>(kHeaderSize)) {
    if (buffered > 0) MarkWaiting(link);
    return ReadStep::kPending;
  }
  const std::uint8_t* bytes = link.inbox.data() + link.inStart;
  std::uint8_t header[kHeaderSize];
  ScrambleCopy(header, bytes, kHeaderSize);
  GetHeader(header, link.incoming);
  link.incoming.Data = nullptr;
  const std::uint32_t size = link.incoming.Size;
  if (maxPayload != kNoPayloadLimit && size > maxPayload) return FailRead(link, out, error, kRecvTooLarge);
  if (size > 0 && buffered - kHeaderSize < size && size <= kInboxSize - kHeaderSize) {
    MarkWaiting(link);  // the rest fits the inbox: wait for it there
    return ReadStep::kPending;
  }
  if (size > 0) {
    link.incoming.Data = static_cast<char*>(std::malloc(size));
    if (!link.incoming.Data) return FailRead(link, out, error, kRecvNoMemory);
  }
  if (buffered - kHeaderSize >= size) {
    if (size > 0) ScrambleCopy(reinterpret_cast<std::uint8_t*>(link.incoming.Data), bytes + kHeaderSize, size);
    link.inStart += kHeaderSize + size;
    if (link.inStart == link.inEnd) link.inStart = link.inEnd = 0;
    return FinishRead(link, counters, out, error);
  }
  // Too large for the inbox: what is there goes first, the rest is read straight after it.
  link.received = static_cast<std::uint32_t>(buffered - kHeaderSize);
  std::memcpy(link.incoming.Data, bytes + kHeaderSize, link.received);
  link.inStart = link.inEnd = 0;
  link.inPayload = true;
  MarkWaiting(link);
  return ReadStep::kPending;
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
