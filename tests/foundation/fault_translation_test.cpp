/*
 * Checks the path from a processor fault to a VRK_WinException: a signal maps to a system code,
 * the code to a text, and translateFault throws an exception carrying that text. The set flag of
 * the global gException is shared state that decides whether translateFault throws, so tests reset
 * or report it where an earlier error could interfere. The death tests install the translator and
 * cause real faults in a child process, which keeps the handler and any crash out of the test
 * program.
 */
#include "foundation/errors/fault_translation.h"

#include "foundation/errors/vrk_exception.h"
#include "platform/message_box.h"
#include "platform/structured_exception.h"
#include "support/processor_faults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace {

// Reports gException into a silent recorder, which clears its set flag.
void clearGException()
{
    platform::CHeadlessMessageBoxes boxes;
    boxes.setEcho(false);
    platform::setMessageBoxBackend(&boxes);
    gException.report();
    // The backend is a local object, so it is unregistered before it goes out of scope; otherwise
    // a later message box would go to a destroyed object.
    platform::setMessageBoxBackend(nullptr);
}

#if defined(ZAV_HAS_DIVIDE_FAULT)
using test_support::divideByZero;
#endif
using test_support::writeToBadAddress;

}  // namespace

TEST(FaultTranslation, TextsByCode)
{
    struct Case {
        uint32_t code;
        const char* text;
    };
    // Texts are compared letter for letter. Codes without a text of their own share "Unknown
    // C-Exception", even when they lie next to a known one, as 0xC000008C does beside 0xC000008D.
    const Case cases[] = {
        {0x80000002, "Datatype Misalignment"},   {0xC0000005, "Access Violation"},
        {0xC0000017, "Out of Memory"},           {0xC000001D, "Invalid Instruction"},
        {0xC000008C, "Unknown C-Exception"},     {0xC000008D, "Floating Point Error"},
        {0xC0000090, "Floating Point Error"},    {0xC0000093, "Floating Point Error"},
        {0xC0000094, "Integer - Divide By Zero"}, {0xC0000095, "Integer - Overflow"},
        {0xC0000096, "Priviledged Instruction"}, {0xC00000FD, "Stack Overflow"},
        {0xC0000142, "DLL Initialization Failed"}, {0xC0000006, "Unknown C-Exception"},
        {0x12345678, "Unknown C-Exception"},
    };
    for (const Case& c : cases) EXPECT_STREQ(faultText(c.code), c.text) << std::hex << c.code;
}

TEST(FaultTranslation, FillsGExceptionAndThrows)
{
    // Errors raised and caught by earlier tests leave the flag set.
    gException = VRK_WinException();
    try {
        translateFault(platform::kExceptionIntDivideByZero);
        FAIL() << "a fault must throw";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Integer - Divide By Zero");
        EXPECT_STREQ(e.getUserMessageText(), "Integer - Divide By Zero");
        // A translated fault has no source position, which shows as a null file and line -1, so
        // code that prints the position must cope with both.
        EXPECT_EQ(e.getFile(), nullptr);
        EXPECT_EQ(e.getLine(), -1);
        EXPECT_TRUE(e.isSet());
        // Once thrown, the global record no longer holds the translator off:
        // an error caught and recovered from without a report must not leave
        // later faults untranslated.
        EXPECT_FALSE(gException.isSet());
    }
    // While an error is being raised (gException set, not yet thrown), a
    // fault passes on untranslated and leaves that error alone.
    gException.set("CList::sort - raising", "raising", nullptr, -1);
    EXPECT_NO_THROW(translateFault(platform::kExceptionAccessViolation));
    EXPECT_STREQ(gException.getMessage(), "CList::sort - raising");
    clearGException();
    EXPECT_FALSE(gException.isSet());

    // The flag was cleared just above, so only the code itself can hold the throw back here:
    // control-C and control-break are passed on even when no error is pending.
    EXPECT_NO_THROW(translateFault(platform::kControlC));
    EXPECT_NO_THROW(translateFault(platform::kControlBreak));
    EXPECT_FALSE(gException.isSet());
}

