// The later ASCII export (.ase): a material list, then one *GEOMOBJECT per
// object with its vertices, faces, texture vertices and texture faces, and
// the material it refers to.
#include <algorithm>
#include <cctype>
#include <string>

#include "tools/mesh_scanner.h"
#include "tools/mesh_scene.h"

namespace tools {
namespace {

// Just below 1, so that the later scaling by 256 stays below 256: 0.999999 * 256 is about
// 255.9997.
constexpr float kAseReaderMaxTexture = 0.999999f;

void aseReaderLogf(std::FILE* log, const char* format, auto... values)
{
    if (log) std::fprintf(log, format, values...);
}

// The sizes are compared first because std::equal takes its length from a alone and would read
// past the end of a shorter b.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads the text in file order into the scene. The materials have to come before the objects,
// because readObject uses the number after *MATERIAL_REF as an index into mScene.materials. A
// malformed or missing item throws CMeshTextError, and what was added to the scene before it stays
// there.
class CAseReader {
public:
    CAseReader(const std::string& text, SMeshScene& scene, std::FILE* log) : mScan(text), mScene(scene), mLog(log) { }

    void read()
    {
        readMaterials();
        while (mScan.find("*GEOMOBJECT")) readObject();
    }

private:
    // For keywords that must be there. read() asks mScan directly for *GEOMOBJECT instead, since
    // finding no further object is the normal end.
    void find(std::string_view keyword)
    {
        if (!mScan.find(keyword)) throw CMeshTextError("Premature EOF: Unable to find " + std::string(keyword) + ".");
    }

    // Returns 1 when the first keyword was met; callers compare with 1 to tell the optional item
    // from the one that ends the search.
    int findEither(std::string_view first, std::string_view second)
    {
        const int which = mScan.findEither(first, second);
        if (which == 0)
            throw CMeshTextError("Premature EOF: Unable to find " + std::string(first) + " or " + std::string(second) +
                                 ".");
        return which;
    }

    // A value after a keyword; a missing or malformed one stops the run.
    int integer(std::string_view after)
    {
        int value = 0;
        if (!mScan.integer(value)) throw CMeshTextError("Unable to read a number after " + std::string(after) + ".");
        return value;
    }

    float real(std::string_view after)
    {
        float value = 0;
        if (!mScan.real(value)) throw CMeshTextError("Unable to read a number after " + std::string(after) + ".");
        return value;
    }

    // Also used to step over words whose text is not needed, with the result dropped.
    std::string word(std::string_view after)
    {
        std::string value;
        if (!mScan.word(value)) throw CMeshTextError("Premature EOF: Unable to read " + std::string(after) + ".");
        return value;
    }

    std::string quoted(std::string_view after)
    {
        std::string value;
        if (!mScan.quoted(value)) throw CMeshTextError("Premature EOF: Unable to read " + std::string(after) + ".");
        return value;
    }

    // The file name of a bitmap path, without folder and extension.
    std::string bitmapName()
    {
        std::string path = quoted("*BITMAP");
        // The folder is cut before the dot is looked for, so a dot in a folder name does no harm:
        // "C:\my.maps\WING.TGA" becomes "WING".
        const size_t slash = path.find_last_of("\\/");
        if (slash != std::string::npos) path.erase(0, slash + 1);
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos) path.erase(dot);
        return path;
    }

