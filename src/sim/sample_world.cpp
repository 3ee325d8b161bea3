#include "sim/sample_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "platform/path.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/ground/shoreline.h"
#include "scenery/objects/antenna.h"
#include "scenery/objects/model_object.h"
#include "scenery/polygons/whole_file.h"
#include "scenery/overlays/road_overlay.h"
#include "scenery/objects/scenery_area_file.h"
#include "sim/body/simulated_object.h"
#include "sim/sample_aircraft.h"
#include "sim/sample_flight_plan.h"
#include "sim/sample_airport.h"
#include "sim/sample_chart.h"
#include "sim/sample_magnetic_model.h"
#include "sim/sample_sky.h"
#include "sim/situation.h"

namespace fs = std::filesystem;

namespace {

// The point: the bay south of San Francisco, 37.6 N 122.3 W.
constexpr double kPointLatitude = 37.6 * 3600.0;
constexpr double kPointLongitude = (360.0 - 122.3) * 3600.0;
// Feet above the ground the viewer starts at: low enough to read the
// figures of the runway ahead.
constexpr double kViewerAltitude = 150.0;
// The sample box stands this far north of the viewer and this far east,
// feet, at the viewer's height: right of the runway, which it would
// otherwise hide the far end of.
constexpr double kBoxDistance = 600.0;
constexpr double kBoxEast = 200.0;
// The articulated boxes stand this far east of the box.
constexpr double kBoxesApart = 150.0;

// A lit radio mast west of the runway, feet east and north of the point,
// and its height.
constexpr double kTowerEast = -550.0;
constexpr double kTowerNorth = 1400.0;
constexpr float kTowerHeight = 300.0f;

// Tile-type codes of the sample and the generic textures they stand for.
constexpr int kGrassCode = 30;
constexpr int kFieldCode = 40;

// Appends a little-endian 32-bit word.
void put32(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

// A packed image database (.pck) with blocks of 64 x 64 pixels, only the
// blocks that hold a set pixel stored.
class PackedImageWriter {
public:
    PackedImageWriter(int width, int bytesPerPixel)
        : mWidth(width), mBytesPerPixel(bytesPerPixel), mAcross((width / kBlock + 7) / 8 * 8), mDown(width / kBlock)
    {
    }

    void SetPixel(int x, int y, uint32_t value)
    {
        std::vector<uint8_t>& block = mBlocks[(y / kBlock) * mAcross + x / kBlock];
        block.resize(static_cast<size_t>(kBlock) * kBlock * mBytesPerPixel);
        const size_t at = (static_cast<size_t>(y % kBlock) * kBlock + x % kBlock) * mBytesPerPixel;
        for (int i = 0; i < mBytesPerPixel; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    std::string Bytes() const
    {
        std::string out;
        for (int32_t value : {kShift, kShift, mAcross, mDown, mWidth, mWidth, mBytesPerPixel, 0}) put32(out, value);
        const uint32_t blockBytes = static_cast<uint32_t>(kBlock) * kBlock * mBytesPerPixel;
        uint32_t offset = 0;
        for (int row = 0; row < mDown; ++row) {
            put32(out, static_cast<int32_t>(offset));
            for (const auto& entry : mBlocks)
                if (entry.first / mAcross == row) offset += blockBytes;
        }
        std::string present(static_cast<size_t>(mAcross) * mDown / 8, '\0');
        for (const auto& entry : mBlocks)
            present[entry.first / 8] = static_cast<char>(present[entry.first / 8] | (0x80 >> (entry.first % 8)));
        out += present;
        for (const auto& entry : mBlocks) out.append(entry.second.begin(), entry.second.end());
        return out;
    }

private:
    static constexpr int kShift = 6;
    static constexpr int kBlock = 1 << kShift;

    int mWidth;
    int mBytesPerPixel;
    int mAcross;
    int mDown;
    // By block number, row after row: the order of the file.
    std::map<int, std::vector<uint8_t>> mBlocks;
};


std::string tileRow(int code, int texture)
{
    return "\t<tile>\n\t<bgno>\n\t\t<pixl> --- pixel value in tile type image ---\n\t\t" + std::to_string(code) +
           "\n\t\t<txti> --- texture Index ---\n\t\t" + std::to_string(texture) +
           "\n\t\t<tilc> --- number of tiles of this type ---\n\t\t1\n\t<endo>\n";
}

// Ground tiles (x, z) of the point's half tile and a margin of one half tile
// around it, each given to `visit` with its database pixel (x, 16383 - z).
template <class Visit> void forEachNearbyTile(Visit visit)
{
    const SPosition point = sampleWorldPoint();
    const int firstX = CGlobe::GetHalfTileX(point) * 32 - 32;
    const int firstZ = CGlobe::GetHalfTileZ(point) * 32 - 32;
    for (int x = firstX; x < firstX + 96; ++x)
        for (int z = firstZ; z < firstZ + 96; ++z) visit(x & 16383, z, x & 16383, 16383 - z);
}

// Gentle hills in metres, rising to the north-west, and flat ground around
// the airport.
uint32_t sampleElevation(int x, int z)
{
    SPosition corner;
    CGlobe::GetGroundTileCornerFlat(corner, x, z);
    if (isNearSampleAirport(corner)) return kSampleAirportGroundMetres;
    const double hills = 60.0 + 35.0 * std::sin(x * 0.35) * std::cos(z * 0.27) + 2.0 * ((z & 63) - (x & 63));
    return static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::max(hills, 2.0)))));
}

