// What a vehicle asks of its equipment beyond the frame: the file lists of
// the three passes, the information pages, the model drawing, the hull
// handed to the suspension, the traffic's radio, and the calls that only
// pass through (bitmaps, control refresh, the sound system's global event).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/math/math_util.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/pipeline/pipeline.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/world_globals.h"
#include "rigid_body_fixture.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/situation.h"
#include "sim/wheels/suspension.h"
#include "sim/wheels/suspension_manager.h"
#include "sim_stream.h"
#include "vehicle_fakes.h"

namespace {

using vehicle_test::fake;
using vehicle_test::gCalls;
using vehicle_test::logCall;

// A vehicle that takes the model the test gives.
class ModelVehicle : public CVehicle {
public:
    // Gives the vehicle the model and sets the gestalt bit that says it has one. The pointer is
    // simply overwritten, so each test calls this at most once per vehicle, either directly or
    // through GiveHull.
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        SetGestalt(kGestaltHasModels);
    }
    // Writes the mode straight into the member, so a test can pick the page that DrawInfoText
    // shows without going through any user command.
    void SetDisplayMode(int32_t mode) { mInfoDisplayMode = mode; }
    // A model of one box of two feet, whose region makes a hull.
    void GiveHull()
    {
        auto* model = new body_test::BoxModel;
        // The corners are in 1/256 ft: from -256 to 256 is 512 units, and 512 / 256 gives the two
        // feet on each axis.
        const int32_t minimum[3] = {-256, -256, -256};
        const int32_t maximum[3] = {256, 256, 256};
        // The region's name has to stay "hull": kOneWheel names it for its wheel, and the hull
        // tests look up the surface by the same word.
        model->AddBox("hull", minimum, maximum);
        SetModel(model);
    }
    // A camera manager with one camera of the tag, current and active.
    void LookThrough(uint32_t tag)
    {
        // The vehicle may already hold a camera manager; it is deleted before the pointer is
        // replaced, and deleting null does nothing. The camera is added before Activate, so the
        // manager already has the tagged camera when it is switched on.
        delete mCameraManager;
        mCameraManager = new CCameraManager;
        mCameraManager->AddCamera(tag, 0, nullptr);
        mCameraManager->Activate(true);
    }
};

// Copies the texts in list order into plain strings, so that a whole pass can be compared with one
// expected vector, order included.
std::vector<std::string> names(StringList& files)
{
    std::vector<std::string> out;
    StringIter walk(&files);
    while (const VRKStr* name = walk.next()) out.emplace_back(name->getText());
    return out;
}

// One function serves every entry, because the fake item itself knows which equipment it is. The
// cockpit in pass 1 gives "cockpit.1", the engine in pass 3 gives "engine.3".
void listFiles(CEquipment& item, StringList& files, int pass)
{
    files.add(new VRKStr((std::string(vehicle_test::kItemNames[fake(item).which]) + "." + std::to_string(pass)).c_str()));
}

