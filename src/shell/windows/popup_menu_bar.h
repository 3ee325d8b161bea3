#pragma once
// CPopupMenuBar: the full-width bar at the top of the screen that holds the
// simulation's popup menus by title. It is a control on channel 1 of the UI
// group "menu": the group fills it with menus and items through messages
// (codes 31 create a menu, 32 add an item, 33 add a separator) and the bar
// reports each chosen command back to the group (code 16 on the channel the
// item names). The situation toggles it with the "Menu Bar" key while the
// program runs full screen, and closes it after a command or an abort.
#include "foundation/containers/ds_list.h"
#include "shell/windows/popup_menu.h"
#include "shell/ui/ui_group.h"

#include <cstdint>

class CPopupMenuList : public DSTypedList<CPopupMenu> {
public:
    CPopupMenuList() : DSTypedList<CPopupMenu>(false) {}
};
using CPopupMenuIter = DSTypedIterator<CPopupMenu>;

class CPopupMenuBar : public CFloatingWindow, public CUIControl {
public:
    static constexpr int32_t kBarTag = 'mbar';
    static constexpr uint32_t kMenuGroupTag = 'menu';
    static constexpr int32_t kChannel = 1;
    // Message codes between the bar and its group.
    static constexpr int32_t kCreateMenu = 31;
    static constexpr int32_t kAddItem = 32;
    static constexpr int32_t kAddSeparator = 33;
    static constexpr int32_t kItemState = 30;
    // A tag parameter that stands for no tag.
    static constexpr intptr_t kNoTag = -2;

    // Across the top of the screen, hidden behind its slide, attached to its
    // group (which it greets with code 1).
    CPopupMenuBar();
    // Removes and deletes every menu.
    ~CPopupMenuBar() override;

    // A chosen item's command goes to the group.
    void OnMenuChoice(CPopupMenu* menu, int32_t itemIndex) override;
    // A press on a title opens its menu under it; 0.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t, int32_t, int32_t) override { return 0; }
    int OnMouseUp(int32_t, int32_t, int32_t) override { return 0; }
    void DrawWindow() override;
    void ClampGeometry() override;

    // Takes the menu (owned, kept when closed).
    virtual void AddMenu(CPopupMenu* menu);
    // Forgets the menu as the open one and has the window manager remove it.
    virtual void MenuClosed(CPopupMenu* menu);
    virtual CPopupMenu* FindMenu(STag tag);
    virtual void PreviousMenu();
    virtual void NextMenu();
    // Removes the open menu and has the situation close the bar.
    virtual void CloseMenus();

    void Receive(const SUIMessage& message) override;

    int32_t GetMenuCount() const { return mMenus.count(); }
    CPopupMenu* GetMenu(int32_t index) const;
    CPopupMenu* GetOpenMenu() const { return mOpenMenu; }
    int32_t GetSlideOffset() const { return mSlideOffset; }
    // Where the title of the menu at index starts (screen x).
    int32_t TitleStart(int32_t index) const;

private:
    int OnPreviousMenuKey(CKey* key, int32_t argument);
    int OnNextMenuKey(CKey* key, int32_t argument);
    int OnCloseMenusKey(CKey* key, int32_t argument);
    void BindKey(uint32_t id, CBindingHandler handler);
    void ConsumeKey(CKey* key);
    // Places the menu at index under its title, adds and activates it.
    void OpenMenu(int32_t index);
    int32_t IndexOf(const CPopupMenu* menu) const;
    void DrawPanel(int32_t height) const;

    CPopupMenuList mMenus;
    CPopupMenu* mOpenMenu = nullptr;
    int32_t mSlideOffset = 0;
};
