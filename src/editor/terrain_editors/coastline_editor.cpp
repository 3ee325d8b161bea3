/*
 * Edits coastline polygons by mouse, keys and typed commands over the globe, and cuts them into
 * the detail data of a globe tile. Keys and commands set mode, action and moveStep; Interact reads
 * these to decide what a click means, while Draw and DrawStatus show the outcome. The working set
 * holds arc-seconds, with longitude in x and latitude in z, and is converted to degrees for
 * shapefiles. The selected polygon and vertex point into that set, so removing what they point to
 * has to clear them. The globe tile that is saved or sliced is the one under the camera.
 */
#include "editor/terrain_editors/coastline_editor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/terrain_editors/terrain_console.h"
#include "editor/terrain_editors/tile_slicer.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/archives/system_archives.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/lexer.h"
#include "foundation/text/string_list.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/images/texture_cache.h"
#include "render/input/console_input.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/shoreline.h"
#include "shell/controls/key_state.h"
#include "sim/situation.h"

namespace {

constexpr int kCharWidth = kConsoleCharWidth;
constexpr int kCharHeight = kConsoleGlyphRows;
// Angles count 65536 units to a full turn, so 16384 is 90 degrees; the next constant follows from
// 32768 units being half a turn.
constexpr double kCoastlineQuarterTurn = 16384.0;
constexpr double kUnitsToRadians = 3.1415926535 / 32768.0;
// 45 degrees in the same units.
constexpr int32_t kPresetPitch = 8192;
constexpr uint32_t kSetColour = 255;
constexpr uint32_t kSelectedColour = 3;
constexpr uint32_t kCrossColour = 6;
// The ground-type files' working tolerance (arc-seconds) in degrees.
constexpr double kDegreeTolerance = 0.2 / 3600.0;
constexpr const char* kCoastFolder = "coast";

// The colour lasts until the next call, because it sits in two globals: 255 is kept as 255 in
// gColor and as -255 in gCurrentColour. Set it before each group of lines.
void lineColour(uint32_t colour)
{
    gColor = colour;
    gCurrentColour = -static_cast<int32_t>(colour);
}

// Rows are counted upward from the bottom of the clip window, so a larger number stands higher on
// the screen.
int32_t bottomRow(int32_t rows) { return gFrameBuffer.yMax - rows * kCharHeight; }

void drawLeft(const char* text, int32_t rows) { drawText(text, kCharWidth, bottomRow(rows)); }

void drawRightAligned(const char* text, int32_t rows)
{
    // The text's own width is taken off, so its right end stays one character from the edge
    // whatever its length.
    drawText(text, gFrameBuffer.xMax - kCharWidth - getEngineTextWidth(text), bottomRow(rows));
}

void draw3DSegment(const SPosition& from, const SPosition& to)
{
    EngineVertex a{}, b{};
    transformGroundPosition(a, from);
    transformGroundPosition(b, to);
    draw3DLine(a, b);
}

std::string lowerCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The slice over the globe as the coastline editor shows it: each tile's
// number before it is cut, its outline over the terrain after, and one
// question about the files that are already there.
class CGlobeSliceView : public CDetailSliceView {
public:
    // Puts the tile's number on screen before the work on it starts, and answers false once Esc
    // has been pressed.
    bool BeforeTile(int32_t groundX, int32_t groundZ) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "Tile %4d,%4d", groundX, groundZ);
        drawText(text, kCharWidth, kCharHeight);
        showConsoleFrame();
        return !takeCadKey(cad_keys::kEsc);
    }
    // The question comes up at the first file that exists with at least one byte, and its answer
    // then holds for the life of this view. Slice makes a new view for each run, so each run asks
    // afresh. An answer other than y, an empty one included, means the files are cut again.
    bool KeepExisting(const std::string& fileName) override
    {
        if (kegGetFileSize(kCoastFolder, fileName.c_str()) < 1) return false;
        if (!asked_) {
            asked_ = true;
            char answer[8] = {};
            inputString(answer, 1, kCharWidth, 3 * kCharHeight, "Reuse existing .gtp files? (y/n) : ");
            reuse_ = answer[0] == 'y' || answer[0] == 'Y';
        }
        return reuse_;
    }
    // A block gets the same level test as the whole set got at the start of Slice.
    void CheckBlock(const CGroundTypePolygonSet& block) override { requireLevels(block); }
    void ShowDone(const SVector& min, const SVector& max, uint32_t colour) override
    {
        lineColour(colour);
        const SPosition southWest = rectangleCorner(min);
        const SPosition northEast = rectangleCorner(max);
        // SPosition takes latitude first, so z goes before x: the south-east corner pairs the
        // smallest z with the largest x.
        const SPosition southEast(min.z, max.x, 0.0);
        const SPosition northWest(max.z, min.x, 0.0);
        draw3DSegment(southWest, southEast);
        draw3DSegment(southEast, northEast);
        draw3DSegment(northEast, northWest);
        draw3DSegment(northWest, southWest);
    }

    // Every polygon of a sliced set needs a level: a level-0 polygon (one
    // drawn by hand and never given a level) would become a tile of nothing.
    static void requireLevels(const CGroundTypePolygonSet& set)
    {
        for (int32_t i = 0; i < set.GetPolygonCount(); ++i) {
            const auto* polygon = dynamic_cast<const CGroundTypePolygon*>(set.GetPolygon(i));
            if (polygon && polygon->level == 0) VRK_RAISE("slice: a polygon has no level (level != 0)", gMsgInternalError);
        }
    }