TEST(VehicleFiles, EachPassListsTheEquipmentInItsOrder)
{
    // Must come before any change to the hook table, since its constructor resets and refills that
    // table. It is also declared before the vehicle, so the vehicle is destroyed first, while the
    // fakes are still installed.
    vehicle_test::RecordingEquipment equipment;
    SVehicleEquipmentHooks& h = gVehicleEquipmentHooks;
    // The entries have different types, so they are cast to their common base to share one loop.
    // Fuel gets the function too, yet no expected list holds a fuel name: if a pass asked the fuel
    // entry, the comparison would fail.
    for (SEquipmentEntry* entry : {static_cast<SEquipmentEntry*>(&h.cockpit), static_cast<SEquipmentEntry*>(&h.engine),
             static_cast<SEquipmentEntry*>(&h.sound), static_cast<SEquipmentEntry*>(&h.lights),
             static_cast<SEquipmentEntry*>(&h.systems), static_cast<SEquipmentEntry*>(&h.fuel)})
        entry->addFiles = &listFiles;
    // Receives the panel's bare name, without the folder: "mini.pnl" is listed as "data\mini.pnl"
    // and, right after it, the hook adds "needed by mini.pnl".
    h.cockpit.panelFiles = [](const char* panel, StringList& files) {
        files.add(new VRKStr((std::string("needed by ") + panel).c_str()));
    };
    ModelVehicle vehicle;
    sim_test::readObject(vehicle,
        "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<fman>\n<bgno>\n<endo>\n<engm>\n<bgno>\n<endo>\n"
        "<elec>\nelec\n<bgno>\n<endo>\n<ltmn>\n<bgno>\n<endo>\n<sfxd>\nsfx1\nplane.sfx\n<mini>\nmini.pnl\n<endo>\n",
        kVehicleStream);
    // Each case pairs a pass with its full list. The sound file and the panel are named in the
    // first pass only, and so are the lights, although their hook would answer in all three.
    struct {
        void (CVehicle::*pass)(StringList&);
        std::vector<std::string> expected;
    } cases[] = {
        {&CVehicle::AddFiles,
            {"world\\plane.sfx", "data\\mini.pnl", "needed by mini.pnl", "cockpit.1", "engine.1", "sound.1",
                "lights.1", "systems.1"}},
        {&CVehicle::AddFilesPass2, {"cockpit.2", "engine.2", "sound.2", "systems.2"}},
        {&CVehicle::AddFilesPass3, {"cockpit.3", "engine.3", "sound.3", "systems.3"}},
    };
    for (const auto& c : cases) {
        // A new list for each pass, otherwise the names of the earlier passes would still be in
        // front of the expected ones.
        StringList files;
        (vehicle.*c.pass)(files);
        EXPECT_EQ(names(files), c.expected);
    }
}

TEST(VehicleFiles, WithoutASoundFileOrPanelOnlyTheEquipmentIsListed)
{
    vehicle_test::RecordingEquipment equipment;
    // Only the engine gets a file hook; the fakes leave addFiles unset for the rest. With no sound
    // file and no panel in the vehicle's text, neither a "world" nor a "data" path may appear.
    gVehicleEquipmentHooks.engine.addFiles = &listFiles;
    ModelVehicle vehicle;
    sim_test::readObject(vehicle, "<bgno>\n<engm>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    StringList files;
    vehicle.AddFiles(files);
    EXPECT_EQ(names(files), std::vector<std::string>{"engine.1"});
}

// Each page writer logs where it starts and moves one line down.
void page(CEquipment& item, int& x, int& y)
{
    logCall(item, ("text@" + std::to_string(x) + "," + std::to_string(y)).c_str());
    // The position is passed by reference, so the next writer starts below: the engine's text at y
    // 20 puts the ports at 20 + 12 = 32.
    y += 12;
}

// Three radios, each reduced to its station number. The address of a number is what the hooks hand
// out as the opaque radio pointer.
struct SRadioSet {
    int32_t stations[3] = {0, 0, 0};
};
// Kept outside the test because the hooks are lambdas without captures and can't reach the test's
// local variables.
SRadioSet gRadios;

TEST(VehiclePages, EachDisplayModeShowsItsPage)
{
    vehicle_test::RecordingEquipment equipment;
    SVehicleEquipmentHooks& h = gVehicleEquipmentHooks;
    h.engine.drawDebugText = &page;
    // The ports and the wheels write their own lines; the first of each is kept.
    const PrintTextDrawHook savedPrint = gPrintTextDraw;
    // Compares the whole line, so only the exact headings "Port" and "Suspension" are logged and
    // the other lines of those pages don't have to be spelled out in the expectations.
    gPrintTextDraw = [](int x, int y, const char* text) {
        const std::string line(text);
        if (line == "Port" || line == "Suspension") gCalls.push_back(line + "@" + std::to_string(x) + "," + std::to_string(y));
    };
    h.radio.radioAt = [](CEquipment&, int32_t index) -> void* {
        // Radios count from 1: index 1 is stations[0] and index 3 is stations[2]. Index 4 and
        // above give null, which tells the caller that there are no more radios.
        return index <= 3 ? &gRadios.stations[index - 1] : nullptr;
    };
    h.radio.listeningStation = [](void* radio) { return *static_cast<int32_t*>(radio); };
    h.radio.stationText = [](void* radio, int& x, int& y) {
        gCalls.push_back("station " + std::to_string(*static_cast<int32_t*>(radio)) + "@" + std::to_string(x) + "," +
            std::to_string(y));
        y += 12;
    };
    h.atc.drawText = [](int& x, int& y) {
        gCalls.push_back("atc@" + std::to_string(x) + "," + std::to_string(y));
    };
    // The second radio listens to station 0 and must be skipped without taking up a line. Station
    // 7 is written at y 20, station 9 follows at 32, and the controller's text comes at 44.
    gRadios = SRadioSet{{7, 0, 9}};
    ModelVehicle vehicle;
    sim_test::readObject(vehicle,
        "<bgno>\n<engm>\n<bgno>\n<endo>\n<psys>\n<bgno>\n<endo>\n<sspm>\n<bgno>\n<susp>\n0\n<bgno>\n<endo>\n<endo>\n"
        "<rdmn>\n<bgno>\n<endo>\n<endo>\n",
        kVehicleStream);
    // Indexed by display mode. Modes 0 and 4 expect an empty page, so values on both sides of the
    // three real pages are covered.
    const std::vector<std::string> pages[] = {
        {},
        {"engine.text@150,20", "Port@150,32"},
        {"Suspension@150,20"},
        {"station 7@200,20", "station 9@200,32", "atc@200,44"},
        {},
    };
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        gCalls.clear();
        vehicle.SetDisplayMode(mode);
        vehicle.DrawInfoText();
        EXPECT_EQ(gCalls, pages[mode]);
    }
    // RecordingEquipment restores only the vehicle's own hook tables, so the print hook has to be
    // put back by hand.
    gPrintTextDraw = savedPrint;
}

