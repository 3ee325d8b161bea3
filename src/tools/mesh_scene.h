#pragma once
// The scene meshtext builds from an ASCII scene export (.asc or .ase) and
// writes as .MDL model source: all objects' points in one list, triangles
// that name their texture, and one part per object.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A scene that cannot be read or kept; the text is the message meshtext
// stops with.
class CMeshTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits of the tables; an export beyond them is refused.
inline constexpr int kMaxMeshPoints = 19999;
inline constexpr int kMaxMeshPolygons = 19999;
inline constexpr int kMaxMeshTextures = 199;
inline constexpr int kMaxSubMaterials = 199;
inline constexpr int kMaxTextureVertices = 20000;

struct SMeshPoint {
    // The export's (x, z, y): its third coordinate is the model's up axis.
    float x = 0, y = 0, z = 0;
    // Texture coordinates from 0 to 0.999999, v flipped.
    float u = 0, v = 0;
};

struct SMeshPolygon {
    static constexpr int kCorners = 3;
    // "x" for none.
    std::string texture = "x";
    int materialId = 0;
    // Point indices, in the export's corner order C, B, A.
    int vertices[kCorners] = {};
    // Texture coordinates in texture pixels (x 256).
    float u[kCorners] = {};
    float v[kCorners] = {};
    // The number of the object it came from.
    int part = 0;
};

struct SAseMaterial {
    // Name 0 is the material's own texture or its first sub-material's.
    std::vector<std::string> names;
    int subMaterials = 0;
};

struct SMeshScene {
    std::vector<SMeshPoint> points;
    std::vector<SMeshPolygon> polygons;
    // Upper-case object names, in file order.
    std::vector<std::string> parts;
    // .ase materials.
    std::vector<SAseMaterial> materials;
    // .asc textures, in first-use order.
    std::vector<std::string> textures;
};

// The export with blank lines dropped and leading blanks, tabs and line feeds
// removed from every line that does not contain "Page".
std::string cleanMeshText(std::string_view raw);

// Parse a cleaned export into scene; the progress lines go to log when it is
// not null. Throw CMeshTextError.
void readAscScene(const std::string& text, SMeshScene& scene, std::FILE* log);
void readAseScene(const std::string& text, SMeshScene& scene, std::FILE* log);

// Moves the points so that their mean is the origin.
void centreMeshPoints(SMeshScene& scene);
// The .MDL text of a centred scene, points multiplied by scale.
std::string mdlText(const SMeshScene& scene, float scale);
// The checking list "input.lst" of a centred scene (unscaled).
std::string inputListText(const SMeshScene& scene);

}  // namespace tools
