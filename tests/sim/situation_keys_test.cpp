// The situation's key commands and settings: the seven bindings, the window
// toggles through the class table, switching the view object, the status
// bar, the time jumps and the settings file.
#include "situation_ui_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/profile.h"
#include "scenery/objects/model_object.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key_state.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/events/event_manager.h"
#include "sim/body/simulated_object.h"

namespace {

using namespace situation_ui_test;

// A model object that logs its cameras going on and off.
class CameraObject : public CModelObject {
public:
    explicit CameraObject(const char* name) { SetName(name); }
    // The call is logged and not passed to the base class, so the tests see the order of the
    // switches without any camera being set up.
    void ActivateCameras(int on) override
    {
        gLog.push_back(std::string(GetName().getText()) + (on ? " cameras on" : " cameras off"));
    }
};

// A situation that logs the pause and resume of its objects.
class LoggingSituation : public CSituation {
public:
    // Both overrides replace the base behaviour: a test with this class sees when the objects
    // would be paused and resumed, but nothing is really paused.
    void PauseObjects() override { gLog.push_back("PauseObjects"); }
    void ResumeObjects() override { gLog.push_back("ResumeObjects"); }
};

using SituationKeysTest = SituationUiTest;

TEST_F(SituationKeysTest, ExactlyNineCommandsAreBound)
{
    gSituation->LoadKeySet("");
    // The set holds the addresses of the key cells and not the key codes in them, so the test does
    // not depend on which keys the key set assigns.
    const std::set<const int32_t*> expected = {bindingCell(STag('timf')), bindingCell(STag('timb')),
        bindingCell(STag('stat')), bindingCell(STag('cwin')), bindingCell(STag('cycl')), bindingCell(STag('ssht')),
        bindingCell(STag('mwin')), bindingCell(STag('atcm')), bindingCell(STag('attn'))};
    std::set<const int32_t*> bound;
    CControlEventIter walk(gSituation->GetControlManager()->GetBindings());
    while (!walk.isDone()) bound.insert(walk.next()->key->GetCell());
    EXPECT_EQ(bound, expected);
    // The set above would swallow a command bound twice, so the count of the list is checked as
    // well.
    EXPECT_EQ(gSituation->GetControlManager()->GetBindings().count(), 9);
    // Loading again binds the same nine, not eighteen.
    gSituation->LoadKeySet("");
    EXPECT_EQ(gSituation->GetControlManager()->GetBindings().count(), 9);
}

TEST_F(SituationKeysTest, APressedKeyRunsItsCommandOnce)
{
    gSituation->LoadKeySet("");
    gOverlayMode = 0;
    // The low 16 bits of the cell are the index into the key state table. The higher bits have to
    // be masked off before it is used as one.
    const int32_t tab = *bindingCell(STag('stat')) & 0xFFFF;
    gKeyState[tab] = 1;
    gControlEventManager->SetPassCounter(0);
    gControlEventManager->Dispatch();
    EXPECT_EQ(gOverlayMode, 1);
    // The command took the key: a held key does not repeat it.
    gControlEventManager->SetPassCounter(0);
    gControlEventManager->Dispatch();
    // The key state is still 1 at this second dispatch. A repeated command would have moved the
    // overlay mode on to 2.
    EXPECT_EQ(gOverlayMode, 1);
    // The key table is global, so the key is released for the tests that follow.
    gKeyState[tab] = 0;
}

TEST_F(SituationKeysTest, KeySetNameMustStayInTheDataFolder)
{
    struct Case {
        const char* name;
        const char* file;
    };
    // An empty name, a path that climbs out with ".." and an absolute path all fall back to the
    // default file. The rows run on one situation, so the third must replace the name kept by the
    // second and cannot pass by leaving it alone.
    const Case cases[] = {
        {"", "system\\default.key"},
        {"system\\mine.key", "system\\mine.key"},
        {"..\\outside.key", "system\\default.key"},
        {"/etc/passwd", "system\\default.key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSituation->LoadKeySet(c.name);
        EXPECT_STREQ(gSituation->GetKeySetFile().getText(), c.file);
    }
}

TEST_F(SituationKeysTest, ToggleOpensThenClosesAndATagWithoutClassMakesNothing)
{
    // The class table maps a tag to the function that makes the window. The fake made here logs
    // its opening and deletion, which is what the test reads back.
    registerWindowClass('mvwn', &makeFake<'mvwn'>);
    gSituation->ToggleMapWindow();
    ASSERT_NE(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    EXPECT_TRUE(gSituation->FindWindowByTag(STag('mvwn'))->IsActive());
    EXPECT_EQ(gSituation->FindWindowByTag(STag('mvwn'))->GetX(), 16);
    // The second toggle deletes the window and does not just hide it: the lookup gives null and
    // the log ends with "delete mvwn".
    gSituation->ToggleMapWindow();
    EXPECT_EQ(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"open mvwn", "delete mvwn"}));

    gLog.clear();
    CameraObject vehicle("vehicle");
    vehicle.SetGestalt(kGestaltVehicle | kGestaltModelObject);
    gUserObject = &vehicle;
    gSituation->ToggleGPSWindow();
    EXPECT_TRUE(gSituation->GetWindows().empty());
    EXPECT_TRUE(gLog.empty());
    // The vehicle is a local variable, so the global pointer is cleared before it goes out of
    // scope.
    gUserObject = nullptr;
}

TEST_F(SituationKeysTest, CloseAndCycleWorkOnTheTopmostWindow)
{
    registerWindowClass('mvwn', &makeFake<'mvwn'>);
    registerWindowClass('chek', &makeFake<'chek'>);
    CameraObject vehicle("vehicle");
    vehicle.SetGestalt(kGestaltVehicle | kGestaltModelObject);
    gUserObject = &vehicle;
    gSituation->ToggleMapWindow();
    gSituation->ToggleChecklistWindow();
    CFloatingWindow* map = gSituation->FindWindowByTag(STag('mvwn'));
    CFloatingWindow* checklist = gSituation->FindWindowByTag(STag('chek'));
    // The front of the list is the bottom of the pile. The checklist was opened last and lay on
    // top; cycling sends it to the front of the list and makes the map the active window.
    gSituation->CycleWindows();
    EXPECT_EQ(gSituation->GetWindows().front(), checklist);
    EXPECT_TRUE(map->IsActive());
    EXPECT_FALSE(checklist->IsActive());
    // Closes the map, which the cycling brought to the top. The window that is left becomes active
    // without another call.
    gSituation->CloseTopWindow();
    EXPECT_EQ(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    EXPECT_TRUE(checklist->IsActive());
    gUserObject = nullptr;
}

// A window made for an object reads it while open: removing the object
// closes the windows made for it, and only those.
TEST_F(SituationKeysTest, RemovingAnObjectClosesTheWindowsMadeForIt)
{
    registerWindowClass('mvwn', &makeFake<'mvwn'>);
    registerWindowClass('chek', &makeFake<'chek'>);
    registerWindowClass('vcwn', &makeFake<'vcwn'>);
    CameraObject first("first");
    CameraObject second("second");
    for (CameraObject* vehicle : {&first, &second}) vehicle->SetGestalt(kGestaltVehicle | kGestaltModelObject);
    // Opened before a user object is set here, so neither of the removals below may close it.
    gSituation->ToggleMapWindow();
    // A window belongs to the object that is the user object when it is opened: the checklist to
    // the first, the vector window to the second. Changing gUserObject later does not move a
    // window to another object.
    gUserObject = &first;
    gSituation->ToggleChecklistWindow();
    gUserObject = &second;
    gSituation->ToggleVectorWindow();
    gLog.clear();
    // The objects are locals that were never added to the situation. The windows are closed all
    // the same, so that does not depend on the object being in the world.
    gSituation->RemoveWorldObject(&first, false);
    EXPECT_EQ(gLog, (std::vector<std::string>{"delete chek"}));
    EXPECT_EQ(gSituation->GetWindows().size(), 2U);
    // A window closed by its key is forgotten: the object's removal closes
    // nothing more.
    gSituation->ToggleVectorWindow();
    gLog.clear();
    gSituation->RemoveWorldObject(&second, false);
    EXPECT_TRUE(gLog.empty());
    ASSERT_EQ(gSituation->GetWindows().size(), 1U);
    EXPECT_NE(gSituation->FindWindowByTag(STag('mvwn')), nullptr);
    gUserObject = nullptr;
}

TEST_F(SituationKeysTest, SwitchingTheViewObjectPausesClosesCameraViewsAndSwapsCameras)
{
    // The fixture's situation is replaced by the logging one before any window is opened, since
    // the windows belong to the situation that opened them.
    delete gSituation;
    gSituation = new LoggingSituation;
    registerWindowClass('cvwn', &makeFake<'cvwn'>);
    CameraObject first("first");
    CameraObject second("second");
    gCameraObject = &first;
    gSituation->ToggleCameraWindow();
    gLog.clear();
    gSituation->SwitchViewObject(&second);
    // The order matters: the objects are paused first, the old object's camera view is closed
    // before its cameras go off, and the new cameras are on before anything resumes.
    EXPECT_EQ(gLog, (std::vector<std::string>{"PauseObjects", "delete cvwn", "first cameras off", "second cameras on",
                        "ResumeObjects"}));
    EXPECT_EQ(gCameraObject, &second);
    gLog.clear();
    // Switching to the object already in view and switching to null are both ignored, without even
    // a pause.
    gSituation->SwitchViewObject(&second);
    gSituation->SwitchViewObject(nullptr);
    EXPECT_TRUE(gLog.empty());
    gCameraObject = nullptr;
}

TEST_F(SituationKeysTest, StatusBarCyclesTheOverlayModes)
{
    gOverlayMode = 0;
    std::vector<int32_t> modes;
    for (int i = 0; i < 5; ++i) {
        gSituation->CycleStatusBar();
        modes.push_back(gOverlayMode);
    }
    // The mode runs through 0 to 3 and wraps. The fifth press shows that the cycle goes on after
    // the wrap.
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 2, 3, 0, 1}));
}

