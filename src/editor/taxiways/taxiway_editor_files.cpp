// The taxiway editor's files: loading an airport's graph and polygons,
// importing its runways, cutting and saving the model set, and the batch
// passes over every graph of the data folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/taxiways/taxiway_editor.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/span_fill.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "shell/controls/key_state.h"

namespace {

constexpr int kEscape = 0x01;
// An imported airport may move the drawing by less than 3 statute miles.
constexpr double kMaxOriginShift = 5280.0 * 3;

std::string withoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool hasExtension(const std::string& name) { return name.find('.') != std::string::npos; }

// The names (without extension) of the graphs in the data folder, in the
// folder's order.
std::vector<std::string> graphNames()
{
    std::vector<std::string> names;
    for (const platform::DirectoryEntry& entry : platform::listDirectory("data")) {
        if (entry.isDirectory) continue;
        const size_t dot = entry.name.rfind('.');
        if (dot == std::string::npos || !platform::equalIgnoringCase(entry.name.substr(dot), ".bgr")) continue;
        names.push_back(entry.name.substr(0, dot));
    }
    return names;
}

bool hasContent(const std::string& name) { return kegGetFileSize("data", name.c_str()) > 0; }

// The modification time of "data\<name>"; false when it is not on disk.
bool modifiedTime(const std::string& name, std::filesystem::file_time_type& time)
{
    std::error_code error;
    time = std::filesystem::last_write_time(platform::resolvePath(kegMakePath("data", name.c_str())), error);
    return !error;
}

// The view transform of the editor's frame, taken back however the work
// inside ends.
class CViewPush {
public:
    explicit CViewPush(const CCad& cad) { pushMatrix(cad.pitch, cad.bank, cad.heading, 0, 0, 0); }
    ~CViewPush() { popMatrix(); }
    CViewPush(const CViewPush&) = delete;
    CViewPush& operator=(const CViewPush&) = delete;
};

void showLine(const char* text)
{
    clearFrameBuffer();
    drawText(text, kConsoleCharWidth, gFrameBuffer.ySize / 2);
    showConsoleFrame();
}

}  // namespace

void CTaxiwayEditor::LoadTaxiway(const std::string& requested)
{
    std::string name = requested.empty() ? taxiwayName : requested;
    if (!hasExtension(name)) name += ".bgr";
    const std::string base = withoutExtension(name);
    // The taxiway is read aside whole before it replaces the one in the
    // editor: a mistyped name or a damaged file must not cost the work in
    // hand (which the next "save" would then write over its files).
    CTaxiwayGraph loadedGraph;
    loadedGraph.Load(name.c_str());
    CTaxiwayPolygonSet loadedPolygons;
    SPosition loadedOrigin;
    const std::string polygonFile = base + ".txp";
    if (!hasContent(polygonFile)) {
        loadedOrigin = loadedGraph.origin;
    } else {
        loadedPolygons.LoadData(polygonFile.c_str());
        loadedOrigin = loadedPolygons.origin;
        loadedGraph.origin = loadedOrigin;
        loadedGraph.MergeNodes(0.5);
    }
    loadedGraph.ImportRunways(base.c_str());
    if (!loadedOrigin.IsSet()) loadedOrigin = loadedGraph.origin;
    if (!loadedOrigin.IsSet()) VRK_RAISE("This taxiway has no lat/lon origin", gMsgInternalError);

    // The data of another airport must not stay mixed into this one.
    ClearSelection();
    graph.SwapContents(loadedGraph);
    polygons.SwapContents(loadedPolygons);
    polygons.origin = loadedPolygons.origin;
    lights.Clear();
    origin = loadedOrigin;
    taxiwayName = base;
}

