/*
 * Reads K3M, LC and POS text files line by line and builds their meshes, materials, lights and
 * cameras through the host interface. ReadK3mFile picks the kind from the extension, settles the
 * options and starts one CK3mImportRun, which checks the version and calls the reader for that
 * kind. The readers follow the fixed order of the file's sections and share the part and texture
 * lists, which later sections refer to by index. Mesh vertices stay in world positions until the
 * nodes have their final transforms, and are made local in a last step. Failures inside a run
 * travel as two private exception types that end it in one place.
 */
#include "modeller/importer/k3m_importer.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "modeller/importer/import_options.h"
#include "modeller/importer/k3m_line_scan.h"
#include "modeller/k3m/k3m_angles.h"

namespace modeller {

namespace {

std::string importFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string importFormat(const char* format, ...)
{
    // A longer text is cut to 511 characters and a terminator, so a very long name in the file
    // shortens the message and cannot overrun the buffer.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Takes both kinds of separator, so gfx\walls/a.tga gives a.tga; a path without one is returned
// whole.
std::string leafName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Ends the import: a corrupt file, or a failure whose message has been shown.
struct SCorruptImport {};
// Thrown only after the host has been given a message, so run() adds none. SCorruptImport carries
// no message and makes run() report the file as corrupt.
struct SEndedImport {};

// One mesh of the file on its way to a node. firstVert and firstTri count through the whole file,
// not within the part. The mesh keeps its world vertices here even after the node is made, because
// makeVerticesLocal still needs them; node stays null until finishPartNode.
struct SImportPart {
    std::string name;
    int firstVert = 0, numVerts = 0, firstTri = 0, numTris = 0;
    SHostMesh mesh;
    std::shared_ptr<IHostMaterial> multi;
    IHostNode* node = nullptr;
};

// A triangle as the file writes it: texture is an index into the texture list or -1 for none,
// corners are numbered through the whole file, and texture coordinates are in 256ths of the image.
struct SFileTriangle {
    int texture = -1;
    int corner[3] = {0, 0, 0};
    float texX[3] = {0, 0, 0}, texY[3] = {0, 0, 0};
};

// The state of a single import. It keeps references to the importer and the host, so both must
// outlive it.
class CK3mImportRun {
public:
    CK3mImportRun(K3mImporter& importer, IHostInterface& host, const std::string& fileName)
        : imp_(importer), host_(host), fileName_(fileName)
    {
    }

    // True when the whole file was read.
    bool run();

private:
    // For lines the file must have. Where the end of the file is allowed, or needs a message of
    // its own, the callers ask lines_.next directly.
    std::string nextLine()
    {
        std::string line;
        if (!lines_.next(line)) throw SCorruptImport{};
        return line;
    }
    void skip(int64_t count)
    {
        if (!lines_.skip(count)) {
            host_.message(importFormat("Error reading file %s", leafName(fileName_).c_str()));
            throw SEndedImport{};
        }
    }
    // Call this on a count from the file before it sizes a vector or drives a loop; a negative
    // count is refused too.
    void mustFit(int64_t count) const
    {
        if (count < 0 || static_cast<uint64_t>(count) > lines_.remaining()) throw SCorruptImport{};
    }
    // A line that did not read: corrupt, or a number no model holds, which
    // is named with its line.
    void require(const CLineScan& scan)
    {
        if (!scan.nonFinite().empty()) {
            host_.message(importFormat("%s, line %zu: %s is not a finite number", leafName(fileName_).c_str(),
                                       lines_.lineNumber(), scan.nonFinite().c_str()));
            throw SEndedImport{};
        }
        if (!scan.ok()) throw SCorruptImport{};
    }
    // A position of the file in the host's frame. A finite number the scale
    // carries past the float's range would be written as nan: refused with
    // its line.
    Point3 point(double x, double y, double z)
    {
        // The conversion is done in double and narrowed at the end: an x of 1e38 at scale 1
        // becomes 1.2e39, above the float limit of about 3.4e38, and is caught by the test below.
        const Point3 p = imp_.FromK3mPoint(x, y, z);
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) return p;
        host_.message(importFormat("%s, line %zu: %g,%g,%g is beyond the range of a model once scaled by %g",
                                   leafName(fileName_).c_str(), lines_.lineNumber(), x, y, z,
                                   static_cast<double>(imp_.scale)));
        throw SEndedImport{};
    }

    void readK3m();
    void readLc();
    void readPos();
    void readTextureNames(int count);
    void createPartObjects(SImportPart& part);
    void readPartTriangles(SImportPart& part);
    int subMaterialForTexture(IHostMaterial& multi, const std::string& name);
    void readPartVertices(SImportPart& part);
    void finishPartNode(SImportPart& part);
    template <typename Create>
    IHostNode* createImportNode(Create create, const Matrix3& transform, const std::string& name);
    void readLights(int count);
    void readCameras(int count);
    void readExtensions();
    void readExtension(const std::string& keyword, int count);
    void makeVerticesLocal();

    K3mImporter& imp_;
    IHostInterface& host_;
    std::string fileName_;
    CImportLines lines_;
    std::vector<SImportPart> parts_;
    std::vector<std::string> textures_;
    // Names this import has given: a later node of the same name replaces
    // nothing, since only nodes from before the import are replaced.
    std::set<std::string> named_;
};

// Every reader error arrives here as one of the two private exceptions; anything else, such as a
// CHostException, passes through to ReadK3mFile.
bool CK3mImportRun::run()
{
    if (!lines_.load(fileName_)) return false;
    try {
        skip(1);
        int version = 0;
        if (!CLineScan(nextLine()).integer(version).ok()) throw SCorruptImport{};
        // K3M files may be version 102 or 103, LC only 1 and POS only 101. wanted is the highest
        // one and is what the message names: a K3M file of version 104 is told that 103 is the
        // limit.
        const int wanted = imp_.kind == EImportKind::K3m ? 103 : imp_.kind == EImportKind::Lc ? 1 : 101;
        const bool supported = imp_.kind == EImportKind::K3m ? version == 102 || version == 103 : version == wanted;
        if (!supported) {
            const char* kindName = imp_.kind == EImportKind::K3m ? "K3M" : imp_.kind == EImportKind::Lc ? "LC" : "POS";
            host_.message(importFormat("Can't import %s file version %d, I can only do up to version %d.", kindName,
                                       version, wanted));
            return false;
        }
        parts_.clear();
        textures_.clear();
        // LC headers carry no frame count, so it starts at 1; the K3M and POS headers overwrite
        // it.
        imp_.frameCount = 1;
        switch (imp_.kind) {
            case EImportKind::K3m: readK3m(); break;
            case EImportKind::Lc: readLc(); break;
            default: readPos(); break;
        }
        // This must follow the reader, since the extensions can still move or reparent nodes, and
        // must come before parts_ is cleared, since it works from the vertices kept there.
        makeVerticesLocal();
        parts_.clear();
        textures_.clear();
        host_.progressEnd();
        host_.redrawViews();
        return true;
    } catch (const SCorruptImport&) {
        host_.message(leafName(fileName_) + " is corrupt!");
    } catch (const SEndedImport&) {
    }
    // The meshes made so far stay where the file put them, as they would
    // after a whole import.
    makeVerticesLocal();
    host_.progressEnd();
    return false;
}

void CK3mImportRun::readK3m()
{
    skip(1);
    int numTextures = 0, numTris = 0, numVerts = 0, numParts = 0, numLights = 0, numCameras = 0;
    // The order is textures, triangles, vertices, parts, frames, lights, cameras. For example
    // 2,12,8,1,1,0,0 is one part of 12 triangles and 8 vertices with two textures and a single
    // frame.
    CLineScan header(nextLine());
    header.integer(numTextures).literal(',').integer(numTris).literal(',').integer(numVerts).literal(',');
    header.integer(numParts).literal(',').integer(imp_.frameCount).literal(',').integer(numLights).literal(',');
    header.integer(numCameras);
    require(header);
    // No count may promise more than the file still holds: a hostile header
    // then sizes nothing.
    for (int64_t count : {int64_t{numTextures}, int64_t{numTris}, int64_t{numVerts}, int64_t{numParts},
                          int64_t{imp_.frameCount} * numVerts, int64_t{numLights}, int64_t{5} * numCameras})
        mustFit(count);
    // The product tested above does not catch this when there are no vertices: -1 frames times 0
    // vertices is 0 and fits.
    if (imp_.frameCount < 1) throw SCorruptImport{};

    if (imp_.importGeometry) {
        parts_.resize(static_cast<size_t>(numParts));
        skip(1);
        for (SImportPart& part : parts_) {
            CLineScan scan(nextLine());
            scan.integer(part.firstVert).literal(',').integer(part.numVerts).literal(',').integer(part.firstTri);
            scan.literal(',').integer(part.numTris).literal(',').literal('"').untilQuote(part.name).literal('"');
            require(scan);
            if (part.numVerts < 0 || part.numTris < 0) throw SCorruptImport{};
            mustFit(part.numVerts);
            mustFit(part.numTris);
        }
        // The names must be known before the triangles, whose texture numbers are checked against
        // the length of this list.
        readTextureNames(numTextures);
        skip(1);
        // The parts must lie end to end in the file. If the first has 8 vertices and 12 triangles,
        // the second must start at vertex 8 and triangle 12, or the file is corrupt. The sums are
        // 64-bit so that they cannot overflow.
        int64_t vertsBefore = 0, trisBefore = 0;
        for (SImportPart& part : parts_) {
            if (part.firstVert != vertsBefore || part.firstTri != trisBefore) throw SCorruptImport{};
            vertsBefore += part.numVerts;
            trisBefore += part.numTris;
            createPartObjects(part);
            readPartTriangles(part);
        }
        // The file holds the triangles of all parts before the first vertex, hence the second
        // loop. A node can only be made here, because its position comes from the part's vertices.
        skip(1);
        for (SImportPart& part : parts_) {
            readPartVertices(part);
            finishPartNode(part);
        }
        // Only the first frame becomes geometry. With 3 frames of 8 vertices, 16 lines are passed
        // over to reach the lights.
        skip(int64_t{imp_.frameCount - 1} * numVerts);
    } else {
        // Each section has one heading line before its entries, so 2 parts take 3 lines. The
        // sections must be skipped exactly, or the lights would be read from the wrong place.
        skip(int64_t{numParts} + 1);
        skip(int64_t{numTextures} + 1);
        skip(int64_t{numTris} + 1);
        skip(int64_t{imp_.frameCount} * numVerts + 1);
    }
    readLights(numLights);
    readCameras(numCameras);
    readExtensions();
}

void CK3mImportRun::readLc()
{
    skip(1);
    int numLights = 0, numCameras = 0;
    if (!CLineScan(nextLine()).integer(numLights).literal(',').integer(numCameras).ok()) throw SCorruptImport{};
    mustFit(numLights);
    // A camera takes five lines; see readCameras.
    mustFit(int64_t{5} * numCameras);
    readLights(numLights);
    readCameras(numCameras);
}

// A POS file holds a single mesh, which becomes one part starting at vertex 0 and triangle 0. The
// sections ahead of it are passed over by their counts.
void CK3mImportRun::readPos()
{
    skip(1);
    int items = 0;
    if (!CLineScan(nextLine()).integer(items).literal(',').integer(imp_.frameCount).ok()) throw SCorruptImport{};
    mustFit(items);
    skip(1);
    skip(items);
    skip(1);
    // The second list has four lines for each item: with 5 items, 5 lines, a heading and 20 lines
    // are skipped.
    skip(int64_t{4} * items);
    skip(1);
    int numTextures = 0, numVerts = 0, numTris = 0;
    // Vertices come before triangles here, the other way round from the K3M header.
    CLineScan counts(nextLine());
    counts.integer(numTextures).literal(',').integer(numVerts).literal(',').integer(numTris);
    if (!counts.ok()) throw SCorruptImport{};
    for (int count : {numTextures, numVerts, numTris}) mustFit(count);
    if (!imp_.importGeometry) {
        skip(int64_t{numTextures} + 1);
        skip(int64_t{numTris} + 1);
        skip(int64_t{numVerts} + 1);
        return;
    }
    // The file has no part name, so its own name serves: maps/room.pos gives a part called room.
    SImportPart part;
    part.name = leafName(fileName_);
    const size_t dot = part.name.rfind('.');
    if (dot != std::string::npos) part.name.erase(dot);
    part.numVerts = numVerts;
    part.numTris = numTris;
    parts_.push_back(std::move(part));
    readTextureNames(numTextures);
    createPartObjects(parts_[0]);
    skip(1);
    readPartTriangles(parts_[0]);
    skip(1);
    readPartVertices(parts_[0]);
    finishPartNode(parts_[0]);
}

// Names are appended in file order, since their position is the number the triangles use; run()
// has emptied the list beforehand.
void CK3mImportRun::readTextureNames(int count)
{
    skip(1);
    for (int i = 0; i < count; ++i) textures_.push_back(nextLine());
}

// Sizes the mesh from counts that the caller has already checked. Each triangle gets three texture
// vertices of its own, 36 for 12 triangles, because the file gives coordinates per corner and not
// per vertex.
void CK3mImportRun::createPartObjects(SImportPart& part)
{
    part.multi = host_.newMultiMaterial(part.name);
    part.mesh = SHostMesh{};
    part.mesh.vertices.resize(static_cast<size_t>(part.numVerts));
    part.mesh.textureVertices.resize(static_cast<size_t>(part.numTris) * 3);
    part.mesh.faces.resize(static_cast<size_t>(part.numTris));
    part.mesh.textureFaces.resize(static_cast<size_t>(part.numTris));
}

// Works in two passes. The first reads and checks every triangle and learns whether the part mixes
// textured and untextured faces; the second needs that answer to choose materials while it fills
// the mesh.
void CK3mImportRun::readPartTriangles(SImportPart& part)
{
    std::vector<SFileTriangle> triangles(static_cast<size_t>(part.numTris));
    bool textured = false, untextured = false;
    for (SFileTriangle& t : triangles) {
        CLineScan scan(nextLine());
        scan.integer(t.texture);
        for (int k = 0; k < 3; ++k)
            scan.literal(',').integer(t.corner[k]).literal(',').real(t.texX[k]).literal(',').real(t.texY[k]);
        require(scan);
        // Corners outside the part or textures outside the list would index
        // beyond the mesh and the names.
        if (t.texture < -1 || t.texture >= static_cast<int>(textures_.size())) throw SCorruptImport{};
        // Part-relative corners must lie in 0 to numVerts - 1: with firstVert 8 and 4 vertices,
        // only 8 to 11 pass. The subtraction is 64-bit because an extreme corner number could
        // overflow an int.
        for (int c : t.corner)
            if (int64_t{c} - part.firstVert < 0 || int64_t{c} - part.firstVert >= part.numVerts)
                throw SCorruptImport{};
        (t.texture < 0 ? untextured : textured) = true;
    }
    // A face without a texture takes material 0, which would paint it with
    // the part's first texture: in a mixed part it gets its own sub-material.
    int untexturedIndex = 0;
    bool untexturedMade = false;
    for (size_t j = 0; j < triangles.size(); ++j) {
        const SFileTriangle& t = triangles[j];
        int material = 0;
        if (t.texture >= 0) {
            material = subMaterialForTexture(*part.multi, textures_[static_cast<size_t>(t.texture)]);
        } else if (textured && untextured) {
            // Created at the first untextured face and shared by the later ones. In a part with no
            // texture at all none is made, and the faces keep material 0.
            if (!untexturedMade) {
                untexturedIndex = host_.appendSubMaterial(*part.multi, host_.newStandardMaterial("untextured", nullptr));
                untexturedMade = true;
            }
            material = untexturedIndex;
        }
        SHostFace& face = part.mesh.faces[j];
        SHostTextureFace& textureFace = part.mesh.textureFaces[j];
        // Corners 0, 1, 2 of the file become 2, 1, 0. FromK3mPoint swaps two axes, which mirrors
        // the mesh, so the winding has to be reversed for the faces to keep facing the same way.
        // The texture coordinates are reversed along with them.
        for (int k = 0; k < 3; ++k) {
            face.v[k] = t.corner[2 - k] - part.firstVert;
            // Triangle 2 owns texture vertices 6, 7 and 8. The vertical coordinate is flipped: a
            // file pair of 64,64 becomes 0.25,0.75.
            const int tv = static_cast<int>(j) * 3 + k;
            part.mesh.textureVertices[static_cast<size_t>(tv)] = {t.texX[2 - k] / 256.0f,
                                                                  1.0f - t.texY[2 - k] / 256.0f, 0.0f};
            textureFace.t[k] = tv;
        }
        // The material number goes in the upper 16 bits, so material 3 gives 0x30007.
        face.flags = (static_cast<uint32_t>(material) << 16) | 0x7;  // all three edges visible
    }
}

// Gives the index of the sub-material that shows this bitmap, adding one if the part has none yet.
// The whole file name is compared without regard to case, so triangles naming GFX/A.TGA and
// gfx/a.tga share one entry.
int CK3mImportRun::subMaterialForTexture(IHostMaterial& multi, const std::string& name)
{
    for (int i = 0; i < multi.numSubMaterials(); ++i) {
        IHostMaterial* sub = multi.subMaterial(i);
        IHostTexmap* map = sub ? sub->subMap(kDiffuseMap) : nullptr;
        if (map && map->classId() == kBitmapMapClass && ::strcasecmp(map->bitmapFileName().c_str(), name.c_str()) == 0)
            return i;
    }
    // For gfx/wall.tga the map is named wall.tga and the material wall; the bitmap keeps the full
    // name, which the search above compares.
    const std::string leaf = leafName(name);
    const size_t dot = leaf.rfind('.');
    const std::string base = dot == std::string::npos ? leaf : leaf.substr(0, dot);
    auto map = host_.newBitmapMap(leaf, name);
    return host_.appendSubMaterial(multi, host_.newStandardMaterial(base, map));
}

// Reads one frame for the part and converts it to the host's frame. The vertices stay in world
// positions here.
void CK3mImportRun::readPartVertices(SImportPart& part)
{
    for (Point3& v : part.mesh.vertices) {
        float x = 0, y = 0, z = 0;
        CLineScan scan(nextLine());
        require(scan.real(x).literal(',').real(y).literal(',').real(z));
        v = point(x, y, z);
    }
}

void CK3mImportRun::finishPartNode(SImportPart& part)
{
    Point3 low{}, high{};
    for (size_t i = 0; i < part.mesh.vertices.size(); ++i) {
        const Point3& v = part.mesh.vertices[i];
        // Starting from the first vertex keeps the origin out of the bounds. A part without
        // vertices leaves both corners, and so the centre, at zero.
        if (i == 0) low = high = v;
        low = {std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z)};
        high = {std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z)};
    }
    const Point3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    // The node is placed at the centre of the part's bounding box, with zero angles: bounds from 0
    // to 10 on an axis put it at 5. A posOrientList extension may replace this transform later.
    part.node = createImportNode([&] { return host_.createMeshNode(part.mesh); },
                                 imp_.BuildOrientation(centre, 0, 0, 0), part.name);
    host_.setNodeMaterial(*part.node, part.multi);
}

