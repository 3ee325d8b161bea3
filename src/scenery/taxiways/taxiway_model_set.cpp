// The taxiway model set: its tiles, the ".tms" file (a binary tagged stream
// "mset"), the encoders of the tile display lists and light data, and the
// build from a polygon set and a light list. The lists are made in memory:
// the same encoders write the models files the editor exports.
#include "scenery/taxiways/taxiway_model_set.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "render/mrgl/mrgl.h"
#include "scenery/polygons/whole_file.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_polygon.h"

STaxiwayBuildHooks gTaxiwayBuildHooks;
STaxiwayShapeTools gTaxiwayShapeTools;

namespace {

constexpr int32_t kFacetHeader = 6;
// Words per record as encodeTaxiwayLights writes them: type, kind, x and z for a single light,
// plus the second point's x and z and the spacing for a run. The tile reader steps by these
// numbers, so change both together.
constexpr int32_t kSingleWords = 4;
constexpr int32_t kRunWords = 7;
// A cell of this level is one tile of the 8 x 8 grid.
constexpr int kTileLevel = 3;
// Vertices of a tile's polygons closer than this are welded before the split.
constexpr float kWeldDistance = 0.1f;

// Carries the float's bit pattern, not its value, so nothing is rounded: 1.0f becomes 0x3F800000.
int32_t floatWord(float value)
{
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Feet to units of 1/256 ft, cut toward zero: 1.5 gives 384 and -0.005 gives -1. The limits are
// tested before the cast, which is undefined out of range; the first test is negated so that a NaN
// also ends there, as INT32_MIN.
int32_t engineUnits(double feet)
{
    const double units = std::trunc(feet * 256.0);
    if (!(units > -2147483648.0)) return INT32_MIN;
    if (units > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(units);
}

// Words of one light record of the type; 0 for a type no record has.
int32_t lightRecordWords(int32_t type)
{
    if (type == kTaxiwayLightSingle) return kSingleWords;
    if (type == kTaxiwayLightRun) return kRunWords;
    return 0;
}

bool reservedDeviceName(const std::string& name)
{
    return name == "CON" || name == "COM" || name == "LPT" || name == "PRN";
}

}  // namespace

// ---- encoders ----

TaxiwayWords encodeTaxiwayDisplayList(const CTaxiwayPolygonSet& set)
{
    // ReadDisplayList insists on this layout: magnification first, one vertex list, then facets
    // naming corners by index into it, then the return word. Heights are written as 0. A set of
    // one polygon with four vertices takes 5 + 4 * 3 + 6 + 4 + 1 = 28 words.
    TaxiwayWords words {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, set.GetVertexCount()};
    for (int32_t i = 0; i < set.GetVertexCount(); ++i) {
        const SComplexVertex* v = set.GetVertex(i);
        words.insert(words.end(), {engineUnits(v->x), 0, engineUnits(v->z)});
    }
    for (int32_t p = 0; p < set.GetPolygonCount(); ++p) {
        const CComplexPolygon* polygon = set.GetPolygon(p);
        const int32_t k = polygon->GetVertexCount();
        words.insert(words.end(), {MRGL_FACET, k, 0, 65535, 0, 0});
        // Corners from the last of the positively turning outline: a polygon
        // turning the other way is written from its first.
        const bool positive = polygon->GetOrientation() >= 0;
        // Makes the facets turn the same way: with k = 4 a positive outline gives corners 3, 2, 1,
        // 0 and a negative one 0, 1, 2, 3.
        for (int32_t i = 0; i < k; ++i) {
            const int32_t corner = positive ? k - 1 - i : i;
            const int32_t index = set.GetVertexIndex(polygon->GetVertex(corner));
            if (index < 0 || index >= set.GetVertexCount())
                VRK_RAISE("vertexPoolIndex >= 0 && vertexPoolIndex < vertexPoolCount", gMsgInternalError);
            words.push_back(index);
        }
    }
    words.push_back(MRGL_RETURN);
    return words;
}

TaxiwayWords encodeTaxiwayLights(const CTaxiwayLightList& lights)
{
    // Colour and height are not stored, only the kind and the plane position in single precision.
    // The end word is written even for an empty list, so the result is never empty; three single
    // lights and one run give 3 * 4 + 7 + 1 = 20 words.
    TaxiwayWords words;
    for (const CTaxiwayLight& light : lights.GetLights()) {
        const float x1 = static_cast<float>(light.point1.x), z1 = static_cast<float>(light.point1.z);
        if (light.line == 0) {
            words.insert(words.end(), {kTaxiwayLightSingle, light.kind, floatWord(x1), floatWord(z1)});
        } else {
            words.insert(words.end(), {kTaxiwayLightRun, light.kind, floatWord(x1), floatWord(z1),
                                       floatWord(static_cast<float>(light.point2.x)),
                                       floatWord(static_cast<float>(light.point2.z)), floatWord(light.spacing)});
        }
    }
    words.push_back(kTaxiwayLightEnd);
    return words;
}

std::string taxiwayWordBytes(const TaxiwayWords& words)
{
    // Low byte first whatever the machine's own order, so 65536 becomes 00 00 01 00; wordsOf is
    // the reverse. The cast to unsigned makes the shifts of negative words plain bit moves.
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t w = static_cast<uint32_t>(words[i]);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((w >> (8 * b)) & 0xFF);
    }
    return bytes;
}

namespace {

TaxiwayWords wordsOf(const char* bytes, size_t count)
{
    // Up to three bytes after the last full word are ignored; the tile readers refuse such sizes
    // beforehand. The unsigned char step stops a byte of 0x80 or more from spreading its sign over
    // the higher bytes.
    TaxiwayWords words(count / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t w = 0;
        for (int b = 0; b < 4; ++b) w |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i * 4 + b])) << (8 * b);
        words[i] = static_cast<int32_t>(w);
    }
    return words;
}

