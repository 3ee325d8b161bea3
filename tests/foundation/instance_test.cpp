/*
 * Checks a factory that builds streamable objects from a pair of tags, and can also fill them from
 * a world file or clone them from a stored template. The callbacks registered here mostly build
 * CTestThing objects marked with a maker number, so a test can tell which callback ran, while
 * gCreated counts callback calls and sAlive counts living objects. The fixture installs the three
 * world object functions that clone an object, tell whether it is a model and give it its file
 * name. It resets the records before a test and expects afterwards that no object is left.
 */
#include "foundation/objects/instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "keg_test_util.h"

namespace {

// An object that tells which callback built it and reads one label.
class CTestThing : public CStreamableObject {
public:
    explicit CTestThing(int maker) : mMaker(maker) { ++sAlive; }
    // Counts itself because the destructor counts down for clones too; without this the fixture's
    // check for zero would fail. The copy keeps maker and label, while mModel and mWorldFile start
    // at their defaults.
    CTestThing(const CTestThing& other) : CStreamableObject(other), mMaker(other.mMaker), mLabel(other.mLabel)
    {
        ++sAlive;
    }
    ~CTestThing() override { --sAlive; }

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'labl') return stream.ReadString(mLabel);
        return CStreamableObject::ReadTag(tag, stream);
    }

    int mMaker;
    VRKStr mLabel;
    bool mModel = false;
    std::string mWorldFile;
    static int sAlive;
};
int CTestThing::sAlive = 0;

// Counts callback calls, including one that returns null; cloning does not add to it.
int gCreated = 0;
CStreamableObject* makeFirst()
{
    ++gCreated;
    return new CTestThing(1);
}
CStreamableObject* makeSecond()
{
    ++gCreated;
    return new CTestThing(2);
}
CStreamableObject* makeModel()
{
    ++gCreated;
    auto* thing = new CTestThing(3);
    thing->mModel = true;
    return thing;
}
CStreamableObject* makeNothing()
{
    ++gCreated;
    return nullptr;
}

int makerOf(CStreamableObject* object)
{
    auto* thing = dynamic_cast<CTestThing*>(object);
    // A null pointer or another type gives 0, which no callback here uses as its number.
    return thing ? thing->mMaker : 0;
}

// World objects as the scenery subsystem would describe them.
CStreamableObject* cloneThing(CStreamableObject& object)
{
    // The cast is unchecked, so a factory used with these functions must hold CTestThing objects.
    return new CTestThing(static_cast<CTestThing&>(object));
}
bool thingIsModel(CStreamableObject& object)
{
    return static_cast<CTestThing&>(object).mModel;
}
void setThingWorldFile(CStreamableObject& object, const char* fileName)
{
    static_cast<CTestThing&>(object).mWorldFile = fileName;
}

std::vector<std::string> gCalls;
void initA()
{
    gCalls.push_back("init A");
}
void killA()
{
    gCalls.push_back("kill A");
}
void initB()
{
    gCalls.push_back("init B");
}
void killC()
{
    gCalls.push_back("kill C");
}

class InstanceTest : public kegtest::ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        gCreated = 0;
        gCalls.clear();
        mPrevious = setWorldObjectAccess({ cloneThing, thingIsModel, setThingWorldFile });
    }
    void TearDown() override
    {
        setWorldObjectAccess(mPrevious);
        // Objects and factories local to the test body are gone by now, so a count above zero
        // means that something was not freed.
        EXPECT_EQ(CTestThing::sAlive, 0);
        ScratchFolder::TearDown();
    }
    SWorldObjectAccess mPrevious {};
};

TEST_F(InstanceTest, FirstRegistrationOfAPairWins)
{
    CInstance factory;
    factory.RegisterType('wobj', 'mobj', makeFirst);
    factory.RegisterType('wobj', 'mobj', makeSecond);
    EXPECT_EQ(factory.GetInstances().count(), 1);
    std::unique_ptr<CStreamableObject> object(factory.CreateInstance('wobj', 'mobj'));
    EXPECT_EQ(makerOf(object.get()), 1);
}