template <typename Create>
IHostNode* CK3mImportRun::createImportNode(Create create, const Matrix3& transform, const std::string& name)
{
    // A second import of a file replaces the nodes of the first; parts,
    // lights and cameras of this file that share a name all stay (the
    // exporter itself writes two parts of one name).
    if (named_.insert(name).second) {
        IHostNode* last = nullptr;
        // Several older nodes can bear the name, so the search repeats until none is found. It
        // runs before create(), so the new node cannot be found and deleted by its own name.
        while (IHostNode* old = host_.nodeByName(name)) {
            if (old == last) break;  // a node the host would not delete
            host_.deleteNode(*old);
            last = old;
        }
    }
    IHostNode* node = create();
    if (!node) {
        host_.message("Can't create node!");
        throw SEndedImport{};
    }
    host_.setNodeName(*node, name);
    host_.setNodeTransform(*node, transform);
    return node;
}

// With both light kinds switched off the whole section is skipped by its count. With one of them
// on, every line is still read and checked, and the unwanted lights are dropped one at a time.
void CK3mImportRun::readLights(int count)
{
    if (!imp_.lightsAllowed) return;
    if (!imp_.importOmni && !imp_.importSpots) {
        skip(int64_t{count} + 1);
        return;
    }
    skip(1);
    host_.progressStart("Importing lights");
    for (int i = 0; i < count; ++i) {
        const std::string line = nextLine();
        CLineScan scan(line);
        std::string name;
        int type = 0;
        float x = 0, y = 0, z = 0, r = 0, g = 0, b = 0;
        scan.literal('"').untilQuote(name).literal('"').literal(',').integer(type);
        scan.literal(',').real(x).literal(',').real(y).literal(',').real(z);
        // Both light types share the fields up to the colour. What follows depends on the type, so
        // the same scan goes on from here once the type is known.
        scan.literal(',').real(r).literal(',').real(g).literal(',').real(b).blank();
        require(scan);
        SLightState state;
        float angles[3] = {0, 0, 0};
        int kind = 0;
        if (type == 1) {
            if (!imp_.importOmni) continue;
            float start = 0, end = 0;
            require(scan.literal(',').real(start).literal(',').real(end));
            // An end distance of 0 or less leaves attenuation off and the start distance unused.
            state.useAttenuation = end > 0;
            if (state.useAttenuation) {
                // Distances take the same factor as positions, 12 / scale, so that the range fits
                // the imported geometry: 100 at scale 2 becomes 600.
                state.attenuationStart = static_cast<float>(double{start} * 12.0 / imp_.scale);
                state.attenuationEnd = static_cast<float>(double{end} * 12.0 / imp_.scale);
            }
        } else if (type == 0) {
            if (!imp_.importSpots) continue;
            require(scan.literal(',').real(angles[0]).literal(',').real(angles[1]).literal(',').real(angles[2]));
            kind = 3;
        } else {
            host_.message(importFormat("Skiping light %s with unknown light type %d", name.c_str(), type));
            continue;
        }
        // File colours run to 255 and the host's to 1, so 255 becomes 1 and 51 becomes 0.2.
        state.colour = {r / 255.0f, g / 255.0f, b / 255.0f};
        state.on = true;
        createImportNode([&] { return host_.createLightNode(kind, state); },
                         imp_.BuildOrientation(point(x, y, z), angles[0], angles[1], angles[2]), name);
        // Percentages for three lights are 33, 66 and 100. The count cannot be 0 inside the loop.
        host_.progressUpdate((i + 1) * 100 / count);
    }
}

