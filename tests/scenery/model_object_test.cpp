// Model objects: construction, items by stream kind, static data files,
// slewing, latitude limit, the factory round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/objects/instance.h"
#include "shell/events/event_manager.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/ground_util.h"
#include "scenery/objects/model_object.h"
#include "scenery/world_object_fakes.h"
#include "shell/controls/default_key_table.h"
#include "sim/sim_stream.h"
#include "support/temp_folder.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;
using world_test::FakeModelManager;

constexpr double kModelObjectPi = 3.14159265358979323846;

// The frame time for one test, restored afterwards.
class ObjectFrameTime {
public:
    // The old value is saved in the initializer list, before the body overwrites the global.
    explicit ObjectFrameTime(int32_t value) : mPrevious(gFrameTime) { gFrameTime = value; }
    ~ObjectFrameTime() { gFrameTime = mPrevious; }

private:
    int32_t mPrevious;
};

TEST(ModelObject, ConstructionSetsGestaltTypeIdAndName)
{
    const int32_t previous = gEditorMode;
    for (int32_t editor : {0, 1}) {
        // Set before the object is constructed, because the expected gestalt differs by mode:
        // editor mode adds bit 0x10 (0x21 becomes 0x31).
        gEditorMode = editor;
        CModelObject object;
        EXPECT_EQ(object.GetGestalt(), editor ? 0x80000031u : 0x80000021u);
        EXPECT_EQ(object.GetType(), 'mobj');
        EXPECT_EQ(std::string(object.GetId().getText()), "NO-ID");
        EXPECT_EQ(std::string(object.GetName().getText()), "NO-NAME");
        // The placeholder text "NO-ID" does not count as an id, and neither does an empty string.
        EXPECT_FALSE(object.HasId());
        object.SetId("");
        EXPECT_FALSE(object.HasId());
        object.SetId("plan1");
        EXPECT_TRUE(object.HasId());
    }
    gEditorMode = previous;
}

TEST(ModelObject, ModelManagerItemSetsModelAndTowerBits)
{
    world_test::ModelPartsInstalled parts;
    struct Case {
        const char* file;
        uint32_t bits;
    };
    // Bit 0x4 goes with a model being held and 0x2000 with a tower's file name, matched without
    // regard to case. "hangar.bin" therefore gives 0x4 alone, and an empty file name gives
    // neither.
    const Case cases[] = {
        {"ctower.bin", 0x2004}, {"CTOWER.BIN", 0x2004}, {"LaxTwr2.bin", 0x2004}, {"chtwr1.bin", 0x2004},
        {"hangar.bin", 0x4},    {"", 0x0},
    };
    for (const Case& c : cases) {
        CModelObject object;
        readObject(object, std::string("<bgno>\n<mmgr>\n<bgno>\n<file>\n") + c.file + "\n<endo>\n<endo>\n", 'levl');
        EXPECT_EQ(object.GetGestalt() & 0x2004u, c.bits) << c.file;
        // A manager that holds nothing is not kept.
        EXPECT_EQ(object.GetModelManager() != nullptr, c.bits != 0) << c.file;
    }
}

// No model-part factory for the life of a test: nothing reads the model items.
class NoModelParts {
public:
    // A default-constructed factory replaces the installed one; the destructor puts the saved one
    // back.
    NoModelParts() : mPrevious(gModelPartFactory) { gModelPartFactory = SModelPartFactory(); }
    ~NoModelParts() { gModelPartFactory = mPrevious; }

private:
    SModelPartFactory mPrevious;
};

TEST(ModelObject, ModelItemsWithoutAModelSubsystemArePassedOver)
{
    NoModelParts none;
    CModelObject object;
    // The name after the two model items shows that their nested blocks are skipped whole and
    // reading resumes at the right tag. Had "ctower.bin" been read, the object would carry 0x2004.
    readObject(object,
        "<bgno>\n<mmgr>\n<bgno>\n<file>\nctower.bin\n<endo>\n<cmgr>\n<bgno>\n<endo>\n<name>\nafter\n<endo>\n", 'levl');
    EXPECT_EQ(object.GetModelManager(), nullptr);
    EXPECT_EQ(object.GetGestalt() & 0x200Cu, 0u);
    EXPECT_EQ(std::string(object.GetName().getText()), "after");
}