TEST(FaultTranslation, SignalsMapToTheSystemCodes)
{
    struct Case {
        int signal;
        int code;
        uint32_t expected;
    };
    // The signal alone is not enough, since SIGFPE and SIGILL split by their detail code. SIGFPE
    // with FPE_INTDIV gives 0xC0000094, which faultText turns into "Integer - Divide By Zero",
    // while FPE_INTOVF gives 0xC0000095.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGSEGV, SEGV_ACCERR, 0xC0000005},
        {SIGFPE, FPE_INTDIV, 0xC0000094},   {SIGFPE, FPE_INTOVF, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0xC000008E},   {SIGFPE, FPE_FLTINV, 0xC0000090},
        {SIGBUS, BUS_ADRALN, 0x80000002},   {SIGILL, ILL_ILLOPC, 0xC000001D},
        {SIGILL, ILL_PRVOPC, 0xC0000096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::faultCodeForSignal(c.signal, c.code), c.expected) << c.signal << " " << c.code;
}

#if defined(ZAV_HAS_DIVIDE_FAULT)
TEST(FaultTranslationDeathTest, ADivisionByZeroArrivesAsTheEngineException)
{
    // The child reports through its exit code: 0 for the right exception, 1 for one with wrong
    // contents, 2 when the division raised nothing. _exit ends it at once, without running the
    // exit handlers inherited from the test program.
    EXPECT_EXIT(
        {
            platform::installFaultTranslator(translateFault);
            try {
                divideByZero(7, 0);
            } catch (const VRK_WinException& e) {
                const bool ok = std::string(e.getMessage()) == "Integer - Divide By Zero" &&
                                std::string(e.getUserMessageText()) == "Integer - Divide By Zero" &&
                                e.getFile() == nullptr && e.getLine() == -1;
                _exit(ok ? 0 : 1);
            }
            _exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST(FaultTranslationDeathTest, AnAccessViolationArrivesAsTheEngineExceptionAndCanRepeat)
{
    EXPECT_EXIT(
        {
            platform::installFaultTranslator(translateFault);
            for (int round = 0; round < 2; ++round) {
                // The second round shows that the translator survives an exception leaving it. A
                // signal still blocked, or a handler used up by the first fault, would kill the
                // child here instead of reaching the catch.
                try {
                    writeToBadAddress();
                    _exit(2);
                } catch (VRK_WinException& e) {
                    if (std::string(e.getMessage()) != "Access Violation") _exit(1);
                    // Reporting clears the flag, so the next fault translates too.
                    clearGException();
                }
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FaultTranslationDeathTest, AFaultAfterARecoveredErrorIsStillTranslated)
{
    EXPECT_EXIT(
        {
            platform::installFaultTranslator(translateFault);
            try {
                // Unlike the test above, nothing calls clearGException afterwards: the throw alone
                // must release the flag. If it stayed set, the write below would pass on
                // untranslated and kill the child, so the expected exit code 0 would not come.
                VRK_RAISE("DSList::sort - Filter required to sort", gMsgUnexpectedError);
            } catch (const VRK_WinException&) {
                // Recovered from where it happened, never reported.
            }
            try {
                writeToBadAddress();
                _exit(2);
            } catch (const VRK_WinException& e) {
                _exit(std::string(e.getMessage()) == "Access Violation" ? 0 : 1);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FaultTranslationDeathTest, AFaultWhileAnErrorIsRaisedPassesOn)
{
    // EXPECT_DEATH accepts a signal or a nonzero exit code, so both _exit(0) calls stand for
    // failure: the first when the fault arrived as an exception, the second when the write simply
    // returned.
    EXPECT_DEATH(
        {
            platform::installFaultTranslator(translateFault);
            gException.set("raising", "raising", nullptr, -1);
            try {
                writeToBadAddress();
            } catch (...) {
                _exit(0);
            }
            _exit(0);
        },
        "");
}