// A camera is one line with a name and seven numbers, followed by four lines that are not used.
void CK3mImportRun::readCameras(int count)
{
    if (!imp_.camerasAllowed) return;
    if (!imp_.importCameras) {
        skip(int64_t{count} * 5 + 1);
        return;
    }
    skip(1);
    host_.progressStart("Importing cameras");
    for (int i = 0; i < count; ++i) {
        const std::string line = nextLine();
        CLineScan scan(line);
        std::string name;
        // Entries 0 to 2 are the position, 3 to 5 the angles and 6 the field of view.
        float v[7] = {};
        scan.literal('"').untilQuote(name).literal('"');
        for (float& value : v) scan.literal(',').real(value);
        require(scan);
        // Asks lines_ directly, so a file that ends inside a camera is reported as corrupt and not
        // as a read error.
        if (!lines_.skip(4)) throw SCorruptImport{};
        createImportNode([&] { return host_.createCameraNode(v[6]); },
                         imp_.BuildOrientation(point(v[0], v[1], v[2]), v[3], v[4], v[5]), name);
        host_.progressUpdate((i + 1) * 100 / count);
    }
}

// After the fixed sections come any number of blocks, each a keyword and a line count followed by
// that many lines. The end of the file, or a line that is not of this form, ends the import
// normally.
void CK3mImportRun::readExtensions()
{
    while (true) {
        std::string line;
        if (!lines_.next(line)) {
            // next() also fails on a line that is too long, which must not be taken for the end of
            // the file.
            if (lines_.overlong()) throw SCorruptImport{};
            return;
        }
        const size_t start = line.find_first_not_of(" \t");
        const size_t stop = line.find_first_of(" \t", start);
        // A blank line, or a word with nothing after it, is no extension heading.
        if (start == std::string::npos || stop == std::string::npos) return;
        const std::string keyword = line.substr(start, stop - start);
        int count = 0;
        CLineScan countScan(line.substr(stop));
        if (!countScan.integer(count).ok()) return;
        // A keyword and a number followed by further text, such as partTree 3 x, stops the import
        // instead of ending it quietly.
        if (!countScan.atEnd()) {
            host_.message("Error parsing file at text " + line);
            throw SEndedImport{};
        }
        if (count < 0) throw SCorruptImport{};
        readExtension(keyword, count);
    }
}

