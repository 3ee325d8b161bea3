#pragma once
// Switching the input method (composition of Far-Eastern text): off for the
// game screen, on for text fields, which also hand it their font. Windows are
// the UI layer's opaque handles.

// With a window: setIMEForWindow(window, enable, open = false, cancel = true);
// without one, for the whole application.
void enableIME(bool enable, void* window = nullptr);
// Nothing happens without a window.
void setIMEForWindow(void* window, bool enable, bool open, bool cancelComposition);
void setIMECompositionFont(void* window, const void* fontDescription);
// The state the last switch for a window left.
bool imeEnabled();
