// The audio panel on an aircraft: the marker lamps over the loaded ILS
// beacons with their tones, the push-to-talk key with its clicks for
// pilot-controlled airport lighting, and what the receivers hear through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/kx155_radio.h"
#include "avionics/radio/nav_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics_fixture.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation_fixture.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/controls.h"
#include "shell/controls/key_manager.h"
#include "sim/situation.h"
#include "sim/situation_time.h"
#include "support/restored_value.h"

namespace {

using avionics_test::managerOf;
using avionics_test::radioEntry;
using avionics_test::subsystem;
using nav_test::kLatitude;
using nav_test::kLongitude;

// A key board whose push-to-talk key the test presses.
class CScriptedKeys : public CControl {
public:
    CScriptedKeys() : CControl('tKey') { }
    bool IsInputDevice() const override { return false; }
    bool IsDeviceAvailable() const override { return true; }
    // The binding asked for is ignored: while down is set, any binding reads as pressed. The panel
    // therefore sees its push-to-talk key held whichever key it is bound to.
    int IsBindingDown(const CKey*) override { return down ? 1 : 0; }
    int IsKeyDown(int32_t) override { return 0; }
    bool down = false;
};

struct SSoundCalls {
    std::vector<std::string> calls;
};
// The recording hooks capture nothing, so they reach the running test's list through this pointer.
// It is valid only while a fixture exists.
SSoundCalls* gCalls = nullptr;

class AudioPanelOnAircraft : public nav_test::NavigationTest {
protected:
    // The body runs after the members are built, and building the aircraft installs the program's
    // own radio sounds. Setting the recorders here therefore replaces those; set any earlier, they
    // would be overwritten.
    AudioPanelOnAircraft()
    {
        gNavDataManager = &navigation;
        gCalls = &calls;
        gKeyManager.BuildDefaults();
        gRadioSoundHooks.startLiveMicTransmit = [] { gCalls->calls.push_back("mic on"); };
        gRadioSoundHooks.stopLiveMicTransmit = [] { gCalls->calls.push_back("mic off"); };
        gRadioSoundHooks.startTone = [](CVehicle&, const char* name) {
            gCalls->calls.push_back(std::string("start ") + name);
        };
        gRadioSoundHooks.stopTone = [](CVehicle&, const char* name) {
            gCalls->calls.push_back(std::string("stop ") + name);
        };
    }
    ~AudioPanelOnAircraft() override
    {
        // The pointer goes back before the members are destroyed, so it does not outlast the
        // navigation data it points to.
        gNavDataManager = previous;
        gCalls = nullptr;
    }

    // An aircraft with an audio panel (1), COM 1 (2), a NAV (3) and a KX 155
    // (4), all powered.
    void build(bool withPanel = true)
    {
        std::string subsystems = subsystem("comm", "<uNum>\n1\n") + subsystem("navi") + subsystem("kx15");
        std::string entries = radioEntry("rdio", "comm", 1) + radioEntry("rdio", "navi", 1) +
            radioEntry("rdio", "kx15", 1);
        // The panel goes in front of the others and moves them one position up: COM 1 is subsystem
        // 2 with a panel and 1 without. The manager's entries follow the same order.
        if (withPanel) {
            subsystems = subsystem("adio") + subsystems;
            entries = radioEntry("rdio", "adio", 1) + entries;
        }
        aircraft.read("<elec>\nelec\n<bgno>\n" + subsystems + "<endo>\n" + managerOf(entries));
        const int first = withPanel ? 2 : 1;
        panel = withPanel ? aircraft.subsystem<CAudioPanelRadio>(1) : nullptr;
        comm = aircraft.subsystem<CCommRadio>(first);
        nav = aircraft.subsystem<CNavRadio>(first + 1);
        kx155 = aircraft.subsystem<CBKNavCommKX155Radio>(first + 2);
        // ASSERT_TRUE returns from the function on failure, which is why build() returns nothing.
        ASSERT_TRUE(comm && nav && kx155);
        // The panel is null when built without one, hence the check in the loop.
        for (CRadio* radio : std::initializer_list<CRadio*> {panel, comm, nav, kx155})
            if (radio) radio->SetCircuitState(1);
    }