// Handles one block. It must use up exactly count lines, because readExtensions takes the next
// line as a heading; unknown keywords, and all of them when geometry is off, are therefore skipped
// by count.
void CK3mImportRun::readExtension(const std::string& keyword, int count)
{
    auto is = [&](const char* name) { return ::strcasecmp(keyword.c_str(), name) == 0; };
    const int partCount = static_cast<int>(parts_.size());
    if (!imp_.importGeometry || !(is("partTree") || is("posOrientList") || is("partUserTextList"))) {
        skip(count);
        return;
    }
    // Line i holds the index of the parent of part i, negative for none. The lines -1, 0, 0 put
    // parts 1 and 2 under part 0.
    if (is("partTree")) {
        if (count != partCount) {
            host_.message(importFormat("Line count in partTree extension is %d, should be same as partCount: %d",
                                       count, partCount));
            throw SEndedImport{};
        }
        for (int i = 0; i < partCount; ++i) {
            SImportPart& part = parts_[static_cast<size_t>(i)];
            std::string line;
            int parent = 0;
            if (!lines_.next(line) || !CLineScan(line).integer(parent).ok()) {
                host_.message(importFormat("Error reading partTree extension parent index for part %d (%s)", i,
                                           part.name.c_str()));
                throw SEndedImport{};
            }
            // Since a parent must come earlier in the list, no part can be its own ancestor.
            if (parent >= i) {
                host_.message(importFormat(
                    "Invalid parent index %d for part %d (%s).  Parent must process part in part list", parent, i,
                    part.name.c_str()));
                throw SEndedImport{};
            }
            if (parent >= 0 && part.node && parts_[static_cast<size_t>(parent)].node)
                host_.attachChild(*parts_[static_cast<size_t>(parent)].node, *part.node);
        }
    } else if (is("posOrientList")) {
        // The product is 64-bit, as two large counts could overflow an int.
        const int64_t expected = int64_t{partCount} * imp_.frameCount;
        if (count != expected) {
            host_.message(importFormat(
                "Line count in posOrientList extension is %d, should be partCount (%d) x frameCount (%d) = %lld",
                count, partCount, imp_.frameCount, static_cast<long long>(expected)));
            throw SEndedImport{};
        }
        // The block is ordered by frame, and only the first frame's lines are used. For 2 parts
        // and 3 frames, 2 lines are applied here and 4 are skipped after the loop.
        for (int i = 0; i < partCount; ++i) {
            SImportPart& part = parts_[static_cast<size_t>(i)];
            std::string line;
            float v[6] = {};
            bool ok = lines_.next(line);
            if (ok) {
                CLineScan scan(line);
                scan.real(v[0]);
                for (int k = 1; k < 6; ++k) scan.blank().literal(',').real(v[k]);
                // A number that is not finite gets the message naming its line; other faults get
                // the message for the part below.
                if (!scan.nonFinite().empty()) require(scan);
                ok = scan.ok();
            }
            if (!ok) {
                host_.message(
                    importFormat("Error reading posOrientList extension for part %d (%s)", i, part.name.c_str()));
                throw SEndedImport{};
            }
            // This replaces the transform at the box centre. The shape stays where the file put
            // it, because makeVerticesLocal works from the node's transform as it is at the end.
            if (part.node)
                host_.setNodeTransform(*part.node,
                                       imp_.BuildOrientation(point(v[0], v[1], v[2]), v[3], v[4], v[5]));
        }
        skip(int64_t{partCount} * (imp_.frameCount - 1));
    } else {
        int remaining = count;
        auto mismatch = [&] {
            host_.message("Line count mismatch in partUserTextList extension");
            throw SEndedImport{};
        };
        for (int i = 0; i < partCount; ++i) {
            SImportPart& part = parts_[static_cast<size_t>(i)];
            // Parts left over when the block is used up simply have no text.
            if (remaining <= 0) break;
            std::string line;
            int lines = 0;
            if (!lines_.next(line) || !CLineScan(line).integer(lines).ok()) {
                host_.message(importFormat("Error reading partUserTextList line count for part %d (%s)", i,
                                           part.name.c_str()));
                throw SEndedImport{};
            }
            --remaining;
            // Tested before any text is read, so a part cannot run on into the next extension.
            if (lines > remaining) mismatch();
            if (lines <= 0) continue;
            if (part.node) host_.setUserPropertyInt(*part.node, "K3MUserTextLineCount", lines);
            for (int k = 0; k < lines; ++k) {
                std::string text;
                if (!lines_.next(text)) {
                    host_.message(importFormat("Error reading partUserTextList line %d of part %d (%s)", k, i,
                                               part.name.c_str()));
                    throw SEndedImport{};
                }
                // The text lines are numbered from 0, up to one less than the stored line count.
                if (part.node) host_.setUserPropertyString(*part.node, importFormat("K3MUserTextLine%d", k), text);
                --remaining;
            }
        }
        // Lines promised but claimed by no part would otherwise be read as the next heading.
        if (remaining != 0) mismatch();
    }
}

