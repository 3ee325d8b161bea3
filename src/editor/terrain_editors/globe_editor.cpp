/*
 * An interactive viewer that flies a camera over the terrain globe, lets the mouse pick a ground
 * tile, and takes typed commands that dump the z-buffer or write a map catalog of tile images. The
 * keys and commands change one viewer position, which Draw hands to the globe and the lat-lon
 * origin before anything is drawn. A pick made in Draw is kept in a file-level tile key, and
 * DrawStatus reads it back to describe that tile. The catalog is built in memory from archive
 * member names alone, with a small world file written beside it for each image that can be placed.
 */
#include "editor/terrain_editors/globe_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/terrain_editors/terrain_console.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/text/string_list.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_tile.h"
#include "platform/file_ptr.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/screen_shot.h"
#include "render/input/console_input.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/airports/airport.h"
#include "shell/controls/key_state.h"
#include "sim/situation.h"

// The ground tile last picked with the mouse, or empty when there is none. It keeps its value
// while the button is up, and creating or destroying an editor empties it.
SGroundTileKey gGlobeEditorTile;
// Fixed point with 256 units to the foot, so one kSkyStep of 2560 is 10 ft.
int32_t gSkyHeightOffset = 0;

namespace {

constexpr int kGlobeEditorCharWidth = kConsoleCharWidth;
constexpr int kGlobeEditorCharHeight = kConsoleGlyphRows;
constexpr double kGlobeEditorQuarterTurn = 16384.0;
// Headings count 65536 units to a full circle, so 32768 is pi radians and a quarter turn is 16384.
constexpr double kGlobeEditorUnitsToRadians = 3.1415926535 / 32768.0;
constexpr int32_t kSkyStep = 2560;  // 10 ft
// dBASE layout of the catalog.
constexpr int kDbfHeaderLength = 193;
// One deletion flag byte, the 64-byte image field and four 20-byte numbers: 1 + 64 + 80 = 145. It
// must change with the field lengths below.
constexpr int kDbfRecordLength = 145;
constexpr int kImageFieldLength = 64;
constexpr int kNumberFieldLength = 20;
constexpr int kNumberDecimals = 15;
// The catalog names the BMP copy of each image in this folder, relative to
// the catalog.
constexpr const char* kCatalogImageFolder = "BMP\\";
// Degrees of one of a tile image's 128 pixels per arc-second of tile width.
constexpr double kPixelArcSeconds = 460800.0;

using platform::FilePtr;

// Gives a null pointer when the file can't be opened, so each caller tests the result before
// writing.
FilePtr openFile(const std::string& name, const char* mode)
{
    return FilePtr(std::fopen(platform::resolvePath(name).c_str(), mode));
}

// Text starts 40 character widths in from the right edge; a larger rowsFromBottom is higher on the
// screen.
void drawRight(const char* text, int32_t rowsFromBottom)
{
    drawText(text, gFrameBuffer.xMax - 40 * kGlobeEditorCharWidth, gFrameBuffer.yMax - rowsFromBottom * kGlobeEditorCharHeight);
}

// Folds longitudes above 180 degrees to negative ones: 684000 arc-seconds is 190 degrees and gives
// -170. Exactly 180 stays as it is.
double degreesEast(double arcSeconds)
{
    const double degrees = arcSeconds / 3600.0;
    return degrees > 180.0 ? degrees - 360.0 : degrees;
}

// Appends the low bytes of value, lowest first, whatever the machine's byte order: 193 in two
// bytes is C1 00. Bits above the requested bytes are dropped.
void putLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A dBASE field descriptor is 32 bytes: name at 0, type at 11, length at 16, decimals at 17, the
// rest zero. A name may have at most 10 characters, so that a NUL remains before the type.
void addFieldDescriptor(std::string& out, const char* name, char type, int length, int decimals)
{
    std::string field(32, '\0');
    std::memcpy(field.data(), name, std::strlen(name));
    field[11] = type;
    field[16] = static_cast<char>(length);
    field[17] = static_cast<char>(decimals);
    out += field;
}

void addNumber(std::string& out, double value)
{
    char format[16];
    // The format is built from the same constants as the field descriptors, here "%20.15lf", so
    // data and header can't disagree. A value such as -122.5 fills the field exactly: sign, three
    // digits, point and 15 decimals make 20 characters.
    std::snprintf(format, sizeof format, "%%%d.%dlf", kNumberFieldLength, kNumberDecimals);
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    // A longitude or latitude always fits; anything longer is cut to the field.
    out.append(std::string(text).substr(0, kNumberFieldLength));
}

std::string withExtension(const std::string& name, const char* extension)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/");
    // A dot before the last slash belongs to a folder name, so "a.b\c" gets the extension appended
    // instead of being cut at "a".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + extension;
    return name.substr(0, dot) + extension;
}

