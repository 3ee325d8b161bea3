// The transponder and the KT 76: octal code arithmetic, the switch, the
// timed power-up, the altitude asked from the altimeter, the texts, the
// messages, codes that are no squawk, and the KT 76's typed entry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "avionics/radio/transponder.h"
#include "avionics_fixture.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"

namespace {

std::string codeText(CTransponder& xpdr)
{
    // The transponder fills a VRKStr, and the helper returns a copy that outlives it.
    VRKStr text;
    xpdr.GetCodeText(text);
    return text.getText();
}

std::string altitudeText(CTransponder& xpdr)
{
    VRKStr text;
    xpdr.GetAltitudeText(text);
    return text.getText();
}

// A 'setd' or 'getd' to the transponder's own address.
int sendTo(CTransponder& xpdr, int32_t action, int32_t datum, EventMessage& message)
{
    // The tag names the datum, and the set's own unit id serves as the group. The result is 1 when
    // the set takes the message and 0 when it does not.
    message.SetUser(EventMessage::DATATAG, datum);
    return xpdr.ReceiveMessage(action, static_cast<int32_t>(xpdr.GetUnitId().getCode()), &message);
}

int setReal(CTransponder& xpdr, int32_t datum, double value)
{
    EventMessage message;
    message.SetReal(value);
    return sendTo(xpdr, 'setd', datum, message);
}

int setInt(CTransponder& xpdr, int32_t datum, int32_t value)
{
    EventMessage message;
    message.SetInt(value);
    return sendTo(xpdr, 'setd', datum, message);
}

int32_t getInt(CTransponder& xpdr, int32_t datum)
{
    EventMessage message;
    EXPECT_EQ(sendTo(xpdr, 'getd', datum, message), 1);
    // The -1 is returned if the answer holds no integer, so the caller's comparison with 0 or 1
    // fails as well.
    int32_t value = -1;
    EXPECT_TRUE(message.GetInt(value));
    return value;
}

// A powered set past its power-up, in the mode its switch gives.
void settle(CTransponder& xpdr, int32_t switchPosition)
{
    // Setting the mode directly after the switch skips the timed address displays of an ordinary
    // power-up. The update of 0 s lets the set act on its new state without using up time on its
    // timers.
    xpdr.SetCircuitState(1);
    xpdr.SetModeSwitch(switchPosition);
    xpdr.SetMode(switchPosition);
    xpdr.Update(0.0);
}

TEST(Transponder, CodeArithmeticIsOctal)
{
    struct Case {
        const char* name;
        int32_t start;
        std::function<void(CTransponder&)> step;
        int32_t expected;
    };
    // A code is kept as a decimal number whose digits run from 0 to 7. Seeking carries between
    // digits: 1277 plus one turns both sevens to 0 and the 2 to 3, giving 1300. The thousands
    // digit takes no part, so 7777 goes to 7000 and 0 goes down to 777. The digit steps roll one
    // digit and leave its neighbours alone.
    const Case cases[] = {
        {"seek up carries", 1277, [](CTransponder& x) { x.FractionSeekUp(); }, 1300},
        {"seek up stops at 7000", 7777, [](CTransponder& x) { x.FractionSeekUp(); }, 7000},
        {"seek up in the units", 4521, [](CTransponder& x) { x.FractionSeekUp(); }, 4522},
        {"seek down borrows", 1300, [](CTransponder& x) { x.FractionSeekDown(); }, 1277},
        {"seek down stops at 0777", 0, [](CTransponder& x) { x.FractionSeekDown(); }, 777},
        {"units digit rolls without carry", 1277, [](CTransponder& x) { x.CodeDigitUp1(0); }, 1270},
        {"units digit rolls down", 1270, [](CTransponder& x) { x.CodeDigitDown1(0); }, 1277},
        {"tens digit", 1277, [](CTransponder& x) { x.CodeDigitUp10(0); }, 1207},
        {"hundreds digit", 4521, [](CTransponder& x) { x.CodeDigitDown100(0); }, 4421},
        {"thousands digit rolls", 7000, [](CTransponder& x) { x.CodeDigitUp1000(0); }, 0},
        {"thousands digit down", 0, [](CTransponder& x) { x.CodeDigitDown1000(0); }, 7000},
        {"the second code leaves the first", 4521, [](CTransponder& x) { x.CodeDigitUp1(1); }, 4521},
        {"a code index past the two", 4521, [](CTransponder& x) { x.CodeDigitUp1(2); }, 4521},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTransponder xpdr;
        xpdr.SetCode(c.start);
        c.step(xpdr);
        EXPECT_EQ(xpdr.GetCode(), c.expected);
        // The active code can be read both as a code and as frequency 0, and the two must agree.
        EXPECT_EQ(xpdr.GetFrequency(0), c.expected);
    }
    CTransponder xpdr;
    // The second code starts at 1200: a units step gives 1201, and taking one from the thousands
    // gives 0201, which is the number 201. The first code stays at 1200.
    xpdr.CodeDigitUp1(1);
    xpdr.CodeDigitDown1000(1);
    EXPECT_EQ(xpdr.GetFrequency(1), 201.0);
    EXPECT_EQ(xpdr.GetCode(), 1200);
}

TEST(Transponder, TheSwitchSkipsThePowerUpPositions)
{
    struct Case {
        int32_t from;
        bool up;
        int32_t expected;
    };
    // Positions 1 and 2 belong to the power-up, so a step goes straight between 0 and 3. At 0 and
    // 6 a further step outward changes nothing.
    const Case cases[] = {{0, true, 3}, {3, false, 0}, {3, true, 4}, {6, true, 6}, {4, false, 3}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
        CTransponder xpdr;
        xpdr.SetModeSwitch(c.from);
        if (c.up) xpdr.ModeSwitchUp();
        else xpdr.ModeSwitchDown();
        EXPECT_EQ(xpdr.GetModeSwitch(), c.expected);
    }
}

TEST(Transponder, TheFactoryAndTheAircraftMakeDifferentSets)
{
    CTransponder factory;
    // The constructor picks the values, not the presence of an aircraft: this one is given a null
    // vehicle and still gets the 16 and the 0.1.
    CTransponder unit(nullptr, STag('xpdr'));
    EXPECT_EQ(factory.GetReplyTimer(), 22 * CTransponder::kFixedOne);
    EXPECT_EQ(unit.GetReplyTimer(), 16 * CTransponder::kFixedOne);
    EXPECT_EQ(factory.GetSeekIncrement(), 1.0);
    EXPECT_EQ(unit.GetSeekIncrement(), 0.1);
    for (CTransponder* xpdr : {&factory, &unit}) {
        EXPECT_EQ(xpdr->GetCode(), 1200);
        EXPECT_EQ(xpdr->GetFlags(), CRadio::kTransponder);
        EXPECT_EQ(xpdr->GetMode(), CTransponder::kModeAddressHigh);
        EXPECT_EQ(xpdr->GetModeSwitch(), CTransponder::kModeStandby);
        EXPECT_EQ(xpdr->GetUpdatePeriod(), 1.0);
        EXPECT_FALSE(xpdr->IsTunable());
    }
}

struct STimelineCase {
    // The timers move only in updates, so a longer step makes each change show later.
    double step;
    // The first times the texts and the lamp change.
    double addressLow;
    double standby;
    double replyDark;
};

TEST(Transponder, PowerUpShowsTheAddressHalvesThenTheSwitch)
{
    // The first change comes one step after 4 s, the second after twice that time, and the lamp
    // goes dark one step after 16 s. For steps of 0.25 s this gives 4.25, 2 * 4.25 = 8.5 and
    // 16.25; for steps of 1 s it gives 5, 10 and 17.
    const STimelineCase cases[] = {{0.25, 4.25, 8.5, 16.25}, {1.0, 5.0, 10.0, 17.0}};
    for (const STimelineCase& c : cases) {
        SCOPED_TRACE(c.step);
        CTransponder xpdr(nullptr, STag('xpdr'));
        xpdr.SetCode(4521);
        // t = 0: the update finds the set off with its switch at SBY.
        xpdr.Update(c.step);
        xpdr.SetCircuitState(1);
        // The loop runs to 20 s, beyond the last change in either case, so a text or lamp that
        // came back would be noticed.
        for (int32_t n = 1; n * c.step <= 20.0; ++n) {
            const double t = n * c.step;
            // The update comes before the checks, so they see the set as it is after t seconds of
            // power.
            xpdr.Update(c.step);
            SCOPED_TRACE(t);
            if (t < c.addressLow) {
                EXPECT_EQ(altitudeText(xpdr), "AA1");
                EXPECT_EQ(codeText(xpdr), "1234");
            } else if (t < c.standby) {
                EXPECT_EQ(altitudeText(xpdr), "AA2");
                EXPECT_EQ(codeText(xpdr), "5678");
            } else {
                EXPECT_EQ(xpdr.GetMode(), CTransponder::kModeStandby);
                EXPECT_EQ(codeText(xpdr), "4521");
                EXPECT_EQ(altitudeText(xpdr), "");
            }
            // The display mode stays at standby even while GetMode still gives an address half.
            EXPECT_EQ(xpdr.GetDisplayMode() == CTransponder::kModeStandby, true);
            EXPECT_EQ(xpdr.IsReplyLamp(), t < c.replyDark);
        }
    }
    // Four seconds of quarter steps leave 16 units of the first half.
    CTransponder xpdr(nullptr, STag('xpdr'));
    xpdr.Update(0.25);
    xpdr.SetCircuitState(1);
    for (int32_t n = 0; n < 16; ++n) xpdr.Update(0.25);
    // At exactly 4 s the first half is still running; the table above has the change one quarter
    // step later.
    EXPECT_EQ(xpdr.GetSequenceTimer(), 16);
}

TEST(Transponder, SwitchedOffTheSetGoesDarkAndStartsOverWhenOn)
{
    CTransponder xpdr;
    settle(xpdr, CTransponder::kModeAltitude);
    ASSERT_TRUE(xpdr.IsAltitudeLamp());
    // Four steps down end at off, since the one from standby passes over both power-up positions.
    xpdr.ModeSwitchDown();
    xpdr.ModeSwitchDown();
    xpdr.ModeSwitchDown();
    xpdr.ModeSwitchDown();
    ASSERT_EQ(xpdr.GetModeSwitch(), 0);
    // The mode follows the switch at the next update. The circuit state is still 1 here, so it is
    // the switch alone that makes the set unpowered and its text empty.
    xpdr.Update(1.0);
    EXPECT_EQ(xpdr.GetMode(), CTransponder::kModeOff);
    EXPECT_FALSE(xpdr.IsPowered());
    EXPECT_EQ(codeText(xpdr), "");
    xpdr.ModeSwitchUp();
    xpdr.Update(1.0);
    // The set does not go back to the altitude mode it had before; it starts again with the first
    // address half.
    EXPECT_EQ(xpdr.GetMode(), CTransponder::kModeAddressHigh);
    xpdr.Update(1.0);
    EXPECT_EQ(altitudeText(xpdr), "AA1");
    // Hours of updates do not run the timers past their end.
    for (int32_t n = 0; n < 100000; ++n) xpdr.Update(1.0);
    // The loop covers 100000 s, nearly 28 hours. A timer that kept counting below zero could wrap
    // and light the lamp or bring back an address half.
    EXPECT_FALSE(xpdr.IsReplyLamp());
    EXPECT_EQ(xpdr.GetMode(), CTransponder::kModeStandby);
}

TEST(Transponder, LampsAndTextsFollowTheMode)
{
    struct Case {
        int32_t mode;
        const char* code;
        const char* altitude;
        bool on, standby, altitudeLamp;
    };
    // The test mode lights all three lamps. In altitude mode the on lamp is dark, and the altitude
    // reads 000 because the set has no aircraft and so no altimeter to ask.
    const Case cases[] = {
        {CTransponder::kModeStandby, "4521", "", false, true, false},
        {CTransponder::kModeTest, "8888", "-888", true, true, true},
        {CTransponder::kModeOn, "4521", "", true, false, false},
        {CTransponder::kModeAltitude, "4521", "000", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CTransponder xpdr;
        xpdr.SetCode(4521);
        settle(xpdr, c.mode);
        EXPECT_EQ(codeText(xpdr), c.code);
        EXPECT_EQ(altitudeText(xpdr), c.altitude);
        EXPECT_EQ(xpdr.IsOnLamp(), c.on);
        EXPECT_EQ(xpdr.IsStandbyLamp(), c.standby);
        EXPECT_EQ(xpdr.IsAltitudeLamp(), c.altitudeLamp);
        // The lamps can also be read by message, and these answers must match the lamp methods
        // above.
        EXPECT_EQ(getInt(xpdr, 'on__'), c.on ? 1 : 0);
        EXPECT_EQ(getInt(xpdr, 'sby_'), c.standby ? 1 : 0);
        EXPECT_EQ(getInt(xpdr, 'fl__'), c.altitudeLamp ? 1 : 0);
        // The test bit shows the all-eights pattern on every code text.
        xpdr.SetTest(true);
        // The pattern has to cover the frequency text as well as the code text, in whichever mode
        // the set is.
        VRKStr frequency;
        xpdr.GetFrequencyText(frequency, 0);
        EXPECT_STREQ(frequency.getText(), "8888");
        EXPECT_EQ(codeText(xpdr), "8888");
        // Without power every text and lamp is dark.
        xpdr.SetCircuitState(0);
        // The test bit is still set at this point, so the missing power has to win over it.
        EXPECT_EQ(codeText(xpdr), "");
        EXPECT_EQ(altitudeText(xpdr), "");
        EXPECT_FALSE(xpdr.IsOnLamp() || xpdr.IsStandbyLamp() || xpdr.IsAltitudeLamp() || xpdr.IsReplyLamp());
    }
}

TEST(Transponder, IdentLightsTheReplyLampOnlyWhenReplying)
{
    const int32_t lit[] = {CTransponder::kModeOn, CTransponder::kModeAltitude};
    const int32_t dark[] = {CTransponder::kModeStandby};
    for (int32_t mode : lit) {
        CTransponder xpdr;
        settle(xpdr, mode);
        // Thirty seconds outlast the 22 units of the reply timer, so any light seen afterwards
        // comes from the ident.
        for (int32_t n = 0; n < 30; ++n) xpdr.Update(1.0);
        ASSERT_FALSE(xpdr.IsReplyLamp());
        setInt(xpdr, 'idt_', 1);
        // The ident starts the timer again at the full 22 units that a default-built set begins
        // with.
        EXPECT_EQ(xpdr.GetReplyTimer(), 22 * CTransponder::kFixedOne);
        EXPECT_TRUE(xpdr.IsReplyLamp());
    }
    for (int32_t mode : dark) {
        CTransponder xpdr;
        settle(xpdr, mode);
        for (int32_t n = 0; n < 30; ++n) xpdr.Update(1.0);
        // Here the ident is called directly and not sent as a message; in standby it must leave
        // the lamp dark.
        xpdr.Ident();
        EXPECT_FALSE(xpdr.IsReplyLamp());
    }
    CTransponder xpdr;
    xpdr.SetCode(4521);
    setInt(xpdr, 'vfr_', 1);
    EXPECT_EQ(xpdr.GetCode(), 1200);
}

// An altimeter that answers the transponder's request (unit 1, gauge
// hardware, data tag 'alti').
class AnsweringAltimeter : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Any other request gets 0, so the asked counter goes up only for requests that fit in
        // full.
        if (id != 'getd' || group != 'alti' || message->GetUser(EventMessage::DATATAG) != 'alti' ||
            message->GetUser(EventMessage::HARDWARE) != HW::GAUGE || message->GetUser(EventMessage::UNIT) != 1)
            return 0;
        ++asked;
        // Passing itself along with the value names the altimeter as the one that answered, which
        // lets the transponder go to it directly later.
        message->SetReal(feet, this);
        return 1;
    }
    double feet = 12345.6;
    int asked = 0;
};

