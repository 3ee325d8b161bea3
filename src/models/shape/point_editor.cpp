// The point editor: a flat view of gShapeModel along one axis with a cursor
// read-out in model coordinates, and the point and corner number overlays
// that it shares with the 3-D viewer.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "models/shape/point_editing.h"
#include "foundation/math/units.h"
#include "models/shape/shape_editor.h"
#include "models/shape/shape_keys.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"
#include "models/shape/shape_view_state.h"
#include "models/shape/shape_viewer.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/video/engine_timer.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/mouse_state.h"

using namespace shape_keys;

namespace {

// The zoom is the distance from the view centre to the top edge in 1/256 model units, so this
// start shows 256 units upwards. A larger value shows more of the model.
constexpr int32_t kStartZoom = 65536;
constexpr int32_t kPointEditorZoomStep = 1024;
// Keeps the zoom, and with it the eye distance, above zero; the closest view reaches 4 units from
// the centre.
constexpr int32_t kPointEditorMinZoom = 1024;
// The eye stands this many zoom values away; the depth entries of the view
// matrix are divided by as much, so the picture keeps its scale.
constexpr int32_t kEyeDistance = 16;
constexpr int32_t kDepthMarkWidth = 7;
constexpr int kDepthColour = 31;
constexpr int kCrossColour = 16;
constexpr int kNumberColour = 7;

ShapeModel& pointEditorModel() { return gShapeModel; }

// Puts the eye on the y, x or negative z axis for viewAxis 0, 1 and 2. It runs on each pass of the
// editor, so a new axis or zoom takes effect in the next picture.
void setAxisView()
{
    const SPointEditorState& state = gPointEditor;
    const int32_t distance = kEyeDistance * state.zoom;
    if (state.viewAxis == 0) {
        setViewAngles(kQuarterTurn, 0, 0);
        setViewPosition(0, distance, 0);
    } else if (state.viewAxis == 1) {
        setViewAngles(0, 0, 3 * kQuarterTurn);
        setViewPosition(distance, 0, 0);
    } else {
        setViewAngles(0, 0, 0);
        setViewPosition(0, 0, -distance);
    }
    // Divides in place, and so relies on the branch above having set the angles afresh.
    for (int i : {2, 5, 8}) gViewMatrix[i] /= kEyeDistance;
    int32_t origin[] = {MRGL_ORIGIN, 0, 0, 0, MRGL_RETURN};
    drawMrgl(origin);
}

// Projects a point and draws its dot and label; the label only when it fits.
void drawNumberAt(int point, int label)
{
    const ShapePoint& p = pointEditorModel().points[static_cast<size_t>(point)];
    EngineVertex v{};
    // Model coordinates become 1/256 units: 1.5 turns into 384.
    transformVertex(v, {static_cast<int32_t>(p.x * 256.0f), static_cast<int32_t>(p.y * 256.0f),
                        static_cast<int32_t>(p.z * 256.0f)});
    // Must precede the projection, which divides by the depth.
    if (v.z < 1) return;
    projectPoint(v);
    if (vertexClipped(v)) return;
    // Screen positions are 16.16 fixed point; the shift leaves whole pixels.
    const int32_t x = v.sx >> 16, y = v.sy >> 16;
    const FrameBufferDesc& f = gFrameBuffer;
    if (x < f.xMin || x > f.xMax || y < f.yMin || y > f.yMax) return;
    // Repeats the colour index in all four bytes: 7 becomes 0x07070707.
    gColor = static_cast<uint32_t>(kNumberColour) * 0x01010101u;
    putPixel(x, y);
    const std::string text = shapeFormat("%d", label);
    if (x + 1 + getEngineTextWidth(text.c_str()) <= f.xMax && y + 1 + shapeLineHeight() <= f.yMax)
        drawTextColored(text.c_str(), x + 1, y + 1);
}

}  // namespace

void drawPointNumbers()
{
    if (!gPointEditor.showPointNumbers) return;
    ShapeModel& m = pointEditorModel();
    // One flag per point, set at first. With the part filter on they are cleared and set again
    // from the part's polygons, so a point that no polygon of that part uses is hidden.
    std::vector<char> shown(static_cast<size_t>(m.npoints), 1);
    if (gShapeViewer.showPartOnly && m.currentPart != -1) {
        std::fill(shown.begin(), shown.end(), 0);
        for (int i = 0; i < m.npoly; ++i) {
            const ShapePolygon& p = m.polys[static_cast<size_t>(i)];
            if (p.part != m.currentPart) continue;
            for (int k = 0; k < p.ncorners; ++k)
                if (p.corners[k] >= 0 && p.corners[k] < m.npoints) shown[static_cast<size_t>(p.corners[k])] = 1;
        }
    }
    std::vector<int> order(static_cast<size_t>(m.npoints));
    std::iota(order.begin(), order.end(), 0);
    // Largest z first, so that numbers at smaller z are drawn later and stay readable where they
    // overlap. Equal z keeps index order, which keeps overlapping labels from swapping between
    // pictures.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m.points[static_cast<size_t>(a)].z > m.points[static_cast<size_t>(b)].z;
    });
    for (int i : order)
        if (shown[static_cast<size_t>(i)]) drawNumberAt(i, i);
}

