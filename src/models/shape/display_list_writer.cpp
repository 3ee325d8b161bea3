/*
 * Turns the editor's model into an MRGL display list, as binary words or assembler text, and
 * separately into a plain listing of points and polygons. promptWriteDisplayList collects the
 * choices, writeDisplayList passes them to displayListBytes and stores the result. The list runs
 * from magnification through vertices, optional normals and an optional depth reset to the facets
 * and a closing return. The colour and texture last written are tracked in the model itself, so
 * facets must be written in output order after both are reset. Building a display list therefore
 * alters the model, while inputListText leaves it unchanged.
 */
#include "models/shape/display_list_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/mdl_file.h"
#include "models/parts/part_polygon.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"
#include "render/mrgl/mrgl.h"

namespace {

// MRGL kinds the writer uses beyond the named ones: the Gouraud forms of the
// flat facets and of the depth-tested textured facet, and the textured kinds
// of the transparent, tree and giant modes.
constexpr int32_t kGouraudFacet = 6;
constexpr int32_t kTransparentTmap = 17;
constexpr int32_t kGouraudZFacet = 27;
constexpr int32_t kGouraudZFacetTmap = 41;
constexpr int32_t kTreeTmap = 51;
constexpr int32_t kGiantTmap = 52;

// Facet heads: unit normals and plane distances at the MRGL scales, or for
// the large objects of modes G and H x 2048 and x 524288.
constexpr double kLargeNormalScale = 2048.0;
// This is 2048 x 256: the large normal scale times the 256 steps per unit in which points are
// written.
constexpr double kLargeDistanceScale = 524288.0;

struct SModeKinds {
    // Kind for textured facets, unless gouraudTextured applies to the polygon.
    int32_t textured;
    bool gouraudTextured;  // 41 in place of 24 for smooth-shaded polygons
    bool resetDepth;       // an MRGL_ZBUFFERPOLY record before the facets
    bool largeHead;
    bool noSort;           // flat kinds 5 / 6 in place of 25 / 27
};

// A letter that is not listed gets the settings of N. Only N and Y let smooth-shaded textured
// polygons change kind.
SModeKinds modeKinds(char mode)
{
    switch (mode) {
        case 'T': return {kTransparentTmap, false, false, false, false};
        case 'Y': return {MRGL_ZFACET_TMAP, true, true, false, false};
        case 'X': return {MRGL_FACET_TMAP, false, false, false, true};
        case 'Z': return {MRGL_ZPFACET_TMAP, false, true, false, false};
        case 'R': return {kTreeTmap, false, false, false, false};
        case 'G': return {kGiantTmap, false, false, true, false};
        case 'H': return {MRGL_FACET_TMAP, false, false, true, false};
        default: return {MRGL_ZFACET_TMAP, true, false, false, false};  // N
    }
}

// One buffer serves both forms: word() appends binary values, while the text form is appended
// directly through text().
class CListOut {
public:
    explicit CListOut(bool binary) : mBinary(binary) {}
    void word(int32_t value)
    {
        // Shifting the unsigned value, low byte first, gives little-endian output on any host,
        // negative values included: -2 becomes FE FF FF FF.
        const auto u = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) mOut.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    bool binary() const { return mBinary; }
    std::string& text() { return mOut; }

private:
    bool mBinary;
    std::string mOut;
};

// One corner with a nonzero normal is enough. Corners outside the point range are passed over, so
// they cannot index past the normals.
bool hasPointNormal(const ShapeModel& model, const ShapePolygon& polygon)
{
    for (int k = 0; k < polygon.ncorners; ++k) {
        const int index = polygon.corners[k];
        if (index < 0 || index >= model.npoints) continue;
        const auto& n = model.normals[static_cast<size_t>(index)];
        if (n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f) return true;
    }
    return false;
}

// Writes one facet, preceded by a colour or texture record when that differs from the last one
// tracked in the model. Flat polygons are finished in the first half and return there; textured
// ones go on below.
void writeFacet(CListOut& out, ShapeModel& model, ShapePolygon& polygon, const SModeKinds& mode, bool gouraud,
                float scale, bool includeTextures)
{
    // The head is built from the plane, so it has to be recomputed from the current points first.
    computePolygonPlane(model, polygon);
    const double normalScale = mode.largeHead ? kLargeNormalScale : kMrglNormalScale;
    const double distanceScale = mode.largeHead ? kLargeDistanceScale : kMrglDistanceScale;
    // Only the distance is multiplied by scale: magnifying the points moves the plane but does not
    // turn its normal. In mode G, a distance of 2 at scale 32 gives 2 * 32 * 524288 = 33554432.
    const int32_t head[5] = {polygon.ncorners, truncToInt32(polygon.normal[0] * normalScale),
                             truncToInt32(polygon.normal[1] * normalScale),
                             truncToInt32(polygon.normal[2] * normalScale),
                             truncToInt32(static_cast<double>(polygon.distance) * scale * distanceScale)};
    std::string& text = out.text();
    if (polygon.kind != kShapeTextured) {
        // Consecutive flat polygons of one colour share a single record.
        if (polygon.colour != model.currentColour) {
            if (out.binary()) {
                out.word(MRGL_COLOR);
                out.word(polygon.colour);
            } else {
                appendFormat(text, "\tCOLOR\t%d\n", polygon.colour);
            }
            model.currentColour = polygon.colour;
        }
        int32_t kind = mode.noSort ? MRGL_FACET : MRGL_ZFACET;
        if (gouraud) kind = mode.noSort ? kGouraudFacet : kGouraudZFacet;
        if (out.binary()) {
            out.word(kind);
            for (int32_t value : head) out.word(value);
            for (int k = 0; k < polygon.ncorners; ++k) out.word(polygon.corners[k]);
            return;
        }
        // gouraud is false for text, so only the two flat kinds reach this line. The corner count
        // completes the mnemonic: a depth-tested triangle becomes ZFACET3.
        text += kind == MRGL_FACET ? "\tFACET" : "\tZFACET";
        appendFormat(text, "%d\t%d,%d,%d,%d", head[0], head[1], head[2], head[3], head[4]);
        for (int k = 0; k < polygon.ncorners; ++k) appendFormat(text, ",%d", polygon.corners[k]);
        text += '\n';
        return;
    }
    if (polygon.texture != model.currentTexture) {
        // Tracked even when texture records are left out; only the output below depends on
        // includeTextures.
        model.currentTexture = polygon.texture;
        if (includeTextures) {
            if (out.binary()) {
                out.word(MRGL_TEXTURE);
                out.word(0);
                // 16 bytes, always terminated so that the engine takes the name.
                char name[16] = {};
                // At most 15 characters are copied into the zeroed array, so the last byte stays
                // zero and longer names are cut.
                std::strncpy(name, polygon.texture.c_str(), sizeof name - 1);
                for (int i = 0; i < 16; i += 4) {
                    uint32_t w = 0;
                    // Packed high byte first so that word(), which emits the low byte first, puts
                    // the characters out in their original order.
                    for (int b = 3; b >= 0; --b) w = (w << 8) | static_cast<unsigned char>(name[i + b]);
                    out.word(static_cast<int32_t>(w));
                }
            } else {
                appendFormat(text, "\tTEXTURE\t\"%s\"\n", polygon.texture.c_str());
            }
        }
    }
    int32_t kind = mode.textured;
    // A polygon whose corners all lack normals keeps the mode's own kind even in a smooth-shaded
    // model.
    if (gouraud && mode.gouraudTextured && hasPointNormal(model, polygon)) kind = kGouraudZFacetTmap;
    if (out.binary()) {
        out.word(kind);
        for (int32_t value : head) out.word(value);
        for (int k = 0; k < polygon.ncorners; ++k) {
            out.word(polygon.corners[k]);
            // 16.16 fixed point, which readFacet divides by 65536 again: 0.5 is written as 32768.
            out.word(truncToInt32(static_cast<double>(polygon.u[k]) * 65536.0));
            out.word(truncToInt32(static_cast<double>(polygon.v[k]) * 65536.0));
        }
        return;
    }
    if (kind == MRGL_FACET_TMAP) text += "\tFACET";
    if (kind == MRGL_ZFACET_TMAP) text += "\tZFACET";
    if (kind == MRGL_ZPFACET_TMAP) text += "\tZPFACET";
    appendFormat(text, "%dTMAP\t%d,%d,%d,%d", head[0], head[1], head[2], head[3], head[4]);
    for (int k = 0; k < polygon.ncorners; ++k)
        appendFormat(text, ",%d,%d,%d", polygon.corners[k], truncToInt32(polygon.u[k]), truncToInt32(polygon.v[k]));
    text += '\n';
}

}  // namespace