TEST(Transponder, TheAltitudeComesFromTheAltimeterThatAnswered)
{
    // The altimeter is declared first and therefore destroyed last, so it outlives the transponder
    // that was answered by it.
    AnsweringAltimeter altimeter;
    CVehicle vehicle;
    CTransponder xpdr(&vehicle, STag('xpdr'));
    settle(xpdr, CTransponder::kModeAltitude);
    // Nobody answers yet.
    EXPECT_EQ(xpdr.GetPressureAltitude(), 0);
    EXPECT_EQ(altitudeText(xpdr), "000");
    xpdr.AddReceiver(&altimeter);
    // The fraction is dropped: 12345.6 becomes 12345. The text below shows hundreds of feet, so it
    // reads 123.
    EXPECT_EQ(xpdr.GetPressureAltitude(), 12345);
    EXPECT_EQ(altitudeText(xpdr), "123");
    EventMessage message;
    // The set also answers an altitude request addressed to itself, and to do so it asks the
    // altimeter once more.
    ASSERT_EQ(sendTo(xpdr, 'getd', 'alti', message), 1);
    double answered = 0.0;
    EXPECT_TRUE(message.GetReal(answered));
    EXPECT_EQ(answered, 12345.0);
    // Once answered, the request goes to that altimeter, not round the
    // receivers.
    xpdr.RemoveReceiver(&altimeter);
    altimeter.feet = -250.9;
    // The cut goes toward zero, so -250.9 gives -250 and not -251. In hundreds that is -2, shown
    // with its sign and two digits as -02.
    EXPECT_EQ(xpdr.GetPressureAltitude(), -250);
    EXPECT_EQ(altitudeText(xpdr), "-02");
    // A value that is not a number must come out as 0, since converting it to an integer has no
    // defined result in C++.
    altimeter.feet = NAN;
    EXPECT_EQ(xpdr.GetPressureAltitude(), 0);
    // The six requests are the three altitude readings, the two altitude texts and the message
    // answered above, all made after the altimeter was added.
    EXPECT_EQ(altimeter.asked, 6);
    // A set without an aircraft asks nobody.
    CTransponder loose;
    loose.AddReceiver(&altimeter);
    EXPECT_EQ(loose.GetPressureAltitude(), 0);
    EXPECT_EQ(altimeter.asked, 6);
}

