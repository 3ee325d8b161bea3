// The model browser over the editor's 3-D view, on a models folder of 20
// entries: paging, letters, the thumb, the repeating arrow buttons, Add and
// Cancel, clicked through the situation's mouse handling, and the preview.
#include "editor/browser/model_browser_window.h"
#include "editor/dialogs/object_dialogs.h"
#include "foundation/time/frame_time.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/model_object.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_state.h"
#include "shell/toolkit/standard_form.h"
#include "support/editor_app_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Indexes into gKeyState. A test presses a key by writing 1 there and the window clears it on
// taking it.
constexpr int kScanF = 33;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;

// The tests open the browser with the application's own command and send mouse events through the
// situation, so hit testing and closing are covered too. Frame time and the modal form hook are
// globals, which the fixture puts back after each test.
class ModelBrowserTest : public test_support::EditAppTest {
protected:
    void SetUp() override
    {
        EditAppTest::SetUp();
        mSavedFrameTime = gFrameTime;
    }
    void TearDown() override
    {
        // A hook may hold references to locals of the test body, which are gone by now, so it must
        // not be called during the rest of the teardown.
        toolkit::gModalFormIdle = nullptr;
        gFrameTime = mSavedFrameTime;
        EditAppTest::TearDown();
    }
    // The models folder holds exactly these files, each a copy of the
    // sample's box (or the bytes given).
    static void Models(const std::vector<std::string>& names, const std::string& bytes = {})
    {
        // The sample is read into memory before the folder is emptied, because it is deleted with
        // the rest. A second call in the same test finds no sample and has to pass its own bytes.
        const std::filesystem::path folder = platform::resolvePath("models");
        std::ifstream box(folder / "sample.bin", std::ios::binary);
        std::stringstream model;
        model << box.rdbuf();
        // Windows refuses to delete a file that is still open.
        box.close();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
        // Empty bytes mean the sample's box, so this helper can't be asked for an empty file by
        // passing an empty string.
        for (const std::string& name : names)
            std::ofstream(folder / name, std::ios::binary) << (bytes.empty() ? model.str() : bytes);
    }
    // B00..B09, F00..F04, M00..M04.
    static std::vector<std::string> Twenty()
    {
        std::vector<std::string> names;
        char name[16];
        for (int i = 0; i < 20; ++i) {
            // The number starts again with each letter: 9 gives B09.BIN, 12 gives F02.BIN and 17
            // gives M02.BIN. In name order the F files start at row 10 and the M files at row 15.
            std::snprintf(name, sizeof name, "%c%02d.BIN", i < 10 ? 'B' : i < 15 ? 'F' : 'M', i < 10 ? i : i < 15 ? i - 10 : i - 15);
            names.push_back(name);
        }
        return names;
    }
    CModelBrowserWindow* Open()
    {
        mApp->OnCommand(40079);
        // The result is null when no such window is open, so callers assert it before use. With a
        // browser already open, it is that same window.
        return dynamic_cast<CModelBrowserWindow*>(gSituation->FindWindowByTag(STag(CModelBrowserWindow::kTag)));
    }
    // A press and its first drag at a point of an area, through the
    // situation; the clock moves on a second first, so that no press reads
    // as the second half of a double click.
    void Press(CModelBrowserWindow& window, CModelBrowserWindow::EArea area)
    {
        const CEditorClickArea& a = window.GetArea(area);
        // Areas are relative to the window, so its position is added to reach screen coordinates.
        PressAt(window.GetX() + (a.Left() + a.Right()) / 2, window.GetY() + (a.Top() + a.Bottom()) / 2);
    }
    void PressAt(int32_t x, int32_t y)
    {
        gSituation->SetSituationClock(gSituation->GetSituationClock() + 1000);
        CEventHandler* target = nullptr;
        // An assertion that fails in a helper leaves only the helper: the drag is skipped, but the
        // calling test goes on with its next line.
        ASSERT_EQ(gSituation->OnMouseDown(x, y, 1, target), 1);
        // The frame's mouse work drags a handled press at once.
        Drag(x, y);
    }
    void Drag(int32_t x, int32_t y) { gSituation->OnMouseDrag(x, y, 1); }
    // In these tests the result is 1 when the window stays open and 3 when the release has closed
    // it.
    int Release(int32_t x, int32_t y) { return gSituation->OnMouseUp(x, y, 1); }
    static int32_t CentreX(CModelBrowserWindow& window, CModelBrowserWindow::EArea area)
    {
        // Worked out from the area at the time of the call, which matters for the thumb, as it
        // moves with the list.
        return window.GetX() + (window.GetArea(area).Left() + window.GetArea(area).Right()) / 2;
    }
    static int32_t CentreY(CModelBrowserWindow& window, CModelBrowserWindow::EArea area)
    {
        return window.GetY() + (window.GetArea(area).Top() + window.GetArea(area).Bottom()) / 2;
    }

