/*
 * Keeps a row of owned popup menus and has at most one recorded as open in mOpenMenu. The
 * constructor joins the bar to its UI group and greets it; menus and items then arrive through
 * Receive, which finds their menu by tag. Mouse presses and bound keys lead to OpenMenu, which
 * hands a menu to the window manager, and a chosen item comes back through OnMenuChoice as a
 * message dispatched to the group. DrawWindow first slides the empty panel into view and draws
 * titles only once mSlideOffset reaches 0.
 */
#include "shell/windows/popup_menu_bar.h"

#include "foundation/time/frame_time.h"
#include "render/draw2d/draw_surface.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/windows/window_manager_hooks.h"

#include <algorithm>

namespace {

// The surface spans the whole screen, so the drawing code here works in screen coordinates and
// adds mX and mY itself.
CDrawSurface popupMenuBarScreenSurface() { return CDrawSurface(0, 0, screenWidth(), screenHeight()); }

// Takes the colour as 0xRRGGBB and splits it by shifts: 0xC0C0C0 gives 192, 192, 192.
void popupMenuBarSetRgb(uint32_t rgb)
{
    CDrawSurface::setColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>(rgb & 0xFF));
}

int32_t menuFontHeight()
{
    // The font is selected before measuring, because the result depends on whichever font is
    // current.
    selectMenuFont();
    return popupMenuBarScreenSurface().getTextHeight();
}

int32_t titleWidth(const CPopupMenu* menu)
{
    selectMenuFont();
    return popupMenuBarScreenSurface().getTextWidth(menu->GetTitle().getText());
}

// A four-character tag carried in a message parameter.
STag tagOf(intptr_t parameter) { return STag(static_cast<uint32_t>(parameter)); }

}  // namespace

CPopupMenuBar::CPopupMenuBar()
    : CFloatingWindow(0, 0, screenWidth() - 1, menuFontHeight() + 12, STag(kBarTag))
{
    // An offset equal to the full height means that nothing of the bar shows yet; DrawWindow
    // counts it down to 0.
    mSlideOffset = height();
    mFrameFlags = 0;
    mMovable = 0;
    mResizable = 0;
    // The bar must be attached before it sends its greeting, so that messages the group sends in
    // answer have a control to arrive at.
    Attach(kChannel, kMenuGroupTag);
    Send(SUIMessage(SUIMessage::kReset));
    BindKey('mnul', bindingHandler<&CPopupMenuBar::OnPreviousMenuKey>);
    BindKey('mnur', bindingHandler<&CPopupMenuBar::OnNextMenuKey>);
    BindKey('mnux', bindingHandler<&CPopupMenuBar::OnCloseMenusKey>);
}

CPopupMenuBar::~CPopupMenuBar()
{
    // Cleared first so that it never points at a menu deleted by the loop below.
    mOpenMenu = nullptr;
    // The list counts from 1, so taking out entry 1 repeatedly empties it from the front until
    // removeAt yields null. Each menu leaves the window manager before it is deleted, or the
    // manager could be left holding a dead window.
    while (CPopupMenu* menu = mMenus.removeAt(1)) {
        windowManagerRemove(menu, false);
        delete menu;
    }
}

void CPopupMenuBar::BindKey(uint32_t id, CBindingHandler handler)
{
    mControls->AddSimpleBinding(gKeyManager.FindCellById(STag(id)), handler, 1);
}

void CPopupMenuBar::ConsumeKey(CKey* key)
{
    // A binding without a key or cell has nothing to consume, and the cell is dereferenced below.
    if (!key || !key->GetCell()) return;
    consumeMenuKey(*mControls, *key->GetCell());
}

int CPopupMenuBar::OnPreviousMenuKey(CKey* key, int32_t)
{
    ConsumeKey(key);
    PreviousMenu();
    return 1;
}

int CPopupMenuBar::OnNextMenuKey(CKey* key, int32_t)
{
    ConsumeKey(key);
    NextMenu();
    return 1;
}