void writeModelsFile(const char* name, const TaxiwayWords& words)
{
    if (!writeWholeFile("models", name, taxiwayWordBytes(words)))
        VRK_RAISE("Could not open file for writing", gMsgFileWriteError);
}

}  // namespace

void CTaxiwayPolygonSet::WriteModel(const char* name) const
{
    writeModelsFile(name, encodeTaxiwayDisplayList(*this));
}

void CTaxiwayPolygonSet::ExportModel(const char* name) const
{
    // The split runs on a copy, not on this set. The intermediate files have fixed names, so each
    // export overwrites the ones before.
    CTaxiwayPolygonSet whole;
    whole.Assign(*this);
    CTaxiwayPolygonSet convex;
    whole.SplitIntoSmallConvex(convex);
    convex.SaveAsModel("triangles.mdl");
    // Read back from its text, so that what the shape tools get is exactly
    // what the text form holds.
    CTaxiwayPolygonSet reread;
    reread.LoadModel("triangles.mdl");
    reread.SaveAsModel("tmp.mdl");
    if (!gTaxiwayShapeTools.loadModel || !gTaxiwayShapeTools.loadModel("tmp.mdl"))
        VRK_RAISE("Could not load resulting taxiway mdl (tmp.mdl)", gMsgInternalError);
    if (gTaxiwayShapeTools.saveText) gTaxiwayShapeTools.saveText("tmp2.mdl");
    // writeBinary gets only a target name, so it depends on the model loadModel took in above;
    // keep that order.
    const std::string binary = std::string(name) + ".bin";
    if (!gTaxiwayShapeTools.writeBinary || !gTaxiwayShapeTools.writeBinary(binary.c_str()))
        VRK_RAISE("Could not open file for writing", gMsgFileWriteError);
}

void CTaxiwayLightList::Write(const char* name) const { writeModelsFile(name, encodeTaxiwayLights(*this)); }

TaxiwayWords readModelsFile(const char* name)
{
    std::string bytes;
    if (!kegReadWholeFile("models", name, bytes)) VRK_RAISE("fp != NULL", gMsgInternalError);
    return wordsOf(bytes.data(), bytes.size());
}

TaxiwayWords copyLightRecords(const TaxiwayWords& records) { return records; }

void registerTaxiwayArt(StringList& files) { addArtFiles("taxicmnt.raw", files); }

// ---- tile ----