// Returns the factor applied to every point, derived from the largest absolute coordinate m.
// Choice 1 brings m to 64, choices 2 to 4 bring the largest X, Y or Z to 1, choice 5 leaves the
// size alone, and any other value picks a power of two.
float displayListScale(const ShapeModel& model, int scaleChoice)
{
    if (scaleChoice == 5) return 1.0f;
    float m = 0.0f;
    for (int i = 0; i < model.npoints; ++i) {
        const ShapePoint& p = model.points[static_cast<size_t>(i)];
        const float axes[3] = {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)};
        if (scaleChoice >= 2 && scaleChoice <= 4) {
            // Choices 2, 3 and 4 map to axes 0, 1 and 2; the other two axes do not count towards
            // m.
            m = std::max(m, axes[scaleChoice - 2]);
            continue;
        }
        for (float a : axes) m = std::max(m, a);
    }
    // A model of nothing but the origin cannot be scaled.
    if (m == 0.0f || !std::isfinite(m)) return 1.0f;
    if (scaleChoice == 1) return 64.0f / m;
    if (scaleChoice >= 2 && scaleChoice <= 4) return 1.0f / m;
    // For m = 10, log2 is about 3.32, so n = 4 and the factor is 64 / 16 = 4, taking 10 to 40.
    // From m = 1 upwards the result lies from 32 to just under 64. Below 1 the truncation rounds
    // up instead: m = 0.7 gives n = 1 and a factor of 32, so 22.4.
    const int n = static_cast<int>(std::log2(m)) + 1;  // truncated toward zero
    return static_cast<float>(64.0 / std::exp2(n));
}

