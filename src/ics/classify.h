#pragma once
// Reading the server's lines: every line or prompt becomes one TIcsEvent.
// Pure functions without state; bad input gives an ieLine event, never an
// exception.

#include "ics/events.h"

#include <string>
#include <string_view>
#include <vector>

void ClassifyLine(std::string_view line, TIcsEvent &event);
// Removes leading command prompts ("fics% "); true when something was
// removed or the text was a bare prompt (then it becomes empty).
bool StripPrompts(std::string &text);
// The text begins with a command prompt (or is one).
bool BeginsWithPrompt(std::string_view text);
// A handle with its title groups and an optional "[number]" from pos on; pos
// moves past them on success. number is -1 without a bracket.
[[nodiscard]] bool ParseHandle(std::string_view text, size_t &pos, std::string &name, int &number);
