#pragma once
// CTaxiwayModelSet: the taxiway surfaces, markings and lights of one airport,
// kept in memory only near the viewer. No taxiway set file format exists in
// this program yet, so no set exists under any identifier: a set that is
// asked to load only remembers the identifier it was loaded by, holds no
// polygons, contains no point and draws nothing.
#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"

class CTaxiwayModelSet {
public:
    CTaxiwayModelSet() = default;
    CTaxiwayModelSet(const CTaxiwayModelSet&) = delete;
    CTaxiwayModelSet& operator=(const CTaxiwayModelSet&) = delete;
    virtual ~CTaxiwayModelSet() = default;

    // Whether a set file exists for the identifier.
    virtual bool Exists(const char* identifier) const;
    // Releases what was loaded and loads the set of the identifier.
    virtual void Load(const char* identifier);
    virtual void Release();
    bool IsLoaded() const { return mLoaded; }
    const VRKStr& GetLoadedIdentifier() const { return mIdentifier; }

    // Whether a taxiway polygon contains the point (feet from the reference position).
    virtual bool ContainsOffset(const SVector& offset) const;
    // The bounding offsets from the reference position, feet.
    virtual void GetBounds(SVector& minimum, SVector& maximum) const;

    // Drawing, in the frame whose origin is the reference position.
    virtual void UpdateVisibleTiles() { }
    virtual void DrawSurfaces() { }
    virtual void DrawMarkings() { }
    virtual void DrawLights() { }

    // Latitude and longitude 0 when the set has none.
    SPosition referencePosition;

private:
    bool mLoaded = false;
    VRKStr mIdentifier;
};