void writeDatabases()
{
    std::string table = "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n";
    table += tileRow(kGrassCode, 3) + tileRow(kFieldCode, 10) + "<endo>\n";
    if (!writeSampleFile("data\\gentiles.txt", table)) VRK_RAISE("Cannot write data\\gentiles.txt", gMsgFileWriteError);

    PackedImageWriter types(16384, 1);
    PackedImageWriter heights(16384, 2);
    forEachNearbyTile([&](int x, int z, int px, int py) {
        // Fields in a band across the middle, grass around them.
        types.SetPixel(px, py, ((x + 2 * z) / 5) % 4 == 0 ? kFieldCode : kGrassCode);
        heights.SetPixel(px, py, sampleElevation(x, z));
    });
    if (!writeSampleFile("data\\tileType.pck", types.Bytes()))
        VRK_RAISE("Cannot write data\\tileType.pck", gMsgFileWriteError);
    if (!writeSampleFile("data\\alt.pck", heights.Bytes()))
        VRK_RAISE("Cannot write data\\alt.pck", gMsgFileWriteError);
}

// A 64 x 64 texture of two colours in squares of `cells` texels, with its
// palette (ART\\name and ART\\<base>.act).
void writeTexture(const std::string& name, int cells, const uint8_t a[3], const uint8_t b[3])
{
    std::string texels(64 * 64, '\0');
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texels[static_cast<size_t>(y * 64 + x)] = ((x / cells + y / cells) % 2) ? 2 : 1;
    std::string palette(768, '\0');
    for (int c = 0; c < 3; ++c) {
        palette[static_cast<size_t>(3 + c)] = static_cast<char>(a[c]);
        palette[static_cast<size_t>(6 + c)] = static_cast<char>(b[c]);
    }
    const std::string base = name.substr(0, name.find('.'));
    if (!writeSampleFile(("art\\" + name).c_str(), texels) || !writeSampleFile(("art\\" + base + ".act").c_str(), palette))
        VRK_RAISE("Cannot write a sample texture", gMsgFileWriteError);
}

// The generic textures of the tile-type table: every mix of grass (3) and
// fields (a) at a tile's three corners, and the default green.
void writeTextures()
{
    const uint8_t grass[3] = {70, 140, 60};
    const uint8_t darkGrass[3] = {55, 115, 50};
    const uint8_t field[3] = {190, 170, 90};
    const uint8_t darkField[3] = {160, 140, 70};
    for (int mix = 0; mix < 8; ++mix) {
        std::string name;
        for (int corner = 0; corner < 3; ++corner) name += (mix >> corner) & 1 ? 'a' : '3';
        name += "s1.raw";
        const bool fields = name[0] == 'a';
        writeTexture(name, 8, fields ? field : grass, fields ? darkField : darkGrass);
    }
    writeTexture("tilegrn.raw", 16, grass, darkGrass);
}