// The model items that nothing read go back out as they came in: in their
// place, with their comments and indentation, into streams of their form.
TEST(ModelObject, ModelItemsNothingReadAreWrittenBackUnchanged)
{
    NoModelParts none;
    // Tabs, comments on some tags only and a nested block make this text hard to regenerate, so
    // finding it again shows that it was kept verbatim.
    const std::string items = "\t<mmgr> ---- model manager ----\n"
                              "\t<bgno> ========== BEGIN OBJECT ==========\n"
                              "\t\t<lodm>\n\t\t<bgno>\n\t\t\t<file>\n\t\t\thangar.bin\n\t\t<endo>\n"
                              "\t<endo> ========== END OBJECT ==========\n"
                              "\t<nmgr>\n"
                              "\t<bgno>\n\t\t<file>\n\t\thangarn.bin\n\t<endo>\n"
                              "\t<shdw> ---- shadow info ----\n"
                              "\t<bgno>\n\t\t<size>\n\t\t12\n\t<endo>\n";
    CModelObject object;
    // The surrounding lines end in CR LF and the items in LF alone, so the items' own line ends
    // are checked as well.
    readObject(object, "<bgno>\r\n<name>\r\nhangar\r\n" + items + "<endo>\r\n", 'levl');
    EXPECT_EQ(object.GetModelManager(), nullptr);
    EXPECT_EQ(object.GetShadow(), nullptr);
    const std::string written = writeObject(object, 'levl');
    // Searching for the whole string requires the items to be contiguous and in their first order.
    EXPECT_NE(written.find(items), std::string::npos) << written;

    // A copy keeps them; a stream of the other form or kind does not get them.
    std::unique_ptr<CWorldObject> copy(object.Clone());
    EXPECT_EQ(writeObject(*copy, 'levl'), written);
    const std::string binary = writeObject(object, 'levl', kBinaryStream);
    for (const char* tag : {"<mmgr>", "<nmgr>", "<shdw>", "hangar.bin"})
        EXPECT_EQ(binary.find(tag), std::string::npos) << tag;
    EXPECT_EQ(writeObject(object, 'hist').find("<mmgr>"), std::string::npos);

    // Read again, each item is replaced, not repeated.
    readObject(object, "<bgno>\n" + items + "<endo>\n", 'levl');
    // The second stream has no name, so the object keeps "hangar" from the first read. Equal
    // output means that the new items took the old ones' place instead of being appended.
    EXPECT_EQ(writeObject(object, 'levl'), written);
}

// A binary stream's items go back byte for byte as well.
TEST(ModelObject, BinaryModelItemsNothingReadAreWrittenBackUnchanged)
{
    // The reference bytes come from an object with real managers. Its scope ends first, so the
    // installed factory is gone before NoModelParts takes effect.
    std::string original;
    {
        world_test::ModelPartsInstalled parts;
        CModelObject object;
        ASSERT_NE(object.LoadModel("hangar.bin", 0, 0), nullptr);
        ASSERT_NE(object.LoadNightModel("hangarn.bin", 0, 0), nullptr);
        original = writeObject(object, 'levl', kBinaryStream);
    }
    // Guards the comparison below: without model items in the stream, equal bytes would prove
    // nothing about keeping them.
    ASSERT_NE(original.find("hangarn.bin"), std::string::npos);
    NoModelParts none;
    CModelObject object;
    readObject(object, original, 'levl', kBinaryStream);
    EXPECT_EQ(object.GetModelManager(), nullptr);
    EXPECT_EQ(writeObject(object, 'levl', kBinaryStream), original);
}

