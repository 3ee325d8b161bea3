#pragma once
// What the navigation indicator tests share: an aircraft with the program's
// systems and radios read from vehicle text, over navigation data of the
// test's own (a VOR at 40 N 83 W); gauges of a type read from panel text and
// owned by that aircraft; an 8-bit frame they draw into; flags and needle
// frames whose pixels tell them apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avionics/avionics_fixture.h"
#include "avionics/radio/nav_radio.h"
#include "cockpit_art_fixture.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "render/draw2d/draw2d.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation_fixture.h"
#include "support/restored_value.h"
#include "systems/cabin/radio_panels.h"

namespace nav_gauge_test {

using avionics_test::managerOf;
using avionics_test::radioEntry;
using avionics_test::subsystem;
using nav_test::kLatitude;
using nav_test::kLongitude;

inline constexpr double kFeetPerNauticalMile = 6076.0;
// The VOR's frequency.
inline constexpr double kVORFrequency = 113.3;

// Latitude (arc-seconds) this many nautical miles north of the VOR.
inline double northOfVOR(double miles) { return nav_test::northOf(miles * kFeetPerNauticalMile); }

class NavGaugeTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        gNavDataManager = &navigation;
        gFrameTime = 4096;
    }
    void TearDown() override
    {
        craft.reset();
        CockpitArtTest::TearDown();
    }

    // A VOR of the variation at 40 N 83 W on kVORFrequency.
    void addVOR(float variation = 0.0f, double latitude = kLatitude)
    {
        auto* station = new CNavaid;
        station->SetKey(VRKStr("KXYZ"));
        station->SetType(1);
        station->SetFrequency(kVORFrequency);
        station->SetPosition(SPosition(latitude, kLongitude, 0.0));
        station->SetRange(100.0f);
        station->SetMagneticVariation(variation);
        navigation.GetNavaids().add(station);
    }
    // A fresh aircraft of the electrical system's subsystems and the radio
    // manager's entries, at the latitude, its systems initialised.
    void load(const std::string& subsystems, const std::string& radios, double latitude = northOfVOR(-10.0))
    {
        craft.reset();
        craft = std::make_unique<avionics_test::AvionicsVehicle>();
        craft->read("<elec>\nelec\n<bgno>\n" + subsystems + "<endo>\n" + (radios.empty() ? "" : managerOf(radios)));
        craft->vehicle->SetPosition(SPosition(latitude, kLongitude, 1000.0));
        craft->systems()->Initialize();
    }
    CVehicle& vehicle() const { return *craft->vehicle; }
    template <class T> T* unit(int32_t position) const { return craft->subsystem<T>(position); }

    // A gauge of the class read from the items, owned by the aircraft (when
    // there is one) on the fake panel.
    template <class G> std::unique_ptr<G> gauge(const std::string& items)
    {
        auto made = std::make_unique<G>();
        made->SetOwner(craft ? craft->vehicle.get() : nullptr, &panel);
        cockpit_test::readGauge(*made, cockpit_test::gaugeText(items));
        return made;
    }
    // art\<name>: a width × height picture of one palette index.
    void writeFlag(const std::string& name, uint8_t index, int32_t width = 4, int32_t height = 4) const
    {
        cockpit_test::writePBM(temp_.path(), name.c_str(),
            std::vector<uint8_t>(static_cast<size_t>(width * height), index), width, height);
    }
    // The gauge updated (its source and values asked for) and drawn into a
    // fresh frame.
    template <class G> void updateAndDraw(G& shown)
    {
        shown.Update();
        drawOnly(shown);
    }
    template <class G> void drawOnly(G& shown)
    {
        frame.reset();
        frame = std::make_unique<cockpit_test::IndexFrame>(200, 200);
        setViewport(0, 0, 199, 199);
        shown.Draw(shown.GetLayer());
    }
    uint8_t pixel(int32_t x, int32_t y) const { return frame->at(x, y); }

    CNavDataManager navigation;
    cockpit_test::FakePanel panel;
    std::unique_ptr<avionics_test::AvionicsVehicle> craft;
    std::unique_ptr<cockpit_test::IndexFrame> frame;

private:
    test_support::RestoredValue<CNavDataManager*> mNavigation{gNavDataManager};
    test_support::RestoredValue<int32_t> mFrameTime{gFrameTime};
};

} // namespace nav_gauge_test

namespace nav_gauge_test {

// A gauge of the class that keeps the lines of its help box.
template <class G> class HelpProbe : public G {
public:
    int DrawHelpText(const char* line1, const char* line2, const char* line3, const char* line4, int32_t) override
    {
        lines.clear();
        for (const char* line : {line1, line2, line3, line4}) lines.push_back(line ? line : "");
        return 1;
    }
    std::vector<std::string> lines;
};

// "%d" followed by the help's degree sign and " (word)".
inline std::string degreesLine(int32_t degrees, const char* word)
{
    return std::to_string(degrees) + static_cast<char>(175) + " (" + word + ")";
}

// Answers 'getd' of its group with an integer and becomes the receiver; an
// aircraft system the gauge finds besides its owner.
class IntAnswer : public CEventHandler {
public:
    IntAnswer(int32_t group, int32_t value) : group(group), value(value) { }
    int ReceiveMessage(int32_t id, int32_t messageGroup, EventMessage* message) override
    {
        if (!message || messageGroup != group) return 0;
        if (id == 'getd') message->SetInt(value, this);
        if (id == 'setd') {
            value = static_cast<int32_t>(messageNumber(*message));
            message->SetReceiver(this);
        }
        return 1;
    }
    int32_t group;
    int32_t value;
};

} // namespace nav_gauge_test
