// The scenery manager with a live situation: scenery files per half tile
// (loading, saving, unloading), the file names, the scenery areas of the
// description files and the traffic lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/archives/flight_keg.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/scenery_file.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "sim/scenery_manager_service.h"
#include "sim/situation_hooks.h"
#include "sim/situation.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> gErrors;
// Filled by the forgetHalfTile hook in call order, so a test can check both which half tiles were
// dropped and when.
std::vector<std::pair<int, int>> gForgotten;

// A position well inside half tile (x, z).
SPosition inHalfTile(int x, int z, double east = 300.0)
{
    // The latitude is midway between the corners of rows z and z + 1, and the longitude lies some
    // arc seconds east of the corner. An offset too large for the half tile fails the two checks
    // below rather than quietly testing a neighbour.
    SPosition south;
    SPosition north;
    CGlobe::GetHalfTileCorner(south, x, z);
    CGlobe::GetHalfTileCorner(north, x, z + 1);
    const SPosition at((south.latitude + north.latitude) / 2.0, south.longitude.value() + east, 0.0);
    EXPECT_EQ(CGlobe::GetHalfTileX(at), x);
    EXPECT_EQ(CGlobe::GetHalfTileZ(at), z);
    return at;
}

// One 'wobj' item of a scenery file, written by hand.
std::string item(const char* type, const char* name, const SPosition& at)
{
    // snprintf cuts the text at 511 characters, so names must stay short or the closing tag is
    // lost. Lines end in a bare LF here, while sceneryFile adds CR LF, which gives the tests files
    // with mixed line ends.
    char text[512];
    std::snprintf(text, sizeof text,
        "\t<wobj> ---- world object type ----\n\t%s\n\t<bgno>\n\t\t<posi>\n\t\t%.6f,%.6f,0.0,0\n"
        "\t\t<name>\n\t\t%s\n\t<endo>\n",
        type, at.latitude, at.longitude.value(), name);
    return text;
}

std::string sceneryFile(const std::string& items)
{
    return "<bgno> ========== BEGIN SCENERY ==========\r\n" + items + "<endo> ========== END SCENERY ==========\r\n";
}

// Gives each test a fresh situation and manager in an empty folder, and puts the global hooks it
// saved back afterwards.
class SceneryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mServices = gSituationServiceHooks;
        mManagerHooks = gSceneryManagerHooks;
        mGlobeHooks = gGlobeHooks;
        mFileHooks = gSceneryFileHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        installSceneryManagerService();
        // Set after the service is installed, so that nothing the installation assigns can replace
        // these two recorders.
        gSceneryManagerHooks.reportError = [](const char* message) { gErrors.push_back(message); };
        gSceneryManagerHooks.forgetHalfTile = [](int x, int z) { gForgotten.emplace_back(x, z); };
        gErrors.clear();
        gForgotten.clear();
        gEditorMode = 0;
        mSituation = new CSituation;
        // The global is set before Initialize so that code running inside it can already find the
        // situation. The manager is then picked up from its own global.
        gSituation = mSituation;
        mSituation->Initialize();
        mManager = gSceneryManager;
        ASSERT_NE(mManager, nullptr);
    }
    void TearDown() override
    {
        // The situation goes first, while the test's hooks are still in place; restoring them
        // earlier would let its teardown call the previous ones. mSituation is not deleted here,
        // since DestroySituation takes care of the object held in gSituation.
        DestroySituation();
        gEditorMode = 0;
        gSituationServiceHooks = mServices;
        gSceneryManagerHooks = mManagerHooks;
        gGlobeHooks = mGlobeHooks;
        gSceneryFileHooks = mFileHooks;
    }

    // The names of the situation's model objects, sorted.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        CWorldObjectIter walk(mSituation->GetWorldObjects());
        // The flag is tested before the cast because the world also holds plain CWorldObjects,
        // such as the airport in a test below. The result is a set, so two objects with one name
        // count once; tests that look for duplicates count text in the file instead.
        while (CWorldObject* object = walk.next())
            if (object->TestGestalt(kGestaltModelObject)) found.insert(static_cast<CModelObject*>(object)->GetName().getText());
        return found;
    }

    CModelObject* named(const char* name) const { return mSituation->FindByName(name); }

    test_support::TempFolder mFolder;
    // Must follow mFolder, whose path it needs when it is built.
    test_support::CurrentFolder mCurrent{mFolder.path()};
    CSituation* mSituation = nullptr;
    CSceneryManager* mManager = nullptr;
    SSituationServiceHooks mServices;
    SSceneryManagerHooks mManagerHooks;
    SGlobeHooks mGlobeHooks;
    SSceneryFileHooks mFileHooks;
};

