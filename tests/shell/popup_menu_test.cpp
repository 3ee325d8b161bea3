/*
 * Drives the menu bar and its pop-up menus through the ways they are used: messages to a UI group
 * fill the bar, and keys or mouse calls open menus and choose items. A choice from the bar goes
 * out as a command to the item's channel, whose callback records it in gDispatched; a free menu
 * instead tells its owner once it closes. The fake window manager holds the windows and logs what
 * happens to them. Frame time is a global that tests set by hand, and two tests compare the
 * drawing with golden pictures.
 */
#include "window_test_support.h"

#include "../render/twod_test_support.h"
#include "foundation/time/frame_time.h"
#include "render/images/color_tables.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/windows/popup_menu.h"
#include "shell/windows/popup_menu_bar.h"
#include "shell/ui/ui_controller.h"
#include "shell/ui/ui_group.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using twod_test::TwoDFrame;
using window_test::CFakeWindowManager;

// Every message the group's item channels received: code and channel.
std::vector<std::pair<int32_t, int32_t>> gDispatched;

// Channels 4 and 5 answer the state query with "enabled", 5 also "ticked";
// the others do not answer.
void itemChannel(CUIGroup&, const SUIMessage& message, int32_t index)
{
    // State queries and commands are both logged, so tests clear the list or count by code to tell
    // them apart.
    gDispatched.push_back({message.code, index});
    if (message.code != CPopupMenuBar::kItemState) return;
    // The query is the bar's own record, written in place by its answer.
    auto& answer = const_cast<SUIMessage&>(message);
    // Bit 0 of param4 means enabled and bit 0 of param5 means ticked. A channel that leaves them
    // alone gets a disabled item, as channels 6 and 7 do.
    if (index == 4 || index == 5) answer.param4 |= 1;
    if (index == 5) answer.param5 |= 1;
}

// A window that owns a free menu.
class CMenuOwner : public CFloatingWindow {
public:
    CMenuOwner() : CFloatingWindow(STag('ownr')) {}
    // Records the menu's tag and the chosen row, so a test can see both whether and when the
    // choice was handed on.
    void OnMenuChoice(CPopupMenu* menu, int32_t index) override { choices.push_back({menu->GetTag().getCode(), index}); }
    std::vector<std::pair<uint32_t, int32_t>> choices;
};

class PopupMenuTest : public window_test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mFrame = std::make_unique<TwoDFrame>(160, 120, 8, 5);
        render_test::makeTestPalette(gPalette);
        buildColorMap();
        mController = std::make_unique<CUIController>();
        // The group is handed to the controller, and the fixture never deletes it. The raw pointer
        // is kept for send() and is good only as long as the controller lives.
        mGroup = new CUIGroup(CPopupMenuBar::kMenuGroupTag, 10, 'menu', 0);
        for (int32_t channel = 4; channel < 10; ++channel) mGroup->SetChannelCallback(channel, itemChannel);
        mController->AddGroup(mGroup);
        gDispatched.clear();
        gFrameTime = 0;
    }
    void TearDown() override
    {
        // The manager goes first with its windows and bar, while the controller and the frame they
        // work with still stand.
        mManager.reset();
        mController.reset();
        mFrame.reset();
        gDispatched.clear();
        gFrameTime = 0;
        WindowTest::TearDown();
    }

    // Packs one message for the bar: code 31 adds a menu, 32 an item and 33 a separator. The value
    // is the item's channel, and the parent is the tag of the menu it joins. Text and key source
    // travel as plain addresses, so they must stay valid during the call.
    void send(int32_t code, const char* text, const CKey* keySource, intptr_t value, intptr_t parent, intptr_t tag)
    {
        SUIMessage message(code);
        message.param1 = reinterpret_cast<intptr_t>(text);
        message.param2 = reinterpret_cast<intptr_t>(keySource);
        message.param3 = value;
        message.param4 = parent;
        message.param5 = tag;
        mGroup->SendToChannel(CPopupMenuBar::kChannel, message);
    }
    // A bar with "File" (Open on channel 4, a separator, Save on channel 5)
    // and "View" (Map on channel 6).
    CPopupMenuBar* fillBar()
    {
        CPopupMenuBar* bar = mManager->OpenMenuBar();
        const CKey* key = gKeyManager.FindKeyById(STag('mnua'));
        // The menus come first, because an item or separator whose parent tag is not yet known is
        // dropped. "File" ends up with Open in row 0, the separator in row 1 and Save in row 2.
        send(31, "File", nullptr, -1, -1, 'file');
        send(31, "View", nullptr, -1, -1, 'view');
        send(32, "Open", key, 4, 'file', 'open');
        send(33, nullptr, nullptr, -1, 'file', 'sep1');
        send(32, "Save", key, 5, 'file', 'save');
        send(32, "Map", key, 6, 'view', 'map ');
        // Adding an item queries its channel, which would otherwise be mistaken for the result of
        // a later action.
        gDispatched.clear();
        return bar;
    }
    // A key of the menu keys pressed for one frame.
    void key(int scanCode)
    {
        // One frame runs with the key down, so each call makes one step. Letting go afterwards
        // makes the next call a new press, even of the same key.
        press({scanCode});
        frame();
        press({});
    }
    int commands() const
    {
        // Skips the state queries that share the log; each comparison adds 0 or 1.
        int count = 0;
        for (const auto& [code, channel] : gDispatched) count += code == SUIMessage::kPressed;
        return count;
    }

    std::unique_ptr<TwoDFrame> mFrame;
    std::unique_ptr<CFakeWindowManager> mManager = std::make_unique<CFakeWindowManager>();
    std::unique_ptr<CUIController> mController;
    CUIGroup* mGroup = nullptr;
};

constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kAccept = 28, kAbort = 1;

TEST_F(PopupMenuTest, TheGroupFillsTheBar)
{
    CPopupMenuBar* bar = mManager->OpenMenuBar();
    const CKey* key = gKeyManager.FindKeyById(STag('mnua'));
    send(31, "File", nullptr, -1, -1, CPopupMenuBar::kNoTag);  // no tag: ignored
    send(31, "File", nullptr, -1, -1, 'file');
    // This and the sends below each lack one thing: a parent tag, an own tag, a key source or an
    // existing menu. All are dropped, which leaves one menu without items.
    send(32, "Lost", key, 4, CPopupMenuBar::kNoTag, 'lost');
    send(32, "Lost", key, 4, 'file', CPopupMenuBar::kNoTag);
    send(32, "Lost", nullptr, 4, 'file', 'lost');  // no key source
    send(32, "Lost", key, 4, 'none', 'lost');      // no such menu
    send(33, nullptr, nullptr, -1, 'none', 'sep1');
    ASSERT_EQ(bar->GetMenuCount(), 1);
    CPopupMenu* file = bar->FindMenu(STag('file'));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetItemCount(), 0);
    EXPECT_STREQ(file->GetTitle().getText(), "File");
    EXPECT_FALSE(file->DeletesOnClose());
    EXPECT_EQ(file->GetBar(), bar);

    send(32, "Open", key, 4, 'file', 'open');
    send(32, "Save", key, 5, 'file', 'save');
    send(32, "Quit", key, 6, 'file', 'quit');
    send(33, nullptr, nullptr, -1, 'file', 'sep1');
    ASSERT_EQ(file->GetItemCount(), 4);
    // The flags follow from the channels' answers: 4 says enabled, 5 enabled and ticked, and 6
    // nothing, so Quit is disabled. The separator has no channel to ask and carries neither flag.
    struct Case {
        const char* text;
        bool disabled, ticked;
    } cases[] = {{"Open", false, false}, {"Save", false, true}, {"Quit", true, false}, {"-", false, false}};
    for (int i = 0; i < 4; ++i) {
        const MenuItem* item = file->GetItem(i);
        EXPECT_STREQ(item->text.getText(), cases[i].text);
        EXPECT_EQ(item->IsDisabled(), cases[i].disabled) << cases[i].text;
        EXPECT_EQ(item->IsTicked(), cases[i].ticked) << cases[i].text;
        EXPECT_EQ(item->flags & MenuItem::kFlagSet, MenuItem::kFlagSet);
    }
    EXPECT_EQ(file->GetItem(0)->keyCode, key->GetValue());
    EXPECT_EQ(file->GetItem(0)->value, 4);
    // Each item asked its channel once.
    EXPECT_EQ(gDispatched, (std::vector<std::pair<int32_t, int32_t>>{{30, 4}, {30, 5}, {30, 6}}));
}

