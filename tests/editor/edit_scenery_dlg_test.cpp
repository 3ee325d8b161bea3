// The scenery object window below the editor's view: which objects it lists
// and how, and its row commands, each finding its object by name.
#include "editor/dialogs/edit_scenery_dlg.h"
#include "editor/dialogs/object_dialogs.h"
#include "foundation/text/vrk_str.h"
#include "platform/video_window.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "sim/objects/airport_beacon.h"
#include "shell/toolkit/standard_form.h"
#include "golden_image.h"
#include "support/editor_app_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class EditSceneryDlgTest : public test_support::EditAppTest {
protected:
    void TearDown() override
    {
        toolkit::gModalFormIdle = nullptr;
        CEditSceneryDlg::sShowNames = false;
        EditAppTest::TearDown();
    }
    CEditSceneryDlg& Window()
    {
        auto* window = dynamic_cast<CEditSceneryDlg*>(gEditSceneryDlg);
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // A model object of the situation, shown, at a distance north of the
    // camera object.
    CModelObject* Add(const char* name, double north, uint32_t gestalt = 0)
    {
        auto* object = new CModelObject;
        object->SetName(name);
        object->SetPosition(gCameraObject->GetPosition().OffsetBy(SVector(0.0, 0.0, north)));
        object->SetGestalt(kGestaltVisible | gestalt);
        gSituation->AddWorldObject(object);
        return object;
    }
    // The listed names but those of the sample world's own boxes (whether
    // they are in the situation yet depends on how far it has loaded).
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& row : Window().rows(CEditSceneryDlg::IDC_LIST))
            if (row[0] != "box" && row[0] != "boxes") names.push_back(row[0]);
        return names;
    }
    int RowOf(const std::string& name)
    {
        const auto& rows = Window().rows(CEditSceneryDlg::IDC_LIST);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i][0] == name) return static_cast<int>(i);
        return -1;
    }
    // A row chosen with the keys after a click on the list's header (two
    // clicks on one row in a row would read as a double click).
    void ClickRow(const std::string& name)
    {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        const platform::SRect r = Window().controlRect(CEditSceneryDlg::IDC_LIST);
        Window().message(platform::WM_LBUTTONDOWN, 0, r.left + 10, r.top + 2);
        const size_t rows = Window().rows(CEditSceneryDlg::IDC_LIST).size();
        for (size_t i = 0; i < rows; ++i) Window().message(platform::WM_KEYDOWN, 0x26, 0, 0);
        for (int i = 0; i < row; ++i) Window().message(platform::WM_KEYDOWN, 0x28, 0, 0);
    }
    // A double click on a row (the list's header is 15 pixels, a row 13).
    void DoubleClickRow(const std::string& name)
    {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        const platform::SRect r = Window().controlRect(CEditSceneryDlg::IDC_LIST);
        Window().message(platform::WM_LBUTTONDBLCLK, 0, r.left + 10, r.top + 15 + row * 13 + 3);
    }
    void AnswerName(const std::string& name)
    {
        toolkit::gModalFormIdle = [name](toolkit::CStandardForm& form) {
            form.type(CModifySceneryObjectName::IDC_NAME, name);
            form.click(toolkit::IDOK);
            if (!form.ended()) form.end(toolkit::IDCANCEL);
        };
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::headlessMessageBoxes().shown()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(EditSceneryDlgTest, OnlyShownNamedModelObjectsAreListedInNameOrder)
{
    Start();
    mApp->OnIdle(0);
    Add("Zulu", 100.0);
    Add("Alpha", 200.0, kGestaltNameLabel);
    Add("NO-NAME", 300.0);
    Add("Traffic", 400.0, kGestaltTraffic);
    CModelObject* dark = Add("Dark", 500.0);
    dark->ToggleGestalt(kGestaltVisible);
    Window().FillList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Zulu"}));
    EXPECT_TRUE(Boxes().empty());
    const std::vector<std::string> alpha = Window().rows(CEditSceneryDlg::IDC_LIST)[0];
    ASSERT_EQ(alpha.size(), 8u);
    EXPECT_EQ(alpha[7], "N----");
    EXPECT_EQ(Window().rows(CEditSceneryDlg::IDC_LIST)[1][7], "-----");
    const SPosition& at = gCameraObject->GetPosition();
    char globe[16];
    std::snprintf(globe, sizeof globe, "%03d,%03d", CGlobe::GlobeTileX(at), CGlobe::GlobeTileZ(at));
    EXPECT_EQ(alpha[4], globe);
    struct Case {
        int32_t level;
        const char* text;
    };
    for (const Case& c : {Case{0, "None"}, Case{1, "Sparse"}, Case{2, "???"}, Case{3, "Normal"}, Case{5, "Complex"},
                          Case{6, "???"}})
        EXPECT_STREQ(CEditSceneryDlg::DetailText(c.level), c.text);

    // An object without a name is told, not listed.
    Add("", 600.0);
    Window().FillList();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"There is an item in the list with no name, this is odd."});
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(EditSceneryDlgTest, RowCommandsActOnTheFirstOfTwinsAndADoubleClickOnTheLast)
{
    Start();
    mApp->OnIdle(0);
    CModelObject* first = Add("Twin", 100.0);
    CModelObject* second = Add("Twin", 900.0);
    Window().FillList();
    ClickRow("Twin");
    EXPECT_TRUE(Window().enabled(CEditSceneryDlg::IDC_RENAME));
    EXPECT_FALSE(Window().enabled(CEditSceneryDlg::IDC_DROP));

    // See Name on the first.
    Window().click(CEditSceneryDlg::IDC_SEE_NAME);
    EXPECT_TRUE(first->TestGestalt(kGestaltNameLabel));
    EXPECT_FALSE(second->TestGestalt(kGestaltNameLabel));

    // A double click carries the last, and the camera jumps to it.
    DoubleClickRow("Twin");
    EXPECT_EQ(gMoveObject, second);
    EXPECT_NEAR(gCameraObject->GetPosition().DistanceTo(second->GetPosition()), 0.0, 0.01);
    EXPECT_TRUE(Window().enabled(CEditSceneryDlg::IDC_DROP));

    // The moved object's row gives up its selection: drop it first.
    Window().click(CEditSceneryDlg::IDC_DROP);
    EXPECT_EQ(gMoveObject, nullptr);
    // Rename: the first, and its half tile's file holds the new name.
    Window().FillList();
    ClickRow("Twin");
    AnswerName("Single");
    Window().click(CEditSceneryDlg::IDC_RENAME);
    EXPECT_STREQ(first->GetName().getText(), "Single");
    EXPECT_STREQ(second->GetName().getText(), "Twin");
    EXPECT_EQ(RowOf("Single") >= 0, true);

    // Detail: "None" keeps the level; "Complex" is 5.
    ClickRow("Single");
    const int32_t level = first->GetDetailLevel();
    toolkit::gModalFormIdle = [](toolkit::CStandardForm& form) {
        form.choose(CDetailLevelDlg::IDC_LEVEL, 0);
        form.click(toolkit::IDOK);
    };
    Window().click(CEditSceneryDlg::IDC_DETAIL);
    EXPECT_EQ(first->GetDetailLevel(), level);
    ClickRow("Single");
    toolkit::gModalFormIdle = [](toolkit::CStandardForm& form) {
        form.choose(CDetailLevelDlg::IDC_LEVEL, 3);
        form.click(toolkit::IDOK);
    };
    Window().click(CEditSceneryDlg::IDC_DETAIL);
    EXPECT_EQ(first->GetDetailLevel(), 5);
    EXPECT_EQ(Window().rows(CEditSceneryDlg::IDC_LIST)[static_cast<size_t>(RowOf("Single"))][6], "Complex");

    // Delete of a row that is not the moved object takes the first of its name.
    ClickRow("Single");
    Window().click(CEditSceneryDlg::IDC_DELETE);
    EXPECT_EQ(RowOf("Single"), -1);
    EXPECT_EQ(RowOf("Twin"), 0);
}

