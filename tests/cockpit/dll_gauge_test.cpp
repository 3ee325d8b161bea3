// The add-on gauge: the wrapper around an add-on's instance and the gauge
// services an add-on calls.
#include "cockpit/gauges/dll_gauge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_fixtures.h"
#include "shell/addons/dll_file.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::FakePanel;
using cockpit_test::gaugeText;
using cockpit_test::readGauge;

// Keeps the callback names in call order, but only the latest coordinates, so each coordinate
// check has to come before the next call that overwrites them.
struct SAddOnLog {
    std::vector<std::string> calls;
    int32_t lastX = 0, lastY = 0;
    int32_t bufferWidth = 0, bufferPitch = 0, bufferX = 0, bufferY = 0;
};
// The callbacks are lambdas without captures, so they reach the running test's log through this
// pointer. It is set only between SetUp and TearDown, so a wrapper has to be deleted inside the
// test body: its destroy callback writes here.
SAddOnLog* gLog = nullptr;

class DLLGaugeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog = &mLog;
        installDLLGauges();
        SDLLModuleCallbacks& callbacks = mFile.GetCallbacks();
        callbacks.destroyInstance = [](SDLLObject*) { gLog->calls.push_back("destroy"); };
        // Logs only the tag it accepts. The 0 for other tags leaves size and help to the gauge, so
        // one "readTag" is expected however many tags are offered.
        callbacks.readTag = [](SDLLObject*, SDLLFile*, int32_t tag) -> int32_t {
            if (tag != 'mine') return 0;
            gLog->calls.push_back("readTag");
            return 1;
        };
        callbacks.endRead = [](SDLLObject*) { gLog->calls.push_back("endRead"); };
        callbacks.draw = [](SDLLObject*, SDLLPixelBuffer* buffer) {
            gLog->calls.push_back("draw");
            gLog->bufferWidth = buffer->width;
            gLog->bufferPitch = buffer->pitch;
            gLog->bufferX = buffer->x;
            gLog->bufferY = buffer->y;
        };
        callbacks.mouseDown = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t) -> int32_t {
            gLog->lastX = x;
            gLog->lastY = y;
            return 1;
        };
        callbacks.mouseDrag = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t) -> int32_t {
            gLog->lastX = x;
            gLog->lastY = y;
            return 1;
        };
    }
    void TearDown() override { gLog = nullptr; }

    // Members are built before SetUp runs, so these two take the services and the gauge maker as
    // they were before installDLLGauges.
    test_support::RestoredValue<SDLLServices> mProvided{ providedDLLServices() };
    test_support::RestoredValue<SDLLWrapperMaker> mMaker{ const_cast<SDLLWrapperMaker&>(
        getDLLWrapperMaker(EDLLWrapperKind::kGauge)) };
    SAddOnLog mLog;
    CDLLFile mFile{ "SYSTEM\\MODULES\\GAUGES.DLL", false };
    SDLLObject mRecord{ nullptr, nullptr, nullptr, 'gage', 'dllg' };
};

