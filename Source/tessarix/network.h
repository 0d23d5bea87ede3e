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

struct scInternalNetwork;

// Kinds of DataNet.
inline constexpr Uint8 DN_SYSTEM = 0x20;
inline constexpr Uint8 DN_USER = 0x40;

// System commands.
inline constexpr Uint8 DN_LOGIN_DENIED = 0x22;
inline constexpr Uint8 DN_LOGIN_OK = 0x24;
inline constexpr Uint8 DN_LOGIN = 0x26;
inline constexpr Uint8 DN_CLIENT_IN = 0x28;
inline constexpr Uint8 DN_CLIENT_OUT = 0x2A;
inline constexpr Uint8 DN_KILL = 0x2C;
inline constexpr Uint8 DN_CLIENTS_INFO = 0x2E;
inline constexpr Uint8 DN_PING = 0x30;
inline constexpr Uint8 DN_DISCONNECTED = 0x80;  // what ReceiveData answers when not connected

// User commands.
inline constexpr Uint8 DN_DATA = 0x40;
inline constexpr Uint8 DN_DATA_FLAG1 = 0x42;
inline constexpr Uint8 DN_DATA_VALIDATED = 0x44;
inline constexpr Uint8 DN_DATA_DENIED = 0x46;
inline constexpr Uint8 DN_DATA_FLAG0 = 0x48;

// One unit of the protocol: a 12-byte header and an optional payload.
struct DataNet {
  Uint8 Type;   // DN_SYSTEM or DN_USER
  Uint8 Cmd;    // command within the kind
  Uint16 Aux;   // sequence token; password, seed or refusal reason during login
  Uint32 Size;  // payload length, 0 for none
  Uint32 Crc;   // checksum of header and payload
  char* Data;   // the payload in memory, null when Size is 0
};

// One logged-in client as the clients list reports it.
struct sClientInfo {
  char szName[16];   // NUL-terminated
  Uint32 IP;         // a.b.c.d as a*2^24 + b*2^16 + c*2^8 + d
  int iLatency;      // last ping round trip in ms, 0 before the first
  int iLatencyAvg;   // the last ten round trips summed and divided by 10
};

// The server's validating callback: gets each user payload (may rewrite it in place) and
// returns 1 to relay it, 0 to deny it.
using Tessarix_CoreServerCallback = int (*)(void* data, int size);

// The network interface: a server, a client, or both at once in one process.
class Tessarix_INetwork {
 public:
  Tessarix_INetwork();
  ~Tessarix_INetwork();
  Tessarix_INetwork(const Tessarix_INetwork&) = delete;
  Tessarix_INetwork& operator=(const Tessarix_INetwork&) = delete;

  // Life of the interface.
  unsigned char Init(char logMode);
  void Quit();
  void Info();

  // Server role.
  unsigned char CreateServer(unsigned short port, unsigned int password, unsigned char wait);
  void SetCoreServerCallback(Tessarix_CoreServerCallback callback);
  unsigned char IsServer();
  // Largest payload a logged-in client may send (bytes; 0: no limit); a larger one ends
  // its connection. Before login no more than a user name is accepted.
  void SetMaxPayload(unsigned int bytes);
  // After that many failed logins from one address within the period (ms), further
  // connections from it are closed at once until the period has passed; 0 failures: off.
  void SetLoginThrottle(unsigned int failures, unsigned int periodMs);

  // Client role.
  unsigned char ConnectTo(const char* host, unsigned short port, const char* name, unsigned int password);
  unsigned char SendData(const char* data, int size, char flag);
  unsigned char ReceiveData(char** data, unsigned int* size);
  void FreeData(char*& data);
  unsigned char QueryKillServer();
  unsigned char QueryKillClient();
  unsigned char QueryClientsInfo();
  unsigned char GetClientsInfo(sClientInfo** clients);
  unsigned char IsClient();
  unsigned int GetMyIP();
  char* GetMyUserName();

  scInternalNetwork* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_INetwork* INetwork;

#endif  // TESSARIX_NETWORK_H
