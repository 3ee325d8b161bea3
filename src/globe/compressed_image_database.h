#pragma once
// CCompressedImageDatabase: the read-only interface of the world-wide images
// (the packed image database and the quad-tree elevation database), which
// hand out any rectangle of a very large image as an ordinary image.
class CImageBuffer;

class CCompressedImageDatabase {
 public:
  virtual ~CCompressedImageDatabase() = default;
  virtual void Open(const char* /*fileName*/) {}
  virtual int GetXSize() = 0;
  virtual int GetYSize() = 0;
  virtual int GetBytesPerPixel() = 0;
  virtual void Close() {}
  // Pixels x0..x1 by y0..y1, both inclusive: columns wrap around the image,
  // rows are clamped to it.
  virtual void GetRegion(int x0, int y0, int x1, int y1, CImageBuffer& image) = 0;
};
