// The radio manager: look-ups, the operations over all radios, its vehicle
// item and stream entries, and the vehicle's ways to its radios.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "avionics/radio/radio_manager.h"
#include "avionics_fixture.h"
#include "foundation/objects/event_message.h"
#include "sim/nearby_station.h"

namespace {

using namespace avionics_test;

// A radio of any kind and unit, hearing at a volume the test sets (below 0:
// not at all).
class TestRadio : public CRadio {
public:
    TestRadio(uint32_t kind, int32_t unit, double heardAt = -1.0)
        : CRadio(nullptr, STag('test'))
        , volume(heardAt)
    {
        // These fields belong to the base class, so they cannot stand in the initialiser list and
        // are set once the base is built.
        kindBits = kind;
        unitNumber = unit;
    }
    STag GetTypeTag() const override { return STag('test'); }
    bool CanHear(const double*, double* level) override
    {
        // The level is left untouched when nothing is heard, so a caller may read it only after a
        // true result.
        if (volume < 0.0) return false;
        *level = volume;
        return true;
    }
    double volume;
};

TEST(RadioManagerLookups, KindBitsAndUnitNumbersFindRadiosInListOrder)
{
    // The kinds are bit masks: 2 is navigation, 1 is communication, and 3 is a radio that is both
    // and so answers to either mask.
    TestRadio nav1(2, 1), nav2(2, 2), combined(3, 1), comm(1, 1);
    struct Case {
        std::vector<CRadio*> list;
        uint32_t mask;
        int32_t unit;
        CRadio* expected;
    };
    const Case cases[] = {
        {{&nav1, &nav2}, 2, 2, &nav2},
        {{&nav1, &nav2}, 2, 1, &nav1},
        {{&nav1, &nav2}, 2, 3, nullptr},
        {{&nav1, &nav2}, 1, 1, nullptr},
        // Any shared bit counts: the first in the list wins.
        {{&combined, &comm}, 3, 1, &combined},
        {{&comm, &combined}, 3, 1, &comm},
        {{&comm, &combined}, 2, 1, &combined},
    };
    for (const Case& c : cases) {
        CRadioManager manager;
        // The manager's order is the order of adding, and that decides which radio wins when
        // several match.
        for (CRadio* radio : c.list) manager.AddRadio(radio);
        EXPECT_EQ(manager.FindRadio(c.mask, c.unit), c.expected) << c.mask << " unit " << c.unit;
    }
}

TEST(RadioManagerLookups, TheLoudestRadioThatHearsGivesTheVolume)
{
    struct Case {
        std::vector<double> volumes;
        bool heard;
        double volume;
    };
    const Case cases[] = {
        {{}, false, 0.0},
        {{-1.0, -1.0}, false, 0.0},
        {{-1.0, 0.3}, true, 0.3},
        {{0.7, 0.3}, true, 0.7},
        {{0.0, -1.0}, true, 0.0},
    };
    for (const Case& c : cases) {
        // Declared before the manager, so the radios outlive it: the manager only holds plain
        // pointers to them.
        std::vector<std::unique_ptr<TestRadio>> radios;
        CRadioManager manager;
        // Heard and volume are separate answers. A radio that hears at 0.0 still counts as
        // hearing, so the result cannot be derived from a volume above zero.
        for (double v : c.volumes) {
            radios.push_back(std::make_unique<TestRadio>(1, 1, v));
            manager.AddRadio(radios.back().get());
        }
        double frequency = 118.0;
        // An impossible starting value shows that CanHearAny writes the volume even when it
        // returns false or has no radios: 0.0 is expected then, not -5.0.
        double volume = -5.0;
        EXPECT_EQ(manager.CanHearAny(&frequency, &volume), c.heard);
        EXPECT_EQ(volume, c.volume);
    }
}

TEST(RadioManagerLookups, AManagerGoneLeavesItsRadios)
{
    TestRadio radio(2, 1);
    radio.SetFrequency(110.0);
    {
        // The inner block ends the manager's life while the radio is still in use. The radio is a
        // local object, so a manager that deleted its radios would fail here.
        CRadioManager manager;
        manager.AddRadio(&radio);
        EXPECT_EQ(manager.GetCount(), 1);
    }
    // Still a whole radio: its id and its frequency arithmetic answer.
    EXPECT_GE(radio.GetRadioId(), 0);
    EXPECT_EQ(radio.GetFlags(), 2u);
}

TEST(RadioManagerVehicle, TheVehicleLooksRadiosUpByTheirUnitIds)
{
    // A radio with a unit id of its own answers to it, not to its type; one
    // without answers to its type, which is its unit id.
    AvionicsVehicle fixture;
    // The first receiver has a unit id but no number and is found as number 1. The second has
    // number 2 and no unit id, so it is found under its type.
    fixture.read("<elec>\nelec\n<bgno>\n" + subsystem("navi", "<unId>\nnav1\n") + subsystem("navi", "<uNum>\n2\n") +
        "<endo>\n" + managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2)));
    CVehicle& vehicle = *fixture.vehicle;
    struct Case {
        uint32_t unitId;
        uint32_t number;
        CRadio* expected;
    };
    // The second case is the telling one: the first receiver is of type navi with number 1, yet
    // the vehicle does not find it there because its own id takes the type's place.
    const Case cases[] = {
        {'nav1', 1, fixture.subsystem(1)},
        {'navi', 1, nullptr},
        {'navi', 2, fixture.subsystem(2)},
        {'nav1', 2, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vehicle.FindRadio(c.number, c.unitId, 1), static_cast<void*>(c.expected)) << c.number;
    // The manager's own address look-up keeps the type.
    EXPECT_EQ(fixture.manager()->FindByAddress('navi', 1), fixture.subsystem(1));
}

