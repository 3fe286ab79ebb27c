#pragma once
// The twelve piece pictures and their copies scaled to a square's size with
// area averaging weighted by alpha.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <thread>
#include <vector>

// One decoded picture: 8-bit red, green, blue and alpha per pixel, row by row.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
  bool Loaded = false;
};

constexpr int PictureCount = 12;

// Sets the PNG data picture index (in the order WP WN WB WR WQ WK BP BN BB BR
// BQ BK) is drawn from; empty data stands for no picture. The data is kept
// as given (the program's resources are used in place) and decoded only when
// a size is not in the image cache: a decoded picture is four times the size
// of the largest scaled copy, and resizing the window is rare.
void SetPictureData(int index, const QByteArray &png);
// Whether picture index has data that has not failed to decode.
bool HasPicture(int index);
// Decodes every picture on a thread of its own, each kept until its first
// scaling: the window's first paint needs all twelve, and decoding them takes
// about as long as building the window. The thread runs on otherwise idle
// processor time only; a picture wanted before it is ready is decoded by the
// caller. Destroying the object stops the thread.
class TPicturePrefetch {
public:
  TPicturePrefetch();
  ~TPicturePrefetch();
  TPicturePrefetch(const TPicturePrefetch &) = delete;
  TPicturePrefetch &operator=(const TPicturePrefetch &) = delete;
  // Returns once every picture is decoded.
  void Finish();

private:
  std::jthread Worker;
};

// The picture number of a signed piece code, or -1 for no piece.
int PictureIndex(int piece);
// Decodes PNG data into a picture; false (picture untouched) when it is not one.
bool DecodePicture(const QByteArray &png, TPicture &picture);
// The picture scaled to n x n (n at least 1), computed at full precision and
// stored premultiplied with 8 bits per channel.
QImage ScalePicture(const TPicture &picture, int n);
// The cached image of piece at size x size pixels (at least 4); a grey dot
// stands in for a piece that has no picture or one that fails to decode.
QImage PieceImage(int piece, int size);
