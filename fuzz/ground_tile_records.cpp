// Feeds one ground tile's records to the tile readers: the first bytes choose
// the tile kind, its cell counts (signed bytes, as the tile-type file stores
// them), the file form and whether elevations are read; the rest is split into
// the tile's .al2 and .ref bytes. A record the reader accepts must save again
// and answer ground queries; anything else must be refused with the engine's
// exception, never read past its bytes or trip an internal check.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/globe_tile_piece.h"
#include "globe/ground_tile.h"
#include "globe/texture_detail_tile.h"
#include "globe/tile_files.h"

namespace {

std::unique_ptr<CGroundTile> makeTile(int kind) {
  switch (kind) {
    case 0: return std::make_unique<CGroundTile>();
    case 1: return std::make_unique<CAltitudeDetailTile>();
    case 2: return std::make_unique<CTextureDetailTile>();
    case 3: return std::make_unique<CGlobeTilePiece>();
    default: return nullptr;
  }
}

// A FILE over the bytes, or an empty one.
FILE* openTileBytes(std::string& bytes) {
  return bytes.empty() ? std::tmpfile() : fmemopen(bytes.data(), bytes.size(), "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    CGlobe::BuildLatitudeBands();
    return true;
  }();
  (void)ready;
  if (size < 6) return 0;
  auto tile = makeTile(data[0]);
  if (!tile) return 0;
  const int cellsX = static_cast<int8_t>(data[1]);
  const int cellsZ = static_cast<int8_t>(data[2]);
  gTileFiles = STileFiles{};
  gTileFiles.format = (data[3] & 1) ? 2 : 1;
  gTileFiles.textures = {"grass.raw", "abcdefghijklmnopqrs.raw", "rock.raw"};
  gGlobeDrawState.flags = (data[3] & 2) ? 0x08 : 0;
  const size_t split = std::min<size_t>(data[4] | (data[5] & 0x0F) << 8, size - 6);
  std::string al2(reinterpret_cast<const char*>(data + 6), split);
  std::string ref(reinterpret_cast<const char*>(data + 6 + split), size - 6 - split);

  SGroundTileInfo info;
  info.x = 700 + (data[5] >> 4);
  info.z = 8200;
  CGlobe::GetGroundTileCornerFlat(info.corners[0], info.x, info.z);
  CGlobe::GetGroundTileCornerFlat(info.corners[1], info.x + 1, info.z);
  CGlobe::GetGroundTileCornerFlat(info.corners[2], info.x, info.z + 1);
  CGlobe::GetGroundTileCornerFlat(info.corners[3], info.x + 1, info.z + 1);
  tile->Init(info);
  try {
    tile->SetCellCount(cellsX, cellsZ);
  } catch (const VRK_WinException&) {
    return 0;
  }

  FILE* al2File = openTileBytes(al2);
  FILE* refFile = openTileBytes(ref);
  gTileFiles.altitudeFile = al2File;
  gTileFiles.altitudePath = "DATA\\D005128\\g10.al2";
  gTileFiles.referenceFile = refFile;
  gTileFiles.referencePath = "DATA\\D005128\\g10.ref";
  bool loaded = true;
  try {
    tile->Load();
  } catch (const VRK_WinException&) {
    loaded = false;
  }
  std::fclose(al2File);
  std::fclose(refFile);
  gTileFiles.altitudeFile = nullptr;
  gTileFiles.referenceFile = nullptr;
  if (!loaded) return 0;

  tile->ComputeNormals();
  const SPosition& sw = tile->GetCorner(CGroundTile::kSouthWest);
  const SPosition inside(sw.latitude + 10.0, sw.longitude.value() + 10.0, 0.0);
  (void)tile->GetElevation(inside);
  SVector normal;
  tile->GetNormal(normal, inside);
  SGroundRay ray;
  SPosition above = inside, below = inside;
  above.altitude = 30000;
  below.altitude = -30000;
  tile->IntersectSegment(above, below, ray);

  char* written = nullptr;
  size_t writtenSize = 0;
  char* writtenRef = nullptr;
  size_t writtenRefSize = 0;
  FILE* out = open_memstream(&written, &writtenSize);
  FILE* outRef = open_memstream(&writtenRef, &writtenRefSize);
  gTileFiles.altitudeFile = out;
  gTileFiles.referenceFile = outRef;
  try {
    tile->Save();
  } catch (const VRK_WinException&) {
    std::abort();  // a tile that loaded must save
  }
  std::fclose(out);
  std::fclose(outRef);
  std::free(written);
  std::free(writtenRef);
  gTileFiles.altitudeFile = nullptr;
  gTileFiles.referenceFile = nullptr;
  return 0;
}
