// The GPS window: the face's keys and the codes they press, a click on the
// display reaching the receiver's cell, the finger over a key, and the
// window's life: the situation's GPS key opens and closes it, its going
// deletes nothing twice, and an aircraft removed takes its window along.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/avionics_fixture.h"
#include "gps/kln89_receiver_fakes.h"
#include "gps/radio/gps_install.h"
#include "gps/window/gps_window.h"
#include "scenery/objects/world_globals.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/sample_data.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/situation.h"
#include "sim/windows/window_classes.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

using gps_test::CountedChecks;
using gps_test::CRecordingReceiver;
using gps_test::SHeard;
using R = CKLN89GPSRadio;
using test_support::RestoredValue;

// A mouse that remembers the cursor it was given last.
class CCursorMouse : public CMouseInputDevice {
public:
    uint32_t GetDoubleClickTime() override { return 500; }
    void SetCursor(CMouseCursor* cursor) override
    {
        shown = cursor;
        CMouseInputDevice::SetCursor(cursor);
    }
    CMouseCursor* shown = nullptr;
};

// The sample data as the current folder (the face's pictures and the
// cursors), a screen, a situation, and an aircraft with a recording
// receiver in its radio manager, powered, in navigation on the SET page.
class GPSWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
        current = std::make_unique<test_support::CurrentFolder>(temp.path() / "data");
        gSituation = &situation;
        gMouseInputDevice = mouse;
        gWindowManagerHooks.situationTime = [this] { return clock; };
        installGps();
        aircraft.read(avionics_test::managerOf(""));
        ASSERT_NE(aircraft.manager(), nullptr);
        receiver = std::make_unique<CRecordingReceiver>(aircraft.vehicle.get());
        aircraft.manager()->AddRadio(receiver.get());
        receiver->start();
        receiver->setState(R::kStateNAV);
        showSET();
    }
    void TearDown() override
    {
        gCursorManager.DeleteCursors();
        current.reset();
    }

    void showSET()
    {
        receiver->setFocusPage(receiver->getPage(R::kPageSET));
        receiver->heard.clear();
    }
    // A press and, as the situation sends it, the release when the window
    // took the press.
    static void pressAndRelease(CGPSWindow& window, int32_t x, int32_t y, int32_t buttons)
    {
        CEventHandler* handler = nullptr;
        if (window.OnMouseDown(x, y, buttons, handler)) window.OnMouseUp(x, y, buttons);
    }
    // A click well after the last one.
    void click(CGPSWindow& window, int32_t x, int32_t y, int32_t buttons)
    {
        clock += 10000;
        pressAndRelease(window, x, y, buttons);
    }
    std::unique_ptr<CGPSWindow> makeWindow()
    {
        auto window = std::unique_ptr<CGPSWindow>(
            static_cast<CGPSWindow*>(createWindowOfClass(CGPSWindow::kWindowTag, aircraft.vehicle.get())));
        if (window) window->PlaceAt(0, 0);
        return window;
    }

    test_support::TempFolder temp;
    std::unique_ptr<test_support::CurrentFolder> current;
    test_support::MappedFrame frame { 800, 600, 32 };
    RestoredValue<CSituation*> savedSituation { gSituation };
    RestoredValue<CMouseInputDevice*> savedMouse { gMouseInputDevice };
    RestoredValue<CWorldObject*> savedUser { gUserObject };
    RestoredValue<SWindowClassHooks> savedClasses { gWindowClassHooks };
    RestoredValue<SWindowManagerHooks> savedManager { gWindowManagerHooks };
    CountedChecks checks;
    uint32_t clock = 0;
    CSituation situation;
    // The situation deletes the device when it ends.
    CCursorMouse* mouse = new CCursorMouse;
    avionics_test::AvionicsVehicle aircraft;
    std::unique_ptr<CRecordingReceiver> receiver;
};

TEST_F(GPSWindowTest, MadeForAnAircraftWithAReceiverOnly)
{
    auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetReceiver(), receiver.get());
    EXPECT_EQ(window->GetOwner(), aircraft.vehicle.get());
    int32_t x = 0, y = 0, width = 0, height = 0;
    window->GetRect(x, y, width, height);
    EXPECT_EQ(std::vector<int32_t>({ width, height }), std::vector<int32_t>({ 525, 163 }));
    EXPECT_EQ(window->GetMinWidth(), 525);
    EXPECT_EQ(window->GetMaxHeight(), 163);
    EXPECT_FALSE(window->IsResizable());
    EXPECT_EQ(window->GetFrameFlags() & (CFloatingWindow::kShowTitle | CFloatingWindow::kShowGrip |
                                         CFloatingWindow::kShowBorder), 0U);
    EXPECT_STREQ(window->GetWindowTag(), "gpwn");

    CVehicle bare;
    EXPECT_EQ(createWindowOfClass(CGPSWindow::kWindowTag, &bare), nullptr);
    EXPECT_EQ(createWindowOfClass(CGPSWindow::kWindowTag, nullptr), nullptr);
}