// RAW gives RWw: the extension's second letter becomes its third, the third "w".
std::string worldFileName(const std::string& image)
{
    std::string name = image;
    const size_t dot = name.rfind('.');
    // Fewer than three characters after the dot leave nothing to rearrange, so ".w" is appended to
    // the whole name.
    if (dot == std::string::npos || name.size() < dot + 4) return name + ".w";
    name[dot + 2] = name[dot + 3];
    name[dot + 3] = 'w';
    return name;
}

}  // namespace

// Finds the globe-wide ground tile indices coded in an image's name. The folder and extension are
// dropped and the rest is read as hexadecimal, but the value is then split by decimal digits: the
// top part is a block column, the next three digits a block row, and the last four a tile within a
// block 64 wide. For example 009896C1 is 10000065, which gives column 1 * 64 + 1 = 65 and row 0 *
// 64 + 1 = 1. When no hexadecimal number is found, it returns false and leaves column and row
// untouched.
bool catalogImageTile(const std::string& memberName, int32_t& column, int32_t& row)
{
    const size_t slash = memberName.find_last_of('\\');
    std::string base = memberName.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));
    unsigned number = 0;
    if (std::sscanf(base.c_str(), "%08X", &number) != 1) return false;
    const unsigned within = number % 10000;
    column = static_cast<int32_t>((number / 10000000) * 64 + within % 64);
    row = static_cast<int32_t>(((number % 10000000) / 10000) * 64 + within / 64);
    return true;
}

// Borrows the global globe and origin where they exist and creates its own otherwise. Only the
// created ones are held by the owning pointers, so the destructor leaves borrowed ones alone.
CGlobeEditor::CGlobeEditor()
{
    if (gGlobe) {
        globe = gGlobe;
    } else {
        try {
            ownGlobe_ = std::make_unique<CGlobe>();
        } catch (const std::bad_alloc&) {
            // Running out of memory is turned into the program's own exception, with a message
            // that names the likely cause.
            VRK_RAISE("Could not create CGlobe.  Arrays are probably too big", gMsgUnexpectedError);
        }
        globe = ownGlobe_.get();
    }
    if (gSituation) gSituation->SetFogColourIndex(255);
    viewer = SPosition(kStartLatitude, kStartLongitude, kStartAltitude);
    globe->SetFlags(CGlobe::kPageHalfTiles);
    globe->SetViewerPosition(viewer);
    globe->SetFileFormat(1);
    prompt = "globe> ";
    if (gLatLon) {
        origin = gLatLon;
    } else {
        ownOrigin_ = std::make_unique<CLatLonOrigin>();
        // An origin created here is also published as the global one, so it must be withdrawn
        // again before it is destroyed.
        origin = gLatLon = ownOrigin_.get();
    }
    airport_ = std::make_unique<CAirport>("SFO", false);
    gGlobeEditorTile = SGroundTileKey();
    gSkyHeightOffset = 0;
}

CGlobeEditor::~CGlobeEditor()
{
    airport_.reset();
    // The global pointer is cleared only if it still points to this editor's origin; one installed
    // by someone else since then is left in place.
    if (ownOrigin_ && gLatLon == ownOrigin_.get()) gLatLon = nullptr;
    ownOrigin_.reset();
    ownGlobe_.reset();
    gGlobeEditorTile = SGroundTileKey();
}

