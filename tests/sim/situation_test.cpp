// The situation: the order in which it makes, resets and ends its services,
// its registry of world objects, ids and the black-box column line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <utility>

#include "foundation/objects/instance.h"
#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "scenery/ground/ground_type_database.h"
#include "sim/ground_type_service.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "support/joined_text.h"
#include "support/temp_folder.h"

namespace {

using S = ESituationService;

// Every fake and LoggedObject appends to this log, so the position of an entry is the order of the
// calls. SetUp empties it; a test that wants a single phase clears it again just before that
// phase.
std::vector<std::string> gLog;

// The index is the service number: installAll puts createFake<N> into slot N and createFake<N>
// logs kNames[N]. The names must therefore stand in the order of ESituationService, or the
// expected logs would name the wrong service.
const char* const kNames[kSituationServiceCount] = {"scenery", "globe", "weather", "sceneWeather", "groundTypes",
    "spectrum", "atc", "phrases", "dll", "mapViewer", "navigation", "nearObjects", "needles", "bitmaps",
    "mainWindow", "cursors"};

// Fails the creation of one service while set.
int gFailing = -1;

// Made on the heap, so that a created service is a real, non-null pointer that destroyFake can
// delete.
struct FakeService {
    int which;
};

// Logs before it looks at gFailing, so a creation that fails still leaves its entry. The null
// return is how a service reports failure; the situation turns it into an exception.
template <int N> void* createFake()
{
    gLog.push_back(test_support::joined({"create ", kNames[N]}));
    if (gFailing == N) return nullptr;
    return new FakeService{N};
}
template <int N> void startFake(void*) { gLog.push_back(test_support::joined({"start ", kNames[N]})); }
template <int N> void resetFake(void*) { gLog.push_back(test_support::joined({"reset ", kNames[N]})); }
// The pointer comes back as void*, so it is cast to the type createFake allocated before it is
// deleted.
template <int N> void destroyFake(void* service)
{
    gLog.push_back(test_support::joined({"destroy ", kNames[N]}));
    delete static_cast<FakeService*>(service);
}
// Contributes its own service name as a file name, which lets the file collection test see that a
// service was asked.
template <int N> void filesFake(void*, StringList& files) { files.add(new VRKStr(kNames[N])); }

// The hooks are called without anything that names their service, so the number is built into each
// function: every N gets its own set of five functions.
template <int N> void installFake(SSituationServiceHooks& hooks)
{
    SSituationService& entry = hooks.services[N];
    entry.create = &createFake<N>;
    entry.start = &startFake<N>;
    entry.reset = &resetFake<N>;
    entry.destroy = &destroyFake<N>;
    entry.addFiles = &filesFake<N>;
}

// The fold expression calls installFake once for each number of the sequence, 0 up to
// kSituationServiceCount - 1. The numbers have to be template arguments, which is why this is not
// an ordinary loop.
template <int... N> void installAll(SSituationServiceHooks& hooks, std::integer_sequence<int, N...>)
{
    (installFake<N>(hooks), ...);
}

// A world object that logs its shutdown and its end.
class LoggedObject : public CModelObject {
public:
    explicit LoggedObject(const char* name) { SetName(name); }
    // The name can still be read here because the base class part of the object ends only after
    // this body has run.
    ~LoggedObject() override { gLog.push_back(std::string("delete ") + GetName().getText()); }
    void Shutdown() override { gLog.push_back(std::string("shutdown ") + GetName().getText()); }
};

// Swaps the process-wide hook tables for fakes and puts the earlier ones back afterwards, so tests
// in the same process do not see each other's services. A test that builds a situation does so in
// its own body, after SetUp, and so gets the fakes from the constructor on.
class SituationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old table has to be copied before the next line empties it; TearDown has no other
        // source for it.
        mPrevious = gSituationServiceHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        installAll(gSituationServiceHooks, std::make_integer_sequence<int, kSituationServiceCount>());
        // Only the fake services: the program's hooks (the sky's and the
        // windows' art files among them) that an earlier test in the process
        // installed are not the situation's to use here.
        mPreviousHooks = gSituationHooks;
        gSituationHooks = SSituationHooks();
        gLog.clear();
        gFailing = -1;
    }
    void TearDown() override
    {
        gSituationServiceHooks = mPrevious;
        gSituationHooks = mPreviousHooks;
        gFailing = -1;
    }

    // The log from the first entry that starts with prefix on.
    static std::vector<std::string> logFrom(size_t first) { return {gLog.begin() + first, gLog.end()}; }

    SSituationServiceHooks mPrevious;
    SSituationHooks mPreviousHooks;
};

