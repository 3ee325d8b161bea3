#pragma once
// CBitmapGauge ('bgge'): a gauge drawn from two packed bitmaps of its own, a
// background under the needles and an overlay over them (with antialiasing
// edges from its .AAI file). Lit by a cockpit light, the background draws
// only through the gauge's mask.
#include <cstdint>
#include <string>

#include "cockpit/gauges/gauge.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/edge_list.h"

// Reads a PBM picture of the art folder, colour-mapped; no name leaves it
// empty. A picture that cannot be read stays empty too, and the fault's text
// (what, then the name) comes back for the gauge to report; otherwise none.
std::string loadPicture(CPackedBitmap& picture, const VRKStr& name, const char* what = "Gauge picture");

class CBitmapGauge : public CGauge {
public:
    CBitmapGauge() = default;
    ~CBitmapGauge() override;

    // The gauge's own, then the two pictures and the overlay's edges.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // Lit, the pictures take the light's level; otherwise the brightness.
    void SetBrightness(float brightness) override;
    void DrawBackground() override;
    void DrawOverlay() override;

    const VRKStr& GetBitmapName() const { return mBitmapName; }
    const VRKStr& GetOverlayName() const { return mOverlayName; }
    CPackedBitmap& GetBitmap() { return mBitmap; }
    CPackedBitmap& GetOverlay() { return mOverlay; }
    int32_t GetBitmapX() const { return mBitmapX; }
    int32_t GetBitmapY() const { return mBitmapY; }
    int32_t GetOverlayX() const { return mOverlayX; }
    int32_t GetOverlayY() const { return mOverlayY; }
    const SEdgeList& GetOverlayEdges() const { return mOverlayEdges; }

protected:
    // loadPicture, its fault reported.
    void LoadPicture(CPackedBitmap& picture, const VRKStr& name);

    VRKStr mBitmapName;
    CPackedBitmap mBitmap;
    int32_t mBitmapX = 0, mBitmapY = 0;
    VRKStr mOverlayName;
    CPackedBitmap mOverlay;
    int32_t mOverlayX = 0, mOverlayY = 0;
    SEdgeList mOverlayEdges;
};
