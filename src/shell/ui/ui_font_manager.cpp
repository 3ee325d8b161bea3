/*
 * Keeps a table of font replacements read from a settings file and answers, for a style tag, which
 * face and size to use instead. LoadOverrides rebuilds the whole table, ApplyOverride scans it in
 * file order, and FindOverride goes through ApplyOverride, so both lookups agree.
 */
#include "shell/ui/ui_font_manager.h"

#include <string>

#include "platform/profile.h"

CUIFontManager gUIFontManagerInstance;
constinit CUIFontManager* gUIFontManager = &gUIFontManagerInstance;

namespace {

constexpr char kSection[] = "Fonts";

std::string numberedKey(const char* stem, int n) { return stem + std::to_string(n); }

}  // namespace

bool CUIFontManager::ApplyOverride(STag tag, VRKStr& faceName, int16_t& size) const
{
    for (const SUIFontOverride& entry : mOverrides) {
        if (entry.tag != tag.getCode()) continue;
        faceName = entry.faceName;
        size = entry.size;
        return true;
    }
    return false;
}

bool CUIFontManager::FindOverride(STag tag, VRKStr& faceName, int32_t& size)
{
    int16_t shortSize = 0;
    // On a miss the caller's size keeps its value, because the local is copied out only after a
    // match.
    if (!ApplyOverride(tag, faceName, shortSize)) return false;
    size = shortSize;
    return true;
}

void CUIFontManager::LoadOverrides(std::string_view fileName)
{
    mOverrides.clear();
    int count = 0;
    for (;;) {
        char tag[5] = {};
        platform::getProfileString(kSection, numberedKey("FontOverrideID", count + 1), "", tag, sizeof tag, fileName);
        // The count ends at the first number whose tag reads back empty: with IDs 1, 2 and 4
        // filled it is 2, and entry 4 is not loaded.
        if (tag[0] == '\0') break;
        ++count;
    }
    mOverrides.resize(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        SUIFontOverride& entry = mOverrides[static_cast<size_t>(n - 1)];
        char tag[5] = {};
        platform::getProfileString(kSection, numberedKey("FontOverrideID", n), "", tag, sizeof tag, fileName);
        // The uint8_t casts keep a character above 0x7F from sign-extending over the higher bytes;
        // 'fstt' becomes 0x66737474.
        entry.tag = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
                    (uint32_t(uint8_t(tag[2])) << 8) | uint32_t(uint8_t(tag[3]));
        platform::getProfileString(kSection, numberedKey("FontOverrideName", n), "", entry.faceName,
                                   sizeof entry.faceName, fileName);
        entry.size = static_cast<int16_t>(
            platform::getProfileInt(kSection, numberedKey("FontOverrideSize", n), 0, fileName));
    }
}
