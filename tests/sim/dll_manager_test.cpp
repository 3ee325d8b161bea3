// The add-on manager with real add-on libraries: two test add-ons (one that
// stays, one that goes at once) copied into a scratch data folder, loaded by
// the situation, told of its frames, loads and resets, and unloaded when the
// situation ends. Each add-on appends its calls to a log file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/keg_test_util.h"
#include "foundation/time/frame_time.h"
#include "foundation/time/timer.h"
#include "scenery/objects/dll_object.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "shell/addons/dll_window.h"
#include "shell/startup/settings.h"
#include "shell/windows/mouse_cursor.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/dll_manager_service.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "systems/addons/dll_dependent.h"
#include "systems/container/systems.h"
#include "still_ticks.h"

namespace {

// Runs the add-on manager through a real CSituation and checks it by its effects: the list of
// files it keeps, the records and wrappers it makes, and the lines the add-ons write to their log.
// A fixture test places libraries, calls start(), acts on the situation and compares logged() with
// the expected calls, so the order of lines is the order of notices. The manager, the hooks, the
// settings and the tick source are globals, so the fixture saves them before a test and puts them
// back after it. The last three tests need no library and call the gDLLServices table directly on
// a bare CDLLManager.
constexpr int32_t kTest = 'test';

using sim_test::fakeTicks;
using sim_test::gTicks;

class DLLManagerTest : public ::testing::Test {
protected:
    // Each global is saved before it is overwritten. The working folder becomes the scratch
    // folder, which is why tests can mount "addons.kgx" by its bare name.
    void SetUp() override
    {
        mFolder = std::make_unique<test_support::CurrentFolder>(mTemp.path());
        mServices = gSituationServiceHooks;
        mHooks = gSituationHooks;
        mWindowHooks = gWindowManagerHooks;
        // Both hook tables go back to their defaults before the manager's service is installed;
        // clearing them afterwards would wipe whatever the install had put there.
        gSituationServiceHooks = SSituationServiceHooks();
        gSituationHooks = SSituationHooks();
        installDLLManagerService();
        mAllowDLLFiles = allowDLLFiles;
        std::memcpy(mAllowed, allowedModules, sizeof mAllowed);
        // The starting point for each test: the user's modules folder is off and the list of
        // allowed modules is empty. An empty list holds nothing back, as the tests that leave it
        // alone still get their add-on loaded.
        allowDLLFiles = 0;
        allowedModules[0] = '\0';
        mLog = mTemp.file("addons.log");
        ::setenv("ZAV_ADDON_LOG", mLog.c_str(), 1);
        ::unsetenv("ZAV_ADDON_REFUSE");
        mPreviousTicks = gTickSource;
        // Time stands still unless a test adds to gTicks, so frame lengths are exact numbers and
        // not measurements.
        gTickSource = &fakeTicks;
        gTicks = 1000;
    }

    void TearDown() override
    {
        // The situation goes first, while the log path, the hooks and the tick source are still
        // the test's own: its end unloads the add-ons, which write their last lines then.
        mSituation.reset();
        gTickSource = mPreviousTicks;
        ::unsetenv("ZAV_ADDON_LOG");
        ::unsetenv("ZAV_ADDON_REFUSE");
        allowDLLFiles = mAllowDLLFiles;
        std::memcpy(allowedModules, mAllowed, sizeof mAllowed);
        gSituationServiceHooks = mServices;
        gSituationHooks = mHooks;
        gWindowManagerHooks = mWindowHooks;
    }

    // Copies a built add-on into the data folder under a name of its own.
    void place(const char* built, const std::string& relative)
    {
        std::filesystem::create_directories(std::filesystem::path(mTemp.file(relative)).parent_path());
        // copy_file without an overwrite option fails when the target exists, so a name can be
        // placed once per test. Tests that start several situations place their files before the
        // loop.
        std::filesystem::copy_file(built, mTemp.file(relative));
    }