int CTaxiwayTile::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'indx') {
        stream.ReadInt(x);
        stream.ReadInt(z);
        return kTagHandled;
    }
    if (tag == 'pave') {
        pavement = ReadDisplayList(stream, "pavement");
        return kTagHandled;
    }
    if (tag == 'edmk') {
        edgeMarkings = ReadDisplayList(stream, "edge marking");
        return kTagHandled;
    }
    if (tag == 'cntr') {
        centerlines = ReadDisplayList(stream, "centerline");
        return kTagHandled;
    }
    if (tag == 'lite') {
        int32_t size = -1;
        stream.ReadInt(size);
        const auto bad = [this](const char* what) {
            // RaiseBadContent does not return; it names the file being loaded. A tile read without
            // a set has no reader and raises the bare text.
            if (reader) reader->RaiseBadContent(what);
            VRK_RAISE(what, gMsgInternalError);
        };
        // Tested before the buffer is made, so a damaged size cannot ask for more than the stream
        // still holds. The least is 4 bytes, the end record alone, and the upper limit is the one
        // WriteTags keeps, so light data that was saved can be loaded.
        if (size < 4 || size >= kMaxTileLightBytes || size % 4 != 0 ||
            size > stream.GetLength() - stream.GetPosition())
            bad("taxiway light data of a bad size");
        std::string bytes(static_cast<size_t>(size), '\0');
        int32_t got = size;
        stream.ReadBytes(bytes.data(), got);
        if (got != size) bad("taxiway light data cut short");
        TaxiwayWords words = wordsOf(bytes.data(), bytes.size());
        size_t at = 0;
        // Steps from record to record by length. {single, kind, x, z, end} stops at 4, and 4 + 1
        // is the word count; with the end missing or a record cut short, at runs to or past the
        // size and the test after the loop fails. An unknown type has length 0 and must raise, or
        // the loop would never move on.
        while (at < words.size() && words[at] != kTaxiwayLightEnd) {
            const int32_t recordWords = lightRecordWords(words[at]);
            if (recordWords == 0)
                VRK_RAISE("Need a new case in CTaxiwayTile::MassageModel", gMsgUnexpectedError);
            at += static_cast<size_t>(recordWords);
        }
        if (at + 1 != words.size()) bad("taxiway light data not closed by its end record");
        lights = std::move(words);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

TaxiwayWords CTaxiwayTile::ReadDisplayList(CStream& stream, const char* what)
{
    int32_t size = -1;
    stream.ReadInt(size);
    char text[96];
    const auto bad = [&](const char* problem) {
        std::snprintf(text, sizeof text, "taxiway %s list %s", what, problem);
        if (reader) reader->RaiseBadContent(text);
        VRK_RAISE(text, gMsgInternalError);
    };
    if (size < 8 || size % 4 != 0 || size > stream.GetLength() - stream.GetPosition()) bad("of a bad size");
    std::string bytes(static_cast<size_t>(size), '\0');
    int32_t got = size;
    stream.ReadBytes(bytes.data(), got);
    if (got != size) bad("cut short");
    TaxiwayWords words = wordsOf(bytes.data(), bytes.size());
    std::string reason;
    // The walk below has no bounds tests of its own and needs this check to have passed for its
    // record lengths and closing return word. The reason is cut to 60 characters to fit the
    // message into text.
    if (!validateMrgl(words.data(), bytes.size(), reason)) bad(("refused: " + reason).substr(0, 60).c_str());
    if (words[0] != MRGL_MAGNIFY) bad("does not start with its magnification");
    // Only what the tile draws: the magnification, one vertex list before
    // the facets, and facets whose corners lie in it.
    int32_t vertices = -1;
    for (size_t at = 0; words[at] != MRGL_RETURN;) {
        const int32_t type = words[at];
        // A second vertex list, one whose word after the type is not 0, or a facet ahead of the
        // list matches neither branch and falls through to the refusal. A facet's corner indices
        // start at its seventh word, after the six the encoder writes first.
        if (type == MRGL_VLIST && vertices < 0 && words[at + 1] == 0) {
            vertices = words[at + 2];
        } else if (type == MRGL_FACET && vertices >= 0) {
            for (int32_t i = 0; i < words[at + 1]; ++i)
                if (words[at + 6 + static_cast<size_t>(i)] >= vertices) bad("names a corner outside its vertex list");
        } else if (type != MRGL_MAGNIFY) {
            bad("holds a record a taxiway tile does not draw");
        }
        at += static_cast<size_t>(MRGLSize(&words[at]) / 4);
    }
    return words;
}

void CTaxiwayTile::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('indx', "");
    stream.WriteInt(x);
    stream.WriteInt(z);
    // An empty list writes no tag, and a tag that never comes leaves a fresh tile's list empty on
    // reading. The byte count goes before the bytes, as the readers expect.
    const auto writeList = [&stream](STag tag, const TaxiwayWords& words) {
        if (words.empty()) return;
        const std::string bytes = taxiwayWordBytes(words);
        stream.WriteTag(tag, "");
        stream.WriteInt(static_cast<int32_t>(bytes.size()));
        stream.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    };
    writeList('pave', pavement);
    writeList('edmk', edgeMarkings);
    writeList('cntr', centerlines);
    if (!lights.empty() && static_cast<int32_t>(lights.size() * 4) >= kMaxTileLightBytes)
        VRK_RAISE("size > 0 && size < 100 * 1024", gMsgInternalError);
    writeList('lite', lights);
}

