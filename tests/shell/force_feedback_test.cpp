/*
 * Exercises force effects on virtual joysticks whose haptic side records the requests it gets. The
 * fixture installs the recording factory first; a test that needs a device then attaches sticks,
 * calls openDirectInput, creates effects and reads what was recorded. Creation, Start and Stop
 * reach the device at once, while the setters gather changes that Update sends as a single
 * request. The axis table, the haptic factory and the effect list are globals, so what one test
 * leaves in them would be seen by the next.
 */
#include "shell/devices/force_feedback.h"

#include "render/input/joystick.h"
#include "shell/controls/analog_axis.h"

#include "../render/virtual_joysticks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using platform::CRecordingHapticDevice;
using Request = CRecordingHapticDevice::SRequest;
using joystick_test::VirtualJoysticks;

// The joystick is ignored: each call makes a separate recorder, so requests to two sticks can be
// told apart.
std::unique_ptr<platform::CHapticDevice> recordingHaptic(platform::CJoystickDevice&)
{
    return std::make_unique<CRecordingHapticDevice>();
}

std::unique_ptr<platform::CHapticDevice> noHaptic(platform::CJoystickDevice&) { return nullptr; }

// Virtual sticks whose force-feedback side is a recording device; the global
// axis table and the haptic factory are put back afterwards.
class ForceFeedbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!mSticks.ready()) GTEST_SKIP() << "no virtual joysticks here";
        // Taken before the test body runs, because some tests write to rows of this table.
        std::memcpy(&mSaved, &gAnalogAxes, sizeof mSaved);
        attachAnalogAxes();
        // setHapticFactory hands back the factory that was installed, which TearDown needs.
        mPreviousFactory = platform::setHapticFactory(recordingHaptic);
    }
    void TearDown() override
    {
        // The test body's locals are already destroyed here, so its effects went away while the
        // devices were still open.
        closeDirectInput();
        platform::setHapticFactory(mPreviousFactory);
        std::memcpy(&gAnalogAxes, &mSaved, sizeof mSaved);
    }

    // Needs an open device with a haptic side; if that is not a recorder, the reference cast
    // throws std::bad_cast. Call it again after a reopen, since that brings new devices and new
    // recorders.
    CRecordingHapticDevice& haptic(int device)
    {
        return dynamic_cast<CRecordingHapticDevice&>(*joystickDevice(device)->haptic);
    }

    VirtualJoysticks mSticks;

private:
    SAnalogAxisTable mSaved;
    platform::HapticFactory mPreviousFactory = nullptr;
};

TEST_F(ForceFeedbackTest, WithoutAForceFeedbackJoystickEffectsDoNothing)
{
    // Must come before openDirectInput, so that the stick is opened with no haptic side.
    platform::setHapticFactory(noHaptic);
    mSticks.attach(2, 2, 0);
    openDirectInput();
    std::unique_ptr<CForceEffect> effect(CreateForceEffect(0, 0));
    // A missing device does not make creation fail: the caller gets an effect that refuses Start
    // and the setters.
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->Start());
    EXPECT_FALSE(effect->isStarted());
    EXPECT_FALSE(effect->SetMagnitude(0.5f));
    EXPECT_FALSE(effect->SetDirection(100));
    EXPECT_FALSE(effect->SetCondition(0, 1, 1, 0));
    EXPECT_TRUE(effect->Stop());  // not started: nothing to stop
    effect->Update();
    // Nothing could be sent, so the changed mark stays set; after an update that reaches a device
    // it is cleared.
    EXPECT_TRUE(effect->parametersChanged());
}

TEST_F(ForceFeedbackTest, TheListLivesWhileEffectsDo)
{
    EXPECT_EQ(forceEffectList(), nullptr);
    // Raw pointers let the test choose when each effect dies. No joystick is opened, so effects
    // are counted even without a device.
    CForceEffect* first = CreateForceEffect(0, 0);
    CForceEffect* second = CreateForceEffect(1, 7);
    ASSERT_NE(forceEffectList(), nullptr);
    EXPECT_EQ(forceEffectList()->count(), 2);
    delete first;
    EXPECT_EQ(forceEffectList()->count(), 1);
    delete second;
    EXPECT_EQ(forceEffectList(), nullptr);
    // The hook has to go together with the list, when the last effect is deleted.
    EXPECT_EQ(gJoystickHooks.recreateForceEffects, nullptr);
    // A new first effect builds the list again, and the count restarts at one.
    std::unique_ptr<CForceEffect> third(CreateForceEffect(2, 3));
    ASSERT_NE(forceEffectList(), nullptr);
    EXPECT_EQ(forceEffectList()->count(), 1);
}