    // Adds one entry per listed material, in list order, so that an entry's index is the number
    // objects refer to. Each entry ends up with at least one name, which readObject relies on when
    // it falls back to names[0].
    void readMaterials()
    {
        find("*MATERIAL_COUNT");
        const int count = integer("*MATERIAL_COUNT");
        if (count > kMaxMeshTextures)
            throw CMeshTextError("Too many textures encountered. Increase the # of MAX_TEXTURES supported and recompile the file.");
        for (int i = 0; i < count; ++i) {
            find("*MATERIAL");
            find("*MATERIAL_CLASS");
            const std::string kind = quoted("*MATERIAL_CLASS");
            SAseMaterial material;
            if (equalIgnoringCase(kind, "Standard")) {
                // A plain material without a bitmap meets a closing brace instead and gets an
                // empty name.
                material.names.push_back(findEither("*BITMAP", "}") == 1 ? bitmapName() : std::string());
            } else if (equalIgnoringCase(kind, "Multi/Sub-Object")) {
                find("*NUMSUBMTLS");
                const int subs = integer("*NUMSUBMTLS");
                if (subs > kMaxSubMaterials)
                    throw CMeshTextError("Too many sub-materials encountered. Increase the # of MAX_SUB_MATERIALS supported and recompile the file.");
                for (int j = 0; j < subs; ++j) {
                    find("*MATERIAL_CLASS");
                    const std::string subKind = quoted("*MATERIAL_CLASS");
                    if (!equalIgnoringCase(subKind, "Standard"))
                        throw CMeshTextError("Need to write support for this material type: " + subKind);
                    find("*BITMAP");
                    material.names.push_back(bitmapName());
                }
                material.subMaterials = std::max(subs, 0);
                // A multi-material with no sub-materials still needs a names[0].
                if (material.names.empty()) material.names.emplace_back();
            } else {
                throw CMeshTextError("Need to write support for this material type: " + kind);
            }
            mScene.materials.push_back(std::move(material));
        }
    }

