/*
 * Drives the interactive editing of a taxiway layout: a graph of nodes and edges, a polygon set
 * and a light list. Typed commands and keys either change these at once or choose a mode, whose
 * current step decides the prompt shown. Tablet points gather in padPoints until a key turns them
 * into a polygon or a graph path, and Export builds surfaces and lights from a copy of the graph.
 * The global selection holds raw pointers into the graph and the polygons, so steps that remove
 * elements must also drop those pointers. Unused command words and remaining keys go on to
 * CModelEditor.
 */
#include "editor/taxiways/taxiway_editor.h"

#include <cmath>
#include <cstdio>

#include "editor/taxiways/taxiway_editor_entry.h"
#include "foundation/errors/vrk_exception.h"
#include "render/draw2d/console_font.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "shell/controls/key_state.h"

// Its pointers are borrowed: nodes and edges belong to the editor's graph, polygons and vertices
// to its polygon set. Being global it outlives an editor, hence the reset at construction and the
// clearing at destruction.
STaxiwaySelection gTaxiwaySelection;

namespace {

// Scan codes (set 1) of the editor's keys.
namespace keys {
constexpr int kEsc = 0x01;
constexpr int kBackspace = 0x0E;
constexpr int kT = 0x14;
constexpr int kO = 0x18;
constexpr int kP = 0x19;
constexpr int kEnter = 0x1C;
constexpr int kS = 0x1F;
constexpr int kD = 0x20;
constexpr int kL = 0x26;
constexpr int kN = 0x31;
constexpr int kM = 0x32;
constexpr int kSpace = 0x39;
constexpr int kR = 0x13;
constexpr int kKeypadDelete = 0x53;
}  // namespace keys

// Tests a key and consumes it: the entry is zeroed, so a later test in the same pass, including
// those of the base editor, finds the key up.
bool takeKey(int code)
{
    if (!gKeyState[code]) return false;
    gKeyState[code] = 0;
    return true;
}

// Raises and never returns, so callers need no return after it and the rest of the command is
// skipped.
[[noreturn]] void refuse(const char* text) { VRK_RAISE(text, gMsgInternalError); }

// The extension after the last dot ("" when there is none).
std::string extensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Gives the bits of the build parts a word names, to be ORed together: "export pavement lights"
// asks for 1 | 8 = 9, and markings take the two bits of 6. An unknown word adds nothing.
int32_t partsWord(const VRKStr& word)
{
    if (word == "pavement") return 1;
    if (word == "lights" || word == "light") return 8;
    if (word == "markings" || word == "marking") return 6;
    return 0;
}

// The clip test of "test" and "test2": a saved set cut to a rectangle.
void clipTest(const char* source, const SVector& min, const SVector& max, const char* result, bool drawResult)
{
    CTaxiwayPolygonSet in;
    in.LoadData(source);
    CTaxiwayPolygonSet out;
    in.ClipToRectangle(min, max, out);
    // The result file is written in either case; drawResult only picks which of the two sets
    // appears on the screen.
    out.SaveData(result);
    if (drawResult) {
        out.Draw();
    } else {
        in.Draw();
    }
}

}  // namespace

CTaxiwayEditor::CTaxiwayEditor()
{
    gTaxiwaySelection = STaxiwaySelection{};
    // Most machines have no tablet on the configured port; the editor then
    // works with the mouse alone and the tablet's keys do nothing.
    try {
        digitizer.open();
    } catch (const VRK_WinException&) {
        digitizer.close();
    }
    // The calibration is loaded even when the tablet did not open; the space key checks both
    // conditions before it reads a point.
    calibrated = digitizer.loadCalibration("last.clb");
    loadVGAPalette("palbase.act");
    readLightTable("palbase.lte");
    gTaxiwayDebugDisplay = true;
    // Registered last: if a load above throws, the destructor does not run, and nothing would take
    // the pointer to this half-built editor back.
    installTaxiwayBuildFeedback(this);
}

CTaxiwayEditor::~CTaxiwayEditor()
{
    // The feedback holds a pointer to this editor, so it is detached before anything is torn down.
    // The graph and polygons are members and still exist while this body runs.
    installTaxiwayBuildFeedback(nullptr);
    digitizer.close();
    fileList.clear();
    gTaxiwayDebugDisplay = false;
    // The selection points into the data about to go.
    ClearSelection();
}