TEST_F(SituationKeysTest, TimeJumpsMoveHalfAnHourAndTellIt)
{
    // The jumps report through the global event manager, whose history is read below, so it has to
    // exist before the first one.
    createEventManager();
    CVRKTime time;
    time.SetDate(6, 21, 1999);
    time.SetTime(12, 0, 0, 0);
    gSituation->SetTime(time);
    // Hour and minute are joined without padding, so five past twelve would read "12:5".
    auto hourMinute = [] {
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
        gSituation->GetTime().GetTime(hour, minute, second);
        return std::to_string(hour) + ":" + std::to_string(minute);
    };
    gSituation->TimeForward();
    EXPECT_EQ(hourMinute(), "12:30");
    ASSERT_FALSE(gEventManager->history().empty());
    EXPECT_EQ(gEventManager->history().back()->text, "Move time forward 30 minutes");
    gSituation->TimeBackward();
    // Two jumps back from 12:30 pass 12:00 and end at 11:30, so the result differs from the
    // starting time.
    gSituation->TimeBackward();
    EXPECT_EQ(hourMinute(), "11:30");
    EXPECT_EQ(gEventManager->history().back()->text, "Move time backwards 30 minutes");
    deleteEventManager();
}

TEST_F(SituationKeysTest, DistanceCompressionDoublesToItsLimitAndHalvesBackToTheEnd)
{
    createEventManager();
    CSimulatedObject user;
    gUserObject = &user;
    // Gives an empty string for an empty history, so it can be called before the first event has
    // been posted.
    auto lastEvent = [] { return gEventManager->history().empty() ? std::string() : gEventManager->history().back()->text; };
    // Decompressing at 1 only acknowledges.
    gSituation->DecompressDistance();
    EXPECT_EQ(lastEvent(), "");
    struct Step {
        // A pointer to the command lets one table drive both directions. The rows depend on each
        // other, as each starts from the factor the row before left.
        void (CSituation::*command)();
        int32_t factor;
        const char* event;
    };
    const Step steps[] = {
        {&CSituation::CompressDistance, 2, "Distance Compression x2"},
        {&CSituation::CompressDistance, 4, "Distance Compression x4"},
        {&CSituation::CompressDistance, 8, "Distance Compression x8"},
        {&CSituation::CompressDistance, 16, "Distance Compression x16"},
        {&CSituation::CompressDistance, 32, "Distance Compression x32"},
        {&CSituation::CompressDistance, 64, "Distance Compression x64"},
        // The limit holds, and the event tells the factor kept.
        {&CSituation::CompressDistance, 64, "Distance Compression x64"},
        {&CSituation::DecompressDistance, 32, "Distance Compression x32"},
    };
    for (const Step& step : steps) {
        (gSituation->*step.command)();
        EXPECT_EQ(user.GetDistanceCompression(), step.factor);
        EXPECT_EQ(lastEvent(), step.event);
    }
    // The table ends at 32, and four halvings go through 16, 8 and 4 to 2. The next one reaches 1
    // and still posts its event.
    for (int i = 0; i < 4; ++i) gSituation->DecompressDistance();
    EXPECT_EQ(user.GetDistanceCompression(), 2);
    gSituation->DecompressDistance();
    EXPECT_EQ(user.GetDistanceCompression(), 1);
    EXPECT_EQ(lastEvent(), "Distance Compression x1");
    // At 1 the command changes nothing and must post nothing. The size of the history is compared
    // because the text of the last event would look the same either way.
    const size_t events = gEventManager->history().size();
    gSituation->DecompressDistance();
    EXPECT_EQ(gEventManager->history().size(), events);
    // An object that is not simulated has no compression to change.
    CModelObject plain;
    gUserObject = &plain;
    gSituation->CompressDistance();
    EXPECT_EQ(gEventManager->history().size(), events);
    gUserObject = nullptr;
    deleteEventManager();
}

