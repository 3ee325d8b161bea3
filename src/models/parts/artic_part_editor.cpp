/*
 * Lets a user edit one polygon part interactively through typed commands, single keys and mouse
 * clicks, and draws the part with a status display. Most keys are turned into command lines, so
 * both ways meet in Interpret, which takes the words it knows and passes the rest of the line to
 * the base editor. The selected polygon and vertex are globals shared with the part code, so edits
 * that renumber must clear or adjust them. Clicks are handled after the part is drawn, because
 * picking works in the view of the last drawing.
 */
#include "models/parts/artic_part_editor.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/text/lexer.h"
#include "models/parts/artic_part.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_buffer.h"

namespace {

constexpr int kCharWidth = kConsoleCharWidth;
constexpr int kCharHeight = kConsoleGlyphRows;
// Load cuts longer file names to this many characters.
constexpr size_t kFileNameLength = 80;
// The picked point's X: arms of 5 pixels in palette colour 6.
constexpr int32_t kCrossArm = 5;
constexpr uint32_t kCrossColour = 0x06060606u;

// Puts the offending word into the message's <<1>> mark and raises it; control does not come back
// to the caller.
[[noreturn]] void commandError(const char* text, const VRKStr& word)
{
    VRKStr message(text);
    message.substitute(word);
    VRK_RAISE(message.getText(), gMsgInternalError);
}

VRKStr wordAt(const CLexer& lexer, int n)
{
    VRKStr word;
    lexer.GetWord(word, n);
    return word;
}

// The window edges are read at each call, so the text follows a change of the frame buffer's
// window.
int32_t left() { return gFrameBuffer.xMin; }
int32_t bottom() { return gFrameBuffer.yMax; }
int32_t rowAboveBottom(int rows) { return bottom() - rows * kCharHeight; }

// The attribute makes the compiler check the arguments from the fourth on against the format in
// the third.
void drawFormatted(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));

void drawFormatted(int32_t x, int32_t y, const char* format, ...)
{
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 159 characters is cut, which can happen with long texture names.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    drawText(text, x, y);
}

// Indexed by selectionMode, so the order must match the kSelect constants and the count must match
// the modulus in ProcessInput.
const char* const kModeNames[] = {"selected mode: vert", "selected mode: poly", "selected mode: point"};

}  // namespace

CArticPartEditor::CArticPartEditor() { prompt = "part> "; }

// A lent part stays the caller's: the destructor does not delete it, and the load command refuses
// to replace it.
CArticPartEditor::CArticPartEditor(CArticPart* lentPart) : part(lentPart), selectionMode(kSelectVertex), lent(true)
{
    prompt = "part> ";
    FitToPart();
}

CArticPartEditor::~CArticPartEditor()
{
    if (!lent) delete part;
    // The selection is global and outlives the editor; left alone, it would point into whatever
    // part is shown next.
    gSelectedVertex = -1;
    gSelectedPolygon = -1;
}

void CArticPartEditor::FitToPart()
{
    if (part) FitToSize(part->GetDiagonal());
}

void CArticPartEditor::RebuildPlanes()
{
    // The part's own moves leave the planes as they were; an edited part
    // would otherwise be culled, picked and written with the planes of its
    // old place and size.
    if (!part) return;
    part->ComputePlanes();
    part->ComputeIntensities();
}

// Drops the vertex selection when the part has fewer vertices than before. Vertices appended at
// the end leave the index valid, so a higher count needs nothing.
void CArticPartEditor::KeepSelectionValid(int32_t vertexCountBefore)
{
    // Vertices after a removed one move down: the index would name another.
    if (part && part->vertexCount < vertexCountBefore) gSelectedVertex = -1;
}

// ---------------------------------------------------------------- commands

void CArticPartEditor::ExecuteCommand(const VRKStr& line)
{
    RunGuardedCommand([&] { Interpret(line); });
}

