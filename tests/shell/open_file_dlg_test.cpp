// The toolkit's file chooser: the caller's filter pairs, the open mode that
// wants an existing file and the save mode that wants an existing folder and
// asks before it replaces a file, with the path's length limit.
#include "shell/toolkit/open_file_dlg.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolkit::COpenFileDlg;
using Mode = COpenFileDlg::EMode;

// Takes the first column of each row in the order shown, so comparisons check sorting as well as
// filtering.
std::vector<std::string> listed(const COpenFileDlg& dialog)
{
    std::vector<std::string> names;
    for (const auto& row : dialog.rows(COpenFileDlg::IDC_FILES)) names.push_back(row.at(0));
    return names;
}

class OpenFileDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mixed case shows that "*.bin" also finds b.BIN. With the parent entry and the models
        // folder, the four files here make the six rows of an unfiltered list.
        mFolder.write("b.BIN", "b");
        mFolder.write("a.bin", "a");
        mFolder.write("notes.txt", "n");
        mFolder.write("README", "r");
        mFolder.write("models/x.bin", "x");
    }
    // A dialog whose refusals and questions are recorded.
    void record(COpenFileDlg& dialog, bool answer)
    {
        // Both callbacks capture the fixture and write to one list, so the order of refusals and
        // questions is kept, with a prefix telling them apart. The answer given here stands for
        // the user's reply.
        dialog.report = [this](const std::string& text) { mTold.push_back("report: " + text); };
        dialog.confirm = [this, answer](const std::string& text) {
            mTold.push_back("confirm: " + text);
            return answer;
        };
    }

    test_support::TempFolder mFolder;
    std::vector<std::string> mTold;
};

TEST_F(OpenFileDlgTest, TheFilterButtonStepsThroughTheCallersPairsAndListsFoldersFirst)
{
    COpenFileDlg dialog(Mode::kOpen, {{"Model files (*.bin)", "*.bin"}, {"Text (*.txt;*.)", "*.txt;*."}, {"All files (*.*)", "*.*"}},
                        1, mFolder.str());
    struct Case {
        std::string filter;
        std::vector<std::string> names;
    };
    // "*." finds names without a dot, hence README in the text list, and "*.*" finds README too.
    // Folders come first; among files capitals sort before small letters, so README precedes
    // a.bin.
    const std::vector<Case> cases = {
            {"Model files (*.bin)", {"../", "models/", "a.bin", "b.BIN"}},
            {"Text (*.txt;*.)", {"../", "models/", "README", "notes.txt"}},
            {"All files (*.*)", {"../", "models/", "README", "a.bin", "b.BIN", "notes.txt"}},
            {"Model files (*.bin)", {"../", "models/", "a.bin", "b.BIN"}},
    };
    // The index is counted from 1 and wraps: passes 0, 1 and 2 expect 1, 2 and 3, and pass 3
    // expects 1 again. The click that ends a pass selects the filter for the next.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.text(COpenFileDlg::IDC_FILTER), cases[i].filter);
        EXPECT_EQ(dialog.filterIndex(), static_cast<int>(i % 3) + 1);
        EXPECT_EQ(listed(dialog), cases[i].names);
        dialog.click(COpenFileDlg::IDC_FILTER);
    }
}

TEST_F(OpenFileDlgTest, EachModeHasItsCaptionAndButtonAndAFilterIndexOutOfRangeTakesTheFirst)
{
    struct Case {
        Mode mode;
        int index;
        const char* caption;
        const char* button;
        const char* filter;
    };
    const std::vector<toolkit::SFileFilter> two = {{"One", "*.1"}, {"Two", "*.2"}};
    // With two pairs, 3 is past the end and 0 lies before the start, since counting begins at 1;
    // both fall back to "One".
    for (const Case& c : {Case{Mode::kOpen, 2, "Open", "Open", "Two"}, Case{Mode::kSave, 3, "Save As", "Save", "One"},
                          Case{Mode::kSave, 0, "Save As", "Save", "One"}}) {
        COpenFileDlg dialog(c.mode, two, c.index, mFolder.str());
        EXPECT_EQ(dialog.caption(), c.caption);
        EXPECT_EQ(dialog.text(toolkit::IDOK), c.button);
        EXPECT_EQ(dialog.text(COpenFileDlg::IDC_FILTER), c.filter);
    }
    // Without pairs every file is listed.
    COpenFileDlg bare(Mode::kOpen, {}, 1, mFolder.str());
    EXPECT_EQ(bare.text(COpenFileDlg::IDC_FILTER), "All files (*.*)");
    EXPECT_EQ(listed(bare).size(), 6u);
}