// The art of the runways: surfaces in checks of two greys, the paint, lights
// and indicator boxes in one colour each.
void writeRunwayTextures()
{
    const struct {
        const char* name;
        uint8_t a[3];
        uint8_t b[3];
    } textures[] = {{"rivertex.raw", {40, 80, 170}, {50, 95, 190}}, {"runcmnt.raw", {150, 150, 146}, {165, 165, 160}}, {"runasph.raw", {62, 62, 66}, {72, 72, 76}},
                    {"rundirt.raw", {120, 95, 60}, {130, 105, 70}},    {"runturf.raw", {60, 120, 50}, {70, 130, 60}},
                    {"runsand.raw", {200, 185, 140}, {210, 195, 150}}, {"apacgry4.raw", {90, 90, 90}, {100, 100, 100}},
                    {"white.raw", {250, 250, 250}, {250, 250, 250}},   {"redlite.raw", {255, 40, 30}, {255, 40, 30}},
                    {"grnlite.raw", {40, 255, 60}, {40, 255, 60}},     {"blulite.raw", {60, 80, 255}, {60, 80, 255}},
                    {"vasibox.raw", {90, 90, 90}, {90, 90, 90}},       {"solidred.raw", {255, 0, 0}, {255, 0, 0}},
                    {"solidwht.raw", {255, 255, 255}, {255, 255, 255}}};
    for (const auto& texture : textures) writeTexture(texture.name, 8, texture.a, texture.b);
}

// The globe builds the point's half tile from the databases and writes its
// files; the ground elevation at the point in feet.
double writeHalfTile()
{
    CGlobe globe;
    globe.SetFlags(CGlobe::kPageHalfTiles | CGlobe::kReadElevations);
    const SPosition point = sampleWorldPoint();
    globe.SetViewerPosition(point);
    globe.SaveHalfTile(CGlobe::GetHalfTileX(point), CGlobe::GetHalfTileZ(point));
    return globe.GetElevation(point);
}

// The faces of a box: four of the corners of `boxModelHead`, counter-clockwise
// seen from outside, then the outward normal.
constexpr int32_t kBoxFaces[6][7] = {{1, 2, 6, 5, 1, 0, 0}, {0, 4, 7, 3, -1, 0, 0}, {3, 7, 6, 2, 0, 1, 0},
                                     {0, 1, 5, 4, 0, -1, 0}, {4, 5, 6, 7, 0, 0, 1}, {0, 3, 2, 1, 0, 0, -1}};

