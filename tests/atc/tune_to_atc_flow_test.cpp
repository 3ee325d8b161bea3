// Automatic tuning from menu to radio: the facility menu against digits
// it does not list, a cancelled facility menu that collects again, a centre
// asked for outside every centre area, and one tuner at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "atc/atc_manager.h"
#include "atc/atc_window.h"
#include "atc/atc_windows_fixture.h"
#include "atc/centers/center_database.h"
#include "atc/tune_to_atc.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/objects/event_message.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation_fixture.h"
#include "sim/vehicle/vehicle.h"
#include "support/joined_text.h"
#include "support/restored_value.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;

// An airplane standing the height above its ground.
class CFlowVehicle : public CVehicle {
public:
    explicit CFlowVehicle(double height)
    {
        SetPosition(SPosition(kLatitude, kLongitude, height));
        // Taken from the position just set, so that both agree on where the airplane is.
        mCGPosition = GetPosition();
    }
};

// Answers the open menu as its window would: choices count from 1 and -1 cancels. The result is 1
// if the tuner took the choice and 0 if it ignored it.
int flowChoice(CTuneToATC& tuner, int32_t choice)
{
    EventMessage message;
    message.SetInt(choice);
    return tuner.ReceiveMessage('none', 'atcw', &message);
}

// Null when no window with the tag is open, so it also serves to check that a menu has gone.
CATCWindow* flowMenu()
{
    return dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag)));
}

CComm* flowTower(int n)
{
    nav_test::RecordBytes<SCommRecord> r;
    const std::string key = test_support::numbered("A", n);
    // The frequency goes up by 0.1 for each tower, so tower 2 is on 118.2, and each lies 60
    // seconds of arc further north than the one before.
    r.text(4, "C" + key).text(14, key).text(24, "TOWER").i32(44, 1).f64(48, 118.0 + n * 0.1);
    r.f64(88, kLatitude + n * 60.0).f64(96, kLongitude);
    return new CComm(r.record);
}

class TuneToATCFlow : public atc_test::ATCWindowTest {
protected:
    TuneToATCFlow()
    {
        radio.SetCircuitState(1);
        gNavDataManager = &navigation;
        for (int n = 1; n <= 3; ++n) navigation.GetComms().add(flowTower(n));
        // Emptied before and after each test, so no centre areas are carried from one test to
        // another.
        resetCenterDatabase();
    }
    ~TuneToATCFlow() override
    {
        // Also catches a menu left open by a check that ended the test early.
        gSituation->CloseWindowsByTag(STag('atcw'));
        resetCenterDatabase();
    }
    // The window goes as a handled choice closes it.
    static void closeMenu() { gSituation->CloseWindowsByTag(STag('atcw')); }

    // Declared before the manager, so the old pointer is saved before the manager exists and
    // restored after it is destroyed.
    test_support::RestoredValue<CNavDataManager*> navigation_ {gNavDataManager};
    CNavDataManager navigation;
    CFlowVehicle vehicle {0.0};
    // Declared after the vehicle it points to, so it is destroyed first.
    CCommRadio radio {&vehicle, STag('comm')};
};

TEST_F(TuneToATCFlow, DigitsBeyondTheFacilitiesChangeNothing)
{
    CTuneToATC tuner(radio, 1);
    tuner.Update(vehicle);
    ASSERT_EQ(flowChoice(tuner, 3), 1);  // Tower
    closeMenu();
    tuner.Update(vehicle);
    ASSERT_NE(flowMenu(), nullptr);
    ASSERT_EQ(flowMenu()->GetChoices().size(), 3u);
    // The pointer is kept to show that an ignored digit does not collect the list again.
    const CCommList* held = tuner.GetFound();
    for (int32_t digit : {0, 4, 9}) {
        EXPECT_EQ(flowChoice(tuner, digit), 0) << digit;
        EXPECT_EQ(tuner.GetState(), CTuneToATC::kChooseFacility);
        EXPECT_EQ(tuner.GetFound(), held);
    }
    // Cancelled, the service is asked again and the list made anew.
    EXPECT_EQ(flowChoice(tuner, -1), 1);
    EXPECT_EQ(tuner.GetFound(), nullptr);
    closeMenu();
    tuner.Update(vehicle);
    ASSERT_EQ(flowChoice(tuner, 3), 1);
    closeMenu();
    tuner.Update(vehicle);
    ASSERT_NE(tuner.GetFound(), nullptr);
    EXPECT_EQ(flowChoice(tuner, 2), 1);
    closeMenu();
    // The choice only moves the tuner on; the radio is tuned in the update that follows.
    tuner.Update(vehicle);
    EXPECT_TRUE(tuner.IsDone());
    EXPECT_NEAR(radio.GetCommFrequency(0), 118.2, 1e-6);
}

TEST_F(TuneToATCFlow, ACentreOutsideEveryAreaTunesNothingAndEnds)
{
    CFlowVehicle flying(3000.0);
    // A known frequency to compare with at the end, when nothing may have been tuned.
    radio.SetCommFrequency(121.5, 0);
    CTuneToATC tuner(radio, 1);
    tuner.Update(flying);
    // In the air the service menu has seven lines and the third is Center; on the ground the third
    // was Tower.
    ASSERT_EQ(flowMenu()->GetChoices().size(), 7u);
    ASSERT_EQ(flowChoice(tuner, 3), 1);  // Center
    closeMenu();
    tuner.Update(flying);
    EXPECT_TRUE(tuner.IsDone());
    EXPECT_EQ(flowMenu(), nullptr);
    EXPECT_NEAR(radio.GetCommFrequency(0), 121.5, 1e-6);
}

TEST_F(TuneToATCFlow, OneTunerAtATime)
{
    CATCManager manager;
    manager.BeginTuneToATC(radio, 1);
    CTuneToATC* first = manager.GetTuner();
    ASSERT_NE(first, nullptr);
    CCommRadio other(&vehicle, STag('comm'));
    // Ignored while a tuner exists: the first one stays, still bound to its own radio.
    manager.BeginTuneToATC(other, 2);
    EXPECT_EQ(manager.GetTuner(), first);
    EXPECT_EQ(&manager.GetTuner()->GetRadio(), &radio);
    first->Update(vehicle);
    ASSERT_NE(flowMenu(), nullptr);
    // Ends the tuner and closes its menu as well, so the earlier pointer must not be used after
    // this.
    manager.EndTuneToATC();
    EXPECT_EQ(manager.GetTuner(), nullptr);
    EXPECT_EQ(flowMenu(), nullptr);
}

} // namespace
