// The editor's modal dialogs answered by a script through the toolkit's
// modal idle hook: ranges, remembered values, the couplings between their
// controls and what OK hands back.
#include "editor/dialogs/goto_dialogs.h"
#include "editor/dialogs/object_dialogs.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using toolkit::IDCANCEL;
using toolkit::IDOK;

// Each test here builds a dialog, lets a script play its user while DoModal runs, and then checks
// the dialog's members, its static remembered values or the message boxes recorded on the way. The
// recorder, the idle hook and the statics outlive a dialog, so SetUp empties the first and
// TearDown puts the other two back; that keeps the tests independent of the order they run in.
class EditorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(false);
    }
    void TearDown() override
    {
        // The hook refers to locals of Run or of a test body that are gone by now, so it must not
        // be called by a later dialog.
        toolkit::gModalFormIdle = nullptr;
        // These are the values a fresh program is taken to start with, and tests rely on them: the
        // remembered-values test expects texture size 1 in 3002, and the detail tile test needs
        // data kind 2. A newly remembered static that a test changes needs its own line here.
        CNewSceneryDialog::sTextureSize = 1;
        CCreateDetailTileDlg::sDataKind = 2;
        CCreateDetailTileDlg::sInfoFile.clear();
        CCreateDetailTileDlg::sBlendFile.clear();
        CCreateDetailTileDlg::sTextureSize = 1;
        CCreateDetailTileDlg::sXTiles = 4;
        CCreateDetailTileDlg::sZTiles = 4;
        CCreateNormalTileDlg::sInfoFile.clear();
        CCreateNormalTileDlg::sTextureSize = 1;
    }
    // Runs the dialog with one scripted pass of the user.
    static int Run(CEditorDialog& dialog, const std::function<void(toolkit::CStandardForm&)>& user)
    {
        // The captures are by reference, which works because DoModal below does not return until
        // the form has ended.
        toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) {
            user(form);
            // A refused OK leaves the form open. Ending it with Cancel lets DoModal return and
            // keeps the script to a single pass.
            if (!form.ended()) form.end(IDCANCEL);
        };
        // The result is IDOK when the script's own OK was accepted, and IDCANCEL when the script
        // cancelled, was refused or ended nothing.
        return dialog.DoModal();
    }
};

