// tessarix/version.h - the version of the kit a game was compiled against.
//
// std::printf("built with Tessarix %s\n", TSX_VERSION_STRING);
// #if TSX_VERSION_MAJOR > 4 || (TSX_VERSION_MAJOR == 4 && TSX_VERSION_MINOR >= 95)
// UseSomethingNew();
// #endif

#ifndef TESSARIX_VERSION_H
#define TESSARIX_VERSION_H

/// Major version of the kit; the shared library's file name carries it (libtessarix.so.4).
/// A new major version may change the binary interface.
#define TSX_VERSION_MAJOR 4
/// Minor version of the kit; releases with the same major version keep the binary interface.
#define TSX_VERSION_MINOR 95
/// The version as text, "MAJOR.MINOR"; `dpf --version` and `mazeblast --version` print it.
#define TSX_VERSION_STRING "4.95"

#endif  // TESSARIX_VERSION_H
