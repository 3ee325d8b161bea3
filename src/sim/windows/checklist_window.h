#pragma once
// CChecklistWindow ('chek'): the aircraft's checklists as an expandable,
// scrollable tree whose items the pilot ticks off. The window keeps its own
// tick and expansion state while it is open; nothing goes back to the
// aircraft. Holding a scroll arrow repeats every eighth of a second.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/windows/floating_window.h"
#include "sim/windows/click_area.h"

class CVehicle;

class CChecklistWindow : public CFloatingWindow {
public:
    static constexpr uint32_t kWindowTag = 'chek';
    static constexpr uint32_t kTicked = 1;
    static constexpr uint32_t kExpanded = 2;
    static constexpr uint32_t kUpPressed = 1;
    static constexpr uint32_t kDownPressed = 2;
    // Frame time (1/65536 s) between the steps of a held arrow.
    static constexpr int32_t kRepeatTime = 8191;
    // The text stops this far from the window's right edge (the scroll bar).
    static constexpr int32_t kScrollBarWidth = 20;

    struct SEntry {
        std::string text;
        uint32_t flags = 0;
        std::vector<std::unique_ptr<SEntry>> items;
    };

    // The vehicle's checklists (none without a vehicle or provider); raises
    // the pictures' error when one is missing.
    CChecklistWindow(int32_t x, int32_t y, CVehicle* vehicle);
    ~CChecklistWindow() override;

    void DrawWindow() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    int HitTest(int32_t x, int32_t y) override;
    void SetSize(int32_t width, int32_t height) override;

    // Rebuilds the click areas from the entries, unscrolled.
    void Layout();

    const std::vector<std::unique_ptr<SEntry>>& GetEntries() const { return mEntries; }
    const CClickAreaList& GetClickAreas() const { return mClickAreas; }
    int32_t GetTotalLines() const { return mTotalLines; }
    int32_t GetVisibleLines() const { return mVisibleLines; }
    int32_t GetFirstLine() const { return mFirstLine; }
    uint32_t GetArrowFlags() const { return mArrowFlags; }
    // The thumb's top from the track's top, for a free track length.
    static int32_t ThumbOffset(int32_t firstLine, int32_t totalLines, int32_t visibleLines, int32_t freeTrack);
    static int32_t LineHeight();

private:
    bool CanScroll() const { return mFirstLine != 1 || mTotalLines > mVisibleLines + 1; }
    void ScrollBy(int32_t step);
    // The area under a window-relative point, lines corrected for the scroll.
    CClickArea* AreaAt(int32_t x, int32_t y) const;
    int32_t BoxWidth();
    int32_t TickWidth();

    std::vector<std::unique_ptr<SEntry>> mEntries;
    CPackedBitmapSet mPlusMinus;
    CPackedBitmapSet mTickBox;
    CPackedBitmapSet mUpArrow;
    CPackedBitmapSet mDownArrow;
    CPackedBitmap mThumb;
    CClickAreaList mClickAreas;
    int32_t mTotalLines = 0;
    int32_t mVisibleLines = 0;
    int32_t mFirstLine = 1;
    uint32_t mArrowFlags = 0;
    CClickArea* mPressedArrow = nullptr;
    int32_t mRepeatTime = 0;
};
