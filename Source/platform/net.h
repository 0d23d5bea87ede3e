// net.h - operating-system services for the network layer's TCP sockets.

#pragma once

#include <SDL/SDL_net.h>

namespace tsx::platform {

// Makes a blocking write to a connected SDL_net TCP socket give up after that many
// milliseconds (it then reports a short write); false when the setting cannot be made.
bool SetSocketSendTimeout(TCPsocket socket, unsigned int milliseconds);

// Makes a read of a connected SDL_net TCP socket that finds no bytes give up after that
// many milliseconds; false when the setting cannot be made.
bool SetSocketReceiveTimeout(TCPsocket socket, unsigned int milliseconds);

// Whether the last failed read of a socket only ran out of its receive timeout.
bool ReceiveTimedOut();

}  // namespace tsx::platform

namespace tsx::platform {

// The machine's own host name into a buffer of that size; false when there is none.
bool LocalHostName(char* buffer, int size);

}  // namespace tsx::platform