TEST_F(PopupMenuTest, ABarTitleOpensItsMenuUnderIt)
{
    CPopupMenuBar* bar = fillBar();
    // Where the second title begins is also the left edge its menu must take, directly below the
    // bar.
    const int32_t viewStart = bar->TitleStart(1);
    CEventHandler* handler = nullptr;
    EXPECT_EQ(bar->OnMouseDown(viewStart + 3, bar->height() / 2, 1, handler), 0);
    CPopupMenu* view = bar->FindMenu(STag('view'));
    ASSERT_EQ(bar->GetOpenMenu(), view);
    EXPECT_EQ(view->GetX(), viewStart);
    EXPECT_EQ(view->GetY(), bar->GetY() + bar->height());
    EXPECT_EQ(mManager->active, view);
    EXPECT_EQ(mManager->log.back(), "add menu");

    // Below the titles' band nothing opens.
    mManager->log.clear();
    EXPECT_EQ(bar->OnMouseDown(viewStart + 3, bar->height() - 1, 1, handler), 0);
    EXPECT_TRUE(mManager->log.empty());
}

TEST_F(PopupMenuTest, AChoiceSendsOneCommandAndClosesTheBar)
{
    CPopupMenuBar* bar = fillBar();
    key(kRight);  // the bar opens its first menu
    CPopupMenu* file = bar->FindMenu(STag('file'));
    ASSERT_EQ(bar->GetOpenMenu(), file);
    EXPECT_EQ(file->GetX(), bar->GetX());
    key(kRight);
    EXPECT_EQ(bar->GetOpenMenu(), bar->FindMenu(STag('view')));
    EXPECT_EQ(mManager->active, bar->GetOpenMenu());
    key(kLeft);
    ASSERT_EQ(bar->GetOpenMenu(), file);
    // The first press moves from no highlight to row 0; the second passes the separator in row 1
    // and lands on Save in row 2.
    key(kDown);
    key(kDown);  // over the separator
    EXPECT_EQ(file->GetHighlight(), 2);
    key(kAccept);
    EXPECT_EQ(commands(), 1);
    // Save was added with channel 5, so the command goes there. Afterwards both the open menu and
    // the bar are gone.
    EXPECT_EQ(gDispatched.back(), (std::pair<int32_t, int32_t>{SUIMessage::kPressed, 5}));
    EXPECT_EQ(mManager->barCloses, 1);
    EXPECT_EQ(mManager->bar, nullptr);
    EXPECT_TRUE(mManager->windows.empty());
}

TEST_F(PopupMenuTest, AcceptWithNothingHighlightedClosesWithoutCommand)
{
    CPopupMenuBar* bar = fillBar();
    key(kRight);
    ASSERT_NE(bar->GetOpenMenu(), nullptr);
    // Nothing is highlighted in a freshly opened menu. Accepting then closes everything without a
    // command, whereas accepting on a separator or disabled row leaves the menu open.
    key(kAccept);
    EXPECT_EQ(commands(), 0);
    EXPECT_EQ(mManager->barCloses, 1);
    EXPECT_TRUE(mManager->windows.empty());
}

TEST_F(PopupMenuTest, AcceptOnASeparatorOrADisabledItemDoesNothing)
{
    // The highlight follows the pointer, so it may rest on any row.
    for (const int32_t row : {1, 3}) {
        CPopupMenuBar* bar = fillBar();
        const CKey* key = gKeyManager.FindKeyById(STag('mnua'));
        send(32, "Quit", key, 7, 'file', 'quit');  // channel 7 does not answer: disabled
        gDispatched.clear();
        // The count keeps growing over both passes, because the abort below closes the bar each
        // time, so it is compared with its value at the start of the pass.
        const int closes = mManager->barCloses;
        // The local key source named key hides the fixture's method, hence the explicit this.
        this->key(kRight);
        CPopupMenu* file = bar->FindMenu(STag('file'));
        ASSERT_EQ(bar->GetOpenMenu(), file);
        ASSERT_TRUE(file->GetItem(3)->IsDisabled());
        file->SetHighlight(row);
        this->key(kAccept);
        EXPECT_TRUE(gDispatched.empty()) << "row " << row;
        EXPECT_EQ(file->GetChosen(), -1) << "row " << row;
        EXPECT_EQ(bar->GetOpenMenu(), file) << "row " << row;
        EXPECT_EQ(mManager->barCloses, closes) << "row " << row;
        // A separator chosen with the mouse is no command either.
        bar->OnMenuChoice(file, 1);
        EXPECT_TRUE(gDispatched.empty()) << "row " << row;
        // Closes the bar so that the next row starts with a new one.
        this->key(kAbort);
        ASSERT_TRUE(mManager->windows.empty());
    }

    CMenuOwner owner;
    auto* menu = new CPopupMenu(&owner, "t", STag('free'));
    // The same two kinds of row in a menu without a bar: row 0 is a separator, row 1 a disabled
    // item.
    menu->AddItem("-", 0, MenuItem::kFlagSet, 0);
    menu->AddItem("Off", 0, MenuItem::kFlagSet | MenuItem::kDisabled, 8);
    mManager->Add(menu, false, true);
    for (const int32_t row : {0, 1}) {
        menu->SetHighlight(row);
        key(kAccept);
        EXPECT_EQ(menu->GetChosen(), -1) << "row " << row;
    }
    mManager->Close(menu, false);
    // A menu closed without a choice does not call its owner.
    EXPECT_TRUE(owner.choices.empty());
}