// Must follow any step that can delete the selected elements. It also forgets half-finished picks
// (first edge, first node, path), but keeps the selection kind, the cursor and the display flags,
// so the user goes on in the same kind.
void CTaxiwayEditor::ClearSelection()
{
    gTaxiwaySelection.node = nullptr;
    gTaxiwaySelection.edge = nullptr;
    gTaxiwaySelection.polygon = nullptr;
    gTaxiwaySelection.vertex = nullptr;
    polygons.selectedPolygon = nullptr;
    firstEdge = nullptr;
    firstNode = nullptr;
    pathNodes.clear();
    pathPoints.clear();
}

// Every mode starts at step 0. Without the reset, a mode entered while another stood at step 1
// would begin there, and CancelMode would then move the selected element to an anchor that was not
// taken from it.
void CTaxiwayEditor::SetMode(int32_t newMode)
{
    mode = newMode;
    step = 0;
}

// A selected edge takes the value alone and the default stays as it was. With no edge selected the
// value becomes the default, which new paths, node merging and tidying use.
void CTaxiwayEditor::ApplyThickness(float thickness)
{
    if (gTaxiwaySelection.edge) gTaxiwaySelection.edge->thickness = thickness;
    else defaultThickness = thickness;
}

// Reads x as latitude and y as longitude, the layout that AddPadPoint and the space key both
// store. The order of entry is kept, since it gives the outline of a polygon or the course of a
// path.
std::vector<SPosition> CTaxiwayEditor::PadPositions() const
{
    std::vector<SPosition> positions;
    positions.reserve(padPoints.size());
    for (const SPadCoord& point : padPoints) positions.emplace_back(point.x, point.y, 0.0);
    return positions;
}

// Takes a point relative to the origin and stores its latitude and longitude; its y is dropped.
// Both field pairs get the same values, so these points and those of the space key can share one
// list.
void CTaxiwayEditor::AddPadPoint(const SVector& point)
{
    const SPosition position = origin.OffsetBy(SVector(point.x, 0.0, point.z));
    SPadCoord pad;
    pad.x = position.latitude;
    pad.y = position.longitude.value();
    pad.lat = pad.x;
    pad.lon = pad.y;
    padPoints.push_back(pad);
}

// Uses up the gathered points: without the clearing, the next polygon would begin with the corners
// of this one.
void CTaxiwayEditor::MakePadPolygon()
{
    polygons.AddPolygonFromPoints(PadPositions(), origin, 0);
    padPoints.clear();
}

// Gives one tablet point as an offset from the origin, with y forced to 0 so that distances
// between two points are horizontal. Without an open tablet it returns false and leaves the
// argument unchanged.
bool CTaxiwayEditor::TabletPoint(SVector& point)
{
    if (!digitizer.isOpen()) return false;
    const SPadCoord pad = digitizer.getPoint();
    point = SPosition(pad.lat, pad.lon, 0.0).VectorFrom(origin);
    point.y = 0.0;
    return true;
}

// Expects a name without extension: "ksfo" gives ksfo.bgr for the graph and ksfo.txp for the
// polygons. The editor's origin is copied into the graph first, so that the graph is saved holding
// the current one. The lights are not written.
void CTaxiwayEditor::SaveTaxiway(const std::string& name)
{
    graph.origin = origin;
    graph.Save((name + ".bgr").c_str());
    polygons.SaveData((name + ".txp").c_str());
}

// The file names are fixed, so each autosave overwrites the one before and Restore can go back one
// stage only. Lights are not part of it.
void CTaxiwayEditor::SaveAutosave()
{
    graph.Save("auto.gph");
    polygons.SaveData("auto.txp");
}

// The name does not choose the files, which are those of SaveAutosave; it only becomes the taxiway
// name that a later bare "save" writes under. With an empty name such a save is refused.
void CTaxiwayEditor::Restore(const std::string& name)
{
    taxiwayName = name;
    graph.Load("auto.gph");
    polygons.LoadData("auto.txp");
    ClearSelection();
    SetMode(kTaxiSelect);
}

// Edges are taken out of a copy, so the graph being edited keeps them. The surfaces and lights go
// into the editor's own sets.
void CTaxiwayEditor::Export(int32_t parts)
{
    CTaxiwayGraph copy;
    copy.CopyFrom(graph);
    copy.RemoveNoPolygonEdges();
    copy.BuildSurfaces(polygons, lights, parts);
}

