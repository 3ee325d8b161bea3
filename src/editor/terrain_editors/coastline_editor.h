#pragma once
// CCoastlineEditor: the terrain globe seen from a free camera with the
// ground-type polygons of one working set drawn over it. The user loads the
// shoreline polygons of the globe tile below, draws and edits polygons with
// the mouse, saves or exports the set and slices it into the ground-type
// files of the globe tile. The working set is in arc-seconds (x longitude,
// z latitude) throughout; only exported copies are in degrees.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "models/cad/cad.h"

class CComplexPolygon;
class CGroundTypePolygon;
class CGroundTypePolygonSet;
struct SComplexVertex;

class CCoastlineEditor : public CCad {
public:
    enum EMode : int32_t { kPolygonMode = 0, kPositionMode = 1, kVertexMode = 2, kNoSelection = 3 };
    enum EAction : int32_t { kIdle = 0, kCreating = 1, kMovingVertex = 2 };
    static constexpr double kStartLatitude = 135451.016;
    static constexpr double kStartLongitude = -440606.566;
    static constexpr double kStartAltitude = 10000.0;
    // A new vertex this near an existing one (arc-seconds) is that vertex.
    static constexpr float kSnapDistance = 10.0f;
    // Tile files read between two exported shapefiles.
    static constexpr int32_t kDumpGroup = 50;

    CCoastlineEditor();
    ~CCoastlineEditor() override;

    void Run() override;
    // The mouse by action and mode, once a frame.
    void Interact() override;
    void Draw() override;
    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    void DrawStatus() override;
    // Abandons the polygon being created or the vertex being moved.
    virtual void Cancel();

    // The working set sliced over the camera's globe tile.
    void Slice();
    // The shoreline polygons of the globe tile under the globe's viewer.
    void LoadCoastlines();
    // Every ground-type tile file on disk exported as shapefiles.
    void Dump();
    // The globe tile of the camera.
    int32_t GlobeX() const;
    int32_t GlobeZ() const;

    int32_t mode = kPolygonMode;
    int32_t action = kIdle;
    int32_t moveStep = 0;
    int32_t viewPreset = 0;
    int32_t followCamera = 1;
    std::unique_ptr<CGroundTypePolygonSet> polygons;
    std::unique_ptr<CGroundTypePolygon> newPolygon;
    SPosition lastPoint;
    SPosition camera;

    CComplexPolygon* selectedPolygon = nullptr;
    SComplexVertex* selectedVertex = nullptr;
    SPosition mouseGround;
    bool mouseGroundValid = false;
    SVector candidate;

private:
    void Move(double turns, double speed);
    void DeleteSelection();
    // "%03d%03d.cst" of the camera's globe tile.
    std::string TileDataName() const;
};
