#pragma once
// What the avionics gauge tests share: displays that record how they were
// drawn, an autopilot panel and a vehicle stand-in that answer the gauges'
// 'getd' requests with themselves, gauges that keep their help lines, and a
// knob driver that presses, holds frame by frame (1/16 s) and releases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "cockpit/gauges/gauge.h"
#include "foundation/objects/event_message.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "sim/airplane/aircraft_systems.h"
#include "support/restored_value.h"
#include "systems/cabin/radio_panels.h"

namespace collins_gauge_test {

// Frame-time units of one test frame.
inline constexpr int32_t kTestFrame = 4096;
using cockpit_test::kLeft;
using cockpit_test::kRight;

// The surface rectangle and brightness of each Draw.
struct SDrawCall {
    int32_t x, y, width, height;
    float brightness;
};

template <class Display> class RecordingDisplay : public Display {
public:
    void Draw() override
    {
        draws.push_back({this->originX(), this->originY(), this->width(), this->height(), this->GetBrightness()});
    }
    std::vector<SDrawCall> draws;
};

// An autopilot panel that keeps the selections and the flight-control
// sources it is given.
class FakeAutopilot : public CEventHandler, public CAutopilotPanelRole {
public:
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    bool IsFlightDirectorEngaged() override { return false; }
    int32_t GetNavSource() override { return 1; }
    void SetFCSSource(int32_t value) override { fcsSources.push_back(value); }
    bool IsYdOn() override { return false; }
    void SetYawDamper(bool) override { }
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return bug; }
    void SetHeadingBug(int32_t degrees) override { bug = degrees; }
    double GetSelectedAltitude() override { return altitude; }
    void SetSelectedAltitude(double feet) override { altitude = feet; }
    double GetSelectedVerticalSpeed() override { return verticalSpeed; }
    void SetSelectedVerticalSpeed(double feetPerMinute) override { verticalSpeed = feetPerMinute; }

    int32_t bug = 0;
    double altitude = 0.0;
    double verticalSpeed = 0.0;
    // Every flight-control source set, in order.
    std::vector<int32_t> fcsSources;
};

// The displays with their partners set by the test.
class TestAD : public RecordingDisplay<CCollinsAD> {
public:
    void Link(CAutopilotPanelRole* panel) { autopilotPanel = panel; }
};

class TestMND : public RecordingDisplay<CCollinsMND> {
public:
    void Link(CAutopilotPanelRole* p) { panel = p; }
};

class TestND : public RecordingDisplay<CCollinsND> {
public:
    void Link(CAutopilotPanelRole* p, CNavigationGage* gage)
    {
        panel = p;
        navigationGage = gage;
    }
};

using TestPFD = RecordingDisplay<CCollinsPFD>;

// The vehicle as the gauges see it: a 'getd' of a group answers with the
// handler the test put under it, as the subsystem's receiver.
class Answerer : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        const auto found = handlers.find(group);
        if (id != 'getd' || !message || found == handlers.end() || !found->second) return 0;
        message->SetInt(0, found->second);
        return 1;
    }
    std::map<int32_t, CEventHandler*> handlers;
};

// A partner message of a panel file addressed to a group.
inline std::string partnerItem(const char* tag, const char* group)
{
    return std::string("<") + tag + ">\n<bgno>\n<grou>\n" + group + "\n<endo>\n";
}

// Keeps the help lines the gauge draws.
template <class Gauge> class HelpGauge : public Gauge {
public:
    int DrawHelpText(const char* line1, const char* line2, const char*, const char*, int32_t) override
    {
        lines = {line1 ? line1 : "", line2 ? line2 : ""};
        return 1;
    }
    std::vector<std::string> lines;
};

// Presses a gauge at a point and holds it there (or where the test moves
// it) one 1/16-s frame per Hold.
class KnobDriver {
public:
    KnobDriver(CGauge& gauge, int32_t x, int32_t y, int32_t buttons) : gauge_(gauge), x(x), y(y), buttons_(buttons)
    {
        gFrameTime = kTestFrame;
    }
    // The press's result and whether it captured.
    int Press()
    {
        CEventHandler* capture = nullptr;
        const int result = gauge_.OnMouseDown(x, y, buttons_, capture);
        captured = capture == &gauge_;
        return result;
    }
    int Hold() { return gauge_.MouseHeld(x, y, buttons_); }
    int Release() { return gauge_.MouseReleased(x, y, buttons_); }

    CGauge& gauge_;
    int32_t x, y;
    bool captured = false;

private:
    int32_t buttons_;
    test_support::RestoredValue<int32_t> frameTime_{gFrameTime};
};

} // namespace collins_gauge_test