int CPopupMenuBar::OnCloseMenusKey(CKey* key, int32_t)
{
    // The key is consumed before the menus close because CloseMenus may delete the bar, and
    // mControls with it. After that call the handler only returns a constant.
    ConsumeKey(key);
    CloseMenus();
    return 1;
}

// ---------------------------------------------------------------- menus

CPopupMenu* CPopupMenuBar::GetMenu(int32_t index) const
{
    // Callers count menus from 0 while the list counts from 1, so index 0 reads entry 1. An index
    // out of range gives null, which OpenMenu relies on.
    if (index < 0 || index >= mMenus.count()) return nullptr;
    return mMenus.at(static_cast<uint16_t>(index + 1));
}

int32_t CPopupMenuBar::IndexOf(const CPopupMenu* menu) const
{
    for (int32_t i = 0; i < mMenus.count(); ++i) {
        if (GetMenu(i) == menu) return i;
    }
    return -1;
}

void CPopupMenuBar::AddMenu(CPopupMenu* menu)
{
    if (!menu) return;
    // The bar keeps ownership: a menu that deleted itself on closing would leave a dangling entry
    // in mMenus and be deleted again by the destructor.
    menu->SetDeleteOnClose(0);
    menu->SetBar(this);
    mMenus.add(menu);
}

CPopupMenu* CPopupMenuBar::FindMenu(STag tag)
{
    // Walks in the order of adding, so if two menus share a tag the first one found receives the
    // items.
    CPopupMenuIter walk(mMenus);
    while (!walk.isDone()) {
        CPopupMenu* menu = walk.next();
        if (menu->GetTag() == tag) return menu;
    }
    return nullptr;
}

void CPopupMenuBar::MenuClosed(CPopupMenu* menu)
{
    // Closing a menu other than the open one leaves mOpenMenu as it is.
    if (menu == mOpenMenu) mOpenMenu = nullptr;
    // Removing the menu delivers its choice, which may close (delete) the
    // bar: this is the last thing done here.
    windowManagerRemove(menu, true);
}

int32_t CPopupMenuBar::TitleStart(int32_t index) const
{
    int32_t start = mX;
    // Each title takes its text width plus 13 pixels, the same step as in OnMouseDown, so a menu
    // opens where its title was hit. With mX 0 and widths 40 and 30, index 2 starts at 53 + 43 =
    // 96.
    for (int32_t i = 0; i < index && i < mMenus.count(); ++i) start += titleWidth(GetMenu(i)) + 13;
    return start;
}

void CPopupMenuBar::OpenMenu(int32_t index)
{
    CPopupMenu* menu = GetMenu(index);
    if (!menu) return;
    // The menu is placed here, directly below the bar, and therefore added with autoPlace off.
    menu->PlaceAt(TitleStart(index), mY + height());
    mOpenMenu = menu;
    windowManagerAdd(menu, false, true);
}

void CPopupMenuBar::PreviousMenu()
{
    if (!mOpenMenu) return;
    const int32_t index = IndexOf(mOpenMenu);
    // There is no wrapping: on the first menu, or if the open one is not in the list, the key
    // changes nothing.
    if (index <= 0) return;
    CPopupMenu* open = mOpenMenu;
    // mOpenMenu is cleared before the removal, so the bar already counts as having no open menu
    // while the window manager works. No other window is activated, since OpenMenu activates the
    // neighbour next.
    mOpenMenu = nullptr;
    windowManagerRemove(open, false);
    OpenMenu(index - 1);
}

void CPopupMenuBar::NextMenu()
{
    if (mMenus.count() == 0) return;
    // Unlike PreviousMenu, this also works with nothing open and starts at the first menu. On the
    // last menu it stays put.
    if (!mOpenMenu) {
        OpenMenu(0);
        return;
    }
    const int32_t index = IndexOf(mOpenMenu);
    if (index < 0 || index >= mMenus.count() - 1) return;
    CPopupMenu* open = mOpenMenu;
    mOpenMenu = nullptr;
    windowManagerRemove(open, false);
    OpenMenu(index + 1);
}

