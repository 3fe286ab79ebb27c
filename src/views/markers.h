#pragma once
// The board's marker images: the dot on a free target square, the corners on
// a capture, the red glow under a king in check. Each is n x n pixels, taken
// from the image cache.

#include <QImage>

QImage TargetDotImage(int size);
QImage CaptureMarkImage(int size);
QImage CheckGlowImage(int size);

// A target-dot disc in any colour and opacity (channels 0..1), not cached.
QImage MakeDiscImage(int size, double red, double green, double blue, double opacity);
