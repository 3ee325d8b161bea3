/*
 * Lays out, hit-tests and draws a menu bar from one flat list of items, in which a menu exists
 * only as the title text its items share. Menus are numbered by the order in which their titles
 * first appear, and mOpenMenu holds such a number or -1. Clicks change it, and both paint methods
 * read it. Positions are worked out afresh from text widths on each call, so clicks land on what
 * was drawn only while hit-testing and painting step by the same constants.
 */
#include "shell/toolkit/menu_bar.h"

namespace toolkit {
namespace {

constexpr int kMenuLine = 13;
constexpr int kMenuSeparator = 5;
constexpr int kMenuWidth = 230;
constexpr int kTitleGap = 12;
constexpr int kFirstTitle = 4;

}  // namespace

CMenuBar::CMenuBar(std::vector<SMenuItem> items, std::vector<SAccelerator> accelerators)
    : mItems(std::move(items)), mAccelerators(std::move(accelerators))
{
}

std::vector<std::string> CMenuBar::titles() const
{
    // The linear search keeps first-seen order, so items of one menu need not be adjacent: items
    // under File, Edit, File give File as 0 and Edit as 1.
    std::vector<std::string> titles;
    for (const SMenuItem& item : mItems) {
        bool known = false;
        for (const std::string& title : titles) known = known || title == item.menu;
        if (!known) titles.push_back(item.menu);
    }
    return titles;
}

int CMenuBar::titleLeft(int menu) const
{
    const std::vector<std::string> all = titles();
    int left = kFirstTitle;
    // The gap counts as part of each title, so neighbouring titles touch. After a first title 28
    // pixels wide the second starts at 4 + 28 + 12 = 44.
    for (int i = 0; i < menu && i < static_cast<int>(all.size()); ++i)
        left += consoleTextWidth(shownText(all[static_cast<size_t>(i)].c_str(), nullptr)) + kTitleGap;
    return left;
}

int CMenuBar::titleAt(int x) const
{
    const int count = static_cast<int>(titles().size());
    for (int i = 0; i < count; ++i) {
        const platform::SRect title = titleRect(i);
        if (x >= title.left && x < title.right) return i;
    }
    return -1;
}

platform::SRect CMenuBar::titleRect(int menu) const
{
    const std::vector<std::string> all = titles();
    if (menu < 0 || menu >= static_cast<int>(all.size())) return {};
    const int left = titleLeft(menu);
    return {left, 0, left + consoleTextWidth(shownText(all[static_cast<size_t>(menu)].c_str(), nullptr)) + kTitleGap,
            kMenuBarHeight};
}

platform::SRect CMenuBar::itemRect(int id) const
{
    const std::vector<std::string> all = titles();
    for (size_t menu = 0; menu < all.size(); ++menu) {
        const int left = titleLeft(static_cast<int>(menu));
        int top = kMenuBarHeight;
        for (const SMenuItem& item : mItems) {
            if (all[menu] != item.menu) continue;
            if (item.id == id) return {left, top, left + kMenuWidth, top + kMenuLine};
            // Must advance as click and paintOpenMenu do. The second item starts at 18 + 13 = 31,
            // or at 36 when a separator follows the first.
            top += kMenuLine + (item.separatorAfter ? kMenuSeparator : 0);
        }
    }
    return {};
}

int CMenuBar::click(int x, int y)
{
    if (y >= 0 && y < kMenuBarHeight) {
        const int title = titleAt(x);
        // The open title closes its own menu and another title switches to its menu. Between
        // titles titleAt gives -1, which closes whatever is open.
        mOpenMenu = title == mOpenMenu ? -1 : title;
        return 0;
    }
    if (mOpenMenu < 0) return -1;
    // A click in the open menu runs its item; anywhere else closes it.
    const std::string title = titles()[static_cast<size_t>(mOpenMenu)];
    const int left = titleLeft(mOpenMenu);
    // Closed before the hit test, so each way out below leaves no menu showing; the title and left
    // edge are read first because they need the index.
    mOpenMenu = -1;
    if (x < left || x >= left + kMenuWidth) return 0;
    int top = kMenuBarHeight;
    for (const SMenuItem& item : mItems) {
        if (title != item.menu) continue;
        // Enabled states are known only to the owner, so a greyed item's id comes back too. A
        // click on a separator matches no item and ends in 0.
        if (y >= top && y < top + kMenuLine) return item.id;
        top += kMenuLine + (item.separatorAfter ? kMenuSeparator : 0);
    }
    return 0;
}

int CMenuBar::accelerator(uintptr_t virtualKey) const
{
    for (const SAccelerator& accelerator : mAccelerators)
        if (accelerator.virtualKey == virtualKey) return accelerator.id;
    return 0;
}

void CMenuBar::paintBar(CPainter& painter, int width) const
{
    const platform::SRect all{0, 0, width, kMenuBarHeight};
    painter.fill(all, kFaceColour);
    const std::vector<std::string> all_titles = titles();
    for (size_t i = 0; i < all_titles.size(); ++i) {
        const int left = titleLeft(static_cast<int>(i));
        const std::string shown = shownText(all_titles[i].c_str(), nullptr);
        if (static_cast<int>(i) == mOpenMenu)
            painter.fill({left, 1, left + consoleTextWidth(shown) + kTitleGap, kMenuBarHeight - 1}, kHighlightColour);
        painter.text(shown, left + 6, 3, static_cast<int>(i) == mOpenMenu ? kWindowColour : kTextColour, all);
    }
    painter.fill({0, kMenuBarHeight - 1, width, kMenuBarHeight}, kGreyColour);
}

void CMenuBar::paintOpenMenu(CPainter& painter, const StateOf& state) const
{
    if (mOpenMenu < 0) return;
    // The index is used unchecked here and in click, so setOpenMenu must be given -1 or the number
    // of an existing menu.
    const std::string title = titles()[static_cast<size_t>(mOpenMenu)];
    const int left = titleLeft(mOpenMenu);
    int height = 2;
    for (const SMenuItem& item : mItems)
        if (title == item.menu) height += kMenuLine + (item.separatorAfter ? kMenuSeparator : 0);
    const platform::SRect box{left, kMenuBarHeight, left + kMenuWidth, kMenuBarHeight + height};
    painter.fill(box, kFaceColour);
    painter.frame(box, kTextColour);
    int itemTop = kMenuBarHeight;
    for (const SMenuItem& item : mItems) {
        if (title != item.menu) continue;
        std::string key;
        const std::string shown = shownText(item.text, &key);
        // Without a callback the defaults of SItemState apply: enabled and not ticked.
        const SItemState itemState = state ? state(item.id) : SItemState{};
        const uint32_t ink = itemState.enabled ? kTextColour : kGreyColour;
        if (itemState.checked) painter.text("x", box.left + 3, itemTop + 1, ink, box);
        painter.text(shown, box.left + 12, itemTop + 1, ink, box);
        painter.text(key, box.right - 8 - consoleTextWidth(key), itemTop + 1, ink, box);
        itemTop += kMenuLine;
        if (item.separatorAfter) {
            // A line one pixel high in the middle of the separator's five.
            painter.fill({box.left + 2, itemTop + 2, box.right - 2, itemTop + 3}, kGreyColour);
            itemTop += kMenuSeparator;
        }
    }
}

}  // namespace toolkit
