/*
 * Converts models both ways between ShapeModel (feet, y up) and a host scene (inches, z up).
 * BuildMdlModel gathers the scene's mesh nodes, fits their names, then appends points and
 * triangles part by part before it computes the vertex normals. BuildHostScene goes the other way,
 * with one node per part, faces fanned from the polygons and materials shared by texture name.
 * FirstPointBeyondInches is the check to run before BuildHostScene, which does not test for
 * overflow itself. The two directions mirror one another in axis swap, corner order and v
 * direction, so a change to one needs the same change in the other.
 */
#include "modeller/frontend/mdl_scene.h"

#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "models/shape/k3m_reader.h"
#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "modeller/k3m/k3m_text.h"
#include "platform/path.h"

namespace modeller {

namespace {

constexpr float kFeetToInches = 12.0f;
constexpr float kTexels = 256.0f;

// Walks depth first, a node before its children, and that order becomes the part order. A node
// without an object at time 0 is passed over, but its children are still visited.
void collectMeshNodes(IHostNode* node, std::vector<IHostNode*>& meshes, int& lights, int& cameras)
{
    if (!node) return;
    if (IHostObject* object = node->evalWorldState(0)) {
        if (object->superClassId() == kGeomObjectSuperClass) meshes.push_back(node);
        else if (object->superClassId() == kLightSuperClass) ++lights;
        else if (object->superClassId() == kCameraSuperClass) ++cameras;
    }
    for (int i = 0; i < node->numChildren(); ++i) collectMeshNodes(node->child(i), meshes, lights, cameras);
}

// A texture name the .MDL reader keeps: its polygon line is split at
// commas.
std::string mdlTextureName(const std::string& name)
{
    std::string fitted = name;
    for (char& c : fitted)
        if (c == ',') c = '_';
    // Commas are replaced one for one, so the length stays that of the name given.
    return fitted;
}

std::string mdlFoldedName(const std::string& text)
{
    std::string lower = text;
    // Folded text serves comparison alone; the names written keep their letter case.
    for (char& c : lower) c = platform::foldCase(c);
    return lower;
}

}  // namespace

// The result has one entry per input name in the same order, which lets BuildMdlModel use one
// index for nodes, old names and new names.
std::vector<std::string> FitMdlPartNames(const std::vector<std::string>& names)
{
    std::vector<std::string> fitted;
    std::set<std::string> taken;  // in lower case
    for (const std::string& name : names) {
        std::string word = name;
        for (char& c : word)
            if (std::isspace(static_cast<unsigned char>(c))) c = '_';
        word = fitName(word, kShapePartNameLength);
        std::string candidate = word;
        // The insert both tests a name and claims it. "Wheel", "wheel", "WHEEL" come out as
        // "Wheel", "wheel_2", "WHEEL_3", since the third finds "wheel_2" taken as well.
        for (int n = 2; !taken.insert(mdlFoldedName(candidate)).second; ++n) {
            // Built by appending: GCC's -Wrestrict misreads operator+ with a
            // temporary string as an overlapping copy.
            std::string suffix = "_";
            suffix += std::to_string(n);
            // Cut from the original word on each try, so suffixes do not pile up, and shortened by
            // the suffix length to stay within the limit: with 19 characters, "_2" leaves 17 of
            // the word and "_10" leaves 16.
            candidate.assign(word, 0, kShapePartNameLength - suffix.size());
            candidate += suffix;
        }
        fitted.push_back(candidate);
    }
    return fitted;
}

SMdlFromScene BuildMdlModel(IHostInterface& host, const SImportedScale& imported, ShapeModel& model)
{
    SMdlFromScene result;
    std::vector<IHostNode*> meshes;
    collectMeshNodes(host.rootNode(), meshes, result.lights, result.cameras);
    std::vector<std::string> names;
    for (IHostNode* node : meshes) names.push_back(node->name());
    const std::vector<std::string> partNames = FitMdlPartNames(names);
    std::set<std::string> texturesNamed;
    // A half turn about the vertical axis negates both horizontal coordinates and is its own
    // inverse, so the same sign undoes it.
    const double sign = imported.rotate ? -1.0 : 1.0;
    // One factor turns inches into feet and applies the import's scale: scale 1 gives 1/12, scale
    // 2 gives 1/6.
    const double k = static_cast<double>(imported.scale) / kFeetToInches;
    for (size_t n = 0; n < meshes.size(); ++n) {
        IHostNode* node = meshes[n];
        // No null check on the object: collectMeshNodes kept only nodes that had a geometric one
        // at this same time.
        const auto mesh = node->evalWorldState(0)->triMesh(0);
        // Skipped before nparts is raised, so a node that yields no mesh takes no part slot,
        // though its name stays reserved.
        if (!mesh) continue;
        // The comma expression sets the error and then returns the result. The limit errors here
        // and below leave the model partly filled, so the caller must look at error before using
        // it.
        if (model.nparts >= MAX_PARTS) return result.error = "too many parts for .MDL", result;
        const int part = model.nparts++;
        model.partNames[static_cast<size_t>(part)] = partNames[n];
        if (partNames[n] != names[n])
            result.warnings.push_back(k3mFormat(
                "part \"%s\" is written as \"%s\": a .MDL part name is one word of at most 19 characters, "
                "each its own",
                names[n].c_str(), partNames[n].c_str()));
        const Matrix3 transform = node->objectTransformAfterWarps(0);
        // Mesh indices start at 0 in each node while the model has one point list. After a first
        // part of 8 points, vertex 0 of the next part is point 8.
        const int first = model.npoints;
        for (const Point3& local : mesh->vertices) {
            const Point3 p = local * transform;
            ShapePoint point;
            // Host z becomes file y and host y becomes file z. At scale 1, (24, 12, 36) inches
            // gives (2, 3, 1) feet, or (-2, 3, -1) with rotate set.
            point.x = static_cast<float>(sign * p.x * k);
            point.y = static_cast<float>(p.z * k);
            point.z = static_cast<float>(sign * p.y * k);
            if (model.addPoint(point) < 0) return result.error = "too many points for .MDL", result;
        }
        IHostMaterial* material = node->material();
        // Texture faces pair with faces by index, so a mesh whose two counts differ is treated as
        // unmapped.
        const bool mapped = mesh->textureFaces.size() == mesh->faces.size();
        int outside = 0;
        float firstOutside = 0;
        // The reader keeps texture coordinates within the texture, 0 to 256.
        auto withinTexture = [&](float value) {
            // Clamps and counts per corner: 320 becomes 256 and -128 becomes 0. A NaN fails both
            // comparisons, so it is counted too and comes out as 256.
            if (value >= 0 && value <= kTexels) return value;
            if (outside++ == 0) firstOutside = value;
            return value < 0 ? 0.0f : kTexels;
        };
        for (size_t f = 0; f < mesh->faces.size(); ++f) {
            const SHostFace& face = mesh->faces[f];
            ShapePolygon polygon;
            polygon.ncorners = 3;
            polygon.part = part;
            polygon.kind = kShapeFlat;
            IHostMaterial* sub = material ? material->subMaterial(face.materialIndex()) : nullptr;
            // A diffuse map is looked for on sub-materials alone; a material without any gives
            // flat polygons.
            if (material && material->numSubMaterials() == 0) sub = nullptr;
            IHostTexmap* map = sub ? sub->subMap(kDiffuseMap) : nullptr;
            if (map && map->classId() == kBitmapMapClass) {
                const std::string name = k3mTextureName(map->bitmapFileName());
                polygon.kind = kShapeTextured;
                polygon.texture = mdlTextureName(name);
                if (polygon.texture.size() > kMdlLongestTextureName)
                    return result.error = k3mFormat("texture \"%s\" is longer than the %zu characters a .MDL texture "
                                                    "name holds",
                                                    name.c_str(), kMdlLongestTextureName),
                           result;
                // "2,3,texture,source" within the head line, else the
                // texture alone: the reader refuses a longer line.
                if (4 + 2 * polygon.texture.size() + 1 <= kMdlHeadLineLength) polygon.sourceTexture = polygon.texture;
                // The set outlives the part loop, so a renamed texture is reported once for the
                // model and not once per polygon.
                if (polygon.texture != name && texturesNamed.insert(name).second)
                    result.warnings.push_back(k3mFormat("texture \"%s\" is written as \"%s\": a .MDL texture name "
                                                        "holds no comma",
                                                        name.c_str(), polygon.texture.c_str()));
            }
            // The host's faces run against the file's order.
            for (int c = 0; c < 3; ++c) {
                // Face (0, 1, 2) in a part starting at point 8 gives corners 10, 9, 8. The texture
                // index below is reversed in the same way, or coordinates would land on the wrong
                // corners.
                polygon.corners[c] = first + face.v[2 - c];
                if (mapped) {
                    const int tv = mesh->textureFaces[f].t[2 - c];
                    // An index outside the texture vertices leaves this corner's u and v as
                    // ShapePolygon initialised them.
                    if (tv >= 0 && static_cast<size_t>(tv) < mesh->textureVertices.size()) {
                        const Point3& t = mesh->textureVertices[static_cast<size_t>(tv)];
                        polygon.u[c] = withinTexture(t.x * kTexels);
                        // v runs the opposite way in the host: 0.25 becomes 0.75 x 256 = 192,
                        // which BuildHostScene turns back into 0.25.
                        polygon.v[c] = withinTexture((1 - t.y) * kTexels);
                    }
                }
            }
            // Needs the corners set and the part's points already in the model, hence its place
            // after both.
            computePolygonPlane(model, polygon);
            if (model.addPolygon(polygon) < 0) return result.error = "too many polygons for .MDL", result;
        }
        if (outside > 0)
            result.warnings.push_back(k3mFormat("part \"%s\": %d texture coordinates outside 0 to 256 (the first "
                                                "%g) are written at the nearest edge",
                                                names[n].c_str(), outside, static_cast<double>(firstOutside)));
    }
    // Runs once all parts are in; the error returns above skip it.
    computeVertexNormals(model);
    return result;
}

int FirstPointBeyondInches(const ShapeModel& model)
{
    for (int i = 0; i < model.npoints; ++i) {
        const ShapePoint& p = model.points[static_cast<size_t>(i)];
        // 3e37 feet is a finite float, but 3.6e38 inches exceeds the largest one, about 3.4e38.
        // Coordinates that are already infinite or NaN are caught as well.
        if (!std::isfinite(p.x * kFeetToInches) || !std::isfinite(p.y * kFeetToInches) ||
            !std::isfinite(p.z * kFeetToInches))
            return i;
    }
    return -1;
}

void BuildHostScene(const ShapeModel& model, CMemoryHost& host)
{
    // One standard material per texture name, shared by every part using it.
    std::map<std::string, std::shared_ptr<CMemoryMaterial>> materials;
    for (int part = 0; part < model.nparts; ++part) {
        // A part without polygons still gets its node, with an empty mesh.
        CMemoryNode& node = host.root().addChild(model.partNames[static_cast<size_t>(part)]);
        SHostMesh mesh;
        // Points no polygon of the part uses are left out, and a point used by two parts is copied
        // into both meshes.
        std::map<int, int> local;  // model point -> mesh vertex, in first-use order
        std::vector<std::string> textureNames;
        bool untextured = false, textured = false;
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part) continue;
            if (polygon.texture.empty()) untextured = true;
            else textured = true;
        }
        auto materialIndex = [&](const ShapePolygon& polygon) -> uint32_t {
            // Valid only once textureNames is complete, because the untextured index is the list's
            // size: with two textures it is 2, the slot filled by the plain material appended
            // last.
            if (polygon.texture.empty()) return static_cast<uint32_t>(textureNames.size());  // the last sub
            for (size_t i = 0; i < textureNames.size(); ++i)
                if (textureNames[i] == polygon.texture) return static_cast<uint32_t>(i);
            return 0;
        };
        // Lists the part's textures in order of first use, before the face pass asks for an index.
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part || polygon.texture.empty()) continue;
            bool known = false;
            for (const std::string& name : textureNames) known = known || name == polygon.texture;
            if (!known) textureNames.push_back(polygon.texture);
        }
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part) continue;
            int vertex[kShapeMaxCorners];
            for (int c = 0; c < polygon.ncorners; ++c) {
                const int point = polygon.corners[c];
                // The size is read before the push below, so it is the index the new vertex will
                // get; for a known point emplace changes nothing and returns the earlier entry.
                auto [at, added] = local.emplace(point, static_cast<int>(mesh.vertices.size()));
                if (added) {
                    const ShapePoint& s = model.points[static_cast<size_t>(point)];
                    mesh.vertices.push_back({s.x * kFeetToInches, s.z * kFeetToInches, s.y * kFeetToInches});
                }
                vertex[c] = at->second;
            }
            // The index goes into the high 16 bits, where SHostFace::materialIndex reads it: index
            // 2 is stored as 0x20000. A part without textures gets no material, so its flags stay
            // 0.
            const uint32_t flags = textured ? materialIndex(polygon) << 16 : 0;
            // Fanned from the first corner and handed over turned round, as a
            // modeller's faces run against the file's order.
            for (int k = 2; k < polygon.ncorners; ++k) {
                // A quad gives (2, 1, 0) and (3, 2, 0), which BuildMdlModel reverses to (0, 1, 2)
                // and (0, 2, 3); it comes back as two triangles. Fewer than three corners give no
                // face.
                const int corners[3] = {k, k - 1, 0};
                SHostFace face;
                SHostTextureFace textureFace;
                for (int c = 0; c < 3; ++c) {
                    face.v[c] = vertex[corners[c]];
                    // Texture vertices are not shared between corners, since one point may carry
                    // different coordinates in different polygons.
                    textureFace.t[c] = static_cast<int>(mesh.textureVertices.size());
                    mesh.textureVertices.push_back(
                        {polygon.u[corners[c]] / kTexels, 1 - polygon.v[corners[c]] / kTexels, 0});
                }
                face.flags = flags;
                mesh.faces.push_back(face);
                mesh.textureFaces.push_back(textureFace);
            }
        }
        if (!textured) {
            mesh.textureVertices.clear();
            mesh.textureFaces.clear();
        } else {
            auto multi = std::make_shared<CMemoryMaterial>();
            for (const std::string& name : textureNames) {
                // The reference points into the map, so filling an empty entry also stores the
                // material for later parts.
                std::shared_ptr<CMemoryMaterial>& shared = materials[name];
                if (!shared) shared = CMemoryMaterial::standard(name);
                multi->subs.push_back(shared);
            }
            // Must follow the named subs, as materialIndex gives untextured polygons the index
            // after the last name.
            if (untextured) multi->subs.push_back(CMemoryMaterial::standard(""));
            node.nodeMaterial = multi;
        }
        node.object = CMemoryObject::mesh(std::move(mesh));
    }
}

}  // namespace modeller
