#pragma once
// The one way the 2D engine, the texture cache and the video layer report a
// failure they cannot go on from: the engine exception with the internal
// message naming the operation, the standard "unexpected error" user message,
// the source name ("engine/2d", "engine/texture", ...) and the line.

[[noreturn]] void raiseEngineError(const char* message, const char* source, int line);

// The same with a printf-style internal message ("... : %s").
[[noreturn]] void raiseEngineErrorF(const char* source, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