TEST_F(GPSWindowTest, KeysPressTheirCodes)
{
    auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    struct SCase {
        const char* name;
        int32_t x, y, buttons;
        int32_t shownAfter;
        std::vector<SHeard> heard;
        int32_t powerOn;
    };
    const std::vector<SHeard> none;
    const SCase cases[] = {
        { "knob, left button", 470, 110, 1, R::kPageSET, { { R::kPageSET, R::kButtonLeft } }, 1 },
        { "knob, right button", 470, 110, 2, R::kPageSET, { { R::kPageSET, R::kButtonRight } }, 1 },
        { "no-function key", 170, 140, 1, R::kPageSET, none, 1 },
        { "APT", 120, 115, 1, R::kPageAPT, { { R::kPageSET, 31 }, { R::kPageAPT, 30 } }, 1 },
        { "OTH", 400, 115, 2, R::kPageOTH, { { R::kPageSET, 31 }, { R::kPageOTH, 30 } }, 1 },
        { "CLR", 350, 140, 1, R::kPageSET, { { R::kPageSET, R::kButtonCLR } }, 1 },
        { "between the keys", 95, 60, 1, R::kPageSET, none, 1 },
        { "power", 70, 120, 1, R::kPageSET, none, 0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        showSET();
        click(*window, c.x, c.y, c.buttons);
        EXPECT_EQ(receiver->focusType(), c.shownAfter);
        EXPECT_EQ(receiver->heard, c.heard);
        EXPECT_EQ(receiver->getPowerOn(), c.powerOn);
    }
}

TEST_F(GPSWindowTest, DoubleClicksPressNothing)
{
    auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    struct SKey {
        const char* name;
        int32_t x, y;
    };
    for (const SKey& key : { SKey { "APT", 120, 115 }, SKey { "ENT", 395, 140 } }) {
        SCOPED_TRACE(key.name);
        // The first click of the pair is a click of its own; the second
        // comes at once and makes it a double click.
        click(*window, key.x, key.y, 1);
        showSET();
        pressAndRelease(*window, key.x, key.y, 1);
        EXPECT_EQ(receiver->focusType(), R::kPageSET);
        EXPECT_TRUE(receiver->heard.empty());
    }
}

TEST_F(GPSWindowTest, ClicksOnTheDisplayReachTheReceiversCells)
{
    auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    click(*window, 102 + 14 * 8 + 3, 24 + 18 + 3, 1);
    const auto* page = dynamic_cast<const gps_test::CRecordingPage*>(receiver->getPage(R::kPageSET));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(receiver->heard, (std::vector<SHeard> { { R::kPageSET, gps_test::kClickHeard } }));
    EXPECT_EQ(page->clickY / 18, 1);
    EXPECT_EQ(page->clickX / 14, 8);
}

TEST_F(GPSWindowTest, FingerOverAKey)
{
    auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    CMouseCursor* finger = gCursorManager.GetCursor("mpfinger.csr");
    ASSERT_NE(finger, nullptr);
    window->OnMouseMove(95, 60);
    EXPECT_FALSE(window->IsOverKey());
    EXPECT_NE(mouse->shown, finger);
    window->OnMouseMove(120, 115);
    EXPECT_TRUE(window->IsOverKey());
    EXPECT_EQ(mouse->shown, finger);
}

TEST_F(GPSWindowTest, GoneReceiverIgnoresTheMouse)
{
    auto window = makeWindow();
    ASSERT_NE(window, nullptr);
    // The aircraft's manager lists the receiver no more.
    aircraft.read(avionics_test::managerOf(""));
    click(*window, 120, 115, 1);
    EXPECT_EQ(receiver->focusType(), R::kPageSET);
    EXPECT_EQ(window->GetReceiver(), nullptr);
}

TEST_F(GPSWindowTest, TheGpsKeyOpensAndClosesTheWindow)
{
    gUserObject = aircraft.vehicle.get();
    situation.ToggleGPSWindow();
    ASSERT_EQ(situation.CountWindowsByTag(STag('gpwn')), 1);
    situation.ToggleGPSWindow();
    EXPECT_EQ(situation.CountWindowsByTag(STag('gpwn')), 0);
    // A window that goes while listed only leaves the list.
    situation.ToggleGPSWindow();
    CFloatingWindow* open = situation.FindWindowByTag(STag('gpwn'));
    ASSERT_NE(open, nullptr);
    delete open;
    EXPECT_FALSE(situation.HasWindow(open));
    EXPECT_EQ(situation.CountWindowsByTag(STag('gpwn')), 0);
}

TEST_F(GPSWindowTest, RemovingTheAircraftClosesItsWindow)
{
    gUserObject = aircraft.vehicle.get();
    situation.ToggleGPSWindow();
    ASSERT_EQ(situation.CountWindowsByTag(STag('gpwn')), 1);
    situation.RemoveWorldObject(aircraft.vehicle.get(), false);
    EXPECT_EQ(situation.CountWindowsByTag(STag('gpwn')), 0);
    // Another window stays.
    gUserObject = aircraft.vehicle.get();
    situation.ToggleGPSWindow();
    CVehicle other;
    situation.RemoveWorldObject(&other, false);
    EXPECT_EQ(situation.CountWindowsByTag(STag('gpwn')), 1);
    situation.ToggleGPSWindow();
}

} // namespace
