// tessarix/network.h - the TCP client/server layer that exchanges DataNets.
//
// INetwork->Init(2);                                  // after Tessarix.Init; logs to Network.log
// INetwork->CreateServer(7777, 1234, 0);              // serve in the background
// INetwork->ConnectTo((char*)"127.0.0.1", 7777, (char*)"ana", 1234);
// INetwork->SendData(text, length, 0);                // relayed to every other client
// while (unsigned char cmd = INetwork->ReceiveData(&data, &size)) { ...; INetwork->FreeData(data); }

#ifndef TESSARIX_NETWORK_H
#define TESSARIX_NETWORK_H

#include <SDL/SDL.h>

/// @file
/// The TCP client/server layer `INetwork` and its DataNet records and command codes.

struct scInternalNetwork;

/// Kind of DataNet: the layer's own messages.
inline constexpr Uint8 DN_SYSTEM = 0x20;
/// Kind of DataNet: the application's data.
inline constexpr Uint8 DN_USER = 0x40;

/// System command, server to client: login refused (Aux: 0 bad request or password, 1
/// invalid name, 2 name taken, 3 server full); the server then closes the connection.
inline constexpr Uint8 DN_LOGIN_DENIED = 0x22;
/// System command, server to client: login accepted.
inline constexpr Uint8 DN_LOGIN_OK = 0x24;
/// System command, client to server: login request with the user name.
inline constexpr Uint8 DN_LOGIN = 0x26;
/// System command from the server: another client logged in (payload: its name).
/// ReceiveData hands it to the game; release it with FreeData.
inline constexpr Uint8 DN_CLIENT_IN = 0x28;
/// From the server: a client logged out (payload: its name). From a client: leave.
inline constexpr Uint8 DN_CLIENT_OUT = 0x2A;
/// From the server: this client is dropped. From a client: shut the server down.
inline constexpr Uint8 DN_KILL = 0x2C;
/// The clients list: asked by a client, answered by the server (read it with GetClientsInfo).
inline constexpr Uint8 DN_CLIENTS_INFO = 0x2E;
/// Ping, sent by the server once a second and answered by the client.
inline constexpr Uint8 DN_PING = 0x30;
/// Never sent: what ReceiveData answers when the client is not connected.
inline constexpr Uint8 DN_DISCONNECTED = 0x80;  // what ReceiveData answers when not connected

/// User command, server to client: another client's data, relayed.
inline constexpr Uint8 DN_DATA = 0x40;
/// User command, client to server: data sent with flag 1.
inline constexpr Uint8 DN_DATA_FLAG1 = 0x42;
/// User command, server to sender: the server's callback accepted this data (and relayed it).
inline constexpr Uint8 DN_DATA_VALIDATED = 0x44;
/// User command, server to sender: the server's callback refused this data.
inline constexpr Uint8 DN_DATA_DENIED = 0x46;
/// User command, client to server: data sent with any flag but 1.
inline constexpr Uint8 DN_DATA_FLAG0 = 0x48;

/// One unit of the protocol: a 12-byte header and an optional payload.
struct DataNet {
  /// DN_SYSTEM or DN_USER.
  Uint8 Type;   // DN_SYSTEM or DN_USER
  /// Command within the kind (DN_...).
  Uint8 Cmd;    // command within the kind
  /// Sequence token; password, seed or refusal reason during login.
  Uint16 Aux;   // sequence token; password, seed or refusal reason during login
  /// Payload length, 0 for none.
  Uint32 Size;  // payload length, 0 for none
  /// Checksum of header and payload.
  Uint32 Crc;   // checksum of header and payload
  /// The payload in memory, null when Size is 0; never sent as such.
  char* Data;   // the payload in memory, null when Size is 0
};

/// One logged-in client as the clients list reports it.
struct sClientInfo {
  /// The client's user name, NUL-terminated.
  char szName[16];   // NUL-terminated
  /// The client's address: a.b.c.d as a*2^24 + b*2^16 + c*2^8 + d.
  Uint32 IP;         // a.b.c.d as a*2^24 + b*2^16 + c*2^8 + d
  /// Last ping round trip in ms, 0 before the first.
  int iLatency;      // last ping round trip in ms, 0 before the first
  /// The last ten round trips summed and divided by 10.
  int iLatencyAvg;   // the last ten round trips summed and divided by 10
};

/// The server's validating callback: gets each user payload (may rewrite it in place) and
/// returns 1 to relay it, 0 to deny it. It runs on the server's thread.
using Tessarix_CoreServerCallback = int (*)(void* data, int size);

