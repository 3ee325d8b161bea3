/*
 * Runs the interactive 3-D view of the shape model, with its help and palette pages. Each frame
 * sets the view, loads the model's points into the engine's vertex table, draws polygons and
 * outlines from it, then reads the keys that change gShapeViewer or gShapeModel. The order
 * matters: outlines use the planes and vertices the polygon pass leaves, the mouse and wheel tools
 * run before the matrix is popped, and commands with screens of their own run after the frame is
 * shown. Selection indices are brought back into range after edits, which can shrink the polygon
 * table.
 */
#include "models/shape/shape_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "models/parts/part_polygon.h"
#include "models/shape/point_editing.h"
#include "models/shape/shape_editor.h"
#include "models/shape/shape_keys.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_operations.h"
#include "models/shape/shape_reducers.h"
#include "models/shape/shape_screen.h"
#include "models/shape/shape_view_state.h"
#include "models/shape/shape_wheel.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/video/engine_timer.h"
#include "render/input/console_input.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/mouse_state.h"

using namespace shape_keys;

SShapeViewerState gShapeViewer;
SPointEditorState gPointEditor;

const char* const kShapeRenderModeNames[5] = {"Texture map", "Texture map w/ol", "Flat shade", "Flat shade w/ol",
                                              "Outline"};

