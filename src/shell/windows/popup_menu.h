#pragma once
// The simulation's own menus: floating windows drawn by the engine. A
// CPopupMenu is a list of text items with optional key names and ticks,
// opened under the pointer or under a title of the menu bar, chosen with the
// mouse or the six menu keys, and closed after a choice, which goes to the
// menu's owner (OnMenuChoice).
#include "foundation/containers/ds_list.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "shell/windows/floating_window.h"

#include <cstdint>

class CControlManager;
class CKey;
class CPopupMenuBar;

struct MenuItem {
    static constexpr uint32_t kFlagSet = 1;  // set by every creator; the menu ignores it
    static constexpr uint32_t kDisabled = 2;
    static constexpr uint32_t kTicked = 4;

    VRKStr text;          // "-" makes the item a separator
    int32_t keyCode = 0;  // low 16 bits the key, high 16 the modifiers; 0: no key text
    uint32_t flags = 0;
    int32_t value = 0;    // the command; in a bar's menu the UI group's channel

    bool IsSeparator() const { return text == "-"; }
    bool IsDisabled() const { return (flags & kDisabled) != 0; }
    bool IsTicked() const { return (flags & kTicked) != 0; }
    void SetEnabled(bool on) { flags = on ? flags & ~kDisabled : flags | kDisabled; }
    void SetTicked(bool on) { flags = on ? flags | kTicked : flags & ~kTicked; }
};

class MenuItemList : public DSTypedList<MenuItem> {
public:
    MenuItemList() : DSTypedList<MenuItem>(false) {}
};
using MenuItemIter = DSTypedIterator<MenuItem>;

class CPopupMenu : public CFloatingWindow {
public:
    static constexpr int32_t kMenuTag = 'menu';

    // A free menu (deleted after use) without decorations, neither movable
    // nor resizable, with the six menu keys bound.
    CPopupMenu(CFloatingWindow* owner, const char* title, STag tag);
    // Delivers a choice still pending to the owner.
    ~CPopupMenu() override;

    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    // Chooses the row under the pointer unless it is disabled; asks the
    // window manager to close the menu (3) or, for a kept menu, remove it (8).
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    void DrawWindow() override;
    // Deactivation delivers the choice.
    void SetActive(int32_t on) override;

    // Appends an item and sizes the menu to all items.
    virtual MenuItem* AddItem(const char* text, int32_t keyCode, uint32_t flags, int32_t value);
    // 0-based; null outside.
    virtual MenuItem* GetItem(int32_t index);
    virtual void SetItemTicked(int32_t index, bool on);
    virtual int32_t GetChosen() { return mChosen; }
    virtual void SetChosen(int32_t index) { mChosen = index; }
    virtual STag GetTag() { return mMenuTag; }
    virtual void SetDeleteOnClose(int32_t flag) { mDeleteOnClose = flag; }
    // The menu key handlers; each consumes its key first so it does not repeat.
    virtual int OnMenuUp(CKey* key, int32_t argument);
    virtual int OnMenuDown(CKey* key, int32_t argument);
    virtual int OnMenuLeft(CKey* key, int32_t argument);
    virtual int OnMenuRight(CKey* key, int32_t argument);
    virtual int OnMenuAccept(CKey* key, int32_t argument);
    virtual int OnMenuAbort(CKey* key, int32_t argument);

    int32_t GetItemCount() const { return mItems.count(); }
    int32_t GetHighlight() const { return mHighlight; }
    void SetHighlight(int32_t index) { mHighlight = index; }
    const VRKStr& GetTitle() const { return mTitle; }
    CPopupMenuBar* GetBar() const { return mBar; }
    void SetBar(CPopupMenuBar* bar) { mBar = bar; }
    bool DeletesOnClose() const { return mDeleteOnClose != 0; }
    CFloatingWindow* GetOwner() const { return mOwner; }
    // The item row under a screen point, -1 when none.
    int32_t RowAt(int32_t x, int32_t y);
    // Height of a row: the standard font's line height and 4.
    static int32_t RowHeight();

protected:
    // Consumes the key of a binding so that holding it does not repeat.
    void ConsumeKey(CKey* key);

private:
    void BindKey(uint32_t id, CBindingHandler handler);
    void Resize();

    CPopupMenuBar* mBar = nullptr;
    MenuItemList mItems;
    int32_t mHighlight = -1;
    int32_t mChosen = -1;
    CFloatingWindow* mOwner = nullptr;
    STag mMenuTag;
    VRKStr mTitle;
    int32_t mDeleteOnClose = 1;
};

// The standard text font of the menus (the console font while the global
// fonts are not loaded) is selected for drawing and measuring.
void selectMenuFont();
// Takes a menu key's press away once its handler has run: a key held down
// acts once.
void consumeMenuKey(CControlManager& controls, int32_t value);
