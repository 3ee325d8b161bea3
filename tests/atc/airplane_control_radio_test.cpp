// The AI airplane control's view of its airplane's equipment: the course
// selector through the navigation gauge, tuning that keeps a received
// station, the ILS's localizer course, the speed conversions behind the
// stall margins, the gear, and airports that are not one record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/control/airplane_control.h"
#include "avionics/avionics_fixture.h"
#include "avionics/radio/radio.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation_fixture.h"
#include "sim/airplane/airplane.h"
#include "sim/body/object_weather_base.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "systems/cabin/radio_panels.h"
#include "systems/container/systems.h"

namespace {

constexpr double kVORAhead = 113.3;
constexpr double kILSAhead = 110.3;

// An airplane whose air, speeds and place the test sets.
class CEquippedAirplane : public CAirplane {
public:
    void Place(const SPosition& at)
    {
        SetPosition(at);
        mCGPosition = at;
    }
    // The standard day at an altitude; the airplane owns the weather.
    void StandardAir(double feet)
    {
        DeleteWeatherData();
        weatherData = new CStandardDayWeather(mCGPosition);
        weatherData->GetAir().SetAltitude(feet);
    }
    void SetTrueSpeed(double feetPerSecond)
    {
        mAirspeed = feetPerSecond;
        mBodyVelocity.z = feetPerSecond;
    }
    void SetStallKnots(double knots)
    {
        std::string text = std::to_string(knots) + "\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        ReadTag(STag('stal'), stream);
    }
};

class ControlEquipment : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAIGoals();
        gNavDataManager = &navigation;
    }

    // An airplane with nav 1 (a receiver in the radio manager) and, when
    // asked, the navigation gauge of nav 1; a control flying it.
    void equip(bool gauge)
    {
        // The last airplane goes first: it puts the creators back as they
        // were before it.
        control.reset();
        craft.reset();
        craft = std::make_unique<avionics_test::AvionicsVehicle>();
        craft->vehicle = std::make_unique<CEquippedAirplane>();
        std::string units = avionics_test::subsystem("navi", "<uNum>\n1\n");
        if (gauge) units += avionics_test::subsystem("navg", "<unId>\nnav1\n");
        craft->read("<elec>\nelec\n<bgno>\n" + units + "<endo>\n" +
                    avionics_test::managerOf(avionics_test::radioEntry("rdio", "navi", 1)));
        ASSERT_NE(craft->systems(), nullptr);
        craft->systems()->Initialize();
        flying()->Place(SPosition(nav_test::northOf(-5.0 * 6076.0), nav_test::kLongitude, 2000.0));
        control = std::make_unique<CAirplaneControl>();
        control->SetAirplane(flying());
    }
    CEquippedAirplane* flying() const { return static_cast<CEquippedAirplane*>(craft->vehicle.get()); }
    CRadio* nav1() const { return static_cast<CRadio*>(flying()->GetRadio(2, 1)); }

    // A VOR and an ILS (localizer course 10 degrees) at the fixture's point.
    void addStations(float ilsVariation)
    {
        auto* vor = new CNavaid;
        vor->SetKey(VRKStr("KXYZ"));
        vor->SetType(1);
        vor->SetFrequency(kVORAhead);
        vor->SetPosition(SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0));
        vor->SetRange(100.0f);
        navigation.GetNavaids().add(vor);
        auto* ils = new CILS;
        ils->SetAirportKey(VRKStr("A00001"));
        ils->SetFrequency(kILSAhead);
        ils->SetPosition(SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0));
        ils->SetCourse(10.0);
        ils->SetMagneticVariation(ilsVariation);
        navigation.GetILSList().add(ils);
    }

    CNavDataManager navigation;
    test_support::RestoredValue<CNavDataManager*> navigationSaved_ {gNavDataManager};
    std::unique_ptr<avionics_test::AvionicsVehicle> craft;
    std::unique_ptr<CAirplaneControl> control;

    void TearDown() override
    {
        control.reset();
        craft.reset();
    }
};

} // namespace

TEST_F(ControlEquipment, TheCourseSelectorGoesThroughTheNavigationGauge)
{
    equip(true);
    control->SetOBS('nav1', 271.6);
    EXPECT_EQ(control->GetOBS('nav1'), 272.0);
    // The gauge holds it; the airplane's own store is left alone.
    EXPECT_EQ(flying()->GetKeptCourse(1), 0.0);
    // Nav 2 has no gauge: its course is kept on the airplane.
    control->SetOBS('nav2', 89.4);
    EXPECT_EQ(control->GetOBS('nav2'), 89.0);
    EXPECT_EQ(flying()->GetKeptCourse(2), 89.0);
    EXPECT_EQ(control->GetOBS('nav1'), 272.0);
}

