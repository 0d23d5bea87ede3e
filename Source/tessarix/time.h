// tessarix/time.h - frame rates of the frame loop and the frame statistics.
//
// ITimeSystem->Init(0);
// ITimeSystem->SetRate(0, 20);               // draw as often as possible, 20 logic frames a second
// printf("%.1f fps\n", ITimeSystem->GetRFR());
// ITimeSystem->Info();                       // the statistics into the log

#ifndef TESSARIX_TIME_H
#define TESSARIX_TIME_H

#include <SDL/SDL.h>

struct scInternalTimer;

// The frame rates of the frame loop and the frame statistics.
class Tessarix_ITimeSystem {
 public:
  Tessarix_ITimeSystem();
  ~Tessarix_ITimeSystem();
  Tessarix_ITimeSystem(const Tessarix_ITimeSystem&) = delete;
  Tessarix_ITimeSystem& operator=(const Tessarix_ITimeSystem&) = delete;

  void Init(int mode);
  void SetRate(unsigned int rfr, unsigned int lfr);
  void Info();
  int GetDesiredLFR();
  int GetDesiredRFR();
  int GetCurrentRFR();
  int GetCurrentLFR();
  float GetRFR();
  float GetLFR();
  int GetRenderedFrames();
  int GetLogicFrames();
  float GetSeconds();
  int GetTime();

  scInternalTimer* IInternal;

 private:
  friend class Tessarix_Main;
  void Update();
  void IncLF();
  void IncRF();
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_ITimeSystem* ITimeSystem;

#endif  // TESSARIX_TIME_H