TEST_F(DLLGaugeTest, TheAddOnReadsDrawsAndTakesThePressRelativeToTheGauge)
{
    FakePanel panel;
    panel.scrollX = 4;
    panel.scrollY = 3;
    CEventHandler* made = getDLLWrapperMaker(EDLLWrapperKind::kGauge).make(&mRecord, &mFile);
    auto* gauge = dynamic_cast<CDLLGauge*>(made);
    ASSERT_NE(gauge, nullptr);
    // The services find the gauge through this field, so it must be set before they are called
    // with the record.
    mRecord.wrapper = made;
    gauge->SetOwner(nullptr, &panel);
    readGauge(*gauge, gaugeText("<mine>\n<size>\n10\n20\n5\n6\n<help>\nClock\n"));
    EXPECT_EQ(gauge->GetWidth(), 5);
    // Nothing to draw before the first update gives the pixels.
    gauge->Draw(1);
    gauge->Update();
    // Rows are padded: a width of 5 gives a pitch of 8, so code walking the pixels must step by
    // pitch, not width.
    EXPECT_EQ(gauge->GetBuffer().pitch, 8);
    gauge->SetDrawOffset(-4, 3);
    gauge->Draw(0);  // another layer
    gauge->Draw(1);
    // Three Draw calls leave a single "draw": the one before Update and the one for layer 0 never
    // reach the add-on.
    EXPECT_EQ(mLog.calls, (std::vector<std::string>{ "readTag", "endRead", "draw" }));
    EXPECT_EQ(mLog.bufferWidth, 5);
    // The corner is the gauge position plus the draw offset: 10 - 4 = 6 and 20 + 3 = 23.
    EXPECT_EQ(mLog.bufferX, 6);
    EXPECT_EQ(mLog.bufferY, 23);

    CEventHandler* capture = nullptr;
    // A press ignores the draw offset and subtracts just the gauge position: 12 - 10 = 2 and 25 -
    // 20 = 5.
    EXPECT_EQ(gauge->OnMouseDown(12, 25, 1, capture), 1);
    EXPECT_EQ(capture, made);
    EXPECT_EQ(mLog.lastX, 2);
    EXPECT_EQ(mLog.lastY, 5);
    // A drag also undoes the shift of (-4, 3): 8 + 4 - 10 = 2 across and 28 - 3 - 20 = 5 down. It
    // lands on the same point as the press.
    EXPECT_EQ(gauge->OnMouseDrag(8, 28, 1), 1);  // screen: plus the scroll
    EXPECT_EQ(mLog.lastX, 2);
    EXPECT_EQ(mLog.lastY, 5);

    // The services see the gauge through its record.
    gauge->SetBrightness(0.375f);
    EXPECT_EQ(providedDLLServices().dllGetGaugeBrightness(&mRecord), 0.375f);
    EXPECT_EQ(providedDLLServices().dllGetGaugeAmbientLight(&mRecord), panel.ambient);
    // Deleting the wrapper tells the add-on and clears the record's pointer, so the record can
    // outlive its gauge.
    delete made;
    EXPECT_EQ(mLog.calls.back(), "destroy");
    EXPECT_EQ(mRecord.wrapper, nullptr);
}

TEST_F(DLLGaugeTest, GaugeServicesAnswerZeroForOtherInstances)
{
    SDLLObject dependent{ nullptr, nullptr, nullptr, 'dpnd', 'dlls' };
    SDLLObject empty{ nullptr, nullptr, nullptr, 'gage', 'dllg' };
    // Three ways of having no gauge: a record of another kind, a gauge record whose wrapper is
    // still null, and no record. The cast gives the list a single element type.
    for (SDLLObject* instance : { &dependent, &empty, static_cast<SDLLObject*>(nullptr) }) {
        EXPECT_EQ(providedDLLServices().dllGetGaugeBrightness(instance), 0.0f);
        EXPECT_EQ(providedDLLServices().dllGetGaugeAmbientLight(instance), 0.0f);
        // Nothing to compare here: the call has to return without using the null buffer.
        providedDLLServices().dllApplyGaugeLighting(nullptr, instance);
    }
}

TEST_F(DLLGaugeTest, LightingRunsTheGaugesPassIntoTheAddOnsPixels)
{
    FakePanel panel;
    CEventHandler* made = getDLLWrapperMaker(EDLLWrapperKind::kGauge).make(&mRecord, &mFile);
    auto* gauge = static_cast<CDLLGauge*>(made);
    mRecord.wrapper = made;
    gauge->SetOwner(nullptr, &panel);
    readGauge(*gauge, gaugeText("<size>\n10\n20\n5\n6\n"));
    gauge->Update();
    SDLLPixelBuffer pixels = gauge->GetBuffer();
    providedDLLServices().dllApplyGaugeLighting(&pixels, &mRecord);
    // Unlit without a situation: the panel redraws under the gauge at the
    // buffer's corner.
    ASSERT_EQ(panel.regions.size(), 1u);
    // The region pairs two places: the target corner (0, 0) in the add-on's pixels and the source
    // at the gauge's own x of 10 on the panel.
    EXPECT_EQ(panel.regions[0].screenX, 0);
    EXPECT_EQ(panel.regions[0].screenY, 0);
    EXPECT_EQ(panel.regions[0].x, 10);
    EXPECT_EQ(panel.regions[0].width, 5);
    delete made;
}

} // namespace