void CTaxiwayTile::CopyFrom(const CTaxiwayTile& other)
{
    pavement = other.pavement;
    edgeMarkings = other.edgeMarkings;
    centerlines = other.centerlines;
    lights = copyLightRecords(other.lights);
    x = other.x;
    z = other.z;
    fog = other.fog;
}

std::unique_ptr<CTaxiwayTile> CTaxiwayTile::Clone() const
{
    auto tile = std::make_unique<CTaxiwayTile>();
    tile->CopyFrom(*this);
    return tile;
}

// ---- set: tags and files ----

CTaxiwayModelSet::~CTaxiwayModelSet() = default;

void CTaxiwayModelSet::Clear()
{
    // Origin, feetPerTile and lowerLeft keep their values until Build or a read sets them.
    for (auto& column : grid)
        for (auto& tile : column) tile.reset();
    loaded = 0;
    tilesX = tilesZ = 0;
    surfaceVisible = {};
    lightsVisible = {};
}

CTaxiwayTile* CTaxiwayModelSet::GetTile(int32_t tx, int32_t tz) const
{
    if (tx < 0 || tz < 0 || tx >= kMaxTilesXZ || tz >= kMaxTilesXZ) return nullptr;
    return grid[tx][tz].get();
}

void CTaxiwayModelSet::SetTile(std::unique_ptr<CTaxiwayTile> tile)
{
    if (!tile || tile->x < 0 || tile->z < 0 || tile->x >= kMaxTilesXZ || tile->z >= kMaxTilesXZ)
        VRK_RAISE("tile->x >= 0 && tile->x < MAX_TILES_XZ", gMsgInternalError);
    // From here on the tile no longer refers to the set that read it. Its own x and z choose the
    // place, and a tile already there is destroyed, so a caller that minds must look first, as
    // ReadTag does.
    tile->reader = nullptr;
    grid[tile->x][tile->z] = std::move(tile);
}

int32_t CTaxiwayModelSet::GetTileCount() const
{
    int32_t count = 0;
    for (const auto& column : grid)
        for (const auto& tile : column) count += tile ? 1 : 0;
    return count;
}

void CTaxiwayModelSet::RaiseBadContent(const char* what) const
{
    VRK_RAISE_F(gMsgInternalError, "CTaxiwayModelSet::Load - %s : %s", what,
                mSourceName.empty() ? "(stream)" : mSourceName.c_str());
}

int CTaxiwayModelSet::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'orgn') {
        stream.ReadPosition(origin);
        return kTagHandled;
    }
    if (tag == 'tlxz') {
        stream.ReadInt(tilesX);
        stream.ReadInt(tilesZ);
        if (tilesX < 0 || tilesZ < 0 || tilesX > kMaxTilesXZ || tilesZ > kMaxTilesXZ)
            RaiseBadContent("tile counts outside 0..8");
        return kTagHandled;
    }
    if (tag == 'feet') {
        stream.ReadFloat(feetPerTile);
        return kTagHandled;
    }
    if (tag == 'lowl') {
        stream.ReadVector(lowerLeft);
        return kTagHandled;
    }
    if (tag == 'tile') {
        auto tile = std::make_unique<CTaxiwayTile>();
        // Set before the read, so that the tile's own errors name the file. The index starts at -1
        // so that a tile without an 'indx' tag fails the range test instead of landing at 0,0.
        tile->reader = this;
        tile->x = tile->z = -1;
        tile->ReadObject(stream, true);
        if (tile->x < 0 || tile->x >= kMaxTilesXZ || tile->z < 0 || tile->z >= kMaxTilesXZ)
            RaiseBadContent("a tile index outside 0..7");
        // SetTile would replace the first tile silently. Load clears the grid beforehand, so there
        // a clash can only come from the file itself.
        if (grid[tile->x][tile->z]) RaiseBadContent("two tiles at one index");
        SetTile(std::move(tile));
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

int CTaxiwayModelSet::EndRead()
{
    // Left to the end because 'feet' may come after the tiles. A set without tiles passes with any
    // value; TileIndex divides by this number.
    if (GetTileCount() > 0 && !(std::isfinite(feetPerTile) && feetPerTile > 0.0f))
        RaiseBadContent("feet per tile not above 0");
    return CStreamableObject::EndRead();
}

void CTaxiwayModelSet::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('orgn', "---- lat/lon origin ----");
    stream.WritePosition(origin);
    stream.WriteTag('tlxz', "---- tiles xz ----");
    stream.WriteInt(tilesX);
    stream.WriteInt(tilesZ);
    stream.WriteTag('feet', "---- feet per tile ----");
    stream.WriteFloat(feetPerTile);
    stream.WriteTag('lowl', "---- lower left ----");
    stream.WriteVector(lowerLeft);
    for (auto& column : grid)
        for (auto& tile : column) {
            if (!tile) continue;
            stream.WriteTag('tile', "---- taxiway tile ----");
            tile->WriteObject(stream);
        }
}

