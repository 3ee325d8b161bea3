/*
 * Checks how an engine exception is filled, thrown and reported to the user. A raise writes its
 * texts, file and line into the global gException and throws a copy. Reporting shows an error
 * dialog; if that fails a fatal box follows, then a last plain message, and the process ends. The
 * fixture swaps the real message boxes for recording ones and turns a process exit into a C++
 * exception, so a test can look at both. These replacements are process-wide, so they are
 * installed before each fixture test and removed after it.
 */
#include "foundation/errors/vrk_exception.h"

#include "foundation/errors/app_hooks.h"
#include "foundation/errors/error_dialog.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/vrk_str.h"
#include "platform/message_box.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const char* const kUnexpected =
    "An unexpected error has occurred.  The requested action cannot be completed.";

// Thrown by the process-exit interceptor in place of ending the test program.
struct SProcessExit {
    int code;
};

// Fails the first `failures` boxes it is asked to show, then records.
class CFailingBoxes : public platform::CMessageBoxBackend {
public:
    explicit CFailingBoxes(int failures) : mFailures(failures) {}
    platform::MessageBoxAnswer show(platform::SMessageBoxRequest& request) override
    {
        // Counted down before the throw, so with one failure the first box throws and the second
        // is recorded in shown.
        if (mFailures > 0) {
            --mFailures;
            attempts.push_back(request);
            throw std::runtime_error("cannot show");
        }
        shown.push_back(request);
        return platform::MessageBoxAnswer::Ok;
    }
    std::vector<platform::SMessageBoxRequest> attempts;
    std::vector<platform::SMessageBoxRequest> shown;

private:
    int mFailures;
};

class ExceptionReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        mBoxes.setEcho(false);
        platform::setMessageBoxBackend(&mBoxes);
        // The throw stands in for the end of the process: code after the exit call does not run,
        // and the test catches SProcessExit to read the code.
        platform::setProcessExitInterceptor([](int code) { throw SProcessExit{code}; });
        // The flag is static and outlives a dialog, so a test that turned it on would otherwise
        // change the first dialog of the next.
        CErrorDialog::setDetailsShown(false);
    }
    void TearDown() override
    {
        // The backend and the hooks refer to the fixture or to locals of a test body, so none may
        // stay installed for the next test.
        platform::setMessageBoxBackend(nullptr);
        platform::setProcessExitInterceptor(nullptr);
        setWinExceptionReportHook(nullptr);
        setOtherExceptionReportHook(nullptr);
        setUIRedisplayHook(nullptr);
        CErrorDialog::setDetailsShown(false);
    }

    // The detail field with the given label.
    static std::string detail(const platform::SMessageBoxRequest& request, const std::string& label)
    {
        for (const auto& field : request.details)
            if (field.label == label) return field.text;
        // A missing label returns the same empty text as an empty field, so the failure is
        // recorded here; otherwise a test expecting "" would pass.
        ADD_FAILURE() << "no detail " << label;
        return {};
    }

    platform::CHeadlessMessageBoxes mBoxes;
};

}  // namespace

TEST(VRKException, SetCutsMessagesAt1023Characters)
{
    const std::string longText(2000, 'm');
    VRK_WinException e;
    e.set(longText.c_str(), longText.c_str(), "file.cpp", 7);
    EXPECT_EQ(std::string(e.getMessage()), longText.substr(0, 1023));
    EXPECT_EQ(std::string(e.getUserMessageText()), longText.substr(0, 1023));

    const std::string exact(1023, 'x');
    // The longest text that fits uncut. A second set replaces the earlier values: a null user text
    // reads back as "", while a null file stays null.
    e.set(exact.c_str(), nullptr, nullptr, -1);
    EXPECT_EQ(std::string(e.getMessage()), exact);
    EXPECT_STREQ(e.getUserMessageText(), "");
    EXPECT_EQ(e.getFile(), nullptr);
    EXPECT_EQ(e.getLine(), -1);
}