// Follows one situation through construction, Initialize, Reset and destruction, and compares the
// whole log each time, so an extra, missing or misplaced call fails the test.
TEST_F(SituationTest, ServicesAreMadeResetAndEndedInTheirOrder)
{
    // Made with new and stored in gSituation because DestroySituation takes no argument and ends
    // the situation the global points to.
    auto* situation = new CSituation;
    gSituation = situation;
    situation->Initialize();
    // The globe is started as soon as it is made, while the start of the scenery waits until the
    // globe, spectrum, atc, scene weather, ground types and phrases exist. Every fake has a start
    // function, yet only the globe, scenery and dll are started.
    EXPECT_EQ(gLog, (std::vector<std::string>{
                        "create navigation", "create needles", "create bitmaps", "create nearObjects",
                        "create weather", "create cursors", "create mainWindow", "create mapViewer",
                        // Initialize
                        "create scenery", "create globe", "start globe", "create spectrum", "create atc",
                        "create sceneWeather", "create groundTypes", "create phrases", "start scenery",
                        "create dll", "start dll"}));

    situation->AddWorldObject(new LoggedObject("a"));
    situation->AddWorldObject(new LoggedObject("b"));
    // Two kinds of service show here. Scenery, near objects, navigation and dll are kept and told
    // to reset; globe, spectrum, atc, scene weather, ground types and weather are destroyed and
    // made anew. The world objects go right after the scenery's reset, each shut down before it is
    // deleted and a finished before b begins.
    const std::vector<std::string> reset = {"reset scenery", "shutdown a", "delete a", "shutdown b", "delete b",
        "destroy globe", "create globe", "start globe", "destroy spectrum", "create spectrum", "destroy atc",
        "create atc", "destroy sceneWeather", "create sceneWeather", "reset nearObjects", "destroy groundTypes",
        "create groundTypes", "destroy weather", "create weather", "reset navigation", "reset dll"};
    gLog.clear();
    situation->Reset(true);
    EXPECT_EQ(gLog, reset);
    EXPECT_EQ(situation->GetWorldObjectCount(), 0);

    gLog.clear();
    DestroySituation();
    // Shutdown resets, then the destruction resets again (no objects left);
    // the add-ons hear of the first only.
    std::vector<std::string> end = reset;
    // Removes entries 1 to 4, from "shutdown a" to "delete b": the earlier Reset(true) already
    // deleted both objects, so they cannot appear again.
    end.erase(end.begin() + 1, end.begin() + 5);
    // A copy is needed because a vector must not be given a range of its own elements to insert.
    const std::vector<std::string> once = end;
    // The insertion below drops the last entry for the second reset, so it has to be certain that
    // this entry is the dll's.
    ASSERT_EQ(once.back(), "reset dll");
    end.insert(end.end(), once.begin(), once.end() - 1);
    // Each service is destroyed once, beginning with the dll and ending with the cursors. This is
    // not simply the order of creation reversed.
    for (const char* step : {"destroy dll", "destroy scenery", "destroy globe", "destroy spectrum", "destroy atc",
             "destroy sceneWeather", "destroy weather", "destroy groundTypes", "destroy mainWindow",
             "destroy mapViewer", "destroy phrases", "destroy nearObjects", "destroy navigation", "destroy needles",
             "destroy bitmaps", "destroy cursors"})
        end.push_back(step);
    EXPECT_EQ(gLog, end);
    EXPECT_EQ(gSituation, nullptr);
    EXPECT_EQ(gInstance, nullptr);
}

