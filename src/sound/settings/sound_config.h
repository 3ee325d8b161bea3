#pragma once
// The sound library's user settings: the record, its keys with their ranges
// and defaults, and their text forms in a keyed store reached through a
// reader and a writer.
#include <cstdint>

namespace MURO {

inline constexpr int kSettingTextSize = 128;

struct SSoundConfig {
    char deviceName[kSettingTextSize] = {};  // empty: the default device
    bool warnEmulatedDriver = true;
    bool compatibilityMode = false;
    int32_t waveOutBlocks = 3;
    int32_t waveOutBlockSize = 3072;  // bytes
    int32_t outBits = 8;
    int32_t outRate = 11025;           // Hz
    int32_t speakerMode = 1;           // 1 mono, 2 stereo, 3 surround
    bool modMusic = true;
    int32_t categoryMask = -1;         // -1: all categories
    int32_t masterLeft = 67;           // per cent
    int32_t masterRight = 67;
    int32_t effectsVolume = 75;
    int32_t musicVolume = 50;
    int32_t stereoSeparation = 100;    // -100..100
    int32_t modSeparation = 70;        // -100..100
    int32_t wideStereo = 0;            // 1/100 s of delay between the sides
    bool mute = false;
    bool fullDuplex = false;
    bool redBook = true;
};

// (key, buffer of kSettingTextSize characters) -> whether a value was found.
using SettingReader = bool (*)(const char* key, char* buffer);
using SettingWriter = void (*)(const char* key, const char* text);

// Reads every key, in the store's order; a missing, unreadable or
// out-of-range value gives the key's default. The output format defaults
// to the library's current one.
void readSettings(SSoundConfig& config, SettingReader reader);
// Writes every key in the same order.
void writeSettings(const SSoundConfig& config, SettingWriter writer);
// Every default; bits, rate and speakers from the library's current format.
void resetSettings(SSoundConfig& config);

// The text forms.
// "%ld": exactly one leading integer within [lowest, highest], else fallback.
int32_t parseSettingInteger(const char* text, int32_t lowest, int32_t highest, int32_t fallback);
// 1/Y/ON on, 0/N/OFF off (any case, after blanks), else fallback.
bool parseSettingSwitch(const char* text, bool fallback);
// "MONO" 1, "STEREO" 2, "SURROUND" 3 (any case, after blanks), else fallback.
int32_t parseSpeakerMode(const char* text, int32_t fallback);
const char* switchText(bool on);
const char* speakerModeText(int32_t mode);

} // namespace MURO
