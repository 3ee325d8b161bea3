#pragma once
// The fonts a dialog or a form makes for its controls' text (AddFont): each
// a system font of a face and a character height at normal weight, kept in
// the order made and deleted with the window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CWinFont;

class CWindowFonts {
public:
    CWindowFonts();
    ~CWindowFonts();
    CWindowFonts(const CWindowFonts&) = delete;
    CWindowFonts& operator=(const CWindowFonts&) = delete;

    // Appends a font of the face and height (a face the system lacks still
    // takes its index; it draws nothing).
    void AddFont(const std::string& faceName, int32_t height);
    // The font of the index; null when the index is not below the count.
    CWinFont* GetFont(int index) const;
    int GetCount() const { return static_cast<int>(mFonts.size()); }
    // The face and height a font was made with.
    const std::string& GetFaceName(int index) const { return mFonts.at(static_cast<size_t>(index)).faceName; }
    int32_t GetHeight(int index) const { return mFonts.at(static_cast<size_t>(index)).height; }

private:
    struct SFont {
        std::string faceName;
        int32_t height;
        std::unique_ptr<CWinFont> font;
    };
    std::vector<SFont> mFonts;
};