    int32_t mSavedFrameTime = 0;
};

TEST_F(ModelBrowserTest, PagesLettersAndLineKeysMoveTheSelectionAndOnlyOneWindowOpens)
{
    Start();
    Models(Twenty());
    CModelBrowserWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetCount(), 20);
    EXPECT_EQ(window->GetFile(10), "F00.BIN");
    // The simulation's keys are off while the browser is open.
    ASSERT_NE(gControlEventManager, nullptr);
    // 112 is 16 + 32 + 64, so all three of these groups must be off.
    EXPECT_EQ(gControlEventManager->GetGroupMask() & 112, 0);

    struct Step {
        std::function<void(CModelBrowserWindow&)> act;
        int32_t selected, top;
    };
    // The steps build on each other: each starts from the selection and top row the one before
    // left behind, so they can't be reordered or removed singly.
    const Step steps[] = {
        {[](CModelBrowserWindow& w) { w.PageDown(); }, 16, 1},
        // 16 is not below 20 - 17: nothing moves.
        {[](CModelBrowserWindow& w) { w.PageDown(); }, 16, 1},
        {[](CModelBrowserWindow& w) { w.PageUp(); }, 0, 0},
        {[](CModelBrowserWindow& w) { w.PageUp(); }, 0, 0},
        {[](CModelBrowserWindow& w) { w.SelectPrevious(); }, 0, 0},
        {[](CModelBrowserWindow& w) {
             // The first F file is row 10 and becomes the top row, even though only ten rows are
             // left to show below it.
             gKeyState[kScanF] = 1;
             w.CheckLetterKeys();
         },
         10, 10},
        // A lower-case initial never matches.
        {[](CModelBrowserWindow& w) { w.SelectByInitial('m'); }, 10, 10},
        {[](CModelBrowserWindow& w) { w.SelectByInitial('M'); }, 15, 15},
        {[](CModelBrowserWindow& w) {
             gKeyState[kScanDown] = 1;
             w.CheckLineKeys();
         },
         16, 15},
        {[](CModelBrowserWindow& w) {
             // From row 16 the first three calls reach 19, the last row; the other two change
             // nothing.
             for (int i = 0; i < 5; ++i) w.SelectNext();
         },
         19, 15},
        {[](CModelBrowserWindow& w) {
             gKeyState[kScanPageDown] = 1;
             w.CheckLineKeys();
         },
         19, 15},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act(*window);
        EXPECT_EQ(window->GetSelectedRow(), steps[i].selected) << "step " << i;
        EXPECT_EQ(window->GetTopRow(), steps[i].top) << "step " << i;
    }
    // Every key was taken once.
    EXPECT_EQ(gKeyState[kScanF] + gKeyState[kScanDown] + gKeyState[kScanPageDown], 0);

    // The command given a second time returns the window already open instead of adding another.
    EXPECT_EQ(Open(), window);
    EXPECT_EQ(gSituation->CountWindowsByTag(STag(CModelBrowserWindow::kTag)), 1);
}