// The start of a box model centred on its origin, half sizes in 1/256 ft:
// its magnification and its eight corners.
std::string boxModelHead(const int32_t half[3])
{
    constexpr int32_t kMagnify = 20, kVertices = 2;
    const int32_t x = half[0], y = half[1], z = half[2];
    const int32_t corners[8][3] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                                   {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
    std::string out;
    put32(out, kMagnify);
    put32(out, 65536);
    put32(out, kVertices);
    put32(out, 0);
    put32(out, 8);
    for (const auto& corner : corners)
        for (int32_t value : corner) put32(out, value);
    return out;
}

// A facet's kind, its four corners and its plane: the normal x 65535 and the
// plane's distance from the origin, normal . corner.
void putBoxFacetHead(std::string& out, int32_t kind, int face, const int32_t half[3])
{
    put32(out, kind);
    put32(out, 4);
    int32_t distance = 0;
    for (int axis = 0; axis < 3; ++axis) {
        put32(out, kBoxFaces[face][4 + axis] * 65535);
        if (kBoxFaces[face][4 + axis]) distance = half[axis];
    }
    put32(out, 65535 * distance);
}

// Half sizes in feet as the model's units, 1/256 ft.
std::array<int32_t, 3> halfSizes(double halfX, double halfY, double halfZ)
{
    return {static_cast<int32_t>(halfX * 256), static_cast<int32_t>(halfY * 256), static_cast<int32_t>(halfZ * 256)};
}

// Writes models\<name>.
void writeModelFile(const char* name, const std::string& bytes)
{
    const std::string path = std::string("models\\") + name;
    if (!writeSampleFile(path.c_str(), bytes)) VRK_RAISE("Cannot write a sample model", gMsgFileWriteError);
}

// A box as an MRGL model, one model colour a face from the first one on,
// centred on its origin; half sizes in feet.
void writeBoxModel(const char* name, double halfX, double halfY, double halfZ, int32_t firstColour)
{
    constexpr int32_t kColour = 10, kFlatFacet = 5, kEnd = 0;
    const auto half = halfSizes(halfX, halfY, halfZ);
    std::string out = boxModelHead(half.data());
    for (int face = 0; face < 6; ++face) {
        put32(out, kColour);
        put32(out, firstColour + face);
        putBoxFacetHead(out, kFlatFacet, face, half.data());
        for (int corner = 0; corner < 4; ++corner) put32(out, kBoxFaces[face][corner]);
    }
    put32(out, kEnd);
    writeModelFile(name, out);
}

// A box as an MRGL model of textured facets, the whole 64 x 64 texture on
// each face. The articulated model stands on it: the model pick looks at
// textured facets only, and the editors that place things on a model need it
// to find the model under the mouse.
void writeTexturedBoxModel(const char* name, double halfX, double halfY, double halfZ, const char* texture)
{
    constexpr int32_t kTexture = 13, kTexturedFacet = 14, kEnd = 0;
    // The texture's corners, 16.16, in the order of a face's corners:
    // texture coordinates run from 0 to 256 across a texture of any size.
    constexpr int32_t kSide = 255 * 65536;
    constexpr int32_t kUV[4][2] = {{0, kSide}, {kSide, kSide}, {kSide, 0}, {0, 0}};
    const auto half = halfSizes(halfX, halfY, halfZ);
    std::string out = boxModelHead(half.data());
    put32(out, kTexture);
    put32(out, 0);
    // The name in 16 bytes, ending in at least one zero.
    std::string textureName = std::string(texture).substr(0, 15);
    textureName.resize(16, '\0');
    out += textureName;
    for (int face = 0; face < 6; ++face) {
        putBoxFacetHead(out, kTexturedFacet, face, half.data());
        for (int corner = 0; corner < 4; ++corner) {
            put32(out, kBoxFaces[face][corner]);
            put32(out, kUV[corner][0]);
            put32(out, kUV[corner][1]);
        }
    }
    put32(out, kEnd);
    writeModelFile(name, out);
}

// The box of the sample situation, 100 ft across, and a few static models
// for the editor's model browser to list and place.
void writeModels()
{
    writeBoxModel("sample.bin", 50.0, 50.0, 50.0, 2);
    writeBoxModel("Hangar.bin", 60.0, 20.0, 40.0, 1);
    writeBoxModel("FuelTank.bin", 10.0, 12.0, 10.0, 3);
    writeBoxModel("Tower.bin", 8.0, 40.0, 8.0, 4);
    writeBoxModel("shed.bin", 10.0, 6.0, 8.0, 5);
}

// An articulated model of two boxes: a root on a textured box as large as
// the sample box and a child on the same model standing on top of it, turned
// a quarter turn about the vertical: models\sample.arm. Written as the text
// of the .arm stream, since the models library that reads and writes trees
// lies above this one.
void writeArticulatedModel()
{
    const uint8_t brick[3] = {200, 110, 50};
    const uint8_t lightBrick[3] = {230, 160, 90};
    writeTexture("artbox.raw", 16, brick, lightBrick);
    writeTexturedBoxModel("artbox.bin", 50.0, 50.0, 50.0, "artbox.raw");
    constexpr int32_t kBoxHeight = 100 * 256;  // 1/256 ft
    const std::string node0 = "<bgno> ========== BEGIN OBJECT ==========\n"
                              "\t<name> ---- model name ----\n\tbase\n"
                              "\t<mdnm> ---- model file name ----\n\tartbox.bin\n"
                              "\t<indx> ---- index  ----\n\t0\n"
                              "\t<prnt> ---- parent index ----\n\t-1\n";
    const std::string node1 = "\t<chld> ---- child articulated model ----\n"
                              "\t<bgno> ========== BEGIN OBJECT ==========\n"
                              "\t\t<name> ---- model name ----\n\t\ttop\n"
                              "\t\t<mdnm> ---- model file name ----\n\t\tartbox.bin\n"
                              "\t\t<indx> ---- index  ----\n\t\t1\n"
                              "\t\t<prnt> ---- parent index ----\n\t\t0\n"
                              "\t\t<cntr> ---- relative pos ----\n\t\t0\n\t\t" +
        std::to_string(kBoxHeight) +
        "\n\t\t0\n"
        "\t\t<angl> ---- relative angles ----\n\t\t0\n\t\t0\n\t\t16384\n"
        "\t<endo> ========== END OBJECT ==========\n";
    std::string text = node0 + node1 + "<endo> ========== END OBJECT ==========\n";
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    if (!writeSampleFile("models\\sample.arm", out)) VRK_RAISE("Cannot write models\\sample.arm", gMsgFileWriteError);
}

// The situation: one viewer, under the user's control, above the point, and
// a box in front of it with the articulated boxes beside it (when the program
// has its models installed); the weather file named, if any.
void writeSituation(double groundFeet, const std::string& weatherFile)
{
    CSituation situation;
    situation.SetDescription("Sample world");
    // Named, not held: the situation's own weather item keeps no
    // observations, so held ones would be gone at its first save.
    if (!weatherFile.empty()) situation.SetObservationFile(weatherFile.c_str());
    auto* viewer = new CModelObject;
    viewer->SetName("viewer");
    viewer->SetGestalt(kGestaltSimulatedObject | kGestaltViewable | kGestaltHasCameras | kGestaltUserVehicle |
                       kGestaltNoGroundSnap);
    SPosition position = sampleWorldPoint();
    position.altitude = groundFeet + kViewerAltitude;
    viewer->SetPosition(position);
    situation.AddWorldObject(viewer);
    auto* box = new CModelObject;
    box->SetName("box");
    // The situation file keeps simulated objects only.
    box->SetGestalt(kGestaltSimulatedObject | kGestaltVisible | kGestaltNoGroundSnap);
    if (box->LoadModel("sample.bin", 0, 0)) {
        box->SetPosition(position.OffsetBy(SVector(kBoxEast, 0.0, kBoxDistance)));
        situation.AddWorldObject(box);
    } else {
        delete box;
    }
    auto* boxes = new CModelObject;
    boxes->SetName("boxes");
    boxes->SetGestalt(kGestaltSimulatedObject | kGestaltVisible | kGestaltNoGroundSnap);
    if (boxes->LoadModel("sample.arm", 0, 0)) {
        boxes->SetPosition(position.OffsetBy(SVector(kBoxEast + kBoxesApart, 0.0, kBoxDistance)));
        situation.AddWorldObject(boxes);
    } else {
        delete boxes;
    }
    situation.SetTime(sampleWorldTime());
    situation.SaveSituationFile("startup");
}

// The editor's start position, system\editor.sav: the edit object at the
// point as "Set Default Editor Position" stores it.
void writeEditorStart(double groundFeet)
{
    CSimulatedObject edit;
    edit.SetType('edit');
    edit.ClearGestalt(kGestaltVisible);
    edit.SetGestalt(kGestaltViewable | kGestaltUserVehicle);
    SPosition position = sampleWorldPoint();
    position.altitude = groundFeet;
    edit.SetPosition(position);
    fs::create_directories(platform::resolvePath("system"));
    CFileStream stream("system", "editor.sav", "wt", 'levl', true, kTextStream);
    if (!stream.IsOpen()) VRK_RAISE("Cannot write system\\editor.sav", gMsgFileWriteError);
    edit.WriteObject(stream, nullptr, nullptr);
    stream.Close();
}

// The world's shoreline in the world map of the ground-type editor and the
// weather map: a coarse outline of the coast around the point, a lake and an
// offshore island near it, and an island across the date line, which a map
// must draw as one small shape. Points are degrees east (negative west) and
// north, each ring counter-clockwise.
void writeSampleCoastline()
{
    struct SSampleShore {
        int32_t level;
        std::vector<std::pair<double, double>> points;
    };
    const SSampleShore shores[] = {
            {1, {{-124.4, 40.3}, {-123.8, 39.0}, {-122.5, 37.8}, {-122.5, 37.5}, {-121.9, 36.6},
                 {-120.6, 34.6}, {-117.1, 32.5}, {-114.7, 32.7}, {-114.0, 42.0}, {-124.2, 42.0}}},
            {2, {{-120.15, 38.95}, {-119.93, 38.95}, {-119.93, 39.25}, {-120.15, 39.25}}},
            {1, {{-123.05, 37.68}, {-122.95, 37.68}, {-122.95, 37.75}, {-123.05, 37.75}}},
            {1, {{179.6, -16.9}, {-179.7, -16.9}, {-179.7, -16.2}, {179.6, -16.2}}},
    };
    fs::create_directories(platform::resolvePath("coast"));
    const std::string path = platform::resolvePath("coast\\gshhs_c.b");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) VRK_RAISE("Cannot write coast\\gshhs_c.b", gMsgFileWriteError);
    try {
        int32_t id = 0;
        for (const SSampleShore& shore : shores) {
            // Longitudes east of 0..360 degrees, as the file keeps them.
            auto east = [](double longitude) { return longitude < 0.0 ? longitude + 360.0 : longitude; };
            auto micro = [](double degrees) { return static_cast<int32_t>(std::lround(degrees * 1e6)); };
            SShorelineHeader header;
            header.id = id++;
            header.n = static_cast<int32_t>(shore.points.size());
            header.level = shore.level;
            header.west = header.south = INT32_MAX;
            header.east = header.north = INT32_MIN;
            for (const auto& [longitude, latitude] : shore.points) {
                // The island across the date line runs on east of 180.
                const int32_t x = micro(east(longitude));
                header.west = std::min(header.west, x);
                header.east = std::max(header.east, x);
                header.south = std::min(header.south, micro(latitude));
                header.north = std::max(header.north, micro(latitude));
            }
            WriteShorelineHeader(file, header);
            for (const auto& [longitude, latitude] : shore.points) WriteShorelinePoint(file, longitude, latitude, true);
        }
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0) VRK_RAISE("Cannot write coast\\gshhs_c.b", gMsgFileWriteError);
}