// Two half tiles share one file, and only one of them is saved. Whatever belongs to the other, or
// could not be placed, has to survive the rewrite.
TEST_F(SceneryManagerTest, SavingOneHalfTileKeepsTheOtherHalfTilesOfASharedFile)
{
    const SPosition a = inHalfTile(10, 20);
    const SPosition b = inHalfTile(11, 20);
    ASSERT_EQ(CGlobe::GetHalfTileX(a), 10);
    ASSERT_EQ(CGlobe::GetHalfTileX(b), 11);
    ASSERT_EQ(CGlobe::GetHalfTileZ(b), 20);
    // An item of a type the factory does not build cannot be placed: it stays.
    mFolder.write("DATA/SHARED.SCN", sceneryFile(item("mobj", "tower", a) + item("mobj", "shed", a) +
                                                 item("mobj", "hangar", b) + item("zzzz", "mystery", a)));

    mManager->LoadSceneryFileForArea("DATA\\SHARED.SCN", 10, 20);
    // The same file in other letter case must map to the same entry, which is why a single file
    // name is expected.
    mManager->LoadSceneryFileForArea("data\\shared.scn", 11, 20);
    EXPECT_EQ(names(), (std::set<std::string>{"tower", "shed", "hangar"}));
    EXPECT_EQ(mManager->GetFileNames().count(), 1);

    // The editor renames one object and deletes another of half tile 10.
    named("tower")->SetName("control tower");
    mSituation->RemoveWorldObject(named("shed"), true);
    EXPECT_TRUE(mManager->SaveArea(10, 20));
    EXPECT_TRUE(gErrors.empty());
    const std::string saved = mFolder.read("DATA/SHARED.SCN");
    EXPECT_NE(saved.find("hangar"), std::string::npos);
    EXPECT_NE(saved.find("mystery"), std::string::npos);
    EXPECT_EQ(saved.find("shed"), std::string::npos);
    // Kept and new lines alike end in CR LF, none of them empty.
    for (size_t i = saved.find('\n'); i != std::string::npos; i = saved.find('\n', i + 1)) {
        // Guards the two look-backs below. An LF directly before the CR would mean an empty line.
        ASSERT_GE(i, 2u);
        EXPECT_EQ(saved[i - 1], '\r');
        EXPECT_NE(saved[i - 2], '\n');
    }
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(saved.rfind("<bgno> ========== BEGIN SCENERY ==========\r\n", 0), 0u);

    // Emptying the world makes the next loads come from the disk, so the names show what the save
    // really wrote.
    mSituation->Reset(true);
    mManager->LoadSceneryFileForArea("DATA\\SHARED.SCN", 10, 20);
    mManager->LoadSceneryFileForArea("DATA\\SHARED.SCN", 11, 20);
    EXPECT_EQ(names(), (std::set<std::string>{"control tower", "hangar"}));
    EXPECT_EQ(mManager->GetFileNames().count(), 1);
}

// Saving rewrites a half tile's objects from memory: the models that no
// model subsystem read must come back as they were.
TEST_F(SceneryManagerTest, SavingKeepsTheModelItemsNothingRead)
{
    const SModelPartFactory previous = gModelPartFactory;
    // With an empty factory nothing can read the model blocks, so they have to travel through load
    // and save as unread text.
    gModelPartFactory = SModelPartFactory();
    const std::string models = "\t\t<mmgr> ---- model manager ----\r\n"
                               "\t\t<bgno> ========== BEGIN OBJECT ==========\r\n"
                               "\t\t\t<lodm>\r\n\t\t\t<bgno>\r\n\t\t\t\t<file>\r\n\t\t\t\thangar.bin\r\n"
                               "\t\t\t<endo>\r\n"
                               "\t\t<endo> ========== END OBJECT ==========\r\n"
                               "\t\t<shdw> ---- shadow info ----\r\n"
                               "\t\t<bgno>\r\n\t\t\t<size>\r\n\t\t\t12\r\n\t\t<endo>\r\n";
    std::string hangar = item("mobj", "hangar", inHalfTile(10, 20));
    // Puts the blocks inside the item, just before its own closing tag, which is the last one in
    // the text.
    hangar.insert(hangar.rfind("\t<endo>"), models);
    mFolder.write("DATA/MODELS.SCN", sceneryFile(hangar));
    mManager->LoadSceneryFileForArea("DATA\\MODELS.SCN", 10, 20);
    ASSERT_NE(named("hangar"), nullptr);
    // The new name proves that the item was written again from memory and not copied over from the
    // old file.
    named("hangar")->SetName("big hangar");
    EXPECT_TRUE(mManager->SaveArea(10, 20));
    const std::string saved = mFolder.read("DATA/MODELS.SCN");
    EXPECT_NE(saved.find("big hangar"), std::string::npos) << saved;
    // The whole block is searched for as one string, so a changed tab, line end or order of items
    // fails here.
    EXPECT_NE(saved.find(models), std::string::npos) << saved;
    gModelPartFactory = previous;
}