TEST_F(ModelBrowserTest, HeldArrowsRepeatEverySixteenthOfASecondAndTheThumbScrolls)
{
    Start();
    Models(Twenty());
    CModelBrowserWindow* window = Open();
    ASSERT_NE(window, nullptr);
    const int32_t x = CentreX(*window, CModelBrowserWindow::kDown);
    const int32_t y = CentreY(*window, CModelBrowserWindow::kDown);
    // The press acts at once; then once a 4096 units of frame time.
    gFrameTime = 1024;
    PressAt(x, y);
    EXPECT_EQ(window->GetSelectedRow(), 1);
    // The press has already moved the selection to row 1. The fourth drag after it brings row 2
    // and the eighth row 3.
    const int expected[] = {1, 1, 1, 2, 2, 2, 2, 3};
    for (int selected : expected) {
        Drag(x, y);
        EXPECT_EQ(window->GetSelectedRow(), selected);
    }
    EXPECT_EQ(Release(x, y), 1);
    ASSERT_EQ(gSituation->FindWindowByTag(STag(CModelBrowserWindow::kTag)), window);

    // The thumb dragged to the bottom shows the last page.
    gFrameTime = CModelBrowserWindow::kRepeatTime;
    // The selection has moved since the window opened, so it is drawn afresh before the thumb's
    // place is read.
    window->Draw();
    PressAt(CentreX(*window, CModelBrowserWindow::kThumb), CentreY(*window, CModelBrowserWindow::kThumb));
    // Far below the window on purpose: the scroll must stop at the last full page, 20 entries less
    // 16 visible rows, which is row 4.
    Drag(CentreX(*window, CModelBrowserWindow::kThumb), window->GetY() + 1000);
    EXPECT_EQ(window->GetTopRow(), 4);
    // Row 3 was selected and would now be above the list, so the selection is carried along to the
    // top row.
    EXPECT_EQ(window->GetSelectedRow(), 4);
    Release(0, 0);

    // A row of the list is chosen by a click.
    const int32_t rowY = window->GetY() + 39 + 2 * window->GetRowHeight() + 1;
    PressAt(window->GetX() + 30, rowY);
    EXPECT_EQ(window->GetSelectedRow(), 6);
    Release(window->GetX() + 30, rowY);
}

TEST_F(ModelBrowserTest, AddPlacesTheSelectedModelAtTheCameraAndCancelCloses)
{
    Start();
    mApp->OnIdle(0);
    Models(Twenty());
    CModelBrowserWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->SelectByInitial('F');
    // Released off the button: nothing happens.
    Press(*window, CModelBrowserWindow::kAdd);
    EXPECT_EQ(Release(CentreX(*window, CModelBrowserWindow::kCancel), CentreY(*window, CModelBrowserWindow::kCancel)), 1);
    ASSERT_EQ(gSituation->FindWindowByTag(STag(CModelBrowserWindow::kTag)), window);
    // Nothing is being moved yet, so the object found after the second press can only come from
    // that press.
    EXPECT_EQ(gMoveObject, nullptr);

    // The name form runs inside the release of the Add button, so its answers have to be in place
    // before that.
    toolkit::gModalFormIdle = [](toolkit::CStandardForm& form) {
        form.type(CModifySceneryObjectName::IDC_NAME, "Fuel");
        form.click(toolkit::IDOK);
    };
    Press(*window, CModelBrowserWindow::kAdd);
    // The release closes the browser, so the old window pointer must not be used from here on;
    // Open fetches a new one below.
    EXPECT_EQ(Release(CentreX(*window, CModelBrowserWindow::kAdd), CentreY(*window, CModelBrowserWindow::kAdd)), 3);
    EXPECT_EQ(gSituation->FindWindowByTag(STag(CModelBrowserWindow::kTag)), nullptr);
    ASSERT_NE(gMoveObject, nullptr);
    auto* placed = asModelObject(gMoveObject);
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->GetName().getText(), "Fuel");
    // Compared with the camera's position, with a tolerance of one unit.
    EXPECT_NEAR(gMoveObject->GetPosition().DistanceTo(gCameraObject->GetPosition()), 0.0, 1.0);
    // The simulation's keys are back.
    EXPECT_NE(gControlEventManager->GetGroupMask() & 112, 0);

    window = Open();
    ASSERT_NE(window, nullptr);
    Press(*window, CModelBrowserWindow::kCancel);
    EXPECT_EQ(Release(CentreX(*window, CModelBrowserWindow::kCancel), CentreY(*window, CModelBrowserWindow::kCancel)), 3);
    EXPECT_EQ(gSituation->FindWindowByTag(STag(CModelBrowserWindow::kTag)), nullptr);
}

