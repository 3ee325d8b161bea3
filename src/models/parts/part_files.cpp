// Files of a part: its tagged-stream form (with those of its vertices and
// polygons), the MRGL model file the engine draws, its shadow variant, the
// MRGL records of a polygon in a BSP node, and model-source text through the
// shape editor.
#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "models/parts/artic_part.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "models/shape/model_folder.h"
#include "platform/path.h"
#include "render/mrgl/mrgl.h"
#include "scenery/polygons/whole_file.h"

namespace {

// MRGL record kinds and scales.
constexpr int32_t kEndRecord = 0;
constexpr int32_t kVertexList = 2;
constexpr int32_t kNormalList = 3;
constexpr int32_t kTextureRecord = 13;
constexpr int32_t kMagnification = 20;
constexpr int32_t kShadowFacet = 62;
constexpr double kCoordinateScale = 65536.0;
// Shadow corners all sample one texel: 128.0 in 16.16.
constexpr int32_t kShadowUV = 0x800000;
// Room for 15 characters and the closing zero; a longer name is cut.
constexpr int kTextureFieldBytes = 16;

void putWord(std::string& out, int32_t value)
{
    // The low byte goes first on every machine: 65536 is written as the bytes 0, 0, 1, 0. Shifting
    // an unsigned copy keeps negative values well defined.
    const uint32_t bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xff), static_cast<char>((bits >> 8) & 0xff),
        static_cast<char>((bits >> 16) & 0xff), static_cast<char>((bits >> 24) & 0xff)};
    out.append(bytes, 4);
}

// A texture record: the kind, a word the reader does not use and the name
// zero-terminated in 16 bytes.
void putTextureRecord(std::string& out, const char* name)
{
    putWord(out, kTextureRecord);
    putWord(out, 0);
    char field[kTextureFieldBytes] = {};
    std::memcpy(field, name, strnlen(name, kTextureFieldBytes - 1));
    out.append(field, kTextureFieldBytes);
}

int32_t scaled(double value, double scale) { return TruncateToInt32(value * scale); }

// Callers ask this before they write, so a polygon without a kind raises while the output is still
// untouched.
int checkedFacetType(const CPartPolygon& polygon)
{
    const int type = polygon.GetFacetType();
    // The drawing code knows no record for a polygon without a kind.
    if (type == -1) VRK_RAISE("type != -1", gMsgInternalError);
    return type;
}

void readName(CStream& stream, char (&field)[kPartNameSize])
{
    VRKStr text;
    stream.ReadString(text);
    setPartName(field, text.getText());
}

// A corner count read from a stream, refused outside the polygon's room.
int32_t readCornerCount(CStream& stream)
{
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0 || count > kPartMaxCorners)
        VRK_RAISE_F(gMsgInternalError, "CPartPolygon::ReadTag - Bad corner count %d", static_cast<int>(count));
    return count;
}

enum class EBinKind { Model, Shadow };