// A model whose drawing records the renderer's state at that moment.
class RecordingBoxModel : public body_test::BoxModel {
public:
    // The state has to be read here, inside the drawing: by the time DrawModel returns, the batch
    // is closed and the culling mode is back at 0.
    void Draw() override
    {
        ++draws;
        collecting = sortedPolygonsCollecting();
        culling = gCullingMode;
    }
    int draws = 0;
    bool collecting = false;
    // Neither case expects -1, so a model that was never drawn can't pass for one drawn with
    // culling 0 or 1.
    int32_t culling = -1;
};

TEST(VehicleDrawing, TheModelIsDrawnInASortedBatchWithoutItsChildren)
{
    // The two extents lie on either side of the limit: 32512 / 256 is exactly 127 ft and keeps
    // culling mode 0, while a single unit more switches to mode 1 for the drawing.
    struct {
        int32_t extent; // 1/256 ft
        int32_t culling;
    } cases[] = {{32512, 0}, {32513, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extent);
        // With the minimum at 0 the maximum alone is the extent. These bounds are static and
        // shared, which is why the maximum is set back to 0 after the loop.
        world_test::FakeModelManager::boxMinimum[0] = 0;
        world_test::FakeModelManager::boxMaximum[0] = c.extent;
        auto* model = new RecordingBoxModel;
        auto* childModel = new RecordingBoxModel;
        ModelVehicle vehicle;
        vehicle.SetModel(model);
        auto* child = new ModelVehicle;
        // The child has a model of its own that would count a draw, so the zero expected below
        // shows that DrawModel leaves children alone.
        child->SetModel(childModel);
        vehicle.AddChild(child);
        setReverseWinding(0);
        vehicle.DrawModel();
        EXPECT_EQ(model->draws, 1);
        EXPECT_TRUE(model->collecting);
        EXPECT_EQ(model->culling, c.culling);
        EXPECT_EQ(childModel->draws, 0);
        EXPECT_FALSE(sortedPolygonsCollecting());
        EXPECT_EQ(gCullingMode, 0);
    }
    world_test::FakeModelManager::boxMaximum[0] = 0;
    // Without a model nothing is drawn and no batch is left open.
    ModelVehicle bare;
    bare.DrawModel();
    EXPECT_FALSE(sortedPolygonsCollecting());
}