TEST(Transponder, SetsNamedLikeTheAltimeterDoNotAskEachOtherForEver)
{
    // Each hears the other's request as one to an altimeter, and would ask
    // again to answer it.
    avionics_test::AvionicsVehicle craft;
    // Both sets get the unit id 'alti', the very address to which a transponder sends its altitude
    // request.
    craft.read("<elec>\nelec\n<bgno>\n" + avionics_test::subsystem("xpdr", "<unId>\nalti\n") +
        avionics_test::subsystem("xpdr", "<unId>\nalti\n") + "<endo>\n");
    craft.systems()->Initialize();
    for (int32_t position : {1, 2}) {
        auto* xpdr = craft.subsystem<CTransponder>(position);
        ASSERT_NE(xpdr, nullptr);
        settle(*xpdr, CTransponder::kModeAltitude);
    }
    auto* xpdr = craft.subsystem<CTransponder>(1);
    EXPECT_EQ(xpdr->GetPressureAltitude(), 0);
    // The second call checks that the first one ended without leaving anything behind that alters
    // the answer.
    EXPECT_EQ(xpdr->GetPressureAltitude(), 0);
    EXPECT_EQ(altitudeText(*xpdr), "000");
}

TEST(Transponder, MessagesSetTheCodesAndTheSwitch)
{
    struct Case {
        // After the i come the code, 1 or 2, then the digit, 1 for thousands to 4 for units, and
        // the direction. So 'i24-' takes one from the units of 1200, and the 0 rolls to 7 without
        // a borrow: 1207. The last three tags name a fifth digit, a third code and an unknown
        // direction, and change nothing.
        int32_t datum;
        int32_t code0;
        int32_t code1;
    };
    // From codes 4521 and 1200.
    const Case cases[] = {
        {'i11+', 5521, 1200}, {'i12-', 4421, 1200}, {'i13+', 4531, 1200}, {'i14-', 4520, 1200},
        {'i21+', 4521, 2200}, {'i22-', 4521, 1100}, {'i23+', 4521, 1210}, {'i24-', 4521, 1207},
        {'i15+', 4521, 1200}, {'i31+', 4521, 1200}, {'i11*', 4521, 1200},
    };
    for (const Case& c : cases) {
        CTransponder xpdr;
        xpdr.SetCode(4521);
        SCOPED_TRACE(STag(c.datum).getText());
        // The value sent is 0, and the step is taken all the same: the tag alone decides.
        setInt(xpdr, c.datum, 0);
        EXPECT_EQ(xpdr.GetFrequency(0), c.code0);
        EXPECT_EQ(xpdr.GetFrequency(1), c.code1);
    }
    CTransponder xpdr;
    // A position past the end is held at 6, so the step down after it lands on 5.
    setInt(xpdr, 'mods', 9);
    EXPECT_EQ(getInt(xpdr, 'mods'), 6);
    setInt(xpdr, 'mod-', 0);
    EXPECT_EQ(xpdr.GetModeSwitch(), 5);
    setInt(xpdr, 'mode', 4);
    EXPECT_EQ(getInt(xpdr, 'mode'), 4);
    // 'stby' writes the second code and 'tune' the first.
    setReal(xpdr, 'stby', 7654.0);
    setReal(xpdr, 'tune', 2345.0);
    EXPECT_EQ(xpdr.GetFrequency(1), 7654.0);
    EXPECT_EQ(xpdr.GetCode(), 2345);
    // Another unit's message is not taken.
    EventMessage message;
    // The group is still this set's own address, so the unit number alone makes it refuse the
    // message.
    message.SetUser(EventMessage::UNIT, 2);
    message.SetReal(1234.0);
    EXPECT_EQ(sendTo(xpdr, 'setd', 'tune', message), 0);
    EXPECT_EQ(xpdr.GetCode(), 2345);
}