// Tries the mode tables first, then the single commands, and gives the whole line to the base
// editor when nothing fits. A branch hands on just the words it has not used: "add node reset"
// enters the add-node mode and passes "reset" on, while a one-word command passes everything after
// its first word.
void CTaxiwayEditor::ExecuteCommand(const VRKStr& line)
{
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    // The second word, taken only by the commands that know it.
    VRKStr afterSecond(rest);
    const VRKStr second = afterSecond.splitFirstWord();
    // The qualified name calls the base class's version directly; a virtual call with the
    // unchanged line would come straight back here without end.
    auto passOn = [&](const VRKStr& left) { CModelEditor::ExecuteCommand(left); };
    struct SModeWord {
        const char* first;
        const char* second;
        int32_t mode;
    };
    static const SModeWord kModeWords[] = {
        {"mouse", "thickness", kTaxiMouseThickness}, {"snap", "edge", kTaxiSnapEdge},
        {"change", "thickness", kTaxiChangeThickness}, {"move", "node", kTaxiMoveNode},
        {"move", "vertex", kTaxiMoveVertex},         {"move", "poly", kTaxiMovePolygon},
        {"move", "polygon", kTaxiMovePolygon},       {"add", "node", kTaxiAddNode},
        {"add", "edge", kTaxiAddEdge},               {"add", "polygon", kTaxiAddPolygon},
        {"add", "line", kTaxiAddLine},               {"path", "node", kTaxiPathNode},
        {"path", "point", kTaxiPathPoint},           {"place", "source", kTaxiPlaceSource},
        {"place", "sink", kTaxiPlaceSink},
    };
    // Both words must match, so "add runways" and "snap all" run through the table and reach their
    // own branches further down.
    for (const SModeWord& m : kModeWords) {
        if (word == m.first && second == m.second) {
            SetMode(m.mode);
            return passOn(afterSecond);
        }
    }
    static const struct {
        const char* word;
        int32_t mode;
    } kOneWordModes[] = {{"offset", kTaxiOffset}, {"combine", kTaxiCombine}};
    for (const auto& m : kOneWordModes) {
        if (word == m.word) {
            SetMode(m.mode);
            return passOn(rest);
        }
    }

    if (word == "save") {
        std::string name = second.getText();
        if (name.empty()) name = taxiwayName;
        if (name.empty()) refuse("save: the taxiway has no name");
        // The text after the last dot decides: no extension saves the graph and polygons, ".tms"
        // saves a model set, and any other extension leaves the whole line to the base editor.
        const std::string extension = extensionOf(name);
        if (extension.empty()) {
            SaveTaxiway(name);
        } else if (extension == ".tms") {
            SaveModelSet(name);
        } else {
            return passOn(line);
        }
        return passOn(afterSecond);
    }
    if (word == "load") {
        LoadTaxiway(second.getText());
        ResetView();
        return passOn(afterSecond);
    }
    if (word == "set" && second == "thickness") {
        ApplyThickness(static_cast<float>(afterSecond.splitFirstWord().toDouble()));
        return passOn(afterSecond);
    }
    if (word == "texture") {
        polygons.ApplyTexture(1.0, 256.0, "gatespie.raw");
        return passOn(rest);
    }
    if (word == "snap" && second == "all") {
        graph.ConnectTJunctions();
        return passOn(afterSecond);
    }
    if (word == "add" && second == "runways") {
        ImportRunways();
        return passOn(afterSecond);
    }
    if (word == "remove" && second == "runways") {
        graph.RemoveRunways();
        ClearSelection();
        return passOn(afterSecond);
    }
    if (word == "reset") {
        // Empties the layout but keeps the taxiway name and the default thickness. The selection
        // is cleared after the deletions, before anything can follow its pointers.
        graph.Clear();
        polygons.DeleteAll();
        lights.Clear();
        ClearSelection();
        return passOn(rest);
    }
    if (word == "restore") {
        Restore(second.getText());
        return passOn(afterSecond);
    }
    if (word == "autosave") {
        autosave = !autosave;
        return passOn(rest);
    }
    if (word == "update") {
        BatchUpdate();
        return passOn(rest);
    }
    if (word == "reduce") {
        // "lights" and "vertex" work on their own sets. Any other second word, or none, merges
        // graph nodes with the default thickness as the argument, and that word is used up too.
        if (second == "lights") {
            lights.Merge();
        } else if (second == "vertex") {
            polygons.ReduceVertices(static_cast<float>(afterSecond.splitFirstWord().toDouble()));
            gTaxiwaySelection.polygon = nullptr;
            gTaxiwaySelection.vertex = nullptr;
            polygons.selectedPolygon = nullptr;
        } else {
            graph.MergeNodes(defaultThickness);
            gTaxiwaySelection.node = nullptr;
            gTaxiwaySelection.edge = nullptr;
        }
        return passOn(afterSecond);
    }
    if (word == "intersect") {
        graph.SplitCrossings();
        gTaxiwaySelection.node = nullptr;
        gTaxiwaySelection.edge = nullptr;
        return passOn(rest);
    }
    if (word == "slice") {
        BatchExport();
        return passOn(rest);
    }
    if (word == "zeroy") {
        graph.FlattenNodes();
        return passOn(rest);
    }
    if (word == "thickness") {
        // Both tablet points are read at once; without a tablet there is
        // nothing to read.
        SVector a, b;
        // The thickness is the distance between the points: (0, 0) and (30, 40) give 50. If either
        // read fails the thickness stays as it was, yet the mode still returns to selecting.
        if (TabletPoint(a) && TabletPoint(b)) ApplyThickness(static_cast<float>((b - a).Length()));
        SetMode(kTaxiSelect);
        return passOn(rest);
    }
    if (word == "export") {
        int32_t parts = 0;
        VRKStr words(rest);
        // The loop takes words until an empty one comes back, so it uses the line to its end and
        // this command passes nothing on.
        for (VRKStr part = words.splitFirstWord(); part.getLength() > 0; part = words.splitFirstWord())
            parts |= part == "all" ? 255 : partsWord(part);
        // Everything is the default: a bare "export", or one with only unknown words, builds with
        // 255, while "export markings" builds with 6.
        Export(rest.getLength() == 0 || parts == 0 ? 255 : parts);
        return;
    }
    if (word == "unexport") {
        // Takes back an export. The light list is emptied whole, and the polygon and vertex
        // pointers are dropped because they may refer to removed polygons; the node and edge
        // selection stays, as the graph is not touched.
        polygons.RemoveAutomated();
        lights.Clear();
        gTaxiwaySelection.polygon = nullptr;
        gTaxiwaySelection.vertex = nullptr;
        polygons.selectedPolygon = nullptr;
        return passOn(rest);
    }
    if (word == "calibrate") {
        // A bare "calibrate" runs the full calibration, a second word the quick one with that
        // word. The result goes to the file the constructor loads, so it carries over to the next
        // editor.
        if (second.getLength() == 0) digitizer.calibrate();
        else digitizer.quickCalibrate(second.getText());
        calibrated = 1;
        digitizer.saveCalibration("last.clb");
        return passOn(afterSecond);
    }
    if (word == "airport") {
        // Starts a new layout: "airport ksfo" names it KSFO and replaces the old content with
        // imported runways. Nothing is saved beforehand, so the user must save the earlier layout
        // first.
        VRKStr name(second);
        name.toUpper();
        taxiwayName = name.getText();
        graph.Clear();
        polygons.DeleteAll();
        lights.Clear();
        ClearSelection();
        ImportRunways();
        ResetView();
        return passOn(afterSecond);
    }
    if (word == "optimize") {
        // "optimize 20" tidies with 20 for this one call; the default thickness is used when no
        // number follows and is not changed either way.
        graph.Tidy(second.getLength() > 0 ? second.toDouble() : defaultThickness);
        return passOn(afterSecond);
    }
    if (word == "modelset") {
        runTaxiwayModelSetEditor();
        return passOn(rest);
    }
    if (word == "show" || word == "hide") {
        const bool on = word == "show";
        bool taken = true;
        if (second == "globe") showGlobe = on;
        else if (second == "lights") gTaxiwaySelection.showLights = on;
        else if (second == "markings") gTaxiwaySelection.showMarkings = on;
        else taken = false;
        // An unknown second word gives the whole line, "show" or "hide" included, to the base
        // editor, which may have displays of its own.
        if (!taken) return passOn(line);
        // The polygon set keeps its own copy of the flag, which has to follow the selection's.
        polygons.showMarkings = gTaxiwaySelection.showMarkings;
        return passOn(afterSecond);
    }
    if (word == "test") {
        // The rectangle is 1000 by 1000: x runs from -2273.0667 to -1273.0667 and z from
        // -1242.21721 to -242.21721.
        clipTest("badclip.txp", SVector(-2273.0667, 0.0, -1242.21721), SVector(-1273.0667, 0.0, -242.21721),
                 "result.txp", false);
        return passOn(rest);
    }
    if (word == "test2") {
        const SVector min(1362.24926, 0.0, 1092.873622), max(2362.24926, 0.0, 2092.873622);
        clipTest("badclip2.txp", min, max, "knuq1.txp", true);
        gColor = 255;
        const SVector corners[4] = {min, SVector(max.x, 0.0, min.z), max, SVector(min.x, 0.0, max.z)};
        // The remainder makes the fourth line run from corner 3 back to corner 0, closing the
        // outline of the clip rectangle over the drawn result.
        for (int i = 0; i < 4; ++i) drawFrameLine3D(corners[i], corners[(i + 1) % 4]);
        return passOn(rest);
    }
    passOn(line);
}