TEST_F(SituationTest, ResetWithoutAGlobeMakesNone)
{
    // Initialize is left out on purpose: the constructor makes no globe, so the reset finds none.
    CSituation situation;
    situation.Reset(false);
    EXPECT_EQ(situation.GetService(S::kGlobe), nullptr);
    // Searches the whole log, because a globe that was made and destroyed again within the reset
    // would pass the null check above.
    for (const std::string& line : gLog) EXPECT_EQ(line.find("globe"), std::string::npos) << line;
}

TEST_F(SituationTest, AbsentServicesAreSkipped)
{
    // Replaces the fakes of SetUp with an empty table, so the constructor, Initialize, Reset and
    // the destructor all have to cope with services that have no functions.
    gSituationServiceHooks = SSituationServiceHooks();
    CSituation situation;
    situation.Initialize();
    situation.Reset(true);
    for (int i = 0; i < kSituationServiceCount; ++i)
        EXPECT_EQ(situation.GetService(static_cast<S>(i)), nullptr);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(SituationTest, RunAndFrameNumbersAfterReset)
{
    CSituation situation;
    // Both start at -1 so that the zeros below can only have been written by GetRunAndFrame.
    int32_t run = -1;
    int32_t frame = -1;
    situation.GetRunAndFrame(run, frame);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(frame, 0);
    // The run number rises by one with each reset, whichever argument it gets: false for 1 and 3,
    // true for 2. The two counted frames fall back to 0 every time.
    for (int expected = 1; expected <= 3; ++expected) {
        situation.CountFrame();
        situation.CountFrame();
        // Disturbs both globals first, so that the checks after the reset show them being restored
        // and not merely untouched.
        gFrameTime = 1;
        gSimulateFlag = 0;
        situation.Reset(expected % 2 == 0);
        situation.GetRunAndFrame(run, frame);
        EXPECT_EQ(run, expected);
        EXPECT_EQ(frame, 0);
        EXPECT_EQ(gFrameTime, kInitialFrameTime);
        EXPECT_EQ(gSimulateFlag, 1);
    }
}

TEST_F(SituationTest, ResetRestoresTheRenderersLight)
{
    CSituation situation;
    situation.SetAmbientLevel(0.0f);
    situation.SetLightVector(1000, -65000, 2000);
    // Proves that the dark level reached the renderer; otherwise the 32767 after the reset could
    // be a value that never changed.
    ASSERT_EQ(getAmbientLight(), 3640);
    situation.Reset(true);
    EXPECT_EQ(situation.GetAmbientLevel(), 1.0f);
    EXPECT_EQ(getAmbientLight(), 32767);
    // The current and the saved vector must both be restored, or a later return to the saved one
    // would bring the old light back. On a scale where 65536 is 1, -46333 is about -0.707, so x
    // and y have equal shares and z has none.
    for (const SIntVector& light : {gLightVector, gSavedLightVector}) {
        EXPECT_EQ(light.x, -46333);
        EXPECT_EQ(light.y, -46333);
        EXPECT_EQ(light.z, 0);
    }
}

TEST_F(SituationTest, FailedCreationRaisesAndTheNextResetWorks)
{
    CSituation situation;
    situation.Initialize();
    // Set only after Initialize, so the first atc is made normally and it is the replacement made
    // during the reset that fails.
    gFailing = static_cast<int>(S::kATC);
    try {
        situation.Reset(true);
        FAIL() << "no exception";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "No memory for new atc manager object");
        EXPECT_STREQ(error.getUserMessageText(),
            "Application memory is running low.  Please quit the application and free some memory.");
    }
    // What was made before the failure stays; the failed service is absent.
    EXPECT_NE(situation.GetService(S::kFrequencySpectrum), nullptr);
    // The old atc was destroyed before the new one was asked for. The slot must be null by now, or
    // the next reset would destroy the same service twice.
    EXPECT_EQ(situation.GetService(S::kATC), nullptr);
    gFailing = -1;
    situation.Reset(true);
    EXPECT_NE(situation.GetService(S::kATC), nullptr);
    int32_t run = 0;
    int32_t frame = 0;
    situation.GetRunAndFrame(run, frame);
    EXPECT_EQ(run, 1);  // the failed reset stopped before counting
}