TEST_F(ModelBrowserTest, AnEmptyFolderPlacesNothingAndABrokenModelHasNoPreview)
{
    Start();
    Models({});
    CModelBrowserWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCount(), 0);
    EXPECT_EQ(window->GetPreviewModel(), nullptr);
    // The hook counts and cancels any form, so that an unwanted prompt shows up as a failed count
    // and doesn't leave the test waiting.
    int prompts = 0;
    toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) {
        ++prompts;
        form.end(toolkit::IDCANCEL);
    };
    Press(*window, CModelBrowserWindow::kAdd);
    // With nothing to select, Add still closes the window, but it neither asks for a name nor
    // places an object.
    EXPECT_EQ(Release(CentreX(*window, CModelBrowserWindow::kAdd), CentreY(*window, CModelBrowserWindow::kAdd)), 3);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(gMoveObject, nullptr);

    // The bytes are given here because the first call has already deleted the sample. The window
    // is closed too, so the next Open lists the new folder.
    Models({"BROKEN.BIN"}, "not a model");
    window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCount(), 1);
    EXPECT_EQ(window->GetPreviewModel(), nullptr);
    // There is no model to draw; the call only has to return.
    window->DrawPreview();
}

TEST_F(ModelBrowserTest, ThePreviewTurnsAtAnyFrameRateAndDrawsTheModel)
{
    Start();
    Models({"BOX.BIN"});
    CModelBrowserWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetPreviewModel(), nullptr);
    // 1000 frames a second: 66 units of frame time each, 0.12 degrees.
    gFrameTime = 66;
    // The angle belongs to the class and not to a window, so it may not start at zero; only the
    // difference is tested.
    const double before = CModelBrowserWindow::GetPreviewAngle();
    for (int i = 0; i < 100; ++i) window->DrawPreview();
    // At 120 degrees a second, 100 frames of 66 units turn the model by about 12.085 degrees. The
    // turn follows the time passed, not the number of frames.
    EXPECT_NEAR(CModelBrowserWindow::GetPreviewAngle() - before, 100 * 120.0 * 66 / 65535.0, 1e-6);

    // The box is drawn in the middle of the black preview.
    const int32_t cx = window->GetX() + 165 + 130;
    const int32_t cy = window->GetY() + 40 + 100;
    ASSERT_TRUE(hasFrameBuffer());
    // The pixel reader indexes the row table without a check, so the row must exist.
    ASSERT_LT(cy, gFrameBuffer.ySize);
    const int bytes = gFrameBuffer.bitsPerPixel / 8;
    const auto pixel = [&](int32_t x, int32_t y) {
        uint32_t value = 0;
        // Copied bytewise, as a pixel may have fewer than four bytes and needn't be aligned. The
        // value starts at zero so that unused bytes don't disturb the comparison with black.
        std::memcpy(&value, gFrameBuffer.rows[y] + x * bytes, static_cast<size_t>(bytes));
        return value;
    };
    EXPECT_NE(pixel(cx, cy), 0u);
    // The preview's corner stays black.
    EXPECT_EQ(pixel(window->GetX() + 166, window->GetY() + 41), 0u);
}

}  // namespace
