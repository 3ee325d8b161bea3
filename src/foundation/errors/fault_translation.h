#pragma once
// Processor faults (access violations, divisions by zero and the like) turned
// into the engine's exception, so that the frame loop's one handler covers them.
#include <cstdint>

// The text of a fault by its system exception code ("Access Violation",
// "Integer - Divide By Zero", ...), through lookupMessage.
const char* faultText(uint32_t code);

// Fills gException with the fault's text as both messages, no file, line -1,
// and throws a copy. Returns without throwing when the fault must pass on:
// while gException is set (an error is being raised or reported) and for
// console control-C and control-break.
void translateFault(uint32_t code);
