/*
 * Builds, draws and runs a list menu in screen coordinates. Mouse and keys both work on two row
 * numbers, the highlight and the choice, where -1 means none. Choosing only records the row; the
 * owner hears of it later, from the destructor for a menu deleted on closing or from SetActive
 * when a kept one loses activation. Sizing, hit testing and drawing share one row height, so a
 * change to it must be made in all three. Calls into the bar or the window manager may end the
 * menu's life, which fixes the order of steps around them.
 */
#include "shell/windows/popup_menu.h"

#include "render/draw2d/draw_surface.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/windows/popup_menu_bar.h"
#include "shell/windows/window_manager_hooks.h"

#include <algorithm>

// The font is set for all surfaces at once, so code that measures or draws menu text calls this
// first rather than rely on what was selected before.
void selectMenuFont() { CDrawSurface::setFont(gSmallFont); }

void consumeMenuKey(CControlManager& controls, int32_t value)
{
    // Let go on the dispatcher's devices as well (the manager's ClearKey
    // does both), so that no later binding of the same pass sees the key
    // still down.
    controls.ClearKey(value);
}

namespace {

// A surface over the whole screen, for drawing in screen coordinates.
CDrawSurface screenSurface() { return CDrawSurface(0, 0, screenWidth(), screenHeight()); }

// Splits 0xRRGGBB into its parts, so 0x000080 sets 0, 0, 128. The colour stays in force for all
// drawing until the next call.
void setRgb(uint32_t rgb)
{
    CDrawSurface::setColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>(rgb & 0xFF));
}

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kDarkGrey = 0x606060;
constexpr uint32_t kNavy = 0x000080;

// The pointer as the mouse device reports it; false without a device.
bool pointer(int32_t& x, int32_t& y)
{
    if (!gMouseInputDevice) return false;
    gMouseInputDevice->GetPosition(&x, &y);
    return true;
}

}  // namespace

// A font 12 pixels high gives rows of 16. Resize and DrawWindow add the same 4 themselves; if they
// differed, a click would land on another row than the one drawn under it. The menu font is left
// selected.
int32_t CPopupMenu::RowHeight()
{
    selectMenuFont();
    return screenSurface().getTextHeight() + 4;
}

CPopupMenu::CPopupMenu(CFloatingWindow* owner, const char* title, STag tag)
    : CFloatingWindow(STag(kMenuTag)), mOwner(owner), mMenuTag(tag), mTitle(title ? title : "")
{
    mFrameFlags = 0;
    mMovable = 0;
    mResizable = 0;
    BindKey('mnuu', bindingHandler<&CPopupMenu::OnMenuUp>);
    BindKey('mnud', bindingHandler<&CPopupMenu::OnMenuDown>);
    BindKey('mnul', bindingHandler<&CPopupMenu::OnMenuLeft>);
    BindKey('mnur', bindingHandler<&CPopupMenu::OnMenuRight>);
    BindKey('mnua', bindingHandler<&CPopupMenu::OnMenuAccept>);
    BindKey('mnux', bindingHandler<&CPopupMenu::OnMenuAbort>);
}

// The items still exist while this body runs, so the owner can look up the chosen one through the
// pointer it gets. The owner is held by plain pointer and must outlive a menu with a pending
// choice.
CPopupMenu::~CPopupMenu()
{
    // A free menu hands its choice on as it goes; a kept one did so when it
    // was taken off the screen.
    if (mDeleteOnClose && mOwner && mChosen >= 0) mOwner->OnMenuChoice(this, mChosen);
}

void CPopupMenu::BindKey(uint32_t id, CBindingHandler handler)
{
    mControls->AddSimpleBinding(gKeyManager.FindCellById(STag(id)), handler, 1);
}

void CPopupMenu::ConsumeKey(CKey* key)
{
    // A handler called without a key, or with one that has no cell, still does its work; there is
    // just nothing to consume.
    if (!key || !key->GetCell()) return;
    consumeMenuKey(*mControls, *key->GetCell());
}

// ---------------------------------------------------------------- items

MenuItem* CPopupMenu::AddItem(const char* text, int32_t keyCode, uint32_t flags, int32_t value)
{
    auto* item = new MenuItem;
    item->text = text ? text : "";
    item->keyCode = keyCode;
    item->flags = flags;
    item->value = value;
    mItems.add(item);
    // The size is worked out only here, so a longer text put into the returned item later does not
    // widen the menu.
    Resize();
    return item;
}

