#include "sound/settings/sound_settings.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/profile.h"
#include "sound/library/microphone_capture.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/output_devices.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/music/music_selection.h"
#include "sound/music/red_book.h"

namespace MURO {

SSettingsState gSettings;

namespace {

constexpr char kNoDevice[] = "(none)";
constexpr float kLongestWideStereoDelay = 0.025f;

// The profile callbacks bound to the file and section of the last load or save.
bool readProfileSetting(const char* key, char* buffer)
{
    return platform::getProfileString(gSettings.section, key, "", buffer, kSettingTextSize, gSettings.fileName) != 0;
}

void writeProfileSetting(const char* key, const char* text)
{
    platform::writeProfileString(gSettings.section, key, text, gSettings.fileName);
}

void keepNames(const char* fileName, const char* section)
{
    gSettings.fileName = fileName ? fileName : "";
    gSettings.section = section ? std::string(section).substr(0, 31) : "";
}

// A volume of 0..1 as the per cent it was set from: to nearest, as 0.29 and
// 0.67 are a little below 29 and 67 hundredths in floats.
int32_t percent(float value) { return static_cast<int32_t>(std::lround(value * 100.0f)); }

void reportOpenFailure(const char* format, const char* name)
{
    std::fprintf(stderr, format, name);
    std::fputc('\n', stderr);
}

// Opens the device the record names and sets its format; the music restarts.
bool openDeviceFromRecord(const SSoundConfig& config)
{
    if (config.fullDuplex != gSettings.fullDuplex) {
        // The duplex mode is chosen when the device opens: it opens again.
        gSettings.fullDuplex = config.fullDuplex;
        closeSoundDevice();
    }
    // The microphone keeps output running only on a full-duplex device.
    gCapture.fullDuplex = gSettings.fullDuplex;
    if (::strcasecmp(config.deviceName, kNoDevice) == 0) {
        gDevice.currentName = kNoDevice;
        closeSoundDevice();
        return true;
    }
    if (gOutput.deviceOpen && ::strcasecmp(gDevice.currentName.c_str(), config.deviceName) != 0) closeSoundDevice();
    if (gOutput.deviceOpen) {
        const bool formatSet = setOutputFormat(config.outBits, config.outRate, config.speakerMode);
        restartMusic(false);
        return formatSet;
    }
    const bool opened = config.deviceName[0] ? openDeviceByName(config.deviceName) : openDefaultDevice();
    const bool formatSet = opened && setOutputFormat(config.outBits, config.outRate, config.speakerMode);
    restartMusic(false);
    return opened && formatSet;
}

} // namespace

void applySettings(const SSoundConfig& config)
{
    setRedBookEnabled(config.redBook);
    {
        CLibraryLockGuard guard;
        gVolume.musicVolume = static_cast<float>(config.musicVolume) * 0.01f;
        gVolume.effectsVolume = static_cast<float>(config.effectsVolume) * 0.01f;
        gVolume.masterLeft = static_cast<float>(config.masterLeft) * 0.01f;
        gVolume.masterRight = static_cast<float>(config.masterRight) * 0.01f;
        gVolume.stereoSeparation = std::clamp(static_cast<float>(config.stereoSeparation) * 0.01f, -1.0f, 1.0f);
        gSettings.wideStereo = config.wideStereo;
        gSettings.wideStereoDelay =
            std::clamp(static_cast<float>(config.wideStereo) * 0.01f, 0.0f, kLongestWideStereoDelay);
        gSettings.modSeparation = config.modSeparation;
        gVolume.modMusicEnabled = config.modMusic;
        if (!config.modMusic) stopMusicVoices();
        gVolume.categoryMask = static_cast<uint32_t>(config.categoryMask) & 0xFFFFu;
        gVolume.muted = config.mute;
        gDevice.compatibilityMode = config.compatibilityMode;
        gDevice.warnEmulatedDriver = config.warnEmulatedDriver;
        gDevice.blockQueueBlocks = config.waveOutBlocks;
        gDevice.blockQueueBlockFrames = config.waveOutBlockSize;
        updateGainVectors();
    }
    applyMuteSwitch();
}

void captureSettings(SSoundConfig& config)
{
    resetSettings(config);
    config.modMusic = gVolume.modMusicEnabled;
    config.categoryMask = static_cast<int32_t>(gVolume.categoryMask);
    config.masterLeft = percent(gVolume.masterLeft);
    config.masterRight = percent(gVolume.masterRight);
    config.effectsVolume = percent(gVolume.effectsVolume);
    config.musicVolume = percent(gVolume.musicVolume);
    // What was applied goes back as it was read, not as the defaults.
    config.stereoSeparation = percent(gVolume.stereoSeparation);
    config.modSeparation = gSettings.modSeparation;
    config.wideStereo = gSettings.wideStereo;
    config.outBits = gOutput.bits;
    config.outRate = gOutput.rate;
    config.speakerMode = gOutput.speakerMode;
    config.mute = gVolume.muted;
    config.fullDuplex = gSettings.fullDuplex;
    config.redBook = gRedBook.enabled;
    std::snprintf(config.deviceName, sizeof config.deviceName, "%s", gDevice.currentName.c_str());
    config.compatibilityMode = gDevice.compatibilityMode;
    config.warnEmulatedDriver = gDevice.warnEmulatedDriver;
    config.waveOutBlocks = gDevice.blockQueueBlocks;
    config.waveOutBlockSize = gDevice.blockQueueBlockFrames;
}

bool openFromSettings(SSoundConfig& config)
{
    closeSoundDevice();
    applySettings(config);
    gSettings.openedOnce = true;
    bool result = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::strcasecmp(config.deviceName, kNoDevice) == 0) {
            gDevice.currentName = kNoDevice;
            break;
        }
        result = openDeviceFromRecord(config) && startOutput();
        if (result) break;
        // The texts name the device the settings asked for: the one that
        // failed may never have become the current one.
        if (gOutput.deviceOpen) {
            closeSoundDevice();
            reportOpenFailure("Unable to configure the sound device \"%s\" with the current settings.",
                config.deviceName[0] ? config.deviceName : gDevice.currentName.c_str());
        } else if (config.deviceName[0]) {
            reportOpenFailure("Unable to open the sound device \"%s\" specified in the configuration",
                config.deviceName);
        } else {
            std::fputs("You have not configured a sound device.\n", stderr);
        }
        // Once more on the default device in the library's current format.
        config.deviceName[0] = 0;
        config.outBits = gOutput.bits;
        config.outRate = gOutput.rate;
        config.speakerMode = gOutput.speakerMode;
    }
    captureSettings(config);
    if (!applyMuteSwitch()) result = false;
    return result;
}

int32_t loadSoundSettings(const char* fileName, const char* section)
{
    keepNames(fileName, section);
    readSettings(gSettings.config, &readProfileSetting);
    gSettings.loaded = true;
    gSettings.openedOnce = false;
    return gSettings.config.waveOutBlockSize;
}

void saveSoundSettings(const char* fileName, const char* section)
{
    keepNames(fileName, section);
    if (!gSettings.openedOnce) return;
    captureSettings(gSettings.config);
    platform::ProfileBatch batch(gSettings.fileName);
    writeSettings(gSettings.config, &writeProfileSetting);
    batch.commit();
}

void configureSound()
{
    SSoundConfig working;
    captureSettings(working);
    // No settings dialog exists: nothing is ever confirmed, and the captured
    // settings are applied and opened again as they were.
    openFromSettings(working);
}

void resetSoundSettings()
{
    gSettings = SSettingsState();
    resetSettings(gSettings.config);
}

} // namespace MURO
