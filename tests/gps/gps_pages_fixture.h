#pragma once
// A started KLN 89 with its own pages in navigation, on an aircraft at a
// place and speed the test sets, with a flight plan entry, a situation clock
// and a text grid that hears what the pages draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/time/vrk_time.h"
#include "gps/flight_plan_fake.h"
#include "gps/gps_text_grid.h"
#include "gps/kln89_fakes.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"
#include "systems/fuel/fuel_computer.h"

namespace gps_test {

// Fuel figures the test sets (pounds, pounds per second, feet per pound).
class CSetFuelComputer : public CFuelManagement {
public:
    double GetFuelRemaining() const override { return onBoard; }
    double GetFuelFlow() const override { return flow; }
    double GetEconomy() const override { return economy; }
    double onBoard = 0.0;
    double flow = 0.0;
    double economy = 0.0;
};

class CPagesReceiver : public CKLN89GPSRadio {
public:
    using CKLN89GPSRadio::CKLN89GPSRadio;
    void setDeparture(const CVRKTime& time)
    {
        departureTime = time;
        departureRecorded = 1;
    }
    void linkFuel(CFuelManagement* system) { fuelManagement = system; }
    // No magnetic variation anywhere: tracks are true.
    float magneticVariationAt(const SPosition&) const override { return 0.0F; }
};

// The blink phase and text mode all receivers share come back at the end of
// the scope (every update moves the phase on, a start-up sets the mode).
class SavedReceiverGlobals {
public:
    SavedReceiverGlobals() = default;
    ~SavedReceiverGlobals()
    {
        CKLN89GPSRadio::setBlinkTimer(blink);
        CKLN89GPSRadio::setTextMode(mode);
    }
    SavedReceiverGlobals(const SavedReceiverGlobals&) = delete;
    SavedReceiverGlobals& operator=(const SavedReceiverGlobals&) = delete;

private:
    float blink = CKLN89GPSRadio::getBlinkTimer();
    uint8_t mode = CKLN89GPSRadio::getTextMode();
};

class GPSPagesTest : public ::testing::Test {
protected:
    using R = CKLN89GPSRadio;

    GPSPagesTest()
    {
        gSituation = &situation;
        CVRKTime now;
        now.SetDate(6, 21, 2000);
        now.SetTime(19, 0, 0, 0);
        situation.SetTime(now);
        vehicle.SetPosition(SPosition(0, 0, 0));
        gps.Initialize();
        gps.SetCircuitState(1);
        gps.StartUp();
        gps.setState(R::kStateNAV);
        gps.setFocusPage(gps.getPage(R::kPageAPT));
    }

    template <class Page> Page& page(int32_t type) { return *dynamic_cast<Page*>(gps.getPage(type)); }

    // The page shown and drawn: what the grid then holds.
    CTextGrid& show(CGPSPage& shown)
    {
        if (gps.getFocusPage() != &shown) gps.setFocusPage(&shown);
        return draw(shown);
    }
    CTextGrid& draw(CGPSPage& drawn)
    {
        grid.clear();
        drawn.Render();
        return grid;
    }
    void press(int32_t code) { gps.pressButton(code); }
    // A single click of a button (1 left, 2 right) on a page's field.
    static void click(CGPSPage& on, CComponent& field, int32_t buttons = 1)
    {
        SComponentEvent event;
        event.target = &field;
        event.kind = kMouseClick;
        event.count = 1;
        event.buttons = buttons;
        on.OnMouseEvent(event);
    }
    // A plan on the aircraft, owned by it.
    CFakeFlightPlan& plan(std::vector<SFlightPlanWaypoint> waypoints, int32_t current = 0)
    {
        auto* made = new CFakeFlightPlan;
        made->waypoints = std::move(waypoints);
        made->current = current;
        vehicle.SetFlightPlan(made);
        return *made;
    }
    void setTime(int32_t hour, int32_t minute)
    {
        CVRKTime now = situation.GetTime();
        now.SetTime(hour, minute, 0, 0);
        situation.SetTime(now);
    }

    test_support::RestoredValue<CSituation*> savedSituation { gSituation };
    SavedReceiverGlobals receiverGlobals;
    CountedChecks checks;
    CSituation situation;
    // After the situation, which installs the real plan's entry.
    FakeFlightPlanEntry entry;
    CVehicle vehicle;
    CPagesReceiver gps { &vehicle };
    CTextGrid grid { gps };
};

} // namespace gps_test