    // The manager is looked for after Initialize, so files, settings and archives must be in place
    // before this call. A failed ASSERT leaves this helper but not the test that called it. To
    // start again, reset mSituation first: the assignment would otherwise build the new situation
    // while the old one is alive.
    void start()
    {
        mSituation = std::make_unique<CSituation>();
        mSituation->Initialize();
        ASSERT_NE(gDLLManager, nullptr);
    }

    // The lines the add-ons logged since the last call.
    std::vector<std::string> logged()
    {
        std::vector<std::string> lines;
        std::ifstream file(mLog);
        std::string line;
        while (std::getline(file, line)) lines.push_back(line);
        file.close();
        // Removing the file makes the next call return just what was logged in between. When
        // nothing was logged there is no file to open, the loop reads no line and the result is
        // empty.
        std::filesystem::remove(mLog);
        return lines;
    }

    // Gives the files in the manager's own order, which is also the order tests expect for
    // notices, and marks those whose library is in memory. It reads gDLLManager, so it needs a
    // running situation.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        CDLLFileIter walk(&gDLLManager->GetFiles());
        while (CDLLFile* file = walk.next())
            names.push_back(std::string(file->GetPath().getText()) + (file->IsLoaded() ? " loaded" : ""));
        return names;
    }

    // Members are destroyed in reverse order, so mFolder goes before mTemp, while the scratch
    // folder it refers to still exists.
    test_support::TempFolder mTemp;
    std::unique_ptr<test_support::CurrentFolder> mFolder;
    std::unique_ptr<CSituation> mSituation;
    std::string mLog;
    SSituationServiceHooks mServices;
    SSituationHooks mHooks;
    SWindowManagerHooks mWindowHooks;
    int32_t mAllowDLLFiles = 0;
    char mAllowed[sizeof allowedModules] = {};
    TickSourceHook mPreviousTicks = nullptr;
};

