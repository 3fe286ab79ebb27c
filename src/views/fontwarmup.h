#pragma once
// Reading the system's font configuration takes some ten milliseconds, all of
// it before the first text can be measured. Started on a thread of its own as
// the program starts, it runs while the toolkit connects to the display.

#include <thread>

class TFontConfigWarmUp {
public:
  TFontConfigWarmUp();
  // Returns once the configuration is read; the toolkit's own first use
  // would otherwise read it a second time beside the thread.
  void Wait();

private:
  std::jthread Thread;
};