TEST(RadioManagerVehicle, TheVehicleFindsTheRadiosItsFileNames)
{
    AvionicsVehicle fixture;
    // The receivers are subsystems 1 and 2 and the direction finder is 3. The manager's entries
    // follow the same order, so list position and subsystem position agree in this test.
    fixture.read(twoNavsAndADF() +
        managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2) + radioEntry("rdio", "adfr", 1)));
    CRadioManager* manager = fixture.manager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetCount(), 3);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(manager->GetRadio(i), fixture.subsystem(i)) << i;
    // Positions count from 1, and one past the end gives null.
    EXPECT_EQ(manager->GetRadio(4), nullptr);
    CVehicle& vehicle = *fixture.vehicle;
    EXPECT_EQ(vehicle.GetNavRadio(1), static_cast<void*>(fixture.subsystem(1)));
    EXPECT_EQ(vehicle.GetNavRadio(2), static_cast<void*>(fixture.subsystem(2)));
    // 64 is the kind bit the direction finder answers to, the mask that FindRadio of the manager
    // compares.
    EXPECT_EQ(vehicle.GetRadio(64, 1), static_cast<void*>(fixture.subsystem(3)));
    EXPECT_EQ(vehicle.FindRadio(1, 'adfr', 1), static_cast<void*>(fixture.subsystem(3)));
    EXPECT_EQ(vehicle.FindRadio(2, 'adfr', 1), nullptr);
    EXPECT_EQ(vehicle.RadioManagerCount(), 3);

    // A subsystem asking for 'RADO' gets the manager.
    EventMessage message(nullptr);
    EXPECT_EQ(fixture.systems()->ReceiveMessage('refr', 'RADO', &message), 1);
    void* answer = nullptr;
    EXPECT_TRUE(message.GetVoid(answer));
    EXPECT_EQ(answer, static_cast<void*>(vehicle.GetRadioManager()));
    // A void pointer may only be cast back to the type it was stored as. This holds the answer to
    // being a CStreamableObject pointer, whose address may differ from that of the whole manager.
    EXPECT_EQ(static_cast<CStreamableObject*>(answer), static_cast<CStreamableObject*>(manager));
}

