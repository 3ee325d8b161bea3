#include "editor/app/edit_app.h"

#include "editor/app/editor_forms.h"
#include "editor/app/editor_screen.h"
#include "editor/app/flight_mode.h"
#include "editor/app/scene_stand_in.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "platform/path.h"
#include "render/images/screen_shot.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/document.h"
#include "shell/app/form_view.h"
#include "shell/app/main_frame.h"
#include "shell/app/pump_functions.h"
#include "shell/controls/key_state.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <unistd.h>

CEditApp* theAppPtr = nullptr;
CEditorToolWindow* gEditorInfoDialog = nullptr;
CEditorToolWindow* gTileInfoDialog = nullptr;
CEditorSceneryWindow* gEditSceneryDlg = nullptr;
int gGlobeChanged = 0;
int gGroundCrosshair = 1;
std::string gStampingTexture;
std::array<std::function<void(CEditApp&)>, 13> gEditorModeLaunchers;
std::map<int, std::function<void(CEditApp&)>> gEditorCommandHandlers;

void installEditorCommands(std::initializer_list<std::pair<int, EditAppCommand>> commands)
{
    for (const auto& command : commands) {
        const EditAppCommand function = command.second;
        gEditorCommandHandlers[command.first] = [function](CEditApp& app) { (app.*function)(); };
    }
}
std::string CEditApp::sDataFolder;