TEST_F(PopupMenuTest, AMenuOfSeparatorsClosesWithAbort)
{
    CPopupMenuBar* bar = mManager->OpenMenuBar();
    send(31, "Empty", nullptr, -1, -1, 'empt');
    send(33, nullptr, nullptr, -1, 'empt', 'sep1');
    send(33, nullptr, nullptr, -1, 'empt', 'sep2');
    key(kRight);
    ASSERT_NE(bar->GetOpenMenu(), nullptr);
    // With separators alone there is no item to step to. The key must still return, and abort must
    // still close the bar.
    key(kDown);
    key(kAbort);
    EXPECT_EQ(commands(), 0);
    EXPECT_EQ(mManager->barCloses, 1);
    EXPECT_TRUE(mManager->windows.empty());
}

TEST_F(PopupMenuTest, HighlightStepsOverSeparators)
{
    // Up stays put when only a separator lies above: with "-", "A", "B" row 1 stays 1. Down can
    // come to rest on a separator in the last row: with "A", "B", "-" row 1 goes to 2. Without a
    // highlight, up leaves it at -1.
    struct Case {
        std::vector<const char*> items;
        int32_t from;
        int scanCode;
        int32_t to;
    } cases[] = {
        {{"A", "B"}, 0, kUp, 0},
        {{"-", "A", "B"}, 1, kUp, 1},
        {{"A", "-", "B"}, 2, kUp, 0},
        {{"A", "-", "B"}, 0, kDown, 2},
        {{"A", "B", "-"}, 1, kDown, 2},
        {{"A", "B"}, 1, kDown, 1},
        {{"A", "B"}, -1, kUp, -1},
    };
    for (const Case& c : cases) {
        CMenuOwner owner;
        auto* menu = new CPopupMenu(&owner, "t", STag('free'));
        for (const char* text : c.items) menu->AddItem(text, 0, MenuItem::kFlagSet, 0);
        mManager->Add(menu, false, true);
        menu->SetHighlight(c.from);
        key(c.scanCode);
        EXPECT_EQ(menu->GetHighlight(), c.to) << c.items.size() << " items from " << c.from;
        mManager->Close(menu, false);
    }
}

TEST_F(PopupMenuTest, TheMouseChoosesNoDisabledItem)
{
    CMenuOwner owner;
    auto* menu = new CPopupMenu(&owner, "t", STag('free'));
    menu->AddItem("On", 0, MenuItem::kFlagSet, 7);
    menu->AddItem("Off", 0, MenuItem::kFlagSet | MenuItem::kDisabled, 8);
    menu->PlaceAt(10, 10);
    const int32_t row = CPopupMenu::RowHeight();
    // The first row starts 4 pixels below the menu's top at 10, and half a row more hits its
    // middle. Adding a whole row reaches the disabled item.
    const int32_t middle = 10 + 4 + row / 2;
    mManager->Add(menu, false, true);

    CEventHandler* handler = nullptr;
    // The menu names itself as the handler, which lets it receive the matching release.
    EXPECT_EQ(menu->OnMouseDown(20, middle + row, 1, handler), 1);
    EXPECT_EQ(handler, menu);
    // The release asks for closing even over a disabled item; only the chosen row tells the two
    // cases apart, -1 here and 0 below.
    EXPECT_EQ(menu->OnMouseUp(20, middle + row, 1), CFloatingWindow::kCloseRequest);
    EXPECT_EQ(menu->GetChosen(), -1);
    menu->OnMouseDown(20, middle, 1, handler);
    EXPECT_EQ(menu->OnMouseUp(20, middle, 1), CFloatingWindow::kCloseRequest);
    EXPECT_EQ(menu->GetChosen(), 0);
    // The owner learns nothing until the menu really closes.
    EXPECT_TRUE(owner.choices.empty());

    // Losing the activation closes the free menu, which hands on its choice.
    mManager->Add(&owner, false, true);
    EXPECT_FALSE(mManager->Contains(menu));
    EXPECT_EQ(owner.choices, (std::vector<std::pair<uint32_t, int32_t>>{{'free', 0}}));
    // The owner is a local object, so the manager must let go of it before the test ends.
    mManager->Remove(&owner, false);
}