// The host computes world = local * transform, so each world vertex is multiplied by the inverse
// to stay in place; a vertex at the node's own position becomes 0,0,0. Running it a second time on
// the same parts gives the same result, as it works on a copy of the kept vertices.
void CK3mImportRun::makeVerticesLocal()
{
    for (SImportPart& part : parts_) {
        // An import that stopped early has parts whose node was not made yet.
        if (!part.node) continue;
        const Matrix3 inverse = InverseTransform(part.node->nodeTransform(0));
        std::vector<Point3> local = part.mesh.vertices;
        for (Point3& v : local) v = v * inverse;
        host_.setMeshVertices(*part.node, std::move(local));
    }
}

}  // namespace

// The dot is looked for in the leaf only, so v1.2/model has no extension and gives None. Case is
// ignored: A.K3M is a K3M file.
EImportKind ImportKindOf(const std::string& fileName)
{
    const std::string leaf = leafName(fileName);
    const size_t dot = leaf.rfind('.');
    if (dot == std::string::npos) return EImportKind::None;
    const char* extension = leaf.c_str() + dot + 1;
    if (::strcasecmp(extension, "k3m") == 0) return EImportKind::K3m;
    if (::strcasecmp(extension, "lc") == 0) return EImportKind::Lc;
    if (::strcasecmp(extension, "pos") == 0) return EImportKind::Pos;
    return EImportKind::None;
}

