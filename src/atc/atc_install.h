#pragma once
// The ATC subsystem's entries: the frequency space as the situation's
// service, the radios' ATC hooks (listeners, the radio text window), the
// window classes' radio-window questions, the vehicles' radio exchange and
// the phrase dictionary.
void installATC();
