// The DEM converter and its dialog: grids GDAL agrees with, the byte layout
// of the RAS, the refusal of damaged DEMs without leaving a RAS, and the
// dialog's Browse, Convert and message boxes.
#include "editor/terrain/dem_conversion.h"
#include "editor/terrain/ras_grid.h"
#include "editor/terrain/sample_terrain.h"
#include "editor/terrain/scenery_description.h"
#include "platform/message_box.h"
#include "shell/app/document.h"
#include "support/temp_folder.h"
#include "support/usgs_dem_fixture.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::TempFolder;
using toolkit::IDCANCEL;
using toolkit::IDOK;

const std::string kToolsData = std::string(ZAV_TEST_DATA_DIR) + "/tools/";

// The message boxes, the file dialog hook and the modal idle hook are globals shared by all tests
// in the program, so the fixture resets or restores them around each test.
class DemConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(false);
        mDialogHook = gFileDialogHook;
    }
    void TearDown() override
    {
        // The hook refers to locals of Run and of the test, which are gone by now, so it must not
        // stay installed.
        toolkit::gModalFormIdle = nullptr;
        gFileDialogHook = mDialogHook;
    }
    std::string At(const char* name) const { return (mFolder.path() / name).string(); }
    // Runs the dialog with one scripted pass of the user.
    static int Run(CUSGS1DegDialog& dialog, const std::function<void(toolkit::CStandardForm&)>& user)
    {
        toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) {
            user(form);
            if (!form.ended()) form.end(IDCANCEL);
        };
        return dialog.DoModal();
    }
    // Joins each box shown since the last clear as "caption: text", in order, and checks on the
    // way that it had no owner window.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> boxes;
        for (const auto& box : platform::headlessMessageBoxes().shown()) {
            EXPECT_FALSE(box.hasOwner) << box.text;
            boxes.push_back(box.caption + ": " + box.text);
        }
        return boxes;
    }

    TempFolder mFolder;
    FileDialogHook mDialogHook;
};

// The grid has 1201 x 1201 elevations of two bytes, hence 2884802 bytes. GDAL is the independent
// judge of the whole grid, while the checks after it pin the byte order and the position of single
// values.
TEST_F(DemConversionTest, AOneDegreeDemWrittenByGdalBecomesTheSameGrid)
{
    const auto made = tool_test::run(tool_test::kPython,
                                     {kToolsData + "make_usgs_dem.py", "N37W122.DEM", "1201", "1201", "-122", "37"},
                                     mFolder.str());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_EQ(convertUSGSDem(At("N37W122.DEM"), ""), 1);
    // The default name replaces the extension.
    const std::string ras = tool_test::readBytes(At("N37W122.ras"));
    ASSERT_EQ(ras.size(), 2884802u);
    const auto compared = tool_test::run(tool_test::kPython,
                                         {kToolsData + "compare_ras.py", "N37W122.ras", "N37W122.DEM"}, mFolder.str());
    EXPECT_EQ(compared.out, "same\n") << compared.err;

    // The generator's height of column x, row y (from the north) in metres.
    auto height = [](int x, int y) { return (x * 7 + y * 13) % 3000 - 200; };
    // Puts two bytes together with the high one first; the cast to int16_t then restores the sign.
    auto word = [&](size_t offset) {
        return static_cast<int16_t>((static_cast<uint8_t>(ras[offset]) << 8) | static_cast<uint8_t>(ras[offset + 1]));
    };
    // The first elevation of the first profile, its southern end, opens the last row.
    EXPECT_EQ(word(2882400), height(0, 1200));
    bool found = false;
    for (int y = 0; y < 1201 && !found; ++y)
        for (int x = 0; x < 1201 && !found; ++x)
            if (height(x, y) == -28) {
                const size_t offset = 2 * (static_cast<size_t>(y) * 1201 + x);
                EXPECT_EQ(static_cast<uint8_t>(ras[offset]), 0xFF);
                EXPECT_EQ(static_cast<uint8_t>(ras[offset + 1]), 0xE4);
                found = true;
            }
    EXPECT_TRUE(found);
}