// Checks which lists each way of adding fills, then which of them survive a reset, a deletion and
// a removal.
TEST_F(SituationTest, ListsOfAddedObjects)
{
    CSituation situation;
    auto* plain = new CWorldObject;
    auto* simulated = new CModelObject;
    simulated->SetGestalt(kGestaltSimulated);
    auto* navaid = new CModelObject;
    auto* airport = new CModelObject;
    situation.AddWorldObject(plain);
    situation.AddWorldObject(simulated);
    situation.AddNavaidModelObject(navaid);
    situation.AddAirport(airport);
    // Navaids and airports also enter the general registry and the visible list, so four objects
    // are counted although only two went through AddWorldObject.
    EXPECT_EQ(situation.GetWorldObjectCount(), 4);
    // Only the object with the simulated gestalt is counted; the navaid and the airport are model
    // objects too but lack it.
    EXPECT_EQ(situation.GetSimulatedObjects().count(), 1);
    EXPECT_EQ(situation.GetNavaidModelObjectList().count(), 1);
    EXPECT_EQ(situation.GetAirportList().count(), 1);
    EXPECT_EQ(gVisibleObjects.count(), 4);

    situation.Reset(false);
    // Reset(false) keeps the registered objects, unlike the Reset(true) of the first test, but it
    // empties the visible list. RebuildVisibleList has to fill that again from the registry.
    EXPECT_EQ(situation.GetWorldObjectCount(), 4);
    EXPECT_EQ(gVisibleObjects.count(), 0);
    situation.RebuildVisibleList();
    EXPECT_EQ(gVisibleObjects.count(), 4);

    // Deleting an object takes it out of every list.
    delete navaid;
    EXPECT_EQ(situation.GetWorldObjectCount(), 3);
    EXPECT_EQ(situation.GetNavaidModelObjectList().count(), 0);
    EXPECT_EQ(gVisibleObjects.count(), 3);
    // With true the object is deleted as well as removed. The plain object and the airport remain,
    // hence the count of 2.
    situation.RemoveWorldObject(simulated, true);
    EXPECT_EQ(situation.GetSimulatedObjects().count(), 0);
    EXPECT_EQ(situation.GetWorldObjectCount(), 2);
}

TEST_F(SituationTest, RemovingAnUnregisteredObjectNeverDeletesIt)
{
    CSituation situation;
    // Lives on the stack, so a delete by the situation would be an error. It is declared after the
    // situation and therefore ends first, while the situation still exists.
    CModelObject outsider;
    outsider.SetGestalt(kGestaltSimulated);
    situation.AddWorldObject(&outsider);
    situation.RemoveWorldObject(&outsider, false);  // now only outside the registry
    // Put into the visible list by hand, so the second removal has something to clear although the
    // registry no longer knows the object.
    gVisibleObjects.add(&outsider);
    situation.RemoveWorldObject(&outsider, true);  // must not delete a stack object
    EXPECT_EQ(gVisibleObjects.count(), 0);
    EXPECT_EQ(situation.GetSimulatedObjects().count(), 0);
}

TEST_F(SituationTest, RemovingTheUserObjectClearsUserAndView)
{
    CSituation situation;
    auto* user = new CModelObject;
    user->SetGestalt(kGestaltViewable);
    situation.AddWorldObject(user);
    // Taking control makes this object the user object. The removal below deletes it, so the user,
    // camera and listener pointers must all be null afterwards or they would point to freed
    // memory.
    ASSERT_EQ(user->SetUserControlled(1), 1);
    EXPECT_EQ(gUserObject, user);
    situation.RemoveWorldObject(user, true);
    EXPECT_EQ(gUserObject, nullptr);
    EXPECT_EQ(gCameraObject, nullptr);
    EXPECT_EQ(gListenerObject, nullptr);
}

