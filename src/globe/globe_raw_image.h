#pragma once
// The windows of the world-wide tile-type image that the globe's tile builder
// cuts around a half tile, and the tile-type table of data\gentiles.txt that
// turns tile-type codes into generic texture names.
//
// data\gentiles.txt is a text tagged stream: "schm" the name scheme (the rest
// of its line, at most 79 characters, leading blanks removed) and "tile"
// objects of "pixl" (the code in the tile-type image), "txti" (the texture
// index) and "tilc" (how many texture variants the type has).
#include <cstddef>

#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "globe/globe_image_window.h"

class CGlobeRawImage : public CStreamableObject {
 public:
  CGlobeRawImage() = default;
  ~CGlobeRawImage() override;
  CGlobeRawImage(const CGlobeRawImage&) = delete;
  CGlobeRawImage& operator=(const CGlobeRawImage&) = delete;

  void LoadHalfTile(CCompressedImageDatabase& db, int halfX, int halfZ) { window.LoadHalfTile(db, halfX, halfZ); }
  void LoadGlobeTile(CCompressedImageDatabase& db, int globeX, int globeZ) {
    window.LoadGlobeTile(db, globeX, globeZ);
  }

  CGlobeImageWindow window;
};

// One row of the tile-type table.
class CWorldTileData : public CStreamableObject {
 public:
  int ReadTag(STag tag, CStream& stream) override;
  void WriteTags(CStream& stream) override;

  int pixelValue = -1;    // the tile-type code in the tile-type image
  int textureIndex = -1;
  int tileCount = -1;     // texture variants of this type
};

class CTileTypeRawImage : public CGlobeRawImage {
 public:
  // Sets the default name scheme "<<1>><<2>><<3>>s<<4>>.raw" when none was read.
  CTileTypeRawImage();
  ~CTileTypeRawImage() override;

  int ReadTag(STag tag, CStream& stream) override;

  // The tile-type code of ground tile (x, z); callers use its low byte.
  int GetTileType(int x, int z) const;
  // The generic texture file name of ground tile (x, z) from its own type
  // and those of its east and south neighbours; a random variant when all
  // three have one texture. At most size - 1 characters are written.
  void ChooseTextureName(char* name, size_t size, int x, int z) const;
};

inline constexpr int kWorldTileDataRows = 25;
// The tile-type table and the rows read into it.
extern CWorldTileData gWorldTileData[kWorldTileDataRows];
extern int gWorldTileDataCount;
// The texture name scheme: <<1>> the tile's texture index, <<2>> the east
// neighbour's, <<3>> the south neighbour's (lower-case hexadecimal), <<4>>
// the variant (decimal).
extern VRKStr gTileNameScheme;

// Empties the table and reads data\gentiles.txt into it through the object.
void LoadTileTypeTable(CTileTypeRawImage& image);
// The texture index of the first row for the code and its tile count; 7 when
// no row has the code (the count is then left as it was).
int FindTileData(int pixelValue, int& tileCount);
int FindTextureIndex(int pixelValue);
