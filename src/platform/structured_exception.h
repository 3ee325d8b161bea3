#pragma once
// Processor faults as the system's structured exceptions: POSIX fault signals
// are mapped to the exception codes the engine's translator knows, and a
// translator installed here is called on the faulting thread, where it may
// throw the engine's exception.
#include <cstdint>

namespace platform {

// The system's exception codes of the faults.
inline constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr uint32_t kExceptionNoMemory = 0xC0000017;
inline constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kExceptionFltDenormalOperand = 0xC000008D;
inline constexpr uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr uint32_t kExceptionFltInexactResult = 0xC000008F;
inline constexpr uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr uint32_t kExceptionFltStackCheck = 0xC0000092;
inline constexpr uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
inline constexpr uint32_t kExceptionDllInitFailed = 0xC0000142;
// Console control-C and control-break.
inline constexpr uint32_t kControlC = 0x40010005;
inline constexpr uint32_t kControlBreak = 0x40010008;

// The exception code of a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL) with
// its siginfo code.
uint32_t faultCodeForSignal(int signal, int signalCode);

// Receives the code of a fault. It may throw; when it returns, the fault
// passes on to the handler that was there before (or ends the process).
using FaultTranslator = void (*)(uint32_t code);

// Installs the translator for the fault signals of the process. Signals sent
// by another process or by raise() are not faults and always pass on.
void installFaultTranslator(FaultTranslator translator);

}  // namespace platform
