/*
 * Shows a vehicle's checklists as a scrolling list of headings that open into items to tick. The
 * constructor copies the texts into entries, and Layout builds click areas that point back at
 * them. The areas stand where the lines would be without scrolling; AreaAt adds the scroll
 * position to the mouse, and DrawWindow subtracts it from the lines. First line, visible lines and
 * total lines are the shared state, so whatever opens or closes a heading must correct the total
 * and call Layout again.
 */
#include "sim/windows/checklist_window.h"

#include <algorithm>

#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw_surface.h"
#include "render/video/frame_buffer.h"
#include "shell/windows/popup_menu.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

constexpr int32_t kMargin = 8;
constexpr int32_t kInitialHeight = 100;
constexpr int32_t kMinimumWidth = 100;
constexpr int32_t kMinimumHeight = 80;

CDrawSurface checklistScreen() { return CDrawSurface(0, 0, screenWidth(), screenHeight()); }

// The first picture stands for the size of the whole set; an empty set counts as 0, so the layout
// still works without pictures.
int32_t frameWidth(CPackedBitmapSet& set) { return set.numBitmaps() > 0 ? set.getBitmap(0)->width() : 0; }
int32_t frameHeight(CPackedBitmapSet& set) { return set.numBitmaps() > 0 ? set.getBitmap(0)->height() : 0; }

void drawFrame(const CDrawSurface& surface, CPackedBitmapSet& set, int32_t frame, int32_t x, int32_t y)
{
    if (frame >= 0 && frame < set.numBitmaps()) surface.drawBitmap(x, y, *set.getBitmap(frame));
}

// The vehicle's checklists through its systems, as entries.
void readChecklists(CVehicle* vehicle, std::vector<std::unique_ptr<CChecklistWindow::SEntry>>& entries)
{
    const SSystemsEntry& systems = gVehicleEquipmentHooks.systems;
    CEquipment* item = vehicle ? vehicle->GetSystems() : nullptr;
    // A vehicle without systems, or hooks that are not set, simply leaves the list empty.
    if (!item || !systems.checklistCount || !systems.checklistAt) return;
    const int32_t count = systems.checklistCount(*item);
    for (int32_t i = 0; i < count; ++i) {
        VRKStr name;
        StringList texts;
        // Checklists that cannot be read or have no name are left out, so an entry's place in the
        // list may differ from its index in the systems.
        if (!systems.checklistAt(*item, i, name, texts) || name.getText()[0] == '\0') continue;
        auto entry = std::make_unique<CChecklistWindow::SEntry>();
        entry->text = name.getText();
        StringIter walk(&texts);
        while (const VRKStr* found = walk.next()) {
            const char* text = found->getText();
            if (!*text) continue;
            auto line = std::make_unique<CChecklistWindow::SEntry>();
            line->text = text;
            entry->items.push_back(std::move(line));
        }
        entries.push_back(std::move(entry));
    }
}

} // namespace

// Also leaves the menu font selected, since the height is that of the current font. The result is
// at least 1 because SetSize divides by it.
int32_t CChecklistWindow::LineHeight()
{
    selectMenuFont();
    return std::max(checklistScreen().getTextHeight(), 1);
}

int32_t CChecklistWindow::BoxWidth() { return frameWidth(mPlusMinus); }
int32_t CChecklistWindow::TickWidth() { return frameWidth(mTickBox); }

