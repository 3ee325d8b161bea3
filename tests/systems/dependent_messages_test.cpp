// What dependents answer and publish: 'getd', 'refr', 'setd' and 'chan',
// the electrical update a change asks for, announcements and proxies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/network/dependent.h"
#include "systems_fakes.h"

namespace {

using sim_test::readObject;
using systems_test::SystemsHarness;
using vehicle_test::RecordingChecks;

// Switches, lights and fuses publish a change of state; buses and gauges do not. All five still
// ask for an electrical pass, because that request does not depend on the message.
TEST(DependentMessages, SwitchPublishesItsChangeAndAsksForOneElectricalPass)
{
    struct Case {
        const char* hardware;
        size_t changes;
    } cases[] = {{"SWITCH", 1}, {"LIGHT", 1}, {"FUSE", 1}, {"BUS", 0}, {"GAUGE", 0}};
    for (const Case& c : cases) {
        SystemsHarness harness;
        auto made = std::make_unique<CDependent>();
        readObject(*made, std::string("<bgno>\n<unId>\nSW01\n<hwId>\n") + c.hardware + "\n<st8t>\n0\n<endo>\n", 'sveh');
        CDependent& dependent = harness.add(std::move(made));
        harness.start();
        // Starting the container may ask for passes of its own, so the count is cleared to leave
        // only what SetState causes.
        harness.systems->electricalRequests = 0;
        dependent.SetState(1);
        ASSERT_EQ(harness.systems->changes.size(), c.changes) << c.hardware;
        if (c.changes) {
            // The change is published under the dependent's own unit id.
            EXPECT_EQ(harness.systems->changes[0].group, static_cast<int32_t>('SW01')) << c.hardware;
            EXPECT_EQ(harness.systems->changes[0].value, 1) << c.hardware;
        }
        EXPECT_EQ(harness.systems->electricalRequests, 1) << c.hardware;
        // No change, no message.
        dependent.SetState(1);
        EXPECT_EQ(harness.systems->changes.size(), c.changes) << c.hardware;
    }
}

TEST(DependentMessages, GetdAnswersTheStateAskedFor)
{
    // LT01 is switched on but hangs on a dead bus: hardware 1, circuit 0.
    struct Case {
        // 'st8t' asks for the dependent's own state and 'actv' for its circuit. 'valu' depends on
        // the hardware: a light answers with its circuit, 0 here, and a gauge with its state, 1.
        // Units 0 and 1 are both answered.
        HardwareType hardware;
        uint32_t datum;
        int32_t unit;
        bool answers;
        int32_t value;
    } cases[] = {
        {HW::LIGHT, 'actv', 0, true, 0},
        {HW::LIGHT, 'st8t', 0, true, 1},
        {HW::LIGHT, 'valu', 1, true, 0},
        {HW::GAUGE, 'actv', 1, true, 0},
        {HW::GAUGE, 'st8t', 1, true, 1},
        {HW::GAUGE, 'valu', 0, true, 1},
        // Another unit number does not answer.
        {HW::GAUGE, 'st8t', 2, false, 0},
    };
    for (const Case& c : cases) {
        SystemsHarness harness;
        harness.dependent("DEAD", HW::BUS).SetAddress('DEAD', HW::BUS, 0);
        CDependent& light = harness.dependent("LT01", c.hardware, {"DEAD"});
        CSubsystem& asker = harness.add(std::make_unique<CSubsystem>('askr'));
        harness.start();
        EventMessage message(&asker);
        message.SetUser(EventMessage::HARDWARE, c.hardware);
        message.SetUser(EventMessage::UNIT, c.unit);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(c.datum));
        message.Broadcast('getd', 'LT01', 0);
        int32_t value = -1;
        EXPECT_EQ(message.GetInt(value), c.answers) << STag(c.datum).getText() << " " << c.hardware;
        // The receiver tells who answered. It stays null when nobody did, which sets a missing
        // answer apart from an answer of 0.
        EXPECT_EQ(message.GetReceiver(), c.answers ? static_cast<CEventHandler*>(&light) : nullptr);
        if (c.answers) {
            EXPECT_EQ(value, c.value) << STag(c.datum).getText() << " " << c.hardware;
        }
    }
}

