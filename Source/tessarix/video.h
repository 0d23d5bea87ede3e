// tessarix/video.h - MPEG-1 films played on the screen.
//
// (being written: film playback)

#ifndef TESSARIX_VIDEO_H
#define TESSARIX_VIDEO_H

#include <SDL/SDL.h>

struct scInternalVideo;

class Tessarix_IVideo {
 public:
  Tessarix_IVideo();
  ~Tessarix_IVideo();
  Tessarix_IVideo(const Tessarix_IVideo&) = delete;
  Tessarix_IVideo& operator=(const Tessarix_IVideo&) = delete;

  scInternalVideo* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IVideo* IVideo;

#endif  // TESSARIX_VIDEO_H