CChecklistWindow::CChecklistWindow(int32_t x, int32_t y, CVehicle* vehicle)
    : CFloatingWindow(x, y, kMinimumWidth, kInitialHeight, STag(kWindowTag))
{
    mPlusMinus.load("plusminu.pbg", true, 1);
    mTickBox.load("clckbox.pbg", true, 1);
    mUpArrow.load("saup.pbg", true, 1);
    mDownArrow.load("sadown.pbg", true, 1);
    mThumb.loadPBM("sathumb.pbm", true);
    readChecklists(vehicle, mEntries);

    selectMenuFont();
    const CDrawSurface screen = checklistScreen();
    int32_t widest = 0;
    // The items are measured although their lists are closed, so opening one later needs no wider
    // window. The gaps of 4 and 8 are those DrawWindow puts before the texts.
    for (const auto& entry : mEntries) {
        widest = std::max(widest, kMargin + BoxWidth() + 4 + screen.getTextWidth(entry->text.c_str()));
        for (const auto& item : entry->items)
            widest = std::max(widest, kMargin + BoxWidth() + TickWidth() + 8 + screen.getTextWidth(item->text.c_str()));
    }
    mFrameFlags &= ~kShowGrip;
    SetMinSize(kMinimumWidth, kMinimumHeight);
    // Only headings count at first. The total must be set before SetSize, which compares the
    // scroll position with it.
    mTotalLines = static_cast<int32_t>(mEntries.size());
    // The text is clipped before the scroll bar: the width leaves room for it.
    SetSize(kMargin + widest + kScrollBarWidth, kInitialHeight);
}

CChecklistWindow::~CChecklistWindow() = default;

void CChecklistWindow::SetSize(int32_t w, int32_t h)
{
    CFloatingWindow::SetSize(w, h);
    // The height is read back, so what the base class made of h counts. One line is taken off
    // because the lines from mFirstLine to mFirstLine + mVisibleLines are shown, both included:
    // room for 5 lines gives 4. The loop then pulls the list down to fill the room: with 12 lines,
    // 4 visible and a first line of 10, it stops at 8.
    mVisibleLines = (height() - TitleHeight() - 5) / LineHeight() - 1;
    while (mFirstLine + mVisibleLines > mTotalLines && mFirstLine >= 2) --mFirstLine;
    Layout();
}

// Must run after each change of size or of an opened heading, but not after scrolling, because the
// line areas ignore the scroll position. Each area keeps a plain pointer to its entry; the entries
// are held by unique_ptr, so these pointers outlive a rebuild of the areas.
void CChecklistWindow::Layout()
{
    // The pressed arrow's area goes with the old list.
    mPressedArrow = nullptr;
    mClickAreas.clear();
    const int32_t lineHeight = LineHeight();
    int32_t lineY = TitleHeight() + 1;
    for (const auto& entry : mEntries) {
        mClickAreas.push_back(std::make_unique<CClickArea>(STag('xpnd'), kMargin, lineY, kMargin + BoxWidth() - 1,
                                                           lineY + frameHeight(mPlusMinus) - 1, entry.get()));
        lineY += lineHeight;
        if (!(entry->flags & kExpanded)) continue;
        const int32_t tickX = kMargin + BoxWidth() + 4;
        for (const auto& item : entry->items) {
            mClickAreas.push_back(std::make_unique<CClickArea>(STag('chek'), tickX, lineY, tickX + TickWidth() - 1,
                                                               lineY + frameHeight(mTickBox) - 1, item.get()));
            lineY += lineHeight;
        }
    }
    const int32_t w = width();
    const int32_t h = height();
    const int32_t arrowWidth = frameWidth(mUpArrow);
    mClickAreas.push_back(std::make_unique<CClickArea>(STag('up__'), w - arrowWidth - 1, TitleHeight() + 1, w,
                                                       TitleHeight() + 1 + frameHeight(mUpArrow)));
    mClickAreas.push_back(std::make_unique<CClickArea>(STag('down'), w - frameWidth(mDownArrow) - 1,
                                                       h - frameHeight(mDownArrow) - 1, w, h));
}

