/*
 * Turns a binary display list back into editor geometry and reports the model's extents.
 * loadBinary reads the bytes, passes parseBinaryModel to adoptParsedModel, recomputes the vertex
 * normals and then asks the engine's loader for the bounds. readRecords walks the records in order
 * and carries the magnification and first vertex number over to later ones, so a facet is accepted
 * only after the vertex list it refers to. The word reader does not check its own reads: a
 * record's length must be confirmed with has() before its words are taken.
 */
#include "models/shape/binary_model_reader.h"

#include <cstring>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"
#include "render/mrgl/mrgl.h"

namespace {

// The words of the file, read with bounds checks.
class CWordReader {
public:
    explicit CWordReader(const std::string& bytes) : mBytes(bytes) {}
    bool has(size_t words) const { return mPos + 4 * words <= mBytes.size(); }
    // Bytes are combined from the highest down, so the result does not depend on the host's byte
    // order: 34 12 00 00 gives 0x1234. The caller must have confirmed the word with has().
    int32_t peek(size_t index = 0) const
    {
        uint32_t w = 0;
        const size_t at = mPos + 4 * index;
        for (int i = 3; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(mBytes[at + static_cast<size_t>(i)]);
        return static_cast<int32_t>(w);
    }
    int32_t take()
    {
        const int32_t w = peek();
        mPos += 4;
        return w;
    }
    void skip(size_t words) { mPos += 4 * words; }
    const char* at(size_t index) const { return mBytes.data() + mPos + 4 * index; }

private:
    // Only a reference is held, so the byte string must outlive the reader.
    const std::string& mBytes;
    size_t mPos = 0;
};

// The split decides the record's length: these kinds carry one word per corner, the textured ones
// three.
bool isPlainFacet(int32_t kind) { return kind == 5 || kind == 6 || kind == 25 || kind == 27; }
bool isTexturedFacet(int32_t kind)
{
    return kind == 14 || kind == 17 || kind == 24 || kind == 34 || kind == 41 || kind == 52 || kind == 62;
}

// Unknown is kept apart from Corrupt so that the refusal can name the record kind.
enum class EResult { Ok, Corrupt, Unknown };

// A facet is six words (kind, corner count, four plane words) and then its corners, so a textured
// triangle takes 6 + 3 * 3 = 15. The plane words are skipped, not stored.
EResult readFacet(CWordReader& in, ShapeModel& model, int32_t firstVertex, bool textured)
{
    if (!in.has(6)) return EResult::Corrupt;
    const int32_t corners = in.peek(1);
    if (corners < 3 || corners > kShapeMaxCorners || model.npoly >= MAX_POLYS) return EResult::Corrupt;
    const size_t perCorner = textured ? 3 : 1;
    // This second check covers every take() in the loop below. It follows the corner limit, so the
    // product stays small.
    if (!in.has(6 + perCorner * static_cast<size_t>(corners))) return EResult::Corrupt;
    in.skip(6);
    // The part index of the slot is left as it was: the list carries none.
    ShapePolygon& polygon = model.polys[static_cast<size_t>(model.npoly)];
    polygon.kind = textured ? kShapeTextured : kShapeFlat;
    polygon.ncorners = corners;
    polygon.texture = model.currentTexture;
    polygon.colour = model.currentColour;
    for (int k = 0; k < corners; ++k) {
        // Corners are numbered from the list's first vertex: with firstVertex 10, the word 12
        // means point 2. The subtraction is done in 64 bits so that extreme words cannot overflow
        // before the range check.
        const int64_t index = int64_t{in.take()} - firstVertex;
        if (index < 0 || index >= model.npoints) return EResult::Corrupt;
        polygon.corners[k] = static_cast<int>(index);
        polygon.u[k] = polygon.v[k] = 0.0f;
        if (textured) {
            // Coordinates are 16.16 fixed point: 32768 becomes 0.5.
            polygon.u[k] = static_cast<float>(in.take()) / 65536.0f;
            polygon.v[k] = static_cast<float>(in.take()) / 65536.0f;
        }
    }
    // Counted only once all corners have passed, so a refused facet leaves a partly filled slot
    // that npoly does not include.
    ++model.npoly;
    return EResult::Ok;
}

// Reading ends at the first return record and ignores what follows it; running out of words before
// one makes the list corrupt.
EResult readRecords(CWordReader& in, ShapeModel& model, int32_t& unknownKind)
{
    model.npoly = 0;
    model.npoints = 0;
    float magnification = 1.0f;
    int32_t firstVertex = 0;
    while (true) {
        if (!in.has(1)) return EResult::Corrupt;
        const int32_t kind = in.peek();
        if (kind == MRGL_RETURN) return EResult::Ok;
        if (isPlainFacet(kind) || isTexturedFacet(kind)) {
            const EResult facet = readFacet(in, model, firstVertex, isTexturedFacet(kind));
            if (facet != EResult::Ok) return facet;
            continue;
        }
        switch (kind) {
            case MRGL_VLIST:
            case MRGL_NLIST: {
                if (!in.has(3)) return EResult::Corrupt;
                const int32_t count = in.peek(2);
                // The sign and the limit are tested before the cast, where a negative count would
                // turn into a huge size.
                if (count < 0 || count > MAX_POINTS || !in.has(3 + 3 * static_cast<size_t>(count)))
                    return EResult::Corrupt;
                if (kind == MRGL_NLIST) {
                    // The normals themselves are dropped, as loadBinary recomputes them from the
                    // geometry. Only the fact that the list had some is kept, in gouraud.
                    in.skip(3 + 3 * static_cast<size_t>(count));
                    model.gouraud = 1;
                    break;
                }
                firstVertex = in.peek(1);
                in.skip(3);
                model.npoints = count;
                for (int i = 0; i < count; ++i) {
                    ShapePoint& p = model.points[static_cast<size_t>(i)];
                    // Undoes the writer's scaling: a stored 10240 under a magnification of 4 gives
                    // 10240 / 256 / 4 = 10. A magnify record therefore affects only vertex lists
                    // that come after it.
                    p.x = static_cast<float>(in.take()) / 256.0f / magnification;
                    p.y = static_cast<float>(in.take()) / 256.0f / magnification;
                    p.z = static_cast<float>(in.take()) / 256.0f / magnification;
                }
                // A new vertex list clears the flag, so a normal list counts only when it follows
                // its vertices.
                model.gouraud = 0;
                break;
            }
            case MRGL_COLOR:
                if (!in.has(2)) return EResult::Corrupt;
                model.currentColour = in.peek(1);
                in.skip(2);
                break;
            case MRGL_TEXTURE: {
                if (!in.has(6)) return EResult::Corrupt;
                const char* name = in.at(2);
                // The name fills words 2 to 5. The limit of 16 stops the scan inside the record
                // when no terminator is there.
                model.currentTexture.assign(name, strnlen(name, 16));
                in.skip(6);
                break;
            }
            case MRGL_MAGNIFY:
                if (!in.has(2)) return EResult::Corrupt;
                magnification = static_cast<float>(in.peek(1)) / 65536.0f;
                // A factor of 0 would turn every point into infinities.
                if (magnification == 0.0f) return EResult::Corrupt;
                in.skip(2);
                break;
            case MRGL_ZBUFFERPOLY:
                if (!in.has(3)) return EResult::Corrupt;
                in.skip(3);
                break;
            default:
                unknownKind = kind;
                return EResult::Unknown;
        }
    }
}

}  // namespace

// refusal is set only when the result is false.
bool parseBinaryModel(const std::string& name, const std::string& bytes, ShapeModel& model, SShapeRefusal& refusal)
{
    CWordReader in(bytes);
    int32_t unknownKind = 0;
    switch (readRecords(in, model, unknownKind)) {
        case EResult::Ok:
            // The list names no parts: polygons keep the part of their slot,
            // but one past the model's parts (left from a larger model) would
            // make the model unsavable, so it becomes part 0.
            for (int i = 0; i < model.npoly; ++i) {
                ShapePolygon& polygon = model.polys[static_cast<size_t>(i)];
                if (polygon.part < 0 || polygon.part >= model.nparts) polygon.part = 0;
            }
            return true;
        case EResult::Unknown:
            refusal = {0, shapeFormat("loadBinary: type %d is not known", unknownKind)};
            return false;
        case EResult::Corrupt:
            break;
    }
    refusal = {0, shapeFormat("%s is corrupt.", name.c_str())};
    return false;
}

bool engineModelBounds(const std::string& name, SModelBounds& bounds)
{
    // Starts as null so that the handler has a defined pointer to pass on when loadModel itself
    // throws.
    int32_t* stream = nullptr;
    try {
        stream = loadModel(name.c_str());
        getModelBounds(bounds, stream);
    } catch (const VRK_WinException&) {
        freeModel(stream);
        return false;
    }
    freeModel(stream);
    return true;
}

bool loadBinary(const std::string& name)
{
    std::string bytes;
    if (!readFolderFile(kModelsFolder, name, bytes)) {
        shapeClear();
        shapeEmptyKeys();
        shapeMessage(0, shapeFormat("loadBinary: Unable to read binary file: (%s)", name.c_str()));
        return false;
    }
    // Everything below works on gShapeModel, so it must wait until the parsed model has been
    // adopted.
    if (!adoptParsedModel(parseBinaryModel, name, bytes, true)) return false;
    computeVertexNormals(gShapeModel);
    shapeClear();

    SModelBounds bounds{};
    if (!engineModelBounds(name, bounds))
        raiseException("loadBinary - Out of mem!", gMsgUnexpectedError, "shape/DESIGN", 700);
    // Bounds are in 1/256 units, so a span of 16384 shows as 64. Converting before the subtraction
    // keeps it out of integer arithmetic.
    shapeText(0, shapeFormat("X size : %f", (static_cast<double>(bounds.maxX) - bounds.minX) / 256.0));
    shapeText(1, shapeFormat("Y size : %f", (static_cast<double>(bounds.maxY) - bounds.minY) / 256.0));
    shapeText(2, shapeFormat("Z size : %f", (static_cast<double>(bounds.maxZ) - bounds.minZ) / 256.0));
    shapeMessage(4, "Hit a key...");
    return true;
}