private:
    bool asked_ = false;
    bool reuse_ = false;
};

}  // namespace

// newPolygon is built with the address of the polygon set, so the set has to exist first; the
// destructor releases the two in the opposite order for the same reason.
CCoastlineEditor::CCoastlineEditor()
    : polygons(std::make_unique<CGroundTypePolygonSet>()),
      newPolygon(std::make_unique<CGroundTypePolygon>(polygons.get())),
      camera(kStartLatitude, kStartLongitude, kStartAltitude)
{
    if (gGlobe) {
        gGlobe->ClearFlags(CGlobe::kReadElevations);
        gGlobe->SetFlags(CGlobe::kPageHalfTiles);
        gGlobe->SetFogStartFraction(0.9f);
    }
}

CCoastlineEditor::~CCoastlineEditor()
{
    // Turns elevation reading back on, which the constructor and Draw switch off while the editor
    // runs.
    if (gGlobe) gGlobe->SetFlags(CGlobe::kReadElevations);
    newPolygon.reset();
    polygons.reset();
}

int32_t CCoastlineEditor::GlobeX() const { return CGlobe::GlobeTileX(camera); }

int32_t CCoastlineEditor::GlobeZ() const { return CGlobe::GlobeTileZ(camera); }

// Globe tile 5, 130 gives "005130.cst". The name follows the camera, so moving to another globe
// tile between load and save changes which file is written.
std::string CCoastlineEditor::TileDataName() const
{
    char name[32];
    std::snprintf(name, sizeof name, "%03d%03d.cst", GlobeX(), GlobeZ());
    return name;
}

void CCoastlineEditor::Run()
{
    runTerrainLoop(*this, true, [] {
        if (gSituation) gSituation->Reset(true);
        buildPixelColorTables();
        flushTextureCache();
    });
}

void CCoastlineEditor::Draw()
{
    if (gGlobe) {
        // The flags are set again on every draw, so a change made elsewhere since the last frame
        // does not last.
        gGlobe->ClearFlags(CGlobe::kReadElevations);
        gGlobe->SetFlags(CGlobe::kPageHalfTiles);
        // With followCamera off the origin and the globe's viewer stay where they are and just the
        // eye moves on.
        if (followCamera && gLatLon) {
            gLatLon->SetOrigin(camera);
            gGlobe->SetViewerPosition(camera);
        }
        if (gLatLon) gLatLon->SetEyePosition(camera);
        gGlobe->Draw();
    }
    lineColour(kSetColour);
    polygons->Draw();
    // The cast yields null when nothing is selected. The outline is drawn after the whole set so
    // that its colour covers the ordinary one.
    if (const auto* selected = dynamic_cast<const CGroundTypePolygon*>(selectedPolygon)) {
        lineColour(kSelectedColour);
        selected->DrawClosed();
    }
    int32_t x = 0, y = 0;
    if (mouseGroundValid && terrainScreenPoint(mouseGround, x, y) && x >= 0 && y >= 0 && x < gFrameBuffer.xSize &&
        y < gFrameBuffer.ySize)
        drawTerrainCross(x, y, kCrossColour, true);
    if (selectedVertex && terrainScreenPoint(SPosition(selectedVertex->z, selectedVertex->x, 0.0), x, y)) {
        gColor = kSelectedColour;
        // A block of two by two pixels; each pixel is tested against the clip window by itself, so
        // a vertex on the edge still shows the part that fits.
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            const int32_t px = x + dx, py = y + dy;
            if (px >= gFrameBuffer.xMin && px <= gFrameBuffer.xMax && py >= gFrameBuffer.yMin && py <= gFrameBuffer.yMax)
                putPixel(px, py);
        }
    }
}