// Takes window coordinates. The arrows do not scroll and are tested with y as it is; the lines are
// tested with y moved down by the lines scrolled past. With a line height of 15 and a first line
// of 3, a y of 60 is looked up at 90.
CClickArea* CChecklistWindow::AreaAt(int32_t x, int32_t y) const
{
    const int32_t scrolled = y + (mFirstLine - 1) * LineHeight();
    const int32_t lastShownBottom = TitleHeight() + 1 + (mFirstLine + mVisibleLines) * LineHeight();
    for (const std::unique_ptr<CClickArea>& area : mClickAreas) {
        const STag tag = area->GetTag();
        if (tag == STag('up__') || tag == STag('down')) {
            if (area->IsHit(x, y)) return area.get();
            continue;
        }
        // Lines scrolled out of the window are not there to be hit.
        if (area->IsHit(x, scrolled) && scrolled < lastShownBottom) return area.get();
    }
    return nullptr;
}

void CChecklistWindow::ScrollBy(int32_t step)
{
    if (step > 0 && mFirstLine < mTotalLines - mVisibleLines) ++mFirstLine;
    if (step < 0 && mFirstLine > 1) --mFirstLine;
}

int CChecklistWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    if (!mActive) return CFloatingWindow::OnMouseDown(x, y, buttons, handler);
    CClickArea* area = AreaAt(x - GetX(), y - GetY());
    if (!area) return CFloatingWindow::OnMouseDown(x, y, buttons, handler);
    auto* entry = static_cast<SEntry*>(area->GetData());
    const STag tag = area->GetTag();
    if (tag == STag('chek')) {
        entry->flags ^= kTicked;
        return 0;
    }
    if (tag == STag('xpnd')) {
        entry->flags ^= kExpanded;
        const auto items = static_cast<int32_t>(entry->items.size());
        // The flag has already been switched, so it tells the new state: opening adds the items to
        // the total, closing takes them off.
        mTotalLines += (entry->flags & kExpanded) ? items : -items;
        // This deletes the area that was clicked, so area must not be used afterwards. The entry
        // itself stays valid.
        Layout();
        return 0;
    }
    const bool down = tag == STag('down');
    // The first step comes at once with the press. Taking the handler and keeping the pressed
    // arrow lets OnMouseDrag repeat it until OnMouseUp.
    ScrollBy(down ? 1 : -1);
    handler = this;
    mArrowFlags |= down ? kDownPressed : kUpPressed;
    mPressedArrow = area;
    mRepeatTime = 0;
    return 1;
}

int CChecklistWindow::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressedArrow) return CFloatingWindow::OnMouseDrag(x, y, buttons);
    // Frame times add up over the drag calls, and one line is scrolled each time the sum passes
    // the limit. The mouse position does not matter, so the repeat goes on when the pointer leaves
    // the arrow.
    mRepeatTime += gFrameTime;
    if (mRepeatTime > kRepeatTime) {
        mRepeatTime = 0;
        ScrollBy((mArrowFlags & kDownPressed) ? 1 : -1);
    }
    return 1;
}

int CChecklistWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressedArrow) return CFloatingWindow::OnMouseUp(x, y, buttons);
    mArrowFlags = 0;
    mPressedArrow = nullptr;
    mRepeatTime = 0;
    return 0;
}

int CChecklistWindow::OnMouseMove(int32_t x, int32_t y)
{
    if (mActive && AreaAt(x - GetX(), y - GetY())) {
        situationSetCursor(mFingerCursor, this);
        return 1;
    }
    return CFloatingWindow::OnMouseMove(x, y);
}

// The window shows no grip, and the down arrow reaches into its bottom right corner, so a hit on
// the grip is reported as client area.
int CChecklistWindow::HitTest(int32_t x, int32_t y)
{
    const int zone = CFloatingWindow::HitTest(x, y);
    return zone == kZoneSizeGrip ? kZoneClient : zone;
}

int32_t CChecklistWindow::ThumbOffset(int32_t firstLine, int32_t totalLines, int32_t visibleLines, int32_t freeTrack)
{
    // Collapsing a checklist while scrolled can leave fewer lines than the
    // scroll position counts on until the next resize.
    const int32_t divisor = totalLines - visibleLines - 1;
    if (divisor <= 0 || freeTrack <= 0) return 0;
    const double fraction = std::clamp(static_cast<double>(firstLine - 1) / divisor, 0.0, 1.0);
    return static_cast<int32_t>(fraction * freeTrack);
}