/// The network interface: a server, a client, or both at once in one process, over TCP.
/// One instance behind ::INetwork. The game calls it from its main thread; a server thread
/// runs while a server runs and a client thread while a client is connected, each with a
/// log of its own ("NetworkServerT.log", "NetworkClientT.log"). What the client receives
/// waits in a queue of 32 DataNets (newer ones are dropped when it is full) until
/// ReceiveData, which never blocks. The password keeps casual connections out; nothing is
/// encrypted.
class Tessarix_INetwork {
 public:
  /// Made by Tessarix.Init, not initialised.
  Tessarix_INetwork();
  /// Calls Quit. Deleted by Tessarix.Quit.
  ~Tessarix_INetwork();
  /// Not copyable: there is one network interface.
  Tessarix_INetwork(const Tessarix_INetwork&) = delete;
  /// Not copyable: there is one network interface.
  Tessarix_INetwork& operator=(const Tessarix_INetwork&) = delete;

  /// Starts the socket layer and opens "Network.log" with @p logMode (a log mode as
  /// Tessarix_ILogSystem::Init takes). Call after Tessarix.Init. 1 done; 0 before
  /// Tessarix.Init, when initialised already, or when the socket layer fails.
  unsigned char Init(char logMode);
  /// Stops the client and the server (waiting for their threads), drops the DataNets not
  /// yet received, and stops the socket layer. Payloads already handed out stay valid until
  /// FreeData.
  void Quit();
  /// Logs the queue and traffic statistics of the client and the server.
  void Info();

  /// Listens on @p port on every local interface and serves clients that log in with
  /// @p password (its low 16 bits travel), up to 15, on a thread of its own. With @p wait
  /// non-zero the call blocks until the server ends. 1 started; 0 when a server runs
  /// already, the interface is not initialised, or the port cannot be opened (reason in
  /// the log; the password is never logged).
  unsigned char CreateServer(unsigned short port, unsigned int password, unsigned char wait);
  /// Installs the callback that validates every user payload before the server relays it
  /// (null: relay everything). May be changed while the server runs.
  void SetCoreServerCallback(Tessarix_CoreServerCallback callback);
  /// 1 while this process runs a server, else 0.
  unsigned char IsServer();
  /// Largest payload a logged-in client may send (bytes; 0: no limit); a larger one ends
  /// its connection. Before login no more than a user name is accepted. Default 16 MiB.
  void SetMaxPayload(unsigned int bytes);
  /// After that many failed logins from one address within the period (ms), further
  /// connections from it are closed at once until the period has passed; 0 failures: off.
  /// Default 8 in 60 s.
  void SetLoginThrottle(unsigned int failures, unsigned int periodMs);

  /// Connects to the server at @p host (name or dotted address) and @p port and logs in
  /// as @p name (1 to 15 characters) with @p password, then receives on a thread of its own.
  /// 1 logged in; 0 on failure (reason in the log) or when a client runs already.
  unsigned char ConnectTo(const char* host, unsigned short port, const char* name, unsigned int password);
  /// Sends @p size bytes of @p data (the caller keeps them) for the server to relay to every
  /// other client; @p flag 1 sends DN_DATA_FLAG1, any other DN_DATA_FLAG0. 1 sent; 0 when
  /// not connected, for no data, or when the write failed.
  unsigned char SendData(const char* data, int size, char flag);
  /// Takes the oldest DataNet waiting, never blocking: returns its command (DN_DATA,
  /// DN_DATA_VALIDATED, DN_DATA_DENIED, DN_CLIENT_IN, DN_CLIENT_OUT, or a system command
  /// already handled) and sets @p data and @p size to its payload, which the caller
  /// releases with FreeData. Returns 0 with null and 0 when nothing waits, DN_DISCONNECTED
  /// when nothing waits and the client is not connected.
  unsigned char ReceiveData(char** data, unsigned int* size);
  /// Releases a payload ReceiveData handed out and sets the pointer to null; other
  /// pointers are left alone.
  void FreeData(char*& data);
  /// Asks the server to shut down. 1 sent, 0 when not connected or the send failed.
  unsigned char QueryKillServer();
  /// Asks the server to drop this client. 1 sent, 0 when not connected or the send failed.
  unsigned char QueryKillClient();
  /// Asks the server for the clients list (then read it with GetClientsInfo). 1 sent, else 0.
  unsigned char QueryClientsInfo();
  /// The clients list last received: sets @p clients to a table owned by the interface
  /// (valid until the next call) and returns the number of clients, 0 (and @p clients
  /// untouched) when none is known.
  unsigned char GetClientsInfo(sClientInfo** clients);
  /// 1 while this process runs a connected client, else 0.
  unsigned char IsClient();
  /// The server's own address while a server runs, else the address of the server the
  /// client is connected to, else 0 (a.b.c.d as a*2^24 + ... + d).
  unsigned int GetMyIP();
  /// The user name while a client runs, owned by the interface; else null.
  char* GetMyUserName();

  /// The interface's private record; not for games.
  scInternalNetwork* IInternal;
};

/// The network interface, created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_INetwork* INetwork;

#endif  // TESSARIX_NETWORK_H
