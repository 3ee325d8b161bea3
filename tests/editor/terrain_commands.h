#pragma once
// The menu commands that make the terrain pieces, as the editor's menus send
// them.
namespace terrain_test {

inline constexpr int kCreateSceneryArea = 40020;
inline constexpr int kCreateDetailTile = 40022;
inline constexpr int kCreateGlobeTileTexture = 40063;

}  // namespace terrain_test