// Handles this editor's keys first and consumes those it uses; the base editor runs last and sees
// what is left. The Control state is read once at the start and splits P and N into two meanings
// each.
void CTaxiwayEditor::ProcessInput()
{
    const bool control = gKeyState[kScanControl] != 0;
    if (takeKey(keys::kD)) {
        // The selection kind decides what is deleted, not which pointers are set: with a node and
        // an edge both selected, edge mode removes the edge alone. Point mode removes nothing, but
        // the selection is still cleared below.
        switch (selectionKind) {
            case kSelectNode:
                if (gTaxiwaySelection.node) graph.RemoveNode(gTaxiwaySelection.node);
                break;
            case kSelectEdge:
                if (gTaxiwaySelection.edge) graph.RemoveEdge(gTaxiwaySelection.edge);
                break;
            case kSelectPolygon:
                if (gTaxiwaySelection.polygon) polygons.RemovePolygon(gTaxiwaySelection.polygon);
                break;
            case kSelectVertex:
                if (gTaxiwaySelection.vertex) polygons.RemoveVertex(gTaxiwaySelection.vertex);
                break;
            default:
                break;
        }
        ClearSelection();
    }
    // The key test comes first, so a press is used up even when there is no tablet or calibration
    // and no point is added.
    if (takeKey(keys::kSpace) && calibrated && digitizer.isOpen()) {
        const SPadCoord pad = digitizer.getPoint();
        SPadCoord point;
        point.x = pad.lat;
        point.y = pad.lon;
        point.lat = pad.lat;
        point.lon = pad.lon;
        padPoints.push_back(point);
    }
    if (takeKey(keys::kEnter)) {
        MakePadPolygon();
        flushKeys();
    }
    if (takeKey(keys::kL)) {
        // Turns the same gathered points into graph edges instead of a polygon, with the default
        // thickness, then empties the list for the next shape.
        graph.AddPath(PadPositions(), origin, defaultThickness, kTaxiwayEdgeTaxiway);
        padPoints.clear();
    }
    if (takeKey(keys::kP)) {
        if (control) {
            LoadNeighbour(-1);
            ResetView();
        } else {
            SetMode(kTaxiPathPoint);
        }
    }
    if (takeKey(keys::kN)) {
        if (control) {
            LoadNeighbour(1);
            ResetView();
        } else if (gTaxiwaySelection.edge) {
            // Flips the flag on the selected edge only; the status lines show it as "no polygon".
            gTaxiwaySelection.edge->noPolygon = !gTaxiwaySelection.edge->noPolygon;
        }
    }
    if (takeKey(keys::kBackspace) && !padPoints.empty()) padPoints.pop_back();
    if (takeKey(keys::kKeypadDelete)) padPoints.clear();
    if (takeKey(keys::kT)) ExecuteCommand(VRKStr("thickness"));
    // R, O and M form one chain, so at most one of them is taken in a pass; when R is down, O and
    // M are not tested and stay set for the base editor.
    if (takeKey(keys::kR)) {
        ResetView();
    } else if (takeKey(keys::kO)) {
        // Written before the tidying changes the graph, so that "restore" can bring back the state
        // from before it. With autosave off there is no such copy.
        if (autosave) SaveAutosave();
        graph.Tidy(defaultThickness);
        gTaxiwaySelection.node = nullptr;
        gTaxiwaySelection.edge = nullptr;
    } else if (takeKey(keys::kM)) {
        ExecuteCommand(VRKStr(gCadMouse.held ? "return mouse" : "use mouse"));
    }
    // The mode is tested before the key, so while selecting, Esc is not consumed here and stays
    // visible to the base editor.
    if (mode != kTaxiSelect && takeKey(keys::kEsc)) CancelMode();
    // Steps through the kinds 0 to 4 and wraps, so the value after 4 is 0.
    if (takeKey(keys::kS)) selectionKind = (selectionKind + 1) % 5;
    CModelEditor::ProcessInput();
}

