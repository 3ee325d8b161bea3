// Bitmap buttons: press and release sounds, listener slots, placement from
// the window text and the state rows drawn into the frame. Hot zones: their
// rectangle from the window text, entering and leaving told to the parent
// and the listeners, and the help context of controls.
#include "shell/ui/bitmap_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_memory.h"
#include "support/temp_folder.h"

namespace {

// Copies the integer behind the pointer at once, because the sender's variable need not outlive
// the call. The value must therefore point to an int. Setting result to 0 makes this listener end
// the round.
struct Recorder : CAttachListener {
    int OnAttachedEvent(uint32_t tag, void* value) override
    {
        events.push_back({tag, *static_cast<int*>(value)});
        return result;
    }
    std::vector<std::pair<uint32_t, int>> events;
    int result = 1;
};

// Stores the value low byte first, as bitmap headers need. The string must already reach four
// bytes past the position, as nothing is grown here.
void put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A 2 x 8 24-bit image, bottom-up; the row of state s is blue s + 1.
std::string stackedImage()
{
    // 14 bytes of file header and 40 of info header, so the pixels start at 54. The positive
    // height of 8 is what makes the rows bottom-up.
    std::string bytes(54, '\0');
    bytes[0] = 'B', bytes[1] = 'M';
    put32(bytes, 10, 54);
    put32(bytes, 14, 40);
    put32(bytes, 18, 2);
    put32(bytes, 22, 8);
    bytes[26] = 1, bytes[28] = 24;
    for (int stored = 0; stored < 8; ++stored) {
        // Each state takes two pixel rows. Stored row 0 is the bottom one and gives 7 / 2 = 3, the
        // last state; stored row 7 gives state 0.
        const int state = (7 - stored) / 2;
        // Two pixels of three bytes, blue first, make 6 bytes; the two zeros pad the row to the
        // multiple of four that the format requires.
        const std::string row = {char(state + 1), 0, 0, char(state + 1), 0, 0, 0, 0};
        bytes += row;
    }
    return bytes;
}

TEST(Attachable, FiveSlots)
{
    CAttachable attachable;
    Recorder listeners[6];
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(attachable.Attach(&listeners[i]));
    EXPECT_FALSE(attachable.Attach(&listeners[5]));
    EXPECT_FALSE(attachable.Attach(nullptr));
    EXPECT_FALSE(attachable.Detach(&listeners[5]));
    EXPECT_FALSE(attachable.Detach(nullptr));
    // Detaching frees a slot, which the listener refused before can then take.
    EXPECT_TRUE(attachable.Detach(&listeners[2]));
    EXPECT_TRUE(attachable.Attach(&listeners[5]));

    // A zero result stops the telling.
    listeners[1].result = 0;
    int value = 4;
    // Listener 0 returns 1 and the round goes on; listener 1 returns 0, which becomes the overall
    // result, and listener 5 hears nothing. With no listeners at all the result is 1.
    EXPECT_EQ(attachable.NotifyAttached(kSoundTag, &value), 0);
    EXPECT_EQ(listeners[0].events.size(), 1u);
    EXPECT_EQ(listeners[1].events.size(), 1u);
    EXPECT_TRUE(listeners[5].events.empty());
    CAttachable empty;
    EXPECT_EQ(empty.NotifyAttached(kSoundTag, &value), 1);
}

TEST(SimpleButton, StateImages)
{
    // The bits may come together, and the order of precedence is selected, then focus, then
    // disabled.
    const struct {
        uint32_t itemState;
        int state;
    } cases[] = {{0, 0}, {kItemSelected | kItemFocus | kItemDisabled, 1}, {kItemFocus | kItemDisabled, 2},
                 {kItemDisabled, 3}};
    CUISimpleButton button;
    for (const auto& c : cases) {
        // Starting from a value no state uses shows that both outputs are really written.
        int state = -5, row = -5;
        button.GetStateImage(c.itemState, state, row);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(row, c.state);
    }
}

class SimpleButtonDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        // The image lies in the UI folder while the button is given the bare file name, so the
        // button itself has to look there.
        mFolder.write("UI/button.bmp", stackedImage());
        ASSERT_TRUE(mFrame.create(8, 8, 32));
        mFrame.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
        // The text must be set before SetupFromText, which takes the position from the part after
        // the hash.
        mButton.SetWindowText("Start#3,4");
        mButton.SetupFromText("button.bmp");
        mButton.Attach(&mRecorder);
    }
    // Four bytes a pixel, with blue in the lowest byte according to the masks set above; rows are
    // a pitch apart.
    int blueAt(int x, int y) const { return mFrame.pixels()[static_cast<size_t>(y) * mFrame.pitch() + 4 * x]; }

    test_support::TempFolder mFolder;
    // Declared after the folder because it needs its path, and so it is also left before the
    // folder is destroyed.
    test_support::CurrentFolder mInside{mFolder.path()};
    platform::FrameMemory mFrame;
    CUISimpleButton mButton;
    Recorder mRecorder;
};

