/*
 * Gives each cell of a ground tile a texture name of its own and carries those names through
 * saving, loading, preloading and drawing. Names and indices are tied together by the list in
 * gTileFiles: ResolveTextureIndex turns names into indices, which must happen before SaveTexture
 * writes them, and LoadTexture turns indices back into names, so the list must be filled by then.
 * Each of these steps runs the base tile's part first, which keeps the order of the reference data
 * the same in both directions.
 */
#include "globe/texture_detail_tile.h"

#include <cstdio>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/tile_files.h"
#include "render/pipeline/graphics_util.h"
#include "render/images/texture_cache.h"

void CTextureDetailTile::Init(const SGroundTileInfo& info) {
  CAltitudeDetailTile::Init(info);
  // The folder depends on the tile's key, so a tile set up again must drop the cached one or it
  // would look for textures under its former position.
  cellFolder_.clear();
}

const std::string& CTextureDetailTile::GetCellFolder() const {
  if (cellFolder_.empty()) {
    AssignGlobeTileFolder(cellFolder_, 8);
    // The low six bits give a position from 0 to 63: a key of 130 gives 2, and -1 gives 63.
    AppendFolderName(cellFolder_, key_.x & 63, key_.z & 63);
  }
  return cellFolder_;
}

void CTextureDetailTile::ResolveTextureIndex() {
  CGroundTile::ResolveTextureIndex();
  // addTexture returns the existing index for a name already listed, so cells may share an entry,
  // and -1 for an empty name or "null".
  for (int x = 0; x < cellCountX_; ++x)
    for (int z = 0; z < cellCountZ_; ++z) cellIndices_[x][z] = static_cast<int16_t>(addTexture(cellNames_[x][z]));
}

void CTextureDetailTile::LoadTexture() {
  CGroundTile::LoadTexture();
  STileFiles& f = gTileFiles;
  const STileSource source = f.ReferenceSource();
  // Indices gather here first, so a short file or a bad index throws before any cell has changed.
  int16_t indices[kMaxCells][kMaxCells] = {};
  for (int x = 0; x < cellCountX_; ++x) {
    if (f.Binary()) {
      for (int z = 0; z < cellCountZ_; ++z)
        indices[x][z] = readTileInt16(source, f.referencePath, "the cell texture references");
      continue;
    }
    STileLine line;
    readTileLine(source, f.referencePath, "the cell texture references", line);
    long values[kMaxCells];
    parseTileIntegers(line, values, static_cast<size_t>(cellCountZ_), f.referencePath,
                      "the cell texture references");
    for (int z = 0; z < cellCountZ_; ++z) {
      // Checked before narrowing, since 65536 cast to 16 bits would pass as index 0.
      if (values[static_cast<size_t>(z)] < INT16_MIN || values[static_cast<size_t>(z)] > INT16_MAX)
        VRK_RAISE("Bad texture reference", gMsgUnexpectedError);
      indices[x][z] = static_cast<int16_t>(values[static_cast<size_t>(z)]);
    }
  }
  const auto count = static_cast<int>(f.textures.size());
  // Negative indices pass, because -1 stands for a cell without a texture.
  for (int x = 0; x < cellCountX_; ++x)
    for (int z = 0; z < cellCountZ_; ++z)
      if (indices[x][z] >= count) VRK_RAISE("Bad texture reference", gMsgUnexpectedError);
  for (int x = 0; x < cellCountX_; ++x) {
    for (int z = 0; z < cellCountZ_; ++z) {
      cellIndices_[x][z] = indices[x][z];
      if (indices[x][z] >= 0) cellNames_[x][z] = f.textures[static_cast<size_t>(indices[x][z])];
    }
  }
}

void CTextureDetailTile::SaveTexture() {
  CGroundTile::SaveTexture();
  const STileFiles& f = gTileFiles;
  for (int x = 0; x < cellCountX_; ++x) {
    if (f.Binary()) {
      for (int z = 0; z < cellCountZ_; ++z) writeTileInt16(f.referenceFile, f.referencePath, cellIndices_[x][z]);
      continue;
    }
    std::string line;
    // One line per x, such as "3 -1 0 " for three cells; LoadTexture reads just cellCountZ_
    // numbers, so the trailing space does no harm.
    for (int z = 0; z < cellCountZ_; ++z) line += std::to_string(cellIndices_[x][z]) + " ";
    writeTileText(f.referenceFile, f.referencePath, line + "\n");
  }
}

void CTextureDetailTile::PreloadTexture() {
  CGroundTile::PreloadTexture();
  for (int x = 0; x < cellCountX_; ++x)
    for (int z = 0; z < cellCountZ_; ++z)
      if (!cellNames_[x][z].empty()) preloadTexture((GetCellFolder() + cellNames_[x][z]).c_str());
}

void CTextureDetailTile::SetCellTextureName(int x, int z, const std::string& name) {
  if (InGrid(x, z)) cellNames_[x][z] = name;
}

std::string CTextureDetailTile::GetCellTextureName(int x, int z) const {
  return InGrid(x, z) ? cellNames_[x][z] : std::string();
}

std::string CTextureDetailTile::GetCellTexturePath(int x, int z) const {
  if (!InGrid(x, z) || cellNames_[x][z].empty()) return std::string();
  return GetCellFolder() + cellNames_[x][z];
}

void CTextureDetailTile::DrawCell(const SPosition& viewer, int x, int z) {
  SGlobeDrawState& state = gGlobeDrawState;
  // Far away (the tile's side small on the screen) the cell is an altitude
  // detail cell.
  const SVector offset = centre_.VectorFrom(viewer);
  const int32_t size = projectedSizeOfVector(static_cast<float>(width_), static_cast<float>(offset.x),
                                             static_cast<float>(offset.y), static_cast<float>(offset.z));
  if (size < state.textureDetailThreshold) {
    CAltitudeDetailTile::DrawCell(viewer, x, z);
    return;
  }
  LoadCellVertices(x, z);
  bool textured = false;
  bool whole = false;
  if (!cellNames_[x][z].empty() && state.textureDetailSetting >= 2) {
    if (state.textureFitFlag) {
      STextureRecord record{};
      // At most 16 bytes of the name go in, from byte 8; the zeroed record pads shorter names.
      std::memcpy(record.data() + 8, cellNames_[x][z].data(), std::min<size_t>(cellNames_[x][z].size(), 16));
      const std::string path = GetCellFolder() + cellNames_[x][z];
      if (selectGroundTexture(record.data(), path.c_str())) {
        ++state.texturesUsed;
        textured = true;
      } else {
        textured = selectDefaultGroundTexture();
      }
      if (textured) CGroundTile::SetTextureCoordinates(0, 1, 2, 3);
      // Set even when no texture could be selected: the cell is then drawn untextured instead of
      // trying the day texture.
      whole = true;
    } else {
      ++state.texturesUsed;
    }
  }
  if (!whole) {
    textured = SelectDayTexture() || selectDefaultGroundTexture();
    if (textured) SetCellTextureCoordinates(x, z);
  }
  // Side length in 1/256 units: a width of 100 becomes 25600.
  const auto sideLength = static_cast<int32_t>(width_ * 256.0);
  SubmitCell(x, z, sideLength, textured, false);
  FinishCell(x, z, sideLength);
}