// Undoes a move in progress, then returns to selecting. At step 1 the anchor serves as the place
// to go back to; at step 0 nothing has been picked up yet, so there is nothing to undo. Modes
// without a case of their own just end.
void CTaxiwayEditor::CancelMode()
{
    switch (mode) {
        case kTaxiMoveNode:
            if (step == 1 && gTaxiwaySelection.node) {
                graph.MoveNode(gTaxiwaySelection.node, anchor);
            }
            break;
        case kTaxiMoveVertex:
            if (step == 1 && gTaxiwaySelection.vertex) {
                // The cast assigns the coordinates alone and leaves the vertex's other members as
                // they are. The position is changed behind the polygon set's back, so the set is
                // sorted again afterwards.
                static_cast<SVector&>(*gTaxiwaySelection.vertex) = anchor;
                polygons.Sort();
            }
            break;
        case kTaxiAddPolygon:
            padPoints.clear();
            break;
        case kTaxiMovePolygon:
            if (step == 1 && gTaxiwaySelection.polygon) {
                // Shifts the polygon by the way back from the cursor: with the anchor at x 10 and
                // the cursor at x 25 it moves by -15.
                gTaxiwaySelection.polygon->Translate(anchor - gTaxiwaySelection.cursor);
                polygons.Sort();
            }
            break;
        default:
            break;
    }
    SetMode(kTaxiSelect);
}