TEST(VRKException, SetUpdateAndCopyCarryAllFields)
{
    // The file is compared by address below, so both sides use this one pointer. An exception
    // keeps the pointer alone, so the text must outlive it, as a string literal does.
    static const char* const kFile = "keg_manager.cpp";
    VRK_WinException e;
    EXPECT_FALSE(e.isSet());
    EXPECT_EQ(e.getLine(), -1);
    e.update("CKegManager::mount - Cannot open", "A file could not be opened for reading.", kFile, 120);
    EXPECT_TRUE(e.isSet());

    VRK_WinException copy(e);
    EXPECT_STREQ(copy.getMessage(), "CKegManager::mount - Cannot open");
    EXPECT_STREQ(copy.getUserMessageText(), "A file could not be opened for reading.");
    EXPECT_EQ(copy.getFile(), kFile);  // the pointer, not a copy of the text
    EXPECT_EQ(copy.getLine(), 120);
    EXPECT_TRUE(copy.isSet());

    VRKStr user;
    copy.getUserMessage(user);
    EXPECT_STREQ(user.getText(), "A file could not be opened for reading.");
}

TEST(VRKException, RaiseFillsGExceptionAndThrowsACopy)
{
    int line = 0;
    try {
        // Names the line right below, so nothing may be put between this statement and the raise.
        line = __LINE__ + 1;
        VRK_RAISE("CTest::run - failed", gMsgInternalError);
    } catch (VRK_WinException& e) {
        // The caught object is a copy: its address differs from gException, which still holds the
        // same message.
        EXPECT_NE(&e, &gException);
        EXPECT_STREQ(e.getMessage(), "CTest::run - failed");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(e.getFile(), "vrk_exception_test.cpp");
        EXPECT_EQ(e.getLine(), line);
        EXPECT_TRUE(e.isSet());
        EXPECT_STREQ(gException.getMessage(), "CTest::run - failed");
    }

    try {
        VRK_RAISE_F(gMsgOutOfMemory, "CTextureCache::load - Bad texture length : %s (%d)", "sky.raw", 5);
    } catch (VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "CTextureCache::load - Bad texture length : sky.raw (5)");
        EXPECT_STREQ(e.getUserMessageText(),
                     "Application memory is running low.  Please quit the application and free some "
                     "memory.");
    }

    // A formatted message longer than the buffer is cut, not overrun.
    const std::string longName(3000, 'n');
    try {
        VRK_RAISE_F(gMsgFileReadError, "open %s", longName.c_str());
    } catch (VRK_WinException& e) {
        // "open " takes 5 of the 1023 characters, so 1018 of the 3000 n's remain.
        EXPECT_EQ(std::string(e.getMessage()), ("open " + longName).substr(0, 1023));
    }
}

TEST(MessageLookup, ReturnsTheTextUnlessTheTableTranslatesIt)
{
    const char* text = "Fatal Error";
    // EXPECT_EQ on char pointers compares addresses: without a translation the caller gets its own
    // pointer back, and null gives null.
    EXPECT_EQ(lookupMessage(text), text);
    EXPECT_EQ(lookupMessage(nullptr), nullptr);

    setMessageTable({{"Fatal Error", "Erreur fatale"}, {"Error", "Erreur"}});
    EXPECT_STREQ(lookupMessage("Fatal Error"), "Erreur fatale");
    EXPECT_STREQ(lookupMessage("Error"), "Erreur");
    const char* other = "error";  // byte-wise: case matters
    EXPECT_EQ(lookupMessage(other), other);
    // The table is global, so it is emptied again; other tests in the program expect the English
    // texts.
    setMessageTable({});
    EXPECT_EQ(lookupMessage(text), text);
}

TEST_F(ExceptionReport, ReportOfAnUnsetExceptionShowsTheUnexpectedErrorDialog)
{
    VRK_WinException e;
    e.report();
    ASSERT_EQ(mBoxes.shown().size(), 1u);
    const platform::SMessageBoxRequest& dialog = mBoxes.shown()[0];
    EXPECT_EQ(dialog.caption, "Error");
    EXPECT_EQ(dialog.text, kUnexpected);
    EXPECT_EQ(dialog.buttons, platform::MessageBoxButtons::Close);
    EXPECT_EQ(dialog.detailsToggle, "Show Details");
    EXPECT_EQ(dialog.detailsTitle, "Debugging information");
    EXPECT_FALSE(dialog.detailsShown);
    EXPECT_EQ(detail(dialog, ""), "");
    EXPECT_EQ(detail(dialog, "File"), "<Unknown>");
    EXPECT_EQ(detail(dialog, "Line"), "");
    EXPECT_EQ(detail(dialog, "ErrorCode"), "");
    EXPECT_FALSE(e.isSet());
}

