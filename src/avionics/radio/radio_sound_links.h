#pragma once
// The links between the radios and the vehicles' sounds: what the cockpit
// sounds read of the audio panel and the receivers, the radio-sound switch
// the radio voices ask, and the marker tones the audio panel starts.
void installRadioSoundLinks();