TEST_F(SimpleButtonDrawing, PlacesAndDrawsTheStatesRow)
{
    // The corner 3,4 comes from the text and the size from the image: 2 wide, and 8 / 4 = 2 high,
    // one of the four states.
    EXPECT_EQ(mButton.GetRect(), (SButtonRect{3, 4, 5, 6}));
    const struct {
        uint32_t itemState;
        int blue;
    } cases[] = {{0, 1}, {kItemSelected, 2}, {kItemFocus, 3}, {kItemDisabled, 4}};
    // The first two points are opposite corners of the button; the other two lie just outside it
    // and must stay untouched.
    for (const auto& c : cases) {
        mButton.DrawItem(c.itemState, &mFrame);
        EXPECT_EQ(blueAt(3, 4), c.blue);
        EXPECT_EQ(blueAt(4, 5), c.blue);
        EXPECT_EQ(blueAt(5, 6), 0);
        EXPECT_EQ(blueAt(2, 4), 0);
    }
}

TEST_F(SimpleButtonDrawing, SoundsOnPressAndRelease)
{
    mButton.DrawItem(kItemFocus, &mFrame);
    mButton.DrawItem(0, &mFrame);
    EXPECT_TRUE(mRecorder.events.empty());
    // Only a change of the selected state makes a sound: 1 on the press, nothing on the redraw, 0
    // on the release to focus. The second press gives 1 again, but going from pressed to disabled
    // sends no release.
    mButton.DrawItem(kItemSelected | kItemFocus, &mFrame);
    mButton.DrawItem(kItemSelected | kItemFocus, &mFrame);
    mButton.DrawItem(kItemFocus, &mFrame);
    mButton.DrawItem(kItemSelected, &mFrame);
    mButton.DrawItem(kItemDisabled, &mFrame);
    const std::vector<std::pair<uint32_t, int>> expected = {{kSoundTag, 1}, {kSoundTag, 0}, {kSoundTag, 1}};
    EXPECT_EQ(mRecorder.events, expected);
}

TEST(SimpleButton, TextWithoutHashKeepsThePlace)
{
    CUISimpleButton button;
    button.SetRect({7, 9, 20, 30});
    button.SetWindowText("OK");
    button.SetupFromText("missing.bmp");
    // The top left corner is kept, and without an image the size is zero, so the right and bottom
    // edges fall back onto it.
    EXPECT_EQ(button.GetRect(), (SButtonRect{7, 9, 7, 9}));
    button.DrawItem(kItemSelected, nullptr);  // no image, nothing drawn
    int32_t values[4];
    EXPECT_TRUE(parsePlacementText("zone#1,2,3,4", values, 4));
    EXPECT_EQ(values[3], 4);
    // Fewer numbers than asked for is a failure.
    EXPECT_FALSE(parsePlacementText("#1,2", values, 4));
}

TEST(MouseMove, RectangleFromTheWindowText)
{
    CUIMouseMove zone;
    // Place takes a width and height, so 1 + 30 and 2 + 40 give the far corner. The window text
    // names both corners directly instead.
    zone.Place(1, 2, 30, 40);
    EXPECT_EQ(zone.GetRect(), (SButtonRect{1, 2, 31, 42}));
    zone.SetWindowText("no place");
    zone.SetupFromText();
    EXPECT_EQ(zone.GetRect(), (SButtonRect{1, 2, 31, 42}));
    zone.SetWindowText("map#10,20,50,25");
    zone.SetupFromText();
    EXPECT_EQ(zone.GetRect(), (SButtonRect{10, 20, 50, 25}));
}

