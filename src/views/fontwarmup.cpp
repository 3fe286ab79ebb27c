/*
 * Runs FcInit on its own thread from construction; Wait joins it.
 */
#include "views/fontwarmup.h"

#include <fontconfig/fontconfig.h>

TFontConfigWarmUp::TFontConfigWarmUp() : Thread([] { FcInit(); }) {}

void TFontConfigWarmUp::Wait() {
  if (Thread.joinable())
    Thread.join();
}
