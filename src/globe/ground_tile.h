#pragma once
// One ground tile of the globe's window: a quadrilateral of terrain between
// four geodetic corners with their elevations, drawn as one quad or two
// triangles (the diagonal by the parity of x XOR z) with one texture and an
// optional night texture. The base of every kind of tile; the detail tiles
// override its virtual operations.
//
// Kinds (the tile-type file's codes): 0 plain, 1 altitude detail tile,
// 2 texture detail tile, 3 globe tile piece.
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "render/pipeline/engine_vertex.h"

// The renderer's texture record as the texture cache reads and updates it:
// the cached slot in the low half of the second word and the name (at most
// 16 characters) at byte 8.
using STextureRecord = std::array<uint8_t, 24>;

class CGroundTile {
 public:
  enum ECorner { kSouthWest = 0, kSouthEast = 1, kNorthEast = 2, kNorthWest = 3 };

  CGroundTile();
  virtual ~CGroundTile();
  CGroundTile(const CGroundTile&) = delete;
  CGroundTile& operator=(const CGroundTile&) = delete;

  // Paging makes and frees a thousand tiles per half tile: a freed tile's
  // memory is kept for the next tile of the same size (up to a window's
  // worth of each size) instead of going back to the heap.
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block, size_t size) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;

  // Key, window place and corners from the globe's description (its corners
  // (x,z), (x+1,z), (x,z+1), (x+1,z+1) become SW, SE, NW, NE), its normals,
  // then the texture path, the centre and the width.
  virtual void Init(const SGroundTileInfo& info);
  // Init keeping the four current corner elevations.
  virtual void Reinit(const SGroundTileInfo& info);
  // The centre's elevation from the four corners' (Init's average).
  void CentreOnCornerElevations();
  virtual void Draw(const SPosition& viewer);
  // Throws "Null passed to SetTexture())" for null and "Null name passed to
  // SetTexture())" for an empty name; a name without '.' makes the tile
  // untextured and keeps its names.
  virtual void SetTexture(const char* name);
  virtual void GetTextureData(STextureRecord& record, std::string& name) const;
  virtual std::string GetTextureName() const;
  virtual std::string GetTexturePath() const;
  virtual void PrepareFrame();
  virtual void Unused();
  virtual double GetCellHeight() const;
  virtual double GetCellWidth() const;
  virtual double GetElevation(const SPosition& position) const;
  virtual void GetNormal(SVector& out, const SPosition& position) const;
  virtual void ResolveTextureIndex();
  virtual void Load();
  virtual void LoadAltitudes();
  virtual void LoadTexture();
  virtual void Save();
  virtual void SaveAltitudes();
  virtual void SaveTexture();
  virtual int GetTilesX() const;
  virtual int GetTilesZ() const;
  virtual void SetCellCount(int x, int z);
  virtual void GetCellCount(int& x, int& z) const;
  virtual int GetTileKind() const;
  virtual void MatchNorthNeighbour(const CGroundTile& tile);
  virtual void MatchSouthNeighbour(const CGroundTile& tile);
  virtual void MatchWestNeighbour(const CGroundTile& tile);
  virtual void MatchEastNeighbour(const CGroundTile& tile);
  virtual void MatchSouthWestNeighbour(const CGroundTile& tile);
  virtual void MatchSouthEastNeighbour(const CGroundTile& tile);
  virtual void MatchNorthWestNeighbour(const CGroundTile& tile);
  virtual void MatchNorthEastNeighbour(const CGroundTile& tile);
  virtual int GetCellX(const SPosition& position) const;
  virtual int GetCellZ(const SPosition& position) const;
  // The display-list items attached to this tile: kinds 4, then 3, then 2.
  virtual void DrawObjects();
  virtual void PreloadTexture();
  virtual void ComputeNormals();
  virtual void SetPerspectiveLevel(int a, int b, int c, int d);
  virtual int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray);
  // u, v of four working vertices (SW, SE, NE, NW).
  virtual void SetTextureCoordinates(int a, int b, int c, int d);

  // The tile as the globe describes it, with its own corners and normals.
  void GetTileInfo(SGroundTileInfo& out) const;

  const SGroundTileKey& GetKey() const { return key_; }
  int GetArrayX() const { return arrayX_; }
  // The tile's place in the window after its quadrant moved; its key,
  // corners and shading stay as they are.
  void SetArrayPlace(int ax, int az) {
    arrayX_ = ax;
    arrayZ_ = az;
  }
  int GetArrayZ() const { return arrayZ_; }
  const SPosition& GetCorner(int corner) const { return corners_[corner]; }
  void SetCornerElevation(int corner, double feet) { corners_[corner].altitude = feet; }
  const SPosition& GetCentre() const { return centre_; }
  double GetWidth() const { return width_; }
  const int32_t (&GetNormals() const)[2][3] { return normals_; }
  int32_t GetTextureIndex() const { return textureIndex_; }
  void SetTextureIndex(int32_t index) { textureIndex_ = index; }
  bool IsUntextured() const { return untextured_ != 0; }
  void SetUntextured(bool untextured) { untextured_ = untextured ? 1 : 0; }
  bool IsGeneric() const { return generic_ != 0; }
  void SetGeneric(bool generic) { generic_ = generic ? 1 : 0; }
  bool IsHighlighted() const { return highlight_ != 0; }
  void SetHighlight(bool highlight) { highlight_ = highlight ? 1 : 0; }
  // The night texture by its path ("" for none); its record's name is the
  // path's last part.
  void SetNightTexture(const std::string& path);
  const std::string& GetNightTexturePath() const { return nightPath_; }
  // Sets the texture name and path directly (the globe's generic textures).
  void SetTextureNameAndPath(const std::string& name, const std::string& path);

  // True when the diagonal runs south-east to north-west.
  bool OddParity() const { return ((key_.x ^ key_.z) & 1) != 0; }

 protected:
  // The side of the usable texture square in the 256-unit texture space, by
  // the texture's side in texels (16.16).
  static void TextureSquare(int side, int32_t& low, int32_t& high);
  // Sets out to the globe's tile folder "DATA\D%03d%03d\" of this tile's
  // globe tile, with room for `more` characters after it: a tile's paths are
  // made with one allocation each.
  void AssignGlobeTileFolder(std::string& out, size_t more) const;
  // The texture's path, made first when it is not known yet.
  const std::string& TexturePath() const;
  // Appends "D%03d%03d\" of two numbers in 0..999 (the folder names of
  // globe and ground tiles), without a formatted print for every tile.
  static void AppendFolderName(std::string& out, int a, int b);
  // Whether this is the ground tile under the editor's cursor (position out).
  bool UnderCursor(SPosition& cursor) const;
  // Adds the frame time to the blink counter; the phase flips at 0x4000.
  static void AdvanceBlink();
  // Outline through four working vertices in a palette colour.
  static void DrawOutline(const int slots[4], int colour);
  // Whether the night pass runs for this tile, with its texture selected.
  bool SelectNightTexture();
  // Selects the day texture; false when untextured or not available.
  bool SelectDayTexture();
  // Sets the light level to full for the night pass and back.
  static int32_t BeginNightPass();
  static void EndNightPass(int32_t savedLevel);

  STextureRecord dayRecord_{};
  std::string textureName_;
  STextureRecord nightRecord_{};
  std::string nightPath_;
  int32_t textureIndex_ = -1;
  SGroundTileKey key_{0, 0};
  int32_t arrayX_ = 0;
  int32_t arrayZ_ = 0;
  SPosition corners_[4];
  int32_t cellCountX_ = 1;
  int32_t cellCountZ_ = 1;
  int32_t untextured_ = 1;
  // The texture's path: given with the name, else made from the name and
  // the tile's folder when first asked for (empty until then), since most
  // of the thousand tiles a half tile brings in are never drawn.
  mutable std::string texturePath_;
  bool pathGiven_ = false;  // the path came with the name
  int32_t normals_[2][3] = {{0, 0, 0}, {0, 0, 0}};
  SPosition centre_;
  double width_ = 0.0;
  int32_t generic_ = 0;
  uint8_t highlight_ = 0;

 private:
  void DrawTriangles(const int32_t slots[4], bool textured, bool blend);
};

// The corner slot a corner cache entry fills for a window place: the place's
// south-west corner.
const EngineVertex& groundCornerVertex(int arrayX, int arrayZ);
