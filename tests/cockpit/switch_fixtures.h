#pragma once
// What the switch, button and knob tests share: subsystems that answer a
// gauge's 'getd' and 'setd', record what they are sent and announce a change
// with 'chan'; a vehicle that hands gauge requests to them; a recording
// sound player; and the gauge read from panel text, owned by the vehicle,
// with frame sets whose frame k draws the palette index 10 + k.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge.h"
#include "cockpit/gauges/gauge_sound.h"
#include "cockpit_art_fixture.h"
#include "foundation/objects/event_message.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "support/restored_value.h"
#include "systems/network/dependent.h"

namespace switch_test {

// Messages and sounds in the order they happened: "setd swc1 1",
// "sound up.wav"; 'getd' only when asked for.
struct Trace {
    std::vector<std::string> lines;
    bool withGets = false;
    void clear() { lines.clear(); }
};

inline std::string tagText(int32_t code)
{
    const uint32_t c = static_cast<uint32_t>(code);
    return { static_cast<char>(c >> 24), static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c) };
}

// The datum as text: ints as they are, reals with up to six digits.
inline std::string datumText(const EventMessage& message)
{
    int32_t integer = 0;
    if (message.GetInt(integer)) return std::to_string(integer);
    double real = 0.0;
    if (message.GetReal(real)) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", real);
        return text;
    }
    return "?";
}

// A unit of one group with an int or a real value. 'getd' answers with the
// value, 'setd' takes it and, when it changed, announces it with 'chan' to
// the unit's receivers (the gauges). HARDWARE and ENGINE, when set, must
// match the request's. It is a dependent, so a light button finds it as its
// supplier; supplied says whether its wires satisfy it.
class FakeUnit : public CDependent {
public:
    FakeUnit(Trace& trace, uint32_t group, double value, bool real = false)
        : group(static_cast<int32_t>(group))
        , value(value)
        , real(real)
        , mTrace(trace)
    {
    }
    int ReceiveMessage(int32_t id, int32_t messageGroup, EventMessage* message) override
    {
        if (!message || messageGroup != group) return 0;
        if (hardware && message->GetHardware() != hardware) return 0;
        if (engine && message->GetEngine() != engine) return 0;
        if (id == 'getd') {
            if (mTrace.withGets) mTrace.lines.push_back("getd " + tagText(group));
            if (real) message->SetReal(value, this);
            else message->SetInt(static_cast<int32_t>(value), this);
            return 1;
        }
        if (id != 'setd') return 0;
        mTrace.lines.push_back("setd " + tagText(group) + " " + datumText(*message));
        message->SetReceiver(this);
        const double sent = messageNumber(*message);
        if (sent != value && notify) {
            value = sent;
            Announce(value);
        } else {
            value = sent;
        }
        return 1;
    }
    // A change made elsewhere: 'chan' to the gauges.
    using CDependent::Announce;
    void Announce(double newValue)
    {
        value = newValue;
        EventMessage notice(this);
        if (real) notice.SetReal(value);
        else notice.SetInt(static_cast<int32_t>(value));
        notice.SetHardwareEngine(hardware, engine);
        notice.Broadcast('chan', group, 0);
    }
    int32_t IsSupplied() override { return supplied ? 1 : 0; }

    int32_t group;
    double value;
    bool real;
    int32_t hardware = 0;
    int32_t engine = 0;
    bool notify = true;
    bool supplied = true;

private:
    Trace& mTrace;
};

// The owner of the gauges: hands their requests to the units in turn until
// one takes it.
class FakeVehicle : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        for (CEventHandler* unit : units) {
            if (unit->ReceiveMessage(id, group, message) == 1) return 1;
        }
        return 0;
    }
    std::vector<CEventHandler*> units;
};

// The test's art folder, the recording sound player and the frame time
// (1/30 s, 2185 units), all put back afterwards.
class SwitchTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        sTrace = &trace;
        gGaugeSoundPlayer = [](const char* name, const void*) { sTrace->lines.push_back(std::string("sound ") + name); };
        gFrameTime = 2185;
    }
    void TearDown() override
    {
        sTrace = nullptr;
        CockpitArtTest::TearDown();
    }

    // A unit of the vehicle that the gauges hear.
    FakeUnit& unit(uint32_t group, double value, bool real = false)
    {
        units.push_back(std::make_unique<FakeUnit>(trace, group, value, real));
        vehicle.units.push_back(units.back().get());
        for (CGauge* gauge : gauges) units.back()->AddReceiver(gauge);
        return *units.back();
    }
    // A gauge of the type read from the items, owned by the vehicle, with
    // its first value asked for; the trace starts empty.
    template <class T> T& gauge(const std::string& items)
    {
        auto made = std::make_unique<T>();
        cockpit_test::readObject(*made, items);
        made->SetOwner(&vehicle, &panel);
        for (auto& u : units) u->AddReceiver(made.get());
        gauges.push_back(made.get());
        made->Update();
        T& result = *made;
        owned.push_back(std::move(made));
        trace.clear();
        return result;
    }
    // Every gauge and unit gone, and the trace empty, for the next case.
    void forgetAll()
    {
        gauges.clear();
        owned.clear();
        vehicle.units.clear();
        units.clear();
        trace.clear();
    }
    // The frame the gauge draws: 10 + frame index, 0 for none.
    int32_t drawnFrame(CGauge& gauge)
    {
        cockpit_test::IndexFrame frame(64, 64);
        gauge.Draw(gauge.GetLayer());
        const int colour = frame.at(gauge.GetX() + 1, gauge.GetY() + 1);
        return colour == 0 ? -1 : colour - 10;
    }
    int press(CGauge& gauge, int32_t x, int32_t y, int32_t buttons = 1)
    {
        CEventHandler* capture = nullptr;
        const int taken = gauge.OnMouseDown(x, y, buttons, capture);
        captured = capture;
        return taken;
    }

    Trace trace;
    FakeVehicle vehicle;
    cockpit_test::FakePanel panel;
    std::vector<std::unique_ptr<FakeUnit>> units;
    std::vector<std::unique_ptr<CGauge>> owned;
    std::vector<CGauge*> gauges;
    CEventHandler* captured = nullptr;

private:
    static inline Trace* sTrace = nullptr;
    test_support::RestoredValue<GaugeSoundPlayer> mPlayer{ gGaugeSoundPlayer };
    test_support::RestoredValue<int32_t> mFrameTime{ gFrameTime };
};

} // namespace switch_test

namespace switch_test {

// A gauge class whose help box is recorded instead of drawn.
template <class T> class HelpRecorded : public T {
public:
    int DrawHelpText(const char* line1, const char* line2, const char* line3, const char* line4, int32_t) override
    {
        help.clear();
        for (const char* line : { line1, line2, line3, line4 }) help.emplace_back(line ? line : "");
        return 1;
    }
    std::vector<std::string> help;
};

} // namespace switch_test
