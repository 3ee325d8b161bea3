// The Tile menu's "Create Globe Tile Texture": one texture for a whole globe
// tile, sampled from the description's image a block per ground tile and
// fitted into a blue frame, written as one RAW (256 or 512 pixels) or as four
// quarters of 512 pixels. No ground tile changes.
#include "editor/app/edit_app.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/globe_tile_texture.h"
#include "editor/terrain/scenery_area.h"
#include "editor/terrain/scenery_description.h"
#include "editor/terrain/terrain_progress.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/span_fill.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "tools/tool_names.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCreateGlobeTileTexture = 40063;
constexpr int kGlobeTileTextureTiles = CGlobe::kGroundTilesPerGlobeTile;
constexpr int kFrame = 2;
constexpr int kQuarterSide = 512;
constexpr int kProgressEvery = 10;
// Lines below the middle of the progress pairs of this command.
constexpr int kSecondLineDrop = 2;
// Clamped coordinates stop just short of 1.0, so a position on or past the far edge of the image
// still samples inside it.
constexpr float kLastCoordinate = 0.999999f;
// Fills the block of a ground tile that is missing or fails the rectangle test against the source
// image.
constexpr STargaPixel kOutside{0, 128, 0, 0};
constexpr STargaPixel kFrameColour{0, 0, 128, 0};

// The negated comparison sends NaN to 0 along with the negatives; a plain "value < 0.0" would let
// NaN through. A value of 1.2 becomes 0.999999.
float clampCoordinate(double value)
{
    if (!(value >= 0.0)) return 0.0f;
    return std::min(static_cast<float>(value), kLastCoordinate);
}

// Puts the globe tile one font height above the middle of the progress area and the second text
// just below it. It measures gTallThinFont, which OnCreateGlobeTileTexture checks before any work
// starts.
void showStep(int gx, int gz, const std::string& second)
{
    char first[64];
    std::snprintf(first, sizeof first, "Creating globe tile texture for %d,%d", gx, gz);
    const int middle = progressMiddle();
    showProgressTexts({{first, middle - progressFontHeight(gTallThinFont), nullptr}, {second.c_str(), middle + kSecondLineDrop, nullptr}});
}

// Builds a relative path with both tile numbers padded to three digits: 5, 12 and "FULLTILE.RAW"
// give DATA\d005012\FULLTILE.RAW. Anything beyond 47 characters would be cut off.
std::string folderFile(int gx, int gz, const char* name)
{
    char path[48];
    std::snprintf(path, sizeof path, "DATA\\d%03d%03d\\%s", gx, gz, name);
    return path;
}

}  // namespace

int globeTextureSide(int listPosition) { return listPosition == 1 ? 512 : listPosition == 2 ? 1024 : 256; }

// Needs side × side pixels in the picture. With side 256 the inner square is 252 wide: row 0 goes
// to 2 and row 255 to 2 + 255 × 252 / 256 = 253, so rows 0, 1, 254 and 255 stay blue. Rows 0 and 1
// both land on 2, and row 1 wins because it is written later. Shrinking leaves no gaps inside the
// frame.
std::vector<STargaPixel> fitIntoFrame(const std::vector<STargaPixel>& picture, int side)
{
    std::vector<STargaPixel> out(static_cast<size_t>(side) * side, kFrameColour);
    const int64_t inner = side - 2 * kFrame;
    for (int r = 0; r < side; ++r) {
        const int64_t row = kFrame + r * inner / side;
        for (int c = 0; c < side; ++c) {
            const int64_t column = kFrame + c * inner / side;
            out[static_cast<size_t>(row * side + column)] = picture[static_cast<size_t>(r) * side + c];
        }
    }
    return out;
}

void installGlobeTileTextureCommand()
{
    installEditorCommands({{kCreateGlobeTileTexture, &CEditApp::OnCreateGlobeTileTexture}});
}