TEST(ModelObject, MembersGoOnlyIntoSituationAndStaticDataStreams)
{
    world_test::ModelPartsInstalled parts;
    CModelObject object;
    // The object needs a loaded model and, from the next line, the user vehicle bit; otherwise the
    // <mmgr> and <user> items looked for below would have nothing to report.
    ASSERT_NE(object.LoadModel("hangar.bin", 0, 0), nullptr);
    object.SetGestalt(kGestaltUserVehicle);

    const std::string levl = writeObject(object, 'levl');
    EXPECT_NE(levl.find("<mmgr> ---- model manager ----"), std::string::npos) << levl;
    EXPECT_NE(levl.find("<user> ---- default user vehicle ----"), std::string::npos);
    EXPECT_NE(levl.find("<iang> ---- inertial angular position ----"), std::string::npos);
    // No static data file is set yet, so the item naming one is absent.
    EXPECT_EQ(levl.find("<stat>"), std::string::npos);

    // A static data stream describes the model and not one placed object: position, id, name,
    // angles and user flag are left out, and <mmgr> carries a different comment.
    const std::string sveh = writeObject(object, 'sveh');
    EXPECT_NE(sveh.find("<mmgr> ---- model manager info ----"), std::string::npos) << sveh;
    for (const char* tag : {"<geop>", "<id  >", "<name>", "<iang>", "<user>", "<nmgr>", "<cmgr>", "<shdw>"})
        EXPECT_EQ(sveh.find(tag), std::string::npos) << tag;

    // For these stream kinds just the empty object frame is written.
    for (uint32_t kind : {uint32_t('none'), uint32_t('hist')}) {
        const std::string text = writeObject(object, kind);
        EXPECT_EQ(text, "<bgno> ========== BEGIN OBJECT ==========\n<endo> ========== END OBJECT ==========\n")
            << text;
    }

    // Once a static data file is named, the situation stream holds that name in place of the model
    // items.
    object.SetStaticDataFile("plane.sveh");
    const std::string withStatic = writeObject(object, 'levl');
    EXPECT_NE(withStatic.find("<stat> ---- static data file ----"), std::string::npos);
    for (const char* tag : {"<mmgr>", "<nmgr>", "<cmgr>", "<shdw>"}) EXPECT_EQ(withStatic.find(tag), std::string::npos);
}

TEST(ModelObject, RoundTripThroughTheFactory)
{
    CZavInstance factory;
    CInstance* previous = gInstance;
    // Registration takes no argument, so the global has to point at the local factory first. The
    // old pointer is put back at the end, because the factory dies with this test.
    gInstance = &factory;
    registerWorldObjectTypes();

    CModelObject object;
    object.SetId("plan7");
    object.SetName("Cub");
    object.SetGestalt(kGestaltSolid | kGestaltUserVehicle);
    object.SetDetailLevel(2);
    object.SetAngles(SVector(0.25, 1.5, -0.125));
    // Latitude and longitude are in arc seconds, 3600 to a degree: 47.25 degrees is 170100 and
    // 237.5 degrees is 855000.
    object.SetPosition(SPosition(3600.0 * 47.25, 3600.0 * 237.5, 420.0));
    for (int32_t mode : sim_test::kModes) {
        std::unique_ptr<CStreamableObject> read(factory.CreateInstance('wobj', 'mobj'));
        auto* copy = dynamic_cast<CModelObject*>(read.get());
        ASSERT_NE(copy, nullptr);
        readObject(*copy, writeObject(object, 'levl', mode), 'levl', mode);
        // Positions are compared as formatted text, so they have to agree only to the precision
        // that the text shows.
        VRKStr a;
        VRKStr b;
        object.GetPosition().FormatLatitude(a, false);
        copy->GetPosition().FormatLatitude(b, false);
        EXPECT_EQ(std::string(a.getText()), b.getText());
        object.GetPosition().FormatLongitude(a, false);
        copy->GetPosition().FormatLongitude(b, false);
        EXPECT_EQ(std::string(a.getText()), b.getText());
        EXPECT_EQ(copy->GetGestalt(), object.GetGestalt());
        EXPECT_EQ(copy->GetDetailLevel(), 2);
        EXPECT_DOUBLE_EQ(copy->GetAngles().x, 0.25);
        EXPECT_DOUBLE_EQ(copy->GetAngles().y, 1.5);
        EXPECT_DOUBLE_EQ(copy->GetAngles().z, -0.125);
        EXPECT_EQ(std::string(copy->GetId().getText()), "plan7");
        EXPECT_EQ(std::string(copy->GetName().getText()), "Cub");
    }
    // The factory's templates are cloned as model objects.
    CModelObject prototype;
    prototype.SetName("template");
    // The spawn reference is a temporary and ends with this statement; the object it created
    // outlives it and is deleted by the test.
    CStreamableObject* clone = CSpawnReference('wobj', 'mobj', prototype.Clone()).Create();
    auto* model = dynamic_cast<CModelObject*>(clone);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(model->GetName().getText()), "template");
    delete clone;
    gInstance = previous;
}