void CPopupMenu::Resize()
{
    selectMenuFont();
    const CDrawSurface measure = screenSurface();
    int32_t widest = 0;
    // Four pixels above the first row and four below the last.
    int32_t height = 8;
    MenuItemIter walk(mItems);
    while (!walk.isDone()) {
        const MenuItem* item = walk.next();
        int32_t itemWidth = measure.getTextWidth(item->text.getText());
        const VRKStr keyName = gKeyManager.FormatKeyName(item->keyCode);
        if (keyName.getLength() > 0) itemWidth += measure.getTextWidth(keyName.getText()) + 10;
        widest = std::max(widest, itemWidth);
        height += measure.getTextHeight() + 4;
    }
    // The 50 holds the 20 pixels left of the text, where the tick goes, the 10 right of the key
    // name, and 20 to spare. With a 12-pixel font, an item 60 wide and one of 40 with a key name
    // of 30 (40 + 30 + 10 = 80) give a menu 130 wide and 8 + 2 * 16 = 40 high.
    setRect(mX, mY, 50 + widest, height, nullptr);
    UpdateSurface();
}

MenuItem* CPopupMenu::GetItem(int32_t index)
{
    // Callers pass -1 for no row and rely on getting null back.
    if (index < 0 || index >= mItems.count()) return nullptr;
    // The list counts from 1, so index 0 is its element 1.
    return mItems.at(static_cast<uint16_t>(index + 1));
}

void CPopupMenu::SetItemTicked(int32_t index, bool on)
{
    if (MenuItem* item = GetItem(index)) item->SetTicked(on);
}

int32_t CPopupMenu::RowAt(int32_t x, int32_t y)
{
    if (x < mX || x > mX + width()) return -1;
    const int32_t top = mY + 4;
    // Tested before the division, which rounds toward zero and would put the pixels just above the
    // first row into row 0. With mY 100 and rows of 16, y 103 gives -1, 104 to 119 give row 0 and
    // 120 gives row 1.
    if (y < top) return -1;
    const int32_t row = (y - top) / RowHeight();
    return row < mItems.count() ? row : -1;
}

// ---------------------------------------------------------------- mouse

int CPopupMenu::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& handler)
{
    // Every press is taken, wherever it falls, and drops an earlier choice so that the release
    // decides.
    mChosen = -1;
    handler = this;
    return 1;
}

int CPopupMenu::OnMouseDrag(int32_t, int32_t, int32_t) { return 1; }

int CPopupMenu::OnMouseUp(int32_t x, int32_t y, int32_t)
{
    // A row chosen since the press, for instance by the accept key, is kept.
    if (mChosen < 0) {
        const int32_t row = RowAt(x, y);
        const MenuItem* item = GetItem(row);
        if (item && !item->IsDisabled()) mChosen = row;
    }
    // The request goes out even when no row was chosen, so a release beside the items also ends
    // the menu.
    return mDeleteOnClose ? kCloseRequest : kRemoveRequest;
}

// ---------------------------------------------------------------- keys

int CPopupMenu::OnMenuUp(CKey* key, int32_t)
{
    ConsumeKey(key);
    // Also covers -1: without a highlight the up key does nothing.
    if (mHighlight <= 0) return 1;
    --mHighlight;
    if (const MenuItem* item = GetItem(mHighlight); item && item->IsSeparator()) {
        --mHighlight;
        // A separator in row 0 has nothing above it, so the highlight goes from row 1 to 0, then
        // -1, and back to 1.
        if (mHighlight < 0) mHighlight = 1;
    }
    return 1;
}

int CPopupMenu::OnMenuDown(CKey* key, int32_t)
{
    ConsumeKey(key);
    const int32_t count = mItems.count();
    // From -1 the down key goes to row 0. In an empty menu -1 is already the limit, so nothing
    // moves.
    if (mHighlight >= count - 1) return 1;
    ++mHighlight;
    if (const MenuItem* item = GetItem(mHighlight); item && item->IsSeparator())
        mHighlight = std::min(mHighlight + 1, count - 1);
    return 1;
}

int CPopupMenu::OnMenuLeft(CKey* key, int32_t)
{
    ConsumeKey(key);
    if (mBar) mBar->PreviousMenu();
    return 1;
}

int CPopupMenu::OnMenuRight(CKey* key, int32_t)
{
    ConsumeKey(key);
    if (mBar) mBar->NextMenu();
    return 1;
}

int CPopupMenu::OnMenuAccept(CKey* key, int32_t)
{
    // Consumed first, because it needs this menu's controls and the menu may be gone once the bar
    // has been called.
    ConsumeKey(key);
    // A disabled item or a separator is no command: the menu stays open.
    if (const MenuItem* item = GetItem(mHighlight); item && (item->IsDisabled() || item->IsSeparator())) return 1;
    // The bar may close and delete this menu: nothing of it is touched after.
    if (mHighlight >= 0) {
        // Without a bar the choice just waits here until the menu is deactivated or destroyed.
        mChosen = mHighlight;
        if (mBar) mBar->MenuClosed(this);
    } else if (mBar) {
        mBar->CloseMenus();
    }
    return 1;
}

int CPopupMenu::OnMenuAbort(CKey* key, int32_t)
{
    ConsumeKey(key);
    // Cleared before the bar closes the menus, so that neither deactivation nor the destructor
    // delivers anything.
    mChosen = -1;
    if (mBar) mBar->CloseMenus();
    return 1;
}

