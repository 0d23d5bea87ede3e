// datanet.h - the DataNet wire form: one end of a connection, writing and reading DataNets.
//
// A DataNet travels as a 12-byte little-endian header (Type, Cmd, Aux, Size, Crc) and its
// payload, each scrambled on its own. Every ordinary DataNet carries in Aux the low 16 bits
// of the next draw of its sender's sequence generator, which the receiver checks against
// its own; the three login DataNets carry none. Used by the server, the client, and by
// tests and benchmarks that play a peer.

#pragma once

#include <SDL/SDL_net.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "mersenne_twister.h"
#include "tessarix/network.h"

namespace tsx::net {

// ---- Constants ------------------------------------------------------------

inline constexpr int kHeaderSize = 12;
inline constexpr int kClientInfoSize = 28;         // one clients-list record on the wire
inline constexpr int kNameSize = 16;               // user name and its NUL
inline constexpr std::uint32_t kWordMask = 0x6B3A9D25u;
inline constexpr std::uint8_t kByteMask = 0xC5u;
inline constexpr std::uint16_t kLoginSeed = 0x7A3Cu;
inline constexpr std::uint32_t kNoPayloadLimit = 0;
inline constexpr unsigned int kSendWaitMs = 2000;  // a write, or a connection's outbox, must be taken within this

// Receive errors (1-6 as the log numbers them, 7 for a payload above the reader's limit).
enum ReceiveError { kRecvClosed = 1, kRecvNoMemory = 2, kRecvPayloadCut = 3, kRecvHeaderCut = 4,
                    kRecvBadChecksum = 5, kRecvBadToken = 6, kRecvTooLarge = 7 };
// Send errors.
enum SendError { kSendHeader = 1, kSendPayload = 2 };

// ---- Sequence generator -----------------------------------------------------

// A sender's sequence: MT19937, whose low 16 bits of each draw are the tokens.
class SequenceGenerator {
 public:
  void Seed(std::uint32_t seed) { twister_.Seed(seed); }
  std::uint32_t Next() { return twister_.Next(); }  // seeds with 5489 when never seeded
  std::uint16_t NextToken() { return static_cast<std::uint16_t>(Next()); }

 private:
  random::MersenneTwister twister_;
};

// ---- The network's clock -----------------------------------------------------

// A clock source: a function and what it reads.
struct ClockSource {
  Uint32 (*ticks)(void* context);
  void* context;
};
// The millisecond clock the network layer reads in every thread: SDL's, or the installed
// source. The game's own clock (which a game may drive as it likes) never reaches it.
Uint32 Now();
// Installs a clock source (null: SDL's again), published atomically so that the network
// threads may read it meanwhile; the source must live until it is replaced.
void InstallClock(const ClockSource* source);

// ---- Counters ---------------------------------------------------------------

// DataNets and bytes through one role; a DataNet counts Size + 12 bytes.
struct Counters {
  Uint32 inSystem = 0, inUser = 0, inBytes = 0;
  Uint32 outSystem = 0, outUser = 0, outBytes = 0;
};

// ---- Wire helpers -------------------------------------------------------------

// XORs whole little-endian words with the word mask and the last bytes with the byte mask.
void Scramble(std::uint8_t* bytes, std::size_t count);
// Scrambles `count` bytes from `from` into `to` (the buffers may not overlap).
void ScrambleCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t count);
// True for the login DataNets, which carry no sequence token.
bool IsExempt(const DataNet& record);
// The checksum of a header (its Crc taken as 0) plus a payload checksum.
std::uint32_t HeaderChecksum(const DataNet& record, std::uint32_t payloadChecksum);
// The checksum part of a payload (0 for none).
std::uint32_t PayloadChecksum(const void* payload, std::size_t size);
// The plain 12-byte header of a record.
void PutHeader(std::uint8_t* out, const DataNet& record);
// Reads a plain 12-byte header into a record (Data untouched).
void GetHeader(const std::uint8_t* in, DataNet& record);
// Writes one clients-list record in wire form / reads one back (name always terminated).
void PutClientInfo(std::uint8_t* out, const sClientInfo& info);
void GetClientInfo(const std::uint8_t* in, sClientInfo& info);

// A payload made ready once for sending to several peers: checksum and scrambled bytes,
// which the peers' outboxes share rather than copy.
struct PreparedPayload {
  std::uint32_t size = 0;
  std::uint32_t checksum = 0;
  std::shared_ptr<std::vector<std::uint8_t>> scrambled;
};
void PreparePayload(PreparedPayload& prepared, const void* payload, std::uint32_t size);

// ---- One end of a connection ----------------------------------------------------

inline constexpr std::size_t kInboxSize = 64 * 1024;  // bytes taken from the socket per read

