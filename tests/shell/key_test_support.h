#pragma once
// A fresh working folder with a "system" folder for the key-binding tests,
// the key-state table cleared, and the key manager emptied around each test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "platform/message_box.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"

namespace key_test {

class KeyFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(mFolder.path() / "system");
        std::memset(gKeyState, 0, sizeof gKeyState);
        std::memset(gBindingCells, 0, sizeof gBindingCells);
        gKeyManager.BuildDefaults();
        gKeyManager.SetComments("");
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(false);
    }

    void TearDown() override
    {
        std::memset(gKeyState, 0, sizeof gKeyState);
        gKeyManager.SetComments("");
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(true);
    }

    // The texts of the message boxes shown since the test started.
    std::vector<std::string> alerts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::headlessMessageBoxes().shown()) texts.push_back(box.text);
        return texts;
    }

    test_support::TempFolder mFolder;
    test_support::CurrentFolder mCurrent{mFolder.path()};
};

} // namespace key_test
