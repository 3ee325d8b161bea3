// The cockpit manager, the cockpit window and the sample aircraft's cockpit:
// the brightness of the ambient light, switching panels, the 'ckmg' entries
// of a vehicle file and their round trips, letting go of every panel, the
// mini panel in its window, and a gauge's capture of the mouse as the
// situation holds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_hooks.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/panels/cockpit_window.h"
#include "foundation/streams/memory_stream.h"
#include "panel_fixture.h"
#include "sample_aircraft.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/cockpit_camera.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::gGaugeEvents;
using cockpit_test::PanelTest;

// Returns the bytes up to the stream's position and not the whole 65536-byte buffer, so two
// writings compare equal exactly when their written parts do. The string is built from pointer and
// length because a binary stream may hold zero bytes, which would end a C string early.
std::string writeStream(CStreamableObject& object, int32_t mode)
{
    CMemoryStream stream(1 << 16, STag('sveh'), true, mode);
    object.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// Takes the bytes by value because the stream is given a writable pointer into them; the copy
// lives until the read is over. The mode has to be the one the bytes were written in.
void readStream(CStreamableObject& object, std::string bytes, int32_t mode)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('sveh'), true, mode);
    object.ReadObject(stream, true);
}

// The panels of a manager as "id=file;".
std::string panelsOf(const CCockpitManager& manager)
{
    std::string text;
    // Follows the manager's index order, so a comparison with this text checks the order of the
    // entries as well as their identifiers and file names.
    for (int32_t i = 0; i < manager.GetCount(); ++i)
        text += std::string(manager.GetPanel(i)->GetId().getText()) + "=" +
            manager.GetPanel(i)->GetFileName().getText() + ";";
    return text;
}

// With the cockpit's hooks as the program installs them, put back after.
class CockpitManagerTest : public PanelTest {
protected:
    // The hooks are overwritten here, after the members below have been constructed: GoogleTest
    // builds the fixture object before it calls SetUp. The screen comes last and gives the tests
    // 640 x 480 unless they choose another.
    void SetUp() override
    {
        PanelTest::SetUp();
        installCockpitHooks();
        registerCameraTypes();
        screen(640, 480);
    }

    // These members are destroyed with the fixture, after the test body and TearDown, so the hooks
    // stay in force as long as a test can still reach them. A new global that installCockpitHooks
    // changes needs a member here too, or it leaks into the next test.
    test_support::RestoredValue<SVehicleEquipmentHooks> mEquipment{ gVehicleEquipmentHooks };
    test_support::RestoredValue<SCockpitManagerHooks> mCameraHooks{ gCockpitManagerHooks };
    test_support::RestoredValue<SSituationHooks> mSituationHooks{ gSituationHooks };
    test_support::RestoredValue<SWindowClassHooks> mWindowClasses{ gWindowClassHooks };
    test_support::RestoredValue<CWorldObject*> mListener{ gListenerObject };
};

TEST_F(CockpitManagerTest, TheAmbientLightSetsTheBaseBrightnessByWholeHundredths)
{
    CCockpitManager manager;
    CCockpit* panel = manager.Add("main.pnl", STag('main'));
    const struct {
        float level;
        // The base runs in a straight line from 0.2 in the dark to 1 in full light: a level of
        // 0.25 gives 0.2 + 0.8 x 0.25 = 0.4.
        float base;
    } levels[] = { { 0.0f, 0.2f }, { 0.5f, 0.6f }, { 1.0f, 1.0f }, { 0.25f, 0.4f } };
    for (const auto& c : levels) {
        manager.SetBrightnessSetting(c.level);
        EXPECT_NEAR(panel->GetBaseBrightness(), c.base, 1e-6) << c.level;
    }

    // Each frame follows the situation's ambient light, but only a change
    // of its hundredths.
    const struct {
        float ambient;
        // The frames run in order on one manager. 0.504 and 0.509 both lie in hundredth 50, so the
        // second leaves the setting at 0.504; 0.511 enters hundredth 51 and is taken over whole,
        // not rounded to 0.51.
        float setting;
    } frames[] = { { 0.504f, 0.504f }, { 0.509f, 0.504f }, { 0.511f, 0.511f }, { 0.519f, 0.511f }, { 0.0f, 0.0f } };
    for (const auto& c : frames) {
        mSituation->SetAmbientLevel(c.ambient);
        manager.Draw(1);
        EXPECT_FLOAT_EQ(manager.GetBrightnessSetting(), c.setting) << c.ambient;
        // The base must match the setting that was kept, not the ambient level of the frame. At
        // 0.509 it therefore still belongs to 0.504.
        EXPECT_NEAR(panel->GetBaseBrightness(), CCockpitManager::BaseBrightnessFor(c.setting), 1e-6) << c.ambient;
    }
}

