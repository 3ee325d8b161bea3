#include "render/engine_raise.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

void raiseEngineError(const char* message, const char* /*source*/, int /*line*/) {
  throw std::runtime_error(message);
}

void raiseEngineErrorF(const char* source, int line, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  raiseEngineError(text, source, line);
}