TEST_F(OpenFileDlgTest, OpenWantsAnExistingFileAndEntersAFolderTyped)
{
    COpenFileDlg dialog(Mode::kOpen, {{"All files (*.*)", "*.*"}}, 1, mFolder.str());
    record(dialog, true);
    // A typed name is taken relative to the dialog's current folder. A missing file is reported
    // and the dialog stays open for another try.
    dialog.type(COpenFileDlg::IDC_PATH, "missing.bin");
    dialog.click(toolkit::IDOK);
    EXPECT_FALSE(dialog.ended());
    EXPECT_EQ(mTold, std::vector<std::string>{"report: missing.bin\nFile not found.\nPlease verify the correct file name was given."});

    // OK on a folder's name moves into it instead of ending the dialog, so the next name typed is
    // looked up in models.
    dialog.type(COpenFileDlg::IDC_PATH, "models");
    dialog.click(toolkit::IDOK);
    EXPECT_FALSE(dialog.ended());
    EXPECT_EQ(dialog.folder(), mFolder.file("models"));
    EXPECT_EQ(dialog.text(COpenFileDlg::IDC_FOLDER), mFolder.file("models"));
    EXPECT_EQ(listed(dialog), (std::vector<std::string>{"../", "x.bin"}));

    dialog.type(COpenFileDlg::IDC_PATH, "x.bin");
    dialog.click(toolkit::IDOK);
    EXPECT_EQ(dialog.result(), toolkit::IDOK);
    EXPECT_EQ(dialog.path(), mFolder.file("models/x.bin"));
    // Still just the first refusal: neither entering the folder nor opening an existing file
    // reports or asks.
    EXPECT_EQ(mTold.size(), 1u);
}

TEST_F(OpenFileDlgTest, SaveWantsAnExistingFolderAndAsksBeforeReplacingAFile)
{
    struct Case {
        std::string name;
        bool answer;
        bool ends;
        std::vector<std::string> told;
    };
    // The answer matters only where a question is asked: new.bin is accepted although the answer
    // would be no, and the missing folder is refused although it would be yes. Declining to
    // replace a.bin leaves the dialog open.
    const std::vector<Case> cases = {
            {"new.bin", false, true, {}},
            {"a.bin", true, true, {"confirm: a.bin already exists.\nDo you want to replace it?"}},
            {"a.bin", false, false, {"confirm: a.bin already exists.\nDo you want to replace it?"}},
            {"none/new.bin", true, false, {"report: none/new.bin\nThe folder does not exist.\nPlease verify the correct path was given."}},
            {"models/new.bin", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mTold.clear();
        COpenFileDlg dialog(Mode::kSave, {{"Model files (*.bin)", "*.bin"}}, 1, mFolder.str(), c.name);
        record(dialog, c.answer);
        dialog.click(toolkit::IDOK);
        EXPECT_EQ(dialog.ended(), c.ends);
        EXPECT_EQ(mTold, c.told);
        // The path stays empty until the dialog has ended, so a refused name never reaches the
        // caller.
        EXPECT_EQ(dialog.path(), c.ends ? mFolder.file(c.name) : "");
    }
}

TEST_F(OpenFileDlgTest, APathTakesAtMost259Characters)
{
    for (Mode mode : {Mode::kOpen, Mode::kSave}) {
        // The two lengths straddle the limit: one less than kMaxPath is accepted, kMaxPath itself
        // is refused.
        for (size_t length : {COpenFileDlg::kMaxPath - 1, COpenFileDlg::kMaxPath}) {
            SCOPED_TRACE(length);
            // The 1 is the slash between folder and name. For a folder of 20 characters and a
            // length of 259 the name gets 238: 234 letters and ".bin". The arithmetic is unsigned,
            // so the temporary folder's path must be short enough to leave room for the name.
            const size_t nameLength = length - mFolder.str().size() - 1;
            const std::string name = std::string(nameLength - 4, 'n') + ".bin";
            // The file exists in both modes, and a question about replacing it is answered yes, so
            // the length alone decides.
            mFolder.write(name, "");
            COpenFileDlg dialog(mode, {}, 1, mFolder.str(), name);
            record(dialog, true);
            dialog.click(toolkit::IDOK);
            EXPECT_EQ(dialog.ended(), length < COpenFileDlg::kMaxPath);
        }
    }
}

}  // namespace