const char* CTaxiwayEditor::ModePrompt() const
{
    // Rows are indexed by the mode's value and columns by its step, so a new mode needs its row at
    // the matching place and the range check after the table must cover it.
    static const char* const kPrompts[][3] = {
        {"", "", ""},
        {"select a node using the left mouse button", "move the node to its new location and press left mouse", ""},
        {"select node1 using the left mouse button", "select node2 using the left mouse button", ""},
        {"click left mouse button to place new node", "", ""},
        {"Click two points on the TABLET to specify a thickness", "", ""},
        {"Create vertices by clicking left mouse.  Right click when done", "", ""},
        {"Select the edge to snap to", "Select the edge to snap", ""},
        {"Select a node", "Select the node to combine with", ""},
        {"Pick a point to create the first node.", "Pick a point to create an edge to the last point", ""},
        {"Select the first point", "Select the second (last) point", ""},
        {"Click edges to change their thickness.  Right click to stop", "", ""},
        {"select a vertex using the left mouse button", "move the vertex to its new location and press left mouse",
         ""},
        {"left click the first point of the offset", "left click the second point to define the offset", ""},
        {"Select the staring node", "Select the ending node", ""},
        {"Select the staring point", "Select another point to specify the heading", "Select the ending point"},
        {"Left click a dead-end node to make it a source.", "", ""},
        {"Left click a dead-end node to make it a sink.", "", ""},
        {"select a polygon using the left mouse button", "move the polygon to its new location and press left mouse",
         ""},
    };
    if (mode < 0 || mode > kTaxiMovePolygon) return "";
    // Steps beyond 2 count as 2, then empty texts are skipped backwards: a node move at step 2
    // finds its third text empty and shows the second.
    const char* const* prompts = kPrompts[mode];
    // A mode that stays in its step shows the step's prompt; later steps of
    // one-prompt modes keep the first.
    int32_t shown = step < 0 ? 0 : (step > 2 ? 2 : step);
    while (shown > 0 && prompts[shown][0] == '\0') --shown;
    return prompts[shown];
}

void CTaxiwayEditor::DrawStatusLines(const std::vector<std::string>& lines)
{
    // From the bottom up, above the console's own rows.
    int32_t y = gFrameBuffer.yMax - 6 * kConsoleGlyphRows;
    // Walks the list backwards so that the first line ends up on top: of three lines, the last
    // stands 6 rows above yMax and the first 8.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        drawText(it->c_str(), kConsoleCharWidth, y);
        y -= kConsoleGlyphRows;
    }
}

