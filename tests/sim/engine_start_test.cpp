// The whole engine started as zavedit starts it, headless, in a sample data
// folder: the situation comes up with the other subsystems, start-up still
// announces its sixteen long steps, and shut-down writes the saved cameras
// and takes the situation down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/objects/sender.h"
#include "foundation/streams/stream_idle.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "scenery/cameras/camera_manager.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/engine_startup.h"
#include "shell/events/event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/sample_data.h"
#include "shell/app/vrk_app.h"
#include "sim/engine_subsystems.h"
#include "sim/situation.h"
#include "support/headless_app.h"

namespace fs = std::filesystem;

namespace {

class IdleCounter : public CReceiver {
public:
    void receive(uint32_t a, uint32_t, uint32_t) override { idles += a == 'idle'; }
    int idles = 0;
};

class ThreeFrames : public CVRKApp {
public:
    void OnFrame() override
    {
        if (++frames == 1) situationDuringRun = gSituation != nullptr;
        if (frames >= 3) gQuit = 1;
    }
    int frames = 0;
    bool situationDuringRun = false;
};

class EngineStartTest : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        // The streams' idle notifications come every 101 tags read by the
        // whole process; the earlier tests' reads must not shift them.
        restartStreamIdleCount();
        mPrevious = gEngineStartupHooks;
        installEngineSubsystems();
        for (CCameraPos& record : gUserCameras) record = CCameraPos();
    }
    void TearDown() override
    {
        gEngineStartupHooks = mPrevious;
        HeadlessAppTest::TearDown();
        for (CCameraPos& record : gUserCameras) record = CCameraPos();
    }

    SEngineStartupHooks mPrevious;
};

TEST_F(EngineStartTest, StartsWithASituationAndEndsWithSavedCameras)
{
    ASSERT_FALSE(fs::exists("system/camera.sav"));
    IdleCounter idle;
    gEngineSender.addReceiver(&idle);
    ThreeFrames app;
    ASSERT_TRUE(app.InitInstance());
    gEngineSender.removeReceiver(&idle);
    // The sixteen of the start-up steps, and the one every 101 tags that
    // each reading of the key file announces: the situation reads it when it
    // is made and again when the settings name its key set.
    const std::string keys = mTemp.read("data/system/default.key");
    const int tags = static_cast<int>(std::count(keys.begin(), keys.end(), '<'));
    EXPECT_GE(idle.idles, 16 + 2 * (tags / 101));
    EXPECT_LE(idle.idles, 16 + 2 * (tags / 101 + 1));
    EXPECT_NE(gSituation, nullptr);
    EXPECT_NE(gEventManager, nullptr);
    for (const CCameraPos& record : gUserCameras) EXPECT_EQ(record.defined, 0);

    gUserCameras[1].defined = 1;
    gUserCameras[1].id = SCameraId{STag('obsv'), 0};
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(app.situationDuringRun);
    EXPECT_EQ(gSituation, nullptr);
    EXPECT_EQ(gEventManager, nullptr);
    ASSERT_TRUE(fs::exists("system/camera.sav"));
    for (const auto& box : platform::headlessMessageBoxes().shown()) ADD_FAILURE() << box.text;

    // The next start reads them back.
    for (CCameraPos& record : gUserCameras) record = CCameraPos();
    readSavedCameras();
    EXPECT_EQ(gUserCameras[1].defined, 1);
    EXPECT_EQ(gUserCameras[1].id.tag, 'obsv');
}

TEST_F(EngineStartTest, TheSituationReadsTheScreenArtAndTheKeyFile)
{
    // "Pan Camera Left" moved to another key in the sample's key file.
    std::string keys = mTemp.read("data/system/default.key");
    const size_t id = keys.find("cplf");
    ASSERT_NE(id, std::string::npos);
    const size_t code = keys.find("75", keys.find("<code>", id));
    ASSERT_NE(code, std::string::npos);
    keys.replace(code, 2, "76");
    mTemp.write("data/system/default.key", keys);

    ThreeFrames app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(gSituation, nullptr);
    EXPECT_EQ(*bindingCell(STag('cplf')) & 0xFFFF, 76);
    for (EMessageBoxPiece piece : {kMessageBoxLeft, kMessageBoxMiddle, kMessageBoxRight})
        EXPECT_EQ(gSituation->GetMessageBoxPiece(piece).height(), 24) << piece;
    for (EWindowArrow arrow : {kArrowLowerLeft, kArrowLowerRight, kArrowUpperLeft, kArrowUpperRight})
        EXPECT_FALSE(gSituation->GetWindowArrow(arrow).isEmpty()) << arrow;
    EXPECT_EQ(app.Run(), 0);
    for (const auto& box : platform::headlessMessageBoxes().shown()) ADD_FAILURE() << box.text;
}

} // namespace
