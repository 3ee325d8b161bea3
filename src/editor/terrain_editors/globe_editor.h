#pragma once
// CGlobeEditor: the console that flies a free viewer over the terrain globe.
// It shows the globe's drawing statistics, fits tile edges, saves the tiles
// in memory, dumps the z-buffer and builds a dBASE catalog with world files
// for the tile images of the mounted archives.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/geodesy/position.h"
#include "globe/globe.h"
#include "models/cad/cad.h"

class CAirport;
class CLatLonOrigin;

// Shared with the globe's drawing: the ground tile under the mouse (empty
// while none) and the sky height offset, 1/256 ft.
extern SGroundTileKey gGlobeEditorTile;
extern int32_t gSkyHeightOffset;

class CGlobeEditor : public CCad {
public:
    // Start position of the viewer (arc-seconds, feet).
    static constexpr double kStartLatitude = 135621.998;
    static constexpr double kStartLongitude = 854711.545;
    static constexpr double kStartAltitude = 3781.0;
    static constexpr double kMileFeet = 5280.0;

    CGlobeEditor();
    ~CGlobeEditor() override;

    void Run() override;
    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    // The scene: the globe, the airport and the cross at the ground point
    // under the mouse.
    void Draw() override;
    void DrawStatus() override;

    // Writes the depth buffer as 16-bit depths, row by row.
    void SaveZBuffer(const char* name);
    // The catalog of the archives' RAW images whose names start with the
    // prefix, and a world file beside each image's name.
    void BuildImageCatalog(const VRKStr& prefix, const VRKStr& name);

    CGlobe* globe = nullptr;
    CLatLonOrigin* origin = nullptr;
    SPosition viewer;
    int32_t showPaging = 0;
    int32_t showVisibility = 0;

private:
    std::unique_ptr<CGlobe> ownGlobe_;
    std::unique_ptr<CLatLonOrigin> ownOrigin_;
    std::unique_ptr<CAirport> airport_;
};

// The ground tile (column, row) of a catalog image named by the eight hex
// digits of its file name; false when the name holds no such number.
bool catalogImageTile(const std::string& memberName, int32_t& column, int32_t& row);

// Makes the globe editor, runs it until the user leaves it and destroys it.
void runGlobeEditor();