// The file's y becomes the host's z and its z the host's y, with 12 / scale as the factor; scale
// must not be 0. At scale 1 the point 1,2,3 becomes 12,36,24, or -12,-36,24 with rotate180, a half
// turn about the host's z axis.
Point3 K3mImporter::FromK3mPoint(double x, double y, double z) const
{
    const double sign = rotate180 ? -1.0 : 1.0;
    const double s = scale;
    return {static_cast<float>(sign * x * 12.0 / s), static_cast<float>(sign * z * 12.0 / s),
            static_cast<float>(y * 12.0 / s)};
}

// The same exchange of axes as for points but without the factor, so unit vectors keep their
// length.
Point3 K3mImporter::FromK3mDirection(float x, float y, float z) const
{
    return rotate180 ? Point3{-x, -z, y} : Point3{x, z, y};
}

// The rows of the result are the node's right, up and backward axes and its position. The angles
// are the file's, but the position must already be in the host's frame.
Matrix3 K3mImporter::BuildOrientation(const Point3& position, float p, float b, float h) const
{
    const SK3mAxes axes = AxesFromAngles(p, b, rotate180 ? -h : h);
    Matrix3 m;
    m.rows[0] = FromK3mDirection(axes.right.x, axes.right.y, axes.right.z);
    m.rows[1] = FromK3mDirection(axes.up.x, axes.up.y, axes.up.z);
    const Point3 forward = FromK3mDirection(axes.forward.x, axes.forward.y, axes.forward.z);
    // The host's objects look along their negative z axis.
    m.rows[2] = {-forward.x, -forward.y, -forward.z};
    m.rows[3] = position;
    return m;
}