// After the removal no object in memory points to the file any more, yet saving must still rewrite
// it; otherwise the deleted object would return at the next load.
TEST_F(SceneryManagerTest, DeletingTheLastObjectOfAHalfTileReachesItsFile)
{
    mFolder.write("DATA/ONE.SCN", sceneryFile(item("mobj", "lonely", inHalfTile(3, 4))));
    mManager->LoadSceneryFileForArea("DATA\\ONE.SCN", 3, 4);
    mSituation->RemoveWorldObject(named("lonely"), true);
    EXPECT_TRUE(mManager->SaveArea(3, 4));
    EXPECT_EQ(mFolder.read("DATA/ONE.SCN").find("lonely"), std::string::npos);
}

// The number of times a text occurs.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The file is loaded for half tile 11 only, so its item in half tile 10 is unknown to memory when
// that half tile is saved. Replacing all of tile 10 with what memory holds would lose it.
TEST_F(SceneryManagerTest, ItemsOfAHalfTileNeverLoadedFromTheFileStay)
{
    const SPosition a = inHalfTile(10, 20);
    mFolder.write("DATA/SHARED.SCN", sceneryFile(item("mobj", "unseen", a) + item("mobj", "hangar", inHalfTile(11, 20))));
    mManager->LoadSceneryFileForArea("DATA\\SHARED.SCN", 11, 20);
    auto* placed = new CModelObject;
    placed->SetName("placed");
    placed->SetPosition(a);
    // The index ties the new object to the shared file, so saving half tile 10 has to rewrite that
    // file.
    placed->SetSceneryFileIndex(mManager->FindOrAddFile("DATA\\SHARED.SCN"));
    mSituation->AddWorldObject(placed);

    // The second save catches an item that is both kept from the file and written from memory,
    // which would then appear twice.
    for (int save = 0; save < 2; ++save) {
        EXPECT_TRUE(mManager->SaveArea(10, 20));
        const std::string saved = mFolder.read("DATA/SHARED.SCN");
        EXPECT_EQ(occurrences(saved, "unseen"), 1u) << save;
        EXPECT_EQ(occurrences(saved, "hangar"), 1u) << save;
        EXPECT_EQ(occurrences(saved, "placed"), 1u) << save;
    }
    // Saving brought the half tile's objects of the file into the world.
    EXPECT_EQ(names(), (std::set<std::string>{"unseen", "hangar", "placed"}));
}

