// The Collins radio tuning unit: its page timeout, power-up, the 'getd' and
// 'setd' table, the brightness held in 0 to 1 and saved with the unit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "avionics/collins/collins_rtu.h"
#include "foundation/objects/event_message.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"

namespace {

using vehicle_test::RecordingChecks;

// 0.0625 is a power of two, so repeated subtraction from the timeout has no rounding error and can
// land exactly on zero.
constexpr double kSixteenth = 4096.0 / 65536.0;

// The extra items go between the unit id and <endo>, as they would stand in a vehicle file. The id
// RTU1 is the one that send() addresses.
std::unique_ptr<CCollinsRTU> makeUnit(const std::string& items = "")
{
    auto unit = std::make_unique<CCollinsRTU>();
    sim_test::readObject(*unit, "<bgno>\n<unId>\nRTU1\n" + items + "<endo>\n", 'sveh');
    return unit;
}

// A powered unit that has seen its power-up.
std::unique_ptr<CCollinsRTU> poweredUnit()
{
    auto unit = makeUnit();
    unit->SetCircuitState(1);
    // The first powered frame clears mode, line and timeout. It is spent here with zero length, as
    // otherwise it would wipe what a test sets before its own first frame.
    unit->Simulate(0.0);
    return unit;
}

// A message to the unit's full address with the datum tag.
int send(CCollinsRTU& unit, int32_t id, uint32_t datum, EventMessage& message, int32_t hardware = 7)
{
    // The hardware type is part of the address, and 7 is the one this unit answers to. The message
    // is the caller's, so an answer written by 'getd' can be read from it afterwards.
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
    return unit.ReceiveMessage(id, 'RTU1', &message);
}
int setInt(CCollinsRTU& unit, uint32_t datum, int32_t value)
{
    EventMessage message;
    message.SetInt(value);
    return send(unit, 'setd', datum, message);
}
int setReal(CCollinsRTU& unit, uint32_t datum, double value)
{
    EventMessage message;
    message.SetReal(value);
    return send(unit, 'setd', datum, message);
}

// Both rows add up to 15 seconds: 60 * 0.25 and 240 * 0.0625. One frame earlier the page is still
// shown. The frame that reaches exactly zero must end it, without waiting for a negative
// remainder, and it leaves the selected line alone.
TEST(CollinsRTU, ATimeoutThatLandsOnZeroEndsThePage)
{
    const struct {
        double frame;
        int steps;
    } cases[] = {{0.25, 60}, {kSixteenth, 240}};
    for (const auto& c : cases) {
        auto unit = poweredUnit();
        unit->SetLine(4);
        unit->SetMode(3);
        for (int i = 1; i < c.steps; ++i) unit->Simulate(c.frame);
        EXPECT_EQ(unit->GetMode(), 3) << c.frame;
        unit->Simulate(c.frame);
        EXPECT_EQ(unit->GetMode(), 0) << c.frame;
        EXPECT_EQ(unit->GetTimeout(), 0.0f) << c.frame;
        EXPECT_EQ(unit->GetLine(), 4) << c.frame;
    }
}

TEST(CollinsRTU, AShortTimeoutEndsInTheFrameThatPassesIt)
{
    auto unit = poweredUnit();
    unit->SetMode(2);
    // Down to 0.01 s left.
    unit->Simulate(CCollinsRTU::kPageTime - 0.01);
    ASSERT_EQ(unit->GetMode(), 2);
    // 0.02 seconds are taken from the 0.01 left, so the remainder passes zero without ever being
    // equal to it.
    unit->Simulate(0.02);
    EXPECT_EQ(unit->GetMode(), 0);
}

TEST(CollinsRTU, AModeSetByMessageNeverTimesOut)
{
    auto unit = poweredUnit();
    EXPECT_EQ(setInt(*unit, 'mode', 2), 1);
    // 16000 frames of 0.0625 make 1000 seconds, far more than the page time.
    for (int i = 0; i < 16000; ++i) unit->Simulate(kSixteenth);
    EXPECT_EQ(unit->GetMode(), 2);
    // A key's SetMode starts the page's time again.
    unit->SetMode(2);
    unit->Simulate(CCollinsRTU::kPageTime);
    EXPECT_EQ(unit->GetMode(), 0);
}

TEST(CollinsRTU, PowerUpClearsModeLineAndTimeout)
{
    auto unit = poweredUnit();
    unit->SetMode(4);
    unit->SetLine(3);
    unit->SetCircuitState(0);
    unit->Simulate(1.0);
    // Off, the timeout keeps running and the state stays.
    EXPECT_EQ(unit->GetMode(), 4);
    EXPECT_EQ(unit->GetLine(), 3);
    unit->SetCircuitState(1);
    // A frame of zero length uses up none of the page time. The clearing can therefore only come
    // from the power returning, not from the page running out.
    unit->Simulate(0.0);
    EXPECT_EQ(unit->GetMode(), 0);
    EXPECT_EQ(unit->GetLine(), 0);
    EXPECT_EQ(unit->GetTimeout(), 0.0f);
}

// The brightness is answered as a real and the others as integers. The unit also enters itself as
// the message's receiver.
TEST(CollinsRTU, GetdAnswersTheTableAndTheDependentPart)
{
    auto unit = poweredUnit();
    unit->SetMode(3);
    unit->SetLine(2);
    ASSERT_TRUE(unit->SetBrightness(0.25));
    {
        EventMessage message;
        ASSERT_EQ(send(*unit, 'getd', 'brgt', message), 1);
        double value = 0.0;
        EXPECT_TRUE(message.GetReal(value));
        EXPECT_DOUBLE_EQ(value, 0.25);
        EXPECT_EQ(message.GetReceiver(), unit.get());
    }
    const struct {
        uint32_t datum;
        int32_t expected;
    } ints[] = {{'line', 2}, {'mode', 3}, {'st8t', 1}};
    for (const auto& c : ints) {
        EventMessage message;
        ASSERT_EQ(send(*unit, 'getd', c.datum, message), 1);
        // -1 is none of the expected answers, so a value left unwritten would be noticed.
        int32_t value = -1;
        EXPECT_TRUE(message.GetInt(value));
        EXPECT_EQ(value, c.expected) << STag(c.datum).getCode();
        EXPECT_EQ(message.GetReceiver(), unit.get());
    }
    // Another hardware type is another address.
    EventMessage other;
    EXPECT_EQ(send(*unit, 'getd', 'mode', other, 3), 0);
}

// Line and mode are stored as sent, without a range check, whereas the brightness is held in 0 to
// 1. A mode set this way leaves the timeout at 0, which means that no page time is running.
TEST(CollinsRTU, SetdTakesAnyLineAndModeAndHoldsTheBrightness)
{
    auto unit = poweredUnit();
    EXPECT_EQ(setInt(*unit, 'line', 9), 1);
    EXPECT_EQ(unit->GetLine(), 9);
    EXPECT_EQ(setInt(*unit, 'mode', 7), 1);
    EXPECT_EQ(unit->GetMode(), 7);
    EXPECT_EQ(unit->GetTimeout(), 0.0f);

    const struct {
        double value;
        float expected;
    } cases[] = {{0.5, 0.5f}, {1.7, 1.0f}, {-0.3, 0.0f}, {1.0, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(setReal(*unit, 'brgt', c.value), 1);
        EXPECT_EQ(unit->GetBrightness(), c.expected) << c.value;
    }
    RecordingChecks checks;
    ASSERT_TRUE(unit->SetBrightness(0.5));
    // Neither value may be stored or held to an end of the range: infinity must not become 1. The
    // message still counts as handled, the old 0.5 stays, and one failed check is recorded for
    // each.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // The list is shared and keeps growing, so it is emptied before each value to make the
        // count of one belong to that value.
        RecordingChecks::failed().clear();
        EXPECT_EQ(setReal(*unit, 'brgt', bad), 1);
        EXPECT_EQ(unit->GetBrightness(), 0.5f);
        EXPECT_EQ(RecordingChecks::failed().size(), 1u);
    }
}

TEST(CollinsRTU, TheBrightnessIsReadHeldAndSaved)
{
    EXPECT_EQ(makeUnit("<brgt>\n1.7\n")->GetBrightness(), 1.0f);
    // 0.5 is exact in binary, so it can be compared with equality after both text and binary round
    // trips.
    auto unit = makeUnit("<brgt>\n0.5\n");
    ASSERT_EQ(unit->GetBrightness(), 0.5f);
    // The mode is set on the source so that the 0 read back below proves it was not written.
    unit->SetMode(2);
    for (int32_t mode : sim_test::kModes) {
        const std::string written = sim_test::writeObject(*unit, 'sveh', mode);
        CCollinsRTU back;
        sim_test::readObject(back, written, 'sveh', mode);
        EXPECT_EQ(back.GetBrightness(), 0.5f) << mode;
        // Mode, line and timeout are not saved.
        EXPECT_EQ(back.GetMode(), 0) << mode;
    }
    // A binary file whose brightness is not a number: reported, and the
    // unit keeps its own.
    std::string binary = sim_test::writeObject(*unit, 'sveh', kBinaryStream);
    // The float may be stored in either byte order, so both patterns are tried, each with its
    // matching replacement.
    const std::string half[] = {std::string("\x3f\x00\x00\x00", 4), std::string("\x00\x00\x00\x3f", 4)};
    const std::string nan[] = {std::string("\x7f\xc0\x00\x00", 4), std::string("\x00\x00\xc0\x7f", 4)};
    size_t at = std::string::npos;
    for (int order = 0; order < 2 && at == std::string::npos; ++order) {
        // The search runs from the end and stops at the first order that matches. The assertion
        // after the loop keeps the test from passing on a file that was never altered.
        at = binary.rfind(half[order]);
        if (at != std::string::npos) binary.replace(at, 4, nan[order]);
    }
    ASSERT_NE(at, std::string::npos);
    RecordingChecks checks;
    CCollinsRTU back;
    sim_test::readObject(back, binary, 'sveh', kBinaryStream);
    // 1.0 is the brightness a fresh unit starts with; the bad value from the file must not replace
    // it.
    EXPECT_EQ(back.GetBrightness(), 1.0f);
    EXPECT_EQ(RecordingChecks::failed().size(), 1u);
}

TEST(CollinsRTU, ACloneKeepsTheDisplayStateButNotThePowerSeen)
{
    auto unit = poweredUnit();
    unit->SetBrightness(0.75);
    unit->SetMode(1);
    unit->SetLine(2);
    std::unique_ptr<CCollinsRTU> copy(dynamic_cast<CCollinsRTU*>(unit->Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBrightness(), 0.75f);
    EXPECT_EQ(copy->GetMode(), 1);
    EXPECT_EQ(copy->GetLine(), 2);
    // No frame has run since SetMode, so the copy must carry the full page time.
    EXPECT_EQ(copy->GetTimeout(), CCollinsRTU::kPageTime);
    // The copy has not seen the power come on: its first powered frame is
    // a power-up.
    copy->SetCircuitState(1);
    copy->Simulate(0.0);
    // If the clone had taken over the power already seen, its mode would still be 1 here.
    EXPECT_EQ(copy->GetMode(), 0);
}

} // namespace