// The model is changed on the way: its polygons are reordered, their planes recomputed, and the
// current colour and texture end as the last ones written.
std::string displayListBytes(ShapeModel& model, char mode, int scaleChoice, bool binary, bool includeTextures)
{
    // Sorting puts polygons of one texture next to each other, so writeFacet needs a texture
    // record only where the name changes.
    sortPolygonsByTexture(model);
    const SModeKinds kinds = modeKinds(mode);
    const float scale = displayListScale(model, scaleChoice);
    // Text has no form for the normal record or the Gouraud kinds.
    const bool gouraud = binary && model.gouraud != 0;
    CListOut out(binary);
    std::string& text = out.text();
    if (!binary) {
        text += "; Model Display List\n";
        text += "; written by the shape editor of zavedit\n";
        text += "; points in 1/256 ft after MAGNIFY, facets by texture\n";
        text += "\n\tinclude\t3d.inc\n\n";
        text += "code\tsegment\n";
        text += "\tASSUME\tcs:code\n\n";
    }
    // The factor is stored as 16.16 fixed point, so a scale of 4 becomes 262144. The points below
    // are already multiplied by it, and readRecords divides by this record to get the original
    // sizes back.
    const int32_t magnify = truncToInt32(static_cast<double>(scale) * 65536.0);
    if (binary) {
        out.word(MRGL_MAGNIFY);
        out.word(magnify);
        out.word(MRGL_VLIST);
        // The first vertex number is 0, so corner indices can be written as they stand in the
        // model.
        out.word(0);
        out.word(model.npoints);
    } else {
        appendFormat(text, "\tMAGNIFY\t%d\n\n", magnify);
        appendFormat(text, "\tVLIST\t0,%d\n", model.npoints);
    }
    for (int i = 0; i < model.npoints; ++i) {
        const ShapePoint& p = model.points[static_cast<size_t>(i)];
        const int32_t x = truncToInt32(static_cast<double>(p.x) * scale * 256.0);
        const int32_t y = truncToInt32(static_cast<double>(p.y) * scale * 256.0);
        const int32_t z = truncToInt32(static_cast<double>(p.z) * scale * 256.0);
        if (binary) {
            out.word(x);
            out.word(y);
            out.word(z);
        } else {
            appendFormat(text, "\tVERTEX\t%d,%d,%d\n", x, y, z);
        }
    }
    // The normals must follow the vertex list: on reading, a vertex list clears the smooth-shading
    // flag and the normal list sets it again.
    if (gouraud) {
        out.word(MRGL_NLIST);
        out.word(0);
        out.word(model.npoints);
        for (int i = 0; i < model.npoints; ++i)
            for (float c : model.normals[static_cast<size_t>(i)]) out.word(truncToInt32(c * kMrglNormalScale));
    }
    if (kinds.resetDepth) {
        if (binary) {
            out.word(MRGL_ZBUFFERPOLY);
            out.word(0);
            out.word(model.npoints);
        } else {
            appendFormat(text, "\tZBUFFERPOLY\t0,%d\n\n", model.npoints);
        }
    }
    // Forgets the state left by an earlier list or load. Otherwise a first facet that happened to
    // match it would be written without its colour or texture record.
    model.currentColour = -1;
    model.currentTexture.clear();
    for (int i = 0; i < model.npoly; ++i)
        writeFacet(out, model, model.polys[static_cast<size_t>(i)], kinds, gouraud, scale, includeTextures);
    if (binary) {
        out.word(MRGL_RETURN);
    } else {
        text += "\tRETURN\n\n";
        text += "\ncode\tends\n";
        text += "\tend\n";
    }
    // text is a reference to the buffer inside out, so returning it plainly would copy the whole
    // list; the move hands the buffer over.
    return std::move(text);
}

