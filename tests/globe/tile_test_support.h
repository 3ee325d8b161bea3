#pragma once
// Helpers of the ground tile tests: tile descriptions from ground-tile
// indices, a recorder in place of the renderer stage of the ground polygons,
// in-memory tile files, and a clean globe drawing state for each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_tile.h"
#include "globe/tile_files.h"
#include "render/pipeline/engine_vertex.h"

namespace tile_test {

// Ground tile (x, z) with corner elevations SW, SE, NE, NW at window place (ax, az).
inline SGroundTileInfo tileInfo(int x, int z, double sw = 0, double se = 0, double ne = 0, double nw = 0, int ax = 0,
                                int az = 0) {
  SGroundTileInfo info;
  info.x = x;
  info.z = z;
  info.arrayX = ax;
  info.arrayZ = az;
  CGlobe::GetGroundTileCornerFlat(info.corners[0], x, z);
  CGlobe::GetGroundTileCornerFlat(info.corners[1], x + 1, z);
  CGlobe::GetGroundTileCornerFlat(info.corners[2], x, z + 1);
  CGlobe::GetGroundTileCornerFlat(info.corners[3], x + 1, z + 1);
  info.corners[0].altitude = sw;
  info.corners[1].altitude = se;
  info.corners[2].altitude = nw;
  info.corners[3].altitude = ne;
  return info;
}

// The point fx east and fz north through a tile, at an altitude.
inline SPosition pointIn(const CGroundTile& tile, double fx, double fz, double altitude = 0.0) {
  const SPosition& sw = tile.GetCorner(CGroundTile::kSouthWest);
  const double width = wrapLongitudeDifference(tile.GetCorner(CGroundTile::kSouthEast).longitude.value() -
                                               sw.longitude.value());
  const double height = tile.GetCorner(CGroundTile::kNorthWest).latitude - sw.latitude;
  return SPosition(sw.latitude + fz * height, sw.longitude.value() + fx * width, altitude);
}

// One polygon as the renderer stage got it: its slots and each vertex's fog
// and view position.
struct SRecordedPolygon {
  std::vector<int32_t> slots;
  std::vector<int32_t> fog;
  std::vector<EngineVertex> vertices;
  int32_t normal[3];
  bool textured;
  bool blend;
};

inline std::vector<SRecordedPolygon>& recorded() {
  static std::vector<SRecordedPolygon> polygons;
  return polygons;
}

inline void recordPolygon(const SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate) {
  SRecordedPolygon r;
  for (int i = 0; i < polygon.count; ++i) {
    r.slots.push_back(polygon.vertices[i]);
    r.fog.push_back(gEngineVertices[polygon.vertices[i]].fog);
    r.vertices.push_back(gEngineVertices[polygon.vertices[i]]);
  }
  std::memcpy(r.normal, polygon.normal, sizeof r.normal);
  r.textured = drawTemplate.textured;
  r.blend = drawTemplate.blend;
  recorded().push_back(r);
}

// A FILE over bytes in memory (read) or growing in memory (write).
class CMemoryFile {
 public:
  explicit CMemoryFile(const std::string& bytes) : bytes_(bytes) {
    file_ = bytes_.empty() ? std::tmpfile() : fmemopen(bytes_.data(), bytes_.size(), "rb");
  }
  CMemoryFile() { file_ = open_memstream(&buffer_, &size_); }
  ~CMemoryFile() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
  }
  CMemoryFile(const CMemoryFile&) = delete;
  CMemoryFile& operator=(const CMemoryFile&) = delete;
  FILE* get() const { return file_; }
  std::string written() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  std::string bytes_;
  FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

inline std::string thrown(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const VRK_WinException& e) {
    return e.getMessage();
  }
  return "";
}

// A fresh drawing state, recorder in place, the origin at the globe's origin.
class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlobe::BuildLatitudeBands();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gTileFiles = STileFiles{};
    recorded().clear();
    gDrawPolygonByKind = recordPolygon;
  }
  void TearDown() override {
    gDrawPolygonByKind = drawPolygonByKind;
    gGlobeHooks = SGlobeHooks{};
    gTileFiles = STileFiles{};
    recorded().clear();
  }
};

}  // namespace tile_test
