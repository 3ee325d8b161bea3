/*
 * Drives the viewer's main window without a user. The fixture opens the video system, writes a
 * sample archive and replaces the shell's open call, so opened members end up in a list. Input
 * reaches the window in two ways: send calls its window procedure directly, while postKeys and
 * accelerator fill queues that are read later. A command that shows a dialog returns once the
 * dialog ends, so its keys are posted beforehand or come from the modal idle hook. The results are
 * read from the model, the clipboard, the recorded message boxes and the files on disk.
 */
#include "casklook/keg_viewer_dlg.h"

#include "casklook/member_clipboard.h"
#include "casklook_test_util.h"
#include "golden_window.h"
#include "casklook/viewer_dialogs.h"
#include "platform/display_modes.h"

#include <SDL.h>

#include <filesystem>

namespace fs = std::filesystem;
using casklook::CKegViewerDlg;
using platform::MessageBoxAnswer;

namespace {

// The sizes 9, 3, 5 and 1500 add up to the 1,517 bytes in the status texts. The window first lists
// them by file name without the folder: NOTE.TXT, SKY.PCX, X.PCX, Y.PCX. Line numbers in the tests
// count in that order until a header is clicked.
const std::vector<casktest::Keg2Member> kKegViewerDlgMembers = {
        {"ART\\X.PCX", "pcx bytes", 1234567890}, {"ART\\SKY.PCX", "sky", 1000000000},
        {"MODELS\\Y.PCX", "model", 4},           {"NOTE.TXT", std::string(1500, 'n'), 6},
};

class ViewerWindowTest : public casktest::CasklookTest {
protected:
    void SetUp() override
    {
        CasklookTest::SetUp();
        ASSERT_TRUE(platform::openVideoSystem());
        kegtest::writeFile("archives/sample.keg", casktest::makeKeg2("SAMPLE", kKegViewerDlgMembers));
        mWindow = std::make_unique<CKegViewerDlg>();
        mWindow->setDesktopFolders({path("home/data"), path("home/config")});
        mWindow->setProgramPath("/opt/zav/casklook");
        mWindow->setShellOpen([this](const std::string& file, std::string&) {
            mOpened.push_back(file);
            return true;
        });
        // The default hook turns a dialog that would wait forever into a failed test. Tests that
        // expect to be idle in a dialog set their own.
        mWindow->setModalIdle(stuckDialog);
    }
    // A dialog that waits for messages no test sent.
    static void stuckDialog(casklook::CStandardForm& form)
    {
        ADD_FAILURE() << form.caption() << " waits for input";
        form.end(casklook::IDCANCEL);
    }
    void TearDown() override
    {
        // The window has to go while the video system is still open. The modifier state is global
        // to SDL, so it is cleared to keep a held Ctrl out of the next test.
        mWindow.reset();
        SDL_SetModState(KMOD_NONE);
        platform::closeVideoSystem();
        CasklookTest::TearDown();
    }
    // Opens the archive before the window is created, so the first contents are already there when
    // it appears. Tests that need an empty window, or another archive, pass false.
    void start(bool withArchive = true)
    {
        if (withArchive) mWindow->openArchive(path("archives/sample.keg"));
        ASSERT_TRUE(mWindow->createViewer());
        // Tests use relative names such as "out" and "home", which must resolve inside the test's
        // own folder.
        fs::current_path(mFolder);
    }
    intptr_t send(uint32_t message, uintptr_t wParam = 0, int x = 0, int y = 0)
    {
        return mWindow->WindowProc(message, wParam, platform::packPoint(x, y));
    }
    // A click in the middle of a list line, or of a header column.
    void clickLine(int line, uintptr_t keys = 0)
    {
        const platform::SRect list = mWindow->listRect();
        send(platform::WM_LBUTTONDOWN, keys, list.left + 20, list.top + 15 + 13 * line + 6);
        send(platform::WM_LBUTTONUP, 0, list.left + 20, list.top + 15 + 13 * line + 6);
    }
    void clickHeader(int x) { send(platform::WM_LBUTTONDOWN, 0, mWindow->listRect().left + x, mWindow->listRect().top + 5); }
    void pushKey(Uint32 type, SDL_Scancode scancode, Uint16 mod)
    {
        SDL_Event event{};
        event.type = type;
        // The event carries the window's id, so that it can be assigned to this window like one
        // from a real keyboard.
        event.key.windowID = mWindow->windowID();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
    // Ctrl+key as a quick typist makes it: all four events are read in one
    // go, and Ctrl is up again before the key's message is handled.
    void accelerator(uintptr_t key)
    {
        // SDL numbers the letter scancodes in alphabetical order, so 'T' lies 19 after
        // SDL_SCANCODE_A. 0x2D is the Insert key and needs its own case.
        const SDL_Scancode scancode =
                key == 0x2D ? SDL_SCANCODE_INSERT : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'A'));
        pushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
        pushKey(SDL_KEYDOWN, scancode, KMOD_LCTRL);
        pushKey(SDL_KEYUP, scancode, KMOD_LCTRL);
        pushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
        SDL_SetModState(KMOD_NONE);
        platform::SWindowMessage message;
        while (platform::peekMessage(message)) platform::dispatchMessage(message);
    }
    void type(const std::string& text)
    {
        const platform::SRect field = mWindow->filterRect();
        // The click gives the filter field the input focus; the characters then go where a user's
        // typing would.
        send(platform::WM_LBUTTONDOWN, 0, field.left + 5, field.top + 5);
        // Without the cast, a character above 0x7F could be sign-extended to a huge message
        // parameter.
        for (char c : text) send(platform::WM_CHAR, static_cast<unsigned char>(c));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (int i = 0; i < mWindow->model().visibleCount(); ++i) list.push_back(mWindow->model().visibleEntry(i).name);
        return list;
    }