TEST_F(CockpitManagerTest, SelectingSwitchesOnceAndTheFirstEntryShowsFirst)
{
    writePanel("main.PNL", gauge("mg", 0, 0, 10, 10));
    writePanel("left.PNL", gauge("lg", 0, 0, 10, 10));
    CCockpitManager manager;
    // Each entry is an identifier line followed by a file line, and the entries become panels in
    // that order.
    readStream(manager, "<bgno>\n<ckpt>\nmain\nmain.pnl\n<ckpt>\nleft\nleft.pnl\n<endo>\n", kTextStream);
    ASSERT_EQ(manager.GetCount(), 2);
    CCockpit* main = manager.FindCockpit(STag('main'));
    CCockpit* left = manager.FindCockpit(STag('left'));
    // Reading alone makes the first entry current; its panel becomes active with the Activate call
    // that follows.
    EXPECT_EQ(manager.GetCurrent(), main);
    manager.Activate(true);
    EXPECT_TRUE(main->IsActive());

    // The rows build on one another: each starts from the panel the row before left current. An
    // answer of 0 means the asked panel is the current one afterwards, 1 that the request was
    // refused and the current panel stayed.
    const struct {
        uint32_t id;
        bool locked;
        int answer;
        CCockpit* current;
    } cases[] = {
        { 'main', false, 0, main },  // the current one: nothing changes
        { 'none', false, 1, main },  // no such panel
        { 'left', true, 1, main },   // locked
        { 'left', false, 0, left },
        { 'left', false, 0, left },
        { 'main', false, 0, main },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(STag(c.id).getText());
        // Set anew in each row, so the lock of the third row does not also refuse the same request
        // in the fourth.
        manager.SetLock(c.locked);
        EXPECT_EQ(manager.SelectCockpit(STag(c.id), true), c.answer);
        EXPECT_EQ(manager.GetCurrent(), c.current);
        EXPECT_TRUE(c.current->IsActive());
        // Exactly one of the two panels may be active. A switch that activated the new panel
        // without deactivating the old one would fail here.
        EXPECT_EQ((c.current == main ? left : main)->IsActive(), false);
    }
    // The last real change went from left to main, so left is the one remembered.
    EXPECT_EQ(manager.GetPrevious(), left);
}