// Each damaged DEM is converted twice, to a name that does not exist yet and over an existing
// file. The folder listing must match exactly, so a partial grid or a leftover temporary file
// would fail the test too.
TEST_F(DemConversionTest, ADamagedDemLeavesNoGridAndAnOlderOneUntouched)
{
    test_support::DemSpec longer;
    longer.profileRows = [](int column) { return column == 1 ? 5 : 4; };
    const std::string whole = test_support::makeDem({});
    struct Case {
        const char* what;
        std::string dem;
    };
    const Case cases[] = {
            {"truncated", whole.substr(0, whole.size() - 1500)},
            {"second profile longer", test_support::makeDem(longer)},
            {"no profiles", whole.substr(0, 1024)},
    };
    for (const Case& c : cases) {
        tool_test::writeBytes(At("bad.dem"), c.dem);
        EXPECT_EQ(convertUSGSDem(At("bad.dem"), At("new.ras")), 0) << c.what;
        tool_test::writeBytes(At("old.ras"), "older");
        EXPECT_EQ(convertUSGSDem(At("bad.dem"), At("old.ras")), 0) << c.what;
        EXPECT_EQ(tool_test::folderNames(mFolder.path()), (std::vector<std::string>{"bad.dem", "old.ras"})) << c.what;
        EXPECT_EQ(tool_test::readBytes(At("old.ras")), "older");
    }
    tool_test::writeBytes(At("good.dem"), whole);
    EXPECT_EQ(convertUSGSDem(At("good.dem"), At("good.ras")), 1);
    // 3 columns, 4 rows, the northern row first.
    EXPECT_EQ(test_support::rasHeights(tool_test::readBytes(At("good.ras"))),
              (std::vector<int>{100, 110, 120, 101, 111, 121, 102, 112, 122, 103, 113, 123}));
    EXPECT_EQ(convertUSGSDem(At("missing.dem"), At("m.ras")), 0);
}

// The dot in the folder n37.old is not an extension: with no dot in the last component, ".ras" is
// appended. With two dots, only the part after the last one is replaced.
TEST_F(DemConversionTest, TheDefaultNameReplacesOnlyTheLastComponentsExtension)
{
    const std::pair<const char*, const char*> cases[] = {
            {"C:\\dem\\n37.old\\N37W122.DEM", "C:\\dem\\n37.old\\N37W122.ras"},
            {"C:\\dem\\n37.old\\N37W122", "C:\\dem\\n37.old\\N37W122.ras"},
            {"a.b.dem", "a.b.ras"},
    };
    for (const auto& [source, ras] : cases) EXPECT_EQ(defaultRasName(source), ras) << source;
}

