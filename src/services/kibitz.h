#pragma once
// What the engine player tells about its search; the numbers are the settings file's.

#include <cstdint>

enum class TKibitz : int32_t { Nothing = 0, Whisper = 1, Kibitz = 2 };