TEST(DependentMessages, RefrAnswersInTheFormAsked)
{
    SystemsHarness harness;
    CDependent& bus = harness.dependent("BUS1", HW::BUS);
    CSubsystem& asker = harness.add(std::make_unique<CSubsystem>('askr'));
    harness.start();

    // The data already in the message chooses the form of the answer. The 5 differs from the bus's
    // 0, so a message returned untouched would fail the check.
    EventMessage asInt(&asker);
    asInt.SetInt(5);
    asInt.SetUser(EventMessage::HARDWARE, HW::BUS);
    asInt.Broadcast('refr', 'BUS1', 0);
    int32_t intValue = -1;
    EXPECT_TRUE(asInt.GetInt(intValue));
    EXPECT_EQ(intValue, 0);
    EXPECT_EQ(asInt.GetReceiver(), static_cast<CEventHandler*>(&bus));

    EventMessage asReal(&asker);
    asReal.SetReal(5.0);
    asReal.SetUser(EventMessage::HARDWARE, HW::BUS);
    asReal.Broadcast('refr', 'BUS1', 0);
    double realValue = -1.0;
    EXPECT_TRUE(asReal.GetReal(realValue));
    EXPECT_EQ(realValue, 0.0);
    EXPECT_EQ(asReal.GetReceiver(), static_cast<CEventHandler*>(&bus));

    // The pointer form is the subsystem part, which casts back to the class.
    CSubsystem* address = nullptr;
    EXPECT_TRUE(asker.RequestAddress('BUS1', &address, HW::BUS));
    EXPECT_EQ(dynamic_cast<CDependent*>(address), &bus);
    // Going from the subsystem part to the role must end at the same place as converting the
    // dependent directly.
    EXPECT_EQ(dynamic_cast<CSystemRole*>(address), static_cast<CSystemRole*>(&bus));
}

// Only MAST is addressed. The pump goes off because it takes its supply through that switch, not
// because the message reached it.
TEST(DependentMessages, SetdSetsTheStateAndPassesItDown)
{
    SystemsHarness harness;
    CDependent& master = harness.dependent("MAST", HW::SWITCH);
    CDependent& pump = harness.dependent("PUMP", HW::UNKNOWN, {"MAST"}, HW::SWITCH);
    CSubsystem& cockpit = harness.add(std::make_unique<CSubsystem>('ckpt'));
    harness.start();
    EXPECT_EQ(pump.IsOn(), 1);
    EventMessage message(&cockpit);
    message.SetInt(0);
    message.SetUser(EventMessage::HARDWARE, HW::SWITCH);
    EXPECT_EQ(message.Broadcast('setd', 'MAST', 0), 1);
    EXPECT_EQ(master.GetState(), 0);
    EXPECT_EQ(pump.IsOn(), 0);
}

// Listens to announcements and keeps what it heard.
class CListener : public CAnnouncement {
public:
    CListener() : CAnnouncement('lstn') { }
    void OnAnnouncement(CAnnouncer* announcer) override
    {
        // Entries read as "st8t=0", the announcer's id and its new value, in order of arrival, so
        // comparing the whole list checks the order as well as the content.
        heard.push_back(std::string(announcer->GetId().getText()) + "=" + std::to_string(announcer->GetValue()));
    }
    std::vector<std::string> heard;
};