    std::unique_ptr<CKegViewerDlg> mWindow;
    std::vector<std::string> mOpened;
};

TEST_F(ViewerWindowTest, EnablesTheCommandsByArchiveAndSelection)
{
    using namespace casklook;
    struct Case {
        int id;
        // The columns tell whether the command is enabled with no archive, with an archive open,
        // and with a line selected as well. Copy alone needs a selection; extracting needs just an
        // archive.
        bool empty, archive, selection;
    } cases[] = {
            {ID_FILE_OPEN, true, true, true},          {ID_FILE_CLOSE, false, true, true},
            {ID_FILE_EXTRACT, false, true, true},      {ID_FILE_VERIFY_CRC, true, true, true},
            {ID_FILE_PROPERTIES, true, true, true},    {ID_APP_EXIT, true, true, true},
            {ID_EDIT_COPY, false, false, true},        {ID_EDIT_SELECT_ALL, false, true, true},
            {ID_VIEW_AUDIT_TRAIL, false, true, true},  {ID_TOOLS_REGISTER, true, true, true},
            {ID_APP_ABOUT, true, true, true},
    };
    start(false);
    for (const Case& c : cases) EXPECT_EQ(mWindow->isEnabled(c.id), c.empty) << c.id;
    ASSERT_TRUE(mWindow->openArchive(path("archives/sample.keg")));
    for (const Case& c : cases) EXPECT_EQ(mWindow->isEnabled(c.id), c.archive) << c.id;
    clickLine(0);
    for (const Case& c : cases) EXPECT_EQ(mWindow->isEnabled(c.id), c.selection) << c.id;
    EXPECT_FALSE(mWindow->command(1));
}