    // Reads one object after its *GEOMOBJECT keyword. Points and polygons are appended to those of
    // earlier objects, so the numbers in the text, which count from 0 in each object, are shifted
    // to scene positions.
    void readObject()
    {
        find("*NODE_NAME");
        std::string name = quoted("*NODE_NAME");
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        aseReaderLogf(mLog, "*NODE_NAME %s\n", name.c_str());

        find("*MESH_NUMVERTEX");
        const int vertexCount = integer("*MESH_NUMVERTEX");
        find("*MESH_NUMFACES");
        const int faceCount = integer("*MESH_NUMFACES");
        // The limit holds for the whole scene. Comparing with the room left, rather than adding
        // the count to the size, keeps a huge count from overflowing.
        if (vertexCount < 0 || vertexCount > kMaxMeshPoints - static_cast<int>(mScene.points.size()))
            throw CMeshTextError("Too many vetices encountered. Increase the # of MAX_VERTICES supported and recompile the file.");
        if (faceCount < 0 || faceCount > kMaxMeshPolygons - static_cast<int>(mScene.polygons.size()))
            throw CMeshTextError("Too many polygons encountered. Increase the # of MAX_POLYGONS supported and recompile the file.");

        // With 100 points already in the scene, corner 5 of this object becomes point 105.
        const int base = static_cast<int>(mScene.points.size());
        for (int i = 0; i < vertexCount; ++i) {
            find("*MESH_VERTEX");
            // The vertex's own number is skipped; its position in the list is what counts.
            word("*MESH_VERTEX");
            const float x = real("*MESH_VERTEX");
            const float y = real("*MESH_VERTEX");
            const float z = real("*MESH_VERTEX");
            // The second and third coordinates change places: 1 2 3 in the text is stored as 1, 3,
            // 2. Texture coordinates stay zero here because this format gives them per face
            // corner, and they go into the polygons.
            mScene.points.push_back({x, z, y, 0, 0});
        }

        // Marks where this object's polygons begin, for the texture faces and the material below.
        const size_t first = mScene.polygons.size();
        // The name is appended to parts only at the end, so the present size is the index it will
        // get.
        const int part = static_cast<int>(mScene.parts.size());
        for (int i = 0; i < faceCount; ++i) {
            find("*MESH_FACE");
            word("*MESH_FACE");
            int corners[3];
            for (int k = 0; k < 3; ++k) {
                // Steps over the corner's label, which is a word apart from its number.
                word("*MESH_FACE");
                corners[k] = integer("*MESH_FACE");
                // Checked against this object's own count, before the base is added, so a face
                // cannot reach another object's points.
                if (corners[k] < 0 || corners[k] >= vertexCount)
                    throw CMeshTextError("Face " + std::to_string(i) + " names a vertex the object does not have!");
            }
            // The edge flags and the smoothing group with its keyword.
            for (int k = 0; k < 9; ++k) word("*MESH_FACE");
            SMeshPolygon polygon;
            // The last of the nine skipped words is the *MESH_MTLID keyword, which leaves its
            // number next.
            polygon.materialId = integer("*MESH_MTLID");
            polygon.part = part;
            // Exchanging two axes mirrors the mesh and so turns each face's winding round; taking
            // the corners as C, B, A turns it back.
            for (int k = 0; k < 3; ++k) polygon.vertices[k] = base + corners[2 - k];
            mScene.polygons.push_back(std::move(polygon));
        }

        find("*MESH_NUMTVERTEX");
        const int textureVertexCount = integer("*MESH_NUMTVERTEX");
        if (textureVertexCount > kMaxTextureVertices)
            throw CMeshTextError("Too many textured vertices encountered. Increase the # of MAX_TEXTURED_VERTICES supported and recompile the file.");
        // An object without texture vertices has no texture faces to read, and its polygons keep
        // their initial coordinates.
        if (textureVertexCount > 0) {
            std::vector<SMeshPoint> textureVertices;
            for (int i = 0; i < textureVertexCount; ++i) {
                find("*MESH_TVERT");
                word("*MESH_TVERT");
                const float u = real("*MESH_TVERT");
                const float v = real("*MESH_TVERT");
                // v is flipped, so 0.25 becomes 0.75, and both values are clamped: a v of 0 gives
                // 1 and is held at 0.999999.
                textureVertices.push_back({0, 0, 0, std::clamp(u, 0.0f, kAseReaderMaxTexture), std::clamp(1.0f - v, 0.0f, kAseReaderMaxTexture)});
            }
            find("*MESH_NUMTVFACES");
            const int textureFaceCount = integer("*MESH_NUMTVFACES");
            for (int i = 0; i < textureFaceCount; ++i) {
                find("*MESH_TFACE");
                integer("*MESH_TFACE");
                int corners[3];
                for (int& corner : corners) {
                    corner = integer("*MESH_TFACE");
                    if (corner < 0 || corner >= textureVertexCount)
                        throw CMeshTextError("Texture face " + std::to_string(i) +
                                             " names a texture vertex the object does not have!");
                }
                // Texture face i belongs to mesh face i, so there may be fewer texture faces than
                // faces but not more.
                if (i >= faceCount)
                    throw CMeshTextError("Texture face " + std::to_string(i) + " has no face of its own!");
                SMeshPolygon& polygon = mScene.polygons[first + static_cast<size_t>(i)];
                for (int k = 0; k < 3; ++k) {
                    // The same reversal as for the vertices, so that each coordinate pair stays
                    // with its corner.
                    const SMeshPoint& t = textureVertices[static_cast<size_t>(corners[2 - k])];
                    polygon.u[k] = t.u * 256.0f;
                    polygon.v[k] = t.v * 256.0f;
                }
            }
        }

        const SAseMaterial* material = nullptr;
        // *WIREFRAME_COLOR met first means that the object names no material; its polygons then
        // get no texture here.
        if (findEither("*MATERIAL_REF", "*WIREFRAME_COLOR") == 1) {
            const int reference = integer("*MATERIAL_REF");
            if (reference < 0 || reference >= static_cast<int>(mScene.materials.size()))
                throw CMeshTextError("Material " + std::to_string(reference) + " is not in the material list!");
            // The pointer stays valid because the material list no longer grows once the objects
            // are being read.
            material = &mScene.materials[static_cast<size_t>(reference)];
        }
        for (size_t i = first; i < mScene.polygons.size(); ++i) {
            SMeshPolygon& polygon = mScene.polygons[i];
            if (!material) continue;
            const int id = polygon.materialId;
            // A material number outside the sub-materials takes the first name: with three of
            // them, number 1 uses names[1] and number 3 uses names[0].
            const std::string& texture =
                id >= 0 && id < material->subMaterials ? material->names[static_cast<size_t>(id)] : material->names[0];
            polygon.texture = texture + ".raw";
        }
        mScene.parts.push_back(name);
    }

    CMeshScanner mScan;
    SMeshScene& mScene;
    // May be null, which turns logging off.
    std::FILE* mLog;
};

}  // namespace

void readAseScene(const std::string& text, SMeshScene& scene, std::FILE* log)
{
    CAseReader(text, scene, log).read();
}

}  // namespace tools
