#include "foundation/fault_translation.h"

#include "foundation/vrk_exception.h"
#include "platform/message_box.h"
#include "platform/structured_exception.h"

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
    platform::setMessageBoxBackend(nullptr);
}

#if defined(__x86_64__) || defined(__i386__)
// The processor's own division, out of reach of the sanitizer's check.
__attribute__((noinline)) int divideByZero(int numerator, int divisor)
{
    int quotient = numerator;
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
    return quotient;
}
#define ZAV_HAS_DIVIDE_FAULT 1
#endif

__attribute__((noinline)) void writeToBadAddress()
{
    // Not null (the sanitizer checks that), but never mapped.
    volatile int* bad = reinterpret_cast<volatile int*>(uintptr_t{16});
    *bad = 1;
}

}  // namespace

TEST(FaultTranslation, TextsByCode)
{
    struct Case {
        uint32_t code;
        const char* text;
    };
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
        EXPECT_EQ(e.getFile(), nullptr);
        EXPECT_EQ(e.getLine(), -1);
        EXPECT_TRUE(e.isSet());
    }
    // While gException is set, a second fault passes on untranslated and
    // leaves the first error alone.
    EXPECT_NO_THROW(translateFault(platform::kExceptionAccessViolation));
    EXPECT_STREQ(gException.getMessage(), "Integer - Divide By Zero");
    clearGException();
    EXPECT_FALSE(gException.isSet());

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

TEST(FaultTranslationDeathTest, AFaultWhileAnErrorIsRaisedPassesOn)
{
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