TEST_F(ControlEquipment, ATunedRadioKeepsItsStation)
{
    equip(false);
    addStations(0.0f);
    ASSERT_NE(nav1(), nullptr);
    ASSERT_TRUE(control->TuneRadio('nav1', kVORAhead));
    const CBasicNavaid* station = nav1()->GetStation();
    ASSERT_NE(station, nullptr);
    // Tuned already: no new search, the same station object.
    EXPECT_TRUE(control->TuneRadio('nav1', kVORAhead));
    EXPECT_EQ(nav1()->GetStation(), station);
    // Nothing on 108.0.
    EXPECT_FALSE(control->TuneRadio('nav1', 108.0));
}

TEST_F(ControlEquipment, AnILSSetsTheSelectorToItsLocalizerCourse)
{
    struct Case {
        float ilsVariation;
        double airplaneVariation;
        double frequency;
        double course;
    };
    const Case cases[] = {
        // Without a variation of its own the airplane's is added.
        {0.0f, 12.0, kILSAhead, 22.0},
        {0.0f, -15.0, kILSAhead, 355.0},
        // With one, the course field is already the one to fly.
        {7.0f, 12.0, kILSAhead, 10.0},
        // A VOR: the selector goes to 0.
        {0.0f, 12.0, kVORAhead, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ilsVariation) + " " + std::to_string(c.frequency));
        deleteAll(navigation.GetNavaids());
        deleteAll(navigation.GetILSList());
        equip(true);
        addStations(c.ilsVariation);
        flying()->SetMagneticVariation(c.airplaneVariation);
        control->SetOBS('nav1', 123.0);
        EXPECT_TRUE(control->TuneRadioForILS('nav1', c.frequency));
        EXPECT_EQ(control->GetOBS('nav1'), c.course);
    }
    EXPECT_FALSE(control->TuneRadioForILS('nav1', 108.0));
}

TEST_F(ControlEquipment, StallMarginsCompareIndicatedSpeed)
{
    equip(false);
    flying()->SetStallKnots(60.0);  // 101.34 ft/s
    struct Case {
        bool flightModel;  // else kinematic: its speed is the indicated one
        double altitude;   // standard day
        double trueSpeed;  // ft/s
        double indicated;
        bool above10, above20;
    };
    // sqrt of the density ratio: 1 at sea level, 0.8594 at 10,000 ft.
    const Case cases[] = {
        {true, 0.0, 130.0, 130.0, true, false},
        {true, 0.0, 140.0, 140.0, true, true},
        {true, 10000.0, 130.0, 111.72, false, false},
        {true, 10000.0, 160.0, 137.50, true, true},
        {false, 10000.0, 130.0, 130.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.altitude) + " " + std::to_string(c.trueSpeed));
        if (c.flightModel) flying()->SetFullSimulation();
        else flying()->SetSimpleSimulation();
        flying()->StandardAir(c.altitude);
        flying()->SetTrueSpeed(c.trueSpeed);
        double speed = c.trueSpeed;
        control->TrueToIndicated(&speed);
        EXPECT_NEAR(speed, c.indicated, 0.05);
        control->IndicatedToTrue(&speed);
        EXPECT_NEAR(speed, c.trueSpeed, 1e-9);
        EXPECT_EQ(control->IsAboveStallPlus10(), c.above10);
        EXPECT_EQ(control->IsAboveStallPlus20(), c.above20);
    }
    // Without an airplane nothing changes and no margin holds.
    CAirplaneControl alone;
    double speed = 150.0;
    alone.TrueToIndicated(&speed);
    EXPECT_EQ(speed, 150.0);
    EXPECT_FALSE(alone.IsAboveStallPlus10());
    EXPECT_FALSE(alone.IsGearDown());
}

TEST_F(ControlEquipment, TheGearIsTheAirplanes)
{
    static int gearDown = 0;
    // The airplane's equipment puts the hooks back when it goes.
    equip(false);
    gVehicleEquipmentHooks.gear.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
    gVehicleEquipmentHooks.gear.isDown = [](CEquipment&) { return gearDown; };
    gVehicleEquipmentHooks.gear.isUp = [](CEquipment&) { return 1 - gearDown; };
    craft->read("<germ>\n<bgno>\n<endo>\n");
    for (int down : {1, 0}) {
        SCOPED_TRACE(down);
        gearDown = down;
        EXPECT_EQ(control->IsGearDown(), down == 1);
        EXPECT_EQ(control->IsGearUp(), down == 0);
    }
}

TEST_F(ControlEquipment, AnAirportLoadsOnlyFromOneRecord)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder current(folder.path());
    nav_tables::STables tables;
    tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", nav_test::kLatitude, nav_test::kLongitude));
    tables.add(tables.airports,
        nav_tables::airport("A00002", "SMP", "KSMQ", nav_test::kLatitude + 3600.0, nav_test::kLongitude));
    tables.write(folder);
    equip(false);
    struct Case {
        const char* id;
        bool loads;
    };
    const Case cases[] = {{"SMP", false}, {"KSMP", true}, {"ksmq", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CAirplaneControl fresh;
        fresh.SetAirplane(flying());
        EXPECT_EQ(fresh.LoadAirport(c.id), c.loads);
    }
}