// A scenery model standing on the flat ground of the sample: where the
// situation sets it as its half tile loads, and where the editor then writes
// it, so that a half tile the editor saves unchanged keeps its bytes.
void standOnTheGround(CModelObject& object, double groundFeet)
{
    SPosition at = object.GetPosition();
    at.altitude = groundFeet - object.GetModelBase();
    object.SetPosition(at);
}

// The box and a radio mast as scenery of their half tile, which the editor
// loads with the ground around them.
void writeBoxScenery(double groundFeet)
{
    CModelObject box;
    box.SetName("box");
    box.SetGestalt(kGestaltScenery | kGestaltVisible | kGestaltNoGroundSnap);
    SPosition position = sampleWorldPoint();
    box.SetPosition(position.OffsetBy(SVector(kBoxEast, 0.0, kBoxDistance)));
    CAntenna tower;
    tower.SetGestalt(kGestaltScenery);
    SPosition towerBase = sampleWorldPoint().OffsetBy(SVector(kTowerEast, 0.0, kTowerNorth));
    towerBase.altitude = groundFeet;
    tower.SetPosition(towerBase);
    tower.SetHeight(kTowerHeight);
    std::vector<CWorldObject*> objects;
    if (box.LoadModel("sample.bin", 0, 0)) {
        standOnTheGround(box, groundFeet);
        objects.push_back(&box);
    }
    objects.push_back(&tower);
    const int x = CGlobe::GetHalfTileX(position);
    const int z = CGlobe::GetHalfTileZ(position);
    char name[64];
    std::snprintf(name, sizeof name, "DATA\\D%03d%03d\\SCENERY.S%1d%1d", x / 2, z / 2, x % 2, z % 2);
    CModelObject boxes;
    boxes.SetName("boxes");
    boxes.SetGestalt(kGestaltScenery | kGestaltVisible | kGestaltNoGroundSnap);
    if (boxes.LoadModel("sample.arm", 0, 0)) {
        boxes.SetPosition(position.OffsetBy(SVector(kBoxEast + kBoxesApart, 0.0, kBoxDistance)));
        standOnTheGround(boxes, groundFeet);
        objects.push_back(&boxes);
    }
    if (!writeSceneryFile(name, {}, objects)) VRK_RAISE("Cannot write the sample scenery file", gMsgFileWriteError);
}