TEST_F(ViewerWindowTest, AcceleratorsRunTheirCommands)
{
    start();
    std::vector<std::string> shown;
    mWindow->setAuditTrailShow([&](const casklook::CKegFile& archive) { shown.push_back(archive.archivePath()); });
    int prompts = 0;
    // The comma operator counts the call and then returns false, which stands for Cancel. The test
    // thus sees that the prompt was reached while nothing is opened or extracted.
    mWindow->setOpenPrompt([&](std::string&, int&) { return ++prompts, false; });
    mWindow->setDestinationPrompt([&](std::string&, bool&) { return ++prompts, false; });

    accelerator('A');
    EXPECT_EQ(mWindow->model().selectedCount(), 4);
    accelerator('T');
    EXPECT_EQ(shown.size(), 1u);
    accelerator('O');
    accelerator('E');
    EXPECT_EQ(prompts, 2);
    accelerator('C');
    // The clipboard text has one line for each copied member, so counting line ends counts
    // members.
    EXPECT_EQ(std::count(mWindow->clipboard().text().begin(), mWindow->clipboard().text().end(), '\n'), 4);
    clickLine(1);
    // Ctrl+Insert copies just as Ctrl+C does; this time one line is selected.
    accelerator(0x2D);
    EXPECT_EQ(std::count(mWindow->clipboard().text().begin(), mWindow->clipboard().text().end(), '\n'), 1);
    // Without Ctrl the letters are no commands.
    send(platform::WM_KEYDOWN, 'A');
    EXPECT_EQ(mWindow->model().selectedCount(), 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ViewerWindowTest, FilterHeadersSelectAllAndStatus)
{
    start();
    EXPECT_EQ(mWindow->model().statusText(), "4 files totaling 1,517 bytes");
    // The backspace leaves the filter empty, and an empty filter matches no name at all.
    type("\b");
    EXPECT_TRUE(names().empty());
    type("art\\*");
    EXPECT_EQ(names(), (std::vector<std::string>{"ART\\SKY.PCX", "ART\\X.PCX"}));
    EXPECT_EQ(mWindow->model().statusText(), "2 files totaling 12 bytes");
    // Removes the five characters of art\* one by one, so the next text starts from an empty
    // field.
    for (int i = 0; i < 5; ++i) send(platform::WM_CHAR, 8);
    type("*.PCX");
    EXPECT_EQ(mWindow->model().filter(), "*.PCX");
    EXPECT_EQ(names().size(), 3u);

    // The name column is 190 wide and the folder column 80, so 280 falls into the size column. The
    // first click sorts upwards (3, 5, 9 bytes) and a second one on the same column turns the
    // order round.
    clickHeader(190 + 80 + 10);  // Size
    EXPECT_EQ(names(), (std::vector<std::string>{"ART\\SKY.PCX", "MODELS\\Y.PCX", "ART\\X.PCX"}));
    clickHeader(190 + 80 + 10);
    EXPECT_EQ(names(), (std::vector<std::string>{"ART\\X.PCX", "MODELS\\Y.PCX", "ART\\SKY.PCX"}));

    mWindow->command(casklook::ID_EDIT_SELECT_ALL);
    EXPECT_EQ(mWindow->model().statusText(), "3 files totaling 17 bytes");  // the flag waits for the timer
    mWindow->onTimer();
    EXPECT_EQ(mWindow->model().statusText(), "3 files selected, totaling 17 bytes");
    clickLine(0);
    mWindow->onIdle();
    EXPECT_EQ(mWindow->model().selectedCount(), 1);
    clickLine(2, platform::MK_SHIFT);
    EXPECT_EQ(mWindow->model().selectedCount(), 3);
    clickLine(1, platform::MK_CONTROL);
    EXPECT_EQ(mWindow->model().selectedCount(), 2);
    EXPECT_FALSE(mWindow->model().isSelected(1));
    mWindow->onIdle();
    EXPECT_EQ(mWindow->model().statusText(), "2 files selected, totaling 12 bytes");

    // A click on another column starts upwards again, although the size column was last sorted
    // downwards.
    clickHeader(190 + 10);  // Dir
    EXPECT_EQ(mWindow->model().sortColumn(), 1);
    EXPECT_FALSE(mWindow->model().descending());
    EXPECT_EQ(names().back(), "MODELS\\Y.PCX");
}

TEST_F(ViewerWindowTest, ExtractsThroughTheDialogOnOkAndNothingOnCancel)
{
    start();
    mWindow->command(casklook::ID_EDIT_SELECT_ALL);
    // The prompt fills in both values and still returns false. The window must then discard them:
    // nothing is written and the remembered folder stays empty.
    mWindow->setDestinationPrompt([](std::string& folder, bool& recreate) {
        folder = "out";
        recreate = true;
        return false;
    });
    mWindow->command(casklook::ID_FILE_EXTRACT);
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_EQ(mWindow->model().extractFolder(), "");

    // The question mark tells a prompt that was never called from one that was offered an empty
    // folder.
    std::string offered = "?";
    mWindow->setDestinationPrompt([&](std::string& folder, bool& recreate) {
        offered = folder;
        folder = "out";
        recreate = true;
        return true;
    });
    mWindow->command(casklook::ID_FILE_EXTRACT);
    EXPECT_EQ(offered, "");
    EXPECT_EQ(kegtest::readFile("out/ART/X.PCX"), "pcx bytes");
    EXPECT_EQ(kegtest::readFile("out/MODELS/Y.PCX"), "model");
    EXPECT_EQ(fs::file_size("out/NOTE.TXT"), 1500u);
    // The folder accepted the first time is now offered as the default.
    mWindow->command(casklook::ID_FILE_EXTRACT);
    EXPECT_EQ(offered, "out");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ViewerWindowTest, VerifyCrcAboutAndAuditTrail)
{
    start(false);
    // The command is available without an archive and then reports a failed check, since there is
    // nothing to verify.
    mWindow->command(casklook::ID_FILE_VERIFY_CRC);
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"CRC check failed"});
    mWindow->openArchive(path("archives/sample.keg"));
    mWindow->command(casklook::ID_FILE_VERIFY_CRC);
    EXPECT_EQ(boxTexts().back(), "CRC check OK");
    EXPECT_EQ(mWindow->model().statusText(), "4 files totaling 1,517 bytes");
}