namespace {

constexpr int kMaxViewerPoints = MAX_POINTS;
constexpr int32_t kStartEye[3] = {0, 0, -65536};
// The limits hold for the stored value, which runs opposite to the zoom shown: 4096 shows as 65536
// / 4096 = 16.00, the start value 65536 as 1.00.
constexpr int32_t kMinZoom = 4096;
constexpr int32_t kMaxZoom = 16777216;
constexpr int32_t kZoomStep = 4096;
constexpr int kDetailStep = 2048;
constexpr int kMaxDetail = 65535;
constexpr int kColourSlots = 16;
constexpr int kBackgrounds = 8;
constexpr int kRenderModes = 5;
// trunc(65536 / tan 30 degrees): the narrow view's 16.16 widening of the
// screen components.
constexpr int64_t kNarrowViewFactor = 113511;
constexpr int32_t kAmbient = 32000;
constexpr int32_t kLightComponent = 46333;
// Model units per foot.
constexpr float kUnitsPerFoot = 256.0f;
// Timer ticks of 1/1179648 s to 1/65536 s.
constexpr int32_t kTicksPerFrameUnit = 18;

ShapeModel& shapeViewerModel() { return gShapeModel; }
ShapePolygon& shapeViewerPolyAt(int i) { return gShapeModel.polys[static_cast<size_t>(i)]; }

int32_t lineY(int line) { return line * shapeLineHeight(); }
int32_t fromBottom(int lines) { return gFrameBuffer.ySize - lines * shapeLineHeight(); }
void text(int32_t x, int32_t y, const std::string& s) { shapeStatusText(x, y, s); }

void runList(int32_t* list) { drawMrgl(list); }

// A current part of -1 means none is chosen, and then nothing is hidden even with the part-only
// setting on.
bool partShown(const ShapePolygon& p)
{
    return !gShapeViewer.showPartOnly || shapeViewerModel().currentPart == -1 || p.part == shapeViewerModel().currentPart;
}

// The record of one polygon's facet: kind, corners, plane, then the corners
// (with u and v in 16.16 for textured kinds), and the end of the list.
std::vector<int32_t> facetRecord(const ShapePolygon& p, int32_t kind, bool textured)
{
    std::vector<int32_t> list;
    // Six header numbers, up to three for each corner, and the end mark: a textured quad takes 6 +
    // 12 + 1 = 19. Untextured corners take one number each, so the reserve covers both forms.
    list.reserve(6 + 3 * static_cast<size_t>(p.ncorners) + 1);
    list.push_back(kind);
    list.push_back(p.ncorners);
    for (int c = 0; c < 3; ++c) list.push_back(truncToInt32(p.normal[c] * kMrglNormalScale));
    list.push_back(truncToInt32(p.distance * kMrglDistanceScale));
    for (int k = 0; k < p.ncorners; ++k) {
        list.push_back(p.corners[k]);
        if (textured) {
            list.push_back(static_cast<int32_t>(p.u[k] * 65536.0f));
            list.push_back(static_cast<int32_t>(p.v[k] * 65536.0f));
        }
    }
    list.push_back(MRGL_RETURN);
    return list;
}

void selectTexture(const std::string& name)
{
    // The name fills the bytes of elements 2 to 5. At most 15 of those 16 bytes are written, so
    // the zeros set here always leave a terminator; a longer name is cut.
    int32_t list[7] = {MRGL_TEXTURE, 0, 0, 0, 0, 0, MRGL_RETURN};
    std::memcpy(list + 2, name.data(), std::min<size_t>(name.size(), 15));
    runList(list);
}

void setColour(int32_t colour)
{
    int32_t list[3] = {MRGL_COLOR, colour, MRGL_RETURN};
    runList(list);
}

// Guards the code that uses corners as indices into the points and the engine vertices. A polygon
// fails with fewer than three corners, with more than kShapeMaxCorners, or with a corner outside
// 0..npoints - 1, and the drawing then leaves it out whole.
bool cornersValid(const ShapePolygon& p)
{
    if (p.ncorners < 3 || p.ncorners > kShapeMaxCorners) return false;
    for (int k = 0; k < p.ncorners; ++k)
        if (p.corners[k] < 0 || p.corners[k] >= shapeViewerModel().npoints) return false;
    return true;
}

// Picks the facet record from the polygon and the view settings. The selected and the picked
// polygon drop out while blink is set, and since the frame loop flips blink each time round, they
// flash. A textured polygon shows its texture in modes 0 and 1 if it has a texture name; without
// the name, or in the flat modes, it takes the missing-texture colour. Other polygons use their
// own colour.
void drawPolygon(int index)
{
    ShapePolygon& p = shapeViewerPolyAt(index);
    const SShapeViewerState& view = gShapeViewer;
    if (view.blink && (index == shapeViewerModel().selectedPoly || index == view.pickedPolygon)) return;
    if (!partShown(p) || !cornersValid(p)) return;
    // Worked out anew at each drawing, so moved points take effect at once. Both facetRecord and
    // the later outline pass read the normal and distance stored here.
    computePolygonPlane(shapeViewerModel(), p);
    const bool gouraud = shapeViewerModel().gouraud != 0;
    if (p.kind == kShapeTextured && view.renderMode <= 1 && !p.texture.empty()) {
        selectTexture(p.texture);
        const int32_t kind = view.zBuffer ? (gouraud ? 41 : MRGL_ZFACET_TMAP) : MRGL_FACET_TMAP;
        std::vector<int32_t> list = facetRecord(p, kind, true);
        runList(list.data());
    } else if (!p.texture.empty() || p.kind == kShapeTextured) {
        gCurrentColour = -view.missingTextureColour;
        std::vector<int32_t> list = facetRecord(p, view.zBuffer ? MRGL_ZFACET : MRGL_FACET, false);
        runList(list.data());
    } else {
        if (view.renderMode == 4) return;
        setColour(p.colour);
        const int32_t kind = view.zBuffer ? (gouraud ? 27 : MRGL_ZFACET) : (gouraud ? 6 : MRGL_FACET);
        std::vector<int32_t> list = facetRecord(p, kind, false);
        runList(list.data());
    }
}

// Draws over the finished polygons, in modes 1, 3 and 4 only. Polygons that face away are left
// out, and an edge shared by two visible polygons is drawn once for each.
void drawOutlines()
{
    const SShapeViewerState& view = gShapeViewer;
    if (view.renderMode != 1 && view.renderMode != 3 && view.renderMode != 4) return;
    const int colour = gShapeViewerBackgrounds[view.outlineColour];
    for (int i = 0; i < shapeViewerModel().npoly; ++i) {
        const ShapePolygon& p = shapeViewerPolyAt(i);
        if (!cornersValid(p)) continue;
        // A plane over 128 feet from the origin is beyond the distance's
        // 32 bits and is held at the end of the range, on its own side.
        const SFacetPlane plane{truncToInt32(p.normal[0] * kMrglNormalScale),
                                truncToInt32(p.normal[1] * kMrglNormalScale),
                                truncToInt32(p.normal[2] * kMrglNormalScale),
                                truncToInt32(p.distance * kMrglDistanceScale)};
        if (!facetVisible(plane)) continue;
        for (int k = 0; k < p.ncorners; ++k) {
            // The remainder closes the outline: in a quad, corner 3 is joined to corner 0.
            const int a = p.corners[k], b = p.corners[(k + 1) % p.ncorners];
            if (view.antialiasedOutlines) {
                const EngineVertex& va = gEngineVertices[a];
                const EngineVertex& vb = gEngineVertices[b];
                // This path draws straight from the stored screen positions, so an edge with a
                // clipped end is left out whole. The other path passes vertex indices instead.
                if (vertexClipped(va) || vertexClipped(vb)) continue;
                // Repeats the colour byte through the whole word: 0x1F becomes 0x1F1F1F1F.
                gColor = static_cast<uint32_t>(colour) * 0x01010101u;
                drawClippedLine(va.sx >> 16, va.sy >> 16, vb.sx >> 16, vb.sy >> 16);
            } else {
                gCurrentColour = -colour;
                int32_t list[] = {MRGL_LINES, 2, a, b, MRGL_RETURN};
                runList(list);
            }
        }
    }
}

void resetView()
{
    std::copy(kStartEye, kStartEye + 3, gShapeViewer.eye);
    std::fill(gShapeViewer.angles, gShapeViewer.angles + 3, 0);
    gShapeViewer.zoom = 65536;
}

// Sets up one frame's view. The view itself is never turned; the rotation is pushed as a model
// matrix, so the model turns about its own origin while the eye moves along fixed axes. The pushed
// matrix stays on the stack for the drawing, and the frame loop must pop it.
void setEngineView()
{
    SShapeViewerState& view = gShapeViewer;
    gZoom = view.zoom;
    setLightVector(0, -kLightComponent, kLightComponent);
    setAmbientLight(kAmbient);
    setViewAngles(0, 0, 0);
    // This has to follow setViewAngles, which gives the matrix to be widened. Elements 2, 5 and 8
    // are left alone, so depth does not change. The product needs 64 bits: 65536 * 113511 is about
    // 7.4 billion, and dividing by 65536 gives 113511, or about 1.73.
    if (view.narrowView)
        for (int i : {0, 1, 3, 4, 6, 7})
            gViewMatrix[i] = static_cast<int32_t>(int64_t{gViewMatrix[i]} * kNarrowViewFactor / 65536);
    setViewPosition(view.eye[0], view.eye[1], view.eye[2]);
    int32_t origin[] = {MRGL_ORIGIN, 0, 0, 0, MRGL_RETURN};
    runList(origin);
    pushMatrix(view.angles[0], view.angles[1], view.angles[2], 0, 0, 0);
}

void clampAdd(int32_t& value, int32_t delta, int32_t low, int32_t high) { value = std::clamp(value + delta, low, high); }

// Steps follow the length of the last frame, so speed does not depend on the frame rate. A frame
// of 1/60 s has a frameTime of 1092 and moves the eye by 546, which adds up to half a unit as
// shown per second; with Alt it is 1/32. Turning runs at half a turn per second, or 1/16 with Alt.
// With Shift held the arrows turn the model instead of moving the eye.
void handleMovementKeys()
{
    SShapeViewerState& view = gShapeViewer;
    const int32_t m = shapeAltDown() ? view.frameTime / 32 : view.frameTime / 2;
    const int32_t r = shapeAltDown() ? view.frameTime / 16 : view.frameTime / 2;
    const bool left = shapeKeyDown(kLeft), right = shapeKeyDown(kRight);
    const bool up = shapeKeyDown(kUp), down = shapeKeyDown(kDown);
    if (!shapeShiftDown()) {
        if (left) view.eye[0] -= m;
        if (right) view.eye[0] += m;
        if (up) view.eye[2] += m;
        if (down) view.eye[2] -= m;
        if (shapeKeyDown(kQ)) view.eye[1] += m;
        // Ctrl + A belongs to the filter command, so it must not move the eye as well.
        if (shapeKeyDown(kA) && !shapeCtrlDown()) view.eye[1] -= m;
    } else {
        if (up) view.angles[0] += r;
        if (down) view.angles[0] -= r;
        if (left) view.angles[2] -= r;
        if (right) view.angles[2] += r;
        if (shapeKeyDown(kHome)) view.angles[1] += r;
        if (shapeKeyDown(kPageUp)) view.angles[1] -= r;
    }
    // Zooming in lowers the stored value: one step from 65536 gives 61440, shown as 1.07.
    if (shapeTakeKey(kEquals)) clampAdd(view.zoom, -kZoomStep, kMinZoom, kMaxZoom);
    if (shapeTakeKey(kMinus)) clampAdd(view.zoom, kZoomStep, kMinZoom, kMaxZoom);
    if (shapeTakeKey(kPadPlus)) view.detail = std::min(view.detail + kDetailStep, kMaxDetail);
    if (shapeTakeKey(kPadMinus)) view.detail = std::max(view.detail - kDetailStep, 0);
}

// Going forward passes through "nothing selected": with three polygons the order is -1, 0, 1, 2,
// -1. Going backward skips it, so both 0 and -1 lead to 2. With no polygons both directions give
// -1.
void selectNext(int step)
{
    int& selected = shapeViewerModel().selectedPoly;
    if (step > 0) {
        selected = selected + 1 >= shapeViewerModel().npoly ? -1 : selected + 1;
    } else {
        selected = selected - 1 < 0 ? shapeViewerModel().npoly - 1 : selected - 1;
    }
}

// The modifier is tested before shapeTakeKey, so when it does not match, the key is not asked for
// and stays for a later test or handler. Keep that order when adding a key, or one combination
// will swallow another's press.
void handleSettingKeys()
{
    SShapeViewerState& view = gShapeViewer;
    ShapeModel& m = shapeViewerModel();
    const bool ctrl = shapeCtrlDown(), shift = shapeShiftDown();
    if (ctrl && shapeTakeKey(kR)) view.renderMode = (view.renderMode + 1) % kRenderModes;
    if (!ctrl && shapeTakeKey(kR)) resetView();
    if (ctrl && shapeTakeKey(kC)) {
        view.background = (view.background + 1) % kBackgrounds;
        setTextColor(gShapeViewerTextColours[view.background]);
    }
    // Steps through the slots 0 to 15 and back to 0; a value outside them, such as -1, also
    // restarts at 0.
    if (!ctrl && shapeTakeKey(kC)) m.currentColour = m.currentColour >= 0 && m.currentColour < 15 ? m.currentColour + 1 : 0;
    if (ctrl && shapeTakeKey(kT)) view.missingTextureColour = (view.missingTextureColour + 1) % kColourSlots;
    if (ctrl && shapeTakeKey(kO)) view.outlineColour = (view.outlineColour + 1) % kBackgrounds;
    if (shift && shapeTakeKey(kF)) view.narrowView = !view.narrowView;
    if (shapeTakeKey(kPeriod)) selectNext(ctrl ? -1 : 1);
    if (shift && m.selectedPoly >= 0 && shapeTakeKey(kU)) view.showUVs = !view.showUVs;
    if (shift && m.selectedPoly >= 0 && shapeTakeKey(kI)) view.showVertices = !view.showVertices;
}

std::string partNameOf(int part)
{
    return part >= 0 && part < shapeViewerModel().nparts ? shapeViewerModel().partNames[static_cast<size_t>(part)] : std::string();
}

void drawStatus()
{
    const SShapeViewerState& view = gShapeViewer;
    const ShapeModel& m = shapeViewerModel();
    const int32_t w = gFrameBuffer.xSize, h = gFrameBuffer.ySize;
    // A current colour outside the 16 slots has no swatch, and -1 keeps the table from being read
    // out of bounds.
    const int swatch = m.currentColour >= 0 && m.currentColour < kColourSlots ? kShapeSwatchColours[m.currentColour] : -1;
    if (swatch >= 0) fillRect(w - 10, h - 10, w - 1, h - 1, swatch);

    const int32_t x1 = w / 4 + 25;
    if (view.detail < kMaxDetail) text(x1, fromBottom(4), shapeFormat("Detail : %04x / %05d", view.detail, view.detail));
    text(x1, fromBottom(3), shapeFormat("Renderer : %s", kShapeRenderModeNames[view.renderMode]));
    text(x1, fromBottom(2), m.gouraud ? "Gouraud : on" : "Gouraud : off");
    text(x1 + getEngineTextWidth("Gouraud : off   "), fromBottom(2), view.zBuffer ? "Z-buffer : on" : "Z-buffer : off");
    text(x1, fromBottom(1), shapeFormat("X: %0.4f Y: %0.4f Z: %0.4f", view.eye[0] / 65536.0, view.eye[1] / 65536.0,
                                        view.eye[2] / 65536.0));

    if (m.currentPart != -1) text(0, lineY(0), shapeFormat("Current part : %s", partNameOf(m.currentPart).c_str()));
    text(0, fromBottom(3), m.modelName.empty() ? std::string("No model loaded") : m.modelName);
    text(0, fromBottom(2), m.selectedPoly < 0 ? std::string("No polygon selected")
                                              : shapeFormat("Selected polygon : %d", m.selectedPoly));
    text(0, fromBottom(1), shapeFormat("P: %x B: %x H: %x", view.angles[0] & 0xFFFF, view.angles[1] & 0xFFFF,
                                       view.angles[2] & 0xFFFF));

    const int32_t x2 = w / 2 + 10;
    const int32_t after = x2 + getEngineTextWidth("Polygons");
    const char* labels[3] = {"Points", "Polygons", "Parts"};
    const int counts[3] = {m.npoints, m.npoly, m.nparts};
    for (int i = 0; i < 3; ++i) {
        text(x2, lineY(i), labels[i]);
        text(after, lineY(i), shapeFormat(" : %d", counts[i]));
    }
    text(x2, lineY(4), shapeFormat("Zoom : %4.2f  FOV : %4.1f", 65536.0 / view.zoom, view.narrowView ? 60.0 : 90.0));

    // Everything below reads the selected polygon, so an index that names none must stop here.
    if (m.selectedPoly < 0 || m.selectedPoly >= m.npoly) return;
    const ShapePolygon& p = m.polys[static_cast<size_t>(m.selectedPoly)];
    if (!p.sourceTexture.empty())
        text(x2, fromBottom(6), shapeFormat("Texture : %s (%s)", p.sourceTexture.c_str(), p.texture.c_str()));
    else
        text(x2, fromBottom(6), shapeFormat("Texture : %s", p.texture.empty() ? "none" : p.texture.c_str()));
    const std::string part = partNameOf(p.part);
    text(x2, fromBottom(5), shapeFormat("Part number : %d (%s)", p.part, part.empty() ? "no name" : part.c_str()));
    // The angles are taken from the corner points, so corners that name no point have to be ruled
    // out first. A triangle comes to 180 and a flat convex quad to 360.
    if (cornersValid(p)) text(x2, fromBottom(3), shapeFormat("Angle sum : %10.6lf", angleSum(p)));
    text(x2, fromBottom(2), shapeFormat("V order : %3d %3d %3d   N : %d", p.corners[0], p.corners[1], p.corners[2],
                                        p.ncorners));
    text(x2, fromBottom(1), shapeFormat("Normal : %6.2f %6.2f %6.2f", p.normal[0], p.normal[1], p.normal[2]));
    if (view.showUVs || view.showVertices) {
        text(x2, fromBottom(12), view.showUVs ? "UVs :" : "Vertices :");
        for (int k = 0; k < p.ncorners; ++k) {
            const int c = p.corners[k];
            std::string line;
            if (view.showUVs) {
                line = shapeFormat("%03d : %010.6f %010.6f / %08.6f %08.6f", c, p.u[k], p.v[k], p.u[k] / 256.0,
                                   p.v[k] / 256.0);
            } else if (c >= 0 && c < m.npoints) {
                const ShapePoint& pt = m.points[static_cast<size_t>(c)];
                line = shapeFormat("%03d : %+011.6f %+011.6f %+011.6f", c, pt.x, pt.y, pt.z);
            }
            // Corner 0 goes on the row just under the heading, 11 lines from the bottom, and each
            // further corner one row lower. A corner that names no point gives an empty line in
            // the vertex list, so the others keep their rows.
            text(x2, fromBottom(11 - k), line);
        }
    }
}

// Handles U and N, after the status is drawn but before the mouse and wheel tools, so those work
// on the edited model. U gives the selected polygon the current colour and part, and does so only
// when a part is chosen. N adds a copy of the selected polygon that faces the other way.
void handleEarlyCommands()
{
    ShapeModel& m = shapeViewerModel();
    const bool plain = !shapeShiftDown() && !shapeCtrlDown();
    const bool selected = m.selectedPoly >= 0 && m.selectedPoly < m.npoly;
    // The key is only looked at here, and taken inside the block, so that U is left for the wheel
    // reducer while that is on.
    if (plain && shapeKeyDown(kU) && !wheelReducerOn()) {
        shapeTakeKey(kU);
        if (selected && m.currentPart != -1) {
            ShapePolygon& p = m.polys[static_cast<size_t>(m.selectedPoly)];
            p.colour = m.currentColour;
            p.part = m.currentPart;
        }
    }
    if (plain && shapeTakeKey(kN) && selected) {
        if (!shapeRoomFor(0, 1)) return;
        ShapePolygon copy = m.polys[static_cast<size_t>(m.selectedPoly)];
        // Reversing the corners, 0 1 2 to 2 1 0, turns the facet to the other side. The texture
        // coordinates are reversed along with them so that each pair stays with its corner, and
        // the plane is worked out again because its normal flips.
        std::reverse(copy.corners, copy.corners + copy.ncorners);
        std::reverse(copy.u, copy.u + copy.ncorners);
        std::reverse(copy.v, copy.v + copy.ncorners);
        computePolygonPlane(m, copy);
        m.addPolygon(copy);
    }
}

// The selection and the picked polygon always name a polygon or -1.
void keepSelectionValid()
{
    if (shapeViewerModel().selectedPoly >= shapeViewerModel().npoly) shapeViewerModel().selectedPoly = -1;
    if (gShapeViewer.pickedPolygon >= shapeViewerModel().npoly) gShapeViewer.pickedPolygon = -1;
}

// Runs after the frame has been shown and its matrix popped, since many of these commands clear
// the screen and prompt. Commands that add to a part do their work only when a part is current.
// Deleting can leave the selection or the picked polygon past the end of the table, so both are
// checked last.
void handleCommandKeys()
{
    ShapeModel& m = shapeViewerModel();
    SShapeViewerState& view = gShapeViewer;
    const bool ctrl = shapeCtrlDown(), shift = shapeShiftDown();
    const bool part = m.currentPart != -1;
    if (ctrl && shapeTakeKey(kP)) runPaletteMenu();
    if (shift && shapeTakeKey(kP)) showPaletteDisplay();
    // This test ignores the modifiers, so the Ctrl and Shift forms must come before it. The same
    // holds for L and D below.
    if (shapeTakeKey(kP)) {
        shapeClear();
        selectPart();
    }
    if (shift && shapeTakeKey(kL)) listParts();
    if (shapeTakeKey(kL)) listPolygons();
    if (shapeKeyDown(kS) && !ctrl) {
        shapeTakeKey(kS);
        if (part) {
            shapeClear();
            sweepPoints();
        }
    }
    if (ctrl && shapeKeyDown(kD)) {
        shapeTakeKey(kD);
        if (m.npoly >= 1) {
            shapeClear();
            deletePolygonRange();
        }
    }
    if (shapeTakeKey(kD) && m.npoly >= 1) {
        if (m.selectedPoly >= 0 && m.selectedPoly < m.npoly) {
            deleteShapePolygon(m.selectedPoly);
        } else {
            shapeClear();
            deletePolygonPrompt();
        }
    }
    if (!shift && shapeKeyDown(kF)) {
        shapeTakeKey(kF);
        if (part) {
            shapeClear();
            addPolygonFromList();
        }
    }
    if (shift && shapeTakeKey(kT)) {
        shapeClear();
        shiftModel();
    }
    // T: texture-mapping a polygon does nothing.
    shapeTakeKey(kT);
    if (shapeTakeKey(kH)) showViewerKeyHelp();
    if (shift && shapeTakeKey(kB)) {
        shapeClear();
        biasModel();
    }
    if (!ctrl && shapeKeyDown(kB)) {
        shapeTakeKey(kB);
        if (part) {
            shapeClear();
            makeBox();
        }
    }
    if (shapeTakeKey(kX)) {
        realignModel(view.angles[0], view.angles[1], view.angles[2]);
        // The angles go back to zero only after realignModel has received them.
        std::fill(view.angles, view.angles + 3, 0);
    }
    if (ctrl && shapeTakeKey(kA)) adjustFilter64();
    if (shift && shapeTakeKey(kM)) toggleMouseTools();
    if (shift && shapeTakeKey(kW)) toggleWheelReducer();
    if (!shift && !ctrl && shapeTakeKey(kM)) cycleMouseTool();
    if (ctrl && shapeTakeKey(kV))
        gPointEditor.showCornerNumbers = !gPointEditor.showCornerNumbers;
    else if (shapeTakeKey(kV))
        gPointEditor.showPointNumbers = !gPointEditor.showPointNumbers;
    keepSelectionValid();
}

// The count may equal the limit but not pass it. The editor asks before it opens and again after
// the file keys in each frame, as a loaded model can be larger than the last.
bool tooManyPoints()
{
    if (shapeViewerModel().npoints <= kMaxViewerPoints) return false;
    shapeClear();
    shapeText(0, shapeFormat("ERROR: Too many vertices! (npoints:%d > %d)", shapeViewerModel().npoints, kMaxViewerPoints));
    shapeText(1, shapeFormat("vertexList[] in 2d.c only supports %d vertices", kMaxViewerPoints));
    shapeMessage(2, "You won't be able to view the model, but you can reduce it, etc.");
    return true;
}

// One help page: the title, then (line, action, key) entries.
struct SHelpLine {
    int line;
    const char* action;
    const char* key;
};

// Built at the first call and kept. Line numbers are screen rows below the title on row 0, and
// gaps in them leave blank rows between groups.
const std::vector<std::vector<SHelpLine>>& helpPages()
{
    static const std::vector<std::vector<SHelpLine>> pages = {
        {{2, "Move forward", "Up arrow"},
         {3, "Move backward", "Down arrow"},
         {4, "Move left", "Left arrow"},
         {5, "Move right", "Right arrow"},
         {6, "Move up", "Q"},
         {7, "Move down", "A"},
         {9, "Keypad also controls movement", ""},
         {11, "Rotate", "Shift"},
         {12, "Slow", "Alt"},
         {14, "Zoom in", "+"},
         {15, "Zoom out", "-"},
         {17, "Reset view", "R"},
         {18, "Snap to X-axis", "X"}},
        {{2, "Load model", "Ctrl + L"},
         {3, "Save model (.MDL)", "Ctrl + S"},
         {4, "Save model (.BIN)", "Ctrl + B"},
         {5, "Save model (.ASM)", "Ctrl + W"},
         {7, "Load palette", "Ctrl + P"},
         {9, "Select renderer", "Ctrl + R"},
         {11, "Adjust 64x64 filter", "Ctrl + A"},
         {13, "Change background color", "Ctrl + C"},
         {14, "Change missing tex color", "Ctrl + T"},
         {15, "Change outline color", "Ctrl + O"},
         {17, "Mouse polygon selection", "Shift + M"},
         {18, "Wheel polygon reducer", "Shift + W"},
         {20, "Antialias lines", "Shift + A"},
         {22, "Bias model", "Shift + B"},
         {24, "Translate model", "Shift + T"},
         {26, "Toggle field of view", "Shift + F"},
         {28, "Display UV coordinates", "Shift + U"},
         {29, "Display vertex info", "Shift + I"},
         {30, "Display parts list", "Shift + L"},
         {31, "Display palette", "Shift + P"}},
        {{2, "Select polygon", ".   (Ctrl + . to reverse)"},
         {4, "Create box", "B"},
         {5, "Change facet color", "C"},
         {6, "Delete polygon", "D   (Ctrl + D for range)"},
         {7, "New facet", "F"},
         {8, "Gouraud shade", "G"},
         {9, "Display polygon list", "L"},
         {10, "New facet (other side)", "N"},
         {11, "Get part name", "P"},
         {12, "Texture map polygon", "T"},
         {13, "Update selected polygon", "U"},
         {14, "Display vertices", "V   (Ctrl + V for selected polygon only)"},
         {15, "Z-buffer", "Z"},
         {17, "Show part only", "F10"},
         {19, "Increment detail level", "Keypad +"},
         {20, "Decrement detail level", "Keypad -"}},
    };
    return pages;
}

constexpr int32_t kHelpKeyColumn = 120;

}  // namespace

