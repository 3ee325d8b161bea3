#pragma once
// The UI library's font overrides: for a text style named by a
// four-character tag, another face name and size. The engine's font set-up
// asks for every font it makes whether its style is overridden. One manager
// lives for the whole program and gUIFontManager points at it from the
// start; nothing loads a "Fonts" section into it, so no override applies
// unless LoadOverrides is called.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"

struct SUIFontOverride {
    uint32_t tag = 0;   // first character in the high byte
    int16_t size = 0;
    char faceName[32] = {};
};

class CUIFontManager {
public:
    virtual ~CUIFontManager() = default;

    // The first override of the tag: its face name and size, true; false and
    // nothing changed when the table has none.
    bool ApplyOverride(STag tag, VRKStr& faceName, int16_t& size) const;
    // Fills the table from the section "Fonts" of the settings file:
    // "FontOverrideID<n>", "FontOverrideName<n>" and "FontOverrideSize<n>"
    // for n = 1, 2, ... up to the first missing tag.
    void LoadOverrides(std::string_view fileName);

    // What the font set-up asks: ApplyOverride, with the size widened.
    virtual bool FindOverride(STag tag, VRKStr& faceName, int32_t& size);

    const std::vector<SUIFontOverride>& GetOverrides() const { return mOverrides; }

private:
    std::vector<SUIFontOverride> mOverrides;
};

// The program's manager.
extern CUIFontManager gUIFontManagerInstance;
// Points at gUIFontManagerInstance from program start.
extern CUIFontManager* gUIFontManager;
