// net.h - operating-system services for the network layer's TCP sockets: reads and writes
// that a signal cannot cut short or make lose bytes, writes that never block, a connect
// that can be given up, and the listening socket's backlog.

#pragma once

#include <SDL/SDL_net.h>

namespace tsx::platform {

// The descriptor behind a connected SDL_net TCP socket, or -1 when it cannot be found for certain.
int SocketDescriptor(TCPsocket socket);

// What ReadSome returns when no byte arrived within its wait.
inline constexpr int kNothingYet = -2;

// One read of at most `count` bytes, waiting at most `waitMs` for the first: the bytes
// read, 0 when the peer closed, kNothingYet when none arrived in time (a signal counts as
// none), -1 when the connection failed.
int ReadSome(int descriptor, void* bytes, int count, int waitMs);

// Writes what the socket takes now without waiting: the bytes taken (0 when it is full),
// -1 when the connection failed.
int WriteSome(int descriptor, const void* bytes, int count);

// Waits at most `waitMs` until the socket takes more bytes (or has failed); false when
// the time ran out (a signal counts as that).
bool WaitWritable(int descriptor, int waitMs);

// Starts a connection to a host-order IPv4 address and port without waiting for it; the
// new descriptor, or -1.
int StartConnect(Uint32 address, Uint16 port);

// Waits at most `waitMs` for a started connection: 1 connected, 0 not yet, -1 refused or
// failed (the reason goes to SDL_SetError).
int FinishConnect(int descriptor, int waitMs);

// Closes a descriptor made by StartConnect.
void CloseDescriptor(int descriptor);

// The peer address of a connected descriptor as a host-order number; 0 if none.
Uint32 DescriptorPeer(int descriptor);

// Lets that many connections wait on an SDL_net listening socket; false when it cannot.
bool WidenBacklog(TCPsocket listener, int backlog);

}  // namespace tsx::platform

namespace tsx::platform {

// The machine's own host name into a buffer of that size; false when there is none.
bool LocalHostName(char* buffer, int size);

}  // namespace tsx::platform
