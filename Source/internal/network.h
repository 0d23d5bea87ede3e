// network.h - the network interface's private record, shared by its server and client halves.

#pragma once

#include <SDL/SDL_net.h>
#include <SDL/SDL_thread.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "internal/datanet.h"
#include "tessarix/log.h"
#include "tessarix/network.h"

namespace tsx::net {

inline constexpr int kMaxClients = 15;       // logged in at once
inline constexpr int kClientSlots = 16;      // entries of the clients table
inline constexpr int kQueueSize = 32;
inline constexpr int kLatencySamples = 10;
inline constexpr int kPendingLogins = 8;     // accepted connections not yet logged in
inline constexpr int kThrottleEntries = 32;  // addresses whose failed logins are remembered
inline constexpr Uint32 kPingPeriodMs = 1000;
inline constexpr Uint32 kRequestLogPeriodMs = 1000;  // a client's requests are written once per this
inline constexpr Uint32 kSocketWaitMs = 250;
inline constexpr Uint32 kLoginWaitMs = 3000;      // a new connection must log in within this
inline constexpr Uint32 kPayloadWaitMs = 5000;    // a started payload must be complete within this
inline constexpr Uint32 kDefaultMaxPayload = 16u * 1024u * 1024u;
inline constexpr unsigned int kDefaultThrottleFailures = 8;
inline constexpr unsigned int kDefaultThrottlePeriodMs = 60000;

// The client's incoming queue: at most kQueueSize DataNets in arrival order, each waiting
// (ReceiveData has not taken it) or delivered (its payload is the application's until
// FreeData), with its counters and a lock of its own. It outlives Quit, so that delivered
// payloads can still be freed.
class IncomingQueue {
 public:
  struct Figures {
    Uint32 waiting, highest, dropped;
  };
  // Appends a DataNet as waiting; false (and counted as dropped) when the queue is full.
  bool Append(const DataNet& record);
  // Takes the oldest waiting DataNet into *out; false when none waits. A DataNet for which
  // `delivered` says false leaves the queue at once and its payload is released (*out then
  // has none); the others stay as delivered.
  bool TakeOldest(DataNet* out, bool (*delivered)(const DataNet&));
  // Releases a delivered payload and removes its entry; false when no entry holds it.
  bool Release(const char* payload);
  // Releases every waiting entry (delivered ones stay); the number that had a payload.
  int DropWaiting();
  // Whether a DataNet waits (read without the lock, for a game polling every frame).
  bool HasWaiting() const { return waiting_ != 0; }
  Figures Snapshot();
  void ResetFigures();

 private:
  enum class State : Uint8 { kFree, kWaiting, kDelivered };
  struct Entry {
    DataNet record{};
    State state = State::kFree;
  };
  void Remove(int index);  // moves the entries behind it forward (lock held)

  std::mutex lock_;
  Entry entries_[kQueueSize];
  std::atomic<Uint32> waiting_{0};
  Uint32 highest_ = 0, dropped_ = 0;
};

// Roles of SendDataNet / ReceiveDataNet.
enum Role { kClientRole = 0, kServerRole = 1 };

// Takes a mutex for the life of the scope.
class ScopedLock {
 public:
  explicit ScopedLock(SDL_mutex* mutex) : mutex_(mutex) {
    if (mutex_) SDL_mutexP(mutex_);
  }
  ~ScopedLock() {
    if (mutex_) SDL_mutexV(mutex_);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  SDL_mutex* mutex_;
};

}  // namespace tsx::net

// One logged-in client in the server's table.
struct sClientSlot {
  tsx::net::Link link;
  char name[tsx::net::kNameSize] = {};
  Uint32 IP = 0;
  int samples[tsx::net::kLatencySamples] = {};
  int position = 1;
  Uint32 pingTime = 0;
  Uint32 loggedAt = 0;      // when a request of this client was last written to the log
  bool logged = false;      // whether one was written yet
  int unlogged = 0;         // requests since then that were not written
};

// An accepted connection whose login request has not arrived yet.
struct sPendingLogin {
  tsx::net::Link link;
  Uint32 IP = 0;
  Uint32 since = 0;
};

// Failed logins from one address.
struct sLoginFailures {
  Uint32 IP = 0;
  unsigned int count = 0;
  Uint32 windowStart = 0;
};

struct scInternalNetwork {
  // Flags.
  std::atomic<Uint8> initialised{0};
  std::atomic<Uint8> serverRunning{0};
  std::atomic<Uint8> clientRunning{0};
  char logMode = 0;
  Uint32 startTicks = 0;  // the network's clock at Init: time 0 of the network logs' stamps