TEST_F(DLLManagerTest, AResidentAddOnStaysAndHearsEveryFrame)
{
    place(ZAV_RESIDENT_ADDON, "system/modules/resident.so");
    start();
    EXPECT_EQ(listed(), (std::vector<std::string>{"SYSTEM\\MODULES\\RESIDENT.SO loaded"}));
    EXPECT_EQ(logged(), (std::vector<std::string>{"resident.so init"}));

    // The situation hands on the seconds of the frame it runs (its frame
    // time, kept in 1/65536 s and measured at the end of the frame before,
    // the timer counting 18 a unit): one notice a frame, in the editor too.
    mSituation->Start(nullptr);
    // Drops what Start caused to be logged, so the loop below sees frame notices alone.
    logged();
    test_support::RestoredValue<int32_t> editor(gEditorMode);
    for (int32_t mode : {0, 1, 0}) {
        SCOPED_TRACE(mode);
        gEditorMode = mode;
        for (int32_t ticks : {0x2000, 0x1000, 0x6000}) {
            // Read before RunFrame, because the frame hands on the time measured at the end of the
            // previous one, and RunFrame replaces gFrameTime for the next.
            const float seconds = static_cast<float>(gFrameTime / 65536.0);
            char expected[64];
            std::snprintf(expected, sizeof expected, "resident.so frame %g", seconds);
            // 18 timer ticks make one unit of 1/65536 s, so 0x2000 units are 8192 / 65536 = 0.125
            // s and need 147456 ticks.
            gTicks += 18 * ticks;
            mSituation->RunFrame();
            EXPECT_EQ(logged(), (std::vector<std::string>{expected}));
            // A simulated frame counts the same seconds.
            if (mode == 0) {
                EXPECT_EQ(mSituation->GetFrameSeconds(), seconds);
            }
        }
    }
    // The last frame ran with the time set by the step before it: 0x1000 / 65536 = 0.0625. The
    // final step of 0x6000 would count in a frame that is not run here.
    EXPECT_FLOAT_EQ(mSituation->GetFrameSeconds(), 0.0625f);
    gEditorMode = 0;

    struct Case {
        int32_t type;
        bool wrapped;
        int32_t baseType;
        int32_t engineType;
    };
    const Case cases[] = {
        {'wind', true, 'wind', 'dllw'},
        {'wobj', true, 'wobj', 'dllo'},
        // No gauges or subsystems yet, and an unknown type: the instance is
        // made, no wrapper, and the record stays until the add-on goes.
        {'gage', false, 0, 0},
        {'xxxx', false, 0, 0},
    };
    std::vector<CEventHandler*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts as an invalid pointer, so CreateObject has to store a real record even when it
        // returns no wrapper; the reads below would fault on the old value.
        SDLLObject* record = reinterpret_cast<SDLLObject*>(1);
        CEventHandler* wrapper = gDLLManager->CreateObject(c.type, kTest, &record);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(wrapper != nullptr, c.wrapped);
        EXPECT_EQ(record->wrapper, static_cast<void*>(wrapper));
        EXPECT_EQ(record->baseType, c.baseType);
        EXPECT_EQ(record->engineType, c.engineType);
        EXPECT_EQ(record->data, record);  // the add-on's word is kept
        // find gives a position counted from 1, so 0 means the record is not in the list.
        EXPECT_NE(SDLLObjectList.find(record), 0);
        // The last two entries are null, since those types get no wrapper; the casts below use the
        // first two.
        made.push_back(wrapper);
    }
    EXPECT_NE(dynamic_cast<CDLLWindow*>(made[0]), nullptr);
    auto* object = dynamic_cast<CDLLObject*>(made[1]);
    ASSERT_NE(object, nullptr);
    // The add-on has no simulate: the object is not stepped every frame.
    EXPECT_EQ(object->TestGestalt(kGestaltSimulated), 0u);
    // An unregistered pair asks nobody.
    SDLLObject* none = nullptr;
    // No line for this call appears in the log compared below, which shows that the add-on was not
    // asked at all.
    EXPECT_EQ(gDLLManager->CreateObject('wind', 'nope', &none), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(logged(), (std::vector<std::string>{"resident.so create wind test", "resident.so create wobj test",
                                                  "resident.so create gage test", "resident.so create xxxx test"}));

    // Neither wrapper joined the situation: the add-on's end still takes them
    // down first, each telling the add-on while it is loaded.
    mSituation.reset();
    // The situation's end resets it first, which the add-on hears.
    EXPECT_EQ(logged(), (std::vector<std::string>{"resident.so reset", "resident.so destroy wind",
                                                  "resident.so destroy wobj", "resident.so kill"}));
    EXPECT_EQ(gDLLManager, nullptr);
    // The two records without a wrapper are gone as well, although they had no destroy line of
    // their own in the log.
    EXPECT_EQ(SDLLObjectList.count(), 0);
}

TEST_F(DLLManagerTest, TheSituationsEndResetsTheAddOnsOnce)
{
    place(ZAV_RESIDENT_ADDON, "system/modules/resident.so");
    start();
    logged();
    // As the program ends: shut down, then destroyed.
    mSituation->Shutdown();
    mSituation.reset();
    // Shutdown and the destructor both end the situation, yet each notice appears a single time.
    EXPECT_EQ(logged(), (std::vector<std::string>{"resident.so reset", "resident.so kill"}));
}

TEST_F(DLLManagerTest, ATransientAddOnIsGoneAfterItsInitAndLeavesNothing)
{
    place(ZAV_TRANSIENT_ADDON, "system/modules/transient.so");
    start();
    EXPECT_EQ(logged(), (std::vector<std::string>{"transient init", "transient kill"}));
    // The file keeps its place in the list after its library has gone, but without registrations,
    // so a request for its pair finds no one to ask.
    ASSERT_EQ(gDLLManager->GetFiles().count(), 1);
    CDLLFile* file = gDLLManager->GetFiles().first();
    EXPECT_FALSE(file->IsLoaded());
    EXPECT_EQ(file->GetRegistrations(), nullptr);
    SDLLObject* record = nullptr;
    EXPECT_EQ(gDLLManager->CreateObject('wind', 'tran', &record), nullptr);
    EXPECT_EQ(record, nullptr);
    mSituation->Start(nullptr);
    mSituation->RunFrame();
    EXPECT_TRUE(logged().empty());
}