// Carries the current action forward by one frame. Clicks are cleared as they are used, so one
// press does not count again in the next frame. Finishing a polygon or placing a vertex brings the
// action back to idle.
void CCoastlineEditor::Interact()
{
    const int32_t mx = gCadMouse.x, my = gCadMouse.y;
    auto pickGround = [&] { mouseGroundValid = gGlobe && gGlobe->PickGroundPoint(mx, my, mouseGround); };
    switch (action) {
    case kIdle:
        // What an idle click picks depends on the mode, and the selection belonging to the other
        // modes is dropped, so a polygon and a vertex are not left selected together.
        if (!IsLeftButtonPressed()) break;
        ClearLeftButton();
        if (mode == kPolygonMode) {
            selectedPolygon = polygons->PickPolygon(mx, my);
            selectedVertex = nullptr;
        } else if (mode == kPositionMode) {
            pickGround();
            selectedPolygon = nullptr;
            selectedVertex = nullptr;
        } else if (mode == kVertexMode) {
            selectedVertex = polygons->PickVertex(mx, my);
            selectedPolygon = nullptr;
        }
        break;
    case kCreating: {
        // The ground is picked in every frame, not just on a click, because the line from the last
        // point follows the mouse.
        pickGround();
        if (mouseGroundValid) {
            candidate = SVector(mouseGround.longitude.value(), 0.0, mouseGround.latitude);
            // Close to an existing vertex its exact coordinates are taken over, so neighbouring
            // polygons can share a corner without a gap.
            if (const SComplexVertex* near = polygons->FindVertexNear(candidate, kSnapDistance)) candidate = *near;
        }
        if (IsLeftButtonPressed()) {
            ClearLeftButton();
            if (mouseGroundValid) {
                newPolygon->AddVertex(candidate);
                lastPoint = mouseGround;
            }
        }
        lineColour(kSetColour);
        newPolygon->DrawOpen();
        // Before the first vertex there is no last point to draw from.
        if (newPolygon->GetVertexCount() > 0 && mouseGroundValid) draw3DSegment(lastPoint, mouseGround);
        if (IsRightButtonPressed()) {
            ClearRightButton();
            action = kIdle;
            polygons->AddPolygonUnchecked(*newPolygon);
            // Emptied after the set has been given the polygon, so the next one starts without
            // these vertices.
            newPolygon->RemoveAllVertices();
        }
        break;
    }
    case kMovingVertex:
        if (!IsLeftButtonPressed()) break;
        ClearLeftButton();
        // The move takes two clicks: the first picks the vertex, the second gives its new place. A
        // first click that hits no vertex leaves moveStep at 0, so the user can try again.
        if (moveStep == 0) {
            selectedVertex = polygons->PickVertex(mx, my);
            if (selectedVertex) moveStep = 1;
            break;
        }
        pickGround();
        if (mouseGroundValid && selectedVertex) {
            selectedVertex->x = mouseGround.longitude.value();
            selectedVertex->z = mouseGround.latitude;
            // The pool is searched by x: it must stay in order.
            if (!polygons->Sorted()) polygons->Sort();
        }
        // The action ends even when the second click missed the ground; the vertex then stays
        // where it was.
        action = kIdle;
        moveStep = 0;
        break;
    default: break;
    }
}

// A half-drawn polygon is thrown away, while polygons already in the set and the current selection
// stay.
void CCoastlineEditor::Cancel()
{
    if (action == kCreating) newPolygon->RemoveAllVertices();
    action = kIdle;
    moveStep = 0;
}

// Moves the camera by speed arc-seconds for each 65536 counts of frame time, so the pace does not
// depend on the frame rate. Heading 0 is north and 16384 east: at speed 12 and a frame time of
// 32768, heading 0 adds 6 to the latitude. Longitude gets no correction for latitude, so the same
// step covers less ground towards the poles.
void CCoastlineEditor::Move(double turns, double speed)
{
    const double t = frameTime / 65536.0;
    const double angle = turns * kUnitsToRadians;
    camera.latitude += std::cos(angle) * speed * t;
    camera.longitude = camera.longitude.value() + std::sin(angle) * speed * t;
}