TEST(Transponder, CodesThatAreNoSquawkChangeNothing)
{
    // The list mixes numbers above 7777, negative ones, numbers with an 8 or 9 among their digits,
    // and values that are not finite or far too large for an integer.
    const double bad[] = {12345.0, -1000.0, -1.0, 8000.0, 1238.0, 7778.0, 99999.0, NAN, INFINITY, 1e300};
    CTransponder xpdr;
    xpdr.SetCode(4521);
    setReal(xpdr, 'stby', 1234.0);
    // A radio manager's ClearRange widens the band, not the squawks.
    xpdr.ClearRange();
    for (double value : bad) {
        SCOPED_TRACE(value);
        xpdr.SetFrequency(value);
        // Converting NAN, infinity or 1e300 to int32_t is undefined in C++, so 9999 stands in for
        // them. It is no squawk either and has to be refused too.
        xpdr.SetCode(static_cast<int32_t>(std::isfinite(value) && std::fabs(value) < 1e9 ? value : 9999));
        setReal(xpdr, 'tune', value);
        setReal(xpdr, 'stby', value);
        EXPECT_FALSE(xpdr.InRange(value));
        EXPECT_EQ(xpdr.GetFrequency(0), 4521.0);
        EXPECT_EQ(xpdr.GetFrequency(1), 1234.0);
    }
    // 7777 and 0 are the ends of the permitted codes, and both belong to them.
    EXPECT_TRUE(xpdr.InRange(7777.0));
    EXPECT_TRUE(xpdr.InRange(0.0));
}

