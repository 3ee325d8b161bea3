/*
 * Moves the settings record to and from a keyed text store by walking one table, kKeys, in both
 * directions. Reading parses each text and falls back to defaults taken from resetSettings;
 * writing formats the fields without checking their ranges. A new integer or switch setting needs
 * a field and a table row, while a new kind also needs a case in both switches.
 */
#include "sound/settings/sound_config.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "sound/library/sound_library.h"

namespace MURO {

namespace {

enum class EKind { integer, onOff, speakers, text };

// The kind tells which member pointer may be followed; the other is null. Speaker and text rows
// are handled through their fixed fields instead, so their pointers and ranges are not consulted.
struct SKey {
    const char* name;
    EKind kind;
    int32_t SSoundConfig::*integer;
    bool SSoundConfig::*onOff;
    int32_t lowest, highest;
};

constexpr SKey integerKey(const char* name, int32_t SSoundConfig::*field, int32_t lowest, int32_t highest)
{
    return {name, EKind::integer, field, nullptr, lowest, highest};
}
constexpr SKey switchKey(const char* name, bool SSoundConfig::*field)
{
    return {name, EKind::onOff, nullptr, field, 0, 0};
}

// The store's order, for reading and writing alike.
constexpr SKey kKeys[] = {
    integerKey("OutBits", &SSoundConfig::outBits, 8, 16),
    integerKey("OutRate", &SSoundConfig::outRate, 8192, 44100),
    {"SpeakerCfg", EKind::speakers, &SSoundConfig::speakerMode, nullptr, 1, 3},
    switchKey("UseModMusic", &SSoundConfig::modMusic),
    integerKey("SfxEnabled", &SSoundConfig::categoryMask, 0, 65535),
    integerKey("MasterLVol", &SSoundConfig::masterLeft, 0, 100),
    integerKey("MasterRVol", &SSoundConfig::masterRight, 0, 100),
    integerKey("SfxVol", &SSoundConfig::effectsVolume, 0, 100),
    integerKey("ModGameMusicVol", &SSoundConfig::musicVolume, 0, 100),
    integerKey("MasterStereoSeperation", &SSoundConfig::stereoSeparation, -100, 100),
    integerKey("ModSeperation", &SSoundConfig::modSeparation, -100, 100),
    // Only 0: the delayed side is not built.
    integerKey("WideStereo", &SSoundConfig::wideStereo, 0, 0),
    switchKey("Mute", &SSoundConfig::mute),
    switchKey("FullDuplexFlag", &SSoundConfig::fullDuplex),
    {"DeviceName", EKind::text, nullptr, nullptr, 0, 0},
    switchKey("DSoundCheese", &SSoundConfig::compatibilityMode),
    switchKey("WarnEmulDriver", &SSoundConfig::warnEmulatedDriver),
    switchKey("UseRedBook", &SSoundConfig::redBook),
    integerKey("WavOutNumBlocks", &SSoundConfig::waveOutBlocks, 2, 64),
    integerKey("WavOutBlockSize", &SSoundConfig::waveOutBlockSize, 256, 65536),
};

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

} // namespace

int32_t parseSettingInteger(const char* text, int32_t lowest, int32_t highest, int32_t fallback)
{
    long value = 0;
    // Out-of-range values are not clamped: "24" for OutBits gives the fallback, not 16. Text after
    // the number is ignored, so "50%" reads as 50. The range is tested on the long, before the
    // cast could wrap a large value into it.
    if (!text || std::sscanf(text, "%ld", &value) != 1 || value < lowest || value > highest) return fallback;
    return static_cast<int32_t>(value);
}

bool parseSettingSwitch(const char* text, bool fallback)
{
    if (!text) return fallback;
    text = skipBlanks(text);
    // Only the first letter counts, except after O: "yes" and "10" are on, "nothing" is off, and a
    // lone "O" meets the terminator and gives the fallback. The cast keeps toupper's argument in
    // its valid range for characters above 127.
    const int first = std::toupper(static_cast<unsigned char>(text[0]));
    if (first == '1' || first == 'Y') return true;
    if (first == '0' || first == 'N') return false;
    if (first == 'O') {
        const int second = std::toupper(static_cast<unsigned char>(text[1]));
        if (second == 'N') return true;
        if (second == 'F') return false;
    }
    return fallback;
}

int32_t parseSpeakerMode(const char* text, int32_t fallback)
{
    if (!text) return fallback;
    text = skipBlanks(text);
    // Only the prefix is compared, so "Stereo 2" also gives 2.
    if (::strncasecmp(text, "MONO", 4) == 0) return 1;
    if (::strncasecmp(text, "STEREO", 6) == 0) return 2;
    if (::strncasecmp(text, "SURROUND", 8) == 0) return 3;
    return fallback;
}

// Both words must keep a first letter that parseSettingSwitch understands, or a saved switch would
// read back as its default.
const char* switchText(bool on) { return on ? "YEP" : "NOPE"; }

const char* speakerModeText(int32_t mode)
{
    switch (mode) {
    case 1: return "MONO";
    case 2: return "STEREO";
    // Any mode other than 1 or 2 is written as surround, even one outside 1 to 3.
    default: return "SURROUND";
    }
}

void resetSettings(SSoundConfig& config)
{
    config = SSoundConfig();
    config.outBits = gOutput.bits;
    config.outRate = gOutput.rate;
    config.speakerMode = gOutput.speakerMode;
}

void readSettings(SSoundConfig& config, SettingReader reader)
{
    // Defaults go into a record of their own, so what config held before the call never serves as
    // a fallback.
    SSoundConfig defaults;
    resetSettings(defaults);
    config.outBits = defaults.outBits;
    config.outRate = defaults.outRate;
    config.speakerMode = defaults.speakerMode;
    for (const SKey& key : kKeys) {
        char text[kSettingTextSize] = {};
        const bool found = reader && reader(key.name, text);
        // Ends the text even if the reader filled the whole buffer.
        text[kSettingTextSize - 1] = 0;
        // A null value makes each parser return its fallback, so a null reader yields the defaults
        // throughout.
        const char* value = found ? text : nullptr;
        switch (key.kind) {
        case EKind::integer:
            // The fallback itself is not held to the key's range. SfxEnabled relies on this: its
            // default of -1 lies outside 0 to 65535, so a stored "-1" is rejected and comes back
            // as -1 through the fallback.
            config.*key.integer = parseSettingInteger(value, key.lowest, key.highest, defaults.*key.integer);
            break;
        case EKind::onOff: config.*key.onOff = parseSettingSwitch(value, defaults.*key.onOff); break;
        case EKind::speakers: config.speakerMode = parseSpeakerMode(value, defaults.speakerMode); break;
        // A missing name becomes empty, which stands for the default device; a long one is cut to
        // fit.
        case EKind::text: std::snprintf(config.deviceName, sizeof config.deviceName, "%s", found ? text : ""); break;
        }
    }
}

void writeSettings(const SSoundConfig& config, SettingWriter writer)
{
    if (!writer) return;
    for (const SKey& key : kKeys) {
        // Enough for any int32_t: "-2147483648" takes 11 characters and the terminator.
        char text[32];
        switch (key.kind) {
        case EKind::integer:
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(config.*key.integer));
            writer(key.name, text);
            break;
        case EKind::onOff: writer(key.name, switchText(config.*key.onOff)); break;
        case EKind::speakers: writer(key.name, speakerModeText(config.speakerMode)); break;
        case EKind::text: writer(key.name, config.deviceName); break;
        }
    }
}

} // namespace MURO