TEST_F(EditorDialogsTest, EveryRangeRefusesOneValuePastEachEndAndNamesTheField)
{
    using Make = std::function<std::unique_ptr<CEditorDialog>()>;
    // One row is one field: low and high are the ends that must be accepted, below and above the
    // nearest tested values outside them. They are strings because they are typed into the
    // control, and one row needs fractions.
    struct Case {
        const char* dialog;
        Make make;
        int id;
        const char* below;
        const char* low;
        const char* high;
        const char* above;
        const char* message;
    };
    // The factories give each value a new dialog, so neither typed text nor a refusal carries over
    // from the value before.
    auto scenery = [] { return std::make_unique<CNewSceneryDialog>(); };
    auto detail = [] { return std::make_unique<CCreateDetailTileDlg>(); };
    auto stamp = [] { return std::make_unique<CStampMultipleDlg>(); };
    auto world = [] { return std::make_unique<CCreateWorldTilesDlg>(); };
    auto snap = [] { return std::make_unique<CSnapObjectsDialog>(); };
    auto image = [] { return std::make_unique<CCreateSceneryImageDlg>(); };
    auto gotoLatLon = [] { return std::make_unique<CGotoLatLonDialog>(); };
    auto globeTexture = [] { return std::make_unique<CCreateGlobeTileTextureDlg>(); };
    // Control ids are unique within a dialog, not across them: 1037 is From Tile X in 3003 but the
    // latitude degrees in 3007. The messages are compared whole, so "a positive integer" and "an
    // integer" are not interchangeable between rows.
    const Case cases[] = {
            {"3002 X", scenery, 1027, "-1", "0", "255", "256", "Globe X: Please enter a positive integer between 0 and 255."},
            {"3002 Z", scenery, 1029, "-1", "0", "255", "256", "Globe Z: Please enter a positive integer between 0 and 255."},
            {"3003 X tiles", detail, 1034, "1", "2", "4", "5",
             "Number of X Tiles: Please enter a positive integer between 2 and 4."},
            {"3003 Z tiles", detail, 1035, "1", "2", "4", "5",
             "Number of Z Tiles: Please enter a positive integer between 2 and 4."},
            {"3003 from X", detail, 1037, "-1", "0", "63", "64", "From Tile X: Please enter an integer between 0 and 63."},
            {"3003 to Z", detail, 1042, "-1", "0", "63", "64", "To Tile Z: Please enter an integer between 0 and 63."},
            {"3030 from Z", stamp, 1038, "-1", "0", "63", "64", "From Tile Z: Please enter an integer between 0 and 63."},
            {"3032 to X", world, 1040, "-1", "0", "63", "64", "To Tile X: Please enter an integer between 0 and 63."},
            {"3015 X", snap, 1027, "-1", "0", "255", "256", "Globe X: Please enter an integer between 0 and 255."},
            {"3015 Z", snap, 1029, "-1", "0", "255", "256", "Globe Z: Please enter an integer between 0 and 255."},
            {"130 X", image, 1027, "-1", "0", "255", "256", "Globe X: Please enter a positive integer between 0 and 255."},
            {"130 Z", image, 1029, "-1", "0", "255", "256", "Globe Z: Please enter a positive integer between 0 and 255."},
            {"3035 X", globeTexture, 1128, "-1", "0", "255", "256",
             "Globe Tile X: Please enter a positive integer between 0 and 255."},
            {"3035 Z", globeTexture, 1129, "-1", "0", "255", "256",
             "Globe Tile Z: Please enter a positive integer between 0 and 255."},
            {"3007 lat degrees", gotoLatLon, 1037, "-1", "0", "90", "91",
             "Latitude degrees: Please enter a positive integer between 0 and 90."},
            {"3007 lat minutes", gotoLatLon, 1038, "-1", "0", "59", "60",
             "Latitude minutes: Please enter a positive integer between 0 and 59."},
            {"3007 lon degrees", gotoLatLon, 1049, "-1", "0", "180", "181",
             "Longitude degrees: Please enter a positive integer between 0 and 180."},
            {"3007 lon seconds", gotoLatLon, 1053, "-0.5", "0", "59.99999999", "60",
             "Longitude seconds: Please enter a number between 0 and 59.99999999."},
    };
    for (const Case& c : cases) {
        for (const char* value : {c.below, c.low, c.high, c.above}) {
            SCOPED_TRACE(std::string(c.dialog) + " " + value);
            // This compares pointers, not text. It works because value is a copy of one of the
            // row's four pointers; a row whose below or above had the same text as an end could be
            // misjudged, since equal literals may share an address.
            const bool inside = value == c.low || value == c.high;
            // Cleared for each value, so that the count of one box further down belongs to this
            // value alone.
            platform::headlessMessageBoxes().clear();
            std::unique_ptr<CEditorDialog> dialog = c.make();
            bool endedByOk = false;
            Run(*dialog, [&](toolkit::CStandardForm& form) {
                // 3002's tile fields are open in single-tile mode only.
                form.click(CNewSceneryDialog::IDC_SINGLE_TILE);
                // Typing comes after the click because 3002 opens with these fields closed. The
                // click is sent to whatever dialog the row makes, so a dialog added to the table
                // has to tolerate it.
                form.type(c.id, value);
                form.click(IDOK);
                // Read inside the script: once it returns, Run ends a refused form with Cancel,
                // and ended() could no longer tell acceptance from refusal.
                endedByOk = form.ended();
            });
            EXPECT_EQ(endedByOk, inside);
            if (inside) continue;
            EXPECT_EQ(dialog->refusal(), c.message);
            // The count is asserted before the first box is read, because indexing an empty list
            // would be undefined. A failure here leaves the whole test, not just this row.
            ASSERT_EQ(platform::headlessMessageBoxes().shown().size(), 1u);
            EXPECT_EQ(platform::headlessMessageBoxes().shown()[0].text, c.message);
        }
    }
}