void CTaxiwayEditor::DrawStatus()
{
    CModelEditor::DrawStatus();
    DrawStatusLines(StatusLines());
}

// Builds the lines from top to bottom, the taxiway name first, without drawing, which leaves the
// placing to DrawStatusLines.
std::vector<std::string> CTaxiwayEditor::StatusLines() const
{
    std::vector<std::string> lines{taxiwayName};
    char text[160];
    // Formats into the shared buffer and copies the result out, so the buffer can be reused; text
    // beyond 159 characters is cut. The values go through a variadic call that converts nothing to
    // fit the format, hence the casts to int and the getText calls.
    auto add = [&](const char* format, auto... values) {
        std::snprintf(text, sizeof text, format, values...);
        lines.emplace_back(text);
    };
    // While a mode is active only the name and the prompt are shown; the counts and the selection
    // wait until it ends.
    if (mode != kTaxiSelect) {
        lines.emplace_back(ModePrompt());
        return lines;
    }
    add("thickness: %2.2f (ft)", static_cast<double>(defaultThickness));
    lines.emplace_back(autosave ? "autosave on" : "autosave off");
    add("graph edges: %d", graph.GetEdgeCount());
    add("graph nodes: %d", graph.GetNodeCount());
    add("polys: %d", polygons.GetPolygonCount());
    add("vert: %d", polygons.GetVertexCount());
    add("lights: %d", lights.GetCount());
    // Takes a point relative to the origin and shows it both as it is and as latitude and
    // longitude. Shared by the cursor and the selected vertex.
    auto positionLines = [&](const SVector& point) {
        add("x: %2.2f z: %2.2f", point.x, point.z);
        const SPosition position = origin.OffsetBy(point);
        VRKStr lat, lon;
        position.FormatLatitude(lat, false);
        position.FormatLongitude(lon, false);
        add("lat: %s, lon: %s", lat.getText(), lon.getText());
    };
    switch (selectionKind) {
        case kSelectNode:
            lines.emplace_back("node mode");
            if (const CTaxiwayNode* node = gTaxiwaySelection.node) {
                add("selected node: %2.2f,%2.2f", node->loc.x, node->loc.z);
                add("#edges: %d", static_cast<int>(node->adjacencyList.size()));
                if (node->flow == kTaxiwayFlowSource) lines.emplace_back("flow source");
                else if (node->flow == kTaxiwayFlowSink) lines.emplace_back("flow sink");
            }
            break;
        case kSelectEdge:
            lines.emplace_back("edge mode");
            if (const CTaxiwayEdge* edge = gTaxiwaySelection.edge) {
                lines.emplace_back(edge->IsTaxiway() ? "taxiway edge" : "runway edge");
                add("node1: %2.2f,%2.2f", edge->node1->loc.x, edge->node1->loc.z);
                add("node2: %2.2f,%2.2f", edge->node2->loc.x, edge->node2->loc.z);
                add("thickness: %2.2f", static_cast<double>(edge->thickness));
                add("distance: %2.2f", static_cast<double>(edge->length));
                if (edge->noPolygon) lines.emplace_back("no polygon");
            }
            break;
        case kSelectPolygon:
            lines.emplace_back("poly mode");
            if (const CComplexPolygon* polygon = gTaxiwaySelection.polygon) {
                // The selection holds the base polygon type, and the automated flag belongs to the
                // derived one; the cast gives null for other polygons, which then get no such
                // line.
                const auto* taxiway = dynamic_cast<const CTaxiwayPolygon*>(polygon);
                if (taxiway && taxiway->automated) lines.emplace_back("automated");
                // Positive signed area: the outline runs counter-clockwise.
                const double area = polygon->SignedArea();
                // An area of exactly 0 has no direction and adds no line.
                if (area > 0.0) lines.emplace_back("counter clockwise");
                else if (area < 0.0) lines.emplace_back("clockwise");
            }
            break;
        case kSelectPoint:
            lines.emplace_back("point mode");
            // The cursor is a value, not a pointer, so a separate flag tells whether it holds a
            // point at all.
            if (gTaxiwaySelection.cursorValid) positionLines(gTaxiwaySelection.cursor);
            break;
        case kSelectVertex:
            lines.emplace_back("vertex mode");
            if (gTaxiwaySelection.vertex) positionLines(*gTaxiwaySelection.vertex);
            break;
        default:
            break;
    }
    return lines;
}