TEST_F(CockpitManagerTest, EntriesKeepTheirWholeBaseNameAndUnsafeNamesMakeNoPanel)
{
    // A hundred characters, so that a name cut to a short fixed length on its way through the
    // stream would show.
    const std::string longName(100, 'p');
    // A name is read with or without its extension and written without it. A path that climbs out
    // with "..", one that starts at the root and an empty name each make no panel and leave one
    // report.
    const struct {
        std::string read;
        std::string written;  // empty: no panel
    } cases[] = {
        { "main.pnl", "main" },
        { "main", "main" },
        { longName + ".pnl", longName },
        { "cockpit\\side.pnl", "cockpit\\side" },
        { "..\\outside.pnl", "" },
        { "/etc/passwd", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        // The fixture gathers the reports, so they are emptied for each row to count its own.
        reports_.clear();
        CCockpitManager manager;
        readStream(manager, "<bgno>\n<ckpt>\nmain\n" + c.read + "\n<endo>\n", kTextStream);
        if (c.written.empty()) {
            EXPECT_EQ(manager.GetCount(), 0);
            EXPECT_EQ(reports_.size(), 1u);
            continue;
        }
        ASSERT_EQ(manager.GetCount(), 1);
        EXPECT_TRUE(reports_.empty());
        const std::string text = writeStream(manager, kTextStream);
        EXPECT_NE(text.find("---- cockpit entry ----"), std::string::npos);
        // The tab before and the line end after the name make this a match of the whole line. A
        // name that kept its extension or lost its tail would not be found.
        EXPECT_NE(text.find("\t" + c.written + "\n"), std::string::npos) << text;
        CCockpitManager again;
        readStream(again, text, kTextStream);
        // The second manager knows the name as written: "main.pnl" was read, "main" was written,
        // and "main" is what it holds now.
        EXPECT_EQ(panelsOf(again), "main=" + c.written + ";");
    }
}

TEST_F(CockpitManagerTest, AVehiclesCockpitGoesThroughItsFileAndItsCopies)
{
    // The inner pair of <bgno> and <endo> encloses the cockpit manager's entries and the outer
    // pair the vehicle's object, so the first <endo> ends the manager and the second the vehicle.
    const std::string file = "<bgno>\n<ckmg>\n<bgno>\n<ckpt>\nmain\nmain.pnl\n<ckpt>\nleft\nleft.pnl\n<endo>\n<endo>\n";
    // Both modes start from the same text, because the vehicle is first read as text and then
    // written in the mode under test.
    for (int32_t mode : { kTextStream, kBinaryStream }) {
        SCOPED_TRACE(mode);
        CVehicle vehicle;
        readStream(vehicle, file, kTextStream);
        auto* cockpit = static_cast<CCockpitManager*>(vehicle.GetCockpitManager());
        ASSERT_NE(cockpit, nullptr);
        EXPECT_EQ(cockpit->GetOwner(), &vehicle);
        const std::string written = writeStream(vehicle, mode);
        CVehicle reread;
        readStream(reread, written, mode);
        auto* again = static_cast<CCockpitManager*>(reread.GetCockpitManager());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(panelsOf(*again), "main=main;left=left;");
        // Writing the reread vehicle has to give the same bytes. The extensions were dropped in
        // the first writing, so nothing is left to change in the second.
        EXPECT_EQ(writeStream(reread, mode), written);
    }

    CVehicle vehicle;
    readStream(vehicle, file, kTextStream);
    CVehicle copy;
    // Assignment must give the copy a manager and panels of its own, with the copy as their owner.
    // Shared panels or the old owner would tie the copy to the lifetime of the vehicle it came
    // from.
    copy = vehicle;
    auto* mine = static_cast<CCockpitManager*>(vehicle.GetCockpitManager());
    auto* theirs = static_cast<CCockpitManager*>(copy.GetCockpitManager());
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(panelsOf(*theirs), panelsOf(*mine));
    EXPECT_EQ(theirs->GetOwner(), &copy);
    for (int32_t i = 0; i < theirs->GetCount(); ++i) {
        EXPECT_EQ(theirs->GetPanel(i)->GetOwner(), &copy);
        EXPECT_NE(theirs->GetPanel(i), mine->GetPanel(i));
    }

    // A manager without a panel is no cockpit.
    CVehicle bare;
    readStream(bare, "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<endo>\n", kTextStream);
    EXPECT_EQ(bare.GetCockpitManager(), nullptr);

    // Entries loose in the vehicle's object are its cockpit's.
    CVehicle loose;
    // Nothing has been written here, so the file names still carry the extension they were read
    // with, unlike those of the round trip above.
    readStream(loose, "<bgno>\n<ckpt>\nmain\nmain.pnl\n<ckpt>\nleft\nleft.pnl\n<endo>\n", kTextStream);
    ASSERT_NE(loose.GetCockpitManager(), nullptr);
    EXPECT_EQ(panelsOf(*static_cast<CCockpitManager*>(loose.GetCockpitManager())), "main=main.pnl;left=left.pnl;");
}

// The cockpit camera and the vehicle hold the manager as their opaque item.
TEST_F(CockpitManagerTest, TheCameraAndTheVehicleReachTheCurrentPanelThroughTheirHooks)
{
    // The pictures are loaded at 32 bits, where their indices stay unmapped.
    screen(640, 480, 32);
    writePicture("wide.pbm", 1024, 480, [](int32_t, int32_t y) { return static_cast<uint8_t>(y < 280 ? 0 : 7); });
    // This panel has a home for 480 rows at scroll x 100, the position the first step expects.
    writePanel("main.PNL", "<panl>\nwide.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n1024\n280\n<home>\n480\n100\n0\n");
    writePanel("left.PNL", "<panl>\nwide.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n1024\n280\n");
    CCockpitManager manager;
    readStream(manager, "<bgno>\n<ckpt>\nmain\nmain.pnl\n<ckpt>\nleft\nleft.pnl\n<endo>\n", kTextStream);
    // The address is taken through the CEquipment reference because a void pointer is not adjusted
    // when it is cast back. The address of the whole manager need not be that of its CEquipment
    // part.
    CEquipment& item = manager;
    void* opaque = &item;
    const SCockpitManagerHooks& camera = gCockpitManagerHooks;
    camera.activate(opaque, 1);
    EXPECT_TRUE(manager.IsActive());

    // Scroll x runs from 0 to 1024 - 640 = 384; the eye moves across the
    // cockpit with it.
    const struct {
        const char* step;
        int32_t x;
        // The scroll as a fraction from -1 to 1: half the range is 384 / 2 = 192, so scroll 100
        // gives 100 / 192 - 1, about -0.48, and 192 gives 0.
        double lateral;
    } steps[] = {
        { "home", 100, 100.0 / 192.0 - 1.0 },
        { "scroll 50", 150, 150.0 / 192.0 - 1.0 },
        { "scroll 1000", 384, 1.0 },
        { "scroll to 192", 192, 0.0 },
        { "scroll to 0", 0, -1.0 },
        { "go home", 100, 100.0 / 192.0 - 1.0 },
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.step);
        const std::string step = c.step;
        // The first row matches none of these names and so checks where activation alone put the
        // panel. The later rows go on from the scroll before them: 100 + 50 = 150, and 150 + 1000
        // stops at 384.
        if (step == "scroll 50") camera.scroll(opaque, 50, 0);
        if (step == "scroll 1000") camera.scroll(opaque, 1000, 0);
        if (step == "scroll to 192") camera.scrollTo(opaque, 192, 0);
        if (step == "scroll to 0") camera.scrollTo(opaque, 0, 0);
        if (step == "go home") camera.goHome(opaque);
        // Starting at -1, which no row expects, shows a hook that leaves its results unset.
        int32_t x = -1, y = -1;
        camera.getScroll(opaque, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, 0);
        EXPECT_NEAR(camera.lateralValue(opaque), c.lateral, 1e-9);
    }

    camera.selectCockpit(opaque, STag('left'), 1);
    EXPECT_EQ(manager.GetCurrent(), manager.FindCockpit(STag('left')));
    const SCockpitEntry& vehicle = gVehicleEquipmentHooks.cockpit;
    // The vehicle's table works on the same manager but takes it as a reference, and its camera
    // view takes the bare identifier where the camera's hook takes an STag.
    vehicle.cameraView(item, 'main');
    EXPECT_EQ(manager.GetCurrent(), manager.FindCockpit(STag('main')));
    EXPECT_TRUE(vehicle.hasCockpits(item));
    EXPECT_FALSE(vehicle.holdsNothing(item));

    // The cockpit key hides and shows every panel; the panel-mode key
    // flips the IFR panels.
    test_support::RestoredValue<int32_t> display{ gCockpitDisplay };
    gCockpitDisplay = 0;
    // The display setting takes effect through refresh. The left panel is not current at this
    // point, so its being hidden shows that the call reaches beyond the current panel.
    vehicle.refresh(item);
    EXPECT_FALSE(manager.IsShown());
    EXPECT_FALSE(manager.FindCockpit(STag('left'))->IsShown());
    gCockpitDisplay = 1;
    vehicle.refresh(item);
    EXPECT_TRUE(manager.IsShown());
    // Kept because the setting may start either way; the test asks for a flip and not for a
    // certain value.
    const int32_t ifr = useIFRPanels;
    vehicle.switchPanelMode(item);
    EXPECT_EQ(useIFRPanels, ifr ? 0 : 1);
    // After the change of mode the current panel must be loaded, not left empty until some later
    // frame.
    EXPECT_TRUE(manager.GetCurrent()->IsLoaded());

    camera.activate(opaque, 0);
    EXPECT_FALSE(manager.IsActive());
}

