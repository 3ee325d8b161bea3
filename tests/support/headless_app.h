#pragma once
// The fixture of the tests that start the application: each starts in a fresh
// sample data folder of its own, headless, with the single-instance lock kept
// in that folder, and leaves nothing mounted or locked for the next test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "shell/controls/analog_axis.h"
#include "shell/startup/engine_globals.h"
#include "shell/controls/key_state.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/settings.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace test_support {

class HeadlessAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(writeSampleData((mRoot / "data").string(), &error)) << error;
        std::filesystem::current_path(mRoot / "data");
        platform::InstanceLock::setFolder(mRoot.string());
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(false);
        gQuit = 0;
        std::memset(gKeyState, 0, sizeof gKeyState);
    }
    void TearDown() override
    {
        // A start-up that failed leaves what it mounted; the next test starts clean.
        if (gKegManager) gKegManager->release();
        gQuit = 0;
        platform::InstanceLock::setFolder("");
    }

    // The start-up reads the settings, and the null zone comes back from the
    // file in 1/65536 steps, no longer the program's own default.
    RestoredValue<float> mNullZone{gNullZone};
    // A test's own settings file may size the editor's screen; a file that
    // names no size leaves the last one read.
    RestoredValue<int32_t> mEditorWidth{editorScreenXSize};
    RestoredValue<int32_t> mEditorHeight{editorScreenYSize};
    TempFolder mTemp;
    const std::filesystem::path mRoot = mTemp.path();
    CurrentFolder mCurrent{mRoot};
};

}  // namespace test_support