bool CTaxiwayEditor::ImportRunways()
{
    CTaxiwayAirportSource* source = taxiwayAirportSource();
    STaxiwayAirportInfo airport;
    if (!source || !source->FindAirport(taxiwayName.c_str(), airport)) return false;
    origin = airport.position;
    origin.altitude = 0.0;
    if (polygons.origin.IsSet()) {
        SPosition old = polygons.origin;
        old.altitude = 0.0;
        SVector shift = old.VectorFrom(origin);
        shift.y = 0.0;
        if (!(shift.Length() < kMaxOriginShift)) VRK_RAISE("error.Length() < 5280 * 3", gMsgInternalError);
        polygons.Translate(shift);
        graph.Translate(shift);
    }
    polygons.origin = origin;
    for (const STaxiwayAirportRunway& runway : airport.runways) {
        SPosition end1 = runway.end1, end2 = runway.end2;
        end1.altitude = end2.altitude = 0.0;
        graph.AddRunway(end1, end2, origin, runway.width);
    }
    return true;
}

void CTaxiwayEditor::SaveModelSet(const std::string& name)
{
    SetCamera();
    CViewPush view(*this);
    polygons.origin = origin;
    SVector lower, upper;
    polygons.GetBoundingBox(lower, upper);
    CTaxiwayModelSet set;
    set.Build(polygons, lower, upper);
    set.origin = origin;
    if (!gKeyState[kEscape]) {
        lights.BuildTileLights(set, set.lowerLeft);
        set.Save(name.c_str());
    }
    gKeyState[kEscape] = 0;
}

int CTaxiwayEditor::BatchUpdate()
{
    const std::vector<std::string> names = graphNames();
    int skipped = 0;
    char text[256];
    for (size_t i = 0; i < names.size(); ++i) {
        std::snprintf(text, sizeof text, "%s: %d of %d graphs", names[i].c_str(), static_cast<int>(i + 1),
                      static_cast<int>(names.size()));
        showLine(text);
        if (gKeyState[kEscape]) break;
        const std::string polygonFile = names[i] + ".txp";
        if (!hasContent(polygonFile)) {
            ++skipped;
            continue;
        }
        CTaxiwayPolygonSet set;
        set.LoadData(polygonFile.c_str());
        CTaxiwayGraph stored;
        const std::string graphFile = names[i] + ".bgr";
        stored.Load(graphFile.c_str());
        stored.origin = set.origin;
        stored.Save(graphFile.c_str());
        // Only a model set that is there is brought up to date; an airport
        // without one keeps having none.
        CTaxiwayModelSet models;
        if (!models.Exists(names[i].c_str())) continue;
        models.Load(names[i].c_str());
        models.origin = set.origin;
        models.Save(names[i].c_str());
    }
    std::snprintf(text, sizeof text, "%d graphs skipped because no TXP file", skipped);
    showLine(text);
    getKey();
    flushKeys();
    return skipped;
}

void CTaxiwayEditor::BatchExport()
{
    for (const std::string& name : graphNames()) {
        const std::string modelFile = CTaxiwayModelSet::FileName(name.c_str());
        std::filesystem::file_time_type graphTime, modelTime;
        if (!modifiedTime(name + ".bgr", graphTime)) continue;
        // A set that is missing is as out of date as an older one.
        if (modifiedTime(modelFile, modelTime) && !(modelTime < graphTime)) continue;
        LoadTaxiway(name);
        ClearScreen();
        ResetView();
        Export(255);
        SetCamera();
        {
            CViewPush view(*this);
            Draw();
        }
        SaveModelSet(name);
    }
}

void CTaxiwayEditor::LoadNeighbour(int direction)
{
    fileList = graphNames();
    if (fileList.empty()) return;
    const auto count = static_cast<int>(fileList.size());
    int next = 0;
    for (int i = 0; i < count; ++i) {
        if (!platform::equalIgnoringCase(fileList[static_cast<size_t>(i)], taxiwayName)) continue;
        next = ((i + direction) % count + count) % count;
        break;
    }
    LoadTaxiway(fileList[static_cast<size_t>(next)]);
}