  // The network log ("Network.log").
  std::unique_ptr<Tessarix_ILogSystem> log;

  // Locks.
  SDL_mutex* socketLock = nullptr;
  // Send and receive locks, one of each per role (indexed by Role): a role's generators,
  // buffers and counters are its own, so the server thread never waits on the game's
  // thread sending as a client in the same process.
  SDL_mutex* sendLocks[2] = {};
  SDL_mutex* receiveLocks[2] = {};
  SDL_mutex* clientsInfoLock = nullptr;
  SDL_mutex* logLock = nullptr;  // one writer at a time on the log objects the threads share

  // Statistics (client role, server role).
  tsx::net::Counters clientStats, serverStats;

  // Server.
  std::atomic<Tessarix_CoreServerCallback> callback{nullptr};
  TCPsocket listener = nullptr;
  SDLNet_SocketSet serverSet = nullptr;
  Uint16 serverPort = 0;
  Uint32 password = 0;
  Uint32 serverAddress = 0;
  SDL_Thread* serverThread = nullptr;        // joined by whoever starts or stops the next one
  std::atomic<bool> serverThreadAlive{false};
  bool stopServer = false;
  int clientCount = 0;
  sClientSlot clients[tsx::net::kClientSlots];
  Uint32 lastPing = 0;
  sClientInfo clientsInfo[tsx::net::kClientSlots] = {};
  sPendingLogin pending[tsx::net::kPendingLogins];
  sLoginFailures failures[tsx::net::kThrottleEntries];
  std::atomic<Uint32> maxPayload{tsx::net::kDefaultMaxPayload};
  std::atomic<unsigned int> throttleFailures{tsx::net::kDefaultThrottleFailures};
  std::atomic<unsigned int> throttlePeriodMs{tsx::net::kDefaultThrottlePeriodMs};
  bool socketSetBroken = false;
  DataNet lastRecord{};  // the last DataNet the server thread read, for the error dump
  tsx::net::PreparedPayload relay;

  // Client.
  tsx::net::Link clientLink;
  Uint16 clientPort = 0;
  Uint32 remoteAddress = 0;
  SDL_Thread* clientThread = nullptr;
  std::atomic<bool> clientThreadAlive{false};
  char userName[tsx::net::kNameSize] = {};
  tsx::net::IncomingQueue queue;
  sClientInfo handOut[tsx::net::kClientSlots] = {};
};

namespace tsx::net {

// SendDataNet and ReceiveDataNet of a role, under the role's send or receive lock: the client
// role uses the client's link, the server role the link of the slot (or pending login)
// whose socket that is. Send returns payload bytes (12 without), 0 on failure.
// A prepared payload (server relays) is written in place of the record's own.
int SendDataNet(scInternalNetwork& net, int role, Link* link, DataNet* record,
                const PreparedPayload* prepared = nullptr);
// ReceiveDataNet makes one read of the socket first (a readable one, unless the link's
// reads have a bounded wait), outside the lock; TakeBufferedDataNet only takes a DataNet
// that an earlier read brought in whole.
ReadStep ReceiveDataNet(scInternalNetwork& net, int role, Link* link, DataNet* record, int* error = nullptr);
ReadStep TakeBufferedDataNet(scInternalNetwork& net, int role, Link* link, DataNet* record, int* error = nullptr);

// Writes the one-line dump of a DataNet record to the network log.
void DumpDataNet(scInternalNetwork& net, const DataNet& record);

// Writes to the network log when it is open / to the main log, one writer at a time.
void NetLog(scInternalNetwork& net, char level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void MainLog(scInternalNetwork& net, char level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Starts a thread log ("NetworkServerT.log" or "NetworkClientT.log").
void OpenThreadLog(scInternalNetwork& net, Tessarix_ILogSystem& log, const char* fileName, const char* title);

// The four octets of a host-order address, first first.
inline int Octet(Uint32 address, int index) { return static_cast<int>((address >> (24 - 8 * index)) & 0xFFu); }

// Server and client halves called by the interface.
unsigned char StartServer(scInternalNetwork& net, unsigned short port, unsigned int password, unsigned char wait);
void StopServer(scInternalNetwork& net);
void StopClient(scInternalNetwork& net);
void JoinFinishedThread(SDL_Thread*& thread, const std::atomic<bool>& alive);

}  // namespace tsx::net
