#pragma once
// The renderer's failures: every one is raised as the engine exception with the
// internal text given and the user text every renderer failure shares.

// "An unexpected error has occurred.  The requested action cannot be completed."
extern const char* const kRenderUserMessage;

[[noreturn]] void throwRenderError(const char* internalMessage, const char* file, int line);

#define ZAV_RENDER_FAIL(text) throwRenderError((text), __FILE__, __LINE__)