TEST_F(InstanceTest, LookupsCompareBothTags)
{
    CInstance factory;
    factory.RegisterType('wobj', 'mobj', makeFirst);
    factory.RegisterType('came', 'spot', makeSecond);
    EXPECT_EQ(factory.CreateInstance('came', 'mobj'), nullptr);
    EXPECT_EQ(factory.CreateInstance('wobj', 'spot'), nullptr);
    // A tag is compared in full; the blank in the fourth place makes this a different one.
    EXPECT_EQ(factory.CreateInstance('wobj', 'mob '), nullptr);
    EXPECT_EQ(gCreated, 0);
    std::unique_ptr<CStreamableObject> spot(factory.CreateInstance('came', 'spot'));
    EXPECT_EQ(makerOf(spot.get()), 2);
    // Registration order is kept.
    EXPECT_EQ(factory.GetInstances().at(1)->GetBaseType(), 'wobj');
    // Positions count from one, so at(2) is the second registration.
    EXPECT_EQ(factory.GetInstances().at(2)->GetSubType(), 'spot');
}

TEST_F(InstanceTest, CreateFromFileReadsTheWorldFile)
{
    // The text behind the tag on its own line and the leading tab are not part of the label, which
    // is the text of the next line.
    kegtest::writeFile("world/thing.wld", "<bgno>\r\n\t<labl> -- label --\r\n\tfrom disk\r\n<endo>\r\n");
    CInstance factory;
    factory.RegisterType('wobj', 'mobj', makeModel);
    factory.RegisterType('wobj', 'anim', makeFirst);

    // The file is found in the world folder although the case differs, and the object records the
    // name as it was asked for.
    std::unique_ptr<CStreamableObject> model(factory.CreateFromFile('wobj', 'mobj', "THING.WLD"));
    auto* thing = dynamic_cast<CTestThing*>(model.get());
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->mLabel.getText(), "from disk");
    EXPECT_EQ(thing->mWorldFile, "THING.WLD");  // a model object learns its file

    std::unique_ptr<CStreamableObject> plain(factory.CreateFromFile('wobj', 'anim', "thing.wld"));
    auto* other = dynamic_cast<CTestThing*>(plain.get());
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->mLabel.getText(), "from disk");
    EXPECT_EQ(other->mWorldFile, "");

    // The file exists, but a pair without a callback gives null.
    EXPECT_EQ(factory.CreateFromFile('wobj', 'xxxx', "thing.wld"), nullptr);
}

TEST_F(InstanceTest, CreateFromFileWithoutTheFileGivesADefaultObject)
{
    CInstance factory;
    factory.RegisterType('wobj', 'mobj', makeModel);
    std::unique_ptr<CStreamableObject> object(factory.CreateFromFile('wobj', 'mobj', "missing.wld"));
    auto* thing = dynamic_cast<CTestThing*>(object.get());
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->mLabel.getText(), "");
    // Even a model object learns no file name when nothing was read.
    EXPECT_EQ(thing->mWorldFile, "");
}