    void place(double feetEast, double feetNorth, double altitude)
    {
        // The vector runs east, up, north, so the altitude is its middle component. The base point
        // has altitude zero, which makes the given altitude the final one.
        aircraft.vehicle->SetPosition(
            SPosition(kLatitude, kLongitude, 0.0).OffsetBy(SVector(feetEast, altitude, feetNorth)));
    }

    CILS* beacon(int32_t type, double feetNorth)
    {
        auto* ils = new CILS;
        ils->SetType(type);
        ils->SetPosition(SPosition(kLatitude, kLongitude, 0.0).OffsetBy(SVector(0.0, 0.0, feetNorth)));
        // The beacon goes into the list behind gNavDataManager, where the panel looks for it on
        // its next DetectBeacons. The returned pointer is for further settings.
        navigation.GetILSList().add(ils);
        return ils;
    }

    uint32_t lamps() const
    {
        // The mask is three neighbouring bits from the outer lamp up, so the middle and inner
        // lamps must stay next to it. Other switches in the word are masked out.
        return panel->GetSwitchWord() & (7u << CAudioPanelRadio::kOuterLamp);
    }

    // First of the members, so it is destroyed last and has the final say on the sound hooks,
    // after the aircraft has put back its own copy.
    test_support::RestoredValue<SRadioSoundHooks> soundHooks_ {gRadioSoundHooks};
    // Read before the constructor's body replaces the global, so it holds the earlier manager.
    CNavDataManager* previous = gNavDataManager;
    CNavDataManager navigation;
    SSoundCalls calls;
    avionics_test::AvionicsVehicle aircraft;
    CAudioPanelRadio* panel = nullptr;
    CCommRadio* comm = nullptr;
    CNavRadio* nav = nullptr;
    CBKNavCommKX155Radio* kx155 = nullptr;
};

constexpr uint32_t kOuter = 1u << CAudioPanelRadio::kOuterLamp;
constexpr uint32_t kMiddle = 1u << CAudioPanelRadio::kMiddleLamp;
constexpr uint32_t kInner = 1u << CAudioPanelRadio::kInnerLamp;

TEST_F(AudioPanelOnAircraft, AMarkerIsReceivedInsideItsBox)
{
    build();
    beacon(2048, 0.0);
    struct Case {
        int32_t sensitivity;
        double feetEast;
        double height;
        bool received;
    };
    // The figures are half-widths measured from the beacon, equal on both sides. At 500 ft they
    // halve: sensitivity 2 reaches 2100 ft, so -2000 is in and -2200 out, and sensitivity 1
    // reaches 1050 ft, so 1000 is in and 1100 out.
    const Case cases[] = {
        // Sensitivity 2: a box of 4200 ft above 1000 ft.
        {2, 4100.0, 2000.0, true},
        {2, 4300.0, 2000.0, false},
        // Any other: 2100 ft, half of it at 500 ft above the ground.
        {1, 2000.0, 2000.0, true},
        {1, 2200.0, 2000.0, false},
        {1, 1000.0, 500.0, true},
        {1, 1100.0, 500.0, false},
        {2, -2000.0, 500.0, true},
        {2, -2200.0, 500.0, false},
    };
    // One panel goes through all rows, so a row outside the box also checks that the lamp lit by
    // the row before goes out.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sensitivity) + " " + std::to_string(c.feetEast));
        panel->SetBeaconSensitivity(c.sensitivity);
        place(c.feetEast, 0.0, c.height);
        panel->DetectBeacons();
        EXPECT_EQ(lamps(), c.received ? kOuter : 0u);
    }
}