TEST(ModelObject, StaticDataFileNamesAreCheckedAndNotFollowedInside)
{
    test_support::TempFolder folder;
    // The file names itself: reading it must not recurse.
    folder.write("world/self.sveh", "<bgno>\r\n<name>\r\nFromFile\r\n<stat>\r\nself.sveh\r\n<endo>\r\n");
    // This file lies one level above "world", where the names are looked up. A path that climbs
    // out would find it and set the name "Outside", which no case expects.
    folder.write("outside.sveh", "<bgno>\r\n<name>\r\nOutside\r\n<endo>\r\n");
    test_support::CurrentFolder inside(folder.path());
    struct Case {
        const char* name;
        const char* expectedName;
    };
    const Case cases[] = {
        {"self.sveh", "FromFile"},
        {"..\\outside.sveh", "NO-NAME"},
        {"\\outside.sveh", "NO-NAME"},
        {"c:outside.sveh", "NO-NAME"},
        {"sub\\..\\..\\outside.sveh", "NO-NAME"},
        {"missing.sveh", "NO-NAME"},
    };
    for (const Case& c : cases) {
        CModelObject object;
        readObject(object, std::string("<bgno>\n<stat>\n") + c.name + "\n<endo>\n", 'levl');
        EXPECT_EQ(std::string(object.GetName().getText()), c.expectedName) << c.name;
        // The name is stored as given even when the file was refused or is missing, so a name of
        // "NO-NAME" is the only sign that nothing was read.
        EXPECT_EQ(std::string(object.GetStaticDataFile().getText()), c.name);
    }
    // Two dots inside a file name are allowed; only a ".." that is a path component of its own is
    // refused. An empty name is refused too.
    EXPECT_TRUE(isSafeDataFileName("sub\\plane..sveh"));
    EXPECT_FALSE(isSafeDataFileName(""));
}

TEST(ModelObject, SlewingAccumulatesSpeedAndDirection)
{
    ObjectFrameTime half(0x8000);  // t = 0.5 s
    CModelObject object;
    // One call at t = 0.5 s adds 25 to the speed and 0.5 to the direction along z. Later calls add
    // to what is there, so SlewRight finds the forward part still in place.
    object.SlewForward();
    EXPECT_DOUBLE_EQ(object.GetSlewSpeed().z, 25.0);
    EXPECT_DOUBLE_EQ(object.GetSlewSpeed().x, 0.0);
    EXPECT_DOUBLE_EQ(object.GetSlewDirection().z, 0.5);
    EXPECT_DOUBLE_EQ(object.GetSlewDirection().x, 0.0);
    object.SlewRight();
    EXPECT_NEAR(object.GetSlewSpeed().x, 25.0, 1e-9);
    EXPECT_NEAR(object.GetSlewDirection().x, 0.5, 1e-9);
    object.SlewUp();
    EXPECT_DOUBLE_EQ(object.GetSlewSpeed().y, 0.5);
    EXPECT_DOUBLE_EQ(object.GetSlewDirection().y, 1.0);
    // Takes back exactly what SlewUp added, so both vertical values return to 0.
    object.SlewDown();
    EXPECT_DOUBLE_EQ(object.GetSlewSpeed().y, 0.0);
    EXPECT_DOUBLE_EQ(object.GetSlewDirection().y, 0.0);
    object.RotateRight();  // 15 degrees a second for half a second
    EXPECT_NEAR(object.GetAngles().y, 7.5 * kModelObjectPi / 180.0, 1e-12);
    // Two left turns from +7.5 degrees give -7.5, which wraps to 352.5: the heading is kept within
    // 0 to 2 pi and does not go negative.
    object.RotateLeft();
    object.RotateLeft();
    EXPECT_NEAR(object.GetAngles().y, 2.0 * kModelObjectPi - 7.5 * kModelObjectPi / 180.0, 1e-12);
    // Pitch turns 2.5 times as fast as the heading: 2.5 * 7.5 = 18.75 degrees in the half second.
    object.PitchUp();
    EXPECT_NEAR(object.GetAngles().x, 2.5 * 7.5 * kModelObjectPi / 180.0, 1e-12);
    object.Reorient();
    EXPECT_EQ(object.GetAngles().x + object.GetAngles().y + object.GetAngles().z, 0.0);
    object.StopSlew();
    EXPECT_EQ(object.GetSlewSpeed().z, 0.0);
    EXPECT_EQ(object.GetSlewDirection().z, 0.0);
}

