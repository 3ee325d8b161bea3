/*
 * Runs the console commands that open a finished BSP model or build a tree from another kind of
 * model file, and shows the result. The editor holds either a loaded model or a tree maker: Load
 * fills one and empties the other, and Draw shows whichever is there. A command handled here takes
 * its words off the line, and what is left goes on to the general model editor. On a loaded model
 * Draw also runs a probe, a segment aimed with the mouse, through the model's hit test and marks
 * where it strikes.
 */
#include "models/bsp/bsp_model_editor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/lexer.h"
#include "globe/ground_util.h"
#include "models/bsp/bsp_model.h"
#include "models/bsp/bsp_tree_maker.h"
#include "models/parts/artic_part.h"
#include "models/shared/model.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/key_state.h"

namespace {

constexpr double kBspModelEditorPi = 3.1415926535;
// Palette indices of the probe: before the hit, and from the hit on.
constexpr int32_t kProbeColour = 255;
constexpr int32_t kHitColour = 1;
constexpr int32_t kHitMarkReach = 5;
// Engine vertices of the probe's lines, above any model's vertices in use
// while the probe is drawn.
constexpr int kProbeStartSlot = 9995;
constexpr int kProbeHitSlot = 9996;
constexpr int kProbeEndSlot = 9997;
// The palette index is repeated in all four bytes of the colour: 1 becomes 0x01010101.
void setColour(int32_t index) { gColor = static_cast<uint32_t>(index) * 0x01010101u; }

void drawLine(int from, int to, int32_t colour)
{
    setColour(colour);
    draw3DLine(gEngineVertices[from], gEngineVertices[to]);
}

}  // namespace

CBSPModelEditor::CBSPModelEditor() { prompt = "bsp> "; }

CBSPModelEditor::~CBSPModelEditor()
{
    // Models are counted, so the editor gives up its reference and does not delete the model.
    if (mModel) mModel->Release();
}

void CBSPModelEditor::ProcessInput()
{
    // At most one of the two keys is handled in a pass, and M switches between the two mouse
    // commands by the current state. Both go through ExecuteCommand just like typed lines.
    if (takeCadKey(cad_keys::kW)) ExecuteCommand(VRKStr("wireframe"));
    else if (takeCadKey(cad_keys::kM)) ExecuteCommand(VRKStr(gCadMouse.held ? "return mouse" : "use mouse"));
    CCad::ProcessInput();
}

void CBSPModelEditor::ExecuteCommand(const VRKStr& line)
{
    RunGuardedCommand([&] { Execute(line); });
}

void CBSPModelEditor::Execute(const VRKStr& line)
{
    CLexer words(line);
    VRKStr command;
    words.GetWord(command, 0);
    if (command == "save") {
        VRKStr file;
        words.GetWord(file, 1);
        words.SkipWords(2);
        // Only a tree maker can be saved. With a loaded model, or nothing, the command's words are
        // taken and nothing is written.
        if (mTreeMaker) mTreeMaker->Save(file.getText());
    } else if (command == "cloud") {
        gWriteNormals = 0;
        gDefaultFacetType = 56;
        words.SkipWords(1);
    } else if (command == "set") {
        VRKStr what;
        words.GetWord(what, 1);
        // A setting not known here leaves the line whole, so that the base editor can look at it.
        if (what == "defaultfacet") {
            VRKStr value;
            words.GetWord(value, 2);
            gDefaultFacetType = value.toInt();
            words.SkipWords(3);
        } else if (what == "nonormals") {
            gWriteNormals = 0;
        } else if (what == "normals") {
            gWriteNormals = 1;
        }
    } else if (command == "load") {
        Load(words);
    } else if (command == "debug") {
        words.SkipWords(1);
        // Only a BSP model has a tree to dump; the cast gives null for another kind, and also when
        // no model is loaded.
        if (auto* bsp = dynamic_cast<CBSPModel*>(mModel)) bsp->DumpTree();
    } else if (command == "test") {
        words.SkipWords(1);
        // The model is released as soon as it is read, so this only exercises the reader and
        // leaves the display alone.
        if (CModel* model = CreateModelFromFile("poly.bsp")) model->Release();
    }
    CModelEditor::ExecuteCommand(words.GetRemainder());
}

