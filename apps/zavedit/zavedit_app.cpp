#include "zavedit_app.h"

#include <cstdlib>
#include <filesystem>

#include "globe/globe.h"
#include "platform/path.h"
#include "render/images/screen_shot.h"
#include "scene_stand_in.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/command_line.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/form_view.h"
#include "sim/situation.h"

namespace {

constexpr const char* kFramesOption = "/frames:";
constexpr const char* kShotOption = "/shot:";
constexpr const char* kStartSituation = "startup";
// The splash form's continue button and the form of the simulation view.
constexpr int32_t kContinueButton = 1120;
constexpr int32_t kSimulationForm = 0;

bool startsWith(const std::string& word, const char* prefix) { return word.rfind(prefix, 0) == 0; }

} // namespace

CZaveditApp::CZaveditApp(std::vector<std::string> words)
{
    std::vector<std::string> rest;
    for (std::string& word : words) {
        if (startsWith(word, kFramesOption))
            mFrameLimit = std::strtol(word.c_str() + std::char_traits<char>::length(kFramesOption), nullptr, 10);
        else if (startsWith(word, kShotOption))
            mShotFile = word.substr(std::char_traits<char>::length(kShotOption));
        else
            rest.push_back(std::move(word));
    }
    setCommandLine(std::move(rest));
}

int CZaveditApp::HandleCommandLine(CVRKCommandLineInfo& info)
{
    if (!info.fileName.empty()) {
        mSituationName = info.fileName;
    } else {
        std::error_code error;
        if (std::filesystem::exists(platform::resolvePath("world\\startup.sit"), error))
            mSituationName = kStartSituation;
    }
    return 0;
}

bool CZaveditApp::PumpMessage()
{
    if (gSituation) gSituation->PollControls();
    return CVRKApp::PumpMessage();
}

void CZaveditApp::ShowMainWindow()
{
    CVRKApp::ShowMainWindow();
    gEditorMode = 1;
    // A headless run has no one to click continue on the splash form.
    if (mFrameLimit > 0 && gActiveFormView) gActiveFormView->ClickButton(gActiveFormView->FindButton(kContinueButton), kContinueButton);
}

void CZaveditApp::OnViewForm() { SetPendingForm(kSimulationForm); }

void CZaveditApp::OnFrame()
{
    // While a form covers the screen its frame would not be seen: the
    // situation starts, and runs, once the simulation view shows.
    if (!gSituation || gActiveFormView) return;
    if (!mStarted) {
        // Once, even when the start fails: the failure is reported and the
        // frames run on the empty world.
        mStarted = true;
        gSituation->Start(mSituationName.empty() ? nullptr : mSituationName.c_str());
    }
    // The globe stays centred on the camera object.
    if (gGlobe && gCameraObject) gGlobe->SetViewerPosition(gCameraObject->GetPosition());
    setViewFromCameraObject();
    gSituation->RunFrame();
    if (mFrameLimit > 0 && ++mFrames >= mFrameLimit) EndHeadlessRun();
}

void CZaveditApp::EndHeadlessRun()
{
    mFrameLimit = 0;
    if (!mShotFile.empty()) saveScreenRaw(mShotFile.c_str());
    gQuit = 1;
}