void CEditApp::OnCreateGlobeTileTexture()
{
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    CTerrainWorkHold hold;
    const SPosition& kept = hold.KeptPosition();

    CCreateGlobeTileTextureDlg dialog;
    dialog.globeX = static_cast<uint32_t>(CGlobe::GlobeTileX(kept));
    // A row outside the globe is brought to the nearest valid one before it is shown in the
    // dialog.
    dialog.globeZ = static_cast<uint32_t>(std::clamp(CGlobe::GlobeTileZ(kept), 0, CGlobe::kGlobeTiles - 1));
    dialog.textureSize = 0;
    if (dialog.DoModal() != toolkit::IDOK) return;
    const int side = globeTextureSide(dialog.textureSize);

    SSceneryDescription description;
    if (!readTypedDescription(dialog.inputFile, false, description)) return;

    const int x = static_cast<int>(dialog.globeX), z = static_cast<int>(dialog.globeZ);
    char line[64];
    std::snprintf(line, sizeof line, "Creating texture for globe tile %d,%d", x, z);
    clearFrameBuffer();
    showProgressLine(line);
    CreateGlobeTileTexture(x, z, side, side, description.imageSouthWest, description.imageNorthEast,
                           description.imageSouthWest, description.imageNorthEast, description.imagePath);

    hold.Release();
}