TEST(DependentMessages, AnnouncersTellTheirListenersOfChangesOnly)
{
    SystemsHarness harness;
    CDependent& master = harness.dependent("MAST", HW::SWITCH);
    auto made = std::make_unique<CDependent>();
    // <annS> and <annA> give the pump one announcer for its state and one for its circuit, which
    // accounts for the count of 2.
    readObject(*made, "<bgno>\n<unId>\nPUMP\n<annS>\n<annA>\n<swch>\nMAST\n<endo>\n", 'sveh');
    CDependent& pump = harness.add(std::move(made));
    CListener& listener = harness.add(std::make_unique<CListener>());
    harness.start();
    ASSERT_NE(pump.GetAnnouncers(), nullptr);
    ASSERT_EQ(pump.GetAnnouncers()->count(), 2);
    // The annunciator's side: a copy of the announcer with its own message as
    // sender links it.
    for (const CAnnouncer* own : {pump.GetStateAnnouncer(), pump.GetActiveAnnouncer()}) {
        CAnnouncer request;
        EventMessage message(*own->GetMessage());
        // The sender of the request is the one who gets told later, so the copied message has to
        // name the listener before the link is made.
        message.SetSender(&listener);
        request.Set(own->GetId(), &message);
        EXPECT_EQ(pump.LinkAnnouncer(&request), 1);
    }
    CAnnouncer stranger;
    stranger.Set('xxxx', nullptr);
    // An id that matches none of the pump's announcers is refused with 0.
    EXPECT_EQ(pump.LinkAnnouncer(&stranger), 0);

    // Switching the pump off announces both state and circuit, and the repeat announces nothing.
    // Turning the master off is silent as the circuit is already dead. The pump switched on again
    // changes its state only, and the circuit follows when the master returns.
    pump.SetState(0);
    pump.SetState(0);
    master.SetState(0);
    pump.SetState(1);
    master.SetState(1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"st8t=0", "actv=0", "st8t=1", "actv=1"}));
    EXPECT_EQ(pump.GetStateAnnouncer()->GetChange(), 1);
    EXPECT_EQ(pump.GetActiveAnnouncer()->GetChange(), 1);
}

// An announcer starts at 0, so setting 3 gives a change of 3. Setting 3 again resets the change to
// 0 and calls nobody.
TEST(DependentMessages, AnnouncerSetToItsValueNotifiesNobody)
{
    CListener listener;
    CAnnouncer announcer;
    announcer.Set('st8t', nullptr);
    announcer.AddListener(&listener);
    // A null listener may be added; the notifications that follow still reach the real one exactly
    // once.
    announcer.AddListener(nullptr);
    announcer.SetValue(3);
    EXPECT_EQ(announcer.GetChange(), 3);
    announcer.SetValue(3);
    EXPECT_EQ(announcer.GetChange(), 0);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"st8t=3"}));
    // The caller owns the clone. It takes over the value and the listeners, so setting it to 4 is
    // heard by the same listener as before.
    std::unique_ptr<CAnnouncer> copy(announcer.Clone());
    EXPECT_EQ(copy->GetValue(), 3);
    copy->SetValue(4);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"st8t=3", "st8t=4"}));
}

// The two proxies carry no datum of their own ('setd' of 0): each switches
// its target off when the relay's circuit turns on or off.
TEST(DependentMessages, ProxiesAreSentOnTheEdges)
{
    SystemsHarness harness;
    CDependent& master = harness.dependent("MAST", HW::SWITCH);
    CDependent& lead = harness.dependent("LEAD", HW::UNKNOWN);
    CDependent& tail = harness.dependent("TAIL", HW::UNKNOWN);
    EventMessage toLead;
    toLead.SetGroup('LEAD');
    EventMessage toTail;
    toTail.SetGroup('TAIL');
    // The readers turn the two messages into stream text, which is then placed behind <pxy1> and
    // <pxy0> as nested objects of the relay.
    EventMessageReader leadReader(&toLead);
    EventMessageReader tailReader(&toTail);
    auto made = std::make_unique<CDependent>();
    readObject(*made,
        "<bgno>\n<unId>\nRELY\n<swch>\nMAST\n<pxy1>\n" + sim_test::writeObject(leadReader, 'sveh') + "<pxy0>\n" +
            sim_test::writeObject(tailReader, 'sveh') + "<endo>\n",
        'sveh');
    harness.add(std::move(made));
    harness.start();
    // The relay's circuit comes on during start, and that already counts as an edge: <pxy1> has
    // switched LEAD off, while TAIL is untouched.
    EXPECT_EQ(lead.GetState(), 0);
    EXPECT_EQ(tail.GetState(), 1);
    master.SetState(0);
    EXPECT_EQ(tail.GetState(), 0);
    // Both targets are switched on again by hand, so that the next edge shows which of them is
    // sent a message. Turning the master on must bring down LEAD alone.
    lead.SetState(1);
    tail.SetState(1);
    master.SetState(1);
    EXPECT_EQ(lead.GetState(), 0);
    EXPECT_EQ(tail.GetState(), 1);
}

} // namespace