// Any key but Esc turns to the next page, and the last page leads back to the first. A key of 0,
// which means the program is quitting, also ends the loop; otherwise it would turn pages without
// end.
void showViewerKeyHelp()
{
    shapeEmptyKeys();
    const auto& pages = helpPages();
    for (size_t page = 0;; page = (page + 1) % pages.size()) {
        shapeClear();
        shapeText(0, "Facet/Part Editor Keys");
        for (const SHelpLine& l : pages[page]) {
            shapeText(l.line, l.action);
            if (*l.key) shapeStatusText(kHelpKeyColumn, lineY(l.line), l.key);
        }
        shapeShow();
        const int key = shapeWaitKey();
        if (key == 27 || key == 0) break;
    }
    // The Esc that closed the help must not still count as down, because the editor's loop ends on
    // it.
    shapeEmptyKeys();
}

// Shows all 256 colour indices as a 16 by 16 grid, each row labelled with its first index. Index
// 37 falls in row 2, column 5: its box starts at y = 4 + 24 = 28 and x = 70 + 3 * charWidth + 1,
// which leaves room for the three-digit label.
void showPaletteDisplay()
{
    shapeClear();
    const int32_t charWidth = kConsoleCharWidth;
    for (int k = 0; k < 16; ++k) {
        const int32_t y = 4 + 12 * k;
        drawTextColored(shapeFormat("%3d", 16 * k).c_str(), 0, y);
        for (int i = 16 * k; i < 16 * k + 16; ++i) {
            const int32_t x = 14 * (i % 16) + 3 * charWidth + 1;
            fillRect(x, y, x + 9, y + 6, i);
        }
    }
    shapeText(gFrameBuffer.ySize / shapeLineHeight() - 1, "Hit a key...");
    shapeShow();
    shapeWaitKey();
    shapeEmptyKeys();
}