TEST_F(EditorDialogsTest, RememberedValuesSurviveAnOkButNotACancelAndWinOverPresets)
{
    {
        CCreateNormalTileDlg dialog;
        // The first dialog stores "area.txt" and size 2 through OK; its scope ends before the next
        // opens, so what is seen later can come from the statics alone.
        EXPECT_EQ(Run(dialog, [](toolkit::CStandardForm& form) {
                      form.type(CCreateNormalTileDlg::IDC_INFO_FILE, "area.txt");
                      form.choose(CCreateNormalTileDlg::IDC_TEXTURE_SIZE, 2);
                      form.click(IDOK);
                  }),
                  IDOK);
    }
    {
        // This one opens on the remembered values and types over the file name. Had Cancel stored
        // it, the third dialog would show "other.txt".
        CCreateNormalTileDlg dialog;
        Run(dialog, [](toolkit::CStandardForm& form) {
            form.type(CCreateNormalTileDlg::IDC_INFO_FILE, "other.txt");
            form.click(IDCANCEL);
        });
    }
    CCreateNormalTileDlg dialog;
    // The caller's preset gives way to what was remembered.
    dialog.textureSize = 0;
    // Preset 0, default 1 and remembered 2 all differ, so a selection of 2 can only be the
    // remembered one. The script presses nothing, and Run closes the form with Cancel.
    Run(dialog, [](toolkit::CStandardForm& form) {
        EXPECT_EQ(form.text(CCreateNormalTileDlg::IDC_INFO_FILE), "area.txt");
        EXPECT_EQ(form.selection(CCreateNormalTileDlg::IDC_TEXTURE_SIZE), 2);
    });
    // 3002 remembers its texture size only.
    CNewSceneryDialog first;
    Run(first, [](toolkit::CStandardForm& form) {
        EXPECT_EQ(form.selection(CNewSceneryDialog::IDC_TEXTURE_SIZE), 1);
        form.choose(CNewSceneryDialog::IDC_TEXTURE_SIZE, 0);
        // Typed and accepted to show that OK does not remember it: the second dialog must open
        // with this field empty while its texture size is the 0 chosen here.
        form.type(CNewSceneryDialog::IDC_INPUT_FILE, "dem.txt");
        form.click(IDOK);
    });
    CNewSceneryDialog second;
    Run(second, [](toolkit::CStandardForm& form) {
        EXPECT_EQ(form.selection(CNewSceneryDialog::IDC_TEXTURE_SIZE), 0);
        EXPECT_EQ(form.text(CNewSceneryDialog::IDC_INPUT_FILE), "");
    });
}

TEST_F(EditorDialogsTest, TheSceneryAreaRadiosAndTexturesCheckOpenTheirControls)
{
    CNewSceneryDialog dialog;
    Run(dialog, [](toolkit::CStandardForm& form) {
        // It opens in all-tiles mode with the tile fields closed.
        EXPECT_TRUE(form.checked(CNewSceneryDialog::IDC_ALL_TILES));
        EXPECT_FALSE(form.checked(CNewSceneryDialog::IDC_SINGLE_TILE));
        for (int id : {1027, 1028, 1029, 1030}) EXPECT_FALSE(form.enabled(id)) << id;
        int low = 0, high = 0;
        // The spin's limits are the same 0 and 255 that the range test enforces on typed text, so
        // stepping cannot reach a value that OK would refuse.
        form.spinRange(CNewSceneryDialog::IDC_SPIN_X, low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 255);
        form.click(CNewSceneryDialog::IDC_SINGLE_TILE);
        EXPECT_FALSE(form.checked(CNewSceneryDialog::IDC_ALL_TILES));
        for (int id : {1027, 1028, 1029, 1030}) EXPECT_TRUE(form.enabled(id)) << id;
        EXPECT_TRUE(form.enabled(CNewSceneryDialog::IDC_TEXTURE_SIZE));
        // The check starts on, so the first click closes the size list and the second opens it
        // again, leaving the check as it was before OK.
        form.click(CNewSceneryDialog::IDC_TEXTURES);
        EXPECT_FALSE(form.enabled(CNewSceneryDialog::IDC_TEXTURE_SIZE));
        form.click(CNewSceneryDialog::IDC_TEXTURES);
        EXPECT_TRUE(form.enabled(CNewSceneryDialog::IDC_TEXTURE_SIZE));
        form.click(IDOK);
    });
    // Both members are tested because the two radios are handed back separately and must stay
    // opposites.
    EXPECT_EQ(dialog.singleTile, 1);
    EXPECT_EQ(dialog.allTiles, 0);
}

TEST_F(EditorDialogsTest, TextureDetailTilesAlwaysTakeTheElevationPoints)
{
    CCreateDetailTileDlg dialog;
    Run(dialog, [](toolkit::CStandardForm& form) {
        // Data kind 2 shows no choice.
        EXPECT_EQ(form.selection(CCreateDetailTileDlg::IDC_DATA_KIND), -1);
        EXPECT_FALSE(form.checked(CCreateDetailTileDlg::IDC_ELEVATION_POINTS));
        // Choosing kind 1 ticks the elevation points by itself. The click after it tries to take
        // the tick away again, yet the dialog must still hand back 1.
        form.choose(CCreateDetailTileDlg::IDC_DATA_KIND, 1);
        EXPECT_TRUE(form.checked(CCreateDetailTileDlg::IDC_ELEVATION_POINTS));
        form.click(CCreateDetailTileDlg::IDC_ELEVATION_POINTS);
        form.type(CCreateDetailTileDlg::IDC_X_TILES, "3");
        form.click(IDOK);
    });
    EXPECT_EQ(dialog.dataKind, 1);
    EXPECT_EQ(dialog.elevationPoints, 1);
    // OK also writes the statics. The 3 lies inside the accepted 2 to 4 and differs from the
    // default 4, so the store is visible.
    EXPECT_EQ(CCreateDetailTileDlg::sXTiles, 3u);
    EXPECT_EQ(CCreateDetailTileDlg::sDataKind, 1);
}

