#pragma once
// CMapViewWindow ('mvwn'): the moving map in a floating window. It shows the
// situation's shared map viewer (or one of its own when the situation has
// none) around the user's vehicle; Shift-drag pans, a left-Control double
// click centres on the vehicle again, and the other mouse actions go to the
// viewer (measuring, picking an airport or navaid). Its placement lives in
// the settings ("mapWin..."), so the window reopens where it was.
#include <cstdint>
#include <memory>

#include "render/images/packed_bitmap.h"
#include "sim/windows/placed_window.h"

class CMapViewer;
class CMouseCursor;
class StringList;

// The map icon set's art (with its palette and antialiasing files), for the
// situation's list of files.
void AddMapIconArtFiles(StringList& files);

class CMapViewWindow : public CPlacedWindow {
public:
    static constexpr uint32_t kWindowTag = 'mvwn';
    static constexpr uint32_t kOptionsMenuTag = 'mapo';
    static constexpr int32_t kMinimumSize = 150;
    enum EOption { kAutoCenter = 0, kSeparator = 1, kOpaque = 2, kDarkBlend = 3, kLightBlend = 4 };

    CMapViewWindow();
    ~CMapViewWindow() override;

    void DrawWindow() override;
    void SetActive(int32_t on) override;
    void OnMenuChoice(CPopupMenu* menu, int32_t itemIndex) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    void OnDoubleClick(int32_t zone, int32_t x, int32_t y) override;

    CMapViewer* GetViewer() const { return mViewer; }
    bool OwnsViewer() const { return (mFlags & kOwnsViewer) != 0; }
    CPopupMenu* GetOptionsMenu() const { return mMenu.get(); }
    // The blend the options asked for, percent (the viewer draws opaque).
    int32_t GetBlendPercent() const { return mBlendPercent; }

private:
    static constexpr uint32_t kOwnsViewer = 1;

    CMapViewer* mViewer = nullptr;
    CMouseCursor* mHandCursor = nullptr;
    CPackedBitmap mMenuBitmap;
    std::unique_ptr<CPopupMenu> mMenu;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    int32_t mScrollX = 0;
    int32_t mScrollY = 0;
    int32_t mBlendPercent = 100;
    uint32_t mFlags = 0;
};