// The dialog closes with IDOK in every row, even after a failure; only the box tells how it went.
// An empty field means no conversion and no box.
TEST_F(DemConversionTest, TheDialogConvertsOnlyWithBothFieldsAndSaysHowItWent)
{
    tool_test::writeBytes(At("a.dem"), test_support::makeDem({}));
    tool_test::writeBytes(At("bad.dem"), "short");
    struct Case {
        std::string source, destination;
        std::vector<std::string> boxes;
        bool made;
    };
    const Case cases[] = {
            {At("a.dem"), "", {}, false},
            {"", At("out.ras"), {}, false},
            {At("a.dem"), At("out.ras"), {"Success: USGS 1-degree DEM file successfully converted."}, true},
            {At("bad.dem"), At("out.ras"), {"Error: An error occurred. Unable to convert USGS 1-degree DEM file."}, false},
            {At("none.dem"), At("out.ras"), {"Error: An error occurred. Unable to convert USGS 1-degree DEM file."}, false},
    };
    for (const Case& c : cases) {
        // Removes what an earlier row made, so that the existence checks speak only for this row.
        std::filesystem::remove(At("out.ras"));
        std::filesystem::remove(At("a.ras"));
        platform::headlessMessageBoxes().clear();
        CUSGS1DegDialog dialog;
        EXPECT_EQ(Run(dialog,
                      [&](toolkit::CStandardForm& form) {
                          EXPECT_EQ(form.text(CUSGS1DegDialog::IDC_SOURCE), "");
                          EXPECT_EQ(form.text(CUSGS1DegDialog::IDC_DESTINATION), "");
                          form.type(CUSGS1DegDialog::IDC_SOURCE, c.source);
                          form.type(CUSGS1DegDialog::IDC_DESTINATION, c.destination);
                          form.click(IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(Boxes(), c.boxes) << c.source << " " << c.destination;
        EXPECT_EQ(std::filesystem::exists(At("out.ras")), c.made);
        // The converter itself would turn an empty destination into a.ras, but the dialog must not
        // let it get that far.
        EXPECT_FALSE(std::filesystem::exists(At("a.ras")));
    }
}

// Cancelling the file dialog empties the field rather than keeping its old text, and neither
// button touches the other field.
TEST_F(DemConversionTest, BrowseFillsItsFieldAndCancelEmptiesIt)
{
    std::vector<bool> asked;
    std::vector<std::optional<std::string>> answers = {std::string("/dem/N37W122.DEM"), std::nullopt,
                                                       std::string("/dem/out.ras"), std::nullopt};
    // The answers are used up in order, one for each click, so there must be as many as there are
    // clicks. An empty optional stands for Cancel.
    gFileDialogHook = [&](bool save, const std::string&) {
        asked.push_back(save);
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    CUSGS1DegDialog dialog;
    Run(dialog, [&](toolkit::CStandardForm& form) {
        const int source = CUSGS1DegDialog::IDC_SOURCE, destination = CUSGS1DegDialog::IDC_DESTINATION;
        form.type(destination, "typed.ras");
        form.click(CUSGS1DegDialog::IDC_BROWSE_SOURCE);
        EXPECT_EQ(form.text(source), "/dem/N37W122.DEM");
        EXPECT_EQ(form.text(destination), "typed.ras");
        form.click(CUSGS1DegDialog::IDC_BROWSE_SOURCE);
        EXPECT_EQ(form.text(source), "");
        form.type(source, "typed.dem");
        form.click(CUSGS1DegDialog::IDC_BROWSE_DESTINATION);
        EXPECT_EQ(form.text(destination), "/dem/out.ras");
        EXPECT_EQ(form.text(source), "typed.dem");
        form.click(CUSGS1DegDialog::IDC_BROWSE_DESTINATION);
        EXPECT_EQ(form.text(destination), "");
        form.end(IDCANCEL);
    });
    // The source is asked for with an open dialog and the destination with a save dialog.
    EXPECT_EQ(asked, (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(platform::headlessMessageBoxes().shown().empty());
}

// Goes the way the commands do: it reads the description, checks it for faults, then opens the
// grid with the size and corners that the description gives.
TEST_F(DemConversionTest, TheSampleTerrainIsReadyForTheCommands)
{
    std::string error;
    ASSERT_TRUE(writeSampleTerrain(mFolder.str(), &error)) << error;
    const auto terrain = mFolder.path() / "terrain";
    EXPECT_EQ(tool_test::folderNames(terrain),
              (std::vector<std::string>{"sample.TXT", "sample.dem", "sample.ras", "sample.tga"}));
    SSceneryDescription description;
    ASSERT_EQ(readSceneryDescription((terrain / "sample.TXT").string(), description), 1);
    EXPECT_EQ(sceneryDescriptionFault(description, "sample.TXT", true), "");
    EXPECT_EQ(description.imagePath, "terrain\\sample.tga");
    EXPECT_EQ(description.demPath, "terrain\\sample.ras");
    CRasGrid grid;
    EXPECT_TRUE(grid.Open((terrain / "sample.ras").string(), "sample.ras", description.columns, description.rows,
                          description.demSouthWest, description.demNorthEast, error))
            << error;
    EXPECT_EQ(std::filesystem::file_size(terrain / "sample.ras"), 2u * description.columns * description.rows);
    // GDAL reads the DEM as the grid the converter makes of it.
    ASSERT_EQ(convertUSGSDem((terrain / "sample.dem").string(), (terrain / "converted.ras").string()), 1);
    EXPECT_EQ(std::filesystem::file_size(terrain / "converted.ras"), 2u * 61 * 61);
    const auto compared =
            tool_test::run(tool_test::kPython, {kToolsData + "compare_ras.py", "converted.ras", "sample.dem"},
                           terrain.string());
    EXPECT_EQ(compared.out, "same\n") << compared.err;
}

}  // namespace
