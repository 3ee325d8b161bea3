/*
 * Forwards to raiseException, adding gMsgUnexpectedError as the text for the user.
 */
#include "render/video/engine_raise.h"

void raiseEngineError(const char* message, const char* source, int line) {
  raiseException(message, gMsgUnexpectedError, source, line);
}
