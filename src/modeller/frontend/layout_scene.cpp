/*
 * Builds the second modeller's scene in memory from a ShapeModel. Each part becomes a mesh with
 * points, polygons and surfaces of its own, stored under an object name that its item refers to.
 * Texture names are turned into full paths once, and that path is the key shared by the surfaces
 * and the host's image files. Polygons carry a function that gives the texture coordinates for a
 * corner's position, so the exact stored values of the points matter.
 */
#include "modeller/frontend/layout_scene.h"

#include <filesystem>
#include <map>

#include "models/shape/shape_model.h"
#include "modeller/exporter/texture_export.h"
#include "modeller/layout/layout_exporter.h"

namespace modeller {

namespace {

// Texel coordinates are divided by this whatever the image's real size: a u of 128 becomes 0.5.
constexpr double kLayoutTexels = 256.0;

// The image as the host's image list holds it: 8-bit red, green, blue.
SMemoryLayoutImage layoutImage(const std::string& path, const SRawImage& raw)
{
    SMemoryLayoutImage image;
    image.name = path;
    image.width = raw.info.width;
    image.height = raw.info.height;
    // The casts come before the product, so it is computed in size_t and not in int.
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Pixels are stored row by row from y = 0. The fourth channel is dropped, as the
            // host's image holds three.
            const std::array<uint16_t, 4> p = raw.pixel64(x, y);
            image.pixels.push_back({static_cast<uint8_t>(channelTo8(p[0])), static_cast<uint8_t>(channelTo8(p[1])),
                                    static_cast<uint8_t>(channelTo8(p[2]))});
        }
    return image;
}

}  // namespace

void BuildLayoutScene(const ShapeModel& model, CMemoryLayoutHost& host, const SLayoutSceneFiles& files)
{
    std::map<std::string, std::string> texturePaths;  // texture name -> its file
    // Gives the full path of a texture and loads its image on first use. Names are remembered even
    // when the load fails, so a missing texture is tried, and reported, once for each name.
    auto textureFile = [&](const std::string& name) {
        const auto known = texturePaths.find(name);
        if (known != texturePaths.end()) return known->second;
        // The modeller knows its images by full path, as the exporter asks
        // for them.
        std::error_code failed;
        const std::filesystem::path found =
            std::filesystem::absolute(files.resolve ? files.resolve(name) : name, failed);
        // Normalizing makes spellings of one file agree, /a/b/../c.raw becoming /a/c.raw, so they
        // share one image and one surface. If no absolute path can be made, the plain name serves
        // as the key.
        const std::string path = failed ? name : found.lexically_normal().string();
        texturePaths[name] = path;
        if (files.load && !host.imageFiles.count(path))
            if (const std::unique_ptr<SRawImage> raw = files.load(path))
                host.imageFiles[path] = layoutImage(path, *raw);
        return path;
    };
    // Goes through all polygons once for each part and keeps their order. A part without polygons
    // still gets an item with an empty mesh.
    for (int part = 0; part < model.nparts; ++part) {
        SMemoryLayoutMesh mesh;
        // Started afresh for each part, so a model point used by two parts is copied into both
        // meshes.
        std::map<int, int> local;  // model point -> mesh point, in first-use order
        std::map<std::string, int> surfaces;
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part) continue;
            SMemoryLayoutPolygon out;
            std::vector<std::array<double, 3>> corners;
            std::vector<std::array<double, 2>> uvs;
            for (int c = 0; c < polygon.ncorners; ++c) {
                const int index = polygon.corners[c];
                // The size before the insertion is the index the point will get, so a new entry
                // must be followed by its push_back. Corners on model points 7, 9, 7 give mesh
                // points 0, 1, 0.
                auto [at, added] = local.emplace(index, static_cast<int>(mesh.points.size()));
                const ShapePoint& point = model.points[static_cast<size_t>(index)];
                if (added)
                    mesh.points.push_back({static_cast<float>(point.x / kLayoutScale),
                                           static_cast<float>(point.y / kLayoutScale),
                                           static_cast<float>(point.z / kLayoutScale)});
                out.vertices.push_back(at->second);
                // Read back from the mesh's floats, not computed again: out.uv compares with ==,
                // and an unrounded double quotient could differ from the stored value.
                const std::array<float, 3>& stored = mesh.points[static_cast<size_t>(at->second)];
                corners.push_back({stored[0], stored[1], stored[2]});
                uvs.push_back({polygon.u[c] / kLayoutTexels, polygon.v[c] / kLayoutTexels});
            }
            // A polygon without a texture keeps its default surface and gets no coordinate
            // function.
            if (!polygon.texture.empty()) {
                const std::string path = textureFile(polygon.texture);
                // Surfaces count from 1 in order of first use, so the first texture of a part is
                // surface 1 at index 0 of mesh.surfaces.
                auto [surface, added] = surfaces.emplace(path, static_cast<int>(mesh.surfaces.size()) + 1);
                if (added) mesh.surfaces.push_back({path, 0});
                out.surface = surface->second;
                // The coordinates belong to the corners: each position asked
                // for is one of them.
                out.uv = [corners, uvs](const LayoutVector& position, int) {
                    // The lists are captured by value, as the function outlives this loop. If two
                    // corners share a position, the first one's coordinates are returned; a
                    // position that matches none gives 0, 0.
                    for (size_t c = 0; c < corners.size(); ++c)
                        if (corners[c][0] == position[0] && corners[c][1] == position[1] &&
                            corners[c][2] == position[2])
                            return uvs[c];
                    return std::array<double, 2>{0, 0};
                };
            }
            mesh.polygons.push_back(std::move(out));
        }
        // Numbered: two parts may carry one name.
        const std::string object = std::to_string(part) + "_" + model.partNames[static_cast<size_t>(part)] + ".lwo";
        host.objectFiles[object] = std::move(mesh);
        SMemoryLayoutItem item;
        item.name = model.partNames[static_cast<size_t>(part)];
        // Must equal the key used in objectFiles, since it ties the item to its mesh; the item's
        // name alone may repeat.
        item.filename = object;
        host.addItem(std::move(item));
    }
    host.first = host.last = 1;
}

}  // namespace modeller
