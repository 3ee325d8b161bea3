#pragma once
// Flight controls on the stand-in container: a vehicle whose ground contact
// the test sets, an event manager that keeps what was posted, an asker that
// sends addressed messages, and an airplane with one wing section.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/sim_stream.h"
#include "support/restored_value.h"
#include "systems_fakes.h"

namespace controls_test {

// What the event manager was asked to post.
struct SPosted {
    std::string text;
    int32_t code;
    void* target;
    uint32_t type;
    int32_t seconds;
};

class RecordingEvents : public CEventManager {
public:
    CEvent* CreateEvent(const char* text, int32_t code, void* target, int32_t type, int32_t seconds) override
    {
        posted.push_back({text, code, target, static_cast<uint32_t>(type), seconds});
        return CEventManager::CreateEvent(text, code, target, type, seconds);
    }
    std::vector<SPosted> posted;
};

// Bounding surfaces that touch the ground.
class TouchingGround : public CBoundingSurfaceManager {
public:
    int32_t GetContactState() const override { return kContactAll; }
};

template <class Base> class Grounded : public Base {
public:
    void PutOnGround(bool onGround)
    {
        delete this->mBoundingSurfaces;
        this->mBoundingSurfaces = onGround ? new TouchingGround : nullptr;
        this->mGroundContact = onGround ? 1 : 0;
    }
    // The altitude of the model's position and the height of the centre of
    // gravity above the ground, in feet.
    void PlaceAt(double altitude, double aboveGround)
    {
        this->mPosition.altitude = altitude;
        this->mCGPosition.altitude = this->groundHeight + aboveGround;
    }
};
using GroundVehicle = Grounded<CVehicle>;
using GroundAirplane = Grounded<CAirplane>;

// An airplane file whose one wing section, "wing", stalls at 16.
inline std::string wingAirplaneFile(const char* section = "wing")
{
    return std::string("<bgno>\n<wing>\n<bgno>\n<foil>\n<bgno>\n<name>\nA\n<samx>\n16\n<endo>\n"
                       "<wing>\n<bgno>\n<name>\n") +
           section + "\n<foil>\nA\n<endo>\n<endo>\n<endo>\n";
}

// Gives the airplane the wing sections of wingAirplaneFile.
inline void giveWing(CAirplane& airplane, const char* section = "wing")
{
    const std::string file = wingAirplaneFile(section);
    // The wing item's object, without the airplane's own frame.
    std::string item = file.substr(std::string("<bgno>\n<wing>\n").size());
    item.resize(item.size() - std::string("<endo>\n").size());
    CMemoryStream stream(item.data(), static_cast<int32_t>(item.size()), 'sveh', false, kTextStream);
    airplane.ReadTag('wing', stream);
}

// The stand-in container on a vehicle of the class given, with the events
// recorded and the coupling setting put back afterwards.
template <class Vehicle = GroundVehicle> struct ControlsBenchOf {
    ControlsBenchOf()
    {
        gEventManager = &events;
        asker = &harness.add(std::make_unique<CSubsystem>('askr'));
    }
    // A subsystem read from the items of a stream of the kind, created as
    // the container does under its type tag.
    template <class T> T& add(const std::string& items = "", STag kind = 'sveh', uint32_t type = T::kSignature)
    {
        auto made = std::make_unique<T>();
        made->SetTag(STag(type));
        sim_test::readObject(*made, "<bgno>\n" + items + "<endo>\n", kind);
        return harness.add(std::move(made));
    }
    EventMessage message(HardwareType hardware, uint32_t datum = 0, int32_t unit = 0)
    {
        EventMessage made(asker);
        made.SetUser(EventMessage::HARDWARE, hardware);
        made.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        made.SetUser(EventMessage::UNIT, unit);
        return made;
    }
    // The answer to a 'getd' as a real (an integer answer converted), or
    // -12345 when nothing answered. The question may carry data of a type
    // (EventMessage::kTypeInt or kTypeReal), which some answer in kind.
    double ask(uint32_t group, HardwareType hardware, uint32_t datum = 0, int32_t askedType = 0)
    {
        EventMessage made = message(hardware, datum);
        if (askedType == EventMessage::kTypeInt) made.SetInt(0);
        else if (askedType == EventMessage::kTypeReal) made.SetReal(0.0);
        if (made.Broadcast('getd', static_cast<int32_t>(group), 0) != 1) return -12345.0;
        double value = 0.0;
        int32_t whole = 0;
        if (made.GetReal(value)) return value;
        if (made.GetInt(whole)) return whole;
        return -12345.0;
    }
    int setReal(uint32_t group, HardwareType hardware, double value, uint32_t datum = 0)
    {
        EventMessage made = message(hardware, datum);
        made.SetReal(value);
        return made.Broadcast('setd', static_cast<int32_t>(group), 0);
    }
    int setInt(uint32_t group, HardwareType hardware, int32_t value, uint32_t datum = 0)
    {
        EventMessage made = message(hardware, datum);
        made.SetInt(value);
        return made.Broadcast('setd', static_cast<int32_t>(group), 0);
    }
    const std::vector<SPosted>& posted() const { return events.posted; }

    test_support::RestoredValue<CEventManager*> restoreEvents{gEventManager};
    test_support::RestoredValue<int32_t> restoreCoupling{coupleRudderAileron};
    RecordingEvents events;
    systems_test::SystemsHarnessOf<Vehicle> harness;
    CSubsystem* asker = nullptr;
};
using ControlsBench = ControlsBenchOf<>;

// A subsystem read on its own from items of a stream of the kind.
template <class T> std::unique_ptr<T> readControl(const std::string& items, STag kind = 'sveh')
{
    auto made = std::make_unique<T>();
    made->SetTag(STag(T::kSignature));
    sim_test::readObject(*made, "<bgno>\n" + items + "<endo>\n", kind);
    return made;
}

} // namespace controls_test
