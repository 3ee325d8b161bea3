/*
 * Exports a Layout scene as one K3M text file, with optional texture copies. ActivateK3mExport
 * gathers the host's services, runs the options panel and calls Export(), which first counts
 * objects, materials, triangles and lights, then writes the sections from those lists and totals.
 * The writing pass walks the meshes again and must make the same choices as the counting pass, or
 * the header and part ranges no longer fit the data. Positions in objects_ and materials_ serve as
 * part and texture numbers in the file, so the lists must not change between the passes.
 */
#include "modeller/layout/layout_exporter.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "modeller/exporter/texture_names.h"
#include "modeller/k3m/k3m_angles.h"
#include "platform/replace_file.h"

namespace modeller {

namespace {

// Added to the camera's horizontal field of view, as the format's readers
// expect it.
constexpr double kFovAdjust = 0.000769981424;

// A colour channel 0 … 1 as a byte; values beyond clamp as the first
// exporter clamps them.
int layoutChannel(double c) { return c <= 0 ? 0 : c >= 1 ? 255 : static_cast<int>(c * 255); }

void layoutNormalise(double v[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Bytes under a temporary name beside the target, renamed over it; the
// message when that fails, else empty.
std::string layoutWriteFile(const std::string& path, const std::string& bytes)
{
    platform::PendingFile file;
    if (!file.create(path)) return "Can't create " + path;
    file.write(bytes);
    return file.commit() ? std::string() : "Error writing " + path;
}

struct SLayoutModuleData {
    int unused = 0;
};
SLayoutModuleData gLayoutModuleData;

void* layoutStartup() { return &gLayoutModuleData; }
void layoutShutdown(void*) {}

const SLayoutServerRecord kLayoutServers[] = {
    {"LayoutGeneric", "VRK_K3M_Export", &ActivateK3mExport},
    {nullptr, nullptr, nullptr},
};

}  // namespace

// extern "C" keeps the symbol name unmangled and gives this const object external linkage; a plain
// const would be local to this source file.
extern "C" const SLayoutModuleDescriptor _mod_descrip = {0x04121994, 2, 0x300, &layoutStartup, &layoutShutdown,
                                                         kLayoutServers};

// Cuts out ".lwo" in upper or lower case wherever the scan meets it; at stays put after an erase,
// so "Ship.LWO.lwo" becomes "Ship". "null" is given only for an empty item name; a name of just
// ".lwo" gives an empty string.
std::string PlugInName(const std::string& itemName)
{
    std::string name = itemName;
    for (size_t at = 0; at + 4 <= name.size();) {
        if (::strncasecmp(name.c_str() + at, ".lwo", 4) == 0) name.erase(at, 4);
        else ++at;
    }
    return itemName.empty() ? "null" : name;
}

void CLayoutK3mExport::error(const std::string& line, const std::string& second)
{
    if (s_.messages) s_.messages->error(line, second);
}

// The meshes in objects_ have to be given back through the access service, so this must run before
// the list is dropped or refilled.
void CLayoutK3mExport::freeAll()
{
    for (SObject& object : objects_)
        if (object.mesh && s_.access) s_.access->freeMesh(object.mesh);
    objects_.clear();
    lights_.clear();
    materials_.clear();
}

// Turns a frame number into seconds: frame 45 at 30 frames per second is 1.5. A rate of 0 or less
// gives time 0 for each frame instead of a division by zero.
double CLayoutK3mExport::timeOf(int frame) const
{
    const double fps = s_.scene->framesPerSecond();
    return fps > 0 ? frame / fps : 0;
}

void CLayoutK3mExport::vector(LayoutItem item, int which, double time, double out[3])
{
    // Cleared first, so a parameter that the service leaves unwritten reads as zero.
    out[0] = out[1] = out[2] = 0;
    s_.items->itemParam(item, which, time, out);
}

// Derives the angles from the item's own axes at the given time. The axes are brought to length 1
// first, so that their lengths do not enter the angles, and the result is stored in the order p,
// b, h that the camera heading in the file names.
void CLayoutK3mExport::angles(LayoutItem item, double time, double out[3])
{
    double f[3], r[3], u[3];
    vector(item, kLayoutForward, time, f);
    vector(item, kLayoutRight, time, r);
    vector(item, kLayoutUp, time, u);
    layoutNormalise(f);
    layoutNormalise(r);
    layoutNormalise(u);
    const SK3mAngles<double> a =
        ComputeOrientationAngles(SK3mVectorD{f[0], f[1], f[2]}, SK3mVectorD{r[0], r[1], r[2]}, SK3mVectorD{u[0], u[1], u[2]});
    out[0] = a.p;
    out[1] = a.b;
    out[2] = a.h;
}

// Returns false for a polygon without a surface or image; callers then treat it as untextured and
// single-sided, whatever the surface's flags say. record is filled only on true.
bool CLayoutK3mExport::materialOf(LayoutMesh mesh, const SLayoutPolygon& polygon, MaterialRecord& record)
{
    if (polygon.surface == 0) return false;
    // polygon.surface counts from 1 with 0 for none, while meshSurface is asked with an index from
    // 0.
    const LayoutSurface surface = s_.access->meshSurface(mesh, polygon.surface - 1);
    if (!surface) return false;
    std::string image;
    uint8_t flags = 0;
    if (!s_.help->surfaceInfo(mesh, surface, image, flags) || image.empty()) return false;
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(image, failed);
    record.path = failed ? image : full.string();
    record.twoSided = flags & 1;
    return true;
}

// Fills objects_ and materials_ and adds up points and triangles for the header. On failure the
// lists keep what was loaded so far, for the next freeAll() to release.
bool CLayoutK3mExport::CountSceneObjects()
{
    freeAll();
    pointTotal_ = triangleTotal_ = 0;
    for (LayoutItem item = s_.items->firstItem(kLayoutObject); item; item = s_.items->nextItem(item)) {
        if (static_cast<int>(objects_.size()) >= kLayoutMaxObjects) {
            error(k3mFormat("Too many objects in scene.  Max is %d", kLayoutMaxObjects));
            return false;
        }
        const int polygons = s_.objects->objectPolygons(item);
        const int points = s_.objects->objectPoints(item);
        // Items without geometry get no part; writePartTree() later steps over them when it looks
        // for a parent.
        if (polygons <= 0 || points <= 0) continue;
        SObject object;
        object.item = item;
        object.filename = s_.objects->objectFilename(item);
        if (object.filename.empty()) {
            error("Can't get object filename!");
            return false;
        }
        object.mesh = s_.access->loadMesh(object.filename);
        if (!object.mesh) {
            error(k3mFormat("Can't load object %s", object.filename.c_str()));
            return false;
        }
        // The object goes into the list before its mesh is checked, so that freeAll() can release
        // the mesh if a check below fails.
        objects_.push_back(object);
        SObject& added = objects_.back();
        const int meshPolygons = s_.access->meshPolygons(added.mesh);
        const int meshPoints = s_.access->meshPoints(added.mesh);
        // The scene item and the loaded mesh must agree: triangles are counted over the item's
        // polygons here but written over the mesh's polygons in writeTriangles().
        if (meshPolygons != polygons || meshPoints != points) {
            error(k3mFormat("Object point/poly count mismatch on %s", added.filename.c_str()));
            error(k3mFormat("poly => item: %d object: %d", polygons, meshPolygons));
            error(k3mFormat("point => item: %d object: %d", points, meshPoints));
            return false;
        }
        added.points = points;
        for (int p = 0; p < polygons; ++p) {
            SLayoutPolygon polygon;
            if (!s_.access->meshPolygon(added.mesh, p, polygon)) {
                error(k3mFormat("Can't get poly %d in object %s", p, added.filename.c_str()));
                return false;
            }
            const int corners = static_cast<int>(polygon.vertices.size());
            if (corners < 3) continue;
            MaterialRecord record;
            bool twoSided = false;
            if (materialOf(added.mesh, polygon, record)) {
                bool known = false;
                for (const MaterialRecord& m : materials_) known = known || m == record;
                if (!known) materials_.push_back(record);
                twoSided = record.twoSided != 0;
            }
            // A polygon of n corners is cut into n - 2 triangles, and twice that when two-sided: a
            // two-sided quad adds 4. writeTriangles() must write exactly as many lines.
            added.triangles += corners - 2;
            if (twoSided) added.triangles += corners - 2;
        }
        pointTotal_ += added.points;
        triangleTotal_ += added.triangles;
    }
    return true;
}

bool CLayoutK3mExport::CountLights()
{
    lights_.clear();
    for (LayoutItem item = s_.items->firstItem(kLayoutLight); item; item = s_.items->nextItem(item)) {
        const int type = s_.lights->lightType(item);
        // Tested before the limit, so lights of other types are passed over and do not count
        // towards it.
        if (type != kLayoutPointLight && type != kLayoutSpotLight) continue;
        if (static_cast<int>(lights_.size()) >= kLayoutMaxLights) {
            error(k3mFormat("Too many lights in scene.  Max is %d", kLayoutMaxLights));
            return false;
        }
        lights_.push_back(item);
    }
    return true;
}

bool CLayoutK3mExport::writeTriangles(CK3mText& out)
{
    out.raw("// triList: materialIndex,vertices(index, texX, texY)");
    // Corner numbers start at 0 in each mesh, so base adds the points of the objects before it:
    // after an object of 8 points, corner 2 of the next is written as 10.
    int base = 0;
    for (size_t o = 0; o < objects_.size(); ++o) {
        const SObject& object = objects_[o];
        const int polygons = s_.access->meshPolygons(object.mesh);
        for (int p = 0; p < polygons; ++p) {
            SLayoutPolygon polygon;
            if (!s_.access->meshPolygon(object.mesh, p, polygon)) {
                error(k3mFormat("Can't get poly %d in object %d", p, static_cast<int>(o)));
                return false;
            }
            const int corners = static_cast<int>(polygon.vertices.size());
            if (corners < 3) continue;
            // -1 is written for a polygon without a texture, and its coordinates stay 0.
            int t = -1;
            bool twoSided = false;
            MaterialRecord record;
            if (materialOf(object.mesh, polygon, record)) {
                for (size_t m = 0; m < materials_.size() && t < 0; ++m)
                    if (materials_[m] == record) t = static_cast<int>(m);
                if (t < 0) {
                    error("Can't find material in triangle after we built material list!");
                    return false;
                }
                twoSided = record.twoSided != 0;
            }
            SLayoutTextureSetup setup;
            const bool mapped = s_.help->textureSetup(object.mesh, p, setup);
            if (mapped && setup.kind == 3) {
                const double x = std::fabs(setup.normal[0]), y = std::fabs(setup.normal[1]),
                             z = std::fabs(setup.normal[2]);
                // The axis of the largest normal component is chosen regardless of sign; a normal
                // of (0.5, -0.8, 0.3) gives axis 1. On a tie x goes before y and y before z.
                setup.axis = x >= y && x >= z ? 0 : y >= x && y >= z ? 1 : 2;
            }
            // Fans the polygon out from its first corner: corners 0 1 2 3 become the triangles 0 1
            // 2 and 0 2 3.
            for (int k = 2; k < corners; ++k) {
                const int corner[3] = {polygon.vertices[0], polygon.vertices[static_cast<size_t>(k - 1)],
                                       polygon.vertices[static_cast<size_t>(k)]};
                double tex[3][2] = {{0, 0}, {0, 0}, {0, 0}};
                if (t >= 0) {
                    double uv[3][2] = {{0, 0}, {0, 0}, {0, 0}};
                    for (int c = 0; c < 3; ++c) {
                        float position[3];
                        if (!mapped || !s_.access->meshPoint(object.mesh, corner[c], position)) continue;
                        const double at[3] = {position[0], position[1], position[2]};
                        s_.help->textureUV(setup, at, uv[c][0], uv[c][1]);
                    }
                    // A repeat of the texture moved towards the origin: the
                    // coordinates keep their spacing and start within 0 … 1.
                    for (int axis = 0; axis < 2; ++axis) {
                        // low starts at 0, so only negative coordinates cause a shift. With -1.25,
                        // 0.5 and 0 the shift is -2, and the corners become 0.75, 2.5 and 2,
                        // written as 192, 640 and 512. The 0.0001 keeps a tiny negative such as
                        // -0.00005 from moving the triangle by a whole repeat.
                        double low = 0;
                        for (int c = 0; c < 3; ++c) low = std::min(low, uv[c][axis]);
                        const double shift = std::floor(low + 0.0001);
                        for (int c = 0; c < 3; ++c) tex[c][axis] = (uv[c][axis] - shift) * 256;
                    }
                }
                out.line("%d, %d,%g,%g, %d,%g,%g, %d,%g,%g", t, base + corner[0], tex[0][0], tex[0][1],
                         base + corner[1], tex[1][0], tex[1][1], base + corner[2], tex[2][0], tex[2][1]);
                // The back side is the same triangle with its corners in reverse order, which
                // turns the winding around.
                if (twoSided)
                    out.line("%d, %d,%g,%g, %d,%g,%g, %d,%g,%g", t, base + corner[2], tex[2][0], tex[2][1],
                             base + corner[1], tex[1][0], tex[1][1], base + corner[0], tex[0][0], tex[0][1]);
            }
        }
        base += object.points;
    }
    return true;
}

// Writes the points of all objects for each frame in turn, so the list holds the header's vertex
// count times the number of frames.
bool CLayoutK3mExport::writeVertices(CK3mText& out)
{
    out.raw("// vertList: x,y,z");
    for (int f = options.firstFrame; f <= options.lastFrame; ++f) {
        const double time = timeOf(f);
        for (size_t o = 0; o < objects_.size(); ++o) {
            const SObject& object = objects_[o];
            double r[3], u[3], fw[3], p[3], pivot[3];
            vector(object.item, kLayoutRight, time, r);
            vector(object.item, kLayoutUp, time, u);
            vector(object.item, kLayoutForward, time, fw);
            vector(object.item, kLayoutPosition, time, p);
            vector(object.item, kLayoutPivot, time, pivot);
            // The pivot is left unscaled, as it is taken off the point while both are in object
            // units. With a point at 3 and a pivot at 1 on a right axis of length 1, and a
            // position of 5, the result is 2 + 5 = 7 times kLayoutScale.
            for (int i = 0; i < 3; ++i) {
                r[i] *= kLayoutScale;
                u[i] *= kLayoutScale;
                fw[i] *= kLayoutScale;
                p[i] *= kLayoutScale;
            }
            for (int n = 0; n < object.points; ++n) {
                float point[3];
                if (!s_.access->meshPoint(object.mesh, n, point)) {
                    error(k3mFormat("Can't get point %d in object %d", n, static_cast<int>(o)));
                    return false;
                }
                const double d[3] = {point[0] - pivot[0], point[1] - pivot[1], point[2] - pivot[2]};
                double w[3];
                for (int i = 0; i < 3; ++i) w[i] = d[0] * r[i] + d[1] * u[i] + d[2] * fw[i] + p[i];
                out.line("%g,%g,%g", w[0], w[1], w[2]);
            }
        }
    }
    return true;
}

// Lights are taken at time 0. The line ends by type: a spot (0) gets three angles, a point light
// (1) gets 0 and its scaled range when the lowest flag bit is set, else -1,-1. Colours are cut
// down to whole bytes, so 0.5 is written as 127.
void CLayoutK3mExport::writeLights(CK3mText& out)
{
    out.raw("// lightList: \"name\", type, x,y,z, r,g,b, (type-specific info)");
    for (LayoutItem light : lights_) {
        const bool spot = s_.lights->lightType(light) == kLayoutSpotLight;
        double p[3], colour[3] = {0, 0, 0};
        vector(light, kLayoutPosition, 0, p);
        s_.lights->lightColour(light, 0, colour);
        std::string text = k3mFormat("\"%s\", %d, %g,%g,%g, %d,%d,%d", k3mSafeName(s_.items->itemName(light)).c_str(),
                                     spot ? 0 : 1, p[0] * kLayoutScale, p[1] * kLayoutScale, p[2] * kLayoutScale,
                                     layoutChannel(colour[0]), layoutChannel(colour[1]), layoutChannel(colour[2]));
        if (spot) {
            double a[3];
            angles(light, 0, a);
            text += k3mFormat(", %g,%g,%g", a[0], a[1], a[2]);
        } else if (s_.lights->lightFlags(light) & 1) {
            text += k3mFormat(", %g,%g", 0.0, s_.lights->lightRange(light) * kLayoutScale);
        } else {
            text += ", -1,-1";
        }
        // raw() is needed because a light name may hold a percent sign, which line() would take as
        // part of a format.
        out.raw(text);
    }
}

// Writes five lines per frame: the named camera, its right, up and forward axes, and its position
// again. The axes stay unscaled, while the position is multiplied by kLayoutScale both times.
void CLayoutK3mExport::writeCameras(CK3mText& out)
{
    out.raw("// cameraList: \"name\", x,y,z, p,b,h, fov(rad)");
    if (!camera_) return;
    for (int f = options.firstCameraFrame; f <= options.lastCameraFrame; ++f) {
        const double time = timeOf(f);
        double p[3], a[3], horizontal = 0, vertical = 0;
        vector(camera_, kLayoutPosition, time, p);
        for (double& c : p) c *= kLayoutScale;
        angles(camera_, time, a);
        s_.cameras->fovAngles(camera_, time, horizontal, vertical);
        const std::string name = k3mFormat("%s%04d", options.cameraPrefix.c_str(), f);
        out.line("\"%s\", %g,%g,%g, %g,%g,%g, %g", k3mSafeName(name).c_str(), p[0], p[1], p[2], a[0], a[1], a[2],
                 horizontal + kFovAdjust);
        for (int which : {kLayoutRight, kLayoutUp, kLayoutForward}) {
            double v[3];
            vector(camera_, which, time, v);
            out.line("%g,%g,%g", v[0], v[1], v[2]);
        }
        out.line("%g,%g,%g", p[0], p[1], p[2]);
    }
}

// The parent number is the index of the nearest ancestor that is itself in objects_; ancestors
// without a part are stepped over, and -1 means none was found. Lines follow the order of the part
// list.
void CLayoutK3mExport::writePartTree(CK3mText& out)
{
    out.section("partTree", static_cast<int>(objects_.size()));
    for (const SObject& object : objects_) {
        int parent = -1;
        for (LayoutItem up = s_.items->parentItem(object.item); up && parent < 0; up = s_.items->parentItem(up))
            for (size_t i = 0; i < objects_.size(); ++i)
                if (objects_[i].item == up) parent = static_cast<int>(i);
        out.line("%d", parent);
    }
}

void CLayoutK3mExport::writePosOrient(CK3mText& out)
{
    const int frames = options.lastFrame - options.firstFrame + 1;
    out.section("posOrientList", frames * static_cast<int>(objects_.size()));
    for (int f = options.firstFrame; f <= options.lastFrame; ++f) {
        const double time = timeOf(f);
        for (const SObject& object : objects_) {
            double r[3], u[3], fw[3], p[3], pivot[3], a[3];
            vector(object.item, kLayoutRight, time, r);
            vector(object.item, kLayoutUp, time, u);
            vector(object.item, kLayoutForward, time, fw);
            vector(object.item, kLayoutPosition, time, p);
            vector(object.item, kLayoutPivot, time, pivot);
            double origin[3];
            // This is the sum of writeVertices() for the point 0, 0, 0: a pivot of 1 on a right
            // axis of length 1 and a position of 5 give -1 + 5 = 4 times kLayoutScale. The two
            // must be changed together.
            for (int i = 0; i < 3; ++i)
                origin[i] = -(pivot[0] * r[i] + pivot[1] * u[i] + pivot[2] * fw[i]) * kLayoutScale + p[i] * kLayoutScale;
            angles(object.item, time, a);
            out.line("%g,%g,%g, %g,%g,%g", origin[0], origin[1], origin[2], a[0], a[1], a[2]);
        }
    }
}

bool CLayoutK3mExport::WriteSections(CK3mText& out)
{
    const int frames = options.lastFrame - options.firstFrame + 1;
    out.raw("// version");
    out.line("%d", kK3mFormatVersion);
    out.raw("// numTextures,numTris,numVerts,numParts,numFrames,numLights,numCameras");
    out.line("%d,%d,%d,%d,%d,%d,%d", static_cast<int>(materials_.size()), triangleTotal_, pointTotal_,
             static_cast<int>(objects_.size()), frames, static_cast<int>(lights_.size()), cameraCount_);
    out.raw("// partList: firstVert,numVerts,firstTri,numTris,\"name\"");
    // Running starts of each part's range: parts of 8 and 4 points start at vertices 0 and 8. They
    // hold only while the lists are written in the same object order.
    int firstVert = 0, firstTri = 0;
    for (const SObject& object : objects_) {
        out.line("%d,%d,%d,%d,\"%s\"", firstVert, object.points, firstTri, object.triangles,
                 k3mSafeName(PlugInName(s_.items->itemName(object.item))).c_str());
        firstVert += object.points;
        firstTri += object.triangles;
    }
    out.raw("// texture list: name");
    for (const MaterialRecord& material : materials_) out.raw(k3mSafeName(material.path));
    if (!writeTriangles(out) || !writeVertices(out)) return false;
    writeLights(out);
    writeCameras(out);
    writePartTree(out);
    writePosOrient(out);
    return true;
}

bool CLayoutK3mExport::ExportTextures()
{
    if (options.textureMode == 0) return true;
    std::vector<STextureSource> sources;
    std::vector<std::string> keep;
    for (const MaterialRecord& material : materials_) {
        sources.push_back({material.path, material.path});
        const std::vector<std::string> family = TextureSourceFiles(material.path);
        keep.insert(keep.end(), family.begin(), family.end());
    }
    const std::vector<std::string> destinations = ChooseTextureCopyNames(sources, options.textureDirectory, keep);
    for (size_t m = 0; m < materials_.size(); ++m) {
        const MaterialRecord& material = materials_[m];
        LayoutImage image = 0;
        // An image already in the host's list is used if its name matches the path, ignoring case;
        // otherwise it is loaded by that path.
        for (LayoutImage i = s_.images->firstImage(); i && !image; i = s_.images->nextImage(i))
            if (::strcasecmp(s_.images->imageName(i).c_str(), material.path.c_str()) == 0) image = i;
        if (!image) image = s_.images->loadImage(material.path);
        if (!image) {
            error(k3mFormat("Can't load image %s", material.path.c_str()));
            return false;
        }
        const std::string& destination = destinations[m];
        int width = 0, height = 0;
        s_.images->imageSize(image, width, height);
        // Width and height have two bytes each in the header. A size that does not fit becomes 0
        // by 0, and the file is then just the 18 header bytes.
        if (width < 0 || height < 0 || width > 65535 || height > 65535) width = height = 0;
        // Builds an uncompressed 24-bit TGA: the header, then three bytes per pixel in the order
        // blue, green, red, starting with row 0. Sizes are stored low byte first, so a width of
        // 640 gives 0x80 0x02.
        std::string bytes(18 + static_cast<size_t>(width) * static_cast<size_t>(height) * 3, '\0');
        bytes[2] = 2;
        bytes[12] = static_cast<char>(width & 0xFF);
        bytes[13] = static_cast<char>(width >> 8);
        bytes[14] = static_cast<char>(height & 0xFF);
        bytes[15] = static_cast<char>(height >> 8);
        bytes[16] = 24;
        bytes[17] = 0x20;
        size_t at = 18;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t rgb[3] = {0, 0, 0};
                s_.images->imageRgb(image, x, y, rgb);
                bytes[at++] = static_cast<char>(rgb[2]);
                bytes[at++] = static_cast<char>(rgb[1]);
                bytes[at++] = static_cast<char>(rgb[0]);
            }
        if (const std::string failure = layoutWriteFile(destination, bytes); !failure.empty()) {
            error(failure);
            return false;
        }
    }
    return true;
}

// The K3M file is written last, from text held in memory, so a failure in a section or a texture
// comes before the output file is touched, though texture copies already made stay.
bool CLayoutK3mExport::Export()
{
    // Frames 1 to 0 make an empty range: the count below becomes 0 - 1 + 1 = 0 and the camera loop
    // does not run.
    if (!options.exportCameras) {
        options.firstCameraFrame = 1;
        options.lastCameraFrame = 0;
    }
    if (!CountSceneObjects() || !CountLights()) return false;
    camera_ = s_.items->firstItem(kLayoutCamera);
    // Without a camera in the scene nothing is exported as one.
    cameraCount_ = camera_ ? std::max(0, options.lastCameraFrame - options.firstCameraFrame + 1) : 0;
    CK3mText out;
    if (!WriteSections(out) || !ExportTextures()) return false;
    if (!layoutWriteFile(options.outputFile, out.text()).empty()) {
        error(k3mFormat("Can't create %s", options.outputFile.c_str()));
        return false;
    }
    return true;
}

// Returns 1 for an interface version other than 3, 2 when a service is missing and 0 otherwise,
// also when the options panel answers false or the export fails.
int ActivateK3mExport(long version, ILayoutGlobals* global, void*, void*)
{
    if (version != 3) return 1;
    if (!global) return 2;
    SLayoutServices s;
    // Fetched before the others because a missing service is reported through it.
    s.messages = dynamic_cast<ILayoutMessages*>(global->global("Info Messages"));
    if (!s.messages) return 2;
    const char* const kObjects = "Try adding plugins\\common\\objacces.p";
    const char* const kPanels = "Try adding plugins\\common\\lwpanels.p";
    struct SNeeded {
        const char* name;
        const char* second;
        bool found;
    };
    s.items = dynamic_cast<ILayoutItemInfo*>(global->global("LW Item Info"));
    s.scene = dynamic_cast<ILayoutSceneInfo*>(global->global("LW Scene Info"));
    s.lights = dynamic_cast<ILayoutLightInfo*>(global->global("LW Light Info 2"));
    s.cameras = dynamic_cast<ILayoutCameraInfo*>(global->global("LW Camera Info"));
    s.objects = dynamic_cast<ILayoutObjectInfo*>(global->global("LW Object Info"));
    s.access = dynamic_cast<ILayoutObjectAccess*>(global->global("LWObjectAccess"));
    s.help = dynamic_cast<ILayoutObjectHelp*>(global->global("LWObjectHelp"));
    s.panels = dynamic_cast<ILayoutPanelServices*>(global->global("LWPanelServices"));
    s.directories = dynamic_cast<ILayoutDirectoryInfo*>(global->global("Directory Info"));
    s.images = dynamic_cast<ILayoutImageList*>(global->global("LW Image List"));
    const SNeeded needed[] = {
        {"LW Item Info", nullptr, s.items != nullptr},       {"LW Scene Info", nullptr, s.scene != nullptr},
        {"LW Light Info 2", nullptr, s.lights != nullptr},   {"LW Camera Info", nullptr, s.cameras != nullptr},
        {"LW Object Info", nullptr, s.objects != nullptr},   {"LWObjectAccess", kObjects, s.access != nullptr},
        {"LWObjectHelp", kObjects, s.help != nullptr},       {"LWPanelServices", kPanels, s.panels != nullptr},
        {"Directory Info", nullptr, s.directories != nullptr}, {"LW Image List", nullptr, s.images != nullptr},
    };
    for (const SNeeded& service : needed)
        if (!service.found) {
            s.messages->error(k3mFormat("Can't access global '%s'", service.name), service.second ? service.second : "");
            return 2;
        }

    CLayoutK3mExport exporter(s);
    const std::string plugins = s.directories->directory("Plugins");
    LoadPanelSettings(exporter.options, plugins);
    // Frames are the scene's each time; the file keeps only the choices.
    exporter.options.firstCameraFrame = s.scene->firstFrame();
    exporter.options.lastCameraFrame = s.scene->lastFrame();
    exporter.options.firstFrame = exporter.options.lastFrame = 1;
    if (!ExportOptionsPanel(exporter.options, *s.panels, s.messages)) return 0;
    // Saved before the export, so the choices are kept even when it fails.
    SavePanelSettings(exporter.options, plugins);
    // Export() has already reported its own failure by now, so nothing more is shown here.
    if (!exporter.Export()) return 0;
    const char* file = exporter.options.outputFile.c_str();
    if (exporter.cameraCount() == 0) {
        s.messages->info(k3mFormat("Exported to %s OK", file));
    } else {
        s.messages->info(k3mFormat("Exported to %s OK.  %d cameras exported using prefix %s.", file,
                                   exporter.cameraCount(), exporter.options.cameraPrefix.c_str()));
    }
    return 0;
}

}  // namespace modeller