TEST(RadioManagerVehicle, AManagerReadBeforeTheSystemsBindsWhenTheVehicleStarts)
{
    AvionicsVehicle fixture;
    // The manager's entries come before the systems in the text, so the radios they name do not
    // exist yet when they are read.
    fixture.read(managerOf(radioEntry("rdio", "navi", 2) + radioEntry("rdio", "adfr", 1)) + twoNavsAndADF());
    CRadioManager* manager = fixture.manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetCount(), 0);
    // Entries that cannot be bound yet are kept as pending and are not dropped, which is what lets
    // Initialize resolve them.
    EXPECT_EQ(manager->GetPendingCount(), 2);
    // The variation the vehicle takes at its start comes from a station.
    vehicle_test::NearbyStation station(fixture.vehicle->GetPosition(), 3.0f);
    fixture.vehicle->Initialize();
    ASSERT_EQ(manager->GetCount(), 2);
    // Binding later keeps the order of the entries, not that of the subsystems: the second
    // receiver was named first and takes position 1.
    EXPECT_EQ(manager->GetRadio(1), fixture.subsystem(2));
    EXPECT_EQ(manager->GetRadio(2), fixture.subsystem(3));
    EXPECT_EQ(manager->GetPendingCount(), 0);
}

TEST(RadioManagerVehicle, AClonedVehicleListsItsOwnRadiosInTheSameOrder)
{
    AvionicsVehicle fixture;
    fixture.read(twoNavsAndADF() +
        managerOf(radioEntry("rdio", "adfr", 1) + radioEntry("rdio", "navi", 2) + radioEntry("rdio", "navi", 1)));
    // Clone hands a new vehicle to the caller under a base type, so it is cast back and owned
    // here.
    std::unique_ptr<CVehicle> copy(static_cast<CVehicle*>(fixture.vehicle->Clone()));
    auto* manager = dynamic_cast<CRadioManager*>(copy->GetRadioManager());
    auto* systems = dynamic_cast<CSystems*>(copy->GetSystems());
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(systems, nullptr);
    ASSERT_EQ(manager->GetCount(), 3);
    EXPECT_EQ(manager->GetOwner(), copy.get());
    // The entries name the direction finder, the second receiver and the first, which are
    // subsystems 3, 2 and 1. The copy must keep this order and not fall back to that of the
    // subsystems.
    const int32_t positions[] = {3, 2, 1};
    for (int32_t i = 1; i <= 3; ++i) {
        CRadio* radio = manager->GetRadio(i);
        EXPECT_EQ(radio, dynamic_cast<CRadio*>(systems->GetSubsystem(positions[i - 1]))) << i;
        // A copy that merely took over the pointers would list the original's radios, and these
        // would dangle once that vehicle is gone.
        EXPECT_NE(radio, fixture.manager()->GetRadio(i)) << i;
        EXPECT_EQ(radio->GetOwner(), copy.get()) << i;
    }
}

TEST(RadioManagerMessages, TheUnitNumberPicksTheReceivers)
{
    AvionicsVehicle fixture;
    fixture.read(twoNavsAndADF());
    CRadio* first = fixture.subsystem(1);
    CRadio* second = fixture.subsystem(2);
    struct Case {
        int32_t unit;
        int firstTakes;
        int secondTakes;
    };
    // Unit 0 addresses every receiver, 1 and 2 only the one with that number, and 3 neither. The
    // return value tells whether the message was taken.
    const Case cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 1}, {3, 0, 0}};
    double frequency = 110.0;
    for (const Case& c : cases) {
        // Each case tunes to a new value, 111 to 114, so a radio that takes the message visibly
        // changes and one that ignores it visibly keeps the old frequency.
        frequency += 1.0;
        EventMessage message;
        message.SetUser(EventMessage::UNIT, c.unit);
        message.SetUser(EventMessage::DATATAG, 'tune');
        message.SetReal(frequency);
        // Read before sending, because a receiver passed over must stay on whatever an earlier
        // case left it on.
        const double before[] = {first->GetFrequency(0), second->GetFrequency(0)};
        EXPECT_EQ(first->ReceiveMessage('setd', 'navi', &message), c.firstTakes) << c.unit;
        EXPECT_EQ(second->ReceiveMessage('setd', 'navi', &message), c.secondTakes) << c.unit;
        EXPECT_NEAR(first->GetFrequency(0), c.firstTakes ? frequency : before[0], 1e-9) << c.unit;
        EXPECT_NEAR(second->GetFrequency(0), c.secondTakes ? frequency : before[1], 1e-9) << c.unit;
        // Another unit id is no message for a navigation receiver.
        EXPECT_EQ(first->ReceiveMessage('setd', 'comm', &message), 0);
    }
}

