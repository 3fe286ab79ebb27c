#pragma once
// The twelve piece pictures, decoded once, and their copies scaled to a
// square's size with area averaging weighted by alpha.

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

// One decoded picture: 8-bit red, green, blue and alpha per pixel, row by row.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
  bool Loaded = false;
};

constexpr int PictureCount = 12;
// Pictures in the order WP WN WB WR WQ WK BP BN BB BR BQ BK.
extern std::array<TPicture, PictureCount> Pictures;

// The picture number of a signed piece code, or -1 for no piece.
int PictureIndex(int piece);
// Decodes PNG data into a picture; false (picture untouched) when it is not one.
bool DecodePicture(const QByteArray &png, TPicture &picture);
// The picture scaled to n x n (n at least 1), computed at full precision and
// stored premultiplied with 8 bits per channel.
QImage ScalePicture(const TPicture &picture, int n);
// The cached image of piece at size x size pixels (at least 4); a grey dot
// stands in for a piece that has no loaded picture.
QImage PieceImage(int piece, int size);