TEST_F(CockpitManagerTest, LettingGoOfEveryPanelLeavesTheNextActivationToLoadAgain)
{
    writePanel("main.PNL", gauge("mg", 0, 0, 10, 10));
    CCockpitManager manager;
    CCockpit* panel = manager.Add("main.pnl", STag('main'));
    manager.Activate(true);
    ASSERT_TRUE(panel->IsLoaded());
    // Goes further than making the panels inactive: their gauges are let go as well, so the
    // activation after it has to read the file again.
    manager.DeactivateAll();
    EXPECT_FALSE(manager.IsActive());
    EXPECT_FALSE(panel->IsActive());
    EXPECT_FALSE(panel->IsLoaded());
    manager.Activate(true);
    EXPECT_TRUE(manager.IsActive());
    EXPECT_TRUE(panel->IsLoaded());
    // One gauge and not two: loading again replaces the earlier set instead of adding to it.
    EXPECT_EQ(panel->GetGauges().size(), 1u);
}

TEST_F(CockpitManagerTest, AnUnknownGaugeIsToldOnceAndTheCockpitStaysShown)
{
    writePanel("main.PNL", gauge("mg", 0, 0, 10, 10) + "<gage>\nxxxx\n<bgno>\n<endo>\n");
    CCockpitManager manager;
    CCockpit* panel = manager.Add("main.pnl", STag('main'));
    // There is no call to Activate here, so drawing is what makes the manager active. Three frames
    // would give three reports if an unknown gauge left the panel unloaded and the file were read
    // again for each frame.
    for (int frame = 0; frame < 3; ++frame) manager.Draw(1);
    EXPECT_TRUE(manager.IsActive());
    EXPECT_TRUE(panel->IsLoaded());
    EXPECT_EQ(panel->GetGauges().size(), 1u);
    EXPECT_EQ(reports_.size(), 1u);
}