// Loads the points into the engine's vertex table, shades them and draws the polygons in depth
// order. The view must be set before the call, since the depths and screen positions are read back
// from that table. Polygon corners index it directly, so point i has to go to vertex i.
void drawShapeModel()
{
    ShapeModel& m = shapeViewerModel();
    const int count = std::min(m.npoints, kEngineVertexCount);
    for (int i = 0; i < count; ++i) {
        const ShapePoint& p = m.points[static_cast<size_t>(i)];
        setVertexAt(i, static_cast<int32_t>(p.x * kUnitsPerFoot), static_cast<int32_t>(p.y * kUnitsPerFoot),
                    static_cast<int32_t>(p.z * kUnitsPerFoot));
    }
    SShapeViewerState& view = gShapeViewer;
    // Taken before the shading below, so that the new normals already count in this frame.
    if (shapeTakeKey(kG)) {
        m.gouraud = !m.gouraud;
        computeVertexNormals(m);
    }
    if (shapeTakeKey(kZ)) view.zBuffer = !view.zBuffer;
    if (shapeShiftDown() && shapeTakeKey(kA)) view.antialiasedOutlines = !view.antialiasedOutlines;
    if (shapeTakeKey(kF10)) view.showPartOnly = !view.showPartOnly;
    for (int i = 0; i < count; ++i) {
        const auto& n = m.normals[static_cast<size_t>(i)];
        gEngineVertices[i].shade = shadeNormalSpecular({static_cast<int32_t>(n[0] * 65535.0f),
                                                        static_cast<int32_t>(n[1] * 65535.0f),
                                                        static_cast<int32_t>(n[2] * 65535.0f)});
    }
    // Far polygons first: each at the nearest of its corners.
    std::vector<int> order(static_cast<size_t>(m.npoly));
    std::vector<int32_t> depth(static_cast<size_t>(m.npoly), 0);
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < m.npoly; ++i) {
        const ShapePolygon& p = shapeViewerPolyAt(i);
        // An invalid polygon keeps depth 0 and its place in the order; drawPolygon then skips it.
        if (!cornersValid(p)) continue;
        int32_t nearest = INT32_MAX;
        for (int k = 0; k < p.ncorners; ++k) nearest = std::min(nearest, gEngineVertices[p.corners[k]].z);
        depth[static_cast<size_t>(i)] = nearest;
    }
    // A larger z is farther away. A polygon with corners at 500, 800 and 900 counts as 500 and is
    // drawn after one whose nearest corner is at 600. With the z-buffer off, this order alone
    // decides what covers what. Polygons of equal depth come in no fixed order.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return depth[static_cast<size_t>(a)] > depth[static_cast<size_t>(b)]; });
    for (int i : order) drawPolygon(i);
}