TEST(RadioManagerMessages, TheVehicleTunesARadioByItsAddress)
{
    AvionicsVehicle fixture;
    fixture.read(twoNavsAndADF() + managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2)));
    CRadio* second = fixture.subsystem(2);
    struct Case {
        double value;
        double tuned;
    };
    // NaN and infinity leave the 113.9 of the first case in place, and the last case shows that
    // the radio still tunes after refusing them.
    const Case cases[] = {{113.9, 113.9}, {std::nan(""), 113.9}, {INFINITY, 113.9}, {109.95, 109.95}};
    for (const Case& c : cases) {
        EventMessage message;
        // The system tag sends the message to the radios, while the unit number and the hardware
        // tag together pick one. The message's own receiver parameter is 0.
        message.SetSystem('radi');
        message.SetUser(EventMessage::UNIT, 2);
        message.SetUser(EventMessage::HARDWARE, 'navi');
        message.SetReal(c.value);
        // The vehicle reports the message as handled even when the radio refuses the value, so the
        // return value says nothing about whether the tuning took place.
        EXPECT_EQ(fixture.vehicle->ReceiveMessage('setd', 0, &message), 1);
        EXPECT_NEAR(second->GetFrequency(0), c.tuned, 1e-9) << c.value;
        EXPECT_NEAR(fixture.subsystem(1)->GetFrequency(0), 108.0, 1e-9);
    }
    EventMessage ask;
    ask.SetSystem('radi');
    ask.SetUser(EventMessage::UNIT, 2);
    ask.SetUser(EventMessage::HARDWARE, 'navi');
    // Asking with the same address answers with a pointer to the radio itself, not with its
    // frequency.
    EXPECT_EQ(fixture.vehicle->ReceiveMessage('getd', 0, &ask), 1);
    void* answer = nullptr;
    EXPECT_TRUE(ask.GetVoid(answer));
    EXPECT_EQ(answer, static_cast<void*>(second));
}

TEST(RadioManagerStream, EntriesOfRadiosNotListedArePassedOver)
{
    AvionicsVehicle fixture;
    // No subsystem has the type zzzz. The entry after it carries an object nested in its body,
    // whose end line must not be taken for the end of the entry.
    fixture.read(twoNavsAndADF() + managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "zzzz", 1) +
        radioEntry("rdio", "navi", 2, "<tune>\n999\n<bgno>\n<endo>\n")));
    CRadioManager* manager = fixture.manager();
    // The entry without a radio leaves no gap in the list: the second receiver, named third,
    // stands at position 2.
    ASSERT_EQ(manager->GetCount(), 2);
    EXPECT_EQ(manager->GetRadio(2), fixture.subsystem(2));
    // A 'tune' of a radio that is not listed, with an object of its own
    // inside, and the entry after it.
    readObject(*manager,
        "<bgno>\n" + radioEntry("tune", "adfr", 1, "<tune>\n500\n<bgno>\n<tune>\n1\n<endo>\n") +
            radioEntry("tune", "navi", 2, "<tune>\n113.9\n") + "<endo>\n",
        'levl');
    // The second receiver's entry comes after the one passed over, so this value arrives only if
    // skipping stopped at exactly the right end line.
    EXPECT_NEAR(fixture.subsystem(2)->GetFrequency(0), 113.9, 1e-9);
    // The direction finder is still on its starting 200: neither the 500 of its entry nor the 1
    // nested inside has reached it.
    EXPECT_EQ(fixture.subsystem(3)->GetFrequency(0), 200.0);
}

