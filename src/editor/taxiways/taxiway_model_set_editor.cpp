/*
 * Loads a taxiway model set by console command and draws it each frame, with a small cross where
 * the mouse points at its pavement. The load command fills modelSet, which Draw and DrawStatus
 * then read. Keys change the global viewing distance, and DrawStatus prints it. Input and commands
 * not handled here go on to CModelEditor.
 */
#include "editor/taxiways/taxiway_model_set_editor.h"

#include <cstdio>

#include "editor/taxiways/taxiway_editor.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "scenery/airports/runway_lights.h"
#include "shell/controls/key_state.h"

float gTaxiwayViewableDistance = 1000.0f;

namespace {

constexpr int kV = 0x2F;
constexpr uint32_t kCrossColour = 255;

}  // namespace

void CTaxiwayModelSetEditor::ExecuteCommand(const VRKStr& line)
{
    // Words are split off copies, so a "load" without a name still reaches the base class as the
    // whole line. With a name, the base class gets just what follows it.
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    if (word == "load") {
        VRKStr afterName(rest);
        const VRKStr name = afterName.splitFirstWord();
        if (name.getLength() > 0) {
            modelSet.Load(name.getText());
            return CModelEditor::ExecuteCommand(afterName);
        }
    }
    CModelEditor::ExecuteCommand(line);
}

void CTaxiwayModelSetEditor::ProcessInput()
{
    if (gKeyState[kV]) {
        // Clearing the key makes one press count for one frame: a frameTime of 6553 moves the
        // distance by about 50.
        gKeyState[kV] = 0;
        // frameTime is in 1/65536 s.
        const float change = static_cast<float>(frameTime) * 500.0f / 65536.0f;
        const bool shift = gKeyState[kScanLeftShift] || gKeyState[kScanRightShift];
        gTaxiwayViewableDistance += shift ? -change : change;
    }
    CModelEditor::ProcessInput();
}

void CTaxiwayModelSetEditor::Draw()
{
    invertViewMatrix();
    modelSet.UpdateVisibility();
    modelSet.DrawPavement();
    modelSet.DrawEdgeMarkings();
    modelSet.DrawCenterlines();
    gRunwayLightBatch.Reset();
    modelSet.DrawLights();
    gRunwayLightBatch.Flush();
    modelSet.DrawDebug();
    SVector ground;
    if (!taxiwayGroundPoint(gCadMouse.x, gCadMouse.y, ground) || !modelSet.OnPavement(ground)) return;
    setVertexFromVector(0, ground.x, 0.0, ground.z);
    const EngineVertex& v = gEngineVertices[0];
    if (vertexClipped(v)) return;
    // Screen coordinates carry 16 fraction bits, so the shift leaves whole pixels.
    const int32_t x = v.sx >> 16, y = v.sy >> 16;
    gColor = kCrossColour;
    drawClippedLine(x - 5, y, x + 5, y);
    drawClippedLine(x, y - 5, x, y + 5);
}

void CTaxiwayModelSetEditor::DrawStatus()
{
    CModelEditor::DrawStatus();
    char text[96];
    // Starts eight text rows above the bottom; the lambda moves y down a row per line.
    int32_t y = gFrameBuffer.yMax - 8 * kConsoleGlyphRows;
    auto line = [&](const char* format, auto value1, auto... more) {
        std::snprintf(text, sizeof text, format, value1, more...);
        drawText(text, kConsoleCharWidth, y);
        y += kConsoleGlyphRows;
    };
    line("tiles: %d, %d", modelSet.tilesX, modelSet.tilesZ);
    line("viewable dist: %f", static_cast<double>(gTaxiwayViewableDistance));
    line("marking facets: %d", gTaxiwayFacetsDrawn);
}