void CGlobeEditor::Run() { runTerrainLoop(*this, false); }

void CGlobeEditor::Draw()
{
    if (!globe) return;
    clearGlobeDisplayList();
    // The globe, the origin and the eye all take the same viewer position before the airport and
    // the globe are drawn, so that one frame uses one camera.
    globe->SetViewerPosition(viewer);
    origin->SetOrigin(viewer);
    origin->SetEyePosition(viewer);
    airport_->Draw();
    globe->Draw();
    airport_->DrawBoundary();

    SPosition ground;
    // Picking happens only while the button is held. A miss leaves the previous selection as it
    // was.
    if (!gCadMouse.held || !globe->PickGroundPoint(gCadMouse.x, gCadMouse.y, ground)) return;
    // The mouse may be over ground with no tile object; the key then keeps its earlier value,
    // though the cross below can still be drawn.
    if (const CGroundTile* tile = globe->GetGroundTile(ground)) gGlobeEditorTile = tile->GetKey();
    int32_t x = 0, y = 0;
    if (terrainScreenPoint(ground, x, y)) drawTerrainCross(x, y, 6, false);
}

void CGlobeEditor::ProcessInput()
{
    using namespace cad_keys;
    using namespace terrain_keys;
    const bool ctrl = terrainCtrlDown();
    const bool shift = terrainShiftDown();
    // Frame time is in 1/65536 units, so 65536 makes t equal to 1 and a step of 12 moves the
    // viewer 12 arc-seconds.
    const double t = frameTime / 65536.0;
    // Shift turns off flying altogether, which leaves it free to reverse the V and K keys below.
    if (!shift) {
        const double step = ctrl ? 60.0 : 12.0;
        // Heading 0 adds to latitude and 16384 adds to longitude, that is north and east. Sideways
        // moves reuse this with the heading turned by a quarter circle.
        auto move = [&](double turns, double speed) {
            const double angle = turns * kGlobeEditorUnitsToRadians;
            viewer.latitude += std::cos(angle) * speed * t;
            viewer.longitude = viewer.longitude.value() + std::sin(angle) * speed * t;
        };
        if (gKeyState[kUp]) move(heading, step);
        if (gKeyState[kDown]) move(heading, -step);
        if (gKeyState[kLeft]) move(heading - kGlobeEditorQuarterTurn, 60.0);
        if (gKeyState[kRight]) move(heading + kGlobeEditorQuarterTurn, 60.0);
        // Ctrl makes climbing finer, while it makes forward and backward movement faster. The
        // climb is a fixed amount per call and does not depend on t.
        const double climb = ctrl ? 10.0 : 1000.0;
        if (gKeyState[kQ]) viewer.altitude += climb;
        if (gKeyState[kA]) viewer.altitude -= climb;
    }
    if (takeCadKey(kV) && globe) {
        double visibility = globe->GetRequestedVisibility();
        if (!shift) visibility += kMileFeet;
        else if (visibility - kMileFeet > 0.0) visibility -= kMileFeet;
        // Visibility changes by a mile at a time. With shift held, a step that would reach zero or
        // less is skipped, so the requested value stays as it was.
        globe->SetVisibility(visibility);
        globe->SetViewerPosition(viewer);
    }
    if (takeCadKey(kL)) showPaging = !showPaging;
    if (takeCadKey(kI)) showVisibility = !showVisibility;
    if (takeCadKey(kK)) gSkyHeightOffset += shift ? -kSkyStep : kSkyStep;
    CCad::ProcessInput();
}