// Samples one block of pixels for each ground tile into a square picture, frames the whole
// picture, then cuts it into the pieces that globeTexturePieces lists and stores them one by one.
void CEditApp::CreateGlobeTileTexture(int gx, int gz, int width, int height, const SPosition&, const SPosition&,
                                      const SPosition& imageSouthWest, const SPosition& imageNorthEast,
                                      const std::string& imagePath)
{
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    centreGlobeOn(gx, gz);
    platform::createDirectories(globeTileFolder(gx, gz));

    showProgressLine("Loading source targa image...");
    auto image = std::make_unique<CTargaImage>();
    // When the image doesn't open, the globe is already centred and the folder made, but no
    // texture file has been touched.
    if (!image->open(imagePath.c_str(), 0)) {
        reportMissingSourceImage(imagePath);
        return;
    }

    // The picture is square: the width gives its side and its blocks.
    const int side = std::clamp(width, kGlobeTileTextureTiles, 1024);
    // With 64 ground tiles along a side, 256 pixels give blocks of 4 and 1,024 give blocks of 16.
    // The lower clamp on the side keeps this at 1 or more, so the step divisions below never
    // divide by zero.
    const int blockWidth = side / kGlobeTileTextureTiles;
    const int blockHeight = std::clamp(height, kGlobeTileTextureTiles, 1024) / kGlobeTileTextureTiles;
    const double imageWidth = image->width(), imageHeight = image->height();
    std::vector<STargaPixel> picture(static_cast<size_t>(side) * side);
    int remaining = kGlobeTileTextureTiles * kGlobeTileTextureTiles;
    for (int j = 0; j < kGlobeTileTextureTiles; ++j)
        for (int i = 0; i < kGlobeTileTextureTiles; ++i) {
            --remaining;
            const CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, i, j);
            SGroundTileInfo info;
            if (tile) tile->GetTileInfo(info);
            // A null tile ends the test before info is read, and its block is then filled with
            // kOutside.
            const bool inside =
                    tile && isTileInsideRectangle(info.corners[0], info.corners[3], imageSouthWest, imageNorthEast);
            // The count is lowered before this test, so it can reach 0 on the last tile. Tiles
            // outside the image count down too but show no message.
            if (inside && remaining % kProgressEvery == 0)
                showStep(gx, gz, "Samples remaining for texture: " + std::to_string(remaining));
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (inside) {
                // Corner 0 is the south-west and corner 3 the north-east. Image rows grow
                // southwards, so y0 is the larger of the two rows.
                positionToImagePixel(info.corners[0], imageSouthWest, imageNorthEast, image->width(), image->height(),
                                     x0, y0);
                positionToImagePixel(info.corners[3], imageSouthWest, imageNorthEast, image->width(), image->height(),
                                     x1, y1);
            }
            // Divided as doubles to keep the fraction: 40 image pixels over a block of 4 step by
            // 10, while 42 step by 10.5 instead of drifting.
            const double stepX = static_cast<double>(x1 - x0) / blockWidth;
            const double stepY = static_cast<double>(y0 - y1) / blockWidth;
            for (int k = 0; k < blockHeight; ++k) {
                // Row 0 of the picture is its northern edge, while j and k count from the south.
                // With side 256 and blocks of 4, j = 0, k = 0 gives row 255 and j = 63, k = 3
                // gives row 0.
                const int row = side - 1 - blockHeight * j - k;
                // Happens only when the height asks for taller blocks than the width: 256 by 512
                // has blocks 8 high, and j = 32 would already give row -1.
                if (row < 0) continue;
                for (int t = 0; t < blockWidth; ++t) {
                    STargaPixel& pixel = picture[static_cast<size_t>(row) * side + blockWidth * i + t];
                    if (!inside) {
                        pixel = kOutside;
                        continue;
                    }
                    const float u = clampCoordinate((x0 + t * stepX) / imageWidth);
                    // Runs from the tile's southern edge northwards as k grows. With y0 = 200, y1
                    // = 160 and blocks of 4, the sampled rows are 200, 190, 180 and 170.
                    const float v = clampCoordinate((y1 + (blockHeight - k) * stepY) / imageHeight);
                    pixel = image->sample(u, v);
                    // The source image's own extra byte is not carried into the texture.
                    pixel.extra = 0;
                }
            }
        }
    // Gives the source image's memory back before the framed copy and the pieces are allocated.
    image.reset();

    // Framing comes before cutting, so the quarters have blue only along the outer edges of the
    // globe tile and their inner edges still meet.
    const std::vector<STargaPixel> framed = fitIntoFrame(picture, side);
    for (const SGlobeTexturePiece& piece : globeTexturePieces(side)) {
        showStep(gx, gz, piece.progress);
        std::vector<STargaPixel> pixels(static_cast<size_t>(piece.side) * piece.side);
        // Rows are copied singly because the strides differ: the framed picture has side pixels a
        // row, the piece only its own. FULLTEX4 starts at 512 × 1,024 + 512 = 524,800.
        for (int r = 0; r < piece.side; ++r)
            std::copy_n(framed.begin() + static_cast<std::ptrdiff_t>(piece.row + r) * side + piece.column, piece.side,
                        pixels.begin() + static_cast<std::ptrdiff_t>(r) * piece.side);
        std::string fault;
        if (!storeTileTexture(pixels.data(), piece.side, folderFile(gx, gz, (piece.name + ".TGA").c_str()),
                              folderFile(gx, gz, (piece.name + ".RAW").c_str()), fault)) {
            // The first failure ends the loop, and pieces stored before it stay on disk. Leaving
            // by break rather than return still runs the clean-up below.
            showErrorBox(fault);
            break;
        }
    }

    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    flushTextureCache();
}

std::vector<SGlobeTexturePiece> globeTexturePieces(int side)
{
    if (side < 1024) return {{"FULLTILE", 0, 0, side, "Converting to .RAW\\.ACT texture"}};
    std::vector<SGlobeTexturePiece> quarters;
    // q / 2 picks the row and q % 2 the column, so q = 2 is FULLTEX3 at row 512, column 0. The
    // four cover the picture only when its side is 1,024, the upper limit CreateGlobeTileTexture
    // sets.
    for (int q = 0; q < 4; ++q)
        quarters.push_back({"FULLTEX" + std::to_string(q + 1), q / 2 * kQuarterSide, q % 2 * kQuarterSide, kQuarterSide,
                            "Converting to .RAW\\.ACT texture (" + std::to_string(q + 1) + " of 4)"});
    return quarters;
}