std::string CTaxiwayModelSet::FileName(const char* name)
{
    std::string base = name ? name : "";
    // Only a dot in the last path part starts an extension: maps.v2\apron becomes
    // MAPS.V2\APRON.tms. Upper case comes before the device test, which compares whole upper-case
    // names, so con.txt becomes CON_.tms.
    const size_t dot = base.rfind('.');
    const size_t slash = base.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (reservedDeviceName(base)) base += '_';
    return base + ".tms";
}

bool CTaxiwayModelSet::Exists(const char* name) const
{
    FILE* file = kegOpen("data", FileName(name).c_str(), "rb");
    if (!file) return false;
    kegClose(file);
    return true;
}

void CTaxiwayModelSet::Load(const char* name)
{
    // A missing file is no error: the set is left without tiles and loaded is 1 all the same, so
    // loaded tells that a load ran, not that it found anything.
    Clear();
    const std::string file = FileName(name);
    std::string bytes;
    if (kegReadWholeFile("data", file.c_str(), bytes)) {
        CSourceNameScope scope(mSourceName, ".\\data\\" + file);
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('mset'), false, kBinaryStream);
        try {
            ReadObject(stream, true);
        } catch (...) {
            // Tiles read before the failure are dropped, so no half-filled grid remains. Clear
            // also resets loaded, so it must come before the line that sets it.
            Clear();
            loaded = 1;
            throw;
        }
    }
    loaded = 1;
}

void CTaxiwayModelSet::Save(const char* name)
{
    const std::string file = FileName(name);
    if (!writeObjectFile("data", file.c_str(), *this, STag('mset'), false, kBinaryStream))
        VRK_RAISE_F(gMsgInternalError, "Could not save file .\\data\\%s", file.c_str());
}

// ---- geometry ----

void CTaxiwayModelSet::TileIndex(double px, double pz, int32_t& tx, int32_t& tz) const
{
    const double feet = feetPerTile;
    const auto index = [feet](double offset) {
        // An offset of 1250 ft with 500 ft tiles gives 2. A NaN, an infinity from a zero tile size
        // or a huge quotient becomes -1 before the cast could overflow, and GetTile answers that
        // with null. Indices past the grid are returned as they are.
        const double t = std::trunc(offset / feet);
        if (!(t > -1.0e9 && t < 1.0e9)) return -1;
        return static_cast<int32_t>(t);
    };
    tx = index(px - lowerLeft.x);
    tz = index(pz - lowerLeft.z);
}

void CTaxiwayModelSet::GetExtent(SVector& lower, SVector& upper) const
{
    if (tilesX != 0 && tilesZ != 0) {
        lower = lowerLeft;
        upper = SVector(lowerLeft.x + tilesX * feetPerTile, 0.0, lowerLeft.z + tilesZ * feetPerTile);
    } else {
        lower = SVector();
        upper = SVector();
    }
}

// ---- build ----

void CTaxiwayModelSet::Build(const CTaxiwayPolygonSet& set, const SVector& lower, const SVector& upper)
{
    Clear();
    // The grid is square, so the longer side sets its size and the grid reaches beyond upper on
    // the shorter one: 6000 by 4000 ft gives an extent of 6000 and tiles of 750 ft, with the
    // lower-left corner kept.
    const double extent = std::max(upper.x - lower.x, upper.z - lower.z);
    tilesX = tilesZ = kMaxTilesXZ;
    feetPerTile = static_cast<float>(extent / kMaxTilesXZ);
    lowerLeft = lower;
    origin = set.origin;
    BuildCell(set, lower, SVector(lower.x + extent, 0.0, lower.z + extent), 0, 0, extent, 0);
}