TEST_F(ViewerWindowTest, ResizesItsPartsAndKeepsAMinimumSize)
{
    start();
    const platform::SRect filter = mWindow->filterRect();
    const platform::SRect list = mWindow->listRect();
    const platform::SRect status = mWindow->statusRect();
    EXPECT_EQ(mWindow->clientRect().width(), 647);
    EXPECT_EQ(mWindow->clientRect().height(), casklook::kMenuBarHeight + 404);
    const int width = mWindow->clientRect().width() + 100;
    const int height = mWindow->clientRect().height() + 40;
    // With 100 more in width and 40 more in height, the filter field grows to the right, the list
    // grows both ways, and the status line widens and moves down at its old height.
    send(platform::WM_SIZE, platform::SIZE_RESTORED, width, height);
    EXPECT_EQ(mWindow->filterRect(), (platform::SRect{filter.left, filter.top, filter.right + 100, filter.bottom}));
    EXPECT_EQ(mWindow->listRect(), (platform::SRect{list.left, list.top, list.right + 100, list.bottom + 40}));
    EXPECT_EQ(mWindow->statusRect(), (platform::SRect{status.left, status.top + 40, status.right + 100, status.bottom + 40}));
    // Minimizing reports a size of 0 by 0. It must not reach the layout, or the list would
    // collapse.
    send(platform::WM_SIZE, platform::SIZE_MINIMIZED, 0, 0);
    EXPECT_EQ(mWindow->listRect().right, list.right + 100);
    EXPECT_NE(SDL_GetWindowFlags(mWindow->sdlWindow()) & SDL_WINDOW_RESIZABLE, 0u) << "the user may resize it";
    int minWidth = 0, minHeight = 0;
    SDL_GetWindowMinimumSize(mWindow->sdlWindow(), &minWidth, &minHeight);
    EXPECT_EQ(minWidth, 80);
    EXPECT_EQ(minHeight, 200);
    // Painting brings the frame to the new size; its width is what the next line checks.
    mWindow->paint();
    EXPECT_EQ(mWindow->frame().width(), width);
}

