#pragma once
// casklook's two error boxes. Both show the formatted text in a message box
// captioned "Error" with the exclamation icon; a fatal error then ends the
// viewer with exit code 1, a reported one lets it go on.
namespace casklook {

// Longest message the boxes show, in bytes with the terminator; longer
// texts are cut.
inline constexpr int kErrorTextSize = 4096;

// Whether the viewer's main window exists: the boxes are owned by it then.
// The application sets this while its window runs.
void setMainWindowPresent(bool present);

[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void reportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace casklook