void CBSPModelEditor::Load(CLexer& words)
{
    VRKStr file;
    words.GetWord(file, 1);
    words.SkipWords(2);
    const char* dot = std::strchr(file.getText(), '.');
    // A name without an extension is ignored, and the current model stays.
    if (!dot) return;
    if (!platform::equalIgnoringCase(dot, ".bsp")) {
        gBSPVerbose = 0;
        int maxDepth = 0;
        int grounded = 0;
        // Options are read until the line is empty, and unknown words are passed over, so a build
        // leaves nothing for the base editor. "maxdepth 12 verbose" sets maxDepth to 12 and then
        // turns on the messages.
        for (;;) {
            VRKStr option;
            words.GetWord(option, 0);
            if (option.getLength() == 0) break;
            words.SkipWords(1);
            if (option == "verbose") {
                gBSPVerbose = 1;
            } else if (option == "cloud") {
                grounded = 1;
            } else if (option == "maxdepth") {
                VRKStr depth;
                words.GetWord(depth, 0);
                words.SkipWords(1);
                maxDepth = depth.toInt();
            }
        }
        CBSPTreeMaker* made = CBSPTreeMaker::CreateFromFile(file.getText(), maxDepth, grounded);
        // A build that gives nothing leaves both the model and the earlier tree maker in place.
        if (!made) return;
        mTreeMaker.reset(made);
        // Draw prefers a model, so the old one must go for the new tree to be seen.
        ReplaceModel(nullptr);
        return;
    }
    CModel* model = CreateModelFromFile(file.getText());
    if (!model) return;
    ReplaceModel(model);
    FitToSize(model->GetRadius());
    mTreeMaker.reset();
}

// Takes over the caller's reference to the new model and releases the one held before. Null leaves
// the editor without a model.
void CBSPModelEditor::ReplaceModel(CModel* model)
{
    if (mModel) mModel->Release();
    mModel = model;
}

void CBSPModelEditor::Draw()
{
    if (!mModel) {
        if (mTreeMaker) mTreeMaker->Draw();
        return;
    }
    mModel->Draw();
    if (IsRightButtonPressed() && gCadMouse.held) {
        // The mouse's place in the frame becomes a direction: full width is a whole turn, full
        // height runs from -90 to 90 degrees. In a frame 640 wide, x = 160 gives a quarter turn;
        // half the height gives pitch 0.
        const double heading = static_cast<double>(gCadMouse.x) / gFrameBuffer.xSize * 2.0 * kBspModelEditorPi;
        const double pitch = static_cast<double>(gCadMouse.y) / gFrameBuffer.ySize * kBspModelEditorPi - kBspModelEditorPi / 2.0;
        // The probe starts on the model's bounding sphere, with the radius turned from 1/256 ft to
        // feet, and ends at the model's origin. It keeps its last place while the button is up.
        mProbeStart.SetFromPolar(SPolarVector(mModel->GetRadius() / 256.0, pitch, heading));
        mProbeEnd = SVector(0.0, 0.0, 0.0);
    }
    SModelHit hit;
    hit.fraction = 65536;
    const int hitSomething = mModel->HitTestDetail(mProbeStart, mProbeEnd, hit);
    // Set after the model is drawn, because drawing fills the same vertex table from entry 0
    // upwards.
    setVertexFromVector(kProbeStartSlot, mProbeStart.x, mProbeStart.y, mProbeStart.z);
    setVertexFromVector(kProbeEndSlot, mProbeEnd.x, mProbeEnd.y, mProbeEnd.z);
    if (!hitSomething) {
        drawLine(kProbeStartSlot, kProbeEndSlot, kProbeColour);
        return;
    }
    const EngineVertex* at = setVertexAt(kProbeHitSlot, hit.point[0], hit.point[1], hit.point[2]);
    drawLine(kProbeStartSlot, kProbeHitSlot, kProbeColour);
    drawLine(kProbeHitSlot, kProbeEndSlot, kHitColour);
    // A clipped point has no usable screen position, so the cross is left out.
    if (vertexClipped(*at)) return;
    // Screen coordinates have 16 fraction bits; the shift leaves whole pixels.
    const int32_t x = at->sx >> 16, y = at->sy >> 16;
    setColour(kHitColour);
    drawClippedLine(x - kHitMarkReach, y, x + kHitMarkReach, y);
    drawClippedLine(x, y - kHitMarkReach, x, y + kHitMarkReach);
}

void CBSPModelEditor::DrawStatus()
{
    CCad::DrawStatus();
    if (!mTreeMaker) return;
    const FrameBufferDesc& window = gFrameBuffer;
    const char* name = mFileName.getLength() ? mFileName.getText() : "No filename";
    // Centred: in a window from 0 to 639 a name 100 wide starts at (640 - 100) / 2 = 270.
    drawText(name, (window.xMin + window.xMax + 1 - getEngineTextWidth(name)) / 2, window.yMin);
    char text[48];
    std::snprintf(text, sizeof text, "vertices: %d", mTreeMaker->GetVertexCount());
    // Set against the right edge with a margin of one character, so the text's own width decides
    // where it starts.
    drawText(text, window.xMax + 1 - kConsoleCharWidth - getEngineTextWidth(text), window.yMin);
    std::snprintf(text, sizeof text, "faces: %d", mTreeMaker->GetPolygonCount());
    drawText(text, window.xMax + 1 - kConsoleCharWidth - getEngineTextWidth(text), window.yMin + kConsoleGlyphRows);
}

void RunBSPModelEditor()
{
    // The editor lives only for this call; its destructor releases the model when Run ends.
    CBSPModelEditor editor;
    editor.Run();
}