void CTaxiwayModelSet::BuildCell(const CTaxiwayPolygonSet& cell, const SVector& lower, const SVector& upper,
                                 int32_t tx, int32_t tz, double size, int level)
{
    // Called for empty cells too, before they are given up; a cell without polygons leaves its
    // whole square of the grid without tiles.
    if (gTaxiwayBuildHooks.outlineCell) gTaxiwayBuildHooks.outlineCell(lower, upper);
    if (cell.GetPolygonCount() == 0) return;
    if (level < kTileLevel) {
        // Each level clips only what its parent cell still holds and doubles the index. Three
        // halvings give 8 by 8: quadrants (1,0), (1,1) and (0,1) in turn lead to indices (1,0),
        // (3,1) and (6,3).
        const double half = size / 2.0;
        // Lower left, lower right, upper right, upper left.
        static constexpr int kQuadrant[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& q : kQuadrant) {
            const SVector qLower(lower.x + q[0] * half, 0.0, lower.z + q[1] * half);
            const SVector qUpper(qLower.x + half, 0.0, qLower.z + half);
            CTaxiwayPolygonSet part;
            part.origin = cell.origin;
            cell.ClipToRectangle(qLower, qUpper, part);
            BuildCell(part, qLower, qUpper, 2 * tx + q[0], 2 * tz + q[1], half, level + 1);
        }
        return;
    }
    CTaxiwayPolygonSet welded;
    welded.Assign(cell);
    welded.ReduceVertices(kWeldDistance);
    CTaxiwayPolygonSet convex;
    try {
        welded.SplitIntoSmallConvex(convex);
    } catch (const VRK_WinException& error) {
        // Show the polygon that failed and let the user see it before the
        // build stops.
        if (gTaxiwayBuildHooks.showFailedPolygon && welded.GetPolygonCount() > 0)
            gTaxiwayBuildHooks.showFailedPolygon(*welded.GetPolygon(welded.GetPolygonCount() - 1));
        VRK_RAISE(error.getMessage(), gMsgInternalError);
    }
    auto tile = std::make_unique<CTaxiwayTile>();
    tile->x = tx;
    tile->z = tz;
    const struct {
        int32_t kind;
        TaxiwayWords CTaxiwayTile::*list;
    } kKinds[] = {{kTaxiwayPavement, &CTaxiwayTile::pavement},
                  {kTaxiwayEdgeMarking, &CTaxiwayTile::edgeMarkings},
                  {kTaxiwayCentreline, &CTaxiwayTile::centerlines}};
    // A kind without polygons leaves its list empty, which WriteTags then leaves out. The member
    // pointer ties each kind to its list, so a new kind needs a row in this table besides its tag.
    for (const auto& kind : kKinds) {
        CTaxiwayPolygonSet selection;
        convex.SelectKind(kind.kind, selection);
        if (selection.GetPolygonCount() > 0) (*tile).*(kind.list) = encodeTaxiwayDisplayList(selection);
    }
    SetTile(tile->Clone());
}

void CTaxiwayLightList::BuildTileLights(CTaxiwayModelSet& set, const SVector& lower) const
{
    // Run this after Build, which replaces the tiles and starts them without lights. lower must be
    // the corner the tiles were built from, or the squares and the tiles do not match.
    const double feet = set.feetPerTile;
    for (int32_t i = 0; i < set.tilesX; ++i)
        for (int32_t j = 0; j < set.tilesZ; ++j) {
            const SVector min(lower.x + i * feet, 0.0, lower.z + j * feet);
            const SVector max(min.x + feet, 0.0, min.z + feet);
            CTaxiwayLightList cut;
            ClipTo(min, max, cut);
            CTaxiwayTile* tile = set.GetTile(i, j);
            if (cut.GetCount() == 0 || !tile) continue;
            TaxiwayWords words = encodeTaxiwayLights(cut);
            // Same bound as in the reader and WriteTags. At 100 KB it allows 6399 single lights:
            // 6399 * 16 + 4 = 102388 bytes, while one more gives 102404.
            if (static_cast<int32_t>(words.size() * 4) >= kMaxTileLightBytes)
                VRK_RAISE_F(gMsgInternalError, "Too many lights in taxiway tile %d,%d", i, j);
            tile->lights = std::move(words);
        }
}
