#pragma once
// The fixture of the tests that start the scenery editor headless in a
// sample data folder: the sample world's databases, the program's hooks
// installed as zavedit installs them, and everything put back afterwards.
#include "editor/app/edit_app.h"
#include "editor/app/editor_forms.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "models/shared/model_install.h"
#include "platform/path.h"
#include "platform/video_window.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/document.h"
#include "shell/startup/engine_startup.h"
#include "shell/startup/settings.h"
#include "sim/engine_subsystems.h"
#include "sim/globe_service.h"
#include "sim/near_list_service.h"
#include "sim/sample_world.h"
#include "sim/scenery_manager_service.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/windows/window_classes.h"
#include "shell/toolkit/standard_form.h"
#include "support/headless_app.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// A tool window that counts its refreshes.
struct SRecordingWindow : CEditorSceneryWindow {
    void Refresh() override { ++refreshes; }
    void FillList() override { ++fills; }
    int refreshes = 0;
    int fills = 0;
};

class EditAppTest : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        // The editor needs the globe's databases of the sample world.
        std::string error;
        ASSERT_TRUE(writeSampleWorld((mRoot / "data").string(), &error)) << error;
        mStartup = gEngineStartupHooks;
        mServices = gSituationServiceHooks;
        mHooks = gSituationHooks;
        mClasses = gWindowClassHooks;
        mFileDialog = gFileDialogHook;
        mHandlers = gEditorCommandHandlers;
        installEngineSubsystems();
        installNearListService();
        installGlobeService();
        installModels();
        installSceneryManagerService();
        installEditorHooks();
    }
    void TearDown() override
    {
        if (mApp) {
            gEditorInfoDialog = mGround;
            gTileInfoDialog = mTile;
            gEditSceneryDlg = nullptr;
            mApp->ExitInstance();
            mApp.reset();
        }
        dropObjectToMove();
        gEditorMode = 0;
        gGroundCrosshair = 1;
        gStampingTexture.clear();
        gEditorModeLaunchers = {};
        gEngineStartupHooks = mStartup;
        gSituationServiceHooks = mServices;
        gSituationHooks = mHooks;
        gWindowClassHooks = mClasses;
        gGlobeHooks = SGlobeHooks();
        gGlobeFrameHooks = SGlobeFrameHooks();
        gEditObjectErrorReport = nullptr;
        gFileDialogHook = mFileDialog;
        gEditorCommandHandlers = mHandlers;
        toolkit::gModalFormIdle = nullptr;
        SDL_SetModState(KMOD_NONE);
        // Messages a test posted and never pumped must not reach the next one.
        platform::SWindowMessage left;
        while (platform::peekMessage(left)) {
        }
        HeadlessAppTest::TearDown();
    }

    // Starts the editor as the program does up to its first idle pass.
    void Start()
    {
        mApp = std::make_unique<CEditApp>();
        ASSERT_TRUE(mApp->InitInstance());
        try {
            mApp->ShowMainWindow();
        } catch (VRK_BasicException& exception) {
            FAIL() << exception.getMessage() << " " << exception.getFile() << ":" << exception.getLine();
        }
        mGround = gEditorInfoDialog;
        mTile = gTileInfoDialog;
    }
    // A file of the sample's world folder.
    static void writeWorldFile(const char* name, const std::string& text)
    {
        std::ofstream(platform::resolvePath(std::string("world\\") + name), std::ios::binary) << text;
    }
    // The user's answers to the next dialogs, one a dialog, in order; a
    // dialog without an answer is cancelled.
    void Answer(std::vector<std::function<void(toolkit::CStandardForm&)>> answers)
    {
        mAnswers.assign(answers.begin(), answers.end());
        toolkit::gModalFormIdle = [this](toolkit::CStandardForm& form) {
            ++mDialogs;
            if (mAnswers.empty()) {
                form.end(toolkit::IDCANCEL);
                return;
            }
            const auto answer = mAnswers.front();
            mAnswers.pop_front();
            answer(form);
            if (!form.ended()) form.end(toolkit::IDCANCEL);
        };
    }
    // The three tool windows become recording fakes.
    void RecordRefreshes()
    {
        gEditorInfoDialog = &mGroundFake;
        gTileInfoDialog = &mTileFake;
        gEditSceneryDlg = &mSceneryFake;
    }

    std::unique_ptr<CEditApp> mApp;
    CEditorToolWindow* mGround = nullptr;
    CEditorToolWindow* mTile = nullptr;
    SRecordingWindow mGroundFake, mTileFake, mSceneryFake;
    SEngineStartupHooks mStartup;
    SSituationServiceHooks mServices;
    SSituationHooks mHooks;
    SWindowClassHooks mClasses;
    FileDialogHook mFileDialog;
    std::map<int, std::function<void(CEditApp&)>> mHandlers;
    std::deque<std::function<void(toolkit::CStandardForm&)>> mAnswers;
    int mDialogs = 0;
};

}  // namespace test_support