TEST_F(ForceFeedbackTest, RowsWhoseAxisCannotCarryAnEffectAreRefused)
{
    gAnalogAxes.rows[3].deviceAxis = 12;
    gAnalogAxes.rows[4].deviceAxis = -1;
    // Unlike a missing device, an unusable axis gives no object at all. Row 18 is refused without
    // its entry having been changed by the test.
    EXPECT_EQ(CreateForceEffect(3, 0), nullptr);
    EXPECT_EQ(CreateForceEffect(4, 0), nullptr);
    EXPECT_EQ(CreateForceEffect(18, 0), nullptr);
    // A refused creation must not leave an empty list behind.
    EXPECT_EQ(forceEffectList(), nullptr);
}

TEST_F(ForceFeedbackTest, CreationDescribesTheRowsAxes)
{
    mSticks.attach(8, 2, 0);
    openDirectInput();
    ASSERT_EQ(joystickDeviceCount(), 1);
    // The axes are byte offsets of four-byte axis values, so Y, the second, is at 4 and Z at 8.
    // typeSpecificSize counts the bytes of the parameters that belong to the kind: one value for a
    // constant force (4), start and end for a ramp (8), four values for a periodic one (16), and
    // 24 for each condition.
    struct Case {
        int axis;
        int kind;
        uint32_t axisCount;
        int32_t axes[2];
        uint32_t typeSpecificSize;
    };
    const Case cases[] = {
        {0, 0, 2, {0, 4}, 4},    // X first
        {1, 7, 2, {4, 0}, 48},   // Y first, a spring: two conditions
        {1, 2, 2, {4, 0}, 16},   // square
        {1, 1, 2, {4, 0}, 8},    // ramp
        {2, 3, 1, {20, 0}, 16},  // rudder: Z rotation
        {6, 8, 1, {8, 0}, 0},    // throttle: Z; a damper starts without parameters
    };
    for (const Case& c : cases) {
        // Drops what earlier passes recorded, so the count of one below belongs to this effect's
        // creation.
        haptic(0).clear();
        std::unique_ptr<CForceEffect> effect(CreateForceEffect(c.axis, c.kind));
        ASSERT_NE(effect, nullptr);
        auto* device = dynamic_cast<CDIForceEffect*>(effect.get());
        ASSERT_TRUE(device && device->hasDeviceEffect()) << c.axis;
        ASSERT_EQ(haptic(0).requests().size(), 1u);
        const Request& request = haptic(0).requests()[0];
        EXPECT_EQ(request.kind, Request::Kind::Create);
        EXPECT_EQ(static_cast<int>(request.effectKind), c.kind);
        const platform::SForceEffectParams& p = request.params;
        EXPECT_EQ(p.duration, platform::kForceInfinite);
        EXPECT_EQ(p.gain, 10000u);
        EXPECT_EQ(p.triggerButton, platform::kForceNoTrigger);
        EXPECT_EQ(p.flags, platform::kForceCartesian | platform::kForceObjectOffsets);
        EXPECT_EQ(p.axisCount, c.axisCount) << c.axis;
        EXPECT_EQ(p.axes[0], c.axes[0]) << c.axis;
        // With a single axis the second slot carries no meaning, and the 0 in the case only fills
        // it.
        if (c.axisCount == 2) {
            EXPECT_EQ(p.axes[1], c.axes[1]);
        }
        EXPECT_EQ(p.typeSpecificSize, c.typeSpecificSize) << c.kind;
        // Cleared again for the changes to come.
        EXPECT_EQ(device->params().axisCount, 0u);
        EXPECT_EQ(device->params().duration, 0u);
    }
}

