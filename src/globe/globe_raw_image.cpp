/*
 * Turns the tile-type codes of the world image into generic texture file names. LoadTileTypeTable
 * reads the table through an image object, whose ReadTag fills the global rows and the global name
 * scheme. ChooseTextureName then takes the codes of a ground tile and two neighbours from the
 * object's own window, looks each up in the rows and puts the results into the scheme. Table and
 * scheme are shared by all image objects, while each object has a window of its own.
 */
#include "globe/globe_raw_image.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "platform/crt_random.h"

CWorldTileData gWorldTileData[kWorldTileDataRows];
int gWorldTileDataCount = 0;
VRKStr gTileNameScheme;

namespace {

constexpr int kUnknownTextureIndex = 7;
constexpr int kMaxSchemeLength = 79;

}  // namespace

CGlobeRawImage::~CGlobeRawImage() { window.Free(); }

int CWorldTileData::ReadTag(STag tag, CStream& stream) {
  switch (tag.getCode()) {
    case 'pixl':
      stream.ReadInt(pixelValue);
      return kTagHandled;
    case 'txti':
      stream.ReadInt(textureIndex);
      return kTagHandled;
    case 'tilc':
      stream.ReadInt(tileCount);
      return kTagHandled;
    default:
      return CStreamableObject::ReadTag(tag, stream);
  }
}

void CWorldTileData::WriteTags(CStream& stream) {
  CStreamableObject::WriteTags(stream);
  stream.WriteTag('pixl', "--- pixel value in tile type image ---");
  stream.WriteInt(pixelValue);
  stream.WriteTag('txti', "--- texture Index ---");
  stream.WriteInt(textureIndex);
  stream.WriteTag('tilc', "--- number of tiles of this type ---");
  stream.WriteInt(tileCount);
}

CTileTypeRawImage::CTileTypeRawImage() {
  // Filled in only when empty, so objects made later for single half tiles keep a scheme already
  // read from the table.
  if (gTileNameScheme.getLength() == 0) gTileNameScheme = "<<1>><<2>><<3>>s<<4>>.raw";
}

CTileTypeRawImage::~CTileTypeRawImage() = default;

int CTileTypeRawImage::ReadTag(STag tag, CStream& stream) {
  switch (tag.getCode()) {
    case 'schm': {
      char line[CStream::kLineBufferSize] = {};
      stream.ReadLine(line, CStream::kLineCapacity);
      const char* text = line;
      while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
      gTileNameScheme = VRKStr(VRKStr(text), kMaxSchemeLength);
      return kTagHandled;
    }
    case 'tile': {
      // Rows past the table's 25 are read and dropped.
      CWorldTileData spare;
      // With 25 rows filled the reference binds to the spare. The object must still be read, or
      // its tags would be left in the stream for the caller.
      CWorldTileData& row = gWorldTileDataCount < kWorldTileDataRows ? gWorldTileData[gWorldTileDataCount] : spare;
      row.ReadObject(stream, true);
      if (&row == &spare) return kTagHandled;
      // Counted after the read, so a read that throws leaves the row outside the lookups.
      ++gWorldTileDataCount;
      // A texture needs at least one variant, and the name scheme at most
      // 1999; a row outside that is told and takes one variant.
      if (row.tileCount < 1 || row.tileCount > 1999) {
        std::fprintf(stderr, "data\\gentiles.txt: tile count %d of pixel value %d is outside 1..1999; 1 is used\n",
                     row.tileCount, row.pixelValue);
        row.tileCount = 1;
      }
      return kTagHandled;
    }
    default:
      return CGlobeRawImage::ReadTag(tag, stream);
  }
}

int CTileTypeRawImage::GetTileType(int x, int z) const {
  int px = 0, py = 0;
  window.GroundTileToPixel(x, z, px, py);
  return static_cast<int>(window.image.GetPixel(px, py));
}

// With the default scheme, indices 2, 2 and 10 give "22as1.raw": the indices differ, so the
// variant stays 1. Three equal indices with a tile count of 4 draw a variant from 1 to 4.
void CTileTypeRawImage::ChooseTextureName(char* name, size_t size, int x, int z) const {
  const int own = GetTileType(x, z) & 0xFF;
  const int east = GetTileType(x + 1, z) & 0xFF;
  const int south = GetTileType(x, z - 1) & 0xFF;
  int tileCount = 1;  // a code no row names has one variant
  const int ownIndex = FindTileData(own, tileCount);
  const int eastIndex = FindTextureIndex(east);
  const int southIndex = FindTextureIndex(south);
  VRK_ASSERT(tileCount > 0 && tileCount < 2000);
  int variant = 1;
  if (ownIndex == eastIndex && ownIndex == southIndex) variant = 1 + platform::crtRand() % tileCount;

  VRKStr text(gTileNameScheme);
  // Eight hexadecimal digits and the terminator fit, even for a negative index printed as
  // unsigned.
  char hex[16];
  for (int index : {ownIndex, eastIndex, southIndex}) {
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(index));
    text.substitute(hex);
  }
  text.substitute(variant);
  // A size of 0 would wrap in size - 1. The last byte is set by hand because strncpy leaves a name
  // that fills the space unterminated.
  if (size == 0) return;
  std::strncpy(name, text.getText(), size - 1);
  name[size - 1] = '\0';
}

void LoadTileTypeTable(CTileTypeRawImage& image) {
  // Only the count is reset. Lookups stop at it, so old rows beyond it are out of use.
  gWorldTileDataCount = 0;
  CKegFileStream stream("data", "gentiles.txt", "rt", 'gent', true, kTextStream);
  image.ReadObject(stream, true);
}

int FindTileData(int pixelValue, int& tileCount) {
  for (int i = 0; i < gWorldTileDataCount; ++i) {
    if (gWorldTileData[i].pixelValue == pixelValue) {
      tileCount = gWorldTileData[i].tileCount;
      return gWorldTileData[i].textureIndex;
    }
  }
  return kUnknownTextureIndex;
}

int FindTextureIndex(int pixelValue) {
  int unused = 0;
  return FindTileData(pixelValue, unused);
}