TEST(Transponder, AStreamCodeThatIsNoSquawkIsNotTaken)
{
    for (const char* value : {"12345", "-1000", "8000", "7778.5", "1238", "1e400"}) {
        SCOPED_TRACE(value);
        CBKXPDRKT76Radio kt76;
        // 1e400 is too large for a double, and 7778.5 has both a fraction and an 8. Both the code
        // and the text of the entry must keep the 1200 that the set starts with.
        sim_test::readObject(kt76, std::string("<bgno>\n<tune>\n") + value + "\n<endo>\n", 'levl');
        kt76.Initialize();
        EXPECT_EQ(kt76.GetCode(), 1200);
        EXPECT_STREQ(kt76.GetEntryText(), "1200");
    }
}

// ---------------------------------------------------------------- KT 76

// A powered KT 76 in SBY with the reply lamp dark.
void settleKT76(CBKXPDRKT76Radio& kt76, int32_t code)
{
    settle(kt76, CTransponder::kModeStandby);
    // Twenty seconds of updates let the reply lamp go dark, so a test can tell that a new code lit
    // it. The code is set only after that.
    for (int32_t n = 0; n < 20; ++n) kt76.Update(1.0);
    kt76.SetCode(code);
    // A fatal check in a helper leaves only the helper; the calling test goes on.
    ASSERT_FALSE(kt76.IsReplyLamp());
}