// The test framework makes a new fixture object for every test, so each hull test gets its own
// world, set up before the test body runs.
class VehicleHullTest : public ::testing::Test, protected body_test::WorldFixture { };

// One wheel riding on the bottom of the hull.
const char kOneWheel[] = "<bgno>\n<sspm>\n<bgno>\n<susp>\n0\n<bgno>\n<damn>\nhull\n<endo>\n<endo>\n<endo>\n";

TEST_F(VehicleHullTest, TheSuspensionTakesEachHullThatIsBuilt)
{
    vehicle_test::RecordingEquipment equipment;
    ModelVehicle vehicle;
    sim_test::readObject(vehicle, kOneWheel, kVehicleStream);
    ASSERT_NE(vehicle.GetSuspensionManager(), nullptr);
    const CSuspension& wheel = *vehicle.GetSuspensionManager()->GetUnit(1);
    vehicle.GiveHull();
    vehicle.SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, 100.0, 0.0)));
    vehicle.BuildBoundingSurfaces(1);
    ASSERT_NE(vehicle.GetBoundingSurfaces(), nullptr);
    const SVector down(0.0, -1.0, 0.0);
    // Checked first because two null pointers would compare equal below and hide a wheel that was
    // never attached.
    ASSERT_NE(wheel.surface, nullptr);
    EXPECT_EQ(wheel.surface, vehicle.GetBoundingSurfaces()->FindSurface("hull", down));
    // The simple level rebuilds the hull each frame while the gear is down,
    // and the wheel takes it again.
    vehicle.PreSimulateSimple();
    // The surfaces are fetched from the vehicle again instead of being kept from above, since the
    // rebuild may have replaced them and an old pointer would then be stale.
    ASSERT_NE(vehicle.GetBoundingSurfaces(), nullptr);
    EXPECT_EQ(wheel.surface, vehicle.GetBoundingSurfaces()->FindSurface("hull", down));
}

TEST_F(VehicleHullTest, WithoutAHullTheWheelsStayUnattached)
{
    vehicle_test::RecordingEquipment equipment;
    ModelVehicle noHull;
    sim_test::readObject(noHull, kOneWheel, kVehicleStream);
    noHull.BuildBoundingSurfaces(1);
    EXPECT_EQ(noHull.GetSuspensionManager()->GetUnit(1)->surface, nullptr);
    // The opposite case: a hull but no suspension. Building must not depend on there being wheels
    // to hand the hull to.
    ModelVehicle noWheels;
    noWheels.GiveHull();
    noWheels.BuildBoundingSurfaces(1);
    EXPECT_NE(noWheels.GetBoundingSurfaces(), nullptr);
}

// Plays the communication radio; only its address is compared, its value is not used.
int gComm = 0;