// Bytes waiting in an outbox: its own, or a payload shared with other outboxes.
struct OutPiece {
  std::vector<std::uint8_t> own;
  std::shared_ptr<const std::vector<std::uint8_t>> shared;
  std::size_t sent = 0;
  const std::uint8_t* Bytes() const { return shared ? shared->data() : own.data(); }
  std::size_t Size() const { return shared ? shared->size() : own.size(); }
};

// A socket with its sequence pair, the buffers its DataNets are built and read in, and the
// state of the DataNet being read.
struct Link {
  TCPsocket socket = nullptr;      // an SDL_net socket (the server's side, tests' peers)
  int descriptor = -1;             // the descriptor behind `socket`, or of a connection made here
  SequenceGenerator sendSequence, receiveSequence;
  bool sequenced = false;          // seeded at login; tokens are checked from then on

  // Writing: DataNets are built in `wire` and written at once (giving up after
  // kSendWaitMs), or, when `deferWrites` is set, gathered in `outbox` and written without
  // waiting by FlushOutbox; `behindSince` is when the outbox last started holding bytes
  // that a flush could not write.
  std::vector<std::uint8_t> wire;
  std::deque<OutPiece> outbox;
  bool deferWrites = false;
  bool behind = false;
  Uint32 behindSince = 0;

  // Reading: bytes read and not yet taken are inbox[inStart, inEnd). A payload too large
  // for the inbox is read straight into `incoming.Data` (`inPayload`, `received` bytes).
  std::vector<std::uint8_t> inbox;
  std::size_t inStart = 0, inEnd = 0;
  DataNet incoming{};
  std::uint32_t received = 0;
  bool inPayload = false;
  bool waiting = false;            // part of a DataNet has arrived, not all of it
  Uint32 waitingSince = 0;         // clock time the first part arrived
  int readWaitMs = 0;              // how long a read waits for bytes (0: it takes what is there)

  Link() = default;
  ~Link();
  Link(Link&& other) noexcept;
  Link& operator=(Link&& other) noexcept;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Seeds both generators (the login seed of this connection).
  void SeedSequences(std::uint32_t seed);
  // Drops any half-read DataNet and everything buffered, releasing the payload.
  void DropIncoming();
  // Closes the socket and forgets everything.
  void Close();
  // Whether part of a DataNet has waited for the rest at least that long.
  bool StalledFor(Uint32 now, Uint32 milliseconds) const { return waiting && now - waitingSince >= milliseconds; }
  // Whether the outbox has held bytes it could not write for at least that long.
  bool BehindFor(Uint32 now, Uint32 milliseconds) const { return behind && now - behindSince >= milliseconds; }
  // Whether there is a connection.
  bool IsOpen() const { return socket || descriptor >= 0; }
  // The descriptor of the connection (found once for an SDL_net socket), -1 when unknown.
  int Descriptor();
};

// Lets a read of the link's socket wait for bytes, at most that long (ms), and then report
// nothing read (kPending) rather than a broken connection.
void BoundReadWait(Link& link, unsigned int milliseconds);

// Sends a DataNet: gives Aux its token (unless exempt) and Crc its checksum, and writes
// header and payload in one write from the link's own buffer (or adds them to its outbox);
// the record's payload is only read. Returns the payload bytes written (12 without
// payload), or 0 with *error set.
int WriteDataNet(Link& link, DataNet& record, Counters& counters, int* error);
// The same with a payload prepared once for several peers (record.Size must match).
int WritePrepared(Link& link, DataNet& record, const PreparedPayload& payload, Counters& counters,
                  int* error);
// Writes what the outbox gathered, as much as the socket takes without waiting; 0 or
// the send error. Notes when bytes stay behind.
int FlushOutbox(Link& link);

enum class ReadStep { kPending, kDone, kFailed };
// Makes one read of the socket into the link's own buffers, touching nothing else: kDone
// when bytes arrived (or the buffers are full), kPending when none came within the link's
// read wait (a signal counts as none, and never costs a byte), kFailed (as TakeDataNet)
// when the connection ended.
ReadStep FillInbox(Link& link, DataNet* out, int* error);
// FillInbox, then TakeDataNet. Never waits for bytes that have not arrived, unless the
// link's reads have a bounded wait.
ReadStep ReadDataNet(Link& link, std::uint32_t maxPayload, Counters& counters, DataNet* out, int* error);
// Takes the next complete DataNet from what has been read, without reading. kDone hands it
// over (payload allocated with malloc, the caller's); kPending: not all of it is there;
// kFailed sets *error, *out holds the header as it stood, nothing stays allocated. A
// payload above maxPayload (0: no limit) fails.
ReadStep TakeDataNet(Link& link, std::uint32_t maxPayload, Counters& counters, DataNet* out, int* error);

// A socket's peer address as a host-order number (first octet in the high byte); 0 if none.
Uint32 PeerAddress(TCPsocket socket);
// An address as a host-order number (first dotted octet in the high byte).
Uint32 HostOrder(const IPaddress& address);

}  // namespace tsx::net
