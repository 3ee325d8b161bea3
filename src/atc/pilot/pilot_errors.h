#pragma once
// The AI pilot's errors: the engine's exception with the internal message,
// "An internal error has occurred." for the user and the pilot's source name.
[[noreturn]] void raisePilotError(const char* message);