TEST_F(EditSceneryDlgTest, ACopyFromTheListIsCarriedAndWrittenWithTheNextSave)
{
    Start();
    mApp->OnIdle(0);
    mApp->PlaceStaticModel("models\\sample.bin", "Original");
    CWorldObject* original = gMoveObject;
    mApp->OnCommand(40074);
    Window().FillList();
    ClickRow("Original");
    AnswerName("Copied");
    Window().click(CEditSceneryDlg::IDC_COPY);
    CWorldObject* copy = gMoveObject;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->GetSceneryFileIndex(), 0);
    EXPECT_TRUE(copy->TestGestalt(kGestaltScenery));
    EXPECT_TRUE(copy->TestGestalt(kGestaltVisible));
    EXPECT_GE(RowOf("Copied"), 0);
    // Dropped where it stands, then the half tile is saved.
    mApp->OnIdle(0);
    mApp->OnCommand(40074);
    const SPosition at = copy->GetPosition();
    ASSERT_TRUE(gSceneryManager->SaveArea(CGlobe::GetHalfTileX(at), CGlobe::GetHalfTileZ(at)));
    const VRKStr file = CSceneryManager::AreaFileName(CGlobe::GetHalfTileX(at), CGlobe::GetHalfTileZ(at));
    std::ifstream in(platform::resolvePath(file.getText()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Copied"), std::string::npos) << text.str();
}

TEST_F(EditSceneryDlgTest, WithoutASelectionTheRowCommandsFindNothingAndTheNamesSettingLasts)
{
    Start();
    mApp->OnIdle(0);
    Window().FillList();
    const int before = gSituation->GetWorldObjects().count();
    Window().click(CEditSceneryDlg::IDC_DELETE);
    EXPECT_EQ(gSituation->GetWorldObjects().count(), before);
    EXPECT_TRUE(Boxes().empty());
    Window().click(CEditSceneryDlg::IDC_NAMES);
    EXPECT_TRUE(CEditSceneryDlg::sShowNames);
    CEditSceneryDlg another;
    another.click(CEditSceneryDlg::IDC_NAMES);
    EXPECT_FALSE(CEditSceneryDlg::sShowNames);
}

}  // namespace