// Works on gShapeModel, with the changes displayListBytes makes to it. A failed write is shown on
// the screen and reported as false, not raised.
bool writeDisplayList(const std::string& name, char mode, int scaleChoice, bool binary, bool includeTextures)
{
    const std::string bytes = displayListBytes(gShapeModel, mode, scaleChoice, binary, includeTextures);
    if (writeFolderFile(kModelsFolder, name, bytes)) return true;
    shapeClear();
    shapeEmptyKeys();
    shapeMessage(0, "Unable to write binary file!");
    return false;
}

void promptWriteDisplayList(bool binary)
{
    shapeClear();
    shapeEmptyKeys();
    std::string name = shapeInput("Binary filename to write : ", 40, 0);
    // An empty name cancels before anything is asked or written.
    if (name.empty()) return;
    name = completeExtension(name, binary ? ".BIN" : ".ASM");
    static const char* const kModes[] = {"N) No reset depth",
                                         "T) Transparent",
                                         "Y) Reset depth",
                                         "X) No sort",
                                         "Z) Perspective reset depth for big objects",
                                         "R) Z buffered Tree",
                                         "G) Giant (bigger than 255 feet wide) object",
                                         "H) Huge flat track"};
    for (int i = 0; i < 8; ++i) shapeText(2 + i, kModes[i]);
    shapeShow();
    // 0 stands for no choice yet, and stays if the editor quits during the wait.
    char mode = 0;
    while (!shapeQuitting()) {
        const int key = std::toupper(shapeWaitKey());
        // The test for 0 is needed because strchr also matches the string's terminator, which
        // would accept a zero key as a mode.
        if (key != 0 && std::strchr("NTYXZRGH", key)) {
            mode = static_cast<char>(key);
            break;
        }
    }
    static const char* const kScales[] = {"1. Scale to fit", "2. Normalize X",  "3. Normalize Y",
                                          "4. Normalize Z",  "5. Do not scale", "6. Animated model scale"};
    // The modes fill rows 2 to 9, so the scales start at row 11 and end at row 16.
    for (int i = 0; i < 6; ++i) shapeText(11 + i, kScales[i]);
    shapeShow();
    int scale = 0;
    while (!shapeQuitting()) {
        const int key = shapeWaitKey();
        if (key >= '1' && key <= '6') {
            // '1' to '6' become 1 to 6, the numbers displayListScale expects, which leaves 0 free
            // to mean no choice.
            scale = key - '0';
            break;
        }
    }
    // Reached with a zero only when quitting ended one of the loops, and then nothing is written.
    if (mode == 0 || scale == 0) return;
    shapeText(19, "Include texture maps? (Y/N) ");
    shapeShow();
    // Drops keys still waiting from the menus so that they cannot answer this question. Any key
    // other than Y then means no.
    shapeEmptyKeys();
    const bool textures = std::toupper(shapeWaitKey()) == 'Y';
    writeDisplayList(name, mode, scale, binary, textures);
}

// After the point lines come the polygon count and one line per polygon, corner count first: a
// triangle on points 0, 1 and 2 reads "3,0,1,2". Colours, textures and scaling play no part.
std::string inputListText(const ShapeModel& model)
{
    std::string out;
    appendPointLines(out, model);
    appendFormat(out, "%d\n", model.npoly);
    for (int i = 0; i < model.npoly; ++i) {
        const ShapePolygon& polygon = model.polys[static_cast<size_t>(i)];
        appendFormat(out, "%d", polygon.ncorners);
        for (int k = 0; k < polygon.ncorners; ++k) appendFormat(out, ",%d", polygon.corners[k]);
        out += '\n';
    }
    return out;
}

void writeInputList()
{
    // The file name is fixed, and unlike writeDisplayList a failed write raises an exception.
    if (!writeFolderFile(kModelsFolder, "input.lst", inputListText(gShapeModel)))
        raiseException("Unable to open input.lst", gMsgUnexpectedError, "shape/DESIGN", 1738);
}