TEST(ModelObject, ApplySlewStaysBetweenGroundAndCeiling)
{
    world_test::GlobeInstalled globe;
    struct Case {
        double ground;
        double altitude;
        double speedY;
        double expectedAltitude;
        double expectedSpeedY;
    };
    // The step is speed times direction, here 1.0. So 100 + 3 is still below ground at 500 and is
    // lifted to it, 99990 + 50 passes the ceiling and is cut to 100000, and 1000 + 50 is kept.
    const Case cases[] = {
        {500.0, 100.0, 3.0, 500.0, 0.0},          // below the ground: on it, vertical slew stops
        {0.0, 99990.0, 50.0, 100000.0, 0.0},      // above the ceiling: clamped
        {0.0, 1000.0, 50.0, 1050.0, 50.0},        // in between: moved
    };
    for (const Case& c : cases) {
        // The fake globe's elevation is static, so every case has to set its own before ApplySlew
        // looks for the ground.
        world_test::GlobeInstalled::elevation = c.ground;
        CModelObject object;
        object.SetPosition(SPosition(0.0, 0.0, c.altitude));
        object.SetSlewSpeed(SVector(0.0, c.speedY, 0.0));
        object.SetSlewDirection(SVector(0.0, 1.0, 0.0));
        object.ApplySlew();
        EXPECT_DOUBLE_EQ(object.GetAltitude(), c.expectedAltitude) << c.altitude;
        EXPECT_DOUBLE_EQ(object.GetSlewSpeed().y, c.expectedSpeedY) << c.altitude;
        // Clamping clears the vertical direction together with the speed; a free move leaves it at
        // 1.
        EXPECT_DOUBLE_EQ(object.GetSlewDirection().y, c.expectedSpeedY == 0.0 ? 0.0 : 1.0);
    }
}

TEST(ModelObject, LatitudeLimitRelocatesAndTellsOnlyTheUser)
{
    world_test::GlobeInstalled globe;
    world_test::GlobeInstalled::latitudeLimit = 300000.0;
    CEventManager events;
    CEventManager* previous = gEventManager;
    // The message is posted through the global manager, so a local one is installed to collect it.
    gEventManager = &events;
    // Both passes share one event history. The plain object has to come first: after the user's
    // object the count would already be 1.
    for (bool user : {false, true}) {
        CModelObject object;
        if (user) object.SetGestalt(kGestaltUserVehicle);
        // Latitude 300100 is 100 arc seconds past the limit and is set back to 300000. Longitude
        // moves half a turn, 10 + 648000 = 648010, and the heading turns by pi, so the object
        // faces back the way it came.
        object.SetPosition(SPosition(300100.0, 10.0, 1000.0));
        object.SetAngles(SVector(0.0, 0.5, 0.0));
        object.SetSlewSpeed(SVector(1.0, 1.0, 1.0));
        object.SetSlewDirection(SVector(0.0, 0.0, 1.0));
        object.ApplySlew();
        EXPECT_DOUBLE_EQ(object.GetPosition().latitude, 300000.0);
        EXPECT_NEAR(object.GetPosition().longitude.value(), 648010.0, 1e-6);
        EXPECT_NEAR(object.GetAngles().y, 0.5 + kModelObjectPi, 1e-12);
        EXPECT_EQ(object.GetSlewSpeed().z, 0.0);
        // Only the user's object posts: shown for 5 s, about no object, with no key.
        ASSERT_EQ(events.history().size(), user ? 1u : 0u);
        if (user) {
            const CEvent& event = *events.history().back();
            EXPECT_EQ(event.text, kLatitudeLimitMessage);
            // Display time is 16.16 fixed point, so 5 s is 327680.
            EXPECT_EQ(event.displayTime, 5 * 65536);
            EXPECT_EQ(event.target, nullptr);
            EXPECT_EQ(event.type, 0);
        }
        // An object exactly at the limit is not past it, so a second check does nothing.
        EXPECT_EQ(object.CheckLatitudeLimit(), 0);
    }
    gEventManager = previous;
}