// The MRGL file of a part: magnification, vertex list, normal list (not in
// the shadow), per polygon a texture record when the name changes, the facet
// head and the corners, then the end record.
std::string mrglBytes(CArticPart& part, int32_t b, EBinKind kind)
{
    // A pass for the check alone, so that the error comes before bytes are gathered. It holds for
    // shadows too, although they write a fixed kind.
    for (int f = 0; f < part.polygonCount; ++f) checkedFacetType(part.Polygon(f));
    std::string out;
    putWord(out, kMagnification);
    putWord(out, 65536);
    putWord(out, kVertexList);
    // The number b belongs to the first vertex of the list. The corners are raised by the same b
    // further down, and the two must agree: with b = 100, corner 3 is written as 103.
    putWord(out, b);
    putWord(out, part.vertexCount);
    for (int i = 0; i < part.vertexCount; ++i) {
        const CPartVertex& vertex = part.Vertex(i);
        putWord(out, feetToUnits(vertex.x));
        putWord(out, feetToUnits(vertex.y));
        putWord(out, feetToUnits(vertex.z));
    }
    if (kind == EBinKind::Model) {
        putWord(out, kNormalList);
        putWord(out, b);
        putWord(out, part.vertexCount);
        for (int i = 0; i < part.vertexCount; ++i)
            for (int k = 0; k < 3; ++k) {
                const size_t at = static_cast<size_t>(i) * 3 + static_cast<size_t>(k);
                // The list announces as many normals as vertices, so missing ones are filled with
                // zeros to keep the records behind it in place.
                putWord(out, at < part.normals.size() ? part.normals[at] : 0);
            }
    }
    const char* previous = "";
    for (int f = 0; f < part.polygonCount; ++f) {
        const CPartPolygon& polygon = part.Polygon(f);
        // Because the comparison starts from an empty name, untextured polygons at the front get
        // no record, while a change from a named texture to none writes a record with an empty
        // name.
        if (std::strcmp(polygon.texture, previous) != 0) putTextureRecord(out, polygon.texture);
        previous = polygon.texture;
        // A shadow differs in the kind and the texture coordinates; it keeps the texture records
        // and the planes.
        putWord(out, kind == EBinKind::Shadow ? kShadowFacet : polygon.GetFacetType());
        putWord(out, polygon.n);
        putWord(out, scaled(polygon.nx, kMrglNormalScale));
        putWord(out, scaled(polygon.ny, kMrglNormalScale));
        putWord(out, scaled(polygon.nz, kMrglNormalScale));
        putWord(out, scaled(polygon.d, kMrglDistanceScale));
        for (int c = 0; c < polygon.n; ++c) {
            // Added as unsigned numbers, so a large b wraps round instead of overflowing a signed
            // value.
            putWord(out, static_cast<int32_t>(static_cast<uint32_t>(polygon.index[c]) + static_cast<uint32_t>(b)));
            putWord(out, kind == EBinKind::Shadow ? kShadowUV : scaled(polygon.u[c], kCoordinateScale));
            putWord(out, kind == EBinKind::Shadow ? kShadowUV : scaled(polygon.v[c], kCoordinateScale));
        }
    }
    putWord(out, kEndRecord);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- vertex

int CPartVertex::ReadTag(STag tag, CStream& stream)
{
    // This item lies inside the object that the part opens with a 'vert' tag of its own, so the
    // same tag stands in the stream once for the object and once for its coordinates.
    if (tag != 'vert') return CStreamableObject::ReadTag(tag, stream);
    stream.ReadFloat(x);
    stream.ReadFloat(y);
    stream.ReadFloat(z);
    return kTagHandled;
}

void CPartVertex::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('vert', "---- vertex ----");
    stream.WriteFloat(x);
    stream.WriteFloat(y);
    stream.WriteFloat(z);
}

// ---------------------------------------------------------------- polygon