TEST_F(PopupMenuTest, ABarWithoutMenusDoesNothing)
{
    CPopupMenuBar* bar = mManager->OpenMenuBar();
    mManager->log.clear();
    bar->NextMenu();
    bar->PreviousMenu();
    CEventHandler* handler = nullptr;
    EXPECT_EQ(bar->OnMouseDown(bar->GetX() + 1, bar->height() / 2, 1, handler), 0);
    EXPECT_EQ(bar->GetOpenMenu(), nullptr);
    EXPECT_TRUE(mManager->log.empty());
}

TEST_F(PopupMenuTest, TheBarSlidesInOverAQuarterSecond)
{
    CPopupMenuBar* bar = mManager->OpenMenuBar();
    const int32_t h = bar->height();
    // The offset starts at the full height and shrinks to 0, where the bar is fully in.
    EXPECT_EQ(bar->GetSlideOffset(), h);
    gFrameTime = 1092;
    int32_t expected = h;
    for (int i = 0; i < 15; ++i) {
        bar->DrawWindow();
        // 16384 ticks cover the whole height, so a frame of 1092 takes about a fifteenth. The
        // result is cut to a whole number each frame, which speeds the slide up: at a height of 20
        // the step is 1.33, so 20 becomes 18 and then 16. The maximum keeps it from passing 0.
        expected = std::max(0, static_cast<int32_t>(expected - 1092.0 * h / 16384.0));
        EXPECT_EQ(bar->GetSlideOffset(), expected) << "frame " << i;
    }
    EXPECT_EQ(bar->GetSlideOffset(), 0);

    mManager->CloseMenuBar();
    bar = mManager->OpenMenuBar();
    // A single frame as long as the whole slide finishes it at once, and the reopened bar starts
    // again from its full height.
    gFrameTime = 16384;
    bar->DrawWindow();
    EXPECT_EQ(bar->GetSlideOffset(), 0);
}

TEST_F(PopupMenuTest, TheBarWithItsTitles)
{
    CPopupMenuBar* bar = fillBar();
    // Reset first, because a plain assignment would construct the new frame while the old one
    // still exists and destroy the old one afterwards.
    mFrame.reset();
    mFrame = std::make_unique<TwoDFrame>(160, bar->height() + 4, 8, 5);
    gFrameTime = 16384;
    bar->DrawWindow();  // the last step of the slide
    key(kRight);        // "File" is open: its title is raised
    // A fresh frame again, so the golden picture holds only the final drawing and nothing of the
    // slide.
    mFrame.reset();
    mFrame = std::make_unique<TwoDFrame>(160, bar->height() + 4, 8, 5);
    bar->DrawWindow();
    mFrame->expectGolden("menu_bar");
}

TEST_F(PopupMenuTest, AnOpenMenu)
{
    CMenuOwner owner;
    // Lives on the stack and is never given to the manager, since only its drawing is tested.
    CPopupMenu menu(&owner, "t", STag('gold'));
    const CKey* key = gKeyManager.FindKeyById(STag('mnua'));
    // The four rows cover an item with a key, a disabled one, a separator and a ticked one, which
    // is also highlighted.
    menu.AddItem("Open", key->GetValue(), MenuItem::kFlagSet, 1);
    menu.AddItem("Gone", 0, MenuItem::kFlagSet | MenuItem::kDisabled, 2);
    menu.AddItem("-", 0, MenuItem::kFlagSet, 0);
    menu.AddItem("Tick", 0, MenuItem::kFlagSet | MenuItem::kTicked, 3);
    // A screen just large enough for the menu and its outline.
    mFrame.reset();
    // Placed at (4, 3), the menu has 4 columns free on either side and 3 rows above and below,
    // which makes the 8 and the 6.
    mFrame = std::make_unique<TwoDFrame>(menu.width() + 8, menu.height() + 6, 8, 5);
    menu.PlaceAt(4, 3);
    menu.SetHighlight(3);
    menu.DrawWindow();
    mFrame->expectGolden("popup_menu_open");
}

}  // namespace