// A model that is hit at three quarters of every segment, straight up.
class HitModelManager : public FakeModelManager {
public:
    // Static, because the test never holds the manager that the factory callback creates.
    static inline int32_t lastLimit = 0;
    CModelManagerInterface* Clone() const override { return new HitModelManager(*this); }
    bool IntersectSegment(const SVector&, const SVector&, int32_t limit, SVector& hitPoint, SVector& hitNormal,
        int32_t& fraction) override
    {
        lastLimit = limit;
        // Model units go out here: the point is in 1/256 ft, so 10 ft up; a normal of 65536 is
        // length 1; and 3 * 16384 = 49152 of 65536 is a fraction of 0.75.
        hitPoint = SVector(0.0, 256.0 * 10.0, 0.0);
        hitNormal = SVector(0.0, 65536.0, 0.0);
        fraction = 3 * 16384;
        return true;
    }
};

// The model test fills the globe's ray record: the one the picking walks
// hand from the ground to the objects.
TEST(ModelObject, SegmentTestFillsTheGroundRayRecord)
{
    world_test::ModelPartsInstalled parts;
    // Has to be replaced before LoadModel, which obtains the object's manager through this
    // factory.
    gModelPartFactory.createModelManager = []() -> CModelManagerInterface* { return new HitModelManager; };
    CModelObject object;
    object.SetPosition(SPosition(3600.0 * 40.0, 3600.0 * 250.0, 100.0));
    ASSERT_NE(object.LoadModel("tower.bin", 0, 0), nullptr);
    SGroundRay ray;
    // Stale values are planted first, so that the checks after Reset show it really clears them.
    ray.hitKind = 9;
    ray.hitObject = &ray;
    ray.Reset();
    EXPECT_EQ(ray.hitKind, 0);
    EXPECT_EQ(ray.hitObject, nullptr);
    // The segment runs from 100 ft above the object to 100 ft below it, straight through its
    // origin.
    const SPosition start = object.GetPosition().OffsetBy(SVector(0.0, 100.0, 0.0));
    const SPosition end = object.GetPosition().OffsetBy(SVector(0.0, -100.0, 0.0));
    ASSERT_EQ(object.IntersectSegment(start, end, ray), 1);
    // No hit yet: the limit is 1.1 of the whole segment.
    EXPECT_EQ(HitModelManager::lastLimit, static_cast<int32_t>(SGroundRay::kNoHit * 65535.0));
    EXPECT_EQ(ray.hit, 1);
    EXPECT_DOUBLE_EQ(ray.hitFraction, 0.75);
    EXPECT_EQ(ray.hitKind, 2);
    EXPECT_EQ(ray.hitObject, &object);
    // Altitude follows the returned hit point, 100 + 10 = 110, and not the fraction: three
    // quarters down this segment would be altitude 50.
    EXPECT_NEAR(ray.hitPosition.altitude, 110.0, 1e-6);
    EXPECT_NEAR(ray.hitNormal.y, 1.0, 1e-12);
    // The record is not reset between the calls, so the earlier hit becomes the new limit, 0.75 *
    // 65535 cut to 49151, and only something nearer would improve on it.
    ASSERT_EQ(object.IntersectSegment(start, end, ray), 1);
    EXPECT_EQ(HitModelManager::lastLimit, static_cast<int32_t>(0.75 * 65535.0));
}

TEST(ModelObject, UserControlNeedsTheViewableBit)
{
    CWorldObject* previousUser = gUserObject;
    CModelObject object;
    // Without the viewable bit the request has to fail without side effects: neither control bit
    // in 0xC0 is set and the global user object stays as it was.
    object.ClearGestalt(kGestaltViewable);
    EXPECT_EQ(object.SetUserControlled(1), 0);
    EXPECT_EQ(object.GetGestalt() & 0xC0u, 0u);
    EXPECT_EQ(gUserObject, previousUser);

    CModelObject viewable;
    viewable.SetGestalt(kGestaltViewable);
    EXPECT_EQ(viewable.SetUserControlled(1), 1);
    EXPECT_EQ(viewable.GetGestalt() & 0xC0u, 0xC0u);
    // Taking control makes the object the user's, the camera's and the listener's object at once.
    EXPECT_EQ(gUserObject, &viewable);
    EXPECT_EQ(gCameraObject, &viewable);
    EXPECT_EQ(gListenerObject, &viewable);
    EXPECT_EQ(viewable.SetUserControlled(0), 1);
    EXPECT_EQ(viewable.GetGestalt() & 0xC0u, 0u);
    // The globals point at a local object, so they are cleared before it goes out of scope.
    gUserObject = gCameraObject = gListenerObject = nullptr;
}

