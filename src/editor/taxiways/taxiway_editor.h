#pragma once
// The taxiway editor: the console on which an airport's taxiways are drawn.
// The user lays out a graph of nodes and edges on a top view (with the mouse,
// or with the tablet from a paper chart), generates pavement, markings and
// lights from it, cuts them into a model set of tiles and saves the airport's
// taxiway files in the data folder. Everything is in feet in the frame of
// the editor's origin (x east, z north).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "models/cad/model_editor.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_polygon.h"
#include "shell/devices/digitizer.h"

// What the editors have selected and show; one for the program, cleared when
// an editor is made and by the commands that rebuild the data.
struct STaxiwaySelection {
    CTaxiwayNode* node = nullptr;
    CTaxiwayEdge* edge = nullptr;
    CComplexPolygon* polygon = nullptr;
    SComplexVertex* vertex = nullptr;
    // The ground point under the mouse, in the origin's frame.
    SVector cursor;
    bool cursorValid = false;
    bool showLights = false;
    bool showMarkings = true;
};
extern STaxiwaySelection gTaxiwaySelection;

// Mouse modes; each but select has its prompts and ends by its last click,
// by a right click or by Escape.
enum ETaxiwayMode : int32_t {
    kTaxiSelect = 0,
    kTaxiMoveNode = 1,
    kTaxiAddEdge = 2,
    kTaxiAddNode = 3,
    kTaxiTabletThickness = 4,
    kTaxiAddPolygon = 5,
    kTaxiSnapEdge = 6,
    kTaxiCombine = 7,
    kTaxiAddLine = 8,
    kTaxiMouseThickness = 9,
    kTaxiChangeThickness = 10,
    kTaxiMoveVertex = 11,
    kTaxiOffset = 12,
    kTaxiPathNode = 13,
    kTaxiPathPoint = 14,
    kTaxiPlaceSource = 15,
    kTaxiPlaceSink = 16,
    kTaxiMovePolygon = 17,
};

// What a click selects.
enum ETaxiwaySelectionKind : int32_t {
    kSelectNode = 0,
    kSelectEdge = 1,
    kSelectPolygon = 2,
    kSelectPoint = 3,
    kSelectVertex = 4,
};

class CTaxiwayEditor : public CModelEditor {
public:
    CTaxiwayEditor();
    ~CTaxiwayEditor() override;

    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    // The mouse modes.
    void Interact() override;
    // The camera over the origin, with the globe's viewer placed there.
    void SetCamera() override;
    // A top view of the whole graph.
    void ResetView() override;
    void Draw() override;
    void DrawStatus() override;

    // "load": the graph and its polygons; raises when a file does not open
    // or is damaged, or when neither gives a latitude and longitude origin,
    // and then leaves the taxiway in the editor as it was.
    void LoadTaxiway(const std::string& name);
    // The runways of the airport named by the taxiway name; false when the
    // airport is not found.
    bool ImportRunways();
    // Builds the model set from the polygons and lights and saves it.
    void SaveModelSet(const std::string& name);
    // Surfaces generated from a copy of the graph; parts as BuildSurfaces.
    void Export(int32_t parts);
    // Gives every graph with polygons their origin again; returns how many
    // graphs were skipped for want of a polygon file.
    int BatchUpdate();
    void BatchExport();
    // Ctrl+N (+1) and Ctrl+P (-1).
    void LoadNeighbour(int direction);
    void SetMode(int32_t newMode);
    // Escape in a mode: what the mode moved goes back.
    void CancelMode();
    void ClearSelection();
    // The status lines shown at the bottom: the name, then the mode's prompt,
    // or in select mode the counts and what is selected.
    std::vector<std::string> StatusLines() const;
    // The prompt of the current mode and step ("" in select mode).
    const char* ModePrompt() const;

    CTaxiwayPolygonSet polygons;
    CTaxiwayGraph graph;
    CTaxiwayLightList lights;
    CDigitizer digitizer;
    // Entered points; x and y hold latitude and longitude in arc-seconds.
    std::vector<SPadCoord> padPoints;
    SPosition origin;
    float defaultThickness = 75.0f;
    int32_t selectionKind = kSelectNode;
    int32_t mode = kTaxiSelect;
    int32_t step = 0;
    CTaxiwayEdge* firstEdge = nullptr;
    CTaxiwayNode* firstNode = nullptr;
    SVector anchor;
    SVector polygonAnchor;
    std::string taxiwayName = "No airport";
    std::vector<std::string> fileList;
    int32_t calibrated = 0;
    int32_t autosave = 0;
    int32_t showGlobe = 0;
    std::vector<CTaxiwayNode*> pathNodes;
    float pathHeading = 0.0f;
    CTaxiwayWaypointList pathPoints;

private:
    void SaveTaxiway(const std::string& name);
    void SaveAutosave();
    void Restore(const std::string& name);
    void AddPadPoint(const SVector& point);
    void MakePadPolygon();
    std::vector<SPosition> PadPositions() const;
    void ApplyThickness(float thickness);
    // Modes of two node clicks: the first click is kept as firstNode, the
    // second gives the other node (null until there is one).
    CTaxiwayNode* PickSecondNode();
    void HandleClick(const SVector& ground, bool groundValid);
    void HandleRightClick();
    void SelectAt(const SVector& ground, bool groundValid);
    void DrawModeFeedback(bool groundValid, const SVector& ground);
    void DrawStatusLines(const std::vector<std::string>& lines);
    // The tablet's point as a frame point; false when the tablet is closed.
    bool TabletPoint(SVector& point);
};

// The point on the plane y = 0 under a screen pixel in the current 3-D view
// and model frame, in feet; false when the view ray misses the plane.
bool taxiwayGroundPoint(int32_t screenX, int32_t screenY, SVector& point);
// A line between two frame points, cut to the view.
void drawFrameLine3D(const SVector& a, const SVector& b);
