// Situation files: what is written and read, the name rules, and the
// failures of loading and saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "scenery/world_object_fakes.h"
#include "shell/startup/engine_globals.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_fakes.h"
#include "support/temp_folder.h"

namespace {

// Saves and loads situations, both through real files in a temporary folder and through text in
// memory, and checks which items are written, which are only read, and how failures are reported.
// SetUp swaps the global hooks for empty ones and adds just a fake weather and an observation
// recorder, so the situation's calls end up in the two globals here, where tests read them.
// TearDown puts hooks, current folder and gSimulateFlag back, since all of these outlive a single
// test. Most tests build a CSituation, write it, load the result into a fresh one and compare.
situation_test::FakeWeather gWeather;
// Names passed to the loadObservation hook, in call order.
std::vector<std::string> gObservations;

class SituationFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are global, so the previous set is kept and the test starts from empty ones;
        // only what is installed below can be called.
        mServices = gSituationServiceHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        // A weather service, so that the weather items have somewhere to go.
        gSituationServiceHooks[ESituationService::kWeather].create = []() -> void* { return &gWeather; };
        mHooks = gSituationHooks;
        gSituationHooks = SSituationHooks();
        // Gives the same object as the service above, so a value read from a stream can be checked
        // directly in gWeather.
        gSituationHooks.weatherObject = [](void*) -> CStreamableObject* { return &gWeather; };
        gSituationHooks.loadObservation = [](void*, const char* name) { gObservations.push_back(name); };
        gWeather.value = 0;
        gObservations.clear();
        // Writing a placeholder makes the world folder exist, which saving under a bare name
        // needs.
        mTemp.write("world/.keep", "");
        mFolder = std::make_unique<test_support::CurrentFolder>(mTemp.path());
        gSimulateFlag = 1;
    }
    void TearDown() override
    {
        // The temporary folder must stop being the current one before mTemp is destroyed, which
        // happens after TearDown.
        mFolder.reset();
        gSituationServiceHooks = mServices;
        gSituationHooks = mHooks;
        gSimulateFlag = 1;
    }

    // A model object as a situation holds it; simulated ones are saved.
    static CModelObject* object(const char* name, uint32_t gestalt, double latitude)
    {
        // Every caller passes the result to AddWorldObject, and no test deletes it.
        auto* made = new CModelObject;
        made->SetName(name);
        made->SetGestalt(gestalt | kGestaltNoGroundSnap);
        made->SetPosition(SPosition(latitude, 400000.0, 1200.0, 1));
        return made;
    }

    // The situation written as the file's text.
    static std::string written(CSituation& situation)
    {
        CMemoryStream stream(1 << 16, kSituationStream, true, kTextStream);
        situation.WriteObject(stream);
        return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    }

    static void load(CSituation& situation, const std::string& text)
    {
        // The stream needs a writable buffer, so the text is copied; the copy is declared first
        // and thus outlives the stream. The situation is not reset here, so callers pass a new
        // one.
        std::string bytes = text;
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kSituationStream, false, kTextStream);
        situation.LoadFromStream(&stream, 1);
    }

    test_support::TempFolder mTemp;
    std::unique_ptr<test_support::CurrentFolder> mFolder;
    world_test::ModelPartsInstalled mParts;
    SSituationServiceHooks mServices;
    SSituationHooks mHooks;
};