TEST_F(DLLManagerTest, TheModulesFolderCountsOnlyWhenAllowedAndComesSecond)
{
    place(ZAV_TRANSIENT_ADDON, "system/modules/b.so");
    // The file lies one folder deeper and has mixed case on disk: the search goes into subfolders,
    // and the listed path is in upper case with backslashes.
    place(ZAV_TRANSIENT_ADDON, "Modules/Sub/a.so");
    struct Case {
        int32_t allow;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {0, {"SYSTEM\\MODULES\\B.SO"}},
        {1, {"SYSTEM\\MODULES\\B.SO", "MODULES\\SUB\\A.SO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allow);
        allowDLLFiles = c.allow;
        start();
        EXPECT_EQ(listed(), c.files);
        // A transient add-on logs two lines, its init and its kill, so one file gives 2 lines and
        // two files give 4.
        EXPECT_EQ(logged().size(), 2 * c.files.size());
        mSituation.reset();
    }
}

TEST_F(DLLManagerTest, OnlyTheAllowedModulesAreOpened)
{
    place(ZAV_RESIDENT_ADDON, "system/modules/one.so");
    place(ZAV_RESIDENT_ADDON, "system/modules/two.so");
    // Entries are separated by semicolons and compared without regard to case: "TWO.so" admits the
    // file two.so. The first entry matches no file.
    std::strcpy(allowedModules, " other.so ;TWO.so");
    start();
    EXPECT_EQ(listed(), (std::vector<std::string>{"SYSTEM\\MODULES\\ONE.SO", "SYSTEM\\MODULES\\TWO.SO loaded"}));
    // one.so never ran: not even its DLLInit.
    EXPECT_EQ(logged(), (std::vector<std::string>{"two.so init"}));
}

TEST_F(DLLManagerTest, ALibraryInAnArchiveIsListedButNotLoaded)
{
    mTemp.write("addons.kgx", kegtest::makeKgx("ADDONS", {{"SYSTEM\\MODULES\\PACKED.SO", "not a library"}}));
    CKegManager keg;
    // Mounted before start(), because the manager makes its list while the situation initializes.
    // The entry's content is plain text, so an attempt to load it could not succeed.
    ASSERT_TRUE(keg.mount("addons.kgx", false));
    start();
    EXPECT_EQ(listed(), (std::vector<std::string>{"SYSTEM\\MODULES\\PACKED.SO"}));
}

TEST_F(DLLManagerTest, AnArchivedNameCannotReachALibraryOutsideTheDataFolder)
{
    // The data folder is a folder below the scratch folder, and a real
    // library lies beside it.
    place(ZAV_RESIDENT_ADDON, "OUTSIDE.SO");
    // The real folder has to exist for the archived name to lead anywhere on disk: from
    // data/SYSTEM/MODULES, three steps up reach the scratch folder, where OUTSIDE.SO lies.
    std::filesystem::create_directories(mTemp.file("data/SYSTEM/MODULES"));
    // The old object must end before the new one begins. A plain assignment would build the new
    // one first and run the old one's destructor last, after the change to data.
    mFolder.reset();
    mFolder = std::make_unique<test_support::CurrentFolder>(mTemp.file("data"));
    mTemp.write("data/addons.kgx",
                kegtest::makeKgx("ADDONS", {{"SYSTEM\\MODULES\\..\\..\\..\\OUTSIDE.SO", "anything"}}));
    CKegManager keg;
    ASSERT_TRUE(keg.mount("addons.kgx", false));
    start();
    EXPECT_EQ(listed(), (std::vector<std::string>{"SYSTEM\\MODULES\\..\\..\\..\\OUTSIDE.SO"}));
    // The library is a resident add-on that logs its init when it runs, so an empty log shows that
    // none of its code was called.
    EXPECT_TRUE(logged().empty());
}

TEST_F(DLLManagerTest, TheFirstListedAddOnOfAPairCreatesAndTheNextOnlyWhenItRefuses)
{
    place(ZAV_RESIDENT_ADDON, "system/modules/a.so");
    place(ZAV_RESIDENT_ADDON, "system/modules/b.so");
    start();
    logged();
    SDLLObject* record = nullptr;
    auto* first = dynamic_cast<CWorldObject*>(gDLLManager->CreateObject('wobj', kTest, &record));
    ASSERT_NE(first, nullptr);
    // From here the situation holds the object, which is why the Reset below destroys it.
    mSituation->AddWorldObject(first);
    EXPECT_EQ(logged(), (std::vector<std::string>{"a.so create wobj test"}));
    // Positions count from 1: a.so is at 1 and b.so at 2. The record names the file whose add-on
    // made the instance.
    EXPECT_EQ(record->file, gDLLManager->GetFiles().at(1));

    ::setenv("ZAV_ADDON_REFUSE", "a.so", 1);
    auto* second = dynamic_cast<CWorldObject*>(gDLLManager->CreateObject('wobj', kTest, &record));
    ASSERT_NE(second, nullptr);
    mSituation->AddWorldObject(second);
    // a.so is asked first again and logs the request before refusing; the manager then goes on to
    // b.so, which registered the same pair.
    EXPECT_EQ(logged(), (std::vector<std::string>{"a.so create wobj test", "b.so create wobj test"}));
    EXPECT_EQ(record->file, gDLLManager->GetFiles().at(2));

    // Load and reset reach both add-ons in load order; the reset's notice
    // comes at its end, after the windows and objects are gone.
    mSituation->LoadSituationFile(nullptr, 1);
    EXPECT_EQ(logged(), (std::vector<std::string>{"a.so loaded", "b.so loaded"}));
    mSituation->Reset(true);
    EXPECT_EQ(logged(), (std::vector<std::string>{"a.so destroy wobj", "b.so destroy wobj", "a.so reset",
                                                  "b.so reset"}));
}

TEST_F(DLLManagerTest, AWindowOpenWhenTheSituationEndsIsDestroyedBeforeItsAddOnGoes)
{
    place(ZAV_RESIDENT_ADDON, "system/modules/resident.so");
    start();
    // The wrapper reaches the window stack through these hooks, and they go through gSituation, so
    // that global must be set before a window is created or removed. TearDown puts the former
    // hooks back.
    gWindowManagerHooks.addWindow = [](CFloatingWindow* window, bool place, bool activate) {
        gSituation->AddWindow(window, place, activate);
    };
    gWindowManagerHooks.removeWindow = [](CFloatingWindow* window, bool activateNext) {
        gSituation->RemoveWindow(window, activateNext);
    };
    CSituation* situation = mSituation.get();
    gSituation = situation;
    SDLLObject* record = nullptr;
    auto* window = dynamic_cast<CDLLWindow*>(gDLLManager->CreateObject('wind', kTest, &record));
    ASSERT_NE(window, nullptr);
    situation->AddWindow(window, false, true);
    logged();
    // Out of the window stack when its add-on goes, whoever ends first.
    gDLLManager->UnloadAll();
    // The window no longer exists at this point; its pointer serves as a value to search for and
    // must not be followed.
    EXPECT_FALSE(situation->HasWindow(window));
    EXPECT_EQ(logged(), (std::vector<std::string>{"resident.so destroy wind", "resident.so kill"}));
    // TearDown destroys this situation, so the global must not go on pointing to it.
    gSituation = nullptr;
}

TEST_F(DLLManagerTest, AWindowInTheStackClosesWithTheSituationBeforeItsAddOnIsKilled)
{
    place(ZAV_RESIDENT_ADDON, "system/modules/resident.so");
    start();
    SDLLObject* record = nullptr;
    auto* window = dynamic_cast<CDLLWindow*>(gDLLManager->CreateObject('wind', kTest, &record));
    ASSERT_NE(window, nullptr);
    mSituation->AddWindow(window, false, true);
    logged();
    mSituation.reset();
    // The window was in the stack, so the situation closes it before it sends the reset. A wrapper
    // that never joined the situation is destroyed later, between the reset and the kill, as the
    // first test shows.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"resident.so destroy wind", "resident.so reset", "resident.so kill"}));
}

// A vehicle's systems holding a subsystem as a vehicle file would give it one.
class HoldingSystems : public CSystems {
public:
    HoldingSystems()
        : CSystems(STag('syst'))
    {
    }
    // Hands the subsystem over: after this the systems delete it, and the caller must not.
    void Hold(CSubsystem* subsystem) { ssList->add(subsystem); }
};

TEST_F(DLLManagerTest, ADependentInAVehiclesSystemsIsDeletedOnceWhoeverGoesFirst)
{
    test_support::RestoredValue<SDLLServices> provided(providedDLLServices());
    // The getter returns a const reference to the stored maker. The cast gives access to that same
    // entry, so that it can be put back when the test ends.
    test_support::RestoredValue<SDLLWrapperMaker> maker(
        const_cast<SDLLWrapperMaker&>(getDLLWrapperMaker(EDLLWrapperKind::kDependent)));
    // Comes after both values are saved and before the first start(), so the dependent's maker and
    // services are there when a dependent is asked for.
    installDLLDependents();
    place(ZAV_RESIDENT_ADDON, "system/modules/resident.so");
    for (const bool addOnFirst : {true, false}) {
        SCOPED_TRACE(addOnFirst ? "the add-on goes first" : "the vehicle goes first");
        start();
        auto systems = std::make_unique<HoldingSystems>();
        SDLLObject* record = nullptr;
        auto* dependent = dynamic_cast<CDLLDependent*>(gDLLManager->CreateObject('subs', kTest, &record));
        ASSERT_NE(dependent, nullptr);
        // The request is for 'subs', but the record and the add-on's destroy line carry 'dpnd'.
        EXPECT_EQ(record->baseType, 'dpnd');
        EXPECT_EQ(record->engineType, 'dlls');
        // The add-on reaches it through its record.
        gDLLServices.dllDependentSetHardwareType(record, 5);
        EXPECT_EQ(gDLLServices.dllDependentGetHardwareType(record), 5);
        EXPECT_EQ(dependent->GetHardwareType(), 5);
        systems->Hold(dependent);
        logged();
        // The systems own the dependent; the add-on's end only lets it go of
        // the add-on. Deleted twice, the sanitizer stops the test here.
        if (addOnFirst) {
            // With the situation gone first, the add-on is told and unloaded while the systems
            // still hold the dependent, so its later deletion must no longer call into the
            // library.
            mSituation.reset();
            systems.reset();
        } else {
            systems.reset();
            mSituation.reset();
        }
        const std::vector<std::string> lines = logged();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "resident.so destroy dpnd"), 1);
        // The add-on hears of its instance while it is still loaded.
        const auto destroyed = std::find(lines.begin(), lines.end(), "resident.so destroy dpnd");
        const auto killed = std::find(lines.begin(), lines.end(), "resident.so kill");
        EXPECT_LT(destroyed, killed);
    }
}