TEST(KT76Transponder, ATypedCodeTakesEffectFiveSecondsAfterTheFirstKey)
{
    CBKXPDRKT76Radio kt76;
    settleKT76(kt76, 4521);
    kt76.Key1();
    kt76.Update(0.25);
    kt76.Key2();
    kt76.Update(0.25);
    kt76.Key0();
    kt76.Key0();
    EXPECT_EQ(codeText(kt76), "1200");
    // The clock t counts from the first key: two quarter-second updates have passed by the time
    // the last digit is typed.
    double t = 0.5;
    // This brings the time to 4.75 s. The display already shows 1200, but the old code is still
    // the active one. The second loop goes on to 5.5 s, and the change has to fall between the
    // two.
    for (; t < 4.75; t += 0.25) kt76.Update(0.25);
    EXPECT_EQ(kt76.GetCode(), 4521);
    EXPECT_FALSE(kt76.IsReplyLamp());
    for (; t < 5.5; t += 0.25) kt76.Update(0.25);
    EXPECT_EQ(kt76.GetCode(), 1200);
    // A code that takes effect lights the reply lamp, which the helper had left dark.
    EXPECT_TRUE(kt76.IsReplyLamp());
    EXPECT_EQ(kt76.GetEntryTimer(), 0);
}

TEST(KT76Transponder, KeysAndClearEditTheEntry)
{
    struct Case {
        const char* name;
        std::function<void(CBKXPDRKT76Radio&)> keys;
        const char* shown;
        int32_t committed;
    };
    // Digits not typed count as zeros on the right, so 123 commits as 1230 and a single 6 as 6000.
    // With four digits in place, a further key replaces the last one: 1234 and then 7 gives 1237.
    const Case cases[] = {
        {"three keys", [](CBKXPDRKT76Radio& k) { k.Key1(); k.Key2(); k.Key3(); }, "123", 1230},
        {"clear the last", [](CBKXPDRKT76Radio& k) { k.Key1(); k.Key2(); k.Key3(); k.Clear(); }, "12", 1200},
        {"clear a full entry", [](CBKXPDRKT76Radio& k) { k.Key1(); k.Key2(); k.Key3(); k.Key4(); k.Clear(); }, "123",
            1230},
        {"a fifth key overwrites", [](CBKXPDRKT76Radio& k) { k.Key1(); k.Key2(); k.Key3(); k.Key4(); k.Key7(); },
            "1237", 1237},
        {"clear past the start", [](CBKXPDRKT76Radio& k) { k.Key5(); k.Clear(); k.Clear(); k.Key6(); }, "6", 6000},
        {"clear without entry", [](CBKXPDRKT76Radio& k) { k.Clear(); }, "4521", 4521},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBKXPDRKT76Radio kt76;
        settleKT76(kt76, 4521);
        c.keys(kt76);
        EXPECT_EQ(codeText(kt76), c.shown);
        // One update longer than the five seconds is enough to commit the entry. Where no key
        // started one, the old code stays.
        kt76.Update(6.0);
        EXPECT_EQ(kt76.GetCode(), c.committed);
        EXPECT_EQ(codeText(kt76).size(), 4u);
    }
}