namespace {

// The first airport beacon of the situation with that name.
CAirportBeacon* BeaconNamed(const char* name)
{
    CWorldObjectIter walk(gSituation->GetWorldObjects());
    while (CWorldObject* object = walk.next()) {
        auto* beacon = dynamic_cast<CAirportBeacon*>(object);
        if (beacon && std::string(beacon->GetName().getText()) == name) return beacon;
    }
    return nullptr;
}

TEST_F(EditSceneryDlgTest, EditBeaconShowsTheBeaconsRateAndColourAndOkKeepsTheChangeThroughSaveAndRestart)
{
    Start();
    mApp->OnIdle(0);
    // Place Custom Model: an airport beacon.
    Answer({[](toolkit::CStandardForm& form) {
        form.choose(CAddSceneryDlg::IDC_OBJECT_TYPE, 0);
        form.click(toolkit::IDOK);
    }});
    mApp->OnCommand(40072);
    auto* beacon = dynamic_cast<CAirportBeacon*>(gMoveObject);
    ASSERT_NE(beacon, nullptr);
    mApp->OnIdle(0);
    beacon->SetTurnRate(6554);
    beacon->SetLensSequence(6);

    // The dialog opens with the beacon's rate and the colour it takes from
    // the nearest airport; Cancel changes nothing.
    std::string shownRate;
    int shownColour = -2;
    int32_t colourTaken = -1;
    const auto look = [&](toolkit::CStandardForm& form) {
        EXPECT_EQ(form.caption(), "Edit Beacon");
        shownRate = form.text(CEditBeaconDlg::IDC_ROTATE_RATE);
        shownColour = form.selection(CEditBeaconDlg::IDC_COLOUR);
        colourTaken = beacon->GetLensSequence();
    };
    Answer({[&](toolkit::CStandardForm& form) {
        look(form);
        form.type(CEditBeaconDlg::IDC_ROTATE_RATE, "1");
        form.click(toolkit::IDCANCEL);
    }});
    Window().click(CEditSceneryDlg::IDC_EDIT);
    EXPECT_EQ(shownRate, "6554");
    EXPECT_EQ(shownColour, colourTaken);
    EXPECT_EQ(beacon->GetTurnRate(), 6554);

    // OK writes the rate and the colour chosen back.
    Answer({[&](toolkit::CStandardForm& form) {
        look(form);
        form.type(CEditBeaconDlg::IDC_ROTATE_RATE, "8000");
        form.choose(CEditBeaconDlg::IDC_COLOUR, 3);
        form.click(toolkit::IDOK);
    }});
    Window().click(CEditSceneryDlg::IDC_EDIT);
    EXPECT_EQ(shownRate, "6554");
    EXPECT_EQ(beacon->GetTurnRate(), 8000);
    EXPECT_EQ(beacon->GetLensSequence(), 3);

    // Dropped and saved, the beacon comes back so after a restart.
    mApp->OnCommand(40074);
    const SPosition at = beacon->GetPosition();
    mApp->OnCommand(40039);
    mApp->ExitInstance();
    mApp.reset();
    Start();
    gCameraObject->SetPosition(at);
    mApp->OnIdle(0);
    mApp->OnIdle(0);
    CAirportBeacon* again = BeaconNamed("Beacon");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTurnRate(), 8000);
    EXPECT_EQ(again->GetLensSequence(), 3);
    EXPECT_LT(again->GetPosition().DistanceTo(at), 1.0);
}

}  // namespace