TEST_F(SceneryManagerTest, HalfTilesOnBothSidesOfLongitudeZeroLoadSaveAndUnloadOnTheirOwn)
{
    struct Case {
        int x;
        const char* name;
        const char* file;
    };
    // Names come from the half tile numbers: the folder holds each number halved, the extension
    // their remainders. For (511, 200) that is 255 and 100 with remainders 1 and 0, so D255100 and
    // S10. Numbers 511 and 0 are neighbours across longitude zero.
    const Case cases[] = {{511, "west", "DATA/D255100/SCENERY.S10"}, {0, "east", "DATA/D000100/SCENERY.S00"}};
    // Placed by the editor: scenery without a file.
    for (const Case& c : cases) {
        auto* object = new CModelObject;
        object->SetName(c.name);
        object->SetPosition(inHalfTile(c.x, 200, 100.0));
        ASSERT_EQ(CGlobe::GetHalfTileX(object->GetPosition()), c.x);
        // Marked as scenery but given no file, so the save has to choose one from the half tile.
        object->SetGestalt(kGestaltScenery);
        mSituation->AddWorldObject(object);
    }
    EXPECT_TRUE(mManager->SaveArea(511, 200));
    EXPECT_TRUE(std::filesystem::exists(mFolder.file(cases[0].file)));
    EXPECT_FALSE(std::filesystem::exists(mFolder.file(cases[1].file)));
    EXPECT_EQ(named("west")->GetSceneryFileIndex(), mManager->FindOrAddFile("DATA\\D255100\\SCENERY.S10"));
    // Index 0 means no file yet. Saving the western half tile must not assign one to its
    // neighbour.
    EXPECT_EQ(named("east")->GetSceneryFileIndex(), 0);
    EXPECT_TRUE(mManager->SaveArea(0, 200));
    // Saved a second time on purpose: the object now has a file, and must still be in it only
    // once.
    EXPECT_TRUE(mManager->SaveArea(0, 200));
    EXPECT_TRUE(std::filesystem::exists(mFolder.file(cases[1].file)));
    EXPECT_EQ(occurrences(mFolder.read(cases[1].file), "east"), 1u);
    EXPECT_EQ(mFolder.read(cases[0].file).find("east"), std::string::npos);
    EXPECT_EQ(mFolder.read(cases[1].file).find("west"), std::string::npos);

    mManager->UnloadArea(511, 200);
    EXPECT_EQ(names(), (std::set<std::string>{"east"}));
    mManager->UnloadArea(0, 200);
    EXPECT_TRUE(names().empty());
    // One entry for each unload, in the order of the calls.
    EXPECT_EQ(gForgotten, (std::vector<std::pair<int, int>>{{511, 200}, {0, 200}}));

    mManager->LoadAreaScenery("DATA\\D000100", 0, 200);
    EXPECT_EQ(names(), (std::set<std::string>{"east"}));
    // The folder is given in lower case here, and the file written under D255100 must still be
    // found.
    mManager->LoadAreaScenery("DATA\\d255100", 511, 200);
    EXPECT_EQ(names(), (std::set<std::string>{"east", "west"}));
}

TEST_F(SceneryManagerTest, UnloadKeepsAVehicleAndDeletesSceneryAndAirports)
{
    const SPosition here = inHalfTile(40, 50);
    mFolder.write("DATA/D020025/SCENERY.S00", sceneryFile(item("mobj", "tower", here)));
    mManager->LoadAreaScenery("DATA\\D020025", 40, 50);
    auto* vehicle = new CModelObject;
    vehicle->SetName("car");
    vehicle->SetPosition(here);
    // This flag is what sets the car apart from the tower, which loading marked as scenery;
    // unloading leaves simulated objects in the world.
    vehicle->SetGestalt(kGestaltSimulatedObject);
    mSituation->AddWorldObject(vehicle);
    auto* airport = new CWorldObject;
    airport->SetPosition(here);
    mSituation->AddAirport(airport);
    auto* elsewhere = new CModelObject;
    elsewhere->SetName("elsewhere");
    elsewhere->SetPosition(inHalfTile(41, 50));
    mSituation->AddWorldObject(elsewhere);
    // Tower, car, airport and the object next door: an airport counts as a world object as well as
    // being in the airport list.
    ASSERT_EQ(mSituation->GetWorldObjectCount(), 4);

    mManager->UnloadArea(40, 50);
    EXPECT_EQ(names(), (std::set<std::string>{"car", "elsewhere"}));
    EXPECT_EQ(mSituation->GetAirportList().count(), 0);
    EXPECT_EQ(mSituation->GetSimulatedObjects().count(), 1);
}

// The rename is never saved by the test itself. It can come back from the disk only if UnloadArea
// wrote the half tile before deleting its objects.
TEST_F(SceneryManagerTest, InEditorModeUnloadingSavesTheHalfTileFirst)
{
    mFolder.write("DATA/D020025/SCENERY.S00", sceneryFile(item("mobj", "tower", inHalfTile(40, 50))));
    gEditorMode = 1;
    mManager->LoadAreaScenery("DATA\\D020025", 40, 50);
    named("tower")->SetName("new tower");
    mManager->UnloadArea(40, 50);
    EXPECT_TRUE(names().empty());
    mManager->LoadAreaScenery("DATA\\D020025", 40, 50);
    EXPECT_EQ(names(), (std::set<std::string>{"new tower"}));
}

