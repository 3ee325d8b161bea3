#pragma once
// Message boxes shown by SDL, the backend of the message-box service while
// the program has a display. A box with a detail block gets one more button,
// labelled with the detail toggle, that shows or hides the block and shows
// the box again.
namespace platform {

class CMessageBoxBackend;

// The SDL backend (one for the process).
CMessageBoxBackend& sdlMessageBoxes();
// Installs it unless another backend is installed; true when it did.
bool installSdlMessageBoxes();
// Goes back to the headless recorder when the SDL backend is installed.
void removeSdlMessageBoxes();

}  // namespace platform
