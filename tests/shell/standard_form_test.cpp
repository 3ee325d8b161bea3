// The standard controls of the shell's toolkit: spin buttons, radio groups,
// drop-down lists, edit limits and disabled controls, driven by control id
// and by the mouse.
#include "shell/toolkit/standard_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolkit::CStandardForm;

// A small form with one group of controls for each test, which records the spin and selection
// notices it receives. Edit 10 takes at most four characters. Radios 20 and 21 share group 1,
// while 22 is alone in group 2.
class SpyForm : public CStandardForm {
public:
    SpyForm() : CStandardForm("Spy", 200, 100)
    {
        addEdit(10, 5, 5, 50, 17, 4);
        // Spin 11 counts the number in edit 10, its buddy; spin 12 has 0 there and no buddy, so it
        // only reports steps.
        addSpin(11, 10, 51, 5, 61, 17);
        addSpin(12, 0, 70, 5, 80, 17);
        addRadio(20, "A", 1, 5, 30, 60, 40);
        addRadio(21, "B", 1, 5, 42, 60, 52);
        addRadio(22, "C", 2, 70, 30, 120, 40);
        addCombo(30, {"One", "Two", "Three"}, 100, 5, 190, 17);
        addButton(toolkit::IDOK, "OK", true, 140, 80, 190, 94);
    }
    std::vector<std::pair<int, int>> spins;
    std::vector<int> selChanges;

protected:
    void onSpin(int id, int step) override { spins.emplace_back(id, step); }
    void onSelChange(int id) override { selChanges.push_back(id); }
};

// The step is reported even when the number cannot move: at 255 in the range 0 to 255, the upper
// arrow leaves the text alone and still reports 1.
TEST(StandardForm, SpinsCountTheirBuddyWithinTheirRangeAndReportTheirStep)
{
    SpyForm form;
    struct Case {
        int lower, upper;
        const char* start;
        int direction;
        const char* shown;
        int step;
    };
    // The default range runs from 100 down to 0: its upper arrow steps -1.
    const Case cases[] = {{100, 0, "50", 1, "49", -1}, {100, 0, "50", -1, "51", 1}, {0, 255, "255", 1, "255", 1},
                          {0, 255, "0", -1, "0", -1},  {0, 255, "7", 1, "8", 1}};
    for (const Case& c : cases) {
        form.setSpinRange(11, c.lower, c.upper);
        form.setText(10, c.start);
        form.spins.clear();
        form.spin(11, c.direction);
        EXPECT_EQ(form.text(10), c.shown);
        ASSERT_EQ(form.spins.size(), 1u);
        EXPECT_EQ(form.spins[0].second, c.step);
    }
    // The mouse on the upper half of a spin is its upper arrow.
    form.spins.clear();
    const platform::SRect r = form.controlRect(12);
    form.message(platform::WM_LBUTTONDOWN, 0, r.left + 2, r.top + 1);
    form.message(platform::WM_LBUTTONDOWN, 0, r.left + 2, r.bottom - 1);
    ASSERT_EQ(form.spins.size(), 2u);
    // Spin 12 still has the default range, so its upper arrow reports -1 and its lower arrow 1.
    EXPECT_EQ(form.spins[0], std::make_pair(12, -1));
    EXPECT_EQ(form.spins[1], std::make_pair(12, 1));
    // A disabled spin does nothing.
    form.enable(12, false);
    form.spin(12, 1);
    EXPECT_EQ(form.spins.size(), 2u);
}

TEST(StandardForm, RadiosClearTheOthersOfTheirGroupOnly)
{
    SpyForm form;
    // Checked first in the other group, to show that the clicks below leave it alone.
    form.setChecked(22, true);
    form.click(20);
    EXPECT_TRUE(form.checked(20));
    form.click(21);
    EXPECT_FALSE(form.checked(20));
    EXPECT_TRUE(form.checked(21));
    EXPECT_TRUE(form.checked(22));
}

TEST(StandardForm, DropDownsChooseAnEntryByMouseKeyOrId)
{
    SpyForm form;
    EXPECT_EQ(form.selection(30), -1);
    const platform::SRect r = form.controlRect(30);
    form.message(platform::WM_LBUTTONDOWN, 0, r.left + 5, r.top + 3);
    // The list drops below the field; the second line is "Two".
    form.message(platform::WM_LBUTTONDOWN, 0, r.left + 5, r.bottom + 13 + 5);
    EXPECT_EQ(form.selection(30), 1);
    form.message(platform::WM_KEYDOWN, 0x28, 0, 0);
    EXPECT_EQ(form.selection(30), 2);
    // Neither call counts as a change: entry 2 is already selected, and 7 is beyond the three
    // entries. The two notices below come from the mouse and the key.
    form.choose(30, 2);
    form.choose(30, 7);
    EXPECT_EQ(form.selection(30), 2);
    EXPECT_EQ(form.selChanges, (std::vector<int>{30, 30}));
    // Past the last index, 2, setSelection clears the selection, whereas choose ignored such an
    // index.
    form.setSelection(30, 3);
    EXPECT_EQ(form.selection(30), -1);
}

TEST(StandardForm, EditFieldsKeepTheirLimitWhetherTypedOrSet)
{
    SpyForm form;
    // The typed characters carry no control id, so the focus decides where they go.
    form.setFocus(10);
    for (char c : std::string("ABCDEF")) form.message(platform::WM_CHAR, static_cast<uintptr_t>(c), 0, 0);
    EXPECT_EQ(form.text(10), "ABCD");
    // type replaces the old text before the limit applies, so "1234" is left and not "ABCD".
    form.type(10, "123456");
    EXPECT_EQ(form.text(10), "1234");
    // A disabled field ignores type altogether and keeps its text.
    form.enable(10, false);
    form.type(10, "9");
    EXPECT_EQ(form.text(10), "1234");
}

}  // namespace