// One overlay polygon: a rectangle between two corners (feet east and north
// of the point) on the flat ground around the airport, entered in the ground
// tile of its middle.
void addOverlayRectangle(CRoadPolygonSet& set, double groundFeet, double west, double south, double east,
    double north)
{
    const SPosition point = sampleWorldPoint();
    auto polygon = set.NewPolygon(&set);
    const double corners[4][2] = {{west, south}, {east, south}, {east, north}, {west, north}};
    for (const auto& corner : corners) {
        const SPosition at = point.OffsetBy(SVector(corner[0], 0.0, corner[1]));
        // Vertices are longitude and latitude in degrees, a foot above the ground.
        polygon->AddVertex(SVector(at.longitude.value() / 3600.0, groundFeet + 1.0, at.latitude / 3600.0));
    }
    const SPosition middle = point.OffsetBy(SVector((west + east) / 2.0, 0.0, (south + north) / 2.0));
    auto* road = static_cast<CRoadPolygon*>(polygon.get());
    road->tileX = CGlobe::GroundTileIndexX(middle);
    road->tileZ = CGlobe::GroundTileIndexZ(middle);
    set.AddPolygonUnchecked(*polygon);
}

// A road west of the runway, running north, and a river crossing east of
// it: roads\xxx_zzz.rod and .riv of the point's half tile.
void writeSampleOverlays(double groundFeet)
{
    const SPosition point = sampleWorldPoint();
    char base[32];
    std::snprintf(base, sizeof base, "%03d_%03d", CGlobe::GetHalfTileX(point), CGlobe::GetHalfTileZ(point));
    CRoadPolygonSet roads;
    roads.overlayType = kOverlayRoads;
    addOverlayRectangle(roads, groundFeet, -380.0, 300.0, -330.0, 3000.0);
    CRoadPolygonSet rivers;
    rivers.overlayType = kOverlayRivers;
    addOverlayRectangle(rivers, groundFeet, 100.0, 1500.0, 2500.0, 1700.0);
    fs::create_directories(platform::resolvePath("roads"));
    for (const auto& [set, extension] : {std::pair<CRoadPolygonSet*, const char*>{&roads, ".rod"}, {&rivers, ".riv"}}) {
        const std::string name = std::string(base) + extension;
        if (!writeObjectFile("roads", name.c_str(), *set, STag('none'), false, kBinaryStream))
            VRK_RAISE("Cannot write the sample road file", gMsgFileWriteError);
    }
}

} // namespace