TEST_F(ExceptionReport, DialogShowsTheRaisedFields)
{
    try {
        VRK_RAISE("CStream::read - Unexpected end", gMsgFileReadError);
    } catch (VRK_WinException& e) {
        EXPECT_TRUE(e.isSet());
        EXPECT_FALSE(gException.isSet()) << "the thrown copy keeps the flag, the record is free again";
        reportWinException(e);
        // Reporting a copy also lets later faults translate again.
        EXPECT_FALSE(e.isSet());
        EXPECT_FALSE(gException.isSet());
    }
    ASSERT_EQ(mBoxes.shown().size(), 1u);
    const platform::SMessageBoxRequest& dialog = mBoxes.shown()[0];
    EXPECT_EQ(dialog.text, "A file could not be opened for reading.");
    EXPECT_EQ(detail(dialog, ""), "CStream::read - Unexpected end");
    EXPECT_EQ(detail(dialog, "File"), "vrk_exception_test.cpp");
    EXPECT_NE(detail(dialog, "Line"), "");
    EXPECT_EQ(std::stoi(detail(dialog, "Line")) > 0, true);
}

TEST_F(ExceptionReport, LineZeroOrLessIsLeftEmpty)
{
    VRK_WinException e;
    // Zero is the edge: the line field stays empty for it just as for the -1 of an unset
    // exception, while the file is still shown.
    e.set("m", "u", "f.cpp", 0);
    e.report();
    ASSERT_EQ(mBoxes.shown().size(), 1u);
    EXPECT_EQ(detail(mBoxes.shown()[0], "Line"), "");
    EXPECT_EQ(detail(mBoxes.shown()[0], "File"), "f.cpp");
}

// The first dialog opens with the details hidden, the scripted answer ends up in CErrorDialog's
// static flag, and the second dialog starts from there.
TEST_F(ExceptionReport, ShowDetailsIsRememberedForTheNextDialog)
{
    mBoxes.scriptDetailsShown(true);  // the user checks "Show Details" in the first
    VRK_WinException first;
    first.report();
    VRK_WinException second;
    second.report();
    ASSERT_EQ(mBoxes.shown().size(), 2u);
    EXPECT_FALSE(mBoxes.shown()[0].detailsShown);
    EXPECT_TRUE(mBoxes.shown()[1].detailsShown);
    EXPECT_TRUE(CErrorDialog::getDetailsShown());
}

TEST_F(ExceptionReport, RedisplaysTheUIBeforeTheDialogWhenAControllerExists)
{
    int redisplays = 0;
    setUIRedisplayHook([&] {
        // Runs inside report(): the list is still empty because the dialog comes after the
        // redisplay. A hook that returns false does not stop the dialog.
        EXPECT_TRUE(mBoxes.shown().empty());
        ++redisplays;
        return false;
    });
    VRK_WinException e;
    e.report();
    EXPECT_EQ(redisplays, 1);
    EXPECT_EQ(mBoxes.shown().size(), 1u);
}

TEST_F(ExceptionReport, AFailingDialogShowsTheFatalBoxAndExitsWithMinusOne)
{
    // One failure uses up the error dialog, so the box recorded in shown is the fatal one.
    CFailingBoxes boxes(1);
    platform::setMessageBoxBackend(&boxes);
    VRK_WinException e;
    e.set("CWorld::load - Bad count", "An internal error has occurred.", "world.cpp", 321);
    try {
        e.report();
        FAIL() << "the fatal path must end the process";
    } catch (const SProcessExit& exit) {
        EXPECT_EQ(exit.code, -1);
        EXPECT_EQ(static_cast<unsigned>(exit.code), 0xFFFFFFFFu);
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    const platform::SMessageBoxRequest& fatal = boxes.shown[0];
    EXPECT_EQ(fatal.caption, "Fatal Error");
    EXPECT_EQ(fatal.text, "CWorld::load - Bad count\rAn internal error has occurred.\rFile=world.cpp   Line=321");
    EXPECT_EQ(fatal.icon, platform::MessageBoxIcon::Stop);
    EXPECT_FALSE(fatal.hasOwner);
}

// The fatal box writes the raw values: an empty file where the dialog puts a substitute, and -1
// where the dialog leaves the line blank. The empty internal message makes the text start with \r.
TEST_F(ExceptionReport, FatalBoxOfAnUnsetExceptionHasNoFile)
{
    CFailingBoxes boxes(1);
    platform::setMessageBoxBackend(&boxes);
    VRK_WinException e;
    EXPECT_THROW(e.report(), SProcessExit);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, std::string("\r") + kUnexpected + "\rFile=   Line=-1");
}