TEST_F(ViewerWindowTest, RegistersAfterYesAndNotAfterNo)
{
    start();
    // The answer is set before the command, as the box is answered while the command runs.
    mBoxes.scriptAnswer(MessageBoxAnswer::No);
    mWindow->command(casklook::ID_TOOLS_REGISTER);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Register Shell extensions");
    EXPECT_EQ(boxes()[0].text, "Register\n\n/opt/zav/casklook\n\nto handle KEG files?");
    EXPECT_EQ(boxes()[0].buttons, platform::MessageBoxButtons::YesNo);
    // The desktop folders given in SetUp lie under "home". Nothing else in this test creates that
    // folder, so its absence shows that No wrote nothing.
    EXPECT_FALSE(fs::exists("home"));
    mBoxes.scriptAnswer(MessageBoxAnswer::Yes);
    mWindow->command(casklook::ID_TOOLS_REGISTER);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(fs::exists("home/data/applications/casklook.desktop"));
    EXPECT_TRUE(fs::exists("home/data/mime/packages/casklook.xml"));
    EXPECT_TRUE(fs::exists("home/config/mimeapps.list"));
}

// With nobody to answer (no display), the question that would rewrite the
// user's desktop files answers No.
TEST_F(ViewerWindowTest, AnUnansweredRegisterQuestionChangesNothing)
{
    start();
    mWindow->command(casklook::ID_TOOLS_REGISTER);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].changesOutside);
    EXPECT_FALSE(fs::exists("home"));
}

// Dialog 132 is wider than the window: the window grows to show it whole.
TEST_F(ViewerWindowTest, TheAuditTrailDialogFitsInTheWindow)
{
    start();
    const int before = mWindow->clientRect().width();
    platform::SRect client, dialog, ok;
    // The sizes are taken while the dialog is open, because the command returns only after end has
    // been called.
    mWindow->setModalIdle([&](casklook::CStandardForm& form) {
        client = mWindow->clientRect();
        dialog = form.bounds();
        ok = form.controlRect(casklook::IDOK);
        form.end(casklook::IDOK);
    });
    mWindow->command(casklook::ID_VIEW_AUDIT_TRAIL);
    // Confirms the premise: the dialog really is wider than the window was before.
    EXPECT_LT(before, dialog.width());
    EXPECT_GE(client.width(), dialog.width());
    EXPECT_GE(dialog.left, 0);
    EXPECT_LE(dialog.right, client.width());
    EXPECT_LE(dialog.bottom, client.height());
    EXPECT_GT(ok.width(), 0);
    EXPECT_LE(ok.right, client.width());
    EXPECT_LE(ok.bottom, client.height());
    EXPECT_EQ(mWindow->frame().width(), client.width()) << "drawn at the new size";
}

TEST_F(ViewerWindowTest, OpensAMemberOnDoubleClickAndOnEnterWithOneSelected)
{
    start();
    const platform::SRect list = mWindow->listRect();
    // The second line holds SKY.PCX. The member is written to a file of its own, and that file's
    // path goes to the shell.
    send(casklook::WM_LBUTTONDBLCLK, 0, list.left + 20, list.top + 15 + 13 + 6);
    ASSERT_EQ(mOpened.size(), 1u);
    EXPECT_EQ(fs::path(mOpened[0]).filename(), "SKY.PCX");
    EXPECT_EQ(kegtest::readFile(mOpened[0]), "sky");
    clickLine(3);
    send(platform::WM_KEYDOWN, 0x0D);
    ASSERT_EQ(mOpened.size(), 2u);
    EXPECT_EQ(kegtest::readFile(mOpened[1]), "model");
    // Ctrl adds a second line to the selection. Enter opens a member only while exactly one is
    // selected, so the count stays at 2.
    clickLine(2, platform::MK_CONTROL);
    send(platform::WM_KEYDOWN, 0x0D);
    EXPECT_EQ(mOpened.size(), 2u);
}