int CPartPolygon::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'text':
        readName(stream, texture);
        return kTagHandled;
    case 'orig':
        readName(stream, originalTexture);
        return kTagHandled;
    case 'fnrm':
        stream.ReadFloat(nx);
        stream.ReadFloat(ny);
        stream.ReadFloat(nz);
        return kTagHandled;
    case 'dval':
        stream.ReadFloat(d);
        return kTagHandled;
    case 'shad':
        stream.ReadInt(shading);
        return kTagHandled;
    case 'type':
        stream.ReadInt(facetType);
        return kTagHandled;
    case 'dflt':
        stream.ReadInt(useDefaultFacet);
        return kTagHandled;
    case 'vref':
        // The corner count in use comes with this list. The 'vcnt' item that WriteTags puts out
        // has no case in this switch and goes to the base class.
        n = readCornerCount(stream);
        for (int c = 0; c < n; ++c) stream.ReadInt(index[c]);
        return kTagHandled;
    case 'texc': {
        // This list brings its own count and leaves n alone, so it may stand before or after
        // 'vref'.
        const int32_t count = readCornerCount(stream);
        for (int c = 0; c < count; ++c) {
            stream.ReadFloat(u[c]);
            stream.ReadFloat(v[c]);
        }
        return kTagHandled;
    }
    case 'tran':
        // A bare tag: its presence is the value, and nothing is read behind it.
        translucent = 1;
        return kTagHandled;
    case 'zbuf':
        depthTested = 1;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CPartPolygon::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // An empty name is left out. CArticPart::ReadTag starts from a fresh polygon, so a missing
    // item leaves that polygon's initial name.
    if (texture[0] != '\0') {
        stream.WriteTag('text', "---- texture ----");
        stream.WriteString(VRKStr(texture));
    }
    if (originalTexture[0] != '\0') {
        stream.WriteTag('orig', "---- original texture ----");
        stream.WriteString(VRKStr(originalTexture));
    }
    stream.WriteTag('vcnt', "---- vertex count ----");
    stream.WriteInt(n);
    stream.WriteTag('fnrm', "---- float normal ----");
    stream.WriteFloat(nx);
    stream.WriteFloat(ny);
    stream.WriteFloat(nz);
    stream.WriteTag('dval', "---- float d value ----");
    stream.WriteFloat(d);
    stream.WriteTag('shad', "---- shading ----");
    stream.WriteInt(shading);
    stream.WriteTag('type', "---- MRGL facet type ----");
    stream.WriteInt(facetType);
    stream.WriteTag('dflt', "---- use default facet ----");
    stream.WriteInt(useDefaultFacet);
    stream.WriteTag('vref', "---- vertex ref list ----");
    // The count is written again because ReadTag takes the length of this list from the item
    // itself.
    stream.WriteInt(n);
    for (int c = 0; c < n; ++c) stream.WriteInt(index[c]);
    if (translucent) stream.WriteTag('tran');
    if (depthTested) stream.WriteTag('zbuf');
    stream.WriteTag('texc', "---- texture coord list ----");
    stream.WriteInt(n);
    for (int c = 0; c < n; ++c) {
        stream.WriteFloat(u[c]);
        stream.WriteFloat(v[c]);
    }
}

// The words are gathered first and written in one go after the kind was checked, so a polygon
// without a kind leaves the stream as it was. Unlike in mrglBytes, the vertex numbers get no
// offset.
void CPartPolygon::WriteMrgl(CStream& stream, int withTexture, int withPlane) const
{
    const int type = checkedFacetType(*this);
    std::string out;
    if (withTexture) putTextureRecord(out, texture);
    putWord(out, type);
    putWord(out, n);
    // Without a plane four zeros hold its place, so the corners start at the same word of the
    // record either way.
    putWord(out, withPlane ? scaled(nx, kMrglNormalScale) : 0);
    putWord(out, withPlane ? scaled(ny, kMrglNormalScale) : 0);
    putWord(out, withPlane ? scaled(nz, kMrglNormalScale) : 0);
    putWord(out, withPlane ? scaled(d, kMrglDistanceScale) : 0);
    for (int c = 0; c < n; ++c) {
        putWord(out, index[c]);
        // An untextured corner is a single word: a quad takes 6 + 4 = 10 words, against 6 + 12 =
        // 18 with texture coordinates.
        if (!textured) continue;
        putWord(out, scaled(u[c], kCoordinateScale));
        putWord(out, scaled(v[c], kCoordinateScale));
    }
    stream.WriteBytes(out.data(), static_cast<int32_t>(out.size()));
}

// ---------------------------------------------------------------- part

void CArticPart::Clear()
{
    vertexCount = 0;
    polygonCount = 0;
}