TEST_F(ExceptionReport, WhenTheFatalBoxFailsTooTheLastMessageIsShown)
{
    CFailingBoxes boxes(2);
    platform::setMessageBoxBackend(&boxes);
    VRK_WinException e;
    try {
        e.report();
    } catch (const SProcessExit& exit) {
        EXPECT_EQ(exit.code, -1);
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Fatal Error");
    EXPECT_EQ(boxes.shown[0].text, "An unrecoverable error has occurred!");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageBoxIcon::Stop);

    // Not even that box: the process still ends.
    CFailingBoxes none(3);
    platform::setMessageBoxBackend(&none);
    EXPECT_THROW(e.report(), SProcessExit);
    // The three attempts are the dialog, the detailed fatal box and the last message; each failure
    // leads on to the next, and the last one to the exit.
    EXPECT_EQ(none.attempts.size(), 3u);
}

// A basic exception ends the process with the platform's abort code without showing a box, unlike
// VRK_WinException, which tries a dialog first.
TEST_F(ExceptionReport, BasicExceptionReportEndsTheProgram)
{
    VRK_BasicException e;
    try {
        e.report();
        FAIL();
    } catch (const SProcessExit& exit) {
        EXPECT_EQ(exit.code, platform::kAbortExitCode);
    }
    EXPECT_TRUE(mBoxes.shown().empty());
}

TEST_F(ExceptionReport, OtherKindsAreReportedThroughGException)
{
    struct Case {
        void (*thrower)();
        const char* text;
    };
    const Case cases[] = {
        {[] { throw "a text pointer"; }, "a text pointer"},
        {[] { throw std::string("a string"); }, "a string"},
        {[] { throw VRKStr("an engine string"); }, "an engine string"},
        {[] { throw std::runtime_error("a standard error"); }, "a standard error"},
        {[] { throw 42; }, ""},
    };
    for (const Case& c : cases) {
        mBoxes.clear();
        try {
            c.thrower();
        } catch (...) {
            // Takes no argument and works on the exception being handled, so it must be called
            // inside the handler.
            reportCurrentException();
        }
        ASSERT_EQ(mBoxes.shown().size(), 1u) << c.text;
        EXPECT_EQ(mBoxes.shown()[0].text, kUnexpected);
        // The thrown text becomes the internal message and the user text stays the general one. An
        // int has no text, so its field is empty.
        EXPECT_EQ(detail(mBoxes.shown()[0], ""), c.text);
        EXPECT_EQ(detail(mBoxes.shown()[0], "File"), "<Unknown>");
    }

    // An engine exception reports itself.
    mBoxes.clear();
    try {
        VRK_RAISE("CThing::do - broken", gMsgInternalError);
    } catch (...) {
        reportCurrentException();
    }
    ASSERT_EQ(mBoxes.shown().size(), 1u);
    EXPECT_EQ(mBoxes.shown()[0].text, "An internal error has occurred.");
}

// Installed hooks take the place of the dialog: one gets engine exceptions as objects, the other
// gets the text of other kinds, and no box is shown.
TEST_F(ExceptionReport, TheShellCanReplaceTheReportHooks)
{
    std::string seen;
    setWinExceptionReportHook([&](VRK_WinException& e) { seen = e.getMessage(); });
    setOtherExceptionReportHook([&](const char* text) { seen = std::string("other:") + text; });
    try {
        VRK_RAISE("CThing::do - broken", gMsgInternalError);
    } catch (...) {
        reportCurrentException();
    }
    EXPECT_EQ(seen, "CThing::do - broken");
    try {
        throw "text";
    } catch (...) {
        reportCurrentException();
    }
    EXPECT_EQ(seen, "other:text");
    EXPECT_TRUE(mBoxes.shown().empty());
}
