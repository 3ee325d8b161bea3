/*
 * Turns shoreline polygons into land, water and own-file codes for globe tiles, painting the map
 * as the work goes on. Commands come in through ExecuteCommand: a world or rectangle slice runs
 * through SliceBlocks, which clips the polygons block by block and passes each piece to
 * SliceBlock, while a high-detail slice takes the single globe tile under the cursor down to its
 * ground tiles. The codes array is filled only by SliceBlock and lives in memory; what lasts is
 * the files written on the way. The "db" command has to create the database before the status
 * shows ground types or ShowGlobeTiles paints anything.
 */
#include "editor/terrain_editors/ground_type_editor.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/terrain_editors/coastline_editor.h"
#include "editor/terrain_editors/terrain_console.h"
#include "editor/terrain_editors/tile_slicer.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/lexer.h"
#include "globe/globe.h"
#include "platform/assertion.h"
#include "platform/file_ptr.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/pipeline/span_fill.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/ground/shoreline.h"
#include "shell/controls/key_state.h"

namespace {

constexpr int kStatusLine = 11;  // the map's line spacing
constexpr int kEscape = 27;
// 16 blocks of kBlockTiles (16) tiles give 256 tiles, the side of the codes array.
constexpr int32_t kBlocks = 16;  // blocks each way of the globe

// The map's colour for a slice in progress is shown at once.
class CMapSliceView : public CDetailSliceView {
public:
    explicit CMapSliceView(CMap& map) : map_(map) { }
    void ShowDone(const SVector& min, const SVector& max, uint32_t colour) override
    {
        gColor = colour;
        map_.FillRectangle(rectangleCorner(min), rectangleCorner(max));
        showConsoleFrame();
    }

private:
    // Borrowed, so the map must outlive the view; SliceHighDetail keeps its view as a local for
    // that reason.
    CMap& map_;
};

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CGroundTypeDatabase, and the unique_ptr member needs the complete type to delete it.
CGroundTypeEditor::CGroundTypeEditor() = default;

CGroundTypeEditor::~CGroundTypeEditor() = default;

// Looks at the first three words, lets the matching command skip the words it takes, and hands
// what remains to the base map. A line that matches nothing here therefore reaches the base class
// whole.
void CGroundTypeEditor::ExecuteCommand(const VRKStr& line)
{
    CLexer lexer(line);
    VRKStr word, second, third;
    lexer.GetWord(word, 0);
    lexer.GetWord(second, 1);
    lexer.GetWord(third, 2);
    if (word == "slice") {
        if (second == "high" && third == "detail") {
            lexer.SkipWords(3);
            const SPosition at = ScreenToPosition(cursorX, cursorY);
            SliceHighDetail(CGlobe::GlobeTileX(at), CGlobe::GlobeTileZ(at));
        } else {
            lexer.SkipWords(2);
            if (world) SliceWorld(second.getText());
            else SliceRectangle(second.getText());
        }
    } else if (word == "db") {
        lexer.SkipWords(1);
        // The old database goes before the new one is built, so the two never exist together. If
        // building throws, the pointer stays null, which the methods that use it check for.
        database.reset();
        database = std::make_unique<CGroundTypeDatabase>();
    } else if (word == "test") {
        lexer.SkipWords(1);
    } else if (word == "vesper") {
        lexer.SkipWords(3);
        RepairShorelineGreenwich(second.getText());
    } else if (word == "show" && second == "globe" && third == "tiles") {
        lexer.SkipWords(3);
        ClearScreen();
        Draw();
        ShowGlobeTiles();
        showConsoleFrame();
        // Holds the painted tiles on the screen until a key is pressed.
        getKey();
    } else if (word == "prime") {
        lexer.SkipWords(3);
        SplitShorelineAtMeridian(second.getText(), third.getText());
    } else if (word == "data") {
        lexer.SkipWords(1);
        WriteTestFile();
    }
    CWorldCoastlineMap::ExecuteCommand(lexer.GetRemainder());
}

void CGroundTypeEditor::DrawStatus()
{
    CWorldCoastlineMap::DrawStatus();
    if (!database) return;
    const SPosition at = ScreenToPosition(cursorX, cursorY);
    char text[96];
    std::snprintf(text, sizeof text, "type: %s", GroundTypeName(database->GetGroundType(at)).getText());
    drawText(text, 7, gFrameBuffer.yMax - 2 * kStatusLine);
    std::snprintf(text, sizeof text, "hit rate: %0.2f", static_cast<double>(database->GetHitRate()));
    // Right-aligned 7 pixels in from xMax, so the width can only be measured once the text is
    // formatted.
    drawText(text, gFrameBuffer.xMax - 7 - getEngineTextWidth(text), gFrameBuffer.yMax - 5 * kStatusLine);
}

void CGroundTypeEditor::FillTile(const SVector& min, const SVector& max, uint32_t colour)
{
    gColor = colour;
    FillRectangle(rectangleCorner(min), rectangleCorner(max));
    // A slice runs to its end inside one command, so the frame is shown here, or the progress
    // would stay unseen until the command returned.
    showConsoleFrame();
}

// Slices columns 0 to 15 of rows 3 to 15, which is 208 blocks; globe tile rows 0 to 47 are left
// alone.
void CGroundTypeEditor::SliceWorld(const char* file)
{
    CGroundTypePolygonSet all;
    all.ReadShorelineFile(file);
    SliceBlocks(all, 0, kBlocks - 1, kFirstBlockRow, kBlocks - 1);
}

void CGroundTypeEditor::SliceRectangle(const char* file)
{
    CGroundTypePolygonSet all;
    all.ReadShorelineFile(file);
    const SPosition southWest(south, west.value(), 0.0);
    const SPosition northEast(north, east.value(), 0.0);
    double eastX = east.value();
    // A rectangle across longitude 0 has its east below its west. With west 1290000 and east 6000,
    // eastX becomes 1302000, so the clipping box still runs from low to high.
    if (eastX < west.value()) eastX += 1296000.0;
    CGroundTypePolygonSet part;
    all.ClipToRectangle(SVector(west.value(), 0.0, south), SVector(eastX, 0.0, north), part);
    // The block numbers come from the positions without the added turn, so the first column may
    // exceed the last: tiles 250 and 3 give columns 15 and 0, and SliceBlocks wraps between them.
    SliceBlocks(part, CGlobe::GlobeTileX(southWest) / kBlockTiles, CGlobe::GlobeTileX(northEast) / kBlockTiles,
                CGlobe::GlobeTileZ(southWest) / kBlockTiles, CGlobe::GlobeTileZ(northEast) / kBlockTiles);
}

// The loops test for the end only after a block is done, so equal first and last numbers still
// give one pass, and columns 14 to 1 run 14, 15, 0, 1. The last numbers must lie in 0 to 15, or
// stepping modulo 16 never reaches them.
bool CGroundTypeEditor::SliceBlocks(const CGroundTypePolygonSet& set, int32_t firstColumn, int32_t lastColumn,
                                    int32_t firstRow, int32_t lastRow)
{
    for (int32_t row = firstRow;; row = (row + 1) % kBlocks) {
        for (int32_t column = firstColumn;; column = (column + 1) % kBlocks) {
            // Esc is looked at only between blocks, so a block once begun is finished and its
            // files are complete. The key state and the queue are both cleared so that the same
            // press is not acted on again.
            if (gKeyState[cad_keys::kEsc]) {
                gKeyState[cad_keys::kEsc] = 0;
                flushKeys();
                return false;
            }
            SVector min, max;
            globeBlockRectangle(kBlockTiles * column, kBlockTiles * row, kBlockTiles, min, max);
            SetExtents(rectangleCorner(min), rectangleCorner(max));
            ClearScreen();
            Draw();
            CGroundTypePolygonSet block;
            // Clipping once per block leaves far fewer polygons for the 256 tile tests that
            // follow.
            set.ClipToRectangle(min, max, block);
            if (block.GetPolygonCount() > 0) {
                char name[32];
                // Column 5, row 9 gives "st0509.mdl"; a block without polygons gets no model.
                std::snprintf(name, sizeof name, "st%02d%02d.mdl", column, row);
                block.SaveAsModel(name);
            }
            SliceBlock(block, column, row);
            if (column == lastColumn) break;
        }
        if (row == lastRow) break;
    }
    return true;
}

// Block (2, 5) covers globe tiles x 32 to 47 and z 80 to 95. The set should already be clipped to
// the block, because an empty one is taken to mean open water.
void CGroundTypeEditor::SliceBlock(const CGroundTypePolygonSet& set, int32_t column, int32_t row)
{
    const int32_t firstX = kBlockTiles * column;
    const int32_t firstZ = kBlockTiles * row;
    if (set.GetPolygonCount() == 0) {
        for (int32_t x = firstX; x < firstX + kBlockTiles; ++x)
            for (int32_t z = firstZ; z < firstZ + kBlockTiles; ++z)
                codes[static_cast<size_t>(x * 256 + z)] = kTileCodeWater;
        // An all-water block is painted as one rectangle and writes no tile files.
        SVector min, max;
        globeBlockRectangle(firstX, firstZ, kBlockTiles, min, max);
        FillTile(min, max, tileCodeColour(kTileCodeWater));
        return;
    }
    for (int32_t x = firstX; x < firstX + kBlockTiles; ++x)
        for (int32_t z = firstZ; z < firstZ + kBlockTiles; ++z) {
            VRK_ASSERT(x >= 0 && x < CGlobe::kGlobeTiles);
            VRK_ASSERT(z >= 0 && z < CGlobe::kGlobeTiles);
            SVector min, max;
            globeTileRectangle(x, z, min, max);
            char name[32];
            std::snprintf(name, sizeof name, "gt%03d%03d.gtp", x, z);
            // This call may also write the tile's file, named for example "gt007120.gtp" for tile
            // (7, 120).
            const int32_t code = classifyTile(set, min, max, x, z, name);
            // A tile with no code keeps its earlier entry in the array and its present look on the
            // map.
            if (code == kTileCodeNone) continue;
            codes[static_cast<size_t>(x * 256 + z)] = static_cast<uint8_t>(code);
            FillTile(min, max, tileCodeColour(code));
        }
}

// Goes through a temporary shoreline file: the region of the tile is extracted to it and read back
// as polygons. Both file names are fixed, so each run replaces the last extract.
void CGroundTypeEditor::SliceHighDetail(int32_t globeX, int32_t globeZ)
{
    SVector min, max;
    globeTileRectangle(globeX, globeZ, min, max);
    SetExtents(rectangleCorner(min), rectangleCorner(max));
    ClearScreen();
    Draw();
    ExtractShorelineRegion("gshhs_i.b", "tmp1.b", min, max);
    CGroundTypePolygonSet all;
    all.ReadShorelineFile("tmp1.b");
    // With no shoreline in the region it stops here, before a detail file is written.
    if (all.GetPolygonCount() == 0) return;
    CMapSliceView view(*this);
    std::vector<uint8_t> detail;
    // The result can be ignored because CMapSliceView keeps the default BeforeTile, which never
    // stops a slice, so the codes are complete when they are written.
    sliceGlobeTileDetail(all, globeX, globeZ, view, detail);
    writeDetailFile(globeX, globeZ, detail);
}

void CGroundTypeEditor::ShowGlobeTiles()
{
    if (!database) return;
    for (int32_t x = 0; x < CGlobe::kGlobeTiles; ++x)
        for (int32_t z = 0; z < CGlobe::kGlobeTiles; ++z) {
            const int32_t code = database->GetGlobeTileCode(x, z);
            // Codes outside 1 to 4 are skipped, leaving the map visible there. The caller shows
            // the frame afterwards.
            if (code < kTileCodeLand || code > kTileCodeOther) continue;
            SVector min, max;
            globeTileRectangle(x, z, min, max);
            gColor = tileCodeColour(code);
            FillRectangle(rectangleCorner(min), rectangleCorner(max));
        }
}

void CGroundTypeEditor::WriteTestFile()
{
    platform::FilePtr file(std::fopen(platform::resolvePath("coast\\poly.b").c_str(), "wb"));
    if (!file) VRK_RAISE("Can't open file coast\\poly.b", gMsgFileWriteError);
    SShorelineHeader header;
    // Must equal the number of points written below.
    header.n = 6;
    header.greenwich = 1;
    WriteShorelineHeader(file.get(), header);
    const double points[6][2] = {{10, 0}, {5, -10}, {-10, -10}, {-5, 0}, {-10, 5}, {5, 10}};
    for (const auto& point : points) WriteShorelinePoint(file.get(), point[0], point[1], true);
    // Releasing the pointer first prevents a second close. The result is checked because buffered
    // data may reach the disk only at the close, and a full disk would show up here.
    if (std::fclose(file.release()) != 0) VRK_RAISE("Can't write file coast\\poly.b", gMsgFileWriteError);
}

void runGroundTypeEditorMenu()
{
    for (;;) {
        clearFrameBuffer();
        // Drops keys left over from an editor that has just ended, so they cannot choose a menu
        // line.
        clearKeyQueue();
        drawText("1. Interactive Coastline Editor", 0, kConsoleGlyphRows);
        drawText("2. Older coastline slicer", 0, 2 * kConsoleGlyphRows);
        showConsoleFrame();
        const int key = getKey();
        if (key == '1') {
            // Local to this branch, so the editor is destroyed before the menu is drawn again.
            CCoastlineEditor editor;
            editor.Run();
        } else if (key == '2') {
            CGroundTypeEditor editor;
            editor.Run();
        } else if (key == kEscape || key == 0) {
            // A key value of 0 leaves the menu as Esc does; other keys just draw it again.
            return;
        }
    }
}
