/*
 * Turns K3M text into a shape model in one forward pass: version, counts, parts, texture names,
 * polygons, then vertices. The counts line sizes each later section, so a short or malformed
 * section refuses the file as corrupt. Part lines carry only polygon counts, which the polygon
 * loop uses to assign consecutive polygons to parts. The parser writes into the given model as it
 * goes, so after a refusal that model is half filled and must not be adopted.
 */
#include "models/shape/k3m_reader.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"

namespace {

// Texture lines are read up to this many characters.
constexpr size_t kTextureLineLength = 259;

// One part line, held back until the polygon section is reached. The counts of all the parts
// divide the polygon list in order: counts 2 and 3 give polygons 0 and 1 to part 0 and polygons 2
// to 4 to part 1.
struct SK3mPart {
    int polygons = 0;
    std::string name;
};

}  // namespace

std::string k3mBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string k3mTextureName(const std::string& path)
{
    // The folders go first, so a dot in a folder name is not taken for the extension:
    // "C:\v1.2\wall" gives "wall.raw".
    std::string base = k3mBaseName(path);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    return fitName(base + ".raw", kShapeNameLength);
}

bool parseK3m(const std::string& name, const std::string& text, ShapeModel& model, SShapeRefusal& refusal)
{
    const SShapeRefusal corrupt{2, shapeFormat("%s is corrupt.", name.c_str())};
    CTextLines lines(text);
    std::string line;
    model.modelName = fitName(name, kShapeNameLength);
    model.selectedPoly = -1;
    model.reducerPasses[0] = model.reducerPasses[1] = 0;
    model.bspTree.reset();

    int version = 0;
    // The comma expression stores the refusal first and then returns false; the same form serves
    // the later checks.
    if (!lines.skip() || !lines.next(line) || std::sscanf(line.c_str(), "%d", &version) != 1)
        return refusal = corrupt, false;
    if (version != kK3mVersion) {
        refusal = {2, shapeFormat("Invalid .K3M version: %d, we can only handle files version of %d", version,
                                  kK3mVersion)};
        return false;
    }
    int textures = 0, npoly = 0, npoints = 0, nparts = 0, frames = 0, lights = 0, cameras = 0;
    if (!lines.skip() || !lines.next(line) ||
        std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d,%d", &textures, &npoly, &npoints, &nparts, &frames, &lights,
                    &cameras) != 7)
        return refusal = corrupt, false;
    if (npoly > MAX_POLYS) return refusal = {2, shapeFormat("Too many polygons: %d, max is %d", npoly, MAX_POLYS)}, false;
    if (npoints > MAX_POINTS)
        return refusal = {2, shapeFormat("Too many vertices: %d, max is %d", npoints, MAX_POINTS)}, false;
    if (nparts > MAX_PARTS) return refusal = {2, shapeFormat("Too many parts: %d, max is %d", nparts, MAX_PARTS)}, false;
    // Negative counts are refused before they are cast to size_t for the vector size and the
    // indices below.
    if (textures < 0 || npoly < 0 || npoints < 0 || nparts < 0) return refusal = corrupt, false;

    if (!lines.skip()) return refusal = corrupt, false;
    std::vector<SK3mPart> parts(static_cast<size_t>(nparts));
    int partPolygons = 0;
    for (SK3mPart& part : parts) {
        int first = 0, count = 0, unused = 0;
        char partName[256] = "";
        // All five fields must match, and the quoted name needs at least one character, so a part
        // named "" refuses the file. The first three numbers are read only to get past them.
        if (!lines.next(line) ||
            std::sscanf(line.c_str(), "%d,%d,%d,%d,\"%255[^\"]\"", &first, &count, &unused, &part.polygons,
                        partName) != 5)
            return refusal = corrupt, false;
        // Comparing with what is left keeps the running sum within npoly, so it cannot overflow.
        // With npoly 10 and a first part of 6, a second part of 5 is refused because only 4
        // remain.
        if (part.polygons < 0 || part.polygons > npoly - partPolygons) return refusal = corrupt, false;
        partPolygons += part.polygons;
        part.name = fitName(partName, kShapePartNameLength);
    }
    // The counts must also use up every polygon, otherwise the polygon loop would leave the last
    // ones unread.
    if (partPolygons != npoly) return refusal = corrupt, false;

    if (!lines.skip()) return refusal = corrupt, false;
    std::vector<std::string> textureNames;
    for (int i = 0; i < textures; ++i) {
        if (!lines.next(line)) return refusal = corrupt, false;
        if (line.size() > kTextureLineLength) line.resize(kTextureLineLength);
        textureNames.push_back(k3mTextureName(line));
    }

    if (!lines.skip()) return refusal = corrupt, false;
    // All slots are reset, not just the first npoly, so fields this reader doesn't set hold their
    // defaults and nothing stays from an earlier model.
    for (size_t i = 0; i < model.polys.size(); ++i) model.polys[i] = ShapePolygon{};
    model.npoly = npoly;
    model.npoints = npoints;
    model.nparts = nparts;
    int next = 0;
    for (int p = 0; p < nparts; ++p) {
        model.partNames[static_cast<size_t>(p)] = parts[static_cast<size_t>(p)].name;
        for (int i = 0; i < parts[static_cast<size_t>(p)].polygons; ++i) {
            ShapePolygon& polygon = model.polys[static_cast<size_t>(next++)];
            int texture = 0;
            if (!lines.next(line) ||
                std::sscanf(line.c_str(), "%d,%d,%f,%f,%d,%f,%f,%d,%f,%f", &texture, &polygon.corners[0],
                            &polygon.u[0], &polygon.v[0], &polygon.corners[1], &polygon.u[1], &polygon.v[1],
                            &polygon.corners[2], &polygon.u[2], &polygon.v[2]) != 10)
                return refusal = corrupt, false;
            if (texture >= textures) return refusal = corrupt, false;
            // Vertices come later in the file, so corners are checked against the announced count
            // rather than against points already read.
            for (int k = 0; k < 3; ++k)
                if (polygon.corners[k] < 0 || polygon.corners[k] >= npoints) return refusal = corrupt, false;
            polygon.ncorners = 3;
            polygon.part = p;
            // A negative texture index marks an untextured polygon; 0 and up pick from the texture
            // list.
            if (texture < 0) {
                polygon.kind = kShapeFlat;
            } else {
                polygon.kind = kShapeTextured;
                polygon.texture = textureNames[static_cast<size_t>(texture)];
                polygon.sourceTexture = polygon.texture;
            }
        }
    }

    if (!lines.skip()) return refusal = corrupt, false;
    for (int i = 0; i < npoints; ++i) {
        ShapePoint& point = model.points[static_cast<size_t>(i)];
        if (!lines.next(line) || std::sscanf(line.c_str(), "%f,%f,%f", &point.x, &point.y, &point.z) != 3)
            return refusal = corrupt, false;
    }
    // Normals wait until both the polygons and the vertex positions are in place.
    computeVertexNormals(model);
    return true;
}

bool loadK3mFile(const std::string& name) { return loadTextModelFile(parseK3m, name); }