TEST_F(SituationTest, WalksWrapAround)
{
    CSituation situation;
    // With nothing registered there is nothing to wrap to, and the walk must return null.
    EXPECT_EQ(situation.NextWorldObject(nullptr), nullptr);
    CWorldObject* objects[3];
    for (CWorldObject*& object : objects) {
        object = new CModelObject;
        situation.AddWorldObject(object);
    }
    CWorldObject outsider;
    struct Case {
        const CWorldObject* from;
        CWorldObject* next;
        CWorldObject* previous;
    };
    // Each row gives a start and its neighbours. The last object is followed by the first and the
    // first is preceded by the last; a start that is not registered gives the first going forward
    // and the last going backward.
    const Case cases[] = {
        {objects[0], objects[1], objects[2]},
        {objects[2], objects[0], objects[1]},
        {&outsider, objects[0], objects[2]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(situation.NextWorldObject(c.from), c.next);
        EXPECT_EQ(situation.PreviousWorldObject(c.from), c.previous);
    }

    // Viewable cycling visits simulated objects with the viewable bit only.
    EXPECT_EQ(situation.NextViewable(objects[0]), nullptr);
    // The middle object stays without the bits, so the walk from the first goes straight to the
    // third and from there wraps to the first. With only two viewable objects, next and previous
    // give the same answer; FirstViewable and LastViewable tell the ends apart.
    objects[0]->SetGestalt(kGestaltSimulatedObject | kGestaltViewable);
    objects[2]->SetGestalt(kGestaltSimulatedObject | kGestaltViewable);
    EXPECT_EQ(situation.NextViewable(objects[0]), objects[2]);
    EXPECT_EQ(situation.NextViewable(objects[2]), objects[0]);
    EXPECT_EQ(situation.PreviousViewable(objects[0]), objects[2]);
    EXPECT_EQ(situation.PreviousViewable(objects[2]), objects[0]);
    EXPECT_EQ(situation.LastViewable(), objects[2]);
    EXPECT_EQ(situation.FirstViewable(), objects[0]);
}

TEST_F(SituationTest, SerialsAndIds)
{
    CSituation situation;
    // The serial is stepped before it is handed out. The next value would be 0x7FFFFFFF, the
    // largest 32-bit signed number, and the count begins again at 0 instead.
    situation.SetIdSerial(0x7FFFFFFE);
    EXPECT_EQ(situation.NextSerial(), 0);
    EXPECT_EQ(situation.NextSerial(), 1);

    auto* plane = new CModelObject;
    plane->SetType('plan');
    situation.SetIdSerial(11);
    situation.AssignId(plane);
    // The id is the object's type followed by the next serial: 11 steps to 12, giving plan12.
    EXPECT_STREQ(plane->GetId().getText(), "plan12");
    auto* child = new CModelObject;
    situation.AssignIdWithParent(plane, child);
    // A child's id is its own type, the next serial and then the parent's id: mobj, 13 and plan12.
    EXPECT_STREQ(child->GetId().getText(), "mobj13plan12");
    situation.AddWorldObject(plane);
    situation.AddWorldObject(child);
    EXPECT_EQ(situation.FindById("plan12"), plane);
    // Neither object was given a name, so both are looked up by the default one, and the plane
    // wins because it was registered first.
    EXPECT_EQ(situation.FindByName("NO-NAME"), plane);
    EXPECT_NO_THROW(situation.CheckDuplicateIds());

    // Objects that are not model objects are never compared.
    situation.AddWorldObject(new CWorldObject);
    situation.AddWorldObject(new CWorldObject);
    EXPECT_NO_THROW(situation.CheckDuplicateIds());
    child->SetId("plan12");
    try {
        situation.CheckDuplicateIds();
        FAIL() << "no exception";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Duplicate ID");
        EXPECT_STREQ(error.getUserMessageText(),
            "An unexpected error has occurred.  The requested action cannot be completed.");
    }
}

TEST_F(SituationTest, BlackboxColumnLine)
{
    test_support::TempFolder folder;
    // The black box is opened under a relative name, so the current folder decides where it lands.
    // Being declared after the folder, this object ends before it.
    test_support::CurrentFolder inside(folder.path());
    const int32_t previous = logBlackBoxToDisk;
    logBlackBoxToDisk = 1;
    {
        CSituation situation;
        situation.Initialize();
        // The file is closed by the time the block ends, so the read below finds the complete
        // text. No frame was run, which leaves only the line of column names.
        situation.Shutdown();
    }
    logBlackBoxToDisk = previous;
    EXPECT_EQ(gBlackboxFile, nullptr);
    EXPECT_EQ(folder.read("blackbox.txt"),
        "Session\tFrame\tTimeDelta\tLatitude\tLongitude\tAltitude\tPitch\tYaw\tRoll\tBody Velocity (Pitch)\t"
        "Body Velocity (Yaw)\tBody Velocity (Roll)\tAngular Velocity (Pitch)\tAngular Velocity (Yaw)\t"
        "Angular Velocity (Roll)\tAilerons\tRudder\tElevator\tFlaps\tThrottle\tWheelsOnGround\n");
}

TEST_F(SituationTest, MissingScreenArtIsToldOnceAndLeavesThePiecesEmpty)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    {
        CSituation first;
        EXPECT_TRUE(first.GetMessageBoxPiece(kMessageBoxMiddle).isEmpty());
        EXPECT_TRUE(first.GetWindowArrow(kArrowUpperRight).isEmpty());
    }
    // Capturing begins only after the first situation has gone. That one may or may not print,
    // depending on whether an earlier test already caused the message; the second must stay silent
    // in either case.
    testing::internal::CaptureStderr();
    {
        CSituation second;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SituationTest, FirstPassFilesAreSortedWithoutDuplicates)
{
    CSituation situation;
    // The globe is made here and not in the constructor, so without this call its file name would
    // be missing from the list.
    situation.Initialize();
    StringList files;
    situation.CollectFilesPass1(files);
    std::vector<std::string> names;
    StringIter walk(files);
    while (VRKStr* name = walk.next()) names.emplace_back(name->getText());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Looks at neighbours only, which is enough because equal names stand side by side in a sorted
    // list.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "art\\arrowll.pbm"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "sound\\light4e.wav"), names.end());
    // This name comes from the fake globe's addFiles, so it shows that the services' files are
    // merged with the situation's own.
    EXPECT_NE(std::find(names.begin(), names.end(), "globe"), names.end());
}

} // namespace