// A checklist's items show their panels and highlight their gauges; its
// end brings back the panel shown before its first item.
TEST_F(CockpitManagerTest, AChecklistShowsItsPanelsAndItsEndBringsBackTheFirstOnesPredecessor)
{
    writePanel("main.PNL", gauge("mgag", 0, 0, 10, 10));
    writePanel("left.PNL", gauge("lgag", 0, 0, 10, 10));
    writePanel("over.PNL", gauge("ogag", 0, 0, 10, 10));
    CCockpitManager manager;
    readStream(manager, "<bgno>\n<ckpt>\nmain\nmain.pnl\n<ckpt>\nleft\nleft.pnl\n<ckpt>\nover\nover.pnl\n<endo>\n",
        kTextStream);
    manager.Activate(true);
    CEquipment& item = manager;
    const SCockpitEntry& vehicle = gVehicleEquipmentHooks.cockpit;
    // Checked before the loop, since calling a hook that was never installed would end the whole
    // test program.
    ASSERT_NE(vehicle.checklistView, nullptr);
    // The rows are one sequence on one manager; what is 0 for an item and 1 for the end. The
    // hidden item starts no checklist, so the end after it is not taken. The first shown item
    // leaves main, and that is where the end returns, although left was shown in between. An
    // unknown gauge still switches the panel, while an unknown panel leaves the current one and
    // highlights nothing, even with a gauge identifier that exists there.
    const struct {
        const char* step;
        int32_t what;
        uint32_t panel, gauge;
        bool shown;
        bool taken;
        uint32_t current;
        bool highlight;
    } steps[] = {
        // Out of the cockpit view the item is taken but shows nothing.
        { "hidden item", 0, 'left', 'lgag', false, true, 'main', false },
        { "end without item", 1, 0, 0, true, false, 'main', false },
        { "first item", 0, 'left', 'lgag', true, true, 'left', true },
        { "unknown gauge", 0, 'over', 'none', true, true, 'over', false },
        { "unknown panel", 0, 'none', 'ogag', true, true, 'over', false },
        { "second item", 0, 'over', 'ogag', true, true, 'over', true },
        { "end", 1, 0, 0, true, true, 'main', false },
        { "second end", 1, 0, 0, true, false, 'main', false },
        // A camera message without a panel is a plain view identifier.
        { "plain view", 0, 0, 0, true, false, 'main', false },
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(vehicle.checklistView(item, c.what, STag(c.panel), STag(c.gauge), c.shown), c.taken);
        ASSERT_NE(manager.GetCurrent(), nullptr);
        EXPECT_EQ(manager.GetCurrent()->GetId(), STag(c.current));
        EXPECT_EQ(manager.GetCurrent()->IsHighlightActive(), c.highlight);
    }
    // The end of a checklist whose items stayed on one panel ends the
    // highlight there.
    EXPECT_TRUE(vehicle.checklistView(item, 0, STag('main'), STag('mgag'), true));
    EXPECT_TRUE(manager.GetCurrent()->IsHighlightActive());
    EXPECT_TRUE(vehicle.checklistView(item, 1, STag(), STag(), true));
    EXPECT_EQ(manager.GetCurrent()->GetId(), STag('main'));
    EXPECT_FALSE(manager.GetCurrent()->IsHighlightActive());
}

