/*
 * Turns a message into a raised engine exception.
 */
#include "atc/pilot/pilot_errors.h"

#include "foundation/errors/vrk_exception.h"

// The line recorded is this one, so only `message` identifies the caller.
void raisePilotError(const char* message) { raiseException(message, gMsgInternalError, "core/aipilot", __LINE__); }
