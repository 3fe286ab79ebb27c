#pragma once
// Standard input as the console's input line, read without blocking the
// main loop, and the password question asked on the terminal without echo.

#include <optional>
#include <string>

class TTerminalInput {
public:
  // Reads standard input only when it is a terminal or a pipe.
  TTerminalInput();

  bool Active() const { return Open; }
  bool IsTerminal() const { return Terminal; }
  // The next complete line, when one has arrived (no waiting).
  std::optional<std::string> NextLine();
  // Asks on the terminal with echo off and waits for the answer. Nothing when
  // standard input is no terminal, or at the end of input or a signal.
  std::optional<std::string> ReadSecret(const std::string &prompt);
  // The same with echo on.
  std::optional<std::string> ReadAnswer(const std::string &prompt);

private:
  std::optional<std::string> Ask(const std::string &prompt, bool hidden);
  bool Fill(bool wait);
  std::optional<std::string> TakeLine();

  bool Open = false;
  bool Terminal = false;
  std::string Buffer;
};