// The mini panel, 320 x 100 on a 640 x 480 screen, with a gauge at (10, 20).
class CockpitWindowTest : public CockpitManagerTest {
protected:
    void SetUp() override
    {
        CockpitManagerTest::SetUp();
        // Row y is filled with index 20 + y, so a pixel read back tells which row of the picture
        // it came from. The gauge draws in index 7, which no row uses.
        writePicture("minipanl.pbm", 320, 100, [](int32_t, int32_t y) { return static_cast<uint8_t>(20 + y); });
        writePanel("minipanl.pnl", "<panl>\nminipanl.pbm\n" + gauge("mini", 10, 20, 30, 30, 1, 7));
    }
};

TEST_F(CockpitWindowTest, TheMiniPanelLiesInTheWindowWhereverItGoes)
{
    // The picture loads unmapped (at 32 bits), and draws its own indices.
    screen(640, 480, 32);
    // The window loads its panel while it is constructed, so the screen's depth has to be set
    // before this line and changed back after it.
    CCockpitWindow window(nullptr);
    screen(640, 480);
    ASSERT_NE(window.GetPanel().GetPicture(), nullptr);
    EXPECT_EQ(window.width(), 320);
    EXPECT_EQ(window.height(), 100);
    CGauge* gauge = window.GetPanel().FindGauge(STag('mini'));
    ASSERT_NE(gauge, nullptr);
    const struct {
        const char* move;
        // A new window is centred at the foot of the screen: (640 - 320) / 2 = 160 and 480 - 100 =
        // 380. Clamping allows one row less, so a window put at 380 comes back to 379.
        int32_t x, y;
    } cases[] = { { "placed", 160, 380 }, { "moved", 170, 375 }, { "clamped", 170, 379 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        if (c.move == std::string("moved")) window.SetPosition(170, 375);
        if (c.move == std::string("clamped")) {
            window.SetPosition(170, 380);
            window.ClampGeometry();
        }
        EXPECT_EQ(window.GetX(), c.x);
        EXPECT_EQ(window.GetY(), c.y);
        int32_t scrollX = 0, scrollY = 0;
        window.GetPanel().GetScroll(scrollX, scrollY);
        // The panel follows the window through its scroll, and the two axes have opposite signs:
        // panel x is screen x plus scroll x, panel y is screen y minus scroll y.
        EXPECT_EQ(scrollX, -c.x);
        EXPECT_EQ(scrollY, c.y);
        clearScreen();
        window.DrawWindow();
        // The gauge's corner and the picture's first rows, at the window's.
        EXPECT_EQ(at(c.x + 10, c.y + 20), 7);
        // One pixel left of the gauge the picture shows through: its row 20 has index 40.
        EXPECT_EQ(at(c.x + 9, c.y + 20), 20 + 20);
        EXPECT_EQ(at(c.x + 100, c.y + 5), 20 + 5);
    }
}

TEST_F(CockpitWindowTest, OnlyAnActiveWindowPassesPressesInItsClientAreaToTheGauges)
{
    CCockpitWindow window(nullptr);
    CEventHandler* handler = nullptr;
    // The window is not active yet, so the press is neither answered nor passed on to the gauge
    // under it.
    EXPECT_EQ(window.OnMouseDown(175, 405, 1, handler), 0);
    EXPECT_EQ(cockpit_test::PanelTest::eventsOf("mini").find('d'), std::string::npos);
    window.SetActive(1);
    EXPECT_EQ(window.OnMouseDown(175, 405, 1, handler), 1);
    EXPECT_EQ(handler, static_cast<CEventHandler*>(window.GetPanel().FindGauge(STag('mini'))));
    ASSERT_FALSE(gGaugeEvents.empty());
    // In panel coordinates.
    EXPECT_EQ(gGaugeEvents.back(), (cockpit_test::SGaugeEvent{ 'd', "mini", 15, 25 }));
}

TEST_F(CockpitWindowTest, AVehiclesMiniPanelNameIsItsOwnUnlessItLeavesTheDataFolders)
{
    writePanel("other.pnl", "<panl>\nminipanl.pbm\n");
    // The usual mini panel exists throughout and has a gauge that other.pnl lacks, so finding no
    // such gauge shows that it was not read in place of the named one. A refused name and a
    // missing file both leave an empty window, but the refusal alone is reported.
    const struct {
        const char* mini;
        int32_t width;
        size_t reports;
    } cases[] = { { "other.pnl", 320, 0 }, { "..\\minipanl.pnl", 0, 1 }, { "missing.pnl", 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mini);
        reports_.clear();
        CVehicle vehicle;
        readStream(vehicle, std::string("<bgno>\n<mini>\n") + c.mini + "\n<endo>\n", kTextStream);
        CCockpitWindow window(&vehicle);
        EXPECT_EQ(window.width(), c.width);
        EXPECT_EQ(window.GetPanel().FindGauge(STag('mini')), nullptr);
        EXPECT_EQ(reports_.size(), c.reports);
    }
}

// The sample aircraft with a panel of one gauge that holds the mouse.
TEST_F(CockpitManagerTest, TheSampleAircraftsGaugeHoldsTheMouseUntilReleasedOrReloaded)
{
    // Written before the aircraft is placed, since placing it already activates its cockpit and
    // loads this panel. The last argument makes the gauge answer 1 to a press, and with it take
    // the mouse.
    writePanel("sample.pnl", gauge("held", 100, 300, 50, 50, 1));
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*mSituation);
    ASSERT_NE(airplane, nullptr);
    ASSERT_EQ(gUserObject, airplane);
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    ASSERT_NE(cockpit, nullptr);
    EXPECT_TRUE(cockpit->IsActive());
    CCockpit* panel = cockpit->GetCurrent();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsLoaded());
    CGauge* held = panel->FindGauge(STag('held'));
    ASSERT_NE(held, nullptr);

    CEventHandler* target = nullptr;
    // Dropped so that the string below holds just the press, the drag and the release, without
    // what the gauge received while loading.
    gGaugeEvents.clear();
    ASSERT_EQ(mSituation->OnMouseDown(120, 320, 1, target), 1);
    EXPECT_EQ(mSituation->GetCaptureObject(), static_cast<CEventHandler*>(held));
    mSituation->OnMouseDrag(121, 321, 1);
    mSituation->OnMouseUp(121, 321, 1);
    EXPECT_EQ(cockpit_test::PanelTest::eventsOf("held"), "dhr");
    EXPECT_EQ(mSituation->GetCaptureObject(), nullptr);

    // Reloading frees the gauge: the capture ends first, and the next poll
    // reaches nothing.
    ASSERT_EQ(mSituation->OnMouseDown(120, 320, 1, target), 1);
    cockpit->ReloadAll(true);
    EXPECT_EQ(mSituation->GetCaptureObject(), nullptr);
    // An answer of 0 shows that the drag found no holder. Had the capture survived the reload, it
    // would have gone to the freed gauge.
    EXPECT_EQ(mSituation->OnMouseDrag(121, 321, 1), 0);

    // No longer the user's: every panel lets go, and becoming the user's
    // again loads the current one.
    airplane->SetUserControlled(0);
    EXPECT_FALSE(cockpit->IsActive());
    EXPECT_FALSE(panel->IsActive());
    EXPECT_FALSE(panel->IsLoaded());
    cockpit->Activate(true);
    EXPECT_TRUE(panel->IsLoaded());
    // The gauge is looked up again because the pointer from before the reload no longer refers to
    // a living object.
    EXPECT_NE(panel->FindGauge(STag('held')), nullptr);
}

} // namespace