namespace {

// The window's picture above its list, as the editor paints it (the rows
// below depend on how far the sample's scenery has loaded).
golden::SImage ButtonsOf(const toolkit::CStandardForm& window)
{
    const platform::SRect list = window.controlRect(CEditSceneryDlg::IDC_LIST);
    const platform::SRect bounds = window.bounds();
    platform::FrameMemory frame;
    EXPECT_TRUE(frame.create(bounds.right, bounds.bottom, 32));
    frame.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
    toolkit::CPainter painter(frame);
    window.paint(painter);
    golden::SImage image;
    image.width = bounds.width();
    image.height = list.top - bounds.top;
    for (int y = bounds.top; y < list.top; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, frame.pixels() + y * frame.pitch() + x * 4, 4);
            image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
            image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
            image.rgb.push_back(static_cast<uint8_t>(pixel));
        }
    return image;
}

// How many pixels of a colour a control's place holds in the picture.
int CountInControl(const toolkit::CStandardForm& window, const golden::SImage& image, int id, uint32_t colour)
{
    const platform::SRect r = window.controlRect(id);
    const platform::SRect bounds = window.bounds();
    int count = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x) {
            const size_t at = 3 * static_cast<size_t>((y - bounds.top) * image.width + (x - bounds.left));
            const uint32_t pixel = (uint32_t{image.rgb[at]} << 16) | (uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2];
            if (pixel == colour) ++count;
        }
    return count;
}

TEST_F(EditSceneryDlgTest, WithNothingSelectedTheButtonsThatWouldDoNothingAreGreyed)
{
    Start();
    mApp->OnIdle(0);
    dropObjectToMove();
    Window().FillList();
    Window().Refresh();
    const golden::SImage image = ButtonsOf(Window());
    struct Case {
        int id;
        bool enabled;
    };
    const Case cases[] = {{CEditSceneryDlg::IDC_ADD, true},        {CEditSceneryDlg::IDC_EDIT, true},
                          {CEditSceneryDlg::IDC_NAMES, true},      {CEditSceneryDlg::IDC_DROP, false},
                          {CEditSceneryDlg::IDC_JUMP, false},      {CEditSceneryDlg::IDC_GROUND, false},
                          {CEditSceneryDlg::IDC_RE_ORIENT, false}, {CEditSceneryDlg::IDC_RENAME, false},
                          {CEditSceneryDlg::IDC_COPY, false},      {CEditSceneryDlg::IDC_DELETE, false},
                          {CEditSceneryDlg::IDC_DETAIL, false},    {CEditSceneryDlg::IDC_SEE_NAME, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Window().enabled(c.id), c.enabled);
        // An enabled button's text is black; a disabled one's grey, with no
        // black in it.
        const int black = CountInControl(Window(), image, c.id, toolkit::kTextColour);
        const int grey = CountInControl(Window(), image, c.id, toolkit::kGreyColour);
        if (c.enabled) {
            EXPECT_GT(black, 0);
        } else {
            EXPECT_EQ(black, 0);
            EXPECT_GT(grey, 0);
        }
    }
    EXPECT_EQ(golden::compareWithGolden("scenery_object_options_none_selected", image, 0, 0, "editor"), "");
}

}  // namespace
