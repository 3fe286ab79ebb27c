#pragma once
// Setting up the look once at start and releasing it at the end.

#include <QString>
#include <string>

// Sets the palettes (board scheme 0), registers the five fonts for this
// process and checks the twelve piece pictures from the program's
// resources. Every resource is tried; false with a message naming each one
// that is missing or unreadable. Pictures that failed show as grey dots.
bool LoadAssets(std::string &error);
// The same from a folder holding fonts/NAME and pieces/NAME files.
bool LoadAssetsFrom(const QString &folder, std::string &error);
// Frees the cached images.
void FreeAssets();
