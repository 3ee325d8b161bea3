#pragma once
// The icon bitmaps of the vector map's icon graphics: small 24-bit BMP
// symbols read into 1-5-5-5 UI surfaces, kept by name in one list per kind
// (0 airports, 1 VORs, 2 NDBs) that owns them.
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/gui_bitmap.h"

// The icon column of the flight-plan symbol table: rows 0-24 are airports
// (symbol class, + 6 with the search flag, + 12 for ownership 3, 4 and 5),
// rows 25-28 VOR, NDB, VOR-DME and NDB-DME.
inline constexpr int kSymbolTableRows = 29;
inline constexpr int kFirstStationSymbolRow = 25;
// "Icons\Fp-Ico" + code + ".bmp" of a row (the flight plan's icon rows);
// empty outside the table.
std::string flightPlanSymbolIcon(int row);

// An icon: a UI bitmap that is its own coordinate system, with its name.
class PUIBitmap : public GUIBitmap, public PUICoordinateSystem {
public:
    PUIBitmap() : GUIBitmap(this) {}
    std::string name;
};

class CNavaidSurfaceIconList {
public:
    PUIBitmap* Find(const char* name) const;
    // Takes the icon; the list owns it.
    void Append(std::unique_ptr<PUIBitmap> icon) { icons.push_back(std::move(icon)); }
    int Count() const { return static_cast<int>(icons.size()); }

private:
    std::vector<std::unique_ptr<PUIBitmap>> icons;
};