// Keeps running until Esc is down, the program quits or a loaded model has too many points. View
// settings last from one run to the next, but the eye, angles and zoom start afresh, and so do the
// selection and current part, which might not fit the present model.
void runFacetPartEditor()
{
    if (tooManyPoints()) return;
    SShapeViewerState& view = gShapeViewer;
    ShapeModel& m = shapeViewerModel();
    resetView();
    // What the viewer changes of the screen comes back on every way out,
    // an error of its drawing or a file key among them: the zoom, the text
    // colour, the console screen, the keys and the matrix stack, whose
    // per-frame push is popped only after the drawing.
    struct SViewerBack {
        int32_t zoom = gZoom;
        int textColour = getTextColor();
        int matrixDepth = matrixStackDepth();
        // Set only once beginConsoleScreen has returned, so that a failure before then does not
        // end a console screen that never began.
        bool console = false;
        ~SViewerBack()
        {
            while (matrixStackDepth() > matrixDepth) popMatrix();
            if (console) endConsoleScreen();
            shapeEmptyKeys();
            gZoom = zoom;
            setTextColor(textColour);
        }
    } back;
    setTextColor(gShapeViewerTextColours[view.background]);
    m.currentPart = -1;
    m.selectedPoly = -1;
    view.pickedPolygon = -1;
    computeVertexNormals(m);
    shapeEmptyKeys();
    beginConsoleScreen();
    back.console = true;
    shapeClear();
    shapeShow();
    int32_t last = getTimerTicks();
    while (!shapeKeyDown(kEsc) && !shapeQuitting()) {
        clearKeyQueue();
        clearZBuffer();
        fillRect(0, 0, gFrameBuffer.xSize - 1, gFrameBuffer.ySize - 1, gShapeViewerBackgrounds[view.background]);
        setEngineView();
        drawShapeModel();
        drawOutlines();
        drawPointNumbers();
        drawPolygonPointNumbers(m.selectedPoly);
        view.blink = !view.blink;
        handleMovementKeys();
        handleSettingKeys();
        drawStatus();
        handleEarlyCommands();
        // These tools get the selection and return the new one. They run while the frame's matrix
        // is still pushed, and the check after them catches an index left past the end by a merge.
        m.selectedPoly = mousePolygonTools(m.selectedPoly);
        m.selectedPoly = wheelReducerMode(m.selectedPoly);
        keepSelectionValid();
        popMatrix();
        shapeShow();
        handleFileKeys();
        if (tooManyPoints()) break;
        handleCommandKeys();
        const int32_t now = getTimerTicks();
        // Subtracting as unsigned gives the right difference even when the tick counter wraps:
        // from 0x7FFFFFFF to 0x80000001 is 2. A frame of 1/60 s is 19660 ticks, and divided by 18
        // that gives 1092.
        view.frameTime = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last)) /
                         kTicksPerFrameUnit;
        last = now;
    }
}
