#pragma once
// CGaugePanel: what a gauge asks of the panel that holds it. The cockpit
// panel implements it; a gauge never sees more of its panel than this, so
// tests hand gauges a small fake.
#include <cstdint>

#include "foundation/streams/tag.h"

class CCockpitLight;
struct SMaskImage;

class CGaugePanel {
public:
    virtual ~CGaugePanel() = default;

    // The panel's light of the tag; null when it has none.
    virtual CCockpitLight* FindLight(STag tag) = 0;
    virtual bool IsLightOn(STag tag) = 0;
    // The light's level, 0 to 1.
    virtual float GetLightLevel(STag tag) = 0;
    // The panel's ambient level, 0 to 1.
    virtual float GetAmbient() = 0;
    // How far the panel is scrolled, in pixels.
    virtual void GetScroll(int32_t& x, int32_t& y) = 0;
    // Redraws the panel picture's region (x, y, width, height), panel
    // coordinates, with its top-left at the screen position, at the
    // brightness; the masked form only where the mask byte is 0.
    virtual void DrawPanelRegion(int32_t screenX, int32_t screenY, int32_t x, int32_t y, int32_t width,
        int32_t height, float brightness) = 0;
    virtual void DrawPanelRegionMasked(int32_t screenX, int32_t screenY, int32_t x, int32_t y, int32_t width,
        int32_t height, const SMaskImage& mask, float brightness) = 0;
    // Takes the keyboard focus from every gauge of the panel.
    virtual void ReleaseAllFocus() = 0;
};