// Carries out the command at the start of the line. Each branch sets how many words it takes, and
// what follows them goes to the base editor; an unknown command takes none, so the base sees the
// whole line. Branches that move the lexer themselves also set used to 0.
void CArticPartEditor::Interpret(const VRKStr& line)
{
    CLexer lexer(line);
    const VRKStr command = wordAt(lexer, 0);
    const VRKStr second = wordAt(lexer, 1);
    // True only when there is a part, so the branches that test it use the part without a null
    // check. The range test guards against an index left over from an earlier state of the part.
    const bool polygonSelected =
        part && gSelectedPolygon >= 0 && gSelectedPolygon < part->polygonCount;
    const int32_t vertexCountBefore = part ? part->vertexCount : 0;
    int used = 1;  // words of the line the command takes

    if (command == "dup" || command == "duplicate") {
        // A second word is taken as the crease angle for the whole part; without one the command
        // works on the selected vertex or polygon, as the mode says.
        if (second.getLength() > 0) {
            used = 2;
            if (part) part->SplitByCreaseAngle(static_cast<float>(second.toDouble()));
        } else if (part && selectionMode == kSelectVertex && gSelectedVertex >= 0 &&
                   gSelectedVertex < part->vertexCount) {
            part->UnshareVertex(gSelectedVertex);
        } else if (selectionMode == kSelectPolygon && polygonSelected) {
            part->UnsharePolygon(gSelectedPolygon);
        }
    } else if (command == "shading") {
        if (selectionMode == kSelectPolygon && polygonSelected) {
            CPartPolygon& polygon = part->Polygon(gSelectedPolygon);
            // Value 1 becomes 2 and any other value becomes 1; the status display shows 1 as l and
            // the rest as g.
            polygon.shading = polygon.shading == 1 ? 2 : 1;
            polygon.useDefaultFacet = 0;
        }
    } else if (command == "save") {
        used = 2;
        // The form "save name as shadow" takes four words, a plain save two. The words are taken
        // even when there is no part to write.
        const bool shadow = wordAt(lexer, 2) == "as" && wordAt(lexer, 3) == "shadow";
        if (shadow) used = 4;
        if (part && shadow) part->WriteShadowBin(second.getText());
        else if (part) part->Save(second.getText());
    } else if (command == "load") {
        // Loading deletes the current part, which the lender may still be using.
        if (lent) VRK_RAISE("Can't replace existing part", gMsgInternalError);
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
        Load(lexer);
        used = 0;
    } else if (command == "lambert") {
        used = 2;
        if (part) part->FlatShadeByAngle(static_cast<float>(second.toDouble()));
    } else if (command == "runway") {
        ConvertRunwayModels();
    } else if (command == "reduce") {
        const VRKStr tolerance = wordAt(lexer, 2);
        if (second == "polygon") {
            used = 3;
            if (part) part->ReducePolygons(static_cast<float>(tolerance.toDouble()));
        } else if (second == "vertex") {
            const VRKStr angle = wordAt(lexer, 3);
            used = angle.getLength() > 0 ? 4 : 3;
            // Without an angle word -1 is passed, which turns off the comparison of normals:
            // "reduce vertex 0.1" takes three words, "reduce vertex 0.1 5" takes four.
            const double angleValue = angle.getLength() > 0 ? angle.toDouble() : -1.0;
            if (part) part->ReduceVertices(static_cast<float>(tolerance.toDouble()), static_cast<float>(angleValue));
        } else {
            commandError("reduce: syntax error at token (<<1>>)", second);
        }
        // The part has been through the reducers, so the old indices may name other polygons and
        // vertices.
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
    } else if (command == "delete" && second == "polygon") {
        // With any other second word, delete is not taken here and the whole line goes to the base
        // editor.
        used = 2;
        if (polygonSelected) {
            part->DeletePolygon(gSelectedPolygon);
            gSelectedPolygon = -1;
        }
    } else if (command == "set" && second == "defaultfacet") {
        used = 3;
        gDefaultFacetType = wordAt(lexer, 2).toInt();
    } else if (command == "set" && second == "origin") {
        used = 2;
        if (part && pickedPointValid) {
            STransform move;
            // Moving by the negated point brings it to the origin: a point at (3, 0, -2) gives a
            // move of (-3, 0, 2).
            move.SetTranslation(-pickedPoint.x, -pickedPoint.y, -pickedPoint.z);
            part->Transform(move);
            RebuildPlanes();
        }
    } else if (command == "center") {
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
        if (part) {
            part->Center();
            RebuildPlanes();
        }
    } else if (command == "clip") {
        used = 5;
    } else if (command == "scale") {
        // ScaleCommand expects the lexer to stand behind the command word, so its own first
        // argument is word 0.
        lexer.SkipWords(1);
        ScaleCommand(lexer);
        used = 0;
    } else if (command == "show" && second == "angle") {
        used = 2;
        // From now on Draw leaves left clicks to Interact, and the angle display replaces the
        // normal status.
        angleMode = true;
    } else if (command == "test") {
        // Accepted without an effect.
    } else {
        used = 0;
    }
    // Compares with the count taken before the command, so it covers every branch that can remove
    // vertices.
    KeepSelectionValid(vertexCountBefore);
    lexer.SkipWords(used);
    CModelEditor::ExecuteCommand(lexer.GetRemainder());
}

