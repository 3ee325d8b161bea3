#pragma once
// The UI library's font overrides: for a four-character font tag, a system
// font (face name and size) to draw with instead of the engine's bitmap font.
// The UI library installs its manager in gUIFontManager while it exists.
#include <cstdint>

#include "foundation/tag.h"
#include "foundation/vrk_str.h"

class CUIFontManager {
public:
    virtual ~CUIFontManager() = default;
    // True, with the face name and the size in pixels, when the tag has one.
    virtual bool FindOverride(STag tag, VRKStr& faceName, int32_t& size) = 0;
};

extern CUIFontManager* gUIFontManager;