TEST_F(InstanceTest, CreateFromFileReadsNoFurtherThanTheArchiveMember)
{
    // The first member lacks its end line; the next member has one, which a
    // reader that ran on past its member would take. (The directory is in
    // name order, as archives keep it.)
    kegtest::writeFile("world.keg",
        kegtest::makeKeg("WORLD", { { "WORLD\\A_CUT.WLD", "<bgno>\n<labl>\ncut\n" },
                                      { "WORLD\\B_NEXT.WLD", "<endo>\n" },
                                      { "WORLD\\C_GOOD.WLD", "<bgno>\n<labl>\narchived\n<endo>\n" } }));
    CKegManager keg;
    ASSERT_TRUE(keg.mount("world.keg", true));
    CInstance factory;
    factory.RegisterType('wobj', 'anim', makeFirst);

    std::unique_ptr<CStreamableObject> good(factory.CreateFromFile('wobj', 'anim', "c_good.wld"));
    ASSERT_NE(good, nullptr);
    EXPECT_STREQ(static_cast<CTestThing*>(good.get())->mLabel.getText(), "archived");

    try {
        // A_CUT ends after its label, so reading must fail at the member's edge; success would
        // mean that the end tag was taken from B_NEXT.
        factory.CreateFromFile('wobj', 'anim', "a_cut.wld");
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_NE(std::string(e.getMessage()).find("Stream corrupt"), std::string::npos) << e.getMessage();
    }
    // The object was freed (the fixture counts) and the file reads again.
    std::unique_ptr<CStreamableObject> again(factory.CreateFromFile('wobj', 'anim', "c_good.wld"));
    EXPECT_NE(again, nullptr);
    keg.release();
}

TEST_F(InstanceTest, SpawnTemplatesAreReadOnceAndCloned)
{
    kegtest::writeFile("world/tower.wld", "<bgno>\n<labl>\ntower\n<endo>\n");
    CInstance factory;
    // No callback is registered for the pair yet, so this leaves nothing behind.
    factory.RegisterSpawn('wobj', 'anim', "tower.wld");
    EXPECT_EQ(factory.GetSpawns().count(), 0);
    EXPECT_EQ(gCreated, 0);  // nothing was built or read

    factory.RegisterType('wobj', 'anim', makeFirst);
    factory.RegisterSpawn('wobj', 'anim', "tower.wld");
    // The pair already has a template, so this neither replaces it nor calls the callback; the
    // clones below still carry "tower".
    factory.RegisterSpawn('wobj', 'anim', "other.wld");
    EXPECT_EQ(factory.GetSpawns().count(), 1);
    EXPECT_EQ(gCreated, 1);

    std::unique_ptr<CStreamableObject> a(factory.CreateSpawn('wobj', 'anim'));
    std::unique_ptr<CStreamableObject> b(factory.CreateSpawn('wobj', 'anim'));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    // The template stays with the factory, and callers get copies of their own.
    EXPECT_NE(a.get(), factory.GetSpawns().first()->GetTemplate());
    EXPECT_STREQ(static_cast<CTestThing*>(a.get())->mLabel.getText(), "tower");
    EXPECT_EQ(gCreated, 1);  // clones, not new objects
    EXPECT_EQ(factory.CreateSpawn('wobj', 'mobj'), nullptr);

    // A type whose callback gives nothing leaves no template.
    factory.RegisterType('wobj', 'pgen', makeNothing);
    factory.RegisterSpawn('wobj', 'pgen', "tower.wld");
    EXPECT_EQ(factory.GetSpawns().count(), 1);
    EXPECT_EQ(factory.CreateSpawn('wobj', 'pgen'), nullptr);
}

TEST_F(InstanceTest, InitAndKillFunctionsRunInRegistrationOrder)
{
    {
        // The inner scope ends the factory's life before the last check, since its destructor runs
        // the kill functions.
        CInstance factory;
        factory.AddInitKill(initA, killA);
        factory.AddInitKill(initB, nullptr);
        factory.AddInitKill(nullptr, killC);
        factory.Initialize();
        EXPECT_EQ(gCalls, (std::vector<std::string> { "init A", "init B" }));
        // The init functions run again without a once-guard: two calls from Initialize and two
        // from here make four, with the null entry skipped both times.
        factory.RunInitFunctions();
        EXPECT_EQ(gCalls.size(), 4u);
        // Cleared so that the last check sees the kill functions alone, in registration order and
        // not reversed.
        gCalls.clear();
    }
    EXPECT_EQ(gCalls, (std::vector<std::string> { "kill A", "kill C" }));
}

}  // namespace