// Replaces the part by one read from a file. An unknown extension or a refused file keeps the
// present part without a message, while a name without a dot raises an error.
void CArticPartEditor::Load(CLexer& lexer)
{
    const std::string name = std::string(wordAt(lexer, 1).getText()).substr(0, kFileNameLength);
    // Skipped before the early returns, so the words of a refused load are not passed on as
    // another command.
    lexer.SkipWords(2);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) VRK_RAISE("No extension", gMsgInternalError);
    // The extension starts at the first dot, so "hull.v2.mdl" gives ".v2.mdl", which is not
    // accepted.
    const char* extension = name.c_str() + dot;
    bool known = false;
    for (const char* model : {".mdl", ".bin", ".k3m"}) known = known || platform::equalIgnoringCase(extension, model);
    if (!known) return;
    CArticPart* loaded = CArticPart::CreateFromFile(name.c_str());
    if (!loaded) return;
    // The old part is deleted only once the new one exists.
    delete part;
    part = loaded;
    FitToPart();
}

// Takes either a plain factor or "tofit", an axis letter and a size in feet. An unknown axis
// raises an error before anything is scaled.
void CArticPartEditor::ScaleCommand(CLexer& lexer)
{
    const VRKStr first = wordAt(lexer, 0);
    if (first == "tofit") {
        const VRKStr axisWord = wordAt(lexer, 1);
        int axis = 0;
        if (axisWord == "x") axis = 1;
        else if (axisWord == "y") axis = 2;
        else if (axisWord == "z") axis = 3;
        else commandError("scale tofit: Unrecognized axes <<1>>", axisWord);
        if (part) part->ScaleToFit(axis, static_cast<float>(wordAt(lexer, 2).toDouble()));
    } else if (part) {
        part->Scale(static_cast<float>(first.toDouble()));
    }
    RebuildPlanes();
    // Replaces the caller's lexer too, so whatever follows on a scale line is dropped and not
    // passed to the base editor.
    lexer = VRKStr();
}

// ---------------------------------------------------------------- keys

void CArticPartEditor::ProcessInput()
{
    using namespace cad_keys;
    // One key a frame, the first of the table that is down.
    if (takeCadKey(kS)) {
        // Steps from vertex to polygon to point and back to vertex.
        selectionMode = (selectionMode + 1) % 3;
    } else if (takeCadKey(kW)) {
        // Interpret does not know this word, so the line goes on to the base editor.
        ExecuteCommand(VRKStr("wireframe"));
    } else if (takeCadKey(kL)) {
        ExecuteCommand(VRKStr("shading"));
    } else if (takeCadKey(kU)) {
        ExecuteCommand(VRKStr("dup"));
    } else if (takeCadKey(kD)) {
        ExecuteCommand(VRKStr("delete polygon"));
    } else if (takeCadKey(kR)) {
        ResetView();
        FitToPart();
    } else if (takeCadKey(kM)) {
        ExecuteCommand(VRKStr(gCadMouse.held ? "return mouse" : "use mouse"));
    } else if (takeCadKey(kT)) {
        if (part && gSelectedPolygon >= 0 && gSelectedPolygon < part->polygonCount) {
            CPartPolygon& polygon = part->Polygon(gSelectedPolygon);
            // Changes the polygon directly, with its own range check, since Interpret has no
            // command for it.
            polygon.translucent = !polygon.translucent;
        }
    }
    CModelEditor::ProcessInput();
}