// Takes words off a copy of the line, so that a command not known here reaches the base class
// whole.
void CGlobeEditor::ExecuteCommand(const VRKStr& line)
{
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    if (word == "goto") {
        const double latitude = rest.splitFirstWord().toDouble();
        const double longitude = rest.splitFirstWord().toDouble();
        // The command takes degrees, latitude first, and the viewer works in arc-seconds: "goto
        // 37.5 -122" sets 135000 and -439200. Altitude is kept.
        viewer.latitude = latitude * 3600.0;
        viewer.longitude = longitude * 3600.0;
    } else if (word == "fix") {
        const VRKStr what = rest.splitFirstWord();
        if (what == "all") {
            globe->FitAllTileEdges();
        } else if (what == "viewer") {
            // Tile indices are globe-wide, while the globe's array holds a window of them.
            // Subtracting the lower left corner gives the array position, and a viewer outside the
            // window is ignored.
            const int ax = CGlobe::GroundTileIndexX(viewer) - globe->GetLowerLeftX();
            const int az = CGlobe::GroundTileIndexZ(viewer) - globe->GetLowerLeftZ();
            if (ax >= 0 && ax < CGlobe::kWindow && az >= 0 && az < CGlobe::kWindow) globe->FitArrayTileEdges(ax, az);
        }
    } else if (word == "save") {
        const VRKStr what = rest.splitFirstWord();
        if (what == "zbuffer") {
            SaveZBuffer("zbuffer.raw");
        } else if (what == "test") {
            clearZBufferRows();
            SaveZBuffer("ztest.raw");
        } else if (what != "world") {
            globe->SaveHalfTiles(1);
        }
    } else if (word == "image") {
        if (rest.splitFirstWord() == "dir") {
            const VRKStr prefix = rest.splitFirstWord();
            BuildImageCatalog(prefix, rest.splitFirstWord());
        }
    } else if (word == "gle") {
        viewer = SPosition(117694.0, 946632.0, 585.0);
    } else if (word == "bug") {
        SPosition corner;
        CGlobe::GetGroundTileCornerFlat(corner, 10994, 9845);
        (void)globe->GetElevation(corner);
    } else {
        CCad::ExecuteCommand(line);
    }
}

// Writes a headerless image of 16-bit little-endian depths, row 0 first, xSize * frameRows() * 2
// bytes long. Whoever opens it must know the frame size.
void CGlobeEditor::SaveZBuffer(const char* name)
{
    FilePtr file = openFile(name, "wb");
    // Both dumps say the same, as the user only ever asks for the z-buffer.
    if (!file) VRK_RAISE("Can't open zbuffer.raw", gMsgInternalError);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(gFrameBuffer.xSize) * static_cast<size_t>(frameRows()) * 2);
    for (int32_t y = 0; y < frameRows(); ++y) {
        const uint32_t* row = gFrameBuffer.zRows[y];
        for (int32_t x = 0; x < gFrameBuffer.xSize; ++x) {
            // Only the low 24 bits are depth. A row without a buffer is written as zeros, so the
            // rows after it keep their place in the file.
            const uint32_t depth = row ? (row[x] & 0xFFFFFFu) : 0u;
            // Scales 0..16777215 to 0..65535 and drops the fraction: 0x800000 becomes 32767. The
            // arithmetic is in double because the product would overflow 32 bits.
            const auto value = static_cast<uint32_t>(static_cast<double>(depth) / 16777215.0 * 65535.0);
            putLittle(bytes, value, 2);
        }
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        VRK_RAISE("Can't open zbuffer.raw", gMsgInternalError);
}