// The settings file as another program (crudini, which scripts/deps
// installs) reads it, and as the profile reader does.
std::string readSetting(const char* section, const char* key)
{
    std::string expected = platform::getProfileString(section, key, "", kSettingsFileName);
    // A machine without the tool fails the test and does not skip it, so the comparison cannot
    // silently drop out.
    if (std::system("command -v crudini >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "crudini is not installed";
    } else {
        // The section and key go into a shell command unquoted, so callers must pass plain words.
        // The path is relative, so the test's current folder must be the one that holds the system
        // folder.
        const std::string command = std::string("crudini --get system/zav.ini ") + section + " " + key;
        FILE* pipe = popen(command.c_str(), "r");
        char line[256] = {};
        std::string answer;
        // One line is read, at most 255 characters, which is enough for the short values asked for
        // here. If the pipe gives nothing, the answer stays empty and the comparison decides.
        if (pipe && std::fgets(line, sizeof line, pipe)) answer = line;
        if (pipe) pclose(pipe);
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
        EXPECT_EQ(answer, expected) << "crudini and the profile reader disagree on " << key;
    }
    return expected;
}

TEST_F(SituationKeysTest, SettingsKeepTheKeySetTheDetailLevelAndTheMainWindow)
{
    gSituation->LoadKeySet("");
    CMainWindow* main = gSituation->GetMainWindow();
    main->SetSize(320, 240);
    main->SetPosition(32, 24);
    sceneryDetailLevel = 3;
    gSituation->SaveSettings();
    EXPECT_EQ(readSetting("Windows", "mainWinXSize"), "320");
    EXPECT_EQ(readSetting("Windows", "mainWinYSize"), "240");
    EXPECT_EQ(readSetting("Windows", "mainWinXPos"), "32");
    EXPECT_EQ(readSetting("Situation", "keySetName"), "system\\default.key");
    EXPECT_EQ(readSetting("Situation", "sceneryDetailLevel"), "3");

    // The globals are overwritten with other values after saving, so the checks below can pass
    // just when LoadSettings brings the saved ones back.
    mainWinXPos = mainWinYPos = mainWinXSize = mainWinYSize = -1;
    sceneryDetailLevel = 5;
    gSituation->LoadSettings();
    EXPECT_EQ(sceneryDetailLevel, 3);
    // A new main window takes its place and size from the globals that were just loaded, so this
    // checks the whole way from the file to the window.
    CMainWindow again;
    EXPECT_EQ(again.GetX(), 32);
    EXPECT_EQ(again.GetY(), 24);
    EXPECT_EQ(again.width(), 320);
    EXPECT_EQ(again.height(), 240);
    // The detail level is a global that the test changed, so it is set again for the tests that
    // follow.
    sceneryDetailLevel = 5;
}

TEST_F(SituationKeysTest, MissingWindowValuesLeaveTheMainWindowFullScreen)
{
    gSituation->LoadSettings();
    // A value missing from the settings stays at -1, which stands for "not set". A window made
    // from such values is not partial.
    EXPECT_EQ(mainWinXSize, -1);
    CMainWindow window;
    EXPECT_EQ(window.IsPartial(), 0);
}

} // namespace
