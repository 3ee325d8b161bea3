/*
 * Formats an optional internal message and hands it to raiseException with the shared user
 * message.
 */
#include "render/engine_raise.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/vrk_exception.h"

void raiseEngineError(const char* message, const char* source, int line) {
  raiseException(message, gMsgUnexpectedError, source, line);
}

void raiseEngineErrorF(const char* source, int line, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text past 1023 characters is cut, not overrun.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  raiseException(text, gMsgUnexpectedError, source, line);
}
