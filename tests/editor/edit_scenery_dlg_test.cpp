// The scenery object window below the editor's view: which objects it lists
// and how, and its row commands, each finding its object by name.
#include "editor/dialogs/edit_scenery_dlg.h"
#include "editor/dialogs/object_dialogs.h"
#include "foundation/text/vrk_str.h"
#include "platform/video_window.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/toolkit/standard_form.h"
#include "support/editor_app_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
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
