/*
 * Fonts are appended and found again by index, the first being 0.
 */
#include "shell/startup/window_fonts.h"

#include "render/draw2d/win_font.h"

// Defined here because deleting the fonts needs the full CWinFont type, which the header only
// declares.
CWindowFonts::CWindowFonts() = default;
CWindowFonts::~CWindowFonts() = default;

void CWindowFonts::AddFont(const std::string& faceName, int32_t height)
{
    mFonts.push_back({faceName, height, std::make_unique<CWinFont>(faceName.c_str(), height)});
}

CWinFont* CWindowFonts::GetFont(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return mFonts[static_cast<size_t>(index)].font.get();
}
