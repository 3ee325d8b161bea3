/*
 * Writes the host's scene as a K3M text file. WriteK3mFile settles the options and then walks the
 * node tree again for each section, and for each frame where a section is animated; pass_ tells
 * the light, camera and mesh writers what to put out. The Count pass comes first because it fills
 * parts_, textures_ and the totals that the header and the later passes use. Later passes find
 * their part by order alone, through partIndex_, so they rely on visiting the same meshes in the
 * same order. Text gathers in out_ and reaches the target only when the pending file is committed.
 */
#include "modeller/exporter/k3m_exporter.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "modeller/exporter/export_options.h"
#include "modeller/exporter/export_settings.h"
#include "modeller/exporter/texture_export.h"
#include "modeller/exporter/texture_names.h"
#include "platform/path.h"
#include "platform/replace_file.h"

namespace modeller {

namespace {

// Inches to feet.
constexpr double kInchesToFeet = 0.08333333333333333;
// Map names fit a 260-character field with its terminator.
constexpr size_t kMaxMapName = 260;

// Names that differ only in letter case are one name here, for parts and for map files alike.
bool sameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// An empty folder stays empty, so a file name without a path remains relative and does not turn
// into one under the root.
std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// An empty answer stands for no usable bitmap: nothing in the slot, a map of another class, or a
// name too long for the field. The longest name taken has 259 characters.
std::string mapName(IHostMaterial& material, int number)
{
    IHostTexmap* map = material.subMap(number);
    if (!map || !(map->classId() == kBitmapMapClass)) return {};
    std::string name = map->bitmapFileName();
    return name.size() < kMaxMapName ? name : std::string();
}

}  // namespace

std::string K3mExporter::textureFile(const std::string& name) const
{
    return resolveTexture ? resolveTexture(name) : platform::resolvePath(name);
}

// One bitmap used with two opacities gives two entries, because all the material values must
// match. tgaPath takes no part: a record fresh from makeTextureRecord has none, while the stored
// one may have been given one by the time findTexture looks for it.
bool sameTexture(const TextureRecord& a, const TextureRecord& b)
{
    return a.valid == b.valid && a.shininess == b.shininess && a.shininessStrength == b.shininessStrength &&
           a.opacity == b.opacity && sameName(a.diffuse, b.diffuse) && sameName(a.bump, b.bump) &&
           sameName(a.opacityMap, b.opacityMap) && a.twoSided == b.twoSided;
}

// Matches the whole name, with "*" for any run of characters, even none, and "?" for exactly one.
// On a mismatch it goes back to the last star and gives it one more character. For "a*bc" and
// "abxbc" the star first takes nothing and fails at "x", then takes "b", then "bx", after which
// "bc" fits the rest.
bool WildcardMatch(const std::string& pattern, const std::string& name, bool caseSensitive)
{
    auto same = [caseSensitive](char a, char b) {
        if (caseSensitive) return a == b;
        // tolower is undefined for negative values other than EOF, so each char goes through
        // unsigned char first.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    size_t p = 0, n = 0;
    // The last "*" and the name position its run ends at: a later mismatch
    // only ever needs that star to take one more character, since anything an
    // earlier star could take, this one can too.
    size_t star = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so pattern text left over after trailing stars means no match. An
    // empty pattern matches only an empty name, while "Box*" matches "Box".
    return p == pattern.size();
}

// Searches the buffer line by line for one that begins with the key, ignoring letter case, and
// gives what follows an optional "=". With the key "K3MUserTextLine1", the line "K3MUserTextLine1
// = Door" gives "Door". The first match wins, and no match gives an empty string.
std::string UserTextLine(const std::string& buffer, const std::string& key)
{
    size_t i = 0;
    const size_t size = buffer.size();
    while (true) {
        while (i < size && std::isspace(static_cast<unsigned char>(buffer[i]))) ++i;
        if (i >= size) return {};
        // The key must be followed by a blank, a tab, "=", a line end or the end of the buffer.
        // Without that test a search for K3MUserTextLine1 would also accept K3MUserTextLine10.
        const bool keyed = size - i >= key.size() && ::strncasecmp(buffer.c_str() + i, key.c_str(), key.size()) == 0 &&
                           (i + key.size() == size || std::string(" \t=\r\n").find(buffer[i + key.size()]) !=
                                                          std::string::npos);
        if (keyed) {
            // Only blanks and tabs are skipped around the "=", not line ends, so a key without a
            // value gives an empty string and not the next line.
            i += key.size();
            while (i < size && (buffer[i] == ' ' || buffer[i] == '\t')) ++i;
            if (i < size && buffer[i] == '=') ++i;
            while (i < size && (buffer[i] == ' ' || buffer[i] == '\t')) ++i;
            const size_t end = buffer.find_first_of("\r\n", i);
            return buffer.substr(i, end == std::string::npos ? std::string::npos : end - i);
        }
        const size_t end = buffer.find_first_of("\r\n", i);
        if (end == std::string::npos) return {};
        // i now rests on the line end itself, which the whitespace loop at the top steps over
        // along with empty lines.
        i = end;
    }
}

// The host's z becomes the second coordinate and its y the third, and inches become feet times the
// user's scale. At scale 1 without rotation, (12, 24, 36) becomes (1, 3, 2). rotate180 negates
// both horizontal axes, a half turn about the vertical one. A large scale can carry the result
// past a float's range, which writeMesh checks for vertices.
Point3 K3mExporter::toK3mPoint(const Point3& p) const
{
    const double k = static_cast<double>(options.scale) * kInchesToFeet;
    const float x = options.rotate180 ? -p.x : p.x;
    const float z = options.rotate180 ? -p.y : p.y;
    return {static_cast<float>(x * k), static_cast<float>(p.z * k), static_cast<float>(z * k)};
}

// Makes the same axis swap and half turn as toK3mPoint but without the scale, so a direction keeps
// its length.
Point3 K3mExporter::toK3mDirection(const Point3& p) const
{
    return {options.rotate180 ? -p.x : p.x, p.z, options.rotate180 ? -p.y : p.y};
}

SK3mAngles<float> K3mExporter::anglesOf(const Matrix3& transform) const
{
    Matrix3 m = transform;
    // Multiplying a point by a matrix also adds its translation, so the position has to go before
    // the axes are turned. Removing the scale leaves only the rotation to measure. The node's -z
    // then serves as forward, its x as right and its y as up.
    NoTrans(m);
    NoScale(m);
    const Point3 f = toK3mDirection(Point3{0, 0, -1} * m);
    const Point3 r = toK3mDirection(Point3{1, 0, 0} * m);
    const Point3 u = toK3mDirection(Point3{0, 1, 0} * m);
    return ComputeOrientationAngles(SK3mVectorF{f.x, f.y, f.z}, {r.x, r.y, r.z}, {u.x, u.y, u.z});
}

bool K3mExporter::isIgnoredName(const std::string& name) const
{
    for (const std::string& pattern : options.ignorePatterns)
        if (WildcardMatch(pattern, name, false)) return true;
    return false;
}

// Describes the material of one face. valid is set only after a diffuse bitmap name was found, so
// a face without a material or such a bitmap gives a record that callers treat as untextured.
// Count and writePolygons both build their records here, which is what lets findTexture match them
// again.
TextureRecord K3mExporter::makeTextureRecord(IHostNode& node, const SHostFace& face) const
{
    TextureRecord record;
    IHostMaterial* material = node.material();
    if (!material) return record;
    const int index = face.materialIndex();
    // The face's index picks a sub-material only when it is in range and the slot is filled;
    // otherwise the node's own material is used.
    if (index >= 0 && index < material->numSubMaterials())
        if (IHostMaterial* sub = material->subMaterial(index)) material = sub;
    record.diffuse = mapName(*material, kDiffuseMap);
    if (record.diffuse.empty()) return record;
    record.bump = mapName(*material, kBumpMap);
    record.opacityMap = mapName(*material, kOpacityMap);
    record.shininess = material->shininess();
    record.shininessStrength = material->shininessStrength();
    record.opacity = material->opacity();
    // Only the standard material class is asked about two sides; with another class the face
    // counts as one-sided.
    record.twoSided = material->classId() == kStandardMaterialClass && material->twoSided() ? 1 : 0;
    record.valid = 1;
    return record;
}

int K3mExporter::findTexture(const TextureRecord& record) const
{
    for (size_t i = 0; i < textures_.size(); ++i)
        if (sameTexture(textures_[i], record)) return static_cast<int>(i);
    return -1;
}

// The index returned is the material number written with each triangle. writeMesh adds entries
// only while counting, so the numbers stay fixed once the header is out.
int K3mExporter::findOrAddTexture(const TextureRecord& record)
{
    const int found = findTexture(record);
    if (found >= 0) return found;
    textures_.push_back(record);
    return static_cast<int>(textures_.size()) - 1;
}

// Gives the nearest ancestor that became a part, passing over those that did not, or -1 when there
// is none. Parts are matched by name, and the lowest index wins if several share one. This works
// while counting because walkScene handles a node before its children, so an ancestor's part is
// already in parts_.
int K3mExporter::findParentPart(IHostNode& node) const
{
    for (IHostNode* ancestor = node.parent(); ancestor; ancestor = ancestor->parent()) {
        const std::string name = ancestor->name();
        for (size_t i = 0; i < parts_.size(); ++i)
            if (sameName(parts_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

// Goes depth first, a node before its children. False means the user cancelled or a record could
// not be written, and it ends the walk at every level; a null node is just skipped.
bool K3mExporter::walkScene(IHostNode* node)
{
    if (host_->cancelled()) return false;
    if (!node) return true;
    if (!writeNodeRecords(*node)) return false;
    for (int i = 0; i < node->numChildren(); ++i)
        if (!walkScene(node->child(i))) return false;
    return true;
}

bool K3mExporter::writeNodeRecords(IHostNode& node)
{
    // Returning true skips only this node's own records. walkScene still visits the children, so a
    // visible child of a hidden or ignored node is exported.
    if (options.ignoreHidden && node.isHidden()) return true;
    if (isIgnoredName(node.name())) return true;
    IHostObject* object = node.evalWorldState(currentTime_);
    if (!object) return true;
    const Matrix3 transform = node.objectTransformAfterWarps(currentTime_);
    switch (object->superClassId()) {
        case kLightSuperClass: return writeLight(node, *object, transform);
        case kCameraSuperClass: return writeCamera(node, *object, transform);
        case kGeomObjectSuperClass: return writeMesh(node, *object, transform);
        default: return true;
    }
}

bool K3mExporter::writeLight(IHostNode& node, IHostObject& object, const Matrix3& transform)
{
    if (options.lightMode == 0) return true;
    const SLightState state = object.lightState();
    // Mode 1 keeps the lights that are on, mode 2 those that are off, and mode 3 both.
    if ((options.lightMode == 1 && !state.on) || (options.lightMode == 2 && state.on)) return true;
    int type;
    // The numbers swap: the host's type 0 is written as 1 and its type 1 as 0. With another type
    // number only the spot light class is kept, as 0, and the rest give no record.
    if (state.type == 0) type = 1;
    else if (state.type == 1) type = 0;
    else if (object.classId() == kSpotLightClass) type = 0;
    else return true;
    if (pass_ == ExportPass::Count) {
        ++lightCount_;
        return true;
    }
    if (pass_ != ExportPass::Lights) return true;
    // The header already states the counted number of lights, so one more than that ends the
    // export instead of making the list disagree with it.
    if (lightIndex_ >= lightCount_) return false;
    ++lightIndex_;
    const Point3 at = toK3mPoint(Point3{0, 0, 0} * transform);
    // Colours are held to 0...255 and cut, not rounded: 0.5 * 255 = 127.5 gives 127.
    auto channel = [](float c) { return c <= 0 ? 0 : c >= 1 ? 255 : static_cast<int>(c * 255); };
    std::string text = k3mFormat("\"%s\", %d, %g,%g,%g, %d,%d,%d", k3mSafeName(node.name()).c_str(), type, at.x,
                                 at.y, at.z, channel(state.colour.x), channel(state.colour.y), channel(state.colour.z));
    // The end of the record depends on the type: type 0 has three angles, type 1 the start and end
    // of its attenuation, or -1,-1 when that is not used.
    if (type == 0) {
        const SK3mAngles<float> a = anglesOf(transform);
        text += k3mFormat(", %g,%g,%g", a.p, a.b, a.h);
    } else if (state.useAttenuation) {
        // Attenuation distances get the same factor as positions, so 120 inches at scale 1 is
        // written as 10.
        const double k = static_cast<double>(options.scale) * kInchesToFeet;
        text += k3mFormat(", %g,%g", static_cast<float>(state.attenuationStart * k),
                          static_cast<float>(state.attenuationEnd * k));
    } else {
        text += ", -1,-1";
    }
    // The text is already formatted, so it goes out through raw; line takes a format, where a
    // percent sign in a name would be misread.
    out_.raw(text);
    return true;
}

bool K3mExporter::writeCamera(IHostNode& node, IHostObject& object, const Matrix3& transform)
{
    if (!options.exportCameras) return true;
    if (pass_ == ExportPass::Count) {
        ++cameraCount_;
        return true;
    }
    if (pass_ != ExportPass::Cameras) return true;
    // As with lights, the list must not grow past the number the header gave.
    if (cameraIndex_ >= cameraCount_) return false;
    ++cameraIndex_;
    const Point3 at = toK3mPoint(Point3{0, 0, 0} * transform);
    const SK3mAngles<float> a = anglesOf(transform);
    out_.line("\"%s\", %g,%g,%g, %g,%g,%g, %.10g", k3mSafeName(node.name()).c_str(), at.x, at.y, at.z, a.p, a.b, a.h,
              object.cameraFov());
    // Rows 2 and 1 change places to go with the swap of y and z inside toK3mDirection. A transform
    // without rotation is then written as 1,0,0, 0,1,0 and 0,0,1 when rotate180 is off. Unlike in
    // anglesOf, a scale in the matrix stays in these rows.
    for (int row : {0, 2, 1}) {
        const Point3 d = toK3mDirection(transform.rows[row]);
        out_.line("%g,%g,%g", d.x, d.y, d.z);
    }
    const Point3 position = toK3mPoint(transform.rows[3]);
    out_.line("%g,%g,%g", position.x, position.y, position.z);
    return true;
}

// Handles one mesh for the current pass. Count measures it and appends a part; the later passes
// take the part at partIndex_ and move on by one. The early returns leave partIndex_ alone, so a
// node without a usable mesh takes up no part number.
bool K3mExporter::writeMesh(IHostNode& node, IHostObject& object, const Matrix3& transform)
{
    if (pass_ == ExportPass::Lights || pass_ == ExportPass::Cameras) return true;
    if (object.classId() == kSkippedGeomClass) return true;
    if (!object.canConvertToTriMesh()) return true;
    const std::shared_ptr<const SHostMesh> mesh = object.triMesh(currentTime_);
    if (!mesh || mesh->vertices.empty() || mesh->faces.empty()) return true;
    if (pass_ != ExportPass::Count) {
        // The index check first: it also keeps the division below from a zero
        // part count.
        if (partIndex_ >= static_cast<int>(parts_.size())) return false;
        // With more than one frame, the vertex and position passes run once a frame and everyFrame
        // reports their progress. A figure per part would then fall back to 0 at each frame.
        if (pass_ == ExportPass::Polygons || pass_ == ExportPass::UserText || frameCount_ == 1)
            host_->progressUpdate(partIndex_ * 100 / static_cast<int>(parts_.size()));
    }
    switch (pass_) {
        case ExportPass::Count: {
            PartRecord part;
            part.name = node.name();
            // The offsets are the totals before this mesh is added. The first part starts at
            // vertex 0, and one that follows an 8-vertex part starts at 8.
            part.firstVert = vertexCount_;
            part.numVerts = static_cast<int>(mesh->vertices.size());
            part.firstTri = triangleCount_;
            for (const SHostFace& face : mesh->faces) {
                ++part.numTris;
                const TextureRecord record = makeTextureRecord(node, face);
                // writePolygons writes a two-sided face twice, so it counts as two triangles: 12
                // such faces give a numTris of 24. The findOrAddTexture call in this test is also
                // what fills textures_.
                if (record.valid && textures_[static_cast<size_t>(findOrAddTexture(record))].twoSided) ++part.numTris;
            }
            // This runs before the part is added to parts_, so a node cannot be found as its own
            // parent.
            part.parent = findParentPart(node);
            int lines = 0;
            if (node.userPropertyInt("K3MUserTextLineCount", lines) && lines >= 1) {
                part.userTextLines = lines;
                userTextLines_ += lines;
            }
            vertexCount_ += part.numVerts;
            triangleCount_ += part.numTris;
            parts_.push_back(part);
            return true;
        }
        case ExportPass::Polygons:
            if (!writePolygons(node, *mesh, transform, parts_[static_cast<size_t>(partIndex_)])) return false;
            break;
        case ExportPass::Vertices:
            for (size_t i = 0; i < mesh->vertices.size(); ++i) {
                const Point3 p = toK3mPoint(mesh->vertices[i] * transform);
                // A position the scale carries past a float's range would be
                // written as inf or nan, which no reader takes back.
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    throw CHostException(k3mFormat("vertex %zu of %s is beyond the range of a K3M once scaled by %g",
                                                   i, node.name().c_str(), static_cast<double>(options.scale)));
                out_.line("%g,%g,%g", p.x, p.y, p.z);
            }
            break;
        case ExportPass::PosOrient: {
            // Position and angles come from the node's transform at this frame, while the vertices
            // use the object transform passed in by writeNodeRecords.
            const Matrix3 n = node.nodeTransform(currentTime_);
            const Point3 p = toK3mPoint(Point3{0, 0, 0} * n);
            const SK3mAngles<float> a = anglesOf(n);
            out_.line("%g,%g,%g, %g,%g,%g", p.x, p.y, p.z, a.p, a.b, a.h);
            break;
        }
        case ExportPass::UserText: {
            const PartRecord& part = parts_[static_cast<size_t>(partIndex_)];
            // The part's line count comes first, also when it is 0, and then exactly that many
            // lines. A property missing from the buffer still takes up its line, so the section
            // keeps the size announced for it.
            out_.line("%d", part.userTextLines);
            const std::string buffer = node.userPropertyBuffer();
            for (int i = 0; i < part.userTextLines; ++i)
                out_.raw(k3mSafeName(UserTextLine(buffer, k3mFormat("K3MUserTextLine%d", i))));
            break;
        }
        default: return true;
    }
    // Reached only when a part was written in this pass. It keeps partIndex_ in step with the
    // order in which Count added the parts.
    ++partIndex_;
    return true;
}

bool K3mExporter::writePolygons(IHostNode& node, const SHostMesh& mesh, const Matrix3& transform,
                                const PartRecord& part)
{
    // The cross product of the first two rows points away from the third when the matrix flips
    // handedness. A scale of -1 on x alone does so: the product is (0,0,-1) against a third row of
    // (0,0,1), which gives -1.
    const Point3 axis = CrossProd(transform.rows[0], transform.rows[1]);
    const bool mirrored = DotProd(axis, transform.rows[2]) < 0;
    // The host's faces turn the other way round than the file's unless the
    // node is mirrored, which turns them once more.
    const int order[3] = {mirrored ? 0 : 2, 1, mirrored ? 2 : 0};
    // Texture faces are looked up with the mesh face's index, so there must be at least as many of
    // them. Otherwise every corner is written with 0,0.
    const bool mapped = !mesh.textureVertices.empty() && mesh.textureFaces.size() >= mesh.faces.size();
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const SHostFace& face = mesh.faces[f];
        const TextureRecord record = makeTextureRecord(node, face);
        // The Count pass has already gathered the textures, so this only looks them up; -1 marks
        // an untextured face.
        const int texture = record.valid ? findTexture(record) : -1;
        int vertex[3];
        float tex[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        bool finite = true;
        for (int c = 0; c < 3; ++c) {
            const int corner = order[c];
            // Face corners count from 0 in each mesh, while the file has one common vertex list.
            // Corner 3 of a part that starts at vertex 8 is written as 11.
            vertex[c] = part.firstVert + face.v[corner];
            if (!mapped) continue;
            const int t = mesh.textureFaces[f].t[corner];
            // A texture index out of range leaves this corner at the 0,0 it started with, and the
            // face is still written.
            if (t < 0 || static_cast<size_t>(t) >= mesh.textureVertices.size()) continue;
            const Point3& uv = mesh.textureVertices[static_cast<size_t>(t)];
            tex[c][0] = uv.x * 256;
            // Texture positions are written on a scale of 256 with v turned upside down: (0.25,
            // 0.25) becomes 64, 192.
            tex[c][1] = (1 - uv.y) * 256;
            finite = finite && std::isfinite(tex[c][0]) && std::isfinite(tex[c][1]);
        }
        const bool twoSided = texture >= 0 && textures_[static_cast<size_t>(texture)].twoSided;
        const std::string line = k3mFormat("%d, %d,%g,%g, %d,%g,%g, %d,%g,%g", texture, vertex[0], tex[0][0],
                                           tex[0][1], vertex[1], tex[1][0], tex[1][1], vertex[2], tex[2][0], tex[2][1]);
        // A face with an infinite or undefined texture position keeps its shape but loses its
        // texture, and the line it would have had goes to the log. uvProblem_ makes WriteK3mFile
        // warn about it once at the end.
        if (!finite) {
            // Appending gathers the faces of all nodes in one log. WriteK3mFile tries to remove
            // the previous log before each export.
            FILE* log = std::fopen(uvLogPath.c_str(), "ab");
            if (!log) {
                host_->message(k3mFormat("Can't open %s", uvLogPath.c_str()));
                return false;
            }
            const std::string material = record.valid ? record.diffuse : "(untextured)";
            std::fprintf(log, "Node %s, material %s\n:\t%s\n", node.name().c_str(), material.c_str(), line.c_str());
            std::fclose(log);
            uvProblem_ = true;
            out_.line("-1, %d,0,0, %d,0,0, %d,0,0", vertex[0], vertex[1], vertex[2]);
            // The back side is still needed although the texture is gone, since Count took two
            // triangles for this face and the header says so.
            if (twoSided) out_.line("-1, %d,0,0, %d,0,0, %d,0,0", vertex[2], vertex[1], vertex[0]);
            continue;
        }
        out_.raw(line);
        // The back side lists the corners in reverse so that it faces the other way, and each
        // vertex keeps its own texture position.
        if (twoSided)
            out_.line("%d, %d,%g,%g, %d,%g,%g, %d,%g,%g", texture, vertex[2], tex[2][0], tex[2][1], vertex[1],
                      tex[1][0], tex[1][1], vertex[0], tex[0][0], tex[0][1]);
    }
    return true;
}

bool K3mExporter::runPass(ExportPass pass, TimeValue time)
{
    pass_ = pass;
    currentTime_ = time;
    // Parts are matched by order, so each walk starts again at 0. The light and camera indexes
    // need no such reset because their writing passes run once in an export.
    partIndex_ = 0;
    return walkScene(host_->rootNode());
}

// Gives 1 when the file was written and also when the options were refused or cancelled, which
// leaves the target untouched. It gives 0 when the export stopped or failed; writeError then holds
// the system's error if creating or writing the file was the cause.
int K3mExporter::WriteK3mFile(const std::string& fileName, IHostInterface& host)
{
    host_ = &host;
    try {
        // 1-2: times, settings, the folders and the UV problem log.
        options.startTime = options.endTime = host.currentTime();
        ticksPerFrame_ = host.ticksPerFrame() > 0 ? host.ticksPerFrame() : 1;
        texturesIncomplete = false;
        settingsFailure.clear();
        writeError = 0;
        if (loadSettings)
            LoadExportSettings(*this, host.configDirectory(), [&host](const std::string& text) { host.message(text); });
        const std::filesystem::path target(fileName);
        exportFolder = withSeparator(target.parent_path().string());
        uvLogPath = exportFolder + modellerBaseName(target.filename().string()) + "_hosed_UVs.txt";
        // With an error_code, remove does not throw when the old log cannot be deleted, and a log
        // that was never there is no error at all.
        std::error_code ignored;
        std::filesystem::remove(uvLogPath, ignored);

        // 3-4: the options, then where the textures go.
        if (!RunExportOptions(*this, host, optionsUi)) return 1;
        // This has to wait for RunExportOptions, which may change both the choice and the folder.
        // writeSections passes the result on when it assigns the texture files.
        textureOutputDirectory = options.useTextureDirectory ? withSeparator(options.textureDirectory) : exportFolder;
        if (saveSettings) settingsFailure = SaveExportSettings(*this, host.configDirectory());

        // 5-6
        platform::PendingFile output;
        // A target that cannot be created ends the export here, before any walk through the scene.
        if (!output.create(fileName)) {
            writeError = output.error();
            return 0;
        }
        out_.clear();
        textures_.clear();
        parts_.clear();
        uvProblem_ = false;
        partIndex_ = vertexCount_ = triangleCount_ = 0;
        lightIndex_ = lightCount_ = cameraIndex_ = cameraCount_ = userTextLines_ = 0;
        // Both ends count: 0 to 1600 at 160 ticks a frame is 10 + 1 = 11 frames.
        frameCount_ = (options.endTime - options.startTime) / ticksPerFrame_ + 1;
        if (frameCount_ < 1) frameCount_ = 1;
        currentTime_ = options.startTime;

        // 7: counting.
        host.progressStart("Counting geometry");
        // From here on a pass that returns false sets stopped, and the sections after the header
        // test it before they start.
        bool stopped = !runPass(ExportPass::Count, options.startTime);

        // 8: the header, parts and textures are written even when stopped.
        writeSections();

        if (!stopped) {
            host.progressStart("Exporting polygons");
            out_.raw("// triList: materialIndex,vertices(index, texX, texY)");
            stopped = !runPass(ExportPass::Polygons, options.startTime);
        }
        // Walks the scene once for each frame, so a section holds all parts of the first frame,
        // then all parts of the next. It does nothing more once stopped is set.
        auto everyFrame = [&](ExportPass pass) {
            for (int i = 0; i < frameCount_ && !stopped; ++i) {
                stopped = !runPass(pass, options.startTime + i * ticksPerFrame_);
                if (!stopped && frameCount_ > 1) host.progressUpdate((i + 1) * 100 / frameCount_);
            }
        };
        if (!stopped) {
            host.progressStart("Exporting vertices");
            out_.raw("// vertList: x,y,z");
            everyFrame(ExportPass::Vertices);
        }
        if (!stopped) {
            out_.raw("// lightList: \"name\", type, x,y,z, r,g,b, (type-specific info)");
            if (lightCount_ > 0) {
                host.progressStart("Exporting lights");
                stopped = !runPass(ExportPass::Lights, options.startTime);
            }
        }
        if (!stopped) {
            out_.raw("// cameraList: \"name\", x,y,z, p,b,h, fov(rad)");
            if (cameraCount_ > 0) {
                host.progressStart("Exporting cameras");
                stopped = !runPass(ExportPass::Cameras, options.startTime);
            }
        }
        if (!stopped && !textures_.empty()) {
            // Each texture takes three lines, and the three comment lines below are part of the
            // size too: 2 textures give 3 * 2 + 3 = 9.
            out_.section("matProp", 3 * static_cast<int>(textures_.size()) + 3);
            out_.raw("// shininess, shininessStrength, opacity");
            out_.raw("// \"bumpMap\"");
            out_.raw("// \"opacityMap\"");
            for (const TextureRecord& t : textures_) {
                out_.line("%g,%g,%f", t.shininess, t.shininessStrength, t.opacity);
                out_.line("\"%s\"", k3mSafeName(t.bump).c_str());
                out_.line("\"%s\"", k3mSafeName(t.opacityMap).c_str());
            }
        }
        if (!stopped) {
            // One parent index for each part, in the order of partList, with -1 for a part that
            // has no parent.
            out_.section("partTree", static_cast<int>(parts_.size()));
            for (const PartRecord& part : parts_) out_.line("%d", part.parent);
        }
        if (!stopped) {
            host.progressStart("Exporting node pos/orient");
            // Every frame gives one line for each part, so 11 frames of 4 parts make 44.
            out_.section("posOrientList", frameCount_ * static_cast<int>(parts_.size()));
            everyFrame(ExportPass::PosOrient);
        }
        if (!stopped && userTextLines_ > 0) {
            host.progressStart("Exporting user text list");
            // Each part has a line for its count besides its text, so 3 parts with 5 lines of text
            // in all make 8.
            out_.section("partUserTextList", userTextLines_ + static_cast<int>(parts_.size()));
            stopped = !runPass(ExportPass::UserText, currentTime_);
        }
        // An unset textureExport just skips this step. If it is set and answers false, the export
        // stops and the K3M is not committed either.
        if (!stopped && options.exportTextures && textureExport) stopped = !textureExport(*this, host);
        if (!stopped && uvProblem_) host.message(k3mFormat(kUvWarning, uvLogPath.c_str()));
        host.progressEnd();
        if (stopped) return 0;
        if (!output.write(out_.text()) || !output.commit()) {
            writeError = output.error();
            return 0;
        }
        return 1;
    } catch (const CHostException& e) {
        host.progressEnd();
        host.message(e.what());
    } catch (...) {
        // Stands for everything that is not a CHostException, so no exception leaves this
        // function, and the progress display is closed before the message appears.
        host.progressEnd();
        host.message(kUnknownException);
    }
    // A failed export: the old file stays as it was.
    return 0;
}

// Needs a Count pass before it, since every number in the header comes from there. A stopped count
// still gets here, but WriteK3mFile then returns before the text is written to the target.
void K3mExporter::writeSections()
{
    out_.raw("// version");
    out_.line("%d", kK3mFormatVersion);
    out_.raw("// numTextures,numTris,numVerts,numParts,numFrames,numLights,numCameras");
    out_.line("%d,%d,%d,%d,%d,%d,%d", static_cast<int>(textures_.size()), triangleCount_, vertexCount_,
              static_cast<int>(parts_.size()), frameCount_, lightCount_, cameraCount_);
    out_.raw("// partList: firstVert,numVerts,firstTri,numTris,\"name\"");
    for (const PartRecord& part : parts_)
        out_.line("%d,%d,%d,%d,\"%s\"", part.firstVert, part.numVerts, part.firstTri, part.numTris,
                  k3mSafeName(part.name).c_str());
    out_.raw("// texture list: name");
    // The file names must be settled between counting, which gathers the textures, and the list
    // below, which reads tgaPath.
    if (options.exportTextures)
        AssignTextureFiles(
            textures_, textureOutputDirectory, [this](const std::string& name) { return textureFile(name); },
            options.runPalquant != 0);
    // The list follows the order of textures_, so a triangle's material index is the position in
    // it, from 0. It names the exported files when textures are exported and the material's own
    // bitmaps otherwise.
    for (const TextureRecord& texture : textures_)
        out_.raw(k3mSafeName(options.exportTextures ? texture.tgaPath : texture.diffuse));
}

}  // namespace modeller
