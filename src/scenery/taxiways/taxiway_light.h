#pragma once
// Taxiway lights: single point lights and lines of evenly spaced lights, in
// a graph's frame (feet). Green centreline lights and blue edge lights come
// from the surface generator and the editor; fillets put single lights round
// a corner and light lines run between them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/math/vector.h"
#include "scenery/polygons/corner_arc.h"

class CTaxiwayModelSet;

inline constexpr int32_t kTaxiwayCentrelineLight = 0;
inline constexpr int32_t kTaxiwayEdgeLight = 1;
// Palette indices of the light colours.
inline constexpr int32_t kTaxiwayLightGreen = 2;
inline constexpr int32_t kTaxiwayLightBlue = 4;

struct CTaxiwayLight {
    int32_t kind = kTaxiwayCentrelineLight;
    // 0 a single light at point1; 1 a line of lights from point1 to point2.
    int32_t line = 0;
    SVector point1;
    SVector point2;
    float spacing = 0.0f;  // feet between the lights of a line
    int32_t colour = kTaxiwayLightGreen;
    int32_t deleteMe = 0;  // scratch of Merge
};

class CTaxiwayLightList {
public:
    // Light lines are spaced at most this far (feet).
    static constexpr double kMaxSpacing = 100.0;

    void Add(const CTaxiwayLight& light);
    // The line from a to b, lights at most 100 ft apart; its start moves one
    // spacing on (room for a fillet's light there), its end too unless kept.
    void AddLightLine(int32_t kind, const SVector& a, const SVector& b, int32_t colour, bool keepEnd);
    void AddLightLine2(int32_t kind, const SVector& a, const SVector& b, int32_t colour, bool keepStart,
                       bool keepEnd);
    SCornerArc AddFilletLights(int32_t kind, const SVector& start, const SVector& corner, const SVector& end,
                               double tangent, int32_t colour, int32_t count);
    void AddFilletLightRun(int32_t kind, const SVector& start, const SVector& end, SCornerArc& fillet,
                           int32_t colour);
    // Of two single lights less than 1 ft apart the later one stays.
    void Merge();
    // Copies of what lies in [min.x, max.x) x [min.z, max.z), lines cut to it.
    void ClipTo(const SVector& min, const SVector& max, CTaxiwayLightList& target) const;
    // The editor's preview: a square sprite per light.
    void DrawPreview() const;
    // Every light position a line or a single light stands for.
    static std::vector<SVector> LightPositions(const CTaxiwayLight& light);

    // The light data file "models\<name>", replaced whole; raises "Could not
    // open file for writing" when it cannot be written.
    void Write(const char* name) const;
    // Each tile of the set takes the lights in its square (lines cut at its
    // edges); lights of a square without a tile are dropped. Raises, naming
    // the tile, when a tile's light data would reach 100 KB.
    void BuildTileLights(CTaxiwayModelSet& set, const SVector& lowerLeft) const;

    void Clear() { lights.clear(); }
    void ClearAndDestroy() { Clear(); }
    int32_t GetCount() const { return static_cast<int32_t>(lights.size()); }
    const CTaxiwayLight& Get(int32_t index) const { return lights[static_cast<size_t>(index)]; }
    const std::vector<CTaxiwayLight>& GetLights() const { return lights; }

private:
    std::vector<CTaxiwayLight> lights;
};