// Builds a dBASE table with one record per placeable RAW member, and a world file for each. Images
// that can't be named or placed are skipped and the rest go on; only failing to write the catalog
// itself raises an exception. Without an archive manager the result is a catalog with no records.
void CGlobeEditor::BuildImageCatalog(const VRKStr& prefixWord, const VRKStr& nameWord)
{
    VRKStr prefix(prefixWord);
    prefix.toUpper();
    StringList members;
    if (gKegManager) gKegManager->collectFiles(prefix.getText(), "RAW", members);

    std::string catalogName = nameWord.getLength() ? nameWord.getText() : "catalog.dbf";
    catalogName = withExtension(catalogName, ".dbf");

    std::string table;
    table.push_back(3);
    table += {99, 2, 10};
    // The record count is not known yet, because members may be skipped. These four bytes at
    // offset 4 are filled in after the loop.
    putLittle(table, 0, 4);
    // 193 is the 32-byte header, five 32-byte field descriptors and the 0x0D that ends them.
    // Readers use it to find the first record, so adding a field means changing it.
    putLittle(table, kDbfHeaderLength, 2);
    putLittle(table, kDbfRecordLength, 2);
    table.resize(32, '\0');
    addFieldDescriptor(table, "IMAGE", 'C', kImageFieldLength, 0);
    for (const char* field : {"XMIN", "YMIN", "XMAX", "YMAX"})
        addFieldDescriptor(table, field, 'N', kNumberFieldLength, kNumberDecimals);
    table.push_back(0x0D);

    uint32_t records = 0;
    // Positions count from 1.
    for (uint16_t i = 1; i <= members.count(); ++i) {
        const std::string member = members.at(i)->getText();
        // The member's name becomes the world file's path.
        if (!platform::isConfinedName(member)) {
            std::fprintf(stderr, "Can't create world file (%s)\n", member.c_str());
            continue;
        }
        const std::string image = kCatalogImageFolder + withExtension(member, ".BMP");
        // The field keeps its terminating NUL.
        if (image.size() >= kImageFieldLength) {
            std::fprintf(stderr, "Can't catalog image (%s)\n", image.c_str());
            continue;
        }
        int32_t column = 0, row = 0;
        // A member whose name holds no tile number is passed over without a message.
        if (!catalogImageTile(member, column, row)) continue;
        SPosition southWest, northEast;
        CGlobe::GetGroundTileCornerFlat(southWest, column, row);
        // The north-east corner of a tile is the south-west corner of its diagonal neighbour, one
        // column and one row further on.
        CGlobe::GetGroundTileCornerFlat(northEast, column + 1, row + 1);
        const double west = degreesEast(southWest.longitude.value());
        const double east = degreesEast(northEast.longitude.value());
        const double south = southWest.latitude / 3600.0;
        const double north = northEast.latitude / 3600.0;

        // A space in the first byte marks a dBASE record as not deleted.
        table.push_back(' ');
        std::string field = image;
        field.push_back('\0');
        field.resize(kImageFieldLength, ' ');
        table += field;
        for (const double value : {west, south, east, north}) addNumber(table, value);
        // The record is complete at this point, so it stays in the catalog and the count even if
        // its world file can't be opened.
        ++records;

        const std::string world = worldFileName(member);
        FilePtr file = openFile(world, "wt");
        if (!file) {
            std::fprintf(stderr, "Can't create world file (%s)\n", world.c_str());
            continue;
        }
        double width = northEast.longitude.value() - southWest.longitude.value();
        // A tile that ends where longitude wraps has a smaller east value than west. Adding a full
        // circle of 1296000 arc-seconds gives its real width.
        if (width < 0) width += 1296000.0;
        const double height = northEast.latitude - southWest.latitude;
        // World file order: pixel width, two zero rotation terms, pixel height, then the west and
        // north edges. The height is negative because image rows run southwards. A tile 1800
        // arc-seconds wide gives 1800 / 460800 = 0.00390625 degrees per pixel, or half a degree
        // over 128 pixels.
        for (const double value : {width / kPixelArcSeconds, 0.0, 0.0, height / -kPixelArcSeconds, west, north})
            std::fprintf(file.get(), "%21.15lf\n", value);
    }
    table.push_back(0x1A);
    // Now that the count is final it replaces the zeros at bytes 4 to 7, lowest byte first. The
    // 0x1A just added is the end-of-file mark and not a record.
    for (int i = 0; i < 4; ++i) table[4 + static_cast<size_t>(i)] = static_cast<char>((records >> (8 * i)) & 0xFF);

    FilePtr catalog = openFile(catalogName, "wb");
    if (!catalog || std::fwrite(table.data(), 1, table.size(), catalog.get()) != table.size()) {
        VRKStr message("Could not open file <<1>>");
        message.substitute(VRKStr(catalogName.c_str()));
        VRK_RAISE(message.getText(), gMsgFileWriteError);
    }
}

