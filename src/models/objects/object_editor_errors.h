#pragma once
// The object editor's command errors: the text, the user message "An internal
// error has occurred." and the source core/cad.
#include "foundation/text/vrk_str.h"

[[noreturn]] void objectEditorError(const char* text);
// The text with its placeholder filled by the word.
[[noreturn]] void objectEditorError(const char* text, const VRKStr& word);