TEST(RadioManagerStream, ABinaryEntryOfARadioNotListedIsReadOver)
{
    AvionicsVehicle source;
    // The direction finder is listed first, so its entry precedes the receiver's in the stream and
    // the target has to get past it to reach the 113.9.
    source.read(twoNavsAndADF() + managerOf(radioEntry("rdio", "adfr", 1) + radioEntry("rdio", "navi", 2)));
    source.subsystem(2)->SetFrequency(113.9);
    source.subsystem(3)->SetFrequency(350.0);
    const std::string situation = writeObject(*source.manager(), 'levl', kBinaryStream);

    // The direction finder is not listed: its entry, ending in a number
    // whose bytes run into the end line, is read over.
    AvionicsVehicle target;
    target.read(twoNavsAndADF() + managerOf(radioEntry("rdio", "navi", 2)));
    readObject(*target.manager(), situation, 'levl', kBinaryStream);
    EXPECT_NEAR(target.subsystem(2)->GetFrequency(0), 113.9, 1e-9);
    // The finder exists in the target vehicle but is not in its manager's list, and that alone
    // keeps the 350.0 away from it.
    EXPECT_EQ(target.subsystem(3)->GetFrequency(0), 200.0);
}

TEST(RadioManagerStream, EntriesReadBackBoundAndInStep)
{
    for (int32_t mode : kModes) {
        AvionicsVehicle source;
        // Listed against the order of the subsystems, so a reader that simply took the radios as
        // they come would fail the position checks below.
        source.read(twoNavsAndADF() + managerOf(radioEntry("rdio", "navi", 2) + radioEntry("rdio", "navi", 1)));
        source.subsystem(1)->SetFrequency(113.9);
        source.subsystem(2)->SetFrequency(110.3);
        // The tag chooses what is written: 'sveh' gives the list of radios with their addresses,
        // 'levl' the tuning of the radios listed.
        const std::string vehicleText = writeObject(*source.manager(), 'sveh', mode);
        const std::string situationText = writeObject(*source.manager(), 'levl', mode);
        // The exact layout is checked in text mode only, since the tabs, tags and comment lines
        // searched for belong to that form.
        if (mode == kTextStream) {
            // Each entry: the comment line, the address, then the radio.
            EXPECT_NE(vehicleText.find("\t<rdio> ---- radio entry ----\n\tnavi\n\t2\n\t<bgno>"), std::string::npos);
            EXPECT_NE(situationText.find("\t<tune> ---- radio tune entry ----\n\tnavi\n\t1\n\t<bgno>"),
                std::string::npos);
        }

        AvionicsVehicle target;
        target.read(twoNavsAndADF());
        // A separate manager built for the target vehicle, whose file named none. Declared after
        // the vehicle, it is destroyed before it.
        CRadioManager manager(target.vehicle.get());
        // The list has to be read before the situation: tune entries of radios not yet listed
        // would be passed over and the frequencies lost.
        readObject(manager, vehicleText, 'sveh', mode);
        ASSERT_EQ(manager.GetCount(), 2) << mode;
        EXPECT_EQ(manager.GetRadio(1), target.subsystem(2));
        EXPECT_EQ(manager.GetRadio(2), target.subsystem(1));
        readObject(manager, situationText, 'levl', mode);
        EXPECT_NEAR(target.subsystem(1)->GetFrequency(0), 113.9, 1e-9) << mode;
        EXPECT_NEAR(target.subsystem(2)->GetFrequency(0), 110.3, 1e-9) << mode;
        // Writing the manager again must give the same bytes, which also covers the order of the
        // entries and whatever the two frequency checks do not look at.
        EXPECT_EQ(writeObject(manager, 'levl', mode), situationText) << mode;
    }
}

} // namespace