void CCoastlineEditor::DeleteSelection()
{
    if (mode == kPolygonMode && selectedPolygon) {
        polygons->RemovePolygon(selectedPolygon);
        selectedPolygon = nullptr;
    } else if (mode == kVertexMode && selectedVertex) {
        // The removed vertex and the polygons it leaves too small go with
        // what RemoveVertex hands back.
        const auto removed = polygons->RemoveVertex(selectedVertex);
        selectedVertex = nullptr;
        // Removing a vertex can take polygons with it, so a polygon pointer must not be kept
        // either.
        selectedPolygon = nullptr;
    }
}

void CCoastlineEditor::ProcessInput()
{
    using namespace cad_keys;
    using namespace terrain_keys;
    const bool shift = terrainShiftDown();
    if (terrainCtrlDown()) {
        // Half the frame time makes 32768 units, half a turn, for each 65536 counts. The tests
        // below are separate, so several turns can be combined, while the movement keys without
        // Ctrl form a chain in which the first pressed key wins.
        const int32_t h = frameTime / 2;
        if (gKeyState[kUp]) pitch += h;
        if (gKeyState[kDown]) pitch -= h;
        if (gKeyState[kLeft]) heading -= h;
        if (gKeyState[kRight]) heading += h;
        if (gKeyState[kHome]) bank -= h;
        if (gKeyState[kPageUp]) bank += h;
    } else {
        // Shift makes forward and backward movement five times faster but climbing a hundred times
        // finer. The climb is added once per call, not scaled by frame time.
        const double speed = shift ? 60.0 : 12.0;
        const double climb = shift ? 10.0 : 1000.0;
        if (gKeyState[kLeft]) Move(heading - kCoastlineQuarterTurn, 60.0);
        else if (gKeyState[kRight]) Move(heading + kCoastlineQuarterTurn, 60.0);
        else if (gKeyState[kUp]) Move(heading, speed);
        else if (gKeyState[kDown]) Move(heading, -speed);
        else if (gKeyState[kQ]) camera.altitude += climb;
        else if (gKeyState[kA]) camera.altitude -= climb;
    }
    if (takeCadKey(kS)) mode = (mode + 1) % 4;
    if (takeCadKey(kD)) DeleteSelection();
    // Esc is taken just while an action is running; otherwise the key is left for the base class
    // call at the end.
    if (action != kIdle && takeCadKey(kEsc)) Cancel();
    if (takeCadKey(kM)) CCad::ExecuteCommand(gCadMouse.held ? "return mouse" : "use mouse");
    if (takeCadKey(kV)) {
        action = kMovingVertex;
        moveStep = 0;
    }
    // Both keys are taken before the test: inside the || a pressed nine would leave the zero key
    // untaken.
    const bool down = takeCadKey(kNine);
    const bool up = takeCadKey(kZero);
    if (down || up) {
        // Adding 3 steps back by one without going negative: from preset 0 it gives 3, whose
        // heading is 49152, or 270 degrees.
        viewPreset = (viewPreset + (down ? 3 : 1)) % 4;
        pitch = kPresetPitch;
        heading = viewPreset * 16384;
    }
    CCad::ProcessInput();
}