TEST(VehicleTraffic, TheTrafficKeepsARadioManagerWithTheCommunicationRadio)
{
    // The default cameras come from the factory, which this suite may be the first to use.
    registerCameraTypes();
    vehicle_test::RecordingEquipment equipment;
    SVehicleEquipmentHooks& h = gVehicleEquipmentHooks;
    static std::vector<uint32_t> asked;
    static std::vector<void*> registered;
    static std::vector<CEquipment*> registeredWith;
    static int managersMade = 0;
    static CEquipment* (*makeManager)(CVehicle&, STag) = nullptr;
    // The fake's own create function has to be saved before the hook is replaced. The counting
    // wrapper calls it through this pointer; taken afterwards, it would be the wrapper itself,
    // calling itself without end.
    makeManager = h.radio.create;
    h.radio.create = [](CVehicle& vehicle, STag type) {
        ++managersMade;
        return makeManager(vehicle, type);
    };
    h.systems.findSubsystemOfType = [](CEquipment&, uint32_t type) -> void* {
        asked.push_back(type);
        return &gComm;
    };
    h.radio.registerRadio = [](CEquipment& manager, void* radio) {
        registered.push_back(radio);
        registeredWith.push_back(&manager);
    };
    // RecordingEquipment doesn't cover the airplane hooks, so they are saved here and restored at
    // the end. In between, every object counts as an airplane.
    const SAirplaneHooks saved = gAirplaneHooks;
    gAirplaneHooks.isAirplane = [](const CWorldObject*) { return true; };
    vehicle_test::RecordingChecks checks;
    // The first vehicle has systems and a radio manager whose value is 3; the second has a manager
    // but no systems to supply a radio.
    struct {
        const char* file;
        bool radio;
        size_t registrations;
    } cases[] = {
        {"<bgno>\n<elec>\nelec\n<bgno>\n<endo>\n<rdmn>\n<bgno>\n<valu>\n3\n<endo>\n<endo>\n", true, 1},
        {"<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", false, 0},
    };
    for (const auto& c : cases) {
        asked.clear();
        registered.clear();
        registeredWith.clear();
        ModelVehicle vehicle;
        sim_test::readObject(vehicle, c.file, kVehicleStream);
        ASSERT_NE(vehicle.GetRadioManager(), nullptr);
        ASSERT_EQ(fake(*vehicle.GetRadioManager()).value, c.radio ? 3 : 0);
        const int liveBefore = vehicle_test::gLiveItems;
        // Reading the file already made a manager through the same hook, so the count starts again
        // here and covers only what CreateDefaultCameras makes.
        managersMade = 0;
        vehicle.CreateDefaultCameras();
        // The manager of the vehicle file is gone; with systems a fresh one
        // (the file's value not in it) takes its place, owned by the traffic.
        EXPECT_EQ(managersMade, c.radio ? 1 : 0);
        // With systems, one manager is deleted and one created, so the number of live items is
        // unchanged. Without them the old one goes and nothing replaces it, one item fewer.
        EXPECT_EQ(vehicle_test::gLiveItems, c.radio ? liveBefore : liveBefore - 1);
        ASSERT_EQ(vehicle.GetRadioManager() != nullptr, c.radio);
        if (vehicle.GetRadioManager()) {
            EXPECT_EQ(fake(*vehicle.GetRadioManager()).value, 0);
            EXPECT_EQ(fake(*vehicle.GetRadioManager()).owner, &vehicle);
        }
        // The systems' communication radio is registered with the kept manager.
        EXPECT_EQ(registered.size(), c.registrations);
        if (c.registrations) {
            EXPECT_EQ(registered[0], &gComm);
            EXPECT_EQ(registeredWith[0], vehicle.GetRadioManager());
            EXPECT_EQ(asked, std::vector<uint32_t>{'comm'});
        }
    }
    EXPECT_TRUE(checks.failed().empty());
    gAirplaneHooks = saved;
}