TEST(KT76Transponder, KeysWorkOnlyInStandby)
{
    CBKXPDRKT76Radio on;
    settleKT76(on, 4521);
    on.SetModeSwitch(CTransponder::kModeOn);
    // The update carries the switch position over to the mode before the key is pressed.
    on.Update(1.0);
    on.Key1();
    EXPECT_EQ(on.GetEntryTimer(), 0);
    EXPECT_EQ(codeText(on), "4521");
    // An entry running when the switch goes to TST is dropped.
    CBKXPDRKT76Radio test;
    settleKT76(test, 4521);
    test.Key7();
    test.SetModeSwitch(CTransponder::kModeTest);
    test.Update(1.0);
    test.Update(1.0);
    EXPECT_EQ(test.GetEntryTimer(), 0);
    // A commit would have made this 7000 from the single 7.
    EXPECT_EQ(test.GetCode(), 4521);
    // The switch commits a running entry.
    CBKXPDRKT76Radio moved;
    settleKT76(moved, 4521);
    moved.Key7();
    // The step commits at once, with no update in between, and the lone 7 is filled up to 7000.
    moved.ModeSwitchUp();
    EXPECT_EQ(moved.GetCode(), 7000);
}

TEST(KT76Transponder, OnlyTheKeyMessagesAndTheRadiosReachIt)
{
    CBKXPDRKT76Radio kt76;
    settleKT76(kt76, 4521);
    // The digit is in the tag, and each message sends the same value 1, so the entry reads 3701
    // from the tags alone.
    for (int32_t key : {'_ky3', '_ky7', '_ky0', '_ky1'}) setInt(kt76, key, 1);
    EXPECT_STREQ(kt76.GetEntryText(), "3701");
    kt76.Update(6.0);
    EXPECT_EQ(kt76.GetCode(), 3701);
    // The transponder's own table does not apply: no switch step.
    setInt(kt76, 'mod+', 1);
    EXPECT_EQ(kt76.GetModeSwitch(), CTransponder::kModeStandby);
    // 'tune' is the radio's, and takes only squawks.
    for (double value : {12345.0, 8000.0, -1.0, -1000.0}) {
        SCOPED_TRACE(value);
        setReal(kt76, 'tune', value);
        // The refused values must leave the active code and the displayed text alike untouched.
        EXPECT_EQ(kt76.GetCode(), 3701);
        EXPECT_EQ(codeText(kt76), "3701");
    }
    setReal(kt76, 'tune', 2000.0);
    // The display has to follow a code that arrives by 'tune', not only one that was typed.
    EXPECT_EQ(codeText(kt76), "2000");
}

TEST(KT76Transponder, ACloneShowsItsOwnCode)
{
    CBKXPDRKT76Radio kt76;
    settleKT76(kt76, 4521);
    kt76.SetModeSwitch(CTransponder::kModeAltitude);
    kt76.Update(1.0);
    // Clone returns a raw pointer that the caller must delete, which the unique_ptr does.
    std::unique_ptr<CSubsystem> copy(kt76.Clone());
    auto* clone = dynamic_cast<CBKXPDRKT76Radio*>(copy.get());
    ASSERT_NE(clone, nullptr);
    clone->SetCircuitState(1);
    EXPECT_EQ(clone->GetCode(), 4521);
    EXPECT_STREQ(clone->GetEntryText(), "4521");
    EXPECT_EQ(clone->GetModeSwitch(), CTransponder::kModeAltitude);
    clone->Update(1.0);
    // One update is enough to reach the altitude mode, so the clone does not run through the
    // address displays first.
    EXPECT_EQ(clone->GetMode(), CTransponder::kModeAltitude);
}

} // namespace
