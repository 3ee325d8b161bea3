/*
 * Converts a system fault code into a thrown VRK_WinException. translateFault, which
 * installFaultTranslation registers with the platform, filters the code, names it through
 * faultText, fills gException and throws a copy.
 */
#include "foundation/errors/fault_translation.h"

#include "foundation/text/message_lookup.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/structured_exception.h"

const char* faultText(uint32_t code)
{
    using namespace platform;
    const char* text = "Unknown C-Exception";
    // The floating-point codes are consecutive, so one range test covers them all.
    if (code >= kExceptionFltDenormalOperand && code <= kExceptionFltUnderflow)
        text = "Floating Point Error";
    else {
        switch (code) {
        case kExceptionDatatypeMisalignment: text = "Datatype Misalignment"; break;
        case kExceptionAccessViolation: text = "Access Violation"; break;
        case kExceptionNoMemory: text = "Out of Memory"; break;
        case kExceptionIllegalInstruction: text = "Invalid Instruction"; break;
        case kExceptionIntDivideByZero: text = "Integer - Divide By Zero"; break;
        case kExceptionIntOverflow: text = "Integer - Overflow"; break;
        case kExceptionPrivilegedInstruction: text = "Priviledged Instruction"; break;
        case kExceptionStackOverflow: text = "Stack Overflow"; break;
        case kExceptionDllInitFailed: text = "DLL Initialization Failed"; break;
        // An unlisted code keeps the "Unknown C-Exception" text and is still raised by
        // translateFault.
        default: break;
        }
    }
    return lookupMessage(text);
}

void translateFault(uint32_t code)
{
    // A fault between filling gException and throwing its copy would otherwise overwrite the first
    // error's record.
    if (gException.isSet()) return;
    if (code == platform::kControlC || code == platform::kControlBreak) return;
    const char* text = faultText(code);
    // The text has already been through lookupMessage, so it is set directly; raiseException would
    // look it up again.
    gException.set(text, text, nullptr, -1);
    throwRaisedException();
}