// Uses no fixture, so it saves and restores the service table itself. Only the real ground type
// service is installed.
TEST(GroundTypeService, SituationStartsWithoutTheTileTypeImage)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder current(folder.path());
    const SSituationServiceHooks previous = gSituationServiceHooks;
    gSituationServiceHooks = SSituationServiceHooks();
    installGroundTypeService(gSituationServiceHooks);
    {
        CSituation situation;
        testing::internal::CaptureStderr();
        situation.Initialize();
        const std::string said = testing::internal::GetCapturedStderr();
        // The missing image is said once per process: an earlier test in the
        // same run may already have said it.
        const size_t at = said.find("Ground types without data\\tileType.pck");
        EXPECT_TRUE(said.empty() || at != std::string::npos) << said;
        // An assertion that ends the test, because the pointer is used just below.
        ASSERT_NE(gGroundTypeDatabase, nullptr);
        EXPECT_EQ(situation.GetService(S::kGroundTypes), gGroundTypeDatabase);
        // No airport, no detail file, no image: open country.
        EXPECT_EQ(gGroundTypeDatabase->GetGroundType(SPosition()), kGroundDirt);
        testing::internal::CaptureStderr();
        // The reset destroys the ground types and makes them again, so the image is missed a
        // second time, but the message must not be repeated. The global and the service slot must
        // then name the same new database.
        situation.Reset(true);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("tileType.pck"), std::string::npos);
        EXPECT_EQ(situation.GetService(S::kGroundTypes), gGroundTypeDatabase);
        EXPECT_NE(gGroundTypeDatabase, nullptr);
    }
    // The situation ended with the block above, and the global must not keep pointing to the
    // database that went with it.
    EXPECT_EQ(gGroundTypeDatabase, nullptr);
    gSituationServiceHooks = previous;
}