void drawPolygonPointNumbers(int polygon)
{
    if (!gPointEditor.showCornerNumbers) return;
    ShapeModel& m = pointEditorModel();
    // An index outside the table, such as -1, simply draws nothing.
    if (polygon < 0 || polygon >= m.npoly) return;
    const ShapePolygon& p = m.polys[static_cast<size_t>(polygon)];
    for (int k = 0; k < p.ncorners; ++k)
        if (p.corners[k] >= 0 && p.corners[k] < m.npoints) drawNumberAt(p.corners[k], p.corners[k]);
}

// Runs the flat view until Escape or quitting, with one pass of key handling and drawing per
// picture. Zoom and move mode start afresh on entry, while the view axis and depth mark keep the
// values gPointEditor already held.
void runPointEditor()
{
    SPointEditorState& state = gPointEditor;
    ShapeModel& m = pointEditorModel();
    state.zoom = kStartZoom;
    state.moveMode = false;
    shapeClear();
    shapeShow();
    // One row per viewAxis: the axis looked along, the one running up the screen, and the one
    // running across it.
    static const char kAxisLetters[3][3] = {{'Y', 'Z', 'X'}, {'X', 'Y', 'Z'}, {'Z', 'Y', 'X'}};
    while (!shapeKeyDown(kEsc) && !shapeQuitting()) {
        shapeClear();
        setAxisView();
        clearKeyQueue();
        if (shapeTakeKey(kI)) state.viewAxis = (state.viewAxis + 1) % 3;
        if (shapeTakeKey(kMinus)) state.zoom += kPointEditorZoomStep;
        if (shapeTakeKey(kEquals)) state.zoom = std::max(state.zoom - kPointEditorZoomStep, kPointEditorMinZoom);
        if (!state.moveMode) {
            shapeText(1, "Insert at end");
        } else {
            shapeText(1, shapeFormat("Move point : %d", state.pointToMove));
            // Tested on every pass, because deleting points with D can leave the chosen index
            // beyond the end.
            if (state.pointToMove >= 0 && state.pointToMove < m.npoints) {
                const ShapePoint& p = m.points[static_cast<size_t>(state.pointToMove)];
                shapeText(2, shapeFormat("from %f,%f,%f", p.x, p.y, p.z));
            }
        }
        if (shapeTakeKey(kD)) deletePointPrompt();
        if (shapeTakeKey(kM)) {
            const std::string answer = shapeInput("Point to move : ", 19, 1);
            char* end = nullptr;
            const long index = std::strtol(answer.c_str(), &end, 10);
            if (!answer.empty() && end != answer.c_str() && index >= 0 && index < m.npoints) {
                state.moveMode = true;
                state.pointToMove = static_cast<int>(index);
            }
        }
        const int32_t w = gFrameBuffer.xSize, h = gFrameBuffer.ySize;
        // Offset from the centre as a fraction of half the width, times the shape of the screen,
        // times the zoom. At 640 by 480 the shape factor is 1, so x = 480 with zoom 65536 reads
        // 0.5 * 256 = 128; at 320 by 200 the factor is 1.2.
        const double horizontal = (gMouseState.x - w / 2.0) / (w / 2.0) * (0.75 * w / h) * state.zoom / 256.0;
        // Negated because screen rows count downwards while the read-out grows upwards.
        const double vertical = -(gMouseState.y - h / 2.0) / (h / 2.0) * state.zoom / 256.0;
        // Pressing the button in the leftmost 7 columns sets the depth from the mouse row. It
        // stays until set again, and supplies the third number of the read-out.
        if ((gMouseState.buttons & 1u) && gMouseState.x < kDepthMarkWidth) {
            state.depthRow = gMouseState.y;
            state.depthValue = static_cast<float>(vertical);
        }
        gColor = static_cast<uint32_t>(kDepthColour) * 0x01010101u;
        drawClippedLine(0, state.depthRow, kDepthMarkWidth - 1, state.depthRow);
        shapeStatusText(w / 2 + 2, h - shapeLineHeight(), shapeFormat("%f,%f,%f", horizontal, vertical, state.depthValue));
        gColor = static_cast<uint32_t>(kCrossColour) * 0x01010101u;
        drawClippedLine(w / 2, 0, w / 2, h - 1);
        drawClippedLine(0, h / 2, w - 1, h / 2);
        const char* letters = kAxisLetters[state.viewAxis];
        // Makes each letter a zero-terminated string of its own for the text calls.
        const char axisText[3][2] = {{letters[0], 0}, {letters[1], 0}, {letters[2], 0}};
        shapeStatusText(0, 0, axisText[0]);
        shapeStatusText(w / 2 + 2, 0, axisText[1]);
        shapeStatusText(w - kConsoleCharWidth, h / 2 - shapeLineHeight(), axisText[2]);
        shapeText(h / shapeLineHeight() - 1,
                  shapeFormat("%d,%d,%d", gMouseState.x, gMouseState.y, static_cast<int>(gMouseState.buttons)));
        // Inserting at the cursor and moving a point are not offered yet.
        drawShapeModel();
        // Follows the model so that the numbers lie on top of it.
        drawPointNumbers();
        handleFileKeys();
        if (shapeTakeKey(kH)) showHelpFile("point.hlp");
        shapeShow();
    }
    // Drops keys still waiting, so that they do not reach whatever runs after the editor.
    shapeEmptyKeys();
}
