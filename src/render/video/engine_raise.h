#pragma once
// The one way the 2D engine, the texture cache and the video layer report a
// failure they cannot go on from: the engine exception with the internal
// message naming the operation, the standard "unexpected error" user message,
// the source name ("engine/2d", "engine/texture", ...) and the line.
#include "foundation/errors/vrk_exception.h"

[[noreturn]] void raiseEngineError(const char* message, const char* source, int line);

// The same with a printf-style internal message ("... : %s"): the engine's
// formatted raise with the standard user message, so that the compiler checks
// each format against its arguments.
#define raiseEngineErrorF(source, line, ...) ::raiseExceptionF(gMsgUnexpectedError, (source), (line), __VA_ARGS__)