TEST_F(AudioPanelOnAircraft, TheInnerLampWinsAndTonesFollowTheLamps)
{
    build();
    beacon(2048, 0.0);
    beacon(1024, 10000.0);
    // 3000 ft from the outer beacon and 7000 from the middle one. Being received at 3000 shows
    // that the panel starts with the wide 4200 ft box, as the narrow one ends at 2100.
    place(0.0, 3000.0, 2000.0);
    panel->DetectBeacons();
    EXPECT_EQ(lamps(), kOuter);
    // Out of the outer box, into the middle one.
    place(0.0, 7000.0, 2000.0);
    panel->DetectBeacons();
    EXPECT_EQ(lamps(), kMiddle);
    // An inner record inside the middle box: only the inner lamp.
    beacon(512, 9000.0);
    // The aircraft is now 500 ft from both the middle and the inner beacon, so both boxes hold it
    // and the lamp shown is a matter of priority.
    place(0.0, 9500.0, 2000.0);
    panel->DetectBeacons();
    EXPECT_EQ(lamps(), kInner);
    // The old tone stops before the new one starts, so two markers do not sound together.
    const std::vector<std::string> expected {"start outr", "stop outr", "start midl", "stop midl", "start innr"};
    EXPECT_EQ(calls.calls, expected);

    // Without marker audio the lamps change silently.
    calls.calls.clear();
    panel->SetMkr1(0);
    panel->SetMkr2(0);
    // Far outside all three boxes. With marker audio on, this step would have recorded a stop of
    // the inner tone.
    place(0.0, 90000.0, 2000.0);
    panel->DetectBeacons();
    EXPECT_EQ(lamps(), 0u);
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(AudioPanelOnAircraft, ClicksOfThePushToTalkKeyLightTheAirport)
{
    auto airportRecord = nav_tables::airport("A00001", "OSU", "KOSU", kLatitude, kLongitude);
    airportRecord.i32(238, kLightsPilotControlled);
    // The same record makes two airports: this one for the navigation data and another for the
    // situation. The lighting level is read from the second, so the test follows the change
    // through the hooks to the object in the world.
    navigation.GetAirports().add(new CAirport(airportRecord.as<SAirportRecord>()));
    CSituation situation;
    auto* airport = new CAirport(airportRecord.as<SAirportRecord>());
    situation.AddAirport(airport);
    // Declared after the situation and so undone before it is destroyed; the global does not point
    // to a dead object. The event manager below follows the same order.
    test_support::RestoredValue<CSituation*> situationRestored {gSituation};
    test_support::RestoredValue<SSituationLightHooks> lightRestored {gSituationLightHooks};
    gSituation = &situation;
    gSituationLightHooks.airportIdentifier = [](const CWorldObject* object) -> const char* {
        // Static because the returned text must outlive the call. The next call overwrites it.
        static VRKStr identifier;
        dynamic_cast<const CAirport*>(object)->GetIdentifier(identifier);
        return identifier.getText();
    };
    gSituationLightHooks.setAirportState = [](CWorldObject* object, int32_t minutes, int32_t level) {
        dynamic_cast<CAirport*>(object)->SetPilotLighting(minutes, level);
    };
    CControlEventManager events;
    test_support::RestoredValue<CControlEventManager*> eventsRestored {gControlEventManager};
    gControlEventManager = &events;
    auto* keys = new CScriptedKeys;
    events.AddDeviceControl(keys);

    build();
    ASSERT_TRUE(panel->IsMic1());
    nav_test::RecordBytes<SCommRecord> record;
    // The airport key at 14 leads from the tuned facility to the airport whose lights the clicks
    // control.
    record.text(4, "CA00001").text(14, "A00001").text(24, "CTAF").i32(44, kCommCTAF).f64(48, 122.8);
    CComm ctaf(record.record);
    comm->TuneATC(122.8, &ctaf);
    ASSERT_NE(comm->GetComm(), nullptr);

    // Indexed by click number less one: level 1 comes with the third click, 2 with the fifth and 3
    // with the seventh. The clicks between keep the level already reached.
    const int32_t expectedLevels[] = {0, 0, 1, 1, 2, 2, 3};
    for (int click = 0; click < 7; ++click) {
        SCOPED_TRACE(click + 1);
        // The key must read as down before the panel is updated, because Update ends the
        // transmission as soon as it finds the key released.
        keys->down = true;
        panel->PushToTalk(1);
        EXPECT_TRUE(panel->IsTransmitting());
        panel->Update(0.2);
        EXPECT_TRUE(panel->IsTransmitting());
        keys->down = false;
        // The release is noticed here, and this is where the click is counted. A click takes 0.4
        // seconds, so all seven take 2.8 and fit in the five-second window.
        panel->Update(0.2);
        EXPECT_FALSE(panel->IsTransmitting());
        EXPECT_EQ(panel->GetClickCount(), click + 1);
        EXPECT_EQ(airport->GetPilotLightingLevel(), expectedLevels[click]);
    }
    int on = 0, off = 0;
    for (const std::string& call : calls.calls) {
        on += call == "mic on";
        off += call == "mic off";
    }
    // One start and one stop for each click: the update while the key was held must not start the
    // microphone again.
    EXPECT_EQ(on, 7);
    EXPECT_EQ(off, 7);

    // After the five-second window the count starts again.
    panel->Update(5.0);
    EXPECT_EQ(panel->GetClickCount(), 0);
}

TEST_F(AudioPanelOnAircraft, ReceiversHearThroughThePanel)
{
    build();
    aircraft.vehicle->SetGestalt(kGestaltUserVehicle);
    kx155->SetCommFrequency(121.5, 0);
    kx155->SetNavFrequency(110.5, 0);
    struct Case {
        const char* name;
        CRadio* radio;
        double frequency;
        bool comSelected;
        bool navSelected;
        bool heard;
        double volume;
    };
    // A plain COM or NAV that is not selected still reports hearing its frequency, at volume 0,
    // while the KX 155 reports not hearing at all. In the KX 155's unselected rows the other side
    // is selected, so selecting one side must not let the other through.
    const Case cases[] = {
        {"COM 1 selected", comm, 118.0, true, false, true, 1.0},
        {"COM 1 not selected", comm, 118.0, false, false, true, 0.0},
        {"COM on another frequency", comm, 119.0, true, false, false, 0.0},
        {"NAV selected", nav, 108.0, false, true, true, 1.0},
        {"NAV not selected", nav, 108.0, false, false, true, 0.0},
        {"KX 155 comm selected", kx155, 121.5, true, false, true, 1.0},
        {"KX 155 comm not selected", kx155, 121.5, false, true, false, 0.0},
        {"KX 155 nav selected", kx155, 110.5, false, true, true, 1.0},
        {"KX 155 nav not selected", kx155, 110.5, true, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetCom1(c.comSelected ? 1 : 0);
        panel->SetNav1(c.navSelected ? 1 : 0);
        // An impossible volume, so a value that CanHear failed to write would not pass for 0 or 1.
        double volume = -1.0;
        EXPECT_EQ(c.radio->CanHear(&c.frequency, &volume), c.heard);
        // The panel rows promise a volume only for a frequency that is heard.
        if (c.heard) {
            EXPECT_EQ(volume, c.volume);
        }
    }
}

TEST_F(AudioPanelOnAircraft, WithoutAPanelTheUsersCommSideIsHeardWhileOn)
{
    build(false);
    const double commFrequency = 121.5;
    const double navFrequency = 110.5;
    kx155->SetCommFrequency(commFrequency, 0);
    kx155->SetNavFrequency(navFrequency, 0);
    struct Case {
        const char* name;
        CRadio* radio;
        double frequency;
        bool user;
        bool powered;
        bool heard;
        double volume;
    };
    // Power matters only on the user's aircraft: another aircraft's COM is heard even when
    // switched off. The user's dead COM is not heard, yet its volume is still 1. The navigation
    // side is silent without a panel, the NAV by volume 0 and the KX 155 by not being heard as
    // well.
    const Case cases[] = {
        {"user's COM", comm, 118.0, true, true, true, 1.0},
        {"user's COM switched off", comm, 118.0, true, false, false, 1.0},
        {"another aircraft's COM switched off", comm, 118.0, false, false, true, 1.0},
        {"user's KX 155 comm", kx155, commFrequency, true, true, true, 1.0},
        {"user's KX 155 comm switched off", kx155, commFrequency, true, false, false, 1.0},
        {"user's KX 155 nav", kx155, navFrequency, true, true, false, 0.0},
        {"user's NAV", nav, 108.0, true, true, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vehicle is shared by the rows, so the user mark is set or cleared each time instead
        // of relying on the row before.
        if (c.user) aircraft.vehicle->SetGestalt(kGestaltUserVehicle);
        else aircraft.vehicle->ClearGestalt(kGestaltUserVehicle);
        c.radio->SetCircuitState(c.powered ? 1 : 0);
        double volume = -1.0;
        EXPECT_EQ(c.radio->CanHear(&c.frequency, &volume), c.heard);
        // Unlike in the test with a panel, the volume is checked even when nothing is heard, so it
        // has to be written in those cases too.
        EXPECT_EQ(volume, c.volume);
        // Power comes back on so that a switched-off row does not affect later ones.
        c.radio->SetCircuitState(1);
    }
}

} // namespace