TEST_F(ForceFeedbackTest, ChangesAreSentOnUpdate)
{
    mSticks.attach(2, 2, 0);
    openDirectInput();
    std::unique_ptr<CForceEffect> effect(CreateForceEffect(1, 0));
    auto& device = dynamic_cast<CDIForceEffect&>(*effect);
    CRecordingHapticDevice& recorder = haptic(0);
    // Forgets the Create request, so that the first entry below is the update.
    recorder.clear();

    EXPECT_TRUE(effect->SetDirection(-3000));
    EXPECT_TRUE(effect->SetMagnitude(0.5f));
    // The levels are scaled by 10000 and the times are cut to whole numbers: 0.25 becomes 2500 and
    // 2000.9 becomes 2000.
    EXPECT_TRUE(effect->SetEnvelope(0.25f, 1000, 0.75f, 2000.9f));
    // Stored unsigned, -1 becomes 0xFFFFFFFF.
    EXPECT_TRUE(effect->SetDuration(-1));
    // 0.33339 times 10000 is 3333.9, and the fraction is dropped rather than rounded, giving 3333.
    EXPECT_TRUE(effect->SetGain(0.33339f));
    EXPECT_TRUE(effect->parametersChanged());
    EXPECT_TRUE(recorder.requests().empty());  // nothing is sent before the update
    effect->Update();
    ASSERT_EQ(recorder.requests().size(), 1u);
    const Request& sent = recorder.requests()[0];
    EXPECT_EQ(sent.kind, Request::Kind::SetParameters);
    // Compared as a whole, so both a missing and an extra bit fail.
    EXPECT_EQ(sent.changed, platform::kForceParamDirection | platform::kForceParamTypeSpecific |
                                platform::kForceParamTriggerRepeatInterval | platform::kForceParamEnvelope |
                                platform::kForceParamDuration | platform::kForceParamGain);
    // The stored axis count was cleared after creation, so the update has to fill in the axes
    // again. Directions pair with them by index: -3000 belongs to Y, which comes first for this
    // row.
    EXPECT_EQ(sent.params.axisCount, 2u);
    EXPECT_EQ(sent.params.axes[0], 4);
    EXPECT_EQ(sent.params.axes[1], 0);
    EXPECT_EQ(sent.params.directions[0], -3000);
    EXPECT_EQ(sent.params.directions[1], 0);
    EXPECT_EQ(sent.params.constant.magnitude, 5000);
    EXPECT_TRUE(sent.params.hasEnvelope);
    EXPECT_EQ(sent.params.envelope, (platform::SForceEnvelope{2500, 1000, 7500, 2000}));
    EXPECT_EQ(sent.params.duration, 0xFFFFFFFFu);
    EXPECT_EQ(sent.params.gain, 3333u);
    EXPECT_FALSE(effect->parametersChanged());
    EXPECT_EQ(device.pendingChanges(), 0u);

    // Empties the recorded list, so the reference taken from it above must not be used from here
    // on.
    recorder.clear();
    EXPECT_TRUE(effect->ClearEnvelope());
    // The offset is cut from 2.7 to 2 without scaling, while the coefficients and the dead band
    // are scaled by 10000. Saturation has no argument and is expected at the full 10000.
    EXPECT_TRUE(effect->SetCondition(2.7f, 0.3f, -0.4f, 0.1f));
    EXPECT_TRUE(effect->SetPeriodic(0.8f, 10, 9000, 50000));
    // Condition, periodic and ramp values are kept side by side, even on this constant-force
    // effect. The three setters share one type-specific bit, and the ramp ends are passed on
    // unscaled.
    EXPECT_TRUE(effect->SetRamp(-100, 200));
    EXPECT_TRUE(effect->SetSamplePeriod(1000));
    effect->Update();
    ASSERT_EQ(recorder.requests().size(), 1u);
    const platform::SForceEffectParams& p = recorder.requests()[0].params;
    EXPECT_EQ(recorder.requests()[0].changed,
              platform::kForceParamEnvelope | platform::kForceParamTypeSpecific | platform::kForceParamSamplePeriod);
    EXPECT_FALSE(p.hasEnvelope);
    // One condition for each axis, both filled from the same call.
    for (const platform::SForceCondition& c : p.conditions) {
        EXPECT_EQ(c.offset, 2);
        EXPECT_EQ(c.positiveCoefficient, 3000);
        EXPECT_EQ(c.negativeCoefficient, -4000);
        EXPECT_EQ(c.positiveSaturation, 10000u);
        EXPECT_EQ(c.negativeSaturation, 10000u);
        EXPECT_EQ(c.deadBand, 1000);
    }
    EXPECT_EQ(p.periodic.magnitude, 8000u);
    EXPECT_EQ(p.periodic.offset, 10);
    EXPECT_EQ(p.periodic.phase, 9000u);
    EXPECT_EQ(p.periodic.period, 50000u);
    EXPECT_EQ(p.ramp.start, -100);
    EXPECT_EQ(p.ramp.end, 200);
    EXPECT_EQ(p.samplePeriod, 1000u);
}

