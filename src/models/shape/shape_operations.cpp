/*
 * Implements the editor's modelling tools, which work in place on the points and polygons of
 * gShapeModel. A typical tool prompts, leaves early on an empty or unusable answer, and then runs
 * over the tables by index. Moving and sizing rest on one bounds scan and one loop over the
 * points; the globe, shell and octant generators share one patch builder that replaces the model.
 * Tools that add points or polygons make sure of the room first, so that they do not stop halfway.
 */
#include "models/shape/shape_operations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "models/shape/mse_model.h"
#include "models/shape/point_editing.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_reducers.h"
#include "models/shape/shape_screen.h"

namespace {

constexpr double kShapeOperationsPi = 3.14159265358979323846;
// Starting values of the bounds scans.
constexpr float kBoundStart = 999999.9f;
constexpr float kTextureBoundStart = 99999.9f;
// Texture coordinates of the generated quads: 256 spans the texture; the
// shell and octant keep clear of its border.
constexpr float kTextureSpan = 256.0f;
constexpr float kInnerMin = 4.0f;
constexpr float kInnerMax = 251.0f;
// Angles count 65536 to a full turn.
constexpr int kHalfTurn = 32768;

// Neither accessor checks its index, so an index that was typed or read from a polygon needs
// hasPoint first.
ShapePoint& pointAt(int i) { return gShapeModel.points[static_cast<size_t>(i)]; }
ShapePolygon& polyAt(int i) { return gShapeModel.polys[static_cast<size_t>(i)]; }

struct SBounds {
    float min[3] = {kBoundStart, kBoundStart, kBoundStart};
    float max[3] = {-kBoundStart, -kBoundStart, -kBoundStart};
};

// Scans all points for the smallest and largest value on each axis. The scan starts with min above
// max, so a model without points comes back with a negative extent, which callers can tell from a
// flat one.
SBounds boundsOf(float start = kBoundStart)
{
    SBounds b;
    for (int c = 0; c < 3; ++c) {
        b.min[c] = start;
        b.max[c] = -start;
    }
    for (int i = 0; i < gShapeModel.npoints; ++i) {
        const ShapePoint& p = pointAt(i);
        const float v[3] = {p.x, p.y, p.z};
        for (int c = 0; c < 3; ++c) {
            b.min[c] = std::min(b.min[c], v[c]);
            b.max[c] = std::max(b.max[c], v[c]);
        }
    }
    return b;
}

// An axis other than 0 or 1 yields z, so the -1 that axisOfKey returns for a wrong key must be
// rejected before this is called.
float& coord(ShapePoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
int axisOfKey(int key) { return key == 'X' ? 0 : key == 'Y' ? 1 : key == 'Z' ? 2 : -1; }

void forEachPoint(auto change)
{
    for (int i = 0; i < gShapeModel.npoints; ++i) change(pointAt(i));
}

void scaleAll(float fx, float fy, float fz)
{
    forEachPoint([&](ShapePoint& p) {
        p.x *= fx;
        p.y *= fy;
        p.z *= fz;
    });
}

// The prompt's answer on a cleared screen; empty when cancelled.
std::string ask(const char* prompt, int length = 40, int line = 0)
{
    return shapeInput(prompt, length, line);
}

// True when the text begins with a number; what follows does not matter. "12,15" passes because
// strtod reads the 12, while an empty answer leaves end at the start and fails.
bool parsesAsNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

// Sizes the whole model so that one axis spans the distance.
void sizeTo(int axis, const char* prompt)
{
    shapeClear();
    const std::string answer = ask(prompt);
    if (answer.empty()) return;
    const float distance = static_cast<float>(std::atof(answer.c_str()));
    const SBounds b = boundsOf();
    const float extent = b.max[axis] - b.min[axis];
    // Written as a negated comparison so that NaN is refused along with a flat or empty model. A
    // model 4 feet wide sized to 10 gets the factor 2.5 on all three axes and keeps its
    // proportions.
    if (!(extent > 0.0f)) return;
    const float factor = distance / extent;
    scaleAll(factor, factor, factor);
}

enum class EGenerator { Globe, Shell, Octant };

// One patch of bands and segments; the heading and pitch steps and the
// texture spans depend on the generator.
void generatePatch(EGenerator kind, int n, int m, float r)
{
    const double span = kind == EGenerator::Globe ? 360.0 : kind == EGenerator::Shell ? 180.0 : 90.0;
    // Degrees per segment: a globe with n = 8 steps 45 degrees in heading, a shell 22.5.
    const double hs = span / n;
    const double ps = (kind == EGenerator::Octant ? 90.0 : 180.0) / m;
    // Heading turns around the y axis and pitch rises towards it, so pitch 90 is the top pole at y
    // = r. The point's u and v run from 0 to 1 over the patch and become texture coordinates
    // below.
    auto makePoint = [&](double h, double p) {
        const double hr = h * kShapeOperationsPi / 180.0, pr = p * kShapeOperationsPi / 180.0;
        ShapePoint pt;
        pt.x = static_cast<float>(std::cos(hr) * std::cos(pr) * r);
        pt.y = static_cast<float>(std::sin(pr) * r);
        pt.z = static_cast<float>(std::sin(hr) * std::cos(pr) * r);
        if (kind == EGenerator::Octant) {
            pt.u = static_cast<float>(h / 90.0);
            pt.v = static_cast<float>(p / 90.0);
        } else {
            pt.u = static_cast<float>(h / span);
            pt.v = static_cast<float>((p + 90.0) / 180.0);
        }
        return pt;
    };
    // This makes m + 1 bands of n quads, and the room check in generate counts the same; the two
    // must change together.
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j < n; ++j) {
            const double p0 = 90.0 - i * ps, p1 = p0 + ps, h0 = j * hs, h1 = h0 + hs;
            // Each quad gets four points of its own, at first to first + 3; neighbouring quads
            // share none.
            const int first = gShapeModel.npoints;
            gShapeModel.addPoint(makePoint(h0, p0));
            gShapeModel.addPoint(makePoint(h1, p0));
            gShapeModel.addPoint(makePoint(h1, p1));
            gShapeModel.addPoint(makePoint(h0, p1));
            addQuadReversed(first, first + 1, first + 2, first + 3);
            // The quad just added is the last in the table. This holds because generate has
            // checked that every quad fits.
            ShapePolygon& quad = polyAt(gShapeModel.npoly - 1);
            quad.kind = kShapeTextured;
            quad.texture = "rustplat.raw";
            for (int k = 0; k < 4; ++k) {
                // Coordinates are read through the quad's corner indices, so they follow whatever
                // order the corners were stored in.
                const ShapePoint& pt = pointAt(quad.corners[k]);
                float u = pt.u * kTextureSpan, v = pt.v * kTextureSpan;
                if (kind != EGenerator::Globe) {
                    // A u of 0 becomes 4 and a u of 256 becomes 251; the globe keeps the full
                    // span.
                    u = std::clamp(u, kInnerMin, kInnerMax);
                    v = std::clamp(v, kInnerMin, kInnerMax);
                }
                quad.u[k] = u;
                quad.v[k] = v;
            }
        }
}

// Replaces the model with a generated one. The tables are emptied before the first prompt, so a
// cancelled prompt leaves an empty model.
void generate(EGenerator kind)
{
    gShapeModel.npoints = 0;
    gShapeModel.npoly = 0;
    shapeClear();
    const std::string heading = ask("Enter in size in heading : ");
    if (heading.empty()) return;
    const std::string pitch = ask("Enter in size in pitch : ", 40, 1);
    if (pitch.empty()) return;
    const std::string radius = ask("Enter in radius : ", 40, 2);
    if (radius.empty()) return;
    const int n = std::atoi(heading.c_str()), m = std::atoi(pitch.c_str());
    const float r = static_cast<float>(std::atof(radius.c_str()));
    if (n < 1 || m < 1) return;
    const int patches = kind == EGenerator::Octant ? 8 : 1;
    const long long quads = static_cast<long long>(patches) * (m + 1) * n;
    // At four points per quad the point table is the tighter limit, at 2500 quads. An octant model
    // with n = 4 and m = 4 needs 8 * 5 * 4 = 160 quads and 640 points.
    if (quads * 4 > MAX_POINTS || quads > MAX_POLYS) {
        shapeMessage(2, "Model is full.  Hit a key...");
        return;
    }
    for (int patch = 0; patch < patches; ++patch) {
        generatePatch(kind, n, m, r);
        // The octant patch is always built in the same place, so the finished ones are turned a
        // quarter between patches to make room. After the fourth, a half turn about another axis
        // moves that half away for the remaining four. Nothing is turned after the last patch.
        if (kind != EGenerator::Octant || patch == patches - 1) continue;
        realignModel(0, 0, kQuarterTurn);
        if (patch == 3) realignModel(kHalfTurn, 0, 0);
    }
}

// The averages of the edge's two corners into the corner's u and v.
void splitCorner(ShapePolygon& p, int corner, int a, int b, int point)
{
    // Both averages are taken before anything is written, because the corner to replace is itself
    // a or b.
    const float u = (p.u[a] + p.u[b]) / 2, v = (p.v[a] + p.v[b]) / 2;
    p.corners[corner] = point;
    p.u[corner] = u;
    p.v[corner] = v;
}

float distanceOf(const ShapePoint& a, const ShapePoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

// Moves the model so that the middle of its bounds lies at the origin. Plain Enter uses the bounds
// of all points; two point numbers replace the bounds on one chosen axis, while the other two axes
// still use the whole model.
void centreObject()
{
    shapeClear();
    bool escaped = false;
    const std::string answer = shapeInput("Press <Enter> or enter min,max points : ", 40, 0, &escaped);
    if (escaped) return;
    SBounds b = boundsOf();
    if (parsesAsNumber(answer)) {
        const std::vector<int> pair = readIntList(answer, 2);
        if (pair.size() < 2) {
            shapeMessage(2, "Need two points.");
            return;
        }
        if (!gShapeModel.hasPoint(pair[0]) || !gShapeModel.hasPoint(pair[1])) {
            shapeMessage(2, "Invalid point.");
            return;
        }
        shapeText(2, "Which axis to center - X, Y, or Z? : ");
        shapeShow();
        const int axis = axisOfKey(shapeUpperKey());
        // Another key leaves the scanned bounds in force on every axis.
        if (axis >= 0) {
            b.min[axis] = coord(pointAt(pair[0]), axis);
            b.max[axis] = coord(pointAt(pair[1]), axis);
        }
    }
    float middle[3];
    // Bounds of -2 and 6 give -2 + 8 * 0.5 = 2. The order of the two chosen points does not
    // matter, as the middle is the same either way.
    for (int c = 0; c < 3; ++c) middle[c] = b.min[c] + (b.max[c] - b.min[c]) * 0.5f;
    forEachPoint([&](ShapePoint& p) {
        p.x -= middle[0];
        p.y -= middle[1];
        p.z -= middle[2];
    });
}

// Reverses the corner order of each polygon, which flips the side it faces: corners 0,1,2,3 become
// 3,2,1,0. The texture coordinates are reversed with them so that each corner keeps its own.
void turnInsideOut()
{
    for (int i = 0; i < gShapeModel.npoly; ++i) {
        ShapePolygon& p = polyAt(i);
        const int n = p.ncorners;
        std::reverse(p.corners, p.corners + n);
        std::reverse(p.u, p.u + n);
        std::reverse(p.v, p.v + n);
    }
    shapeClear();
    shapeMessage(0, "Model turned inside out.  Hit a key...");
}

void simpleTexture()
{
    shapeClear();
    const std::string name = ask("Enter texture name : ");
    if (name.empty()) return;
    // Opened only to find out whether the texture exists; nothing is read from it.
    FILE* file = kegOpenDirect("art", name.c_str(), "rb");
    if (!file) {
        shapeMessage(2, "ERROR! Bad texture name!");
        return;
    }
    std::fclose(file);
    shapeText(2, "Face map on Z axis (Y/N) ?");
    shapeShow();
    const bool faceMap = shapeUpperKey() == 'Y';
    const SBounds b = boundsOf(kTextureBoundStart);
    for (int i = 0; i < gShapeModel.npoly; ++i) {
        ShapePolygon& p = polyAt(i);
        p.kind = kShapeTextured;
        p.texture = fitName(name, kShapeNameLength);
        if (faceMap) {
            // An axis without extent maps every corner to the first texel.
            const float dx = b.max[0] - b.min[0], dy = b.max[1] - b.min[1];
            for (int k = 0; k < p.ncorners; ++k) {
                const ShapePoint& pt = pointAt(p.corners[k]);
                // Maps the model's width to 1..255, one texel inside the border: the left edge
                // gives 1, the middle 0.5 * 254 + 1 = 128 and the right edge 255. The height is
                // mapped the same way.
                p.u[k] = dx > 0 ? (pt.x - b.min[0]) * 254 / dx + 1 : 1;
                p.v[k] = dy > 0 ? (pt.y - b.min[1]) * 254 / dy + 1 : 1;
            }
        } else {
            // Without face mapping each polygon shows the whole texture: its corners take the
            // corners of this square in order, and a triangle uses the first three.
            static constexpr float kSquare[4][2] = {{1, 1}, {255, 1}, {255, 255}, {1, 255}};
            for (int k = 0; k < std::min(p.ncorners, 4); ++k) {
                p.u[k] = kSquare[k][0];
                p.v[k] = kSquare[k][1];
            }
        }
    }
}

// Scales about the origin, so a model that lies off centre also moves nearer or farther.
void scaleModel()
{
    shapeClear();
    const std::string answer = ask("Enter in scale multiplier : ");
    if (answer.empty()) return;
    const float f = static_cast<float>(std::atof(answer.c_str()));
    scaleAll(f, f, f);
}

// Shifts the model along y until its lowest point lies at 0; x and z stay as they are. With a
// lowest y of -3 every point rises by 3.
void groundCentreObject()
{
    const float low = boundsOf().min[1];
    forEachPoint([&](ShapePoint& p) { p.y -= low; });
    shapeClear();
    shapeMessage(0, "Object grounded.  Hit a key...");
}

void squashModel()
{
    shapeClear();
    shapeText(0, "Enter squash axis - X, Y, or Z : ");
    shapeShow();
    const int axis = axisOfKey(shapeUpperKey());
    if (axis < 0) return;
    // Only the coordinates are flattened; the points and polygons keep their numbers and order.
    forEachPoint([&](ShapePoint& p) { coord(p, axis) = 0.0f; });
}

// Flattens the model onto its own lowest level, where squashModel flattens onto 0.
void crushModel()
{
    const float low = boundsOf().min[1];
    forEachPoint([&](ShapePoint& p) { p.y = low; });
    shapeClear();
    shapeMessage(0, "Model crushed.  Hit a key...");
}

// Adds a point at the average position and texture coordinates of one to eight existing points.
// The first answer that is no number or no existing point ends the tool with nothing added. A
// point entered twice counts twice: x values of 0, 0 and 6 average to 2.
void createCentreVertex()
{
    shapeClear();
    const std::string count = ask("Enter # of vertices to use : ");
    const int n = std::atoi(count.c_str());
    // An empty answer reads as 0 and leaves here too.
    if (n < 1 || n > 8) return;
    double sum[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const std::string answer = ask("Enter vertex # : ", 40, 1 + i);
        char* end = nullptr;
        const long index = std::strtol(answer.c_str(), &end, 10);
        if (end == answer.c_str() || !gShapeModel.hasPoint(static_cast<int>(index))) return;
        const ShapePoint& p = pointAt(static_cast<int>(index));
        const float v[5] = {p.x, p.y, p.z, p.u, p.v};
        for (int c = 0; c < 5; ++c) sum[c] += v[c];
    }
    if (!shapeRoomFor(1, 0)) return;
    const int index = gShapeModel.addPoint({static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                                        static_cast<float>(sum[2] / n), static_cast<float>(sum[3] / n),
                                        static_cast<float>(sum[4] / n)});
    // The prompts fill rows 1 to n, so the message goes below them with a blank row between.
    shapeMessage(n + 2, shapeFormat("New vertex created : %d.  Press a key...", index));
}

void globeGen() { generate(EGenerator::Globe); }
void shellGen() { generate(EGenerator::Shell); }
void octantGen() { generate(EGenerator::Octant); }

// Takes a separate factor for each axis; with fewer than three numbers the model stays unchanged.
void scaleXYZ()
{
    shapeClear();
    const std::vector<float> f = readFloatList(ask("Enter X,Y,Z scales : "), 3);
    if (f.size() < 3) return;
    scaleAll(f[0], f[1], f[2]);
}

// Stretches one axis only, unlike sizeTo, which keeps the proportions. The distance applies to the
// whole extent, or to the span between two points named after it: "10,3,7" makes points 3 and 7
// lie 10 feet apart on that axis.
void sizeOneDimension()
{
    shapeClear();
    shapeText(0, "Enter axis to size - X, Y, or Z : ");
    shapeShow();
    const int key = shapeUpperKey();
    const int axis = axisOfKey(key);
    if (axis < 0) return;
    const std::string prompt =
        shapeFormat("Enter %c distance in feet (,min,max for user-defined min/max points) : ", key);
    const std::string answer = ask(prompt.c_str(), 40, 1);
    if (answer.empty()) return;
    const std::vector<float> values = readFloatList(answer, 1);
    if (values.empty()) return;
    SBounds b = boundsOf();
    const size_t comma = answer.find(',');
    // What follows the first comma is the point pair; without a comma the pair stays empty and the
    // scanned bounds are used.
    const std::vector<int> pair = comma == std::string::npos ? std::vector<int>{} : readIntList(answer.substr(comma + 1), 2);
    if (pair.size() == 1) {
        shapeMessage(3, "Need distance and two points.");
        return;
    }
    if (pair.size() == 2) {
        if (!gShapeModel.hasPoint(pair[0]) || !gShapeModel.hasPoint(pair[1])) {
            shapeMessage(3, "Invalid point.");
            return;
        }
        b.min[axis] = coord(pointAt(pair[0]), axis);
        b.max[axis] = coord(pointAt(pair[1]), axis);
    }
    const float extent = b.max[axis] - b.min[axis];
    // A zero extent cannot be stretched to a distance and would divide by zero below.
    if (extent == 0.0f || !std::isfinite(extent)) return;
    const float factor = values[0] / extent;
    forEachPoint([&](ShapePoint& p) { coord(p, axis) *= factor; });
}

void sizeToX() { sizeTo(0, "Enter X distance in feet : "); }
void sizeToY() { sizeTo(1, "Enter Y distance in feet : "); }
void sizeToZ() { sizeTo(2, "Enter Z distance in feet : "); }

// Scales the model so that one point's x and another point's z reach the given sizes, measured
// from the origin and not as an extent. Height has no size of its own and takes the average of the
// two factors.
void sizeStadium()
{
    shapeClear();
    const std::string xs = ask("Enter in X point : ");
    if (xs.empty()) return;
    const std::string zs = ask("Enter in Z point : ", 40, 1);
    if (zs.empty()) return;
    const std::string sx = ask("Enter in X size : ", 40, 2);
    if (sx.empty()) return;
    const std::string sz = ask("Enter in Z size : ", 40, 3);
    if (sz.empty()) return;
    const int px = std::atoi(xs.c_str()), pz = std::atoi(zs.c_str());
    // A coordinate of 0 cannot be scaled to a size and would be a divisor below.
    if (!gShapeModel.hasPoint(px) || !gShapeModel.hasPoint(pz) || pointAt(px).x == 0.0f || pointAt(pz).z == 0.0f) {
        shapeMessage(5, "Invalid point.");
        return;
    }
    const float fx = static_cast<float>(std::atof(sx.c_str())) / pointAt(px).x;
    const float fz = static_cast<float>(std::atof(sz.c_str())) / pointAt(pz).z;
    // A point at x = 50 sized to 100 gives 2, a point at z = 40 sized to 120 gives 3, and y is
    // scaled by 2.5.
    scaleAll(fx, (fx + fz) / 2, fz);
}

// Reads a response file's text: the combined texture's name, its "width,height", the number of
// parts, then for each part a line with its name and a line "x,y,width,height". On false the
// response may be partly filled and must not be used.
bool parseTextureResponse(const std::string& text, STextureResponse& response)
{
    std::istringstream in(text);
    std::string line;
    auto next = [&]() -> bool {
        if (!std::getline(in, line)) return false;
        // The caller reads the file in binary mode, so the carriage returns of DOS line ends are
        // still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    char name[256];
    // The limit of 255 leaves room for the terminator in name. Reading stops at white space, so a
    // texture name cannot contain a blank.
    if (!next() || std::sscanf(line.c_str(), "%255s", name) != 1) return false;
    response.combined = name;
    if (!next() || std::sscanf(line.c_str(), "%f,%f", &response.width, &response.height) != 2) return false;
    int count = 0;
    if (!next() || std::sscanf(line.c_str(), "%d", &count) != 1 || count < 0) return false;
    // Both sizes are divisors in combineTextureMaps.
    if (!(response.width != 0.0f && response.height != 0.0f)) return false;
    response.parts.clear();
    for (int i = 0; i < count; ++i) {
        STextureResponse::SPart part;
        if (!next() || std::sscanf(line.c_str(), "%255s", name) != 1) return false;
        part.texture = name;
        if (!next() || std::sscanf(line.c_str(), "%f,%f,%f,%f", &part.x, &part.y, &part.width, &part.height) != 4)
            return false;
        response.parts.push_back(part);
    }
    return true;
}

// Points polygons at one combined texture in place of the part textures it was assembled from. The
// whole response file is parsed before the first polygon is touched, so a bad file raises an error
// with the model unchanged.
void combineTextureMaps()
{
    shapeClear();
    const std::string name = ask("Enter response file :", 70);
    if (name.empty()) return;
    std::ifstream file(name, std::ios::binary);
    if (!file) VRK_RAISE("Bad name", gMsgUnexpectedError);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    STextureResponse response;
    if (!parseTextureResponse(text, response)) VRK_RAISE("Bad response file", gMsgUnexpectedError);
    for (const STextureResponse::SPart& part : response.parts)
        for (int i = 0; i < gShapeModel.npoly; ++i) {
            ShapePolygon& p = polyAt(i);
            // The comparison is exact, including upper and lower case.
            if (p.texture != part.texture) continue;
            p.texture = fitName(response.combined, kShapeNameLength);
            for (int k = 0; k < std::min(p.ncorners, 4); ++k) {
                // Turns a position within the part into one within the combined texture. For a
                // part 64 wide at x = 64 in a texture 256 wide, u = 255 becomes (1 * 64 + 64) /
                // 256 * 255 = 127.5.
                p.u[k] = ((p.u[k] / 255) * part.width + part.x) / response.width * 255;
                p.v[k] = ((p.v[k] / 255) * part.height + part.y) / response.height * 255;
            }
        }
}

// Gives each polygon corner a point of its own, so that no two polygons share one. A cube of 6
// quads on 8 points ends up with 24 points. Points that no polygon uses disappear.
void detachFaces()
{
    ShapeModel& m = gShapeModel;
    long long corners = 0;
    for (int i = 0; i < m.npoly; ++i) corners += polyAt(i).ncorners;
    shapeClear();
    // The corner total is the new point count, so it is checked before any corner is renumbered.
    if (corners > MAX_POINTS) {
        shapeMessage(0, "Ran out of verticies!");
        return;
    }
    // Gathered apart from the model, because later polygons still read the old points; writing
    // straight into the table would overwrite them.
    std::vector<ShapePoint> copies;
    for (int i = 0; i < m.npoly; ++i) {
        ShapePolygon& p = polyAt(i);
        for (int k = 0; k < p.ncorners; ++k) {
            const int c = p.corners[k];
            // A corner without a valid point gets a new point at the origin, so all indices are
            // valid afterwards.
            copies.push_back(gShapeModel.hasPoint(c) ? pointAt(c) : ShapePoint{});
            p.corners[k] = static_cast<int>(copies.size()) - 1;
        }
    }
    std::copy(copies.begin(), copies.end(), m.points.begin());
    m.npoints = static_cast<int>(copies.size());
    shapeMessage(0, "Faces detached.");
}

void meshSmooth()
{
    CMSEModel part;
    part.extractPart(0);
    shapeClear();
    shapeMessage(0, "Mesh smoothed.");
}

// Cuts each triangle in two at the middle of its longest edge, doubling the polygon count. All
// triangles are checked before the first is cut, so an error leaves the model as it was.
void bisectMesh()
{
    ShapeModel& m = gShapeModel;
    // Fixed before the loop, since the new halves are appended to the same table and must not be
    // cut again.
    const int count = m.npoly;
    for (int i = 0; i < count; ++i) {
        if (polyAt(i).ncorners != 3) {
            shapeClear();
            VRK_RAISE("Not 3 faces", gMsgUnexpectedError);
        }
        for (int k = 0; k < 3; ++k)
            if (!gShapeModel.hasPoint(polyAt(i).corners[k])) VRK_RAISE("Bad vertex number", gMsgUnexpectedError);
    }
    shapeClear();
    // Each triangle adds one point and one polygon. Neighbours that share an edge each make their
    // own midpoint.
    if (!shapeRoomFor(count, count)) return;
    for (int i = 0; i < count; ++i) {
        ShapePolygon& t = polyAt(i);
        const int* c = t.corners;
        float lengths[3];
        for (int k = 0; k < 3; ++k) lengths[k] = distanceOf(pointAt(c[k]), pointAt(c[(k + 1) % 3]));
        int edge = 0;
        // On a tie the later edge wins: lengths 5, 5, 3 choose edge 1, and three equal lengths
        // choose edge 2.
        if (lengths[1] >= lengths[edge]) edge = 1;
        if (lengths[2] >= lengths[edge]) edge = 2;
        const int a = edge, b = (edge + 1) % 3;
        const ShapePoint& pa = pointAt(c[a]);
        const ShapePoint& pb = pointAt(c[b]);
        const int mid = m.addPoint({(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2, (pa.u + pb.u) / 2,
                                    (pa.v + pb.v) / 2});
        // Copied before the corner change, so that both halves start from the whole triangle.
        ShapePolygon copy = t;
        // With edge 0 chosen, corners 0,1,2 become 0,mid,2 here and mid,1,2 in the copy. Both keep
        // the winding, so they face the same way as before.
        splitCorner(t, b, a, b, mid);
        splitCorner(copy, a, a, b, mid);
        computePolygonPlane(m, t);
        computePolygonPlane(m, copy);
        m.addPolygon(copy);
    }
}

// Shrinks texture coordinates towards the middle so that they keep 4 units away from the border: 0
// becomes 4, 128 stays 128 and 256 becomes 252. Values outside 0..256 are cut to that range. Each
// further call shrinks the coordinates again.
void adjustFilter64()
{
    for (int i = 0; i < gShapeModel.npoly; ++i) {
        ShapePolygon& p = polyAt(i);
        for (int k = 0; k < p.ncorners; ++k) {
            p.u[k] = std::min(std::max(p.u[k] * 0.96875f + 4.0f, 4.0f), 252.0f);
            p.v[k] = std::min(std::max(p.v[k] * 0.96875f + 4.0f, 4.0f), 252.0f);
        }
    }
}