TEST(VehicleCockpit, TheUsersPanelIsDrawnAndTakesTheMouseOnlyThroughTheCockpitCamera)
{
    // The default cameras come from the factory, which this suite may be the first to use.
    registerCameraTypes();
    vehicle_test::RecordingEquipment equipment;
    SCockpitEntry& cockpit = gVehicleEquipmentHooks.cockpit;
    cockpit.draw2D = [](CEquipment& item, int flag) { logCall(item, ("draw2D " + std::to_string(flag)).c_str()); };
    cockpit.draw3D = [](CEquipment& item) { logCall(item, "draw3D"); };
    cockpit.mouse = [](CEquipment& item, int kind, int32_t x, int32_t y, int32_t buttons, CEventHandler*&) {
        logCall(item, ("mouse " + std::to_string(kind) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
            std::to_string(buttons)).c_str());
        return 1;
    };
    // The global is pointed at vehicles local to each pass of the loop, so it must be put back
    // before the test ends or it would be left dangling.
    CWorldObject* const savedCamera = gCameraObject;
    // The first row meets all three conditions for drawing; each later row breaks exactly one of
    // them: the camera, the user's vehicle, or the view.
    struct {
        uint32_t camera;
        bool user;
        bool viewed;
        bool shown;
    } cases[] = {
        {'cock', true, true, true},
        {'spot', true, true, false},
        {'cock', false, true, false},
        {'cock', true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << c.viewed);
        ModelVehicle vehicle;
        sim_test::readObject(vehicle, "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
        vehicle.LookThrough(c.camera);
        if (c.user) vehicle.SetGestalt(kGestaltUserVehicle);
        ModelVehicle other;
        gCameraObject = c.viewed ? static_cast<CWorldObject*>(&vehicle) : &other;
        gCalls.clear();
        CWorldObject& object = vehicle;
        object.DrawOverlay2D(1);
        object.DrawOverlay3D();
        CEventHandler* handler = nullptr;
        const int down = vehicle.OnMouseDown(10, 20, 1, handler);
        const int up = vehicle.OnMouseUp(10, 20, 1);
        std::vector<std::string> expected;
        if (c.shown) expected = {"cockpit.draw2D 1", "cockpit.draw3D"};
        // The mouse needs the user's vehicle and the cockpit camera, wherever
        // the view is.
        const bool mouse = c.user && c.camera == 'cock';
        if (mouse) {
            // A press reaches the hook as kind 0 and a release as kind 3, both with the position
            // and buttons unchanged.
            expected.push_back("cockpit.mouse 0 10,20 1");
            expected.push_back("cockpit.mouse 3 10,20 1");
        }
        EXPECT_EQ(gCalls, expected);
        EXPECT_EQ(down, mouse ? 1 : 0);
        EXPECT_EQ(up, mouse ? 1 : 0);
        // The fake hook leaves the capture alone, so an accepted press makes the vehicle itself
        // the handler. A press that is not taken leaves the handler null.
        EXPECT_EQ(handler, mouse ? static_cast<CEventHandler*>(&vehicle) : nullptr);
    }
    gCameraObject = savedCamera;
}

TEST(VehicleControls, TheEquipmentFollowsTheUsersControls)
{
    vehicle_test::RecordingEquipment equipment;
    SVehicleEquipmentHooks& h = gVehicleEquipmentHooks;
    h.cockpit.setActive = [](CEquipment& item, int on) { logCall(item, ("active " + std::to_string(on)).c_str()); };
    // The same function can serve cockpit, radio and sound, because logCall puts the item's own
    // name in front.
    h.radio.setActive = h.cockpit.setActive;
    h.sound.setActive = h.cockpit.setActive;
    h.engine.enableControls = [](CEquipment& item, int on) {
        logCall(item, ("enable " + std::to_string(on)).c_str());
    };
    h.engine.setControlsActive = [](CEquipment& item, int on) {
        logCall(item, ("controlsActive " + std::to_string(on)).c_str());
    };
    ModelVehicle vehicle;
    sim_test::readObject(vehicle,
        "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<engm>\n<bgno>\n<endo>\n<rdmn>\n<bgno>\n<endo>\n"
        "<sfxd>\nsfx1\nplane.sfx\n<endo>\n",
        kVehicleStream);
    ASSERT_NE(vehicle.GetSoundEffects(), nullptr);
    gCalls.clear();
    vehicle.SetUserControlled(1);
    const std::vector<std::string> taken = gCalls;
    gCalls.clear();
    vehicle.ActivateControls(0);
    const std::vector<std::string> slewing = gCalls;
    gCalls.clear();
    vehicle.SetUserControlled(0);
    const std::vector<std::string> left = gCalls;
    const std::vector<std::string> on = {"cockpit.active 1", "engine.enable 1", "radio.active 1", "sound.active 1"};
    const std::vector<std::string> off = {"cockpit.active 0", "engine.enable 0", "radio.active 0", "sound.active 0"};
    // Stops the test if fewer than four calls were logged, since begin() + 4 would then run past
    // the end. Only the first four are compared, so further calls may follow them.
    ASSERT_GE(taken.size(), on.size());
    EXPECT_EQ(std::vector<std::string>(taken.begin(), taken.begin() + 4), on);
    // Switching the controls off while the user keeps the vehicle reaches the engine alone, and by
    // setControlsActive, not by the enable call used when control is taken or left.
    EXPECT_EQ(slewing, std::vector<std::string>{"engine.controlsActive 0"});
    ASSERT_GE(left.size(), off.size());
    EXPECT_EQ(std::vector<std::string>(left.begin(), left.begin() + 4), off);
}

// A press a gauge captures makes the gauge the capture, so that the held
// polls and the release reach it and not the vehicle; and a vehicle that
// stops being the user's lets go of every panel.
TEST(VehicleCockpit, TheCaptureOfAPressIsTheGaugesAndLeavingDeactivatesEveryPanel)
{
    registerCameraTypes();
    vehicle_test::RecordingEquipment equipment;
    static CEventHandler gauge;
    static bool captures = false;
    SCockpitEntry& cockpit = gVehicleEquipmentHooks.cockpit;
    cockpit.mouse = [](CEquipment&, int kind, int32_t, int32_t, int32_t, CEventHandler*& capture) {
        // Only a press may hand over the capture, and only in the run that asks for it; in the
        // other run the vehicle is expected to become the handler.
        if (kind == 0 && captures) capture = &gauge;
        return 1;
    };
    for (bool gaugeCaptures : {true, false}) {
        captures = gaugeCaptures;
        ModelVehicle vehicle;
        sim_test::readObject(vehicle, "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
        vehicle.LookThrough('cock');
        vehicle.SetGestalt(kGestaltUserVehicle);
        CEventHandler* handler = nullptr;
        EXPECT_EQ(vehicle.OnMouseDown(10, 20, 1, handler), 1);
        EXPECT_EQ(handler, gaugeCaptures ? &gauge : static_cast<CEventHandler*>(&vehicle));
    }

    cockpit.deactivateAll = [](CEquipment& item) { logCall(item, "deactivateAll"); };
    // Both hooks are installed so the log can tell them apart: when deactivateAll exists, leaving
    // calls it and no "active 0". The controls test above leaves it unset and gets "cockpit.active
    // 0" instead.
    cockpit.setActive = [](CEquipment& item, int on) { logCall(item, ("active " + std::to_string(on)).c_str()); };
    // Taking control can change these globals, so they are kept here and restored once the inner
    // block has destroyed the vehicle.
    CWorldObject* const saved[] = {gUserObject, gCameraObject, gListenerObject};
    {
        ModelVehicle vehicle;
        sim_test::readObject(vehicle, "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
        vehicle.SetUserControlled(1);
        // Drops what taking control logged, such as the cockpit being set active, so only the
        // calls made on leaving remain.
        gCalls.clear();
        vehicle.SetUserControlled(0);
    }
    gUserObject = saved[0];
    gCameraObject = saved[1];
    gListenerObject = saved[2];
    std::vector<std::string> cockpitCalls;
    for (const std::string& call : gCalls)
        if (call.rfind("cockpit.", 0) == 0) cockpitCalls.push_back(call);
    EXPECT_EQ(cockpitCalls, std::vector<std::string>{"cockpit.deactivateAll"});
}

TEST(VehiclePassThrough, BitmapsControlsAndGlobalEventsReachTheirOwners)
{
    vehicle_test::RecordingEquipment equipment;
    gVehicleEquipmentHooks.cockpit.reloadBitmaps = [](CEquipment& item) { logCall(item, "reloadBitmaps"); };
    gVehicleEquipmentHooks.engine.refreshControls = [](CEquipment& item) { logCall(item, "refreshControls"); };
    // A vehicle without any equipment must accept both calls and pass nothing on, even though the
    // hooks are installed.
    ModelVehicle bare;
    bare.ReloadBitmaps();
    bare.InvalidateControls();
    EXPECT_TRUE(gCalls.empty());
    ModelVehicle vehicle;
    sim_test::readObject(vehicle, "<bgno>\n<ckmg>\n<bgno>\n<endo>\n<engm>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    vehicle.ReloadBitmaps();
    vehicle.InvalidateControls();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"cockpit.reloadBitmaps", "engine.refreshControls"}));

    // The sound system's hooks are a separate table that RecordingEquipment doesn't save, so the
    // test does it itself.
    const SVehicleSoundHooks saved = gVehicleSoundHooks;
    static void* handed = nullptr;
    int something = 0;
    vehicle.GlobalEvent(&something); // no sound system: nothing happens
    gVehicleSoundHooks.globalEvent = [](void* object) { handed = object; };
    vehicle.GlobalEvent(&something);
    EXPECT_EQ(handed, &something);
    gVehicleSoundHooks = saved;
}

} // namespace
