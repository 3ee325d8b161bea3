#pragma once
// The input method (composition of Far-Eastern text) as the engine switches
// it: off for the game screen, on while a text field has the focus. With a
// video window it is SDL's text input; headless the state is only kept.
namespace platform {

void setTextInputEnabled(bool enabled);
bool textInputEnabled();
// Gives SDL the state kept: SDL turns its text input on whenever its video
// starts, so a window made after the engine turned the input method off
// would otherwise deliver every typed key twice (once from the key, once as
// text). The video window calls this whenever it is created.
void applyTextInputState();

}  // namespace platform
