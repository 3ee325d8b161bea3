/*
 * Turns a renderer failure into a std::runtime_error that carries the internal text alone; file
 * and line are dropped.
 */
#include "render/render_error.h"

#include <stdexcept>

const char* const kRenderUserMessage =
    "An unexpected error has occurred.  The requested action cannot be completed.";

void throwRenderError(const char* internalMessage, const char* file, int line) {
    (void)file;
    (void)line;
    throw std::runtime_error(internalMessage);
}