// A bare name goes into the world folder under the given root, while a name with a backslash is
// used as it stands. In both cases ".sit" is added only when there is no extension, so "demo.xyz"
// keeps its own.
TEST(SituationFileName, NameRules)
{
    struct Case {
        const char* name;
        const char* fileName;
    };
    const Case cases[] = {
        {"demo", "/data\\world\\demo.sit"},
        {"demo.xyz", "/data\\world\\demo.xyz"},
        {"maps\\demo", "maps\\demo"
                       ".sit"},
        {"maps\\demo.sit", "maps\\demo.sit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(situationFileName(c.name, "/data").getText(), c.fileName);
    }
}

TEST_F(SituationFileTest, SaveThenLoadGivesAnEqualSituation)
{
    CSituation saved;
    saved.SetDescription("Over the bay");
    CVRKTime time;
    time.SetDate(6, 21, 1999);
    time.SetTime(17, 45, 30, 0);
    saved.SetTime(time);
    gWeather.value = 42;
    saved.AddWorldObject(object("first", kGestaltSimulatedObject | kGestaltViewable, 136000.0));
    saved.AddWorldObject(object("second", kGestaltSimulatedObject, 137000.0));
    saved.PrepareWorld();
    saved.SaveSituationFile("demo");
    EXPECT_EQ(std::string(saved.GetFileName().getText()), mTemp.str() + "\\world\\demo.sit");
    // The file name is made with backslashes, yet the file has to turn up inside the world folder
    // on the host.
    const std::string file = mTemp.read("world/demo.sit");
    ASSERT_FALSE(file.empty());
    // Written in the text form of the platform it came from.
    EXPECT_NE(file.find("\r\n"), std::string::npos);

    // Cleared so that the 42 seen after loading can only have come from the file.
    gWeather.value = 0;
    CSituation loaded;
    loaded.LoadSituationFile("demo", 1);
    EXPECT_STREQ(loaded.GetDescription().getText(), "Over the bay");
    // Equality spelled with operator< alone: neither time is earlier than the other.
    EXPECT_FALSE(loaded.GetTime() < time || time < loaded.GetTime());
    EXPECT_EQ(gWeather.value, 42);
    ASSERT_EQ(loaded.GetWorldObjectCount(), 2);
    EXPECT_STREQ(static_cast<CModelObject*>(loaded.FirstWorldObject())->GetName().getText(), "first");
    EXPECT_TRUE(loaded.IsLoaded());
    // Every item comes back: the loaded situation writes the same file.
    EXPECT_EQ(written(loaded), written(saved));
}

TEST_F(SituationFileTest, SlewModeIsReadButNeverWritten)
{
    CSituation situation;
    // A mode of 0 in the file clears the global gSimulateFlag, which TearDown sets back to 1.
    load(situation, "<bgno>\n\t<simm>\n\t0\n\t<slew>\n\t25.5\n\t<fogc>\n\t7\n<endo>\n");
    EXPECT_EQ(gSimulateFlag, 0);
    EXPECT_FLOAT_EQ(situation.GetSlewSpeed(), 25.5f);
    EXPECT_EQ(situation.GetFogColourIndexValue(), 7);
    const std::string text = written(situation);
    // The bare letters are searched for in the whole text, so a tag turning up in any place fails
    // the test.
    for (const char* tag : {"simm", "slew", "fogc", "rota", "lvec", "shdm", "skya", "skyt", "netp"})
        EXPECT_EQ(text.find(tag), std::string::npos) << tag;
}

TEST_F(SituationFileTest, WhatIsWritten)
{
    CSituation situation;
    // No description: no 'desc'.
    std::string text = written(situation);
    EXPECT_EQ(text.find("desc"), std::string::npos);
    EXPECT_NE(text.find("vers"), std::string::npos);
    EXPECT_NE(text.find("wthr"), std::string::npos);
    EXPECT_EQ(text.find("wtrf"), std::string::npos);

    // An observation file takes the weather's place.
    situation.SetObservationFile("KSFO.txt");
    text = written(situation);
    // The two weather items exclude each other: with an observation file only its name is written,
    // without one only the weather object.
    EXPECT_NE(text.find("wtrf"), std::string::npos);
    EXPECT_EQ(text.find("wthr"), std::string::npos);

    // Traffic and objects that are not simulated come from the scenery.
    situation.AddWorldObject(object("flown", kGestaltSimulatedObject, 136000.0));
    // Has the same gestalt as "flown", so the traffic flag alone must keep it out. "hangar" is
    // left out for the other reason: its gestalt is kGestaltSimulated, not
    // kGestaltSimulatedObject.
    CModelObject* traffic = object("traffic", kGestaltSimulatedObject, 136100.0);
    traffic->SetTrafficFlag(1);
    situation.AddWorldObject(traffic);
    situation.AddWorldObject(object("hangar", kGestaltSimulated, 136200.0));
    text = written(situation);
    EXPECT_NE(text.find("flown"), std::string::npos);
    EXPECT_EQ(text.find("traffic"), std::string::npos);
    EXPECT_EQ(text.find("hangar"), std::string::npos);

    CSituation reread;
    load(reread, text);
    // Reading the name back also loads the observation, exactly once.
    EXPECT_EQ(gObservations, std::vector<std::string>{"KSFO.txt"});
    EXPECT_STREQ(reread.GetObservationFile().getText(), "KSFO.txt");
    EXPECT_EQ(reread.GetWorldObjectCount(), 1);
}

TEST_F(SituationFileTest, AnObjectOfAnUnknownTypeIsSkippedAndTheRestLoads)
{
    CSituation situation;
    situation.AddWorldObject(object("before", kGestaltSimulatedObject, 136000.0));
    situation.AddWorldObject(object("after", kGestaltSimulatedObject, 136100.0));
    std::string text = written(situation);
    // The first object becomes one of a type nobody makes.
    const size_t type = text.find("mobj");
    ASSERT_NE(type, std::string::npos);
    // Only the first match is replaced, which is the type of "before". Its remaining items must
    // then be skipped as a whole, or they would spoil the reading of "after".
    text.replace(type, 4, "zzzz");
    CSituation loaded;
    load(loaded, text);
    ASSERT_EQ(loaded.GetWorldObjectCount(), 1);
    EXPECT_STREQ(static_cast<CModelObject*>(loaded.FirstWorldObject())->GetName().getText(), "after");
}

TEST_F(SituationFileTest, AMissingFileIsReportedAndLoadingStaysUp)
{
    CSituation situation;
    try {
        situation.LoadSituationFile("absent", 0);
        FAIL() << "no exception";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Unable to load situation file.");
        EXPECT_STREQ(error.getUserMessageText(), "An internal error has occurred.");
    }
    // The failed load must not leave the situation marked as loaded.
    EXPECT_EQ(situation.GetState(), 1);
    EXPECT_FALSE(situation.IsLoaded());
}

TEST_F(SituationFileTest, AFileThatCannotBeWrittenIsReported)
{
    CSituation situation;
    try {
        // The backslash means the name is used as given, and no folder "nowhere" exists in the
        // temporary folder, so the file cannot be created.
        situation.SaveSituationFile("nowhere\\keep");
        FAIL() << "no exception";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Unable to write world sit");
        EXPECT_STREQ(error.getUserMessageText(),
            "An unexpected error has occurred.  The requested action cannot be completed.");
    }
}

TEST_F(SituationFileTest, LoadingWithoutANameOnlyEndsTheLoad)
{
    CSituation situation;
    // Static so that the lambda can count without a capture; it is zeroed on each run because a
    // static keeps its value when the test is repeated in one process.
    static int catalogues = 0;
    catalogues = 0;
    gSituationHooks.loadStarCatalogue = [](const char* name) {
        EXPECT_STREQ(name, "data\\visfk5.txt");
        ++catalogues;
    };
    // With no name there is no file to read, but the closing steps still run: the star catalogue
    // is loaded once and the situation counts as loaded, with an empty file name.
    situation.LoadSituationFile(nullptr, 1);
    EXPECT_EQ(catalogues, 1);
    EXPECT_TRUE(situation.IsLoaded());
    EXPECT_STREQ(situation.GetFileName().getText(), "");
}

} // namespace