void CGlobeEditor::DrawStatus()
{
    CCad::DrawStatus();
    char text[128];
    // Each line takes the current row and then lowers it, so text starts 26 rows above the bottom
    // and runs downwards. An optional line moves the ones after it down without leaving a gap.
    int32_t row = 26;
    auto line = [&](const char* format, auto... values) {
        std::snprintf(text, sizeof text, format, values...);
        drawRight(text, row--);
    };
    line("back culled: %d", gGlobeFrameStatistics.tilesCulledByFacing);
    line("vis gnd tiles: %d", gGlobeFrameStatistics.tilesDrawn);
    line("not vis gnd tiles: %d", gGlobeFrameStatistics.tilesCulledByView);
    line("rotations: %d", gGlobeDrawState.rotations);
    line("vis vert: %d", gGlobeFrameStatistics.verticesTransformed);
    if (gSkyHeightOffset > 0) line("sky: %4.0f (ft)", gSkyHeightOffset / 256.0);
    line("displayCount: %d, callbacks: %d", gGlobeDrawState.displayList.count, gGlobeDrawState.callbacks);
    line("displayCount: %d", gGlobeDrawState.displayList.count);
    line("lat: %5.2lf %5.2lf", viewer.latitude, viewer.latitude / 3600.0);
    line("lon: %5.2lf %5.2lf", viewer.longitude.value(), viewer.longitude.value() / 3600.0);
    line("alt: %5.2lf", viewer.altitude);
    if (!globe) return;
    const CGroundTile* below = globe->GetGroundTile(viewer);
    if (below) line("viewer texture: %s", below->GetTextureName().c_str());
    else line("%s", "viewer texture: NULL ");
    line("viewer ground tile (%d, %d)", CGlobe::GroundTileIndexX(viewer), CGlobe::GroundTileIndexZ(viewer));
    // The radius counts tiles on each side of the viewer's own, so a radius of 5 is shown as 11 x
    // 11.
    const int32_t tiles = 2 * globe->GetVisibleRadius() + 1;
    line("visibility: %d x %d = %5.2lf miles", tiles, tiles, globe->GetVisibility() / kMileFeet);
    if (showPaging) globe->DrawPagingDiagram();
    if (showVisibility) globe->DrawVisibilityDiagram();

    if (gGlobeEditorTile.IsEmpty()) return;
    const CGroundTile* tile = globe->GetGroundTileByIndex(gGlobeEditorTile.x, gGlobeEditorTile.z);
    // The key can outlive its tile: once the globe no longer has that tile, the details are left
    // out but the selection remains.
    if (!tile) return;
    line("selected: %d,%d %d,%d", gGlobeEditorTile.x, gGlobeEditorTile.z, tile->GetArrayX(), tile->GetArrayZ());
    int32_t fog[4] = {};
    for (int corner = 0; corner < 4; ++corner) {
        EngineVertex vertex{};
        // The corners are put through the view transform here just to read the fog value it
        // computes for each.
        transformGroundPosition(vertex, tile->GetCorner(corner));
        fog[corner] = vertex.fog;
    }
    line("fog: %d %d %d %d", fog[0], fog[1], fog[2], fog[3]);
    using C = CGroundTile;
    line("ul:%4.2f ur:%4.2f", tile->GetCorner(C::kNorthWest).altitude, tile->GetCorner(C::kNorthEast).altitude);
    line("ll:%4.2f lr:%4.2f", tile->GetCorner(C::kSouthWest).altitude, tile->GetCorner(C::kSouthEast).altitude);
}

// The editor lives on the stack, so its destructor empties the selection and withdraws an origin
// it published even when Run ends with an exception that is caught further up.
void runGlobeEditor()
{
    CGlobeEditor editor;
    editor.Run();
}