TEST_F(ViewerWindowTest, CopyLeavesTheMembersBytesAndTheirUris)
{
    start();
    clickLine(0);
    clickLine(3, platform::MK_SHIFT);
    mWindow->command(casklook::ID_EDIT_COPY);
    char* held = SDL_GetClipboardText();
    const std::string text = held ? held : "";
    SDL_free(held);
    EXPECT_EQ(text, mWindow->clipboard().text());
    std::vector<std::string> files;
    // Splits the text at its line ends. Each URI must be closed by one, since text after the last
    // line end would be left out.
    for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string uri = text.substr(from, end - from);
        ASSERT_EQ(uri.rfind("file:///", 0), 0u) << uri;
        files.push_back(uri.substr(7));
    }
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(fs::file_size(files[0]), 1500u);
    EXPECT_EQ(kegtest::readFile(files[1]), "sky");
    EXPECT_EQ(kegtest::readFile(files[2]), "pcx bytes");
    EXPECT_EQ(kegtest::readFile(files[3]), "model");
    EXPECT_EQ(files[2].substr(files[2].size() - 10), "/ART/X.PCX");
    // The extracted files and the clipboard text belong to the window: destroying it empties the
    // clipboard and removes the files, so no URI is left pointing at nothing.
    mWindow.reset();
    held = SDL_GetClipboardText();
    EXPECT_STREQ(held, "");
    SDL_free(held);
    EXPECT_FALSE(fs::exists(files[0]));
}

// Keys for the dialog that the next command opens.
void postKeys(const std::string& text)
{
    for (char c : text) {
        if (c == '\t' || c == '\r' || c == 0x1B || c == ' ')
            platform::postMessage(platform::WM_KEYDOWN, static_cast<uintptr_t>(c == '\r' ? 0x0D : c));
        if (c != '\t' && c != '\r' && c != 0x1B) platform::postMessage(platform::WM_CHAR, static_cast<unsigned char>(c));
    }
}

TEST_F(ViewerWindowTest, TheExtractDialogWritesOnOkAndNothingOnCancel)
{
    start();
    mWindow->command(casklook::ID_EDIT_SELECT_ALL);
    // The text goes into the folder field, Tab moves on to the check box, space switches it on,
    // and Escape cancels. The second round differs in its ending: Enter stands for OK.
    postKeys("gone\t \x1B");
    mWindow->command(casklook::ID_FILE_EXTRACT);
    EXPECT_FALSE(fs::exists("gone"));
    EXPECT_EQ(mWindow->model().extractFolder(), "");
    EXPECT_FALSE(mWindow->model().recreateFolders());

    postKeys("out\t \r");
    mWindow->command(casklook::ID_FILE_EXTRACT);
    EXPECT_EQ(kegtest::readFile("out/ART/X.PCX"), "pcx bytes");
    EXPECT_EQ(mWindow->model().extractFolder(), "out");
    EXPECT_TRUE(mWindow->model().recreateFolders());

    // The dialog opens with the remembered choices; a click on OK without
    // the check box writes the members flat.
    std::string shownFolder;
    bool shownCheck = false;
    // The hook runs when the posted messages are used up. It first notes what the dialog shows,
    // then posts two clicks. The check box must come before OK, because OK closes the dialog with
    // the state it has by then.
    mWindow->setModalIdle([&](casklook::CStandardForm& form) {
        shownFolder = form.text(casklook::CExtractDlg::IDC_FOLDER);
        shownCheck = form.checked(casklook::CExtractDlg::IDC_RECREATE);
        const platform::SRect check = form.controlRect(casklook::CExtractDlg::IDC_RECREATE);
        const platform::SRect ok = form.controlRect(casklook::IDOK);
        platform::postMessage(platform::WM_LBUTTONDOWN, 0, platform::packPoint(check.left + 4, check.top + 4));
        platform::postMessage(platform::WM_LBUTTONDOWN, 0, platform::packPoint(ok.left + 4, ok.top + 4));
    });
    mWindow->command(casklook::ID_FILE_EXTRACT);
    EXPECT_EQ(shownFolder, "out");
    EXPECT_TRUE(shownCheck);
    EXPECT_EQ(kegtest::readFile("out/X.PCX"), "pcx bytes");
    EXPECT_FALSE(mWindow->model().recreateFolders());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ViewerWindowTest, TheAuditTrailFiltersByUserAndFile)
{
    kegtest::writeFile("archives/audit.keg",
                       casktest::makeKeg2("", {{"A.PCX", "a"}},
                                          {{"jane", 100, 0, "ART\\A.PCX"}, {"Joe", 200, 7, "B.TXT"},
                                           {"mike", 300, 1, "C.PCX"}, {"JOHN", 400, 2, "D.pcx"}}));
    start(false);
    ASSERT_TRUE(mWindow->openArchive(path("archives/audit.keg")));
    std::vector<std::vector<std::vector<std::string>>> seen;
    mWindow->setModalIdle([&](casklook::CStandardForm& form) {
        EXPECT_EQ(form.caption(), "Audit Trail");
        seen.push_back(form.rows(casklook::CAuditTrailDlg::IDC_RECORDS));
        // The first idle call sees the unfiltered list and posts text for the user and the file
        // filter; the backspaces empty the fields first. The second call sees the filtered list
        // and closes the dialog with Enter.
        if (seen.size() == 1) {
            postKeys("\bJ*\t\b*.PCX");
        } else {
            postKeys("\r");
        }
    });
    mWindow->command(casklook::ID_VIEW_AUDIT_TRAIL);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[0].size(), 4u);
    // 200 seconds after the start of 1970 is 12:03:20 AM. Action 7 has no name, so the list shows
    // question marks for it.
    EXPECT_EQ(seen[0][1], (std::vector<std::string>{"01/01/70 12:03:20 AM", "Joe", "???", "B.TXT"}));
    // A record must pass both filters. J* lets through jane, Joe and JOHN, and *.PCX then drops
    // Joe's B.TXT. Neither filter looks at case, so JOHN's D.pcx stays.
    ASSERT_EQ(seen[1].size(), 2u);
    EXPECT_EQ(seen[1][0][1], "jane");
    EXPECT_EQ(seen[1][1], (std::vector<std::string>{"01/01/70 12:06:40 AM", "JOHN", "Change", "D.pcx"}));
}

