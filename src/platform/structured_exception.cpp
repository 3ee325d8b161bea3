#include "platform/structured_exception.h"

#include <csignal>

namespace platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

FaultTranslator gTranslator = nullptr;
struct sigaction gPrevious[NSIG];

void passOn(int signal, bool sent)
{
    sigaction(signal, &gPrevious[signal], nullptr);
    // A fault repeats when its instruction runs again and reaches the
    // previous handler; a sent signal must be sent again.
    if (sent) raise(signal);
}

void onFault(int signal, siginfo_t* info, void*)
{
    const bool sent = info->si_code <= 0;
    if (!sent && gTranslator) gTranslator(faultCodeForSignal(signal, info->si_code));
    passOn(signal, sent);
}

}  // namespace

uint32_t faultCodeForSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV: return kExceptionAccessViolation;
    case SIGBUS: return signalCode == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kExceptionPrivilegedInstruction
                                                                    : kExceptionIllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return kExceptionIntDivideByZero;
        case FPE_INTOVF: return kExceptionIntOverflow;
        case FPE_FLTDIV: return kExceptionFltDivideByZero;
        case FPE_FLTOVF: return kExceptionFltOverflow;
        case FPE_FLTUND: return kExceptionFltUnderflow;
        case FPE_FLTRES: return kExceptionFltInexactResult;
        case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
        default: return kExceptionFltInvalidOperation;
        }
    default: return kExceptionAccessViolation;
    }
}

void installFaultTranslator(FaultTranslator translator)
{
    const bool first = gTranslator == nullptr;
    gTranslator = translator;
    if (!first || !translator) return;
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    // SA_NODEFER: a translator that throws leaves the handler without
    // returning through the kernel, so the signal must not stay blocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals) sigaction(signal, &action, &gPrevious[signal]);
}

}  // namespace platform
