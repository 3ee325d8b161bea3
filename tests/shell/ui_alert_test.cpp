/*
 * Covers the window registry and the alert dialog, from the registered factory through contents
 * and layout to the final message box. Local registries and alerts keep most cases apart, but the
 * first test reads the program-wide gUIWindowRegistry, and others change gUILibraryHooks and the
 * headless message box record. Those shared objects are put back at the end of the test that
 * changes them, so later tests start from the defaults. Alert layouts are checked by building into
 * a CUIGroup and reading its element list in order: icon, button, text.
 */
#include "shell/ui/ui_alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "platform/message_box.h"
#include "shell/ui/ui_window_registry.h"

namespace {

// The takeover sink below ignores the factory it is handed, so the test never looks at a group
// made here and null is enough.
CUIGroup* makeNothing()
{
    return nullptr;
}

CUIGroup* makeOther()
{
    return nullptr;
}

TEST(UIWindowRegistry, TheAlertIsRegisteredAtStart)
{
    bool found = false;
    // The search goes by tag and assumes no position, since other source files may register
    // windows during static initialisation, in no fixed order between files.
    for (int i = 0; i < gUIWindowRegistry.GetCount(); ++i) {
        const SUIWindowRegistryEntry* entry = gUIWindowRegistry.GetEntry(i);
        if (entry->tag == 'lert') {
            found = true;
            EXPECT_EQ(entry->factory, &createAlert);
            EXPECT_EQ(entry->flag, 0);
        }
    }
    EXPECT_TRUE(found);
}

TEST(UIWindowRegistry, EntriesInOrderTakenOverOnceAndFullAfter75)
{
    CUIWindowRegistry registry;
    registry.Register('lert', createAlert);
    registry.Register('book', makeNothing);
    registry.Register('bokD', makeOther);
    EXPECT_EQ(registry.GetCount(), 3);
    // With three entries the valid indices are 0 to 2, so an index equal to the count gives null.
    EXPECT_EQ(registry.GetEntry(3), nullptr);

    std::vector<uint32_t> taken;
    // The lambda captures nothing; the vector travels through the context pointer and is cast back
    // here.
    auto sink = [](uint32_t tag, UIDialogFactory, void* context) {
        static_cast<std::vector<uint32_t>*>(context)->push_back(tag);
    };
    bool done = false;
    registry.TakeOver(done, sink, &taken);
    // The first call sets done, so this one must pass nothing on. Otherwise the vector would hold
    // six tags instead of three.
    registry.TakeOver(done, sink, &taken);
    EXPECT_TRUE(done);
    EXPECT_EQ(taken, (std::vector<uint32_t>{'lert', 'book', 'bokD'}));

    // The last character of the tag sits in the low byte, so adding i gives a new tag each time. i
    // runs from 3 to 74, which is 72 registrations on top of the first three: 75 in all.
    for (int i = 3; i < CUIWindowRegistry::kSize; ++i) registry.Register('x000' + i, makeNothing);
    EXPECT_EQ(registry.GetCount(), 75);
    try {
        registry.Register('full', makeNothing);
        FAIL() << "a 76th registration was taken";
    } catch (const char* text) {
        EXPECT_STREQ(text, "out of space for dynamic registry");
    }
    // The refused registration must leave the count as it was.
    EXPECT_EQ(registry.GetCount(), 75);
}

TEST(UIAlert, StartsExtraSmallWithTheDefaultIconAndOk)
{
    CUIAlert alert;
    EXPECT_EQ(alert.GetDialogTag(), 'lert');
    EXPECT_EQ(alert.GetKind(), 'dlog');
    EXPECT_EQ(alert.GetFlags(), 1);
    EXPECT_EQ(alert.GetValue(), 6);
    EXPECT_FALSE(alert.GetState());
    EXPECT_EQ(alert.GetSize(), 0);
    EXPECT_STREQ(alert.GetIconImage().getText(), "D-Aler-T.bmp");
    EXPECT_STREQ(alert.GetButtonImage().getText(), "D-OK.bmp");
    EXPECT_STREQ(alert.GetText().getText(), "");
}

TEST(UIAlert, ContentsButtonsAndBackgrounds)
{
    CUIAlert alert;
    // An empty icon name selects the default icon, button 1 is Cancel and size 2 is the large
    // layout.
    alert.SetContents("Careful", "", 1, 2);
    EXPECT_STREQ(alert.GetIconImage().getText(), "D-Aler-T.bmp");
    EXPECT_STREQ(alert.GetButtonImage().getText(), "D-Cancel.bmp");
    alert.SetIcon("D-Info.bmp");
    EXPECT_STREQ(alert.GetIconImage().getText(), "D-Info.bmp");
    // An undefined button number throws before the image changes, which is why D-Cancel.bmp is
    // still expected after the catch.
    try {
        alert.SetButton(2);
        FAIL() << "button 2 was taken";
    } catch (const VRK_WinException& exception) {
        EXPECT_STREQ(exception.getMessage(), "Requested button is not defined");
        EXPECT_STREQ(exception.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(exception.getFile(), "ui/Alert");
        EXPECT_EQ(exception.getLine(), 28);
    }
    EXPECT_STREQ(alert.GetButtonImage().getText(), "D-Cancel.bmp");

    const char* backgrounds[] = {"D-xsmall.bmp", "D-Small.bmp", "D-Large.bmp"};
    for (int size = 0; size < 3; ++size) {
        // A null icon name is accepted here just like the empty one above.
        alert.SetContents("x", nullptr, 0, size);
        alert.SetBackground();
        EXPECT_STREQ(alert.GetBackgroundImage().getText(), backgrounds[size]);
    }
}

// The expected geometry of the three elements for one alert size.
struct LayoutCase {
    int size;
    int iconX, iconY, buttonX, buttonY, textX, textY, textW, textH;
};

TEST(UIAlert, BuildsIconButtonAndTextBySize)
{
    // Size 3 has no layout of its own: the three elements are still made, but their positions and
    // the text size stay 0.
    const LayoutCase cases[] = {
        {0, 64, 8, 202, 212, 68, 103, 374, 66},
        {1, 61, 10, 202, 292, 68, 103, 374, 145},
        {2, 121, 12, 262, 388, 46, 88, 545, 264},
        {3, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.size);
        CUIAlert alert;
        alert.SetContents("Some text", "D-Icon.bmp", 0, c.size);
        CUIGroup group('lert', 'dlog', 1);
        EXPECT_TRUE(alert.BuildGroup(group));
        const auto& elements = group.GetElements();
        // This has to be an ASSERT, because the lines below index the first three elements.
        ASSERT_EQ(elements.size(), 3u);
        const SUIElement& icon = elements[0];
        EXPECT_EQ(icon.type, 'abtn');
        EXPECT_EQ(icon.id, 4);
        EXPECT_EQ(icon.group, 'lert');
        EXPECT_STREQ(icon.image.getText(), "D-Icon.bmp");
        EXPECT_EQ(icon.x, c.iconX);
        EXPECT_EQ(icon.y, c.iconY);
        EXPECT_EQ(icon.width, -1);
        EXPECT_EQ(icon.flag2, 0);
        const int32_t animation[6] = {0, 0, 0, 3, 1, 300};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(icon.animation[i], animation[i]);
        const SUIElement& button = elements[1];
        EXPECT_EQ(button.type, 'sbtn');
        EXPECT_EQ(button.id, 3);
        EXPECT_STREQ(button.image.getText(), "D-OK.bmp");
        EXPECT_EQ(button.x, c.buttonX);
        EXPECT_EQ(button.y, c.buttonY);
        EXPECT_EQ(button.width, -1);
        EXPECT_EQ(button.height, -1);
        EXPECT_EQ(button.flag1, 1);
        EXPECT_EQ(button.flag2, 1);
        const SUIElement& text = elements[2];
        EXPECT_EQ(text.type, 'stat');
        EXPECT_EQ(text.id, 5);
        EXPECT_EQ(text.style, 'dstt');
        EXPECT_STREQ(text.image.getText(), "Some text");
        EXPECT_EQ(text.x, c.textX);
        EXPECT_EQ(text.y, c.textY);
        EXPECT_EQ(text.width, c.textW);
        EXPECT_EQ(text.height, c.textH);
        EXPECT_EQ(text.flag2, 0);
    }
}

TEST(UIAlert, UsesTheLayoutFileWhenTheLibraryHasIt)
{
    // Static, so that the hook lambdas can reach it without a capture. It outlives a single run of
    // the test, hence the clear.
    static std::vector<std::string> asked;
    asked.clear();
    gUILibraryHooks.loadLayout = [](CUIGroup&, const char* file) {
        asked.push_back(std::string("load ") + file);
        return true;
    };
    gUILibraryHooks.finishLayout = [](CUIGroup&, const char* file) { asked.push_back(std::string("finish ") + file); };
    CUIAlert alert;
    CUIGroup group('lert', 'dlog', 1);
    EXPECT_TRUE(alert.BuildGroup(group));
    EXPECT_TRUE(group.GetElements().empty());
    // When the loader reports failure, BuildGroup adds the three built-in elements instead. The
    // finish hook is not called then, so asked keeps a single finish entry.
    gUILibraryHooks.loadLayout = [](CUIGroup&, const char*) { return false; };
    EXPECT_TRUE(alert.BuildGroup(group));
    EXPECT_EQ(group.GetElements().size(), 3u);
    gUILibraryHooks = SUILibraryHooks();
    EXPECT_EQ(asked, (std::vector<std::string>{"load Alert.UIE", "finish Alert.UIE"}));
}

TEST(UIAlert, ShowAlertWithoutTheLibraryUsesAMessageBox)
{
    platform::headlessMessageBoxes().clear();
    // The headless boxes record each text for the checks below; echo is switched off for the
    // duration of the test.
    platform::headlessMessageBoxes().setEcho(false);
    showAlert("Something happened.");
    ASSERT_EQ(platform::headlessMessageBoxes().shown().size(), 1u);
    EXPECT_EQ(platform::headlessMessageBoxes().shown()[0].text, "Something happened.");
    platform::headlessMessageBoxes().clear();
    platform::headlessMessageBoxes().setEcho(true);
}

} // namespace