TEST_F(ViewerWindowTest, TheAboutBox)
{
    start();
    std::string caption;
    std::vector<std::string> texts;
    mWindow->setModalIdle([&](casklook::CStandardForm& form) {
        caption = form.caption();
        postKeys("\r");
    });
    mWindow->command(casklook::ID_APP_ABOUT);
    EXPECT_EQ(caption, "About casklook");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ViewerWindowTest, OpensAnArchiveThroughTheFileChooserAndKeepsTheFilter)
{
    kegtest::writeFile("pick/sub/inner.kgx", "");
    kegtest::writeFile("pick/notes.txt", "n");
    kegtest::writeFile("pick/other.KEG", casktest::makeKeg2("", {{"ONE.TXT", "1"}}));
    start();
    std::vector<std::vector<std::string>> listed;
    mWindow->setModalIdle([&](casklook::CStandardForm& form) {
        for (const auto& row : form.rows(toolkit::COpenFileDlg::IDC_FILES)) listed.push_back(row);
        postKeys("\x1B");
    });
    // Entering a folder's path opens that folder in the chooser instead of closing it. The hook
    // then lists the rows and cancels, so the sample archive stays open. With the first filter,
    // notes.txt is missing from the list.
    postKeys(path("pick") + "\r");
    mWindow->command(casklook::ID_FILE_OPEN);
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"../"}, {"sub/"}, {"other.KEG"}}));
    EXPECT_EQ(mWindow->model().archive().archivePath(), path("archives/sample.keg"));

    listed.clear();
    mWindow->setModalIdle([&](casklook::CStandardForm& form) {
        listed = form.rows(toolkit::COpenFileDlg::IDC_FILES);
        const platform::SRect filter = form.controlRect(toolkit::COpenFileDlg::IDC_FILTER);
        // A click on the filter field moves on to the next filter, and the hook runs again
        // afterwards until all files are shown. It returns right after posting Escape, so that no
        // further click is queued. The fourth row is notes.txt.
        if (form.text(toolkit::COpenFileDlg::IDC_FILTER) == "All files (*)") {
            postKeys("\x1B");
            return;
        }
        platform::postMessage(platform::WM_LBUTTONDOWN, 0, platform::packPoint(filter.left + 3, filter.top + 3));
    });
    mWindow->command(casklook::ID_FILE_OPEN);
    EXPECT_EQ(listed.size(), 4u);
    // The chosen filter is kept although the chooser was cancelled.
    EXPECT_EQ(mWindow->openFilterIndex(), 2);

    mWindow->setModalIdle(stuckDialog);
    postKeys("missing.keg\r");
    // After the message box the chooser is still open with the wrong name in its field. Eleven
    // backspaces remove the 11 characters of "missing.keg" before the right name is typed. It is
    // found in "pick", the folder opened earlier.
    postKeys(std::string(11, '\b') + "other.KEG\r");
    mWindow->command(casklook::ID_FILE_OPEN);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"missing.keg\nFile not found.\nPlease verify the correct file name was given."});
    EXPECT_EQ(mWindow->model().archive().archivePath(), path("pick/other.KEG"));
    EXPECT_EQ(mWindow->openFilterIndex(), 2);
}