// A command that is recognised skips its own words, and whatever is left of the line goes to the
// base class at the end. A line that matches nothing is passed on whole. A new branch must skip
// exactly the words it used, or the base class sees them again.
void CCoastlineEditor::ExecuteCommand(const VRKStr& line)
{
    CLexer lexer(line);
    VRKStr word, second;
    lexer.GetWord(word, 0);
    lexer.GetWord(second, 1);
    if (word == "start" && second == "over") {
        lexer.SkipWords(2);
    } else if (word == "slice") {
        lexer.SkipWords(1);
        Slice();
    } else if (word == "add" && second == "polygon") {
        lexer.SkipWords(2);
        action = kCreating;
        moveStep = 0;
        newPolygon->RemoveAllVertices();
    } else if (word == "add" && second == "coastlines") {
        lexer.SkipWords(2);
        LoadCoastlines();
    } else if (word == "test") {
        lexer.SkipWords(1);
        ClipShorelineHalfPlane("gshhs_c.b", kShorelineKeepSouth, 40.0, "test.b");
    } else if (word == "load") {
        lexer.SkipWords(1);
        polygons->LoadData(TileDataName().c_str());
    } else if (word == "dump") {
        lexer.SkipWords(1);
        Dump();
    } else if (word == "save") {
        const std::string name = second.getText();
        // A second word with a dot is taken as a file name. Without one, just "save" is skipped,
        // so in "save slice" the word slice stays in the remainder.
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos) {
            lexer.SkipWords(1);
            polygons->SaveData(TileDataName().c_str());
        } else {
            lexer.SkipWords(2);
            if (lowerCase(name.substr(dot)) == ".shp") {
                // Shapefiles carry degrees; the working set stays in arc-seconds.
                std::unique_ptr<CComplexPolygonSet> copy = polygons->Clone();
                // The conversion works in place, which is why it is done on the clone. The
                // tolerance has to change with the unit: 0.2 arc-seconds is about 0.000056
                // degrees.
                copy->ArcSecondsToDegrees();
                copy->SetTolerance(kDegreeTolerance);
                copy->ExportShapefile(name.c_str(), true);
            }
        }
    } else if (word == "goto" && second == "globe") {
        VRKStr third, xText, zText;
        lexer.GetWord(third, 2);
        lexer.GetWord(xText, 3);
        lexer.GetWord(zText, 4);
        if (third == "tile") {
            const int32_t x = xText.toInt();
            const int32_t z = zText.toInt();
            if (x < 0 || x >= CGlobe::kGlobeTiles || z < 0 || z >= CGlobe::kGlobeTiles)
                VRK_RAISE("goto: globe tile out of range", gMsgInternalError);
            lexer.SkipWords(5);
            SPosition corner;
            // A globe tile has 64 ground tiles a side, so adding 32 aims at its middle: globe tile
            // 10 gives ground tile 672. The camera keeps its altitude.
            CGlobe::GetGroundTileCornerFlat(corner, 64 * x + 32, 64 * z + 32);
            camera.latitude = corner.latitude;
            camera.longitude = corner.longitude;
            // Origin and viewer are moved here as well, because Draw does so just while
            // followCamera is on.
            if (gLatLon) gLatLon->SetOrigin(camera);
            if (gGlobe) gGlobe->SetViewerPosition(camera);
        }
    }
    CCad::ExecuteCommand(lexer.GetRemainder());
}

void CCoastlineEditor::DrawStatus()
{
    char text[128];
    // While an action runs, its prompt replaces the rest of the status.
    if (action == kCreating) {
        drawLeft("Create vertices by clicking left mouse.  Right click when done", 6);
        return;
    }
    if (action == kMovingVertex) {
        drawLeft(moveStep == 0 ? "Select the vertex to move" : "Left click the location to move it to.", 6);
        return;
    }
    // The S key cycles through four modes but there are three names, so the range test keeps the
    // index inside the table.
    static const char* const kModeNames[] = {"poly mode", "position mode", "vertex mode"};
    if (mode >= kPolygonMode && mode <= kVertexMode) drawLeft(kModeNames[mode], 7);
    auto place = [&](const SPosition& at) {
        VRKStr latitude, longitude;
        at.FormatLatitude(latitude, false);
        at.FormatLongitude(longitude, false);
        std::snprintf(text, sizeof text, "lat: %s, lon: %s", latitude.getText(), longitude.getText());
        drawText(text, 20 * kCharWidth, bottomRow(5));
    };
    // These share one place on the screen, so at most one is drawn. A polygon is remarked on just
    // when its orientation is positive.
    if (mode == kPolygonMode && selectedPolygon && selectedPolygon->GetOrientation() > 0)
        drawText("counter clockwise", 20 * kCharWidth, bottomRow(5));
    else if (mode == kPositionMode && mouseGroundValid)
        place(mouseGround);
    else if (mode == kVertexMode && selectedVertex)
        place(SPosition(selectedVertex->z, selectedVertex->x, 0.0));
    std::snprintf(text, sizeof text, "polys: %d", polygons->GetPolygonCount());
    drawRightAligned(text, 5);
    std::snprintf(text, sizeof text, "vert: %d", polygons->GetVertexCount());
    drawRightAligned(text, 4);
    // A heading of 16384 shows as 90.0.
    std::snprintf(text, sizeof text, "heading: %3.1f", heading * 360.0 / 65536.0);
    drawRightAligned(text, 3);
}