// ---------------------------------------------------------------- drawing

void CArticPartEditor::Draw()
{
    if (!part) return;
    beginSortedPolygons();
    part->Draw();
    flushSortedPolygons();

    // In angle mode the left button belongs to the angle measurement, which
    // runs after the drawing in the same frame.
    if (!angleMode && IsLeftButtonPressed()) {
        ClearLeftButton();
        // A click that hits nothing returns -1 and so clears the selection.
        if (selectionMode == kSelectVertex) gSelectedVertex = part->PickVertex(gCadMouse.x, gCadMouse.y);
        else if (selectionMode == kSelectPolygon) gSelectedPolygon = part->PickPolygon(gCadMouse.x, gCadMouse.y);
        else pickedPointValid = part->PickSurfacePoint(gCadMouse.x, gCadMouse.y, pickedPoint) != 0;
    }
    if (IsRightButtonPressed()) {
        ClearRightButton();
        MergeUnderMouse();
    }
    if (gShowNormals) part->DrawNormals();
    DrawPickedPoint();
}

// Tries to merge the selected polygon with the one under the mouse. Whether a merge took place is
// seen from the polygon count.
void CArticPartEditor::MergeUnderMouse()
{
    if (selectionMode != kSelectPolygon || gSelectedPolygon < 0 || gSelectedPolygon >= part->polygonCount) return;
    const int picked = part->PickPolygon(gCadMouse.x, gCadMouse.y);
    if (picked < 0 || picked == gSelectedPolygon) return;
    const int32_t polygonsBefore = part->polygonCount;
    const int32_t verticesBefore = part->vertexCount;
    part->MergeIfCoplanar(gSelectedPolygon, picked, 0.0f);
    // The picked polygon is the one removed; the selection follows the
    // merged one down when the removed one stood before it.
    if (part->polygonCount < polygonsBefore && picked < gSelectedPolygon) --gSelectedPolygon;
    KeepSelectionValid(verticesBefore);
}

void CArticPartEditor::DrawPickedPoint() const
{
    if (!pickedPointValid) return;
    EngineVertex v{};
    // The point is kept in feet, while the engine works in integer units.
    transformVertex(v, {feetToUnits(pickedPoint.x), feetToUnits(pickedPoint.y), feetToUnits(pickedPoint.z)});
    if (vertexClipped(v)) return;
    // Screen positions carry 16 fraction bits; the shift leaves whole pixels.
    const int32_t x = v.sx >> 16, y = v.sy >> 16;
    const FrameBufferDesc& window = gFrameBuffer;
    if (x < window.xMin || x > window.xMax || y < window.yMin || y > window.yMax) return;
    gColor = kCrossColour;
    drawClippedLine(x - kCrossArm, y - kCrossArm, x + kCrossArm, y + kCrossArm);
    drawClippedLine(x - kCrossArm, y + kCrossArm, x + kCrossArm, y - kCrossArm);
}

// Collects the two polygons for the angle display. The first goes into anglePolygon, the second
// becomes the global selection; a click on empty space leaves the step as it is. From step 2 on a
// click is only counted.
void CArticPartEditor::Interact()
{
    if (!angleMode || !IsLeftButtonPressed()) return;
    ClearLeftButton();
    if (angleStep >= 2) {
        ++angleStep;
        return;
    }
    const int picked = part ? part->PickPolygon(gCadMouse.x, gCadMouse.y) : -1;
    if (picked < 0) return;
    if (angleStep == 0) anglePolygon = picked;
    else gSelectedPolygon = picked;
    ++angleStep;
}

// ---------------------------------------------------------------- status