// Vertices and polygons are counted as their items arrive. The totals under 'vrtc' and 'facc' have
// no case in this switch and go to the base class.
int CArticPart::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name':
        readName(stream, name);
        return kTagHandled;
    case 'vert': {
        if (vertexCount >= kPartMaxVertices)
            VRK_RAISE_F(gMsgInternalError, "%d vertices exceeds limit of %d", vertexCount + 1, kPartMaxVertices);
        CPartVertex& vertex = Vertex(vertexCount);
        // The slot may hold a vertex from earlier use, so it is reset before reading.
        vertex = CPartVertex();
        vertex.ReadObject(stream, true);
        // Counted after the reading, so a stream that breaks off inside a vertex leaves that
        // vertex out.
        ++vertexCount;
        return kTagHandled;
    }
    case 'poly': {
        if (polygonCount >= kPartMaxPolygons)
            VRK_RAISE_F(gMsgInternalError, "%d faces exceeds limit of %d", polygonCount + 1, kPartMaxPolygons);
        CPartPolygon& polygon = Polygon(polygonCount);
        // The flag items are written only when set, so they start clear.
        polygon = CPartPolygon();
        // Cleared by hand, so that a missing 'zbuf' means 0 whatever value a new polygon starts
        // with.
        polygon.depthTested = 0;
        polygon.ReadObject(stream, true);
        // Counted only when the geometry code can take it, even if the
        // stream breaks off before the part's end.
        if (polygon.n < 3)
            VRK_RAISE_F(gMsgInternalError, "CArticPart::EndRead - part (%s), face %d has %d corners", name,
                polygonCount, static_cast<int>(polygon.n));
        // The bound is the part's vertex limit and not vertexCount, since more vertices may still
        // follow in the stream. EndRead tests against the final count.
        for (int c = 0; c < polygon.n; ++c)
            if (polygon.index[c] < 0 || polygon.index[c] >= kPartMaxVertices)
                VRK_RAISE_F(gMsgInternalError, "CArticPart::EndRead - part (%s), face %d refers to vertex %d of %d",
                    name, polygonCount, static_cast<int>(polygon.index[c]), static_cast<int>(vertexCount));
        ++polygonCount;
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CArticPart::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('name', "---- model name ----");
    stream.WriteString(VRKStr(name));
    stream.WriteTag('vrtc', "---- vertex count ----");
    stream.WriteInt(vertexCount);
    stream.WriteTag('facc', "---- face count ----");
    stream.WriteInt(polygonCount);
    for (int i = 0; i < vertexCount; ++i) {
        stream.WriteTag('vert', "---- vertex ----");
        Vertex(i).WriteObject(stream);
    }
    for (int f = 0; f < polygonCount; ++f) {
        stream.WriteTag('poly', "---- polygon ----");
        Polygon(f).WriteObject(stream);
    }
}

int CArticPart::EndRead()
{
    // Planes need three corners on vertices that were read. A refused part
    // keeps the faces before the bad one, so that it never holds a face the
    // geometry code cannot take.
    for (int f = 0; f < polygonCount; ++f) {
        const CPartPolygon& polygon = Polygon(f);
        const int32_t corners = polygon.n;
        if (corners < 3) {
            // The cut has to come before the raise, which ends the function: a bad face 5 leaves
            // faces 0 to 4.
            polygonCount = f;
            VRK_RAISE_F(gMsgInternalError, "CArticPart::EndRead - part (%s), face %d has %d corners", name, f,
                static_cast<int>(corners));
        }
        for (int c = 0; c < corners; ++c) {
            const int32_t vertex = polygon.index[c];
            if (vertex >= 0 && vertex < vertexCount) continue;
            polygonCount = f;
            VRK_RAISE_F(gMsgInternalError, "CArticPart::EndRead - part (%s), face %d refers to vertex %d of %d", name,
                f, static_cast<int>(vertex), static_cast<int>(vertexCount));
        }
    }
    // Comes after the checks, because the planes are computed from the corner vertices. The
    // results take the place of the planes read under 'fnrm' and 'dval'.
    ComputePlanes();
    ComputeIntensities();
    return CStreamableObject::EndRead();
}

// ---------------------------------------------------------------- files

