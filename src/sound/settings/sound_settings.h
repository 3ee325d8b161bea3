#pragma once
// The user settings applied to the running library: the record init opens
// the device with, applying and capturing it, opening the device it names
// (falling back once to the default device), and reading and writing it in
// a section of a profile file.
#include <string>

#include "sound/settings/sound_config.h"

namespace MURO {

struct SSettingsState {
    // Read at start-up; init opens the device with it.
    SSoundConfig config;
    // The record was read (else init opens the default device as it is).
    bool loaded = false;
    // A device was opened from settings: only then are they saved.
    bool openedOnce = false;
    // The profile file and section of the last load or save.
    std::string fileName;
    std::string section;
    // Applied values no other part of the library keeps: the full-duplex
    // switch, the MOD separation and the wide stereo.
    bool fullDuplex = false;
    int32_t modSeparation = 70;
    int32_t wideStereo = 0;
    // Seconds one side is delayed against the other (0..0.025).
    float wideStereoDelay = 0.0f;
};
extern SSettingsState gSettings;

void applySettings(const SSoundConfig& config);
// The running library's state as a record.
void captureSettings(SSoundConfig& config);
// Closes the device, applies the record and opens the device it names (or
// the default device); the open result. What failed goes to the error stream.
bool openFromSettings(SSoundConfig& config);

// The profile file's section into gSettings.config; not applied (init
// does). The last value read.
int32_t loadSoundSettings(const char* fileName, const char* section);
// Captures and writes the running state when a device was opened from
// settings; otherwise writes nothing.
void saveSoundSettings(const char* fileName, const char* section);
// The settings dialog: nothing is confirmed here, so the running settings
// are applied again.
void configureSound();

// Back to the state at program start (tests, library reset).
void resetSoundSettings();

} // namespace MURO