void writeSampleBoxModel(const char* name, double halfX, double halfY, double halfZ, int32_t firstColour)
{
    writeBoxModel(name, halfX, halfY, halfZ, firstColour);
}

bool writeSampleFile(const char* name, const std::string& bytes)
{
    const fs::path path = platform::resolvePath(name);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

SPosition sampleWorldPoint()
{
    const SPosition near(kPointLatitude, kPointLongitude, 0.0);
    SPosition corner;
    CGlobe::GetGroundTileCornerFlat(corner, CGlobe::GetHalfTileX(near) * 32 + 16, CGlobe::GetHalfTileZ(near) * 32 + 16);
    return corner;
}

CVRKTime sampleWorldTime()
{
    CVRKTime noon;
    noon.SetDate(6, 21, 2000);
    noon.SetTime(19, 0, 0, 0);
    return noon;
}

bool writeSampleWorld(const std::string& folder, std::string* error, const std::function<std::string()>& writeWeather)
{
    std::error_code failure;
    const fs::path previous = fs::current_path(failure);
    if (failure || !fs::is_directory(folder)) {
        if (error) *error = "no data folder " + folder;
        return false;
    }
    bool written = false;
    try {
        CGlobe::BuildLatitudeBands();
        fs::current_path(folder);
        writeDatabases();
        writeTextures();
        writeRunwayTextures();
        writeSampleSky();
        writeSampleAirport();
        writeSampleMagneticModel();
        writeSampleChart();
        fs::create_directories(platform::resolvePath("world"));
        writeSampleAircraft();
        writeSampleFlightPlan();
        writeModels();
        writeArticulatedModel();
        const double ground = writeHalfTile();
        writeSituation(ground, writeWeather ? writeWeather() : std::string());
        writeEditorStart(ground);
        writeBoxScenery(ground);
        writeSampleOverlays(ground);
        writeSampleCoastline();
        written = true;
    } catch (const VRK_WinException& exception) {
        if (error) *error = exception.getMessage();
    } catch (const std::exception& exception) {
        if (error) *error = exception.what();
    }
    // The databases the globe opened stay with the folder written.
    gAltitudeImageCache.SetDatabase(nullptr);
    fs::current_path(previous, failure);
    return written;
}