TEST_F(EditorDialogsTest, TheLatLonGroupsShowOnePositionAndRefuseThePastThePoles)
{
    CGotoLatLonDialog dialog;
    // The position is set before DoModal so that the form opens on it: 37 degrees 37 minutes 8.04
    // seconds is 133200 + 2220 + 8.04 = 135428.04 seconds.
    dialog.latDegrees = 37;
    dialog.latMinutes = 37;
    dialog.latSeconds = 8.04;
    dialog.northSouth = 0;
    Run(dialog, [](toolkit::CStandardForm& form) {
        EXPECT_TRUE(form.checked(CGotoLatLonDialog::IDC_DEGREES));
        EXPECT_FALSE(form.enabled(CGotoLatLonDialog::IDC_LAT_ALL_SECONDS));
        form.click(CGotoLatLonDialog::IDC_SECONDS);
        // The comparison is exact, so the field's text must carry enough digits to read back as
        // the same double.
        EXPECT_EQ(std::stod(form.text(CGotoLatLonDialog::IDC_LAT_ALL_SECONDS)), 37 * 3600 + 37 * 60 + 8.04);
        EXPECT_FALSE(form.enabled(CGotoLatLonDialog::IDC_LAT_DEGREES));
        // Going back to degrees splits the new total: 3600.5 seconds is 1 degree, 0 minutes and
        // 0.5 seconds. OK is then pressed in degrees mode, and latAllSeconds must still come out
        // as 3600.5.
        form.type(CGotoLatLonDialog::IDC_LAT_ALL_SECONDS, "3600.5");
        form.click(CGotoLatLonDialog::IDC_DEGREES);
        EXPECT_EQ(form.text(CGotoLatLonDialog::IDC_LAT_DEGREES), "1");
        EXPECT_EQ(form.text(CGotoLatLonDialog::IDC_LAT_MINUTES), "0");
        form.click(IDOK);
    });
    EXPECT_DOUBLE_EQ(dialog.latAllSeconds, 3600.5);
    struct Case {
        const char *degrees, *minutes, *seconds;
        bool accepted;
    };
    // Each part is within its own field's range, so the refusals must come from the combined
    // value: 90 degrees is 324000 seconds and passes, while half a second or a minute more does
    // not.
    for (const Case& c : {Case{"90", "0", "0", true}, Case{"90", "0", "0.5", false}, Case{"90", "1", "0", false}}) {
        SCOPED_TRACE(std::string(c.degrees) + " " + c.minutes + " " + c.seconds);
        CGotoLatLonDialog pole;
        bool accepted = false;
        Run(pole, [&](toolkit::CStandardForm& form) {
            form.type(CGotoLatLonDialog::IDC_LAT_DEGREES, c.degrees);
            form.type(CGotoLatLonDialog::IDC_LAT_MINUTES, c.minutes);
            form.type(CGotoLatLonDialog::IDC_LAT_SECONDS, c.seconds);
            form.click(IDOK);
            accepted = form.ended();
        });
        EXPECT_EQ(accepted, c.accepted);
    }
    CGotoLatLonDialog dateLine;
    // Starts as true so that the expectation below also fails if the script never ran. Longitude
    // is limited the same way as latitude: 180 degrees 1 minute is 648060 seconds, past 648000.
    bool accepted = true;
    Run(dateLine, [&](toolkit::CStandardForm& form) {
        form.type(CGotoLatLonDialog::IDC_LON_DEGREES, "180");
        form.type(CGotoLatLonDialog::IDC_LON_MINUTES, "1");
        form.click(IDOK);
        accepted = form.ended();
    });
    EXPECT_FALSE(accepted);
}