TEST_F(ForceFeedbackTest, StartAndStopOnce)
{
    mSticks.attach(2, 2, 0);
    openDirectInput();
    std::unique_ptr<CForceEffect> effect(CreateForceEffect(0, 3));
    CRecordingHapticDevice& recorder = haptic(0);
    recorder.clear();
    EXPECT_TRUE(effect->Stop());
    EXPECT_TRUE(effect->Start());
    // Starting a running effect succeeds without a second request, as does stopping one that is
    // not running.
    EXPECT_TRUE(effect->Start());
    ASSERT_EQ(recorder.requests().size(), 1u);
    EXPECT_EQ(recorder.requests()[0].kind, Request::Kind::Start);
    EXPECT_EQ(recorder.requests()[0].iterations, 1u);

    EXPECT_TRUE(effect->Suspend());
    EXPECT_FALSE(effect->isStarted());
    EXPECT_TRUE(effect->Suspend());  // already suspended: not stopped again
    // The result is false here although the effect runs again, so isStarted is the call that tells
    // the state.
    EXPECT_FALSE(effect->Resume());
    EXPECT_TRUE(effect->isStarted());
    // Start, the stop made by the first Suspend, and the start made by Resume; the second Suspend
    // adds nothing.
    EXPECT_EQ(recorder.requests().size(), 3u);

    recorder.setRefusing(true);
    // The state follows the device: after a refused stop the effect still counts as started, so a
    // later Stop tries again. A refused start likewise leaves it stopped.
    EXPECT_FALSE(effect->Stop());
    EXPECT_TRUE(effect->isStarted());
    recorder.setRefusing(false);
    EXPECT_TRUE(effect->Stop());
    EXPECT_FALSE(effect->isStarted());
    recorder.setRefusing(true);
    EXPECT_FALSE(effect->Start());
    EXPECT_FALSE(effect->isStarted());
}

TEST_F(ForceFeedbackTest, AnAssignedJoystickCarriesTheRowsEffects)
{
    mSticks.attach(2, 0, 0);
    mSticks.attach(2, 0, 0);
    openDirectInput();
    uint32_t parts[4];
    joystickDevice(1)->instanceGUID.toParts(parts);
    // Kept so that the last lines of the test can put the row's own GUID back.
    platform::SJoystickGUID saved = getAxisGUID(1);
    setAxisGUID(1, parts[0], parts[1], parts[2], parts[3]);
    gAnalogAxes.rows[1].enabled = 1;
    // The sticks are opened again after the row was given the second stick's GUID and enabled; the
    // lookup below then finds that stick.
    openDirectInput();
    ASSERT_EQ(findDeviceForAxis(1), joystickDevice(1));

    std::unique_ptr<CForceEffect> onY(CreateForceEffect(1, 0));
    std::unique_ptr<CForceEffect> onX(CreateForceEffect(0, 0));
    EXPECT_EQ(haptic(0).requests().size(), 1u);  // X: the first device with an X axis
    EXPECT_EQ(haptic(1).requests().size(), 1u);  // Y: its own device

    // After a reopen every effect is made again on the new devices.
    openDirectInput();
    // One request again and not two, because the recorders are new and hold just the repeated
    // creation.
    EXPECT_EQ(haptic(0).requests().size(), 1u);
    EXPECT_EQ(haptic(1).requests().size(), 1u);
    EXPECT_TRUE(onY->SetMagnitude(1.0f));
    onY->Update();
    EXPECT_EQ(haptic(1).requests().back().kind, Request::Kind::SetParameters);

    // A device that refuses passes the effect on to the next one; when all
    // refuse, the effect has no device effect.
    haptic(0).setRefusing(true);
    onX->Recreate();
    // Entry 0 is the creation after the reopen. Recreate first releases the old device effect,
    // then tries to create; the recorder logs a request even when it refuses it, which is why
    // entry 2 exists.
    EXPECT_EQ(haptic(0).requests()[1].kind, Request::Kind::Release);
    EXPECT_EQ(haptic(0).requests()[2].kind, Request::Kind::Create);
    EXPECT_EQ(haptic(1).requests().back().kind, Request::Kind::Create);
    EXPECT_TRUE(dynamic_cast<CDIForceEffect&>(*onX).hasDeviceEffect());
    haptic(1).setRefusing(true);
    onX->Recreate();
    EXPECT_FALSE(dynamic_cast<CDIForceEffect&>(*onX).hasDeviceEffect());
    EXPECT_FALSE(onX->Start());

    saved.toParts(parts);
    setAxisGUID(1, parts[0], parts[1], parts[2], parts[3]);
}

}  // namespace