void CPopupMenuBar::CloseMenus()
{
    if (CPopupMenu* open = mOpenMenu) {
        mOpenMenu = nullptr;
        windowManagerRemove(open, false);
    }
    // Closing deletes the bar: nothing of it is touched after.
    situationCloseMenuBar();
}

void CPopupMenuBar::OnMenuChoice(CPopupMenu* menu, int32_t itemIndex)
{
    CUIGroup* group = GetGroup();
    if (!group || !menu) return;
    const MenuItem* item = menu->GetItem(itemIndex);
    // A separator (which the mouse can choose) or a disabled item sends nothing.
    if (!item || item->IsSeparator() || item->IsDisabled()) return;
    group->Dispatch(item->value, SUIMessage(SUIMessage::kPressed));
}

// ---------------------------------------------------------------- messages

void CPopupMenuBar::Receive(const SUIMessage& message)
{
    switch (message.code) {
    case kCreateMenu: {
        // Parameter 1 holds the title's address and parameter 5 the new menu's tag.
        if (message.param5 == kNoTag) return;
        const auto* title = reinterpret_cast<const char*>(message.param1);
        AddMenu(new CPopupMenu(this, title, tagOf(message.param5)));
        return;
    }
    case kAddItem: {
        // Parameter 4 names the menu, which must already have been created, or the item is
        // dropped. Parameter 5 is only tested for being present.
        if (message.param4 == kNoTag || message.param5 == kNoTag) return;
        CPopupMenu* menu = FindMenu(tagOf(message.param4));
        const auto* keySource = reinterpret_cast<const CKey*>(message.param2);
        if (!menu || !keySource) return;
        const auto* text = reinterpret_cast<const char*>(message.param1);
        MenuItem* item = menu->AddItem(text, keySource->GetValue(), MenuItem::kFlagSet,
                                       static_cast<int32_t>(message.param3));
        // The item's channel tells its state in the lowest bytes of
        // parameters 4 (0: disabled) and 5 (non-zero: ticked); without an
        // answer the item stays disabled and unticked.
        SUIMessage query(kItemState);
        query.param1 = 0;
        query.param2 = 0;
        query.param3 = -1;
        // All bits are set except the lowest byte, so an untouched parameter gives 0 under the
        // 0xFF mask used below.
        query.param4 = static_cast<intptr_t>(-1) & ~static_cast<intptr_t>(0xFF);
        query.param5 = static_cast<intptr_t>(-1) & ~static_cast<intptr_t>(0xFF);
        if (CUIGroup* group = GetGroup()) group->Dispatch(item->value, query);
        item->SetEnabled((query.param4 & 0xFF) != 0);
        item->SetTicked((query.param5 & 0xFF) != 0);
        return;
    }
    case kAddSeparator: {
        if (message.param4 == kNoTag || message.param5 == kNoTag) return;
        if (CPopupMenu* menu = FindMenu(tagOf(message.param4))) menu->AddItem("-", 0, MenuItem::kFlagSet, 0);
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------- mouse and geometry

int CPopupMenuBar::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    if (y < mY + 2 || y > mY + height() - 2) return 0;
    int32_t start = mX;
    for (int32_t i = 0; i < mMenus.count(); ++i) {
        const int32_t w = titleWidth(GetMenu(i));
        // Both ends count, so a title 40 wide covers 0 to 52 and the next begins at 53, with
        // neither gap nor overlap.
        if (x >= start && x <= start + w + 12) {
            OpenMenu(i);
            return 0;
        }
        start += w + 13;
    }
    return 0;
}

void CPopupMenuBar::ClampGeometry()
{
    int32_t x = std::max(mX, 0);
    int32_t y = std::max(mY, 0);
    int32_t w = width();
    int32_t h = height();
    // The width is cut so that x + w stays below the screen width: at x 10 with width 799 on an
    // 800 pixel screen, w becomes 789 and the sum 799. The height is treated likewise.
    if (x + w >= screenWidth()) w = screenWidth() - x - 1;
    if (y + h >= screenHeight()) h = screenHeight() - y - 1;
    mX = x;
    mY = y;
    setRect(x, y, w, h, nullptr);
    UpdateSurface();
}

// ---------------------------------------------------------------- drawing

void CPopupMenuBar::DrawPanel(int32_t h) const
{
    const CDrawSurface screen = popupMenuBarScreenSurface();
    const int32_t x = mX;
    const int32_t y = mY;
    const int32_t w = width();
    // The black frame lies one pixel right and down and goes first, so the grey fill covers it
    // where they overlap. Light left and top lines and dark right and bottom ones then make the
    // panel look raised.
    popupMenuBarSetRgb(0x000000);
    screen.drawRect(x + 1, y + 1, x + w, y + h);
    popupMenuBarSetRgb(0xC0C0C0);
    screen.fillRect(x, y, x + w - 1, y + h - 1);
    popupMenuBarSetRgb(0xFFFFFF);
    screen.drawLine(x + 1, y + 1, x + 1, y + h - 2);
    screen.drawLine(x + 1, y + 1, x + w - 2, y + 1);
    popupMenuBarSetRgb(0x808080);
    screen.drawLine(x + w - 1, y + 1, x + w - 1, y + h - 1);
    screen.drawLine(x + 1, y + h - 1, x + w - 1, y + h - 1);
}

void CPopupMenuBar::DrawWindow()
{
    BeginScreenDraw();
    const int32_t h = height();
    if (mSlideOffset > 0) {
        DrawPanel(h - mSlideOffset);
        // The bar slides into view in a quarter of a second (16384 units of
        // frame time), whatever the frame rate.
        const double next = static_cast<double>(mSlideOffset) - static_cast<double>(gFrameTime) * h / 16384.0;
        // The cast drops the fraction: with height and offset 28 and a frame time of 1024, the
        // step is 1.75 and 26.25 becomes 26. The new offset takes effect in the next frame, as the
        // panel is already drawn.
        mSlideOffset = next > 0.0 ? static_cast<int32_t>(next) : 0;
        EndScreenDraw();
        return;
    }
    DrawPanel(h);
    // Without a mouse device the position stays at -1, which lies outside every title while mX and
    // mY are not negative.
    int32_t px = -1;
    int32_t py = -1;
    if (gMouseInputDevice) gMouseInputDevice->GetPosition(&px, &py);
    const CDrawSurface screen = popupMenuBarScreenSurface();
    selectMenuFont();
    const int32_t textHeight = screen.getTextHeight();
    int32_t titleX = mX + 6;
    for (int32_t i = 0; i < mMenus.count(); ++i) {
        CPopupMenu* menu = GetMenu(i);
        const char* title = menu->GetTitle().getText();
        const int32_t w = screen.getTextWidth(title);
        const int32_t textY = mY + 7;
        const bool pointed = mActive && px >= titleX - 4 && px <= titleX + w + 4 && py >= mY && py <= mY + h;
        // A title is framed while the pointer is on it in an active bar, or while its menu is
        // active, wherever the pointer is.
        if (pointed || menu->IsActive()) {
            const int32_t left = titleX - 4;
            const int32_t right = titleX + w + 4;
            const int32_t top = textY - 4;
            const int32_t bottom = textY + textHeight + 4;
            popupMenuBarSetRgb(0xFFFFFF);
            screen.drawLine(left, top, right, top);
            screen.drawLine(left, top, left, bottom);
            popupMenuBarSetRgb(0x808080);
            screen.drawLine(left, bottom, right, bottom);
            screen.drawLine(right, top, right, bottom);
        }
        popupMenuBarSetRgb(0x000000);
        screen.drawTextLeft(title, titleX, textY);
        titleX += w + 12;
    }
    EndScreenDraw();
}