TEST_F(EditorDialogsTest, TheAirportLookupPicksItsIndexByTheIdentifiersLength)
{
    struct Case {
        const char* identifier;
        const char* index;
    };
    // Length 0 searches by name, 3 and 4 each have an index of their own, and the two-letter case
    // has none, given as a null pointer.
    const Case cases[] = {{"", "aprtname"}, {"SF", nullptr}, {"SFO", "aprtfaa"}, {"KSFO", "aprticao"}};
    for (const Case& c : cases) {
        const char* index = CGotoAirportIDDlg::LookupIndex(c.identifier);
        // EXPECT_STREQ accepts null pointers and treats null as equal to null only, which the "SF"
        // row needs.
        EXPECT_STREQ(index, c.index) << c.identifier;
    }
    CGotoAirportIDDlg dialog;
    Run(dialog, [](toolkit::CStandardForm& form) {
        EXPECT_EQ(form.text(CGotoAirportIDDlg::IDC_NAME), "No Airport Found");
        // Four characters at most.
        form.type(CGotoAirportIDDlg::IDC_IDENTIFIER, "KSFOX");
        EXPECT_EQ(form.text(CGotoAirportIDDlg::IDC_IDENTIFIER), "KSFO");
        // No database here: nothing is found.
        form.click(CGotoAirportIDDlg::IDC_LOOKUP);
        EXPECT_EQ(form.text(CGotoAirportIDDlg::IDC_NAME), "No Airport Found");
    });
}

TEST_F(EditorDialogsTest, AntennaSpinsApplyAtOnceAndCancelKeepsThem)
{
    double height = 120.7, angle = 30.0, feet = 40.0;
    std::vector<double> heights;
    SAntennaAccess antenna;
    antenna.height = [&] { return height; };
    antenna.topAngle = [&] { return angle; };
    antenna.feetPerSegment = [&] { return feet; };
    // The assignment inside the call changes the height and records it, so the number of writes
    // can be checked as well as the last value.
    antenna.setHeight = [&](double value) { heights.push_back(height = value); };
    antenna.setTopAngle = [&](double value) { angle = value; };
    antenna.setFeetPerSegment = [&](double value) { feet = value; };
    CEditAntennaDlg dialog(antenna);
    int idlePasses = 0;
    // The hook is set directly because DoModal is given an idle callback here, which Run does not
    // pass. It cancels in its first pass, so it needs no fallback to end the form.
    toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) {
        // 120.7 is shown cut to 120, not rounded to 121.
        EXPECT_EQ(form.text(CEditAntennaDlg::IDC_HEIGHT), "120");
        EXPECT_EQ(form.text(CEditAntennaDlg::IDC_TOP_ANGLE), "30.00");
        int low = 0, high = 0;
        form.spinRange(CEditAntennaDlg::IDC_HEIGHT_SPIN, low, high);
        EXPECT_EQ(high, 2000);
        // One step up starts from the shown 120 and gives 121.0; stepping the stored height would
        // give 121.7.
        form.spin(CEditAntennaDlg::IDC_HEIGHT_SPIN, 1);
        form.click(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal([&] { ++idlePasses; }), IDCANCEL);
    // Exactly one write means that neither opening the dialog nor Cancel touched the height, so
    // Cancel does not put 120.7 back.
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_DOUBLE_EQ(height, 121.0);
    EXPECT_GE(idlePasses, 1);
}

TEST_F(EditorDialogsTest, TheBeaconTakesItsColourFirstAndGetsTheChoiceOnOk)
{
    int colour = 3, rate = 12;
    bool asked = false;
    SBeaconAccess beacon;
    // The colour changes from 3 to 2 here. The form's selection of 2 therefore proves that the
    // dialog calls this before it reads the colour.
    beacon.takeColourFromNearestAirport = [&] {
        asked = true;
        colour = 2;
    };
    beacon.colour = [&] { return colour; };
    beacon.rotateRate = [&] { return rate; };
    // Colour and rate arrive together in one call. The script picks 7 and 20, which differ from
    // what the form opened with, so the final checks show that both were passed on.
    beacon.apply = [&](int32_t newColour, int32_t newRate) {
        colour = newColour;
        rate = newRate;
        return true;
    };
    CEditBeaconDlg dialog(beacon);
    Run(dialog, [](toolkit::CStandardForm& form) {
        EXPECT_EQ(form.selection(CEditBeaconDlg::IDC_COLOUR), 2);
        EXPECT_EQ(form.text(CEditBeaconDlg::IDC_ROTATE_RATE), "12");
        form.choose(CEditBeaconDlg::IDC_COLOUR, 7);
        form.type(CEditBeaconDlg::IDC_ROTATE_RATE, "20");
        form.click(IDOK);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(colour, 7);
    EXPECT_EQ(rate, 20);
}

}  // namespace
