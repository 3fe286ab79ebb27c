#pragma once
// Checks of the files the settings dialogs name, made before a value is
// taken, so a mistake is reported while the user can still correct it. Each
// returns an empty text when the file will do, else the message to show.

#include <string>

// The program file exists, is a regular file and may be run by this user.
std::string CheckEngineProgram(const std::string &path);
// The file opens as a Polyglot book (entries of 16 bytes, sorted keys).
std::string CheckPolyglotBook(const std::string &path);
// Games can be appended to the file: it is a regular file that opens for
// appending, or it does not exist yet and can be created in its folder.
std::string CheckPgnFile(const std::string &path);