// Loads the shoreline for the globe tile under the globe's viewer, or under the camera without a
// globe. The clipped piece is kept under the tile's numbers, such as "12_34.b", and used again
// next time, so a change in the source file has no effect while that piece exists.
void CCoastlineEditor::LoadCoastlines()
{
    SPosition viewer = camera;
    if (gGlobe) gGlobe->GetViewerPosition(viewer);
    const int32_t x = CGlobe::GlobeTileX(viewer);
    const int32_t z = CGlobe::GlobeTileZ(viewer);
    char name[32];
    std::snprintf(name, sizeof name, "%d_%d.b", x, z);
    if (kegGetFileSize(kCoastFolder, name) < 1) {
        SVector min, max;
        globeTileRectangle(x, z, min, max);
        // The rectangle comes in arc-seconds and the clipping takes degrees: 72000 becomes 20.
        ClipShorelineToTile("gshhs_fw.b", SVector(min.x / 3600.0, 0.0, min.z / 3600.0),
                            SVector(max.x / 3600.0, 0.0, max.z / 3600.0), name);
    }
    // Cleared before the set is read and cleaned up, since both pointers refer to its present
    // contents.
    selectedPolygon = nullptr;
    selectedVertex = nullptr;
    polygons->ReadShorelineFile(name);
    polygons->Cleanup();
}

void CCoastlineEditor::Slice()
{
    const int32_t globeX = GlobeX();
    const int32_t globeZ = GlobeZ();
    SVector min, max;
    globeTileRectangle(globeX, globeZ, min, max);
    // A single four-cornered polygon around the whole tile needs no cutting: its level is checked
    // and the function returns without writing a detail file.
    if (polygons->GetPolygonCount() == 1 && polygons->GetVertexCount() == 4 &&
        polygons->GetPolygon(0)->ContainsRectangle(min, max)) {
        const auto* only = dynamic_cast<const CGroundTypePolygon*>(polygons->GetPolygon(0));
        if (only && (only->level < 1 || only->level > 4))
            VRK_RAISE("slice: the covering polygon's level is not 1 to 4", gMsgInternalError);
        // One polygon over the whole tile: the tile is uniform.
        return;
    }
    // Tested before the first tile is cut, so a polygon without a level stops the command before
    // any slicing has been done.
    CGlobeSliceView::requireLevels(*polygons);
    CGlobeSliceView view;
    std::vector<uint8_t> codes;
    // When the slicing reports false, the detail file is not written from partial codes.
    if (!sliceGlobeTileDetail(*polygons, globeX, globeZ, view, codes)) return;
    writeDetailFile(globeX, globeZ, codes);
}

// Gathers the polygons of the coast folder's gtp files whose names start with T and exports them
// as shapefiles in groups of kDumpGroup files. The working set is not touched.
void CCoastlineEditor::Dump()
{
    StringList files;
    FindFilesByExtension(kCoastFolder, "gtp", files, false, nullptr);
    CGroundTypePolygonSet collected;
    int32_t read = 0;
    int32_t sinceExport = 0;
    auto exportGroup = [&] {
        char name[32];
        // The number in the name is the count of files read so far, which grows with each group,
        // so the groups get different names.
        std::snprintf(name, sizeof name, "coast%d.shp", read);
        collected.ArcSecondsToDegrees();
        collected.SetTolerance(kDegreeTolerance);
        collected.ExportShapefile(name, true);
        collected.DeleteAll();
        // The set goes back from degrees to arc-seconds for the next group; it was emptied just
        // before, so no coordinates need converting back.
        collected.SetTolerance(0.2);
        sinceExport = 0;
    };
    // The list counts from 1.
    for (uint16_t i = 1; i <= files.count(); ++i) {
        const std::string path = files.at(i)->getText();
        const size_t slash = path.find_last_of("\\/");
        // "coast\T01.gtp" gives the base "T01.gtp" and, further down, the folder "coast"; without
        // a separator the folder is empty.
        const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (base.empty() || (base[0] != 'T' && base[0] != 't')) continue;
        clearWindow(0);
        char text[300];
        std::snprintf(text, sizeof text, "reading (%s)", path.c_str());
        drawText(text, kCharWidth, kCharHeight);
        showConsoleFrame();
        std::string bytes;
        const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash);
        if (!kegReadWholeFile(folder.c_str(), base.c_str(), bytes))
            VRK_RAISE_F(gMsgFileReadError, "File not found %s", path.c_str());
        CGroundArea area;
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('none'), false, kBinaryStream);
        area.ReadObject(stream, true);
        if (area.polygons) collected.AppendPolygons(*area.polygons);
        ++read;
        ++sinceExport;
        if (read % kDumpGroup == 0) exportGroup();
    }
    // Writes the last, incomplete group. When the count was an exact multiple of the group size,
    // or no file was read, sinceExport is 0 and no empty shapefile appears.
    if (sinceExport > 0) exportGroup();
}