void CArticPart::Save(const char* fileName)
{
    // The extension runs from the first dot, so "wing.v2.mdl" has the extension ".v2.mdl" and is
    // saved as tagged text. A null name raises like a name without a dot.
    const char* extension = fileName ? std::strchr(fileName, '.') : nullptr;
    if (!extension) VRK_RAISE("Filename needs extension", gMsgInternalError);
    if (platform::equalIgnoringCase(extension, ".mdl")) {
        SaveMdl(fileName);
        return;
    }
    if (platform::equalIgnoringCase(extension, ".bin")) {
        WriteBin(fileName, 0);
        return;
    }
    // A refused name does not reach the writer and raises the same message as a failed write.
    if (!platform::isConfinedName(fileName) ||
        !writeObjectFile(kModelsFolder, fileName, *this, STag('part'), false, kTextStream)) {
        VRKStr text("Could not save file .\\models\\<<1>>");
        text.substitute(fileName);
        VRK_RAISE(text.getText(), gMsgInternalError);
    }
}

int CArticPart::WriteBin(const char* fileName, int32_t b)
{
    // Sorting brings equal textures together, so mrglBytes writes fewer texture records: the order
    // A, B, A needs three, A, A, B needs two. The part itself is sorted, so polygon numbers kept
    // from before may name other polygons.
    SortByTexture();
    const std::string bytes = mrglBytes(*this, b, EBinKind::Model);
    // A refused name or a failed write gives 0, while a polygon without a kind has already raised
    // at this point.
    if (!fileName || !platform::isConfinedName(fileName)) return 0;
    return writeFolderFile(kModelsFolder, fileName, bytes) ? 1 : 0;
}

int CArticPart::WriteShadowBin(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    const size_t dot = name.find('.');
    // The name is cut at its first dot, so "tower.mdl" becomes "tower.bin".
    if (dot != std::string::npos) name.erase(dot);
    name += ".bin";
    SortByTexture();
    const std::string bytes = mrglBytes(*this, 0, EBinKind::Shadow);
    if (!platform::isConfinedName(name)) return 0;
    return writeFolderFile(kModelsFolder, name, bytes) ? 1 : 0;
}

// The file is written by way of the shape model, which loses its former contents. The part is then
// read back from it, so it ends up with recomputed planes and smooth shading.
void CArticPart::SaveMdl(const char* fileName)
{
    ExportToShapeEditor(0);
    saveMdlFile(fileName);
    ImportFromShapeEditor();
}

CArticPart* CArticPart::CreateFromFile(const char* fileName)
{
    // The pointer owns the part until release, so a raise during the import frees it. The returned
    // part belongs to the caller; null means that the name was null or the file could not be
    // loaded.
    std::unique_ptr<CArticPart> part(new CArticPart);
    if (!fileName || !loadModelFile(fileName)) return nullptr;
    part->ImportFromShapeEditor();
    return part.release();
}

void ConvertRunwayModels()
{
    static const char* const kSources[] = {"rwy1.mdl", "rwy2.mdl", "rwy3.mdl", "rwy4.mdl", "rwy5.mdl",
        "rwy6.mdl", "rwy7.mdl", "rwy8.mdl", "rwy9.mdl", "rwy0.mdl", "rwyleft.mdl", "rwyright.mdl", "rwycent.mdl",
        "rwy1b.mdl"};
    // Set once before the loop for the parts made and written in it; the value stays in place
    // after the function returns.
    gDefaultFacetType = 62;
    for (const char* source : kSources) {
        std::unique_ptr<CArticPart> part(CArticPart::CreateFromFile(source));
        // The pairs before stay written; a missing source is named.
        if (!part) VRK_RAISE_F(gMsgUnexpectedError, "ConvertRunwayModels - Could not load %s", source);
        std::string target(source);
        // The listed names all have a dot, which this needs, since replace throws when it is told
        // to start at npos. "rwy1b.mdl" becomes "rwy1b.bin".
        target.replace(target.find('.'), std::string::npos, ".bin");
        part->WriteBin(target.c_str(), 0);
    }
}
