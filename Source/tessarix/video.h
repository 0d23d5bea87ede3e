// tessarix/video.h - MPEG-1 films played on the screen.
//
// IVideo->SetPosition(-1, -1);              // centred
// IVideo->SetScale(640, 480);               // 0, 0: the film's own size
// IVideo->SetFX(TSX_FX_SEPIA);              // a render effect on every frame (0: none)
// IVideo->SetFunction(OnFilmFrame);         // called once per frame with the last key
// IVideo->PlayMPEG("intro.mpg", 1, 1);      // blocks until the end or Escape

#ifndef TESSARIX_VIDEO_H
#define TESSARIX_VIDEO_H

#include <SDL/SDL.h>

/// @file
/// MPEG-1 films through `IVideo`.

struct scInternalVideo;

/// Called on the game's thread once per displayed frame with the SDL key code of the last
/// key pressed since the previous frame, or 0.
typedef void (*Tessarix_VideoFunction)(int key);

/// Plays MPEG-1 films (with or without their sound) on Tessarix.screen, blocking the caller.
/// The settings are kept between films. One instance behind ::IVideo; call it from the main
/// thread.
class Tessarix_IVideo {
 public:
  /// Made by Tessarix.Init: own size, centred, no effect, no function.
  Tessarix_IVideo();
  /// Deleted by Tessarix.Quit.
  ~Tessarix_IVideo();
  /// Not copyable: there is one film player.
  Tessarix_IVideo(const Tessarix_IVideo&) = delete;
  /// Not copyable: there is one film player.
  Tessarix_IVideo& operator=(const Tessarix_IVideo&) = delete;

  /// Size the film is scaled to (0: its own size); ignored while a film plays.
  void SetScale(int width, int height);
  /// Where the film's top-left corner goes; a negative value centres on that axis.
  void SetPosition(int x, int y);
  /// Render effect (TSX_FX_*) run on every frame; 0 and TSX_FX_SMEAR show frames as they are.
  void SetFX(int mode);
  /// Function called once per displayed frame; null removes it.
  void SetFunction(Tessarix_VideoFunction function);
  /// Plays the film to its end, Escape or window close: 1 played, 0 it did not start.
  /// sound: play the film's sound (through the mixer when it is open); filter: smooth scaling.
  char PlayMPEG(const char* file, char sound, char filter);

  /// The film player's private record; not for games.
  scInternalVideo* IInternal;
};

/// The film player, created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IVideo* IVideo;

#endif  // TESSARIX_VIDEO_H