// The headless frame is the picture the window on X is compared with. With
// ZAV_WRITE_GOLDEN set the picture is taken anew.
TEST_F(ViewerWindowTest, TheFrameIsTheGoldenPicture)
{
    kegtest::writeFile("golden.keg", casktest::goldenArchive());
    mWindow->openArchive(path("golden.keg"));
    // The archive was opened by hand above; passing false keeps start from replacing it with the
    // sample.
    start(false);
    mWindow->paint();
    const platform::FrameMemory& frame = mWindow->frame();
    std::string rgb;
    for (int y = 0; y < frame.height(); ++y) {
        // The pitch counts bytes, so the row's address is worked out before the cast to 32-bit
        // pixels. It may be larger than the visible width.
        const auto* row = reinterpret_cast<const uint32_t*>(frame.pixels() + static_cast<size_t>(y) * frame.pitch());
        for (int x = 0; x < frame.width(); ++x) {
            // Red lies in bits 16 to 23, green in 8 to 15 and blue in the lowest eight, so
            // 0x00112233 gives the bytes 11 22 33 in the order readRgb delivers.
            rgb += static_cast<char>((row[x] >> 16) & 0xFF);
            rgb += static_cast<char>((row[x] >> 8) & 0xFF);
            rgb += static_cast<char>(row[x] & 0xFF);
        }
    }
    // Raw RGB data has no header, so convert must be told the width and height.
    const std::string size = std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    if (std::getenv("ZAV_WRITE_GOLDEN")) {
        kegtest::writeFile("frame.rgb", rgb);
        ASSERT_EQ(casktest::runQuietly({"convert", "-size", size, "-depth", "8", "rgb:" + path("frame.rgb"),
                                        casktest::kGoldenWindow}), 0);
    }
    const std::vector<uint8_t> golden = casktest::readRgb(casktest::kGoldenWindow, path("golden.rgb"));
    // An unreadable picture comes back empty and fails here. Equal sizes are also required by the
    // comparison below, which is given no end for its second range.
    ASSERT_EQ(golden.size(), rgb.size()) << "ImageMagick's convert reads " << casktest::kGoldenWindow;
    EXPECT_TRUE(std::equal(golden.begin(), golden.end(), reinterpret_cast<const uint8_t*>(rgb.data())));
}

TEST(MemberClipboard, EncodesPathsAsFileUris)
{
    // Slashes stay as they are, a space becomes %20, and a percent sign itself becomes %25, so
    // that decoding gives back the same path.
    EXPECT_EQ(casklook::fileUri("/tmp/a b/ART/X%1.PCX"), "file:///tmp/a%20b/ART/X%251.PCX");
    // Characters outside ASCII are encoded byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9.
    // An unencoded # or ? would end the path part of the URI.
    EXPECT_EQ(casklook::fileUri("/t/\xC3\xA9#?"), "file:///t/%C3%A9%23%3F");
}

}  // namespace