// ---------------------------------------------------------------- activation

void CPopupMenu::SetActive(int32_t on)
{
    // Taken before the base call, which may change it. Only a real change of state goes further,
    // so a repeated call delivers nothing twice.
    const bool wasActive = mActive != 0;
    CFloatingWindow::SetActive(on);
    if (on && !wasActive) {
        // Highlight and choice belong to one showing.
        mHighlight = -1;
        mChosen = -1;
        return;
    }
    if (on || !wasActive) return;
    // mChosen is left set on this path, since the destructor reads it.
    if (mDeleteOnClose) {
        // The destructor delivers the choice.
        windowManagerClose(this, true);
        return;
    }
    // The menu may be deleted by what follows (closing the bar deletes its
    // menus): everything needed is taken first.
    const int32_t chosen = mChosen;
    CFloatingWindow* owner = mOwner;
    mChosen = -1;
    windowManagerRemove(this, true);
    // Without a choice the bar stays open.
    if (chosen < 0) return;
    if (owner) owner->OnMenuChoice(this, chosen);
    // Comes last, because the owner has just been given this menu and closing the bar may delete
    // it.
    situationCloseMenuBar();
}

// ---------------------------------------------------------------- drawing

void CPopupMenu::DrawWindow()
{
    BeginScreenDraw();
    const CDrawSurface screen = screenSurface();
    const int32_t x = mX;
    const int32_t y = mY;
    const int32_t w = width();
    const int32_t h = height();

    setRgb(kBlack);
    // The shadow, one pixel right and down. The grey area drawn next covers it except along the
    // right and bottom edges.
    screen.drawRect(x + 1, y + 1, x + w, y + h);
    setRgb(kLightGrey);
    screen.fillRect(x, y, x + w - 1, y + h - 1);
    setRgb(kWhite);
    screen.drawLine(x + 1, y + 1, x + 1, y + h - 2);
    screen.drawLine(x + 1, y + 1, x + w - 2, y + 1);
    setRgb(kGrey);
    screen.drawLine(x + w - 1, y + 1, x + w - 1, y + h - 1);
    screen.drawLine(x + 1, y + h - 1, x + w - 1, y + h - 1);

    int32_t px = 0;
    int32_t py = 0;
    if (pointer(px, py)) {
        const int32_t row = RowAt(px, py);
        // Drawing moves the highlight: a pointer resting on a row overrides the keys at each draw,
        // while a pointer elsewhere leaves their highlight alone.
        if (row >= 0) mHighlight = row;
    }

    selectMenuFont();
    const int32_t fontHeight = screen.getTextHeight();
    const int32_t step = fontHeight + 4;
    int32_t top = y + 4;
    int32_t index = 0;
    MenuItemIter walk(mItems);
    while (!walk.isDone()) {
        const MenuItem* item = walk.next();
        if (item->IsSeparator()) {
            // A dark line with a white one below it looks like a groove. With top 104 and step 16
            // they lie at 111 and 112.
            const int32_t middle = step / 2 + top - 1;
            setRgb(kDarkGrey);
            screen.drawLine(x + 4, middle, x + w - 4, middle);
            setRgb(kWhite);
            screen.drawLine(x + 4, middle + 1, x + w - 4, middle + 1);
        } else {
            const bool highlighted = index == mHighlight;
            uint32_t textColour = kBlack;
            if (highlighted) {
                setRgb(kNavy);
                screen.fillRect(x + 3, top, x + w - 3, top + step - 1);
                textColour = kWhite;
            }
            const VRKStr keyName = gKeyManager.FormatKeyName(item->keyCode);
            // A disabled item gets a white copy one pixel right and down under its grey text,
            // which looks engraved. On the navy bar this is left out and the text is plain white.
            if (item->IsDisabled() && !highlighted) {
                setRgb(kWhite);
                screen.drawTextLeft(item->text.getText(), x + 21, top + 4);
                if (keyName.getLength() > 0) screen.drawTextRight(keyName.getText(), x + w - 9, top + 4);
                textColour = kGrey;
            }
            setRgb(textColour);
            screen.drawTextLeft(item->text.getText(), x + 20, top + 3);
            if (keyName.getLength() > 0) screen.drawTextRight(keyName.getText(), x + w - 10, top + 3);
            if (item->IsTicked()) {
                setRgb(highlighted ? kWhite : item->IsDisabled() ? kGrey : kBlack);
                screen.drawLine(x + 9, top + 6, x + 11, top + 9);
                screen.drawLine(x + 11, top + 9, x + 15, top + 3);
            }
        }
        // Separators take a full row and an index too, which keeps index in step with RowAt and
        // GetItem.
        top += step;
        ++index;
    }
    setRgb(kBlack);
    EndScreenDraw();
}