struct ZoneEvents {
    std::vector<int32_t> commands;
    Recorder sounds;
};

// The zone refers to events through both its parent function and its listener, so events must be
// alive for as long as the zone can report.
void wire(CUIMouseMove& zone, int32_t id, const SButtonRect& rect, ZoneEvents& events)
{
    zone.SetControlId(id);
    zone.SetRect(rect);
    zone.SetParent([&events](int32_t command) { events.commands.push_back(command); });
    zone.Attach(&events.sounds);
}

TEST(MouseMove, EnteringAndLeavingAreToldOnce)
{
    CUIMouseMove zone;
    ZoneEvents events;
    wire(zone, 40, {100, 100, 110, 105}, events);
    const struct {
        int32_t x, y;  // in the zone's client area
        bool inside;
        size_t commands;
        int sound;  // the last "snd " value
    } moves[] = {
        {-1, 0, false, 0, -1},   // outside from the start: nothing
        {0, 0, true, 1, 0},      // entered
        {9, 4, true, 1, 0},      // still inside
        {10, 4, false, 2, 1},    // right edge is outside: left
        {3, 5, false, 2, 1},     // bottom edge too
        {3, 4, true, 3, 0},
    };
    for (const auto& move : moves) {
        zone.OnMouseMove(move.x, move.y);
        EXPECT_EQ(zone.IsInside(), move.inside) << move.x << "," << move.y;
        EXPECT_EQ(events.commands.size(), move.commands) << move.x << "," << move.y;
        if (move.sound >= 0) {
            ASSERT_FALSE(events.sounds.events.empty());
            EXPECT_EQ(events.sounds.events.back(), (std::pair<uint32_t, int>{kSoundTag, move.sound}));
        }
    }
    // Entering and leaving send the same command, the control's id, so the parent cannot tell them
    // apart by it.
    EXPECT_EQ(events.commands, (std::vector<int32_t>{40, 40, 40}));
    EXPECT_EQ(gLastMouseMoveZone, &zone);
}

TEST(MouseMove, AZoneLeftForAnotherReportsAgainOnReturn)
{
    ZoneEvents eventsA, eventsB;
    {
        CUIMouseMove a, b;
        wire(a, 1, {0, 0, 10, 10}, eventsA);
        wire(b, 2, {20, 0, 30, 10}, eventsB);
        // The cursor goes from a to b: a never hears that it was left.
        a.OnMouseMove(5, 5);
        b.OnMouseMove(5, 5);
        // Moves reach only the zone under the cursor, so a still believes it is inside. The global
        // last zone is what shows it otherwise.
        EXPECT_TRUE(a.IsInside());
        EXPECT_EQ(gLastMouseMoveZone, &b);
        // Back on a: it forgets its stale flag and reports the entry again.
        a.OnMouseMove(5, 5);
        EXPECT_EQ(eventsA.commands, (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(eventsB.commands, (std::vector<int32_t>{2}));
        EXPECT_EQ(gLastMouseMoveZone, &a);
    }
    // Destroying the last zone clears the global pointer, which would otherwise be left pointing
    // at a dead object.
    EXPECT_EQ(gLastMouseMoveZone, nullptr);
}

TEST(ContextHelp, TheControlsIdOrTheGeneralTopic)
{
    CUISimpleButton button;
    CUIMouseMove zone;
    zone.SetControlId(77);
    CUISimpleButton view;
    view.SetControlId(0xE900);
    // 9999 is the general topic. It is given for no control, for an id of 0, for 0xE900, and for a
    // zone that is itself the dialog; otherwise the control's own id is used.
    const struct {
        const CButton* control;
        int32_t buttonId;
        bool zoneIsDialog;
        int32_t expected;
    } cases[] = {
        {&button, 1120, true, 1120}, {&button, 0, true, 9999},  {&view, 0xE900, true, 9999},
        {&zone, 77, true, 9999},     {&zone, 77, false, 77},    {nullptr, 0, false, 9999},
    };
    for (const auto& c : cases) {
        // Only the button takes its id from the row. The zone and the view keep theirs, and for
        // them the column merely labels a failure.
        if (c.control == &button) button.SetControlId(c.buttonId);
        EXPECT_EQ(contextHelpId(c.control, c.zoneIsDialog), c.expected) << c.buttonId;
    }
}

}  // namespace