void CArticPartEditor::DrawStatus()
{
    if (angleMode) {
        DrawAngleStatus();
        return;
    }
    CModelEditor::DrawStatus();
    if (!part) return;
    DrawFileAndCounts(fileName, part->vertexCount, part->polygonCount);
    DrawSelectionStatus();
}

void CArticPartEditor::DrawAngleStatus() const
{
    const int32_t x = left() + kCharWidth, y = rowAboveBottom(4);
    if (angleStep == 0) {
        drawText("Left click poly1", x, y);
        return;
    }
    if (angleStep == 1) {
        drawText("Left click poly2", x, y);
        return;
    }
    // A polygon picked before an edit may be gone since.
    auto exists = [&](int32_t polygon) { return part && polygon >= 0 && polygon < part->polygonCount; };
    if (!exists(anglePolygon) || !exists(gSelectedPolygon)) return;
    drawFormatted(x, y, "angle: %4.1f degrees",
                  degreesBetweenNormals(part->Polygon(anglePolygon), part->Polygon(gSelectedPolygon)));
}

// Expects a part, which DrawStatus has checked. Both indices are tested against the current
// counts, so a stale selection shows nothing.
void CArticPartEditor::DrawSelectionStatus() const
{
    const int32_t x = left() + kCharWidth;
    const int32_t column40 = left() + 40 * kCharWidth;
    const int32_t column60 = left() + 60 * kCharWidth;
    drawText(kModeNames[selectionMode], x, rowAboveBottom(4));
    if (gSelectedVertex >= 0 && gSelectedVertex < part->vertexCount) {
        const CPartVertex& vertex = part->Vertex(gSelectedVertex);
        drawFormatted(x, rowAboveBottom(3), "selected vertex: %d", gSelectedVertex);
        drawFormatted(column40, rowAboveBottom(3), "vertex: %3.2f %3.2f %3.2f", vertex.x, vertex.y, vertex.z);
    }
    if (gSelectedPolygon >= 0 && gSelectedPolygon < part->polygonCount) {
        const CPartPolygon& p = part->Polygon(gSelectedPolygon);
        drawFormatted(x, rowAboveBottom(2), "selected poly: %d", gSelectedPolygon);
        drawFormatted(column40, rowAboveBottom(2), "%s%s%s", p.shading == 1 ? "l" : "g", p.translucent ? ",x" : "",
                      p.depthTested ? ",z" : "");
        // Any corner count other than 3 is shown as a quad, reading four corners.
        if (p.n == 3) {
            drawFormatted(column40, rowAboveBottom(4), "n:%d : %d %d %d", p.n, p.index[0], p.index[1], p.index[2]);
            drawFormatted(column40, rowAboveBottom(3), "tex:%s (%2.2f,%2.2f) (%2.2f,%2.2f) (%2.2f,%2.2f)", p.texture,
                          p.u[0], p.v[0], p.u[1], p.v[1], p.u[2], p.v[2]);
        } else {
            drawFormatted(column40, rowAboveBottom(4), "n:%d : %d %d %d %d", p.n, p.index[0], p.index[1],
                          p.index[2], p.index[3]);
            drawFormatted(column40, rowAboveBottom(3),
                          "tex:%s (%2.2f,%2.2f) (%2.2f,%2.2f) (%2.2f,%2.2f) (%2.2f,%2.2f)", p.texture, p.u[0],
                          p.v[0], p.u[1], p.v[1], p.u[2], p.v[2], p.u[3], p.v[3]);
        }
        drawFormatted(column60, rowAboveBottom(2), "orig tex:%s", p.originalTexture);
    }
    if (selectionMode == kSelectPoint && pickedPointValid)
        drawFormatted(x, rowAboveBottom(5), "point: %3.2f %3.2f %3.2f", pickedPoint.x, pickedPoint.y, pickedPoint.z);
}

void RunPartEditor()
{
    // The pointer destroys the editor on return or on an exception from Run, which clears the
    // selection and frees a part the editor owns.
    auto editor = std::make_unique<CArticPartEditor>();
    editor->Run();
}