TEST(DLLServices, TheCursorServiceSelectsByIndex)
{
    const SWindowManagerHooks saved = gWindowManagerHooks;
    // Static, so the lambda can reach it without a capture; cleared because it would keep its
    // content if the test ran again in the same process.
    static std::vector<std::string> chosen;
    chosen.clear();
    gWindowManagerHooks.setCursor = [](CMouseCursor* cursor, CFloatingWindow* window) {
        EXPECT_EQ(window, nullptr);
        chosen.push_back(cursor ? cursor->name.getText() : "null");
    };
    {
        CDLLManager manager;
        gDLLManager = &manager;
        // Valid positions here run from 0 to 14: 3, 0 and 14 each set a cursor, while 15 and -1
        // never reach the hook, so three names are expected from five calls.
        for (int32_t index : {3, 15, -1, 0, 14}) gDLLServices.dllSetCursor(index);
        // The manager is a local of this block, so the global is cleared before it goes out of
        // scope.
        gDLLManager = nullptr;
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"mphand.csr", "mparrow.csr", "mpslide.csr"}));
    gWindowManagerHooks = saved;
}

TEST(DLLServices, NewInstancesAreClearedAndRegistrationsAppendInOrder)
{
    CDLLManager manager;
    SDLLObject* record = gDLLServices.dllNewInstance();
    ASSERT_NE(record, nullptr);
    const SDLLObject cleared{};
    // Compares whole records byte for byte, so a field added to SDLLObject is covered without a
    // change here.
    EXPECT_EQ(std::memcmp(record, &cleared, sizeof cleared), 0);
    EXPECT_EQ(SDLLObjectList.last(), record);

    SDLLTypeRegistration* head = nullptr;
    // The head is passed by address because the first registration has to fill it; later ones are
    // linked behind the last and leave it alone.
    SDLLTypeRegistration* first = gDLLServices.dllRegisterType(&head, 'wind', 'one ');
    SDLLTypeRegistration* second = gDLLServices.dllRegisterType(&head, 'wobj', 'two ');
    EXPECT_EQ(head, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(second->type, 'wobj');
    EXPECT_EQ(second->subtype, 'two ');
    EXPECT_EQ(gDLLServices.dllRegisterType(nullptr, 'wind', 'x   '), nullptr);
    // These registrations hang on a local head and belong to no add-on file, so the test frees
    // them itself.
    delete second;
    delete first;
    // Frees the record made above too, although it has no wrapper and no add-on was loaded.
    manager.UnloadAll();
    EXPECT_EQ(SDLLObjectList.count(), 0);
}

TEST(DLLServices, StandInsAnswerZeroOfTheirTypeAndClearTheCallersSpace)
{
    // Only the stand-ins: no library above the shell has provided entries.
    test_support::RestoredValue<SDLLServices> provided(providedDLLServices());
    providedDLLServices() = SDLLServices{};
    CDLLManager manager;
    testing::internal::CaptureStderr();
    EXPECT_EQ(gDLLServices.dllGetGaugeBrightness(nullptr), 0.0f);
    // The second call must answer the same but stay silent: service 57 appears once in the
    // expected text.
    EXPECT_EQ(gDLLServices.dllGetGaugeBrightness(nullptr), 0.0f);
    EXPECT_EQ(gDLLServices.dllDependentGetLoad(nullptr), 0.0);
    EXPECT_EQ(gDLLServices.dllNewInstance != nullptr, true);
    SDLLVector vector{1, 2, 3};
    EXPECT_EQ(gDLLServices.dllGetGroundNormal(&vector, nullptr), &vector);
    EXPECT_EQ(vector.x + vector.y + vector.z, 0.0);
    int32_t time[4] = {1, 2, 3, 4};
    EXPECT_EQ(gDLLServices.dllGetTime(time), time);
    // Joined with OR, the four words give 0 only if each of them is 0.
    EXPECT_EQ(time[0] | time[1] | time[2] | time[3], 0);
    int32_t date[4] = {1, 2, 3, 4};
    gDLLServices.dllGetDate(date);
    EXPECT_EQ(date[3], 4);  // three words, no more
    EXPECT_EQ(gDLLServices.dllGetGroundElevation(nullptr), 0.0f);
    // A reserved entry can be called but reports nothing: the expected text ends with service 169,
    // from the call before.
    gDLLServices.dllReserved60();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told,
              "Add-on service 57 is not available\n"
              "Add-on service 217 is not available\n"
              "Add-on service 170 is not available\n"
              "Add-on service 222 is not available\n"
              "Add-on service 220 is not available\n"
              "Add-on service 169 is not available\n");
    // Every entry is filled.
    const auto* entries = reinterpret_cast<void* const*>(&gDLLServices);
    // Reads the table as a plain array of pointers, which holds as long as SDLLServices consists
    // of ZAV_DLL_SERVICE_COUNT function pointers and nothing else.
    for (int i = 0; i < ZAV_DLL_SERVICE_COUNT; ++i) EXPECT_NE(entries[i], nullptr) << i;
    EXPECT_EQ(gDLLServices.dllReserved59, gDLLServices.dllReserved61);
}

} // namespace