namespace {

constexpr int kLastEditorMode = 12;
// How often a view at rest is drawn: the tile outlines blink every quarter
// second; without them only the sky moves, slowly.
constexpr uint32_t kOutlineBlinkMs = 250;
constexpr uint32_t kSkyRestMs = 1000;
// The editor's place for a situation without a file.
constexpr const char* kStartPositionFile = "editor.sav";

constexpr int32_t kDefaultScreenWidth = 640;
constexpr int32_t kDefaultScreenHeight = 480;

// A side of the editor's screen as the settings give it. The window cannot
// show more than the display does (and the frame has at most its rows), so
// a larger value is cut to that; a value below one pixel is no size at all
// and takes the default.
int32_t screenSize(int32_t setting, int32_t fallback, int32_t largest)
{
    largest = std::max<int32_t>(1, largest);
    if (setting < 1) setting = fallback;
    return std::min(setting, largest);
}

// The editor's string table.
std::string editorString(int id)
{
    switch (id) {
    case 10000: return "No Airport Found";
    default: return {};
    }
}

void checkSituation(const char* expression, int line) { assertEditorGlobal(gSituation != nullptr, expression, line); }

void checkGlobe(int line) { assertEditorGlobal(gGlobe != nullptr, "gGlobe != NULL", line); }

// A folder below the working folder, reused when it exists in another
// letter case.
void makeFolder(const std::string& base, const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = base.empty() ? fs::current_path(error) : fs::path(base);
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string existing = it->path().filename().string();
        if (existing.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(existing[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same && it->is_directory(error)) return;
    }
    fs::create_directories(root / name, error);
}

}  // namespace

void assertEditorGlobal(bool present, const char* expression, int line)
{
    if (!present) raiseException(expression, gMsgInternalError, "editor/editapp", line);
}

const std::vector<std::string>& editorDataFolders()
{
    static const std::vector<std::string> kFolders = {"Art", "Data", "Database", "Models", "Sound", "World"};
    return kFolders;
}

void getEditorCameraPosition(SPosition& out)
{
    out = theAppPtr ? theAppPtr->GetLastCameraPosition() : SPosition();
}

void refreshSceneryDialog()
{
    if (theAppPtr) theAppPtr->RefreshSceneryDialog();
}

platform::MessageBoxAnswer showErrorBox(const std::string& text)
{
    return platform::showMessageBox("Error", text, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop, true);
}

CEditApp::CEditApp(std::vector<std::string> words, SEditorRunOptions options)
    : mFrameLimit(options.frameLimit), mShotFile(std::move(options.shotFile)),
      mFlight(std::make_unique<CFlightMode>(*this))
{
    if (options.fly) {
        // The flight starts at the first idle pass. A headless one flies the
        // same on any machine: its clock steps one frame's time a frame.
        mRequestedMode = kFlightMode;
        mFlightHeight = options.flightHeight;
        mFlight->SetScript(std::move(options.keys), mFrameLimit > 0);
    }
    // A user's flight whose output a script reads (no terminal) tells the
    // flight bar there too; a scripted flight reports where it ended.
    mFlight->SetPrintsFlightBar(mFrameLimit == 0 && ::isatty(STDOUT_FILENO) == 0);
    setCommandLine(std::move(words));
    theAppPtr = this;
    mScreen = std::make_unique<CEditorScreen>(*this);
}

CEditApp::~CEditApp()
{
    if (theAppPtr == this) theAppPtr = nullptr;
}

bool CEditApp::InitInstance() { return CVRKApp::InitInstance(); }

platform::MessageBoxAnswer CEditApp::ErrorBox(const std::string& text, platform::MessageBoxButtons type)
{
    return platform::showMessageBox("Error", text, type, platform::MessageBoxIcon::None, false);
}

platform::MessageBoxAnswer CEditApp::ErrorBoxFromResource(int stringId, platform::MessageBoxButtons type)
{
    return ErrorBox(editorString(stringId), type);
}

void CEditApp::ActivateMainWindow()
{
    if (GetMainWindow()) mMainWindowActive = true;
}

void CEditApp::RefreshInfoWindows()
{
    if (gEditorInfoDialog) gEditorInfoDialog->Refresh();
    if (gTileInfoDialog) gTileInfoDialog->Refresh();
    if (gEditSceneryDlg) gEditSceneryDlg->Refresh();
}

void CEditApp::RefreshSceneryDialog()
{
    if (gEditSceneryDlg) gEditSceneryDlg->FillList();
}

// ---------------------------------------------------------------- start-up

void CEditApp::CreateGlobalManagers()
{
    CVRKApp::CreateGlobalManagers();
    // The 3-D view has the editor's own screen size and depth, whatever the
    // engine's start chose; the view fills it.
    const platform::SRect desktop = platform::desktopRect();
    setFrameBufferMode(screenSize(editorScreenXSize, kDefaultScreenWidth, desktop.width()),
                       screenSize(editorScreenYSize, kDefaultScreenHeight, std::min(desktop.height(), kMaxFrameRows)),
                       editorScreenBPP);
    setViewport(0, 0, frameWidth() - 1, frameHeight() - 1);
}

std::unique_ptr<CVRKFormRegister> CEditApp::CreateFormRegister() { return std::make_unique<CEditorFormRegister>(); }

void CEditApp::InitDisplay() { CVRKApp::InitDisplay(); }

void CEditApp::CreateFolders()
{
    for (const std::string& name : editorDataFolders()) makeFolder(sDataFolder, name);
}

void CEditApp::ShowMainWindow()
{
    checkSituation("gSituation != NULL", __LINE__);
    checkGlobe(__LINE__);
    CVRKApp::ShowMainWindow();
    CreateFolders();
    clearFrameBuffer();
    ShowForm(0);
    // The engine's zoom at one half (16.16), vehicles not simulated, the
    // editor's mode and slew rate.
    gZoom = 0x8000;
    gSimulateFlag = 0;
    gEditorMode = 1;
    // The globe draws with the texture detail the settings give.
    setTextureDetailThreshold(textureDetailThreshold);
    gSituation->SetSlewSpeed(5.0f);

    auto* edit = new CEditObject;
    mEditObject = edit;
    gSituation->AddWorldObject(edit);
    CFileStream saved("system", kStartPositionFile, "rb", 'none', false, kTextStream);
    if (saved.IsOpen()) {
        std::string fault;
        if (!readStreamObject(*edit, saved, fault))
            ErrorBox(std::string("system\\") + kStartPositionFile + ": " + fault);
    }
    saved.Close();
    gSituation->Start(nullptr);

    if (gCameraObject) {
        if (gLatLon) gLatLon->SetOrigin(gCameraObject->GetPosition());
        gGlobe->SetViewerPosition(gCameraObject->GetPosition());
    }
    placeToolWindows(*this);
    if (CMainFrame* frame = GetMainWindow()) frame->show(true);
    mMainWindowActive = true;
    // The editor shows the scenery under a plain default sky.
    if (gWeather) gWeather->SetWeatherStatus(CWeatherStatus());
}

// ---------------------------------------------------------------- per frame

bool CEditApp::PumpMessage()
{
    if (gSituation && mActiveMode == 0) gSituation->PollControls();
    flushReleasedKeys();
    return CVRKApp::PumpMessage();
}

bool CEditApp::PreTranslateMessage(platform::SWindowMessage& message)
{
    if (mScreen->routeMessage(message)) return true;
    // Esc leaves a flight as it leaves an editor (an open menu took it
    // above).
    if (mActiveMode == kFlightMode && message.message == platform::WM_KEYDOWN && message.wParam == 0x1B) {
        OnLeaveFlight();
        return true;
    }
    return CVRKApp::PreTranslateMessage(message);
}

bool CEditApp::OnIdle(long count)
{
    checkGlobe(__LINE__);
    CVRKApp::OnIdle(count);
    if (mActiveMode == kFlightMode) {
        mFlight->Frame();
        // A scripted flight that ended by itself ends the run.
        if (mFrameLimit > 0 && !mFlight->IsFlying()) EndHeadlessRun();
    } else if (CWorldObject* camera = gCameraObject) {
        SPosition view = camera->GetPosition();
        auto* model = dynamic_cast<CModelObject*>(camera);
        if (const CCamera* current = model ? model->GetCurrentCamera() : nullptr) {
            view = current->GetPosition();
            view.altitude = current->GetAltitude();
        }
        // Also when the tile under the camera comes into memory (or leaves)
        // while the camera stands still: the windows show that tile.
        const CGroundTile* here = gGlobe->GetGroundTile(camera->GetPosition());
        if (camera->GetPosition() != mLastCameraPosition || view != mLastViewPosition || here != mLastInfoTile) {
            RefreshInfoWindows();
            mLastCameraPosition = camera->GetPosition();
            mLastViewPosition = view;
            mLastInfoTile = here;
        }
        // The edit object always sits on the ground.
        SPosition grounded = camera->GetPosition();
        grounded.altitude = gGlobe->GetElevation(grounded, false);
        camera->SetPosition(grounded);
        gGlobe->SetViewerPosition(grounded);
        if (gMoveObject) {
            if (gMoveObjectDrag) DragObjectUnderMouse();
            gMoveObject->SetPosition(grounded.OffsetBy(gMoveObjectOffset));
            auto* moved = dynamic_cast<CModelObject*>(gMoveObject);
            if (moved && model && gMoveObject->TestGestalt(kGestaltModelObject) && gMoveObject != camera)
                moved->SetAngles(model->GetAngles());
            gMoveObject->SnapToGround();
            gMoveObject->ToggleGestalt(kGestaltVisible);
        }
        setViewFromCameraObject();
        gSituation->RunFrame();
        const SEditorView drawn = currentEditorView();
        mViewMoved = !(drawn == mLastDrawnView);
        mLastDrawnView = drawn;
    }
    if (mActiveMode == kFlightMode && mRequestedMode == 0) {
        mFlight->Leave(mMoveEditObjectOnLeave);
        mMoveEditObjectOnLeave = false;
    } else if (mActiveMode == 0 && mRequestedMode == kFlightMode) {
        StartFlight();
    } else if (mRequestedMode != mActiveMode && mRequestedMode >= 0 && mRequestedMode <= kLastEditorMode &&
               mActiveMode != kFlightMode) {
        if (mRequestedMode == 0)
            EnterSceneryMode();
        else
            RunEditorMode(mRequestedMode);
    }
    if (mFrameLimit > 0 && ++mFrames >= mFrameLimit) EndHeadlessRun();
    return true;
}

uint32_t CEditApp::RestFrameIntervalMs()
{
    // A script's frames, a running world, a full-screen editor and the
    // object being placed (it blinks every frame) keep the full rate.
    if (mFrameLimit > 0 || !gEditorMode || mActiveMode != 0 || mRequestedMode != mActiveMode || gMoveObject)
        return 0;
    if (mViewMoved) return 0;
    // A held key moves the camera without a message of its own.
    if (std::any_of(std::begin(gKeyState), std::end(gKeyState), [](uint8_t down) { return down != 0; })) return 0;
    return mTileOutlines ? kOutlineBlinkMs : kSkyRestMs;
}

void CEditApp::EndHeadlessRun()
{
    mFrameLimit = 0;
    // The run ends whether or not the shot can be written; a shot that
    // cannot is told, and the run's exit code says so.
    gQuit = 1;
    if (!mShotFile.empty()) {
        errno = 0;
        try {
            saveScreenFile(mShotFile.c_str());
        } catch (const VRK_BasicException& fault) {
            // The system's reason when the file could not be opened or written.
            const int reason = errno;
            std::fprintf(stderr, "zavedit: could not write the shot %s: %s\n", mShotFile.c_str(),
                         reason ? std::strerror(reason) : fault.getMessage());
            mShotFailed = true;
        }
    }
    // A scripted flight tells where it ended, and fails the run when it
    // crashed; the editor's world comes back from edittemp.sit as always.
    mFlight->Leave(false);
    if (mFlight->HasFlown()) {
        mFlight->PrintReport();
        if (!mFlight->GetEndReason().empty()) mExitCode = 1;
    }
}

void CEditApp::StartFlight()
{
    const bool flying = mFlight->Enter(mFlightHeight);
    mFlightHeight.reset();
    if (flying) {
        mActiveMode = kFlightMode;
        return;
    }
    mRequestedMode = 0;
    // A flight of the command line that cannot start fails a headless run.
    if (mFrameLimit > 0) {
        mExitCode = 1;
        EndHeadlessRun();
    }
}

bool CEditApp::IsFlying() const { return mActiveMode == kFlightMode; }

void CEditApp::OnFlyFromHere()
{
    if (mActiveMode == 0) mRequestedMode = kFlightMode;
}

void CEditApp::OnLeaveFlight()
{
    if (mActiveMode == kFlightMode) mRequestedMode = 0;
}

void CEditApp::OnSetEditPositionHere()
{
    if (mActiveMode != kFlightMode) return;
    mMoveEditObjectOnLeave = true;
    mRequestedMode = 0;
}

// ---------------------------------------------------------------- other hooks

bool CEditApp::WantsKeyboard()
{
    checkSituation("gSituation != NULL", __LINE__);
    if (!gEditorMode) return true;
    return gActiveDialogCount == 0 && mMainWindowActive;
}

void CEditApp::SetActive(bool active) { CVRKApp::SetActive(active); }

void CEditApp::PauseSound()
{
    checkSituation("gSituation != NULL", __LINE__);
    gSituation->PauseObjects();
    CVRKApp::PauseSound();
}

void CEditApp::ResumeObjectSounds()
{
    checkSituation("gSituation != NULL", __LINE__);
    gSituation->ResumeObjects();
}

void CEditApp::OnExit()
{
    checkSituation("gSituation != NULL", __LINE__);
    // The editor's world waits in edittemp.sit while the user flies: it is
    // taken back before the end.
    mFlight->Leave(false);
    gSituation->Reset(true);
    mEditObject = nullptr;
}

void CEditApp::HandleException(VRK_WinException& exception)
{
    exception.report();
    // A drawing cut short by the error leaves its matrices pushed; every
    // frame starts from the bare view.
    while (matrixStackDepth() > 0) popMatrix();
    while (windowStackDepth() > 0) pop3DWindow();
}

int CEditApp::ExitInstance()
{
    mScreen->removeToolWindows();
    destroyToolWindows();
    const int result = CVRKApp::ExitInstance();
    return result != 0 ? result : mExitCode;
}

// ---------------------------------------------------------------- commands

std::optional<SCommandState> CEditApp::GetCommandState(uint32_t id)
{
    const SEditorCommand* command = findEditorCommand(static_cast<int>(id));
    if (!command) return CVRKApp::GetCommandState(id);
    SCommandState state;
    const bool scenery = mActiveMode == 0;
    switch (command->rule) {
    case EEditorRule::kSceneryMode: state.enabled = scenery; break;
    case EEditorRule::kObject: state.enabled = scenery && gMoveObject != nullptr; break;
    case EEditorRule::kStampTexture: state.enabled = scenery && !gStampingTexture.empty(); break;
    case EEditorRule::kEditorMode: state = OnUpdateEditorCommand(command->mode); break;
    case EEditorRule::kFlying: state.enabled = mActiveMode == kFlightMode; break;
    }
    switch (command->tick) {
    case EEditorTick::kNone: break;
    case EEditorTick::kDetailTiles:
    case EEditorTick::kThreshold2: state.checked = textureDetailThreshold == 2; break;
    case EEditorTick::kThreshold0: state.checked = textureDetailThreshold == 0; break;
    case EEditorTick::kThreshold1: state.checked = textureDetailThreshold == 1; break;
    case EEditorTick::kOutlines: state.checked = mTileOutlines != 0; break;
    case EEditorTick::kCrosshair: state.checked = gGroundCrosshair != 0; break;
    }
    return state;
}

bool CEditApp::OnCommand(uint32_t id)
{
    const SEditorCommand* command = findEditorCommand(static_cast<int>(id));
    if (!command) return CVRKApp::OnCommand(id);
    if (!GetCommandState(id)->enabled) return true;
    using namespace editor_commands;
    if (command->mode == 0) {
        OnSceneryMode();
        return true;
    }
    if (command->mode > 0) {
        OnEditorCommand(command->mode);
        return true;
    }
    switch (command->id) {
    case kFileSave: OnFileSave(); break;
    case kFileExit: OnFileExit(); break;
    case kDetailGroundTiles: OnDetailGroundTiles(); break;
    case kTileOutlines: OnTileOutlines(); break;
    case kGroundCrosshair: OnGroundCrosshair(); break;
    case kTextureDetail0: OnTextureDetail(0); break;
    case kTextureDetail1: OnTextureDetail(1); break;
    case kTextureDetail2: OnTextureDetail(2); break;
    case kLeaveFlight: OnLeaveFlight(); break;
    case kSetEditPositionHere: OnSetEditPositionHere(); break;
    case kNothing: break;
    default: {
        const auto handler = gEditorCommandHandlers.find(command->id);
        if (handler != gEditorCommandHandlers.end() && handler->second) handler->second(*this);
        break;
    }
    }
    return true;
}

SCommandState CEditApp::OnUpdateEditorCommand(int mode) const
{
    SCommandState state;
    state.enabled = mActiveMode == 0 || mActiveMode == mode;
    state.checked = mActiveMode == mode;
    return state;
}

void CEditApp::OnFileSave()
{
    checkGlobe(__LINE__);
    dropObjectToMove();
    gGlobe->SaveHalfTiles(1);
}

void CEditApp::OnFileExit() { gQuit = 1; }

void CEditApp::OnDetailGroundTiles() { setTextureDetailThreshold(textureDetailThreshold == 2 ? 1 : 2); }

void CEditApp::OnTileOutlines()
{
    checkGlobe(__LINE__);
    mTileOutlines = 1 - mTileOutlines;
    CGlobe::SetTileOutlineOption(mTileOutlines);
}

void CEditApp::OnGroundCrosshair() { gGroundCrosshair = 1 - gGroundCrosshair; }

void CEditApp::OnTextureDetail(int32_t threshold)
{
    checkGlobe(__LINE__);
    setTextureDetailThreshold(threshold);
}
