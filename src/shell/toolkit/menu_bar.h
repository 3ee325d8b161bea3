#pragma once
// A window's menu bar: the titles of its menus in a row at the top of the
// client area, one menu open at a time below its title, and the accelerator
// keys that reach its commands with Ctrl held. The owner window routes its
// clicks and keys here and runs the command that comes back; each item's
// enabled and ticked states are asked of the owner when the menu is drawn.
#include "platform/video_window.h"
#include "shell/toolkit/form_paint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace toolkit {

struct SMenuItem {
    const char* menu;  // the menu bar title the item belongs to
    const char* text;  // with '&' before the mnemonic and '\t' before the key
    int id;
    bool separatorAfter;
};

struct SAccelerator {
    uintptr_t virtualKey;  // 'O', 0x2D (Insert), 0x20 (Space) ...
    int id;                // always with Ctrl
};

inline constexpr int kMenuBarHeight = 18;

class CMenuBar {
public:
    struct SItemState {
        bool enabled = true;
        bool checked = false;
    };
    using StateOf = std::function<SItemState(int id)>;

    CMenuBar(std::vector<SMenuItem> items, std::vector<SAccelerator> accelerators);

    const std::vector<SMenuItem>& items() const { return mItems; }
    // The titles in their order, each once.
    std::vector<std::string> titles() const;
    // The title under an x of the bar, -1 for none.
    int titleAt(int x) const;
    // Where a menu's title lies on the bar, and where an item lies in its
    // menu while that menu is open (empty for an item in no menu).
    platform::SRect titleRect(int menu) const;
    platform::SRect itemRect(int id) const;
    // The menu whose items are showing, -1 when none.
    int openMenu() const { return mOpenMenu; }
    void setOpenMenu(int menu) { mOpenMenu = menu; }
    void close() { mOpenMenu = -1; }

    // A click in the client area: on the bar it opens or closes a menu;
    // with a menu open, a click on an item gives the item's id and any
    // other click closes the menu. 0 when no command follows; -1 when the
    // click was not the bar's to take.
    int click(int x, int y);
    // The command of a key pressed with Ctrl, 0 for none.
    int accelerator(uintptr_t virtualKey) const;

    // The bar across `width` pixels, and the open menu over what lies below.
    void paintBar(CPainter& painter, int width) const;
    void paintOpenMenu(CPainter& painter, const StateOf& state) const;

private:
    int titleLeft(int menu) const;

    std::vector<SMenuItem> mItems;
    std::vector<SAccelerator> mAccelerators;
    int mOpenMenu = -1;
};

}  // namespace toolkit
