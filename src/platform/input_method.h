#pragma once
// The input method (composition of Far-Eastern text) as the engine switches
// it: off for the game screen, on while a text field has the focus. With a
// video window it is SDL's text input; headless the state is only kept.
namespace platform {

void setTextInputEnabled(bool enabled);
bool textInputEnabled();

}  // namespace platform