Matrix3 InverseTransform(const Matrix3& m)
{
    const Point3* r = m.rows;
    // The determinant of the upper three rows; the position row has no part in it.
    const double det = double{r[0].x} * (double{r[1].y} * r[2].z - double{r[1].z} * r[2].y) -
                       double{r[0].y} * (double{r[1].x} * r[2].z - double{r[1].z} * r[2].x) +
                       double{r[0].z} * (double{r[1].x} * r[2].y - double{r[1].y} * r[2].x);
    // A transform that cannot be inverted gives a default Matrix3 instead of a division by zero.
    if (det == 0 || !std::isfinite(det)) return Matrix3{};
    const double a[3][3] = {{r[0].x, r[0].y, r[0].z}, {r[1].x, r[1].y, r[1].z}, {r[2].x, r[2].y, r[2].z}};
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two indices in a circle builds the sign of each cofactor into the
            // order of its terms, and deriving the rows from j and the columns from i transposes
            // the result, as the inverse needs. For i = j = 0 it is (a[1][1] * a[2][2] - a[1][2] *
            // a[2][1]) / det.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
    Matrix3 out;
    for (int i = 0; i < 3; ++i)
        out.rows[i] = {static_cast<float>(inv[i][0]), static_cast<float>(inv[i][1]), static_cast<float>(inv[i][2])};
    const double t[3] = {r[3].x, r[3].y, r[3].z};
    double o[3];
    // The inverse must also undo the position: p * R + t is reversed by q * inv - t * inv. Without
    // rotation, a position of 5,0,0 becomes -5,0,0.
    for (int j = 0; j < 3; ++j) o[j] = -(t[0] * inv[0][j] + t[1] * inv[1][j] + t[2] * inv[2][j]);
    out.rows[3] = {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
    return out;
}

// Each return gives 1, whatever happened; the result of the import is in outcome. That is set to
// Stopped first, so an early return or an exception leaves it so.
int K3mImporter::ReadK3mFile(const std::string& fileName, IHostInterface& host)
{
    outcome = EOutcome::Stopped;
    try {
        kind = ImportKindOf(fileName);
        if (kind == EImportKind::None) {
            host.message("Can't figure out how to handle " + leafName(fileName) + " based on extension!");
            return 1;
        }
        // These must be set before the options model is built, as it copies them to decide which
        // boxes are enabled.
        geometryAllowed = kind != EImportKind::Lc;
        lightsAllowed = kind != EImportKind::Pos;
        camerasAllowed = kind != EImportKind::Pos;
        if (useSettingsFile && loadSettings)
            LoadImportSettings(*this, host.configDirectory(), [&host](const std::string& text) { host.message(text); });
        CImportOptionsModel model(*this);
        // Without an options dialog the import goes on with the current options. A cancelled
        // dialog returns before copyBack and before saving, so its edits reach neither the
        // importer nor the settings file.
        if (optionsUi && !optionsUi(model)) {
            outcome = EOutcome::Cancelled;
            return 1;
        }
        model.copyBack(*this);
        // A failed save is only recorded here, and the import still runs.
        settingsFailure.clear();
        if (useSettingsFile && saveSettings) settingsFailure = SaveImportSettings(*this, host.configDirectory());
        if (CK3mImportRun(*this, host, fileName).run()) outcome = EOutcome::Complete;
    } catch (const CHostException& e) {
        host.message(e.what());
    } catch (...) {
        // Unknown exceptions stop here with a message, so they do not reach the caller.
        host.message("An exception was thrown, and I don't know what to do with it!");
    }
    return 1;
}

}  // namespace modeller