void CChecklistWindow::DrawWindow()
{
    const int32_t x = GetX();
    const int32_t y = GetY();
    const int32_t w = width();
    const int32_t h = height();
    BeginScreenDraw();
    if (gFrameBuffer.bitsPerPixel >= 16)
        FillBackground(200, 200, 200);
    else
        FillBackground(255, 255, 255);
    const CDrawSurface screen = checklistScreen();
    {
        // The lines stop short of the scroll bar and at the window's bottom.
        const CDrawSurface lines(x, y, w - kScrollBarWidth + 1, h + 1, &screen);
        selectMenuFont();
        CDrawSurface::setColor(0, 0, 0);
        const int32_t lineHeight = LineHeight();
        const int32_t boxWidth = BoxWidth();
        int32_t line = 1;
        const auto shown = [&](int32_t n) { return mFirstLine <= n && n <= mFirstLine + mVisibleLines; };
        // The same place Layout gives the line, less the lines scrolled past. It counts from the
        // window's corner, where the surface for the lines begins.
        const auto lineTop = [&](int32_t n) { return TitleHeight() + 1 + (n - mFirstLine) * lineHeight; };
        for (const auto& entry : mEntries) {
            if (shown(line)) {
                const int32_t top = lineTop(line);
                if (!entry->items.empty())
                    drawFrame(lines, mPlusMinus, (entry->flags & kExpanded) ? 1 : 0, kMargin, top + 2);
                CDrawSurface::setColor(0, 0, 0);
                lines.drawTextLeft(entry->text.c_str(), kMargin + boxWidth + 4, top);
            }
            // Lines are counted whether shown or not, since their number decides where they stand.
            ++line;
            if (!(entry->flags & kExpanded)) continue;
            for (const auto& item : entry->items) {
                if (shown(line)) {
                    const int32_t top = lineTop(line);
                    drawFrame(lines, mTickBox, (item->flags & kTicked) ? 1 : 0, kMargin + boxWidth + 4, top + 2);
                    CDrawSurface::setColor(0, 0, 0);
                    lines.drawTextLeft(item->text.c_str(), kMargin + boxWidth + TickWidth() + 8, top);
                }
                ++line;
            }
        }
    }
    const int32_t arrowWidth = frameWidth(mUpArrow);
    const int32_t upY = y + TitleHeight();
    const int32_t downY = y + h - frameHeight(mDownArrow) - 1;
    const int32_t trackTop = upY + frameHeight(mUpArrow);
    // Picture 0 is the arrow at rest, for an inactive window or a list that cannot scroll; 1 is
    // ready and 2 pressed. The thumb appears only with the latter two.
    if (mActive && CanScroll()) {
        drawFrame(screen, mUpArrow, (mArrowFlags & kUpPressed) ? 2 : 1, x + w - arrowWidth, upY);
        drawFrame(screen, mDownArrow, (mArrowFlags & kDownPressed) ? 2 : 1, x + w - arrowWidth, downY);
        // The thumb's own height is taken off, so at the last position its lower edge meets the
        // down arrow.
        const int32_t freeTrack = downY - trackTop - mThumb.height();
        if (!mThumb.isEmpty())
            screen.drawBitmap(x + w - mThumb.width(),
                              trackTop + ThumbOffset(mFirstLine, mTotalLines, mVisibleLines, freeTrack), mThumb);
    } else {
        drawFrame(screen, mUpArrow, 0, x + w - arrowWidth, upY);
        drawFrame(screen, mDownArrow, 0, x + w - arrowWidth, downY);
    }
    CDrawSurface::setColor(0, 0, 0);
    screen.drawVLine(x + w - arrowWidth, trackTop, downY);
    EndScreenDraw();
    CFloatingWindow::DrawWindow();
}