TEST_F(SceneryManagerTest, ADamagedFileLoadsWhatCameBeforeTheFaultAndIsNotRewritten)
{
    const SPosition here = inHalfTile(6, 7);
    // One complete item, then a second that breaks off after its name tag, with neither a value
    // nor closing tags.
    const std::string damaged = "<bgno>\n" + item("mobj", "first", here) + "\t<wobj>\n\tmobj\n\t<bgno>\n\t\t<name>\n";
    mFolder.write("DATA/BROKEN.SCN", damaged);
    mManager->LoadSceneryFileForArea("DATA\\BROKEN.SCN", 6, 7);
    EXPECT_EQ(names(), (std::set<std::string>{"first"}));
    // One fault gives one message, and the message names the file.
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_NE(gErrors[0].find("DATA\\BROKEN.SCN"), std::string::npos) << gErrors[0];

    named("first")->SetName("changed");
    // Memory holds only what came before the fault, so a rewrite would drop the rest. The save is
    // refused with a second message and the file keeps its exact bytes.
    EXPECT_FALSE(mManager->SaveArea(6, 7));
    EXPECT_EQ(gErrors.size(), 2u);
    EXPECT_EQ(mFolder.read("DATA/BROKEN.SCN"), damaged);
}

TEST_F(SceneryManagerTest, AnUnknownTypeIsSkippedAndTheRestLoads)
{
    const SPosition here = inHalfTile(6, 7);
    mFolder.write("DATA/MIXED.SCN", sceneryFile(item("zzzz", "odd", here) + item("mobj", "even", here)));
    // The name is passed without its extension, and no half tile limits what gets loaded.
    mManager->LoadSceneryFileAll("DATA\\MIXED");
    EXPECT_EQ(names(), (std::set<std::string>{"even"}));
    // File indices start at 1, since 0 stands for no file.
    EXPECT_EQ(named("even")->GetSceneryFileIndex(), 1);
    EXPECT_TRUE(named("even")->TestGestalt(kGestaltScenery));
    // An unknown type is skipped silently; it does not count as damage.
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(SceneryManagerTest, AFileThatDoesNotOpenLoadsNothing)
{
    mManager->LoadSceneryFile("DATA\\MISSING.SCN");
    EXPECT_EQ(mManager->GetCurrentFileIndex(), 0);
    EXPECT_EQ(mManager->GetLoadedObjectCount(), 0);
    // A file that cannot be opened leaves no entry in the name list, so it takes up no index.
    EXPECT_EQ(mManager->GetFileNames().count(), 0);
}

TEST_F(SceneryManagerTest, FileNamesCompareWithoutCase)
{
    EXPECT_EQ(mManager->FindOrAddFile("a.scn"), 1);
    EXPECT_EQ(mManager->FindOrAddFile("a.scn"), 1);
    EXPECT_EQ(mManager->FindOrAddFile("A.Scn"), 1);
    // Names are kept in upper case, whatever the case of the first request.
    EXPECT_STREQ(mManager->GetFileName(1).getText(), "A.SCN");
    EXPECT_EQ(mManager->FindOrAddFile("b.scn"), 2);
    const int count = mManager->GetFileNames().count();
    // Indices outside 1 to count give an empty name, at both ends of the range.
    EXPECT_STREQ(mManager->GetFileName(0).getText(), "");
    EXPECT_STREQ(mManager->GetFileName(count + 1).getText(), "");
}

TEST_F(SceneryManagerTest, LoadRectangleAcrossLongitudeZero)
{
    CSceneryFile area(nullptr, "SCENERY\\WRAP.SCF");
    // The western edge, 1295000, is greater than the eastern edge, 1000, which means that the
    // rectangle runs through zero.
    area.SetLoadArea(SPosition(-1000.0, 1295000.0, 0.0), SPosition(1000.0, 1000.0, 0.0));
    struct Case {
        double latitude;
        double longitude;
        bool inside;
    };
    // The edges belong to the area: longitudes 1295000 and 1000 are inside, 1294999 and 1001
    // outside. Longitude 648000, half way round, would be accepted if the two edges were simply
    // swapped into ascending order.
    const Case cases[] = {{0, 500, true}, {0, 648000, false}, {0, 0, true}, {0, 1295000, true}, {0, 1000, true},
        {0, 1001, false}, {0, 1294999, false}, {1000, 500, true}, {1001, 500, false}, {-1001, 500, false}};
    for (const Case& c : cases)
        EXPECT_EQ(area.IsInLoadArea(SPosition(c.latitude, c.longitude, 0.0)), c.inside)
            << c.latitude << " " << c.longitude;
}

TEST_F(SceneryManagerTest, DescriptionFilesBecomeAreasThatMountAsTheViewerMoves)
{
    mFolder.write("SCENERY/BAY.SCF",
        "<bgno>\n<name>\nBay area\n<file>\nbay1.kgx\n<file>\nbay2.kgx\n<ldll>\n37-00-00N\n123-00-00W\n"
        "<ldur>\n38-00-00N\n121-00-00W\n<endo>\n");
    // Ends right after a tag whose value is absent, so it must yield an error and no area.
    mFolder.write("SCENERY/CUT.SCF", "<bgno>\n<name>\nCut short\n<ldll>\n");
    // Description files are read while a situation is set up, so the fixture's situation is
    // replaced once the files exist, and the manager pointer is fetched again.
    DestroySituation();
    mSituation = new CSituation;
    gSituation = mSituation;
    mSituation->Initialize();
    mManager = gSceneryManager;

    ASSERT_EQ(mManager->GetSceneryFiles().count(), 1);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_NE(gErrors[0].find("CUT.SCF"), std::string::npos) << gErrors[0];
    const CSceneryFile* area = mManager->GetSceneryFiles().first();
    EXPECT_STREQ(area->GetName().getText(), "Bay area");
    EXPECT_STREQ(area->GetFolder().getText(), "SCENERY\\");
    ASSERT_EQ(area->GetFiles().count(), 2);
    // Lists count from 1, so this is the second archive.
    EXPECT_STREQ(area->GetFiles().at(2)->getText(), "bay2.kgx");
    EXPECT_DOUBLE_EQ(area->GetLoadLowerLeft().latitude, 37 * 3600.0);
    // West longitudes are stored as arc seconds east: 1296000 - 121 * 3600 = 860400.
    EXPECT_DOUBLE_EQ(area->GetLoadUpperRight().longitude.value(), 1296000.0 - 121 * 3600.0);

    // 122 degrees west is 856800, between the area's edges at 853200 and 860400.
    const SPosition inside(37.5 * 3600.0, 1296000.0 - 122 * 3600.0, 0.0);
    mManager->UpdateSceneryFiles(inside);
    EXPECT_TRUE(area->IsMounted());
    mManager->UpdateSceneryFiles(SPosition(0.0, 0.0, 0.0));
    EXPECT_FALSE(area->IsMounted());
    // While the navigation data loads, nothing changes.
    gSceneryManagerHooks.navigationLoadsPending = [] { return true; };
    mManager->UpdateSceneryFiles(inside);
    EXPECT_FALSE(area->IsMounted());
}

TEST_F(SceneryManagerTest, TheGlobeReachesTheManagerThroughItsHooks)
{
    // Half tile (3, 5) halves to 1 and 2 with both remainders 1, hence D001002 and S11.
    mFolder.write("DATA/D001002/SCENERY.S11", sceneryFile(item("mobj", "tower", inHalfTile(3, 5))));
    ASSERT_NE(gGlobeHooks.sceneryLoadHalfTile, nullptr);
    gGlobeHooks.sceneryLoadHalfTile(3, 5, "DATA\\d001002");
    EXPECT_EQ(names(), (std::set<std::string>{"tower"}));
    gGlobeHooks.sceneryHalfTilesToLoad(3);
    // The number of half tiles the globe is about to load becomes the divisor that splits the
    // airplanes among them.
    EXPECT_EQ(mManager->GetTrafficDivisor(), 3);
    gGlobeHooks.sceneryUnloadHalfTile(3, 5);
    EXPECT_TRUE(names().empty());
}

// ---------------------------------------------------------------- traffic

TEST_F(SceneryManagerTest, TrafficBudgetPerHalfTile)
{
    const int32_t saved = numDynamicScenery;
    struct Case {
        int32_t airplanes;
        int32_t divisor;
        STrafficBudget budget;
    };
    // The budgets fit 60, 30 and 10 percent of airplanes / divisor, rounded down but at least 1.
    // For 10 / 2 = 5 that is 3, 1.5 cut to 1, and 0.5 raised to 1. Divisor 0 gives the same budget
    // as divisor 1.
    const Case cases[] = {{10, 2, {3, 1, 1}}, {10, 1, {6, 3, 1}}, {10, 10, {1, 1, 1}}, {10, 0, {6, 3, 1}},
        {30, 3, {6, 3, 1}}, {0, 2, {1, 1, 1}}};
    for (const Case& c : cases) {
        numDynamicScenery = c.airplanes;
        mManager->SetTrafficDivisor(c.divisor);
        const STrafficBudget budget = mManager->GetTrafficBudget();
        EXPECT_EQ(budget.large, c.budget.large) << c.airplanes << "/" << c.divisor;
        EXPECT_EQ(budget.medium, c.budget.medium) << c.airplanes << "/" << c.divisor;
        EXPECT_EQ(budget.small, c.budget.small) << c.airplanes << "/" << c.divisor;
    }
    mManager->SetTrafficDivisor(4);
    mManager->SetTrafficDivisor(-1);
    // A negative divisor is ignored and the last valid one stays.
    EXPECT_EQ(mManager->GetTrafficDivisor(), 4);
    numDynamicScenery = saved;
}

// Traffic airplanes: model objects named after their file, with category
// and size flags by name.
CWorldObject* loadAirplane(const char* name)
{
    auto* airplane = new CModelObject;
    airplane->SetStaticDataFile(name);
    // Both flags matter: traffic is a simulated object, but unlike other vehicles it belongs to
    // the manager's lists.
    airplane->SetGestalt(kGestaltSimulatedObject | kGestaltTraffic);
    return airplane;
}

void flagsByName(const CWorldObject* airplane, uint32_t& category, uint32_t& size)
{
    const std::string name = static_cast<const CModelObject*>(airplane)->GetStaticDataFile().getText();
    // The jet gets category 16 and size 2, any other name category 1 and size 4. The cast holds
    // because loadAirplane makes CModelObjects.
    category = name == "jet.air" ? 16 : 1;
    size = name == "jet.air" ? 2 : 4;
}

int gResets = 0;

// Follows two airplanes from the pool into the world and back by each route: removal by area, a
// restart with traffic off, and a reset of the situation.
TEST_F(SceneryManagerTest, TrafficMovesBetweenThePoolAndTheSituation)
{
    const int32_t saved = numDynamicScenery;
    // More airplanes than names, so one of the two files has to be loaded more than once to fill
    // the pool.
    numDynamicScenery = 3;
    gSceneryManagerHooks.loadTrafficAirplane = &loadAirplane;
    gSceneryManagerHooks.trafficFlags = &flagsByName;
    gSceneryManagerHooks.resetVehicle = [](CWorldObject*) { ++gResets; };
    gResets = 0;
    mManager->GetTrafficNames().add(new VRKStr("jet.air"));
    mManager->GetTrafficNames().add(new VRKStr("cub.air"));
    mManager->LoadTraffic();
    ASSERT_EQ(mManager->GetPooledCount(), 3);

    // The arguments act as bit masks: wanted category, wanted size, excluded category, excluded
    // size, with 0 for no limit. Size mask 3 includes the jet's 2. Asking for size 2 while
    // excluding category 16 finds nothing, because only jets have that size.
    CWorldObject* jet = mManager->FindPooledAirplane(16, 3, 0, 0);
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet, mManager->FindPooledAirplaneByName("jet.air"));
    CWorldObject* small = mManager->FindPooledAirplane(0, 4, 0, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_STREQ(static_cast<CModelObject*>(small)->GetStaticDataFile().getText(), "cub.air");
    EXPECT_EQ(mManager->FindPooledAirplane(0, 0, 16, 0), small);
    EXPECT_EQ(mManager->FindPooledAirplane(0, 2, 16, 0), nullptr);
    EXPECT_EQ(mManager->FindPooledAirplane(0, 0, 0, 2), small);
    EXPECT_EQ(mManager->FindPooledAirplane(32, 0, 0, 0), nullptr);

    jet->SetPosition(inHalfTile(8, 9));
    small->SetPosition(inHalfTile(9, 9));
    // Activation moves the airplane: it leaves the pool, joins the active list and enters the
    // situation. The position is set first, as it decides which area the airplane counts in.
    mManager->ActivateTraffic(jet);
    mManager->ActivateTraffic(small);
    EXPECT_EQ(mManager->GetActiveCount(), 2);
    EXPECT_EQ(mManager->GetPooledCount(), 1);
    EXPECT_TRUE(mSituation->ContainsWorldObject(jet));

    mManager->RemoveTrafficInArea(8, 9);
    EXPECT_FALSE(mSituation->ContainsWorldObject(jet));
    EXPECT_TRUE(mSituation->ContainsWorldObject(small));
    EXPECT_EQ(mManager->GetActiveCount(), 1);
    // Only the jet was inside (8, 9), so just one airplane was reset on its way out.
    EXPECT_EQ(gResets, 1);

    // Unloading a half tile leaves traffic alone; restarting the situation
    // with traffic turned off ends it.
    mManager->UnloadArea(9, 9);
    EXPECT_TRUE(mSituation->ContainsWorldObject(small));
    const int32_t dynamic = useDynamicScenery;
    useDynamicScenery = 0;
    ASSERT_NE(gSituationHooks.restartScenery, nullptr);
    gSituationHooks.restartScenery(mManager);
    useDynamicScenery = dynamic;
    EXPECT_EQ(mManager->GetActiveCount(), 0);
    // Back to 3: the jet and the small airplane were returned to the pool, not deleted.
    EXPECT_EQ(mManager->GetPooledCount(), 3);
    EXPECT_EQ(mSituation->GetWorldObjectCount(), 0);

    // The reset sends launched traffic back to the pool before objects go.
    mManager->ActivateTraffic(small);
    mSituation->Reset(true);
    // The pool held 2 after the activation, so 3 shows that the reset returned the airplane
    // instead of destroying it with the world's objects.
    EXPECT_EQ(mManager->GetPooledCount(), 3);
    numDynamicScenery = saved;
}

TEST_F(SceneryManagerTest, TestTrafficNeedsBothAirports)
{
    gSceneryManagerHooks.loadTrafficAirplane = &loadAirplane;
    // Static because the hooks are plain function pointers and their lambdas cannot capture. A
    // static keeps its value if the test is repeated, so it is set to 0 again below.
    static int launches = 0;
    launches = 0;
    gSceneryManagerHooks.launchTraffic = [](CWorldObject*, CWorldObject* origin, CWorldObject* destination, bool) {
        ++launches;
        // The launch receives both airport copies and has to dispose of them, as the copyAirport
        // hook makes a new object for each request.
        delete origin;
        delete destination;
    };
    static bool withHayward = false;
    gSceneryManagerHooks.copyAirport = [](const char* identifier) -> CWorldObject* {
        if (std::string(identifier) == "SJC" || (withHayward && std::string(identifier) == "HWD"))
            return new CWorldObject;
        return nullptr;
    };
    mManager->GetTrafficNames().add(new VRKStr("cub.air"));
    mManager->LoadTraffic();
    const SPosition at = inHalfTile(1, 1);

    withHayward = false;
    // With only one of the two airports available, nothing is launched and no airplane becomes
    // active.
    EXPECT_EQ(mManager->LaunchTestTraffic(at, "cub.air"), nullptr);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(mManager->GetActiveCount(), 0);
    EXPECT_EQ(mManager->LaunchTestTraffic(at, "none.air"), nullptr);

    withHayward = true;
    CWorldObject* launched = mManager->LaunchTestTraffic(at, "cub.air");
    ASSERT_NE(launched, nullptr);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(mManager->GetActiveCount(), 1);
    EXPECT_TRUE(mSituation->ContainsWorldObject(launched));
}

TEST_F(SceneryManagerTest, PopulateTrafficHandsOutTheBudgetWhileTrafficIsWanted)
{
    static std::vector<int> budgets;
    budgets.clear();
    gSceneryManagerHooks.launchAreaTraffic = [](CSceneryManager&, int, int, const STrafficBudget& budget) {
        // Packs the budget into one number, one decimal digit per size, so a call can be compared
        // at a glance; each part must stay below 10.
        budgets.push_back(budget.large * 100 + budget.medium * 10 + budget.small);
    };
    const int32_t saved = numDynamicScenery;
    const int32_t dynamic = useDynamicScenery;
    numDynamicScenery = 10;
    mManager->SetTrafficDivisor(2);
    mManager->PopulateTraffic(1, 1);
    useDynamicScenery = 0;
    mManager->PopulateTraffic(1, 1);
    useDynamicScenery = dynamic;
    // The budget itself would still be at least 1 of each size for zero airplanes, so
    // PopulateTraffic has to check the setting before it calls the hook.
    numDynamicScenery = 0;
    mManager->PopulateTraffic(1, 1);
    numDynamicScenery = saved;
    // Only the first call gets through: 10 airplanes over 2 half tiles give 3, 1 and 1, packed as
    // 311.
    EXPECT_EQ(budgets, std::vector<int>{311});
}

} // namespace