TEST(ModelObject, DrawRadiusIsTheLargestExtent)
{
    world_test::ModelPartsInstalled parts;
    CModelObject object;
    EXPECT_EQ(object.GetDrawRadius(), 0);  // no model
    object.LoadModel("box.bin", 0, 0);
    // 20 x 40 x 10 ft in 1/256 ft.
    const int32_t minimum[3] = {-10 * 256, -5 * 256, 0};
    const int32_t maximum[3] = {10 * 256, 35 * 256, 10 * 256};
    std::memcpy(FakeModelManager::boxMinimum, minimum, sizeof minimum);
    std::memcpy(FakeModelManager::boxMaximum, maximum, sizeof maximum);
    EXPECT_EQ(object.GetDrawRadius(), 10240);
    EXPECT_FLOAT_EQ(object.GetModelBase(), -5.0f);
    world_test::GlobeInstalled globe;
    world_test::GlobeInstalled::elevation = 100.0;
    // The model's base lies 5 ft below its origin, so standing on ground at 100 ft puts the origin
    // at 105.
    object.SnapToGround();
    EXPECT_DOUBLE_EQ(object.GetAltitude(), 105.0);
    // The fake's box is static and would carry over into later tests, so it is zeroed again.
    std::memset(FakeModelManager::boxMinimum, 0, sizeof minimum);
    std::memset(FakeModelManager::boxMaximum, 0, sizeof maximum);
}

TEST(ModelObject, CloneCopiesTheModelSideButNotTheSlew)
{
    world_test::ModelPartsInstalled parts;
    CModelObject object;
    object.LoadModel("ctower.bin", 0, 0);
    object.SetName("tower");
    object.SetStaticDataFile("tower.sveh");
    object.SetSlewSpeed(SVector(1.0, 2.0, 3.0));
    std::unique_ptr<CWorldObject> copy(object.Clone());
    auto* model = dynamic_cast<CModelObject*>(copy.get());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetModelManager(), nullptr);
    // The copy has a manager of its own, so destroying either object leaves the other's model
    // alone.
    EXPECT_NE(model->GetModelManager(), object.GetModelManager());
    EXPECT_EQ(std::string(model->GetName().getText()), "tower");
    EXPECT_EQ(std::string(model->GetStaticDataFile().getText()), "tower.sveh");
    // Slew is a momentary state: the copy starts at rest although the source was moving.
    EXPECT_EQ(model->GetSlewSpeed().z, 0.0);
    EXPECT_GT(model->GetSerialNumber(), object.GetSerialNumber());
}

TEST(ModelObject, BindingNamesAreThoseOfTheKeyTable)
{
    // Each binding's id has to have a row in the default key table, and the names have to match,
    // so a change to one table needs the same change in the other.
    for (const SModelObjectBinding& binding : gModelObjectBindings) {
        const SDefaultKey* row = nullptr;
        for (const SDefaultKey& key : gDefaultKeys) {
            if (key.id == binding.id) row = &key;
        }
        // Stops the test when no row has the id, before the next line dereferences the pointer.
        ASSERT_NE(row, nullptr) << binding.name;
        EXPECT_STREQ(row->name, binding.name);
    }
}

TEST(ModelObject, RequestInfoRaises)
{
    CModelObject object;
    try {
        object.RequestInfo(nullptr);
        // Reached only when nothing was thrown. The exception carries two texts: an internal one
        // naming the method and a general one meant for the user.
        FAIL();
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "CModelObject::RequestInfo : can't process message");
        EXPECT_STREQ(error.getUserMessageText(), "An internal error has occurred.");
    }
}

} // namespace
