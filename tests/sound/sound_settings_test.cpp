// The sound settings: their text forms, the keys in the store's order, the
// running library captured back without drift, and the round trip through
// the profile file with the device opened from it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "sound/library/microphone_capture.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/output_devices.h"
#include "sound/settings/sound_config.h"
#include "sound/settings/sound_settings.h"
#include "sound_fixture.h"
#include "support/restored_value.h"
#include "support/run_program.h"

namespace {

using sound_test::SoundTest;

// Reading and writing are both compared with this whole list, so a key that is missing, doubled or
// out of place fails either test. The spellings, "Seperation" included, are the ones in the
// settings file and must match it letter for letter.
const std::vector<std::string> kKeyOrder = {"OutBits", "OutRate", "SpeakerCfg", "UseModMusic", "SfxEnabled",
    "MasterLVol", "MasterRVol", "SfxVol", "ModGameMusicVol", "MasterStereoSeperation", "ModSeperation", "WideStereo",
    "Mute", "FullDuplexFlag", "DeviceName", "DSoundCheese", "WarnEmulDriver", "UseRedBook", "WavOutNumBlocks",
    "WavOutBlockSize"};

// The store a reader and a writer see, and the keys in the order asked.
std::map<std::string, std::string> gStore;
// Reader and writer both append here, so a test that compares it with kKeyOrder may do only one of
// the two, once.
std::vector<std::string> gAsked;

// A key the store lacks gives false and leaves the buffer alone, and the setting then takes its
// default. The key is noted before the lookup, so absent keys count in the order too.
bool storeReader(const char* key, char* buffer)
{
    gAsked.push_back(key);
    const auto found = gStore.find(key);
    if (found == gStore.end()) return false;
    // The callback gets no buffer size, so the limit is the shared constant; a longer text is cut,
    // with its ending zero kept.
    std::snprintf(buffer, MURO::kSettingTextSize, "%s", found->second.c_str());
    return true;
}

void storeWriter(const char* key, const char* text)
{
    gAsked.push_back(key);
    gStore[key] = text;
}

class SoundSettings : public SoundTest {
protected:
    // The store and the list are globals that outlive a test's fixture, so each test must start by
    // emptying them.
    SoundSettings()
    {
        gStore.clear();
        gAsked.clear();
    }

    // The library as zavedit's start leaves it: no device open yet.
    void closedDevice()
    {
        // SoundTest sets both flags without opening anything. A test that watches a device open
        // has to start from false, or the flags would already hold the answer.
        MURO::gOutput.deviceOpen = false;
        MURO::gOutput.outputRunning = false;
    }

    void writeIni(const std::string& text) const { temp_.write("system/zav.ini", text); }

    // The keys of section Sound as crudini lists them.
    std::vector<std::string> crudiniKeys()
    {
        // A program independent of the library's own reader lists the keys, so their order in the
        // file is checked from outside. A failed run is reported with its error text, and the test
        // goes on with whatever was printed.
        const test_support::ProgramResult run =
            test_support::runProgram({"/usr/bin/crudini", {"--get", "system/zav.ini", "Sound"}, temp_.str(), "", 60});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> keys;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) keys.push_back(line);
        return keys;
    }

    // The "?" comes back when the key is absent, which tells a missing key from one with an empty
    // value.
    std::string iniValue(const char* key)
    {
        return platform::getProfileString("Sound", key, "?", "system\\zav.ini");
    }

    // Taken at the start of the test, so that a test that swaps in a failing thread starter can
    // return to the real one midway; thread_ restores it at the end.
    bool (*const realThread_)(void (*)()) = MURO::gCreateMixerThread;
    test_support::RestoredValue<bool (*)(void (*)())> thread_{MURO::gCreateMixerThread};
};

// A number outside the range is not clamped but replaced by the fallback: 48000 against a highest
// of 44100 gives -7, not 44100. Reading stops at the first character that is no decimal digit, so
// "22050abc" is 22050 and "0x10" is 0. No text here spells -7, so that result can only be the
// fallback.
TEST_F(SoundSettings, IntegerTexts)
{
    struct Case {
        const char* text;
        int32_t lowest, highest;
        int32_t value;
    };
    for (const Case c : {Case{"22050", 8192, 44100, 22050}, Case{"22050abc", 8192, 44100, 22050},
             Case{" 16", 8, 16, 16}, Case{"48000", 8192, 44100, -7}, Case{"8191", 8192, 44100, -7},
             Case{"abc", 0, 100, -7}, Case{"", 0, 100, -7}, Case{"-100", -100, 100, -100}, Case{"-101", -100, 100, -7},
             Case{"0x10", 0, 100, 0}, Case{"99999999999999999999", 0, 100, -7}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MURO::parseSettingInteger(c.text, c.lowest, c.highest, -7), c.value);
    }
    EXPECT_EQ(MURO::parseSettingInteger(nullptr, 0, 100, -7), -7);
}

// Case and leading blanks do not matter. Y or N is enough by itself, but O needs its second
// letter: "of" already means off, while "O" and "OK" decide nothing and give the default.
TEST_F(SoundSettings, SwitchTexts)
{
    struct Case {
        const char* text;
        int value;  // -1: the default
    };
    for (const Case c : {Case{"1", 1}, Case{"Y", 1}, Case{"yes", 1}, Case{"YEP", 1}, Case{"ON", 1}, Case{"on", 1},
             Case{"  oN", 1}, Case{"0", 0}, Case{"N", 0}, Case{"nope", 0}, Case{"NOPE", 0}, Case{"OFF", 0},
             Case{"of", 0}, Case{"\toff", 0}, Case{"O", -1}, Case{"OK", -1}, Case{"maybe", -1}, Case{"true", -1},
             Case{"", -1}, Case{"2", -1}}) {
        SCOPED_TRACE(c.text);
        // Both defaults are tried, so a text that gives the default is told apart from one that
        // has a fixed meaning.
        for (bool fallback : {false, true}) {
            const bool expected = c.value < 0 ? fallback : c.value == 1;
            EXPECT_EQ(MURO::parseSettingSwitch(c.text, fallback), expected);
        }
    }
}

// The text need only begin with a mode's full name: "STEREOPHONIC" is 2, but "mon" is too short
// for MONO. The fallback 9 lies outside the modes 1 to 3, so it cannot pass for a match.
TEST_F(SoundSettings, SpeakerTexts)
{
    struct Case {
        const char* text;
        int32_t mode;
    };
    for (const Case c : {Case{"  stereo", 2}, Case{"MONO", 1}, Case{"mono", 1}, Case{"Surround", 3},
             Case{"STEREOPHONIC", 2}, Case{"surround sound", 3}, Case{"mon", 9}, Case{"quad", 9}, Case{"", 9},
             Case{"surroun", 9}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MURO::parseSpeakerMode(c.text, 9), c.mode);
    }
    EXPECT_STREQ(MURO::speakerModeText(1), "MONO");
    EXPECT_STREQ(MURO::speakerModeText(2), "STEREO");
    EXPECT_STREQ(MURO::speakerModeText(3), "SURROUND");
    EXPECT_STREQ(MURO::switchText(true), "YEP");
    EXPECT_STREQ(MURO::switchText(false), "NOPE");
}

TEST_F(SoundSettings, ReadingTakesEveryKeyInOrderWithDefaults)
{
    // These differ from a fresh config's 8 bits and 11025, because the running output supplies the
    // defaults here: OutBits is absent and gives 16, and OutRate's 48000 is out of range and gives
    // 22050.
    MURO::gOutput.bits = 16;
    MURO::gOutput.rate = 22050;
    MURO::gOutput.speakerMode = 3;
    // Values just past a limit are mixed with good ones. MasterLVol 101 is over 100 and gives 67,
    // SfxEnabled 70000 is over 65535 and gives -1, and block size 255 gives 3072, while 64 blocks
    // and a separation of -40 are taken as written.
    gStore = {{"OutRate", "48000"}, {"SfxVol", "29"}, {"MasterLVol", "101"}, {"SfxEnabled", "70000"},
        {"WideStereo", "5"}, {"Mute", "yes"}, {"UseRedBook", "off"}, {"DeviceName", "Card A"},
        {"SpeakerCfg", "  stereo"}, {"WavOutNumBlocks", "64"}, {"WavOutBlockSize", "255"},
        {"MasterStereoSeperation", "-40"}};
    MURO::SSoundConfig config;
    MURO::readSettings(config, &storeReader);
    EXPECT_EQ(gAsked, kKeyOrder);
    EXPECT_EQ(config.outBits, 16);
    EXPECT_EQ(config.outRate, 22050);
    EXPECT_EQ(config.speakerMode, 2);
    EXPECT_EQ(config.effectsVolume, 29);
    EXPECT_EQ(config.masterLeft, 67);
    EXPECT_EQ(config.masterRight, 67);
    EXPECT_EQ(config.musicVolume, 50);
    EXPECT_EQ(config.categoryMask, -1);
    EXPECT_EQ(config.wideStereo, 0);
    EXPECT_EQ(config.stereoSeparation, -40);
    EXPECT_EQ(config.modSeparation, 70);
    EXPECT_TRUE(config.mute);
    EXPECT_FALSE(config.redBook);
    EXPECT_TRUE(config.modMusic);
    EXPECT_TRUE(config.warnEmulatedDriver);
    EXPECT_FALSE(config.compatibilityMode);
    EXPECT_STREQ(config.deviceName, "Card A");
    EXPECT_EQ(config.waveOutBlocks, 64);
    EXPECT_EQ(config.waveOutBlockSize, 3072);
}

TEST_F(SoundSettings, WritingGivesEveryKeyInOrder)
{
    // Only four fields are set, so the rest of the expected texts pin down the struct's own
    // defaults.
    MURO::SSoundConfig config;
    config.speakerMode = 3;
    config.mute = true;
    config.categoryMask = 65535;
    std::snprintf(config.deviceName, sizeof config.deviceName, "%s", "Card A");
    MURO::writeSettings(config, &storeWriter);
    // The order has to be checked here, since gStore is a map and sorts its keys by name.
    EXPECT_EQ(gAsked, kKeyOrder);
    const std::map<std::string, std::string> expected = {{"OutBits", "8"}, {"OutRate", "11025"},
        {"SpeakerCfg", "SURROUND"}, {"UseModMusic", "YEP"}, {"SfxEnabled", "65535"}, {"MasterLVol", "67"},
        {"MasterRVol", "67"}, {"SfxVol", "75"}, {"ModGameMusicVol", "50"}, {"MasterStereoSeperation", "100"},
        {"ModSeperation", "70"}, {"WideStereo", "0"}, {"Mute", "YEP"}, {"FullDuplexFlag", "NOPE"},
        {"DeviceName", "Card A"}, {"DSoundCheese", "NOPE"}, {"WarnEmulDriver", "YEP"}, {"UseRedBook", "YEP"},
        {"WavOutNumBlocks", "3"}, {"WavOutBlockSize", "3072"}};
    EXPECT_EQ(gStore, expected);
}

// Every per cent a user can set comes back as itself, however the float
// from it rounds.
TEST_F(SoundSettings, CaptureGivesBackEveryAppliedValue)
{
    for (int32_t value = -100; value <= 100; ++value) {
        SCOPED_TRACE(value);
        MURO::SSoundConfig applied;
        // Volumes run from 0 to 100 and separations from -100 to 100, so the volumes take the
        // magnitude. 29 shows the risk: as a float 0.29 is slightly too small, and cutting off its
        // exact product with 100 would give 28.
        const int32_t volume = value < 0 ? -value : value;
        applied.masterLeft = applied.masterRight = applied.effectsVolume = applied.musicVolume = volume;
        applied.stereoSeparation = value;
        // The opposite sign makes a mix-up of the two separations show at every value but 0.
        applied.modSeparation = -value;
        MURO::applySettings(applied);
        MURO::SSoundConfig captured;
        MURO::captureSettings(captured);
        EXPECT_EQ(captured.masterLeft, volume);
        EXPECT_EQ(captured.masterRight, volume);
        EXPECT_EQ(captured.effectsVolume, volume);
        EXPECT_EQ(captured.musicVolume, volume);
        EXPECT_EQ(captured.stereoSeparation, value);
        EXPECT_EQ(captured.modSeparation, -value);
        EXPECT_EQ(captured.wideStereo, 0);
    }
}

TEST_F(SoundSettings, SwitchesAndDeviceSettingsComeBack)
{
    // The values set below differ from a fresh config's, such as 7 blocks against 3, so a field
    // that is not carried through applying and capturing shows up as its default.
    MURO::SSoundConfig applied;
    applied.modMusic = false;
    applied.categoryMask = 0x1234;
    applied.compatibilityMode = true;
    applied.warnEmulatedDriver = false;
    applied.waveOutBlocks = 7;
    applied.waveOutBlockSize = 999;
    applied.redBook = false;
    MURO::applySettings(applied);
    MURO::SSoundConfig captured;
    MURO::captureSettings(captured);
    EXPECT_FALSE(captured.modMusic);
    EXPECT_EQ(captured.categoryMask, 0x1234);
    EXPECT_TRUE(captured.compatibilityMode);
    EXPECT_FALSE(captured.warnEmulatedDriver);
    EXPECT_EQ(captured.waveOutBlocks, 7);
    EXPECT_EQ(captured.waveOutBlockSize, 999);
    EXPECT_FALSE(captured.redBook);
    EXPECT_FALSE(captured.mute);
    // A mask of -1 keeps its low 16 bits.
    applied.categoryMask = -1;
    MURO::applySettings(applied);
    // This is why a mask that was read as -1 is saved as 65535 in the round trip.
    EXPECT_EQ(MURO::gVolume.categoryMask, 0xFFFFu);
}

TEST_F(SoundSettings, RoundTripThroughTheSettingsFile)
{
    // atcVolumeControl is no key of the library's, so saving must leave it in place with its
    // value.
    writeIni("[Sound]\r\natcVolumeControl=1\r\nSfxVol=29\r\nMasterStereoSeperation=40\r\nModSeperation=-20\r\n");
    closedDevice();
    EXPECT_EQ(mixer().loadSettings(".\\system\\zav.ini", "Sound"), 3072);
    // Init opens the device from the loaded settings. The save below depends on that: after
    // loading alone, saving writes nothing.
    ASSERT_EQ(mixer().init(1 << 16), 1);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    mixer().saveSettings(".\\system\\zav.ini", "Sound");
    mixer().shutdown();

    // Keys already in the file keep their places, and the missing ones follow in the store's
    // order: 4 present and 17 added make 21.
    std::vector<std::string> expected = {"atcVolumeControl", "SfxVol", "MasterStereoSeperation", "ModSeperation"};
    for (const std::string& key : kKeyOrder)
        if (key != "SfxVol" && key != "MasterStereoSeperation" && key != "ModSeperation") expected.push_back(key);
    EXPECT_EQ(crudiniKeys(), expected);
    struct Case {
        const char* key;
        const char* value;
    };
    // DeviceName was not in the file; what is saved is the name of the device that was opened, not
    // the empty setting.
    for (const Case c : {Case{"atcVolumeControl", "1"}, Case{"SfxVol", "29"}, Case{"MasterStereoSeperation", "40"},
             Case{"ModSeperation", "-20"}, Case{"WideStereo", "0"}, Case{"MasterLVol", "67"},
             Case{"ModGameMusicVol", "50"}, Case{"OutBits", "8"}, Case{"OutRate", "11025"},
             Case{"SpeakerCfg", "STEREO"}, Case{"DeviceName", "Default output (scripted)"}, Case{"Mute", "NOPE"},
             Case{"UseRedBook", "YEP"}, Case{"SfxEnabled", "65535"}})
        EXPECT_EQ(iniValue(c.key), c.value) << c.key;
}

// SoundTest's flags claim an open, running device here, yet the file must stay the same to the
// byte. Those flags alone do not let a save through.
TEST_F(SoundSettings, WithoutADeviceOpenedNothingIsSaved)
{
    const std::string before = "[Sound]\r\natcVolumeControl=1\r\nSfxVol=29\r\n";
    writeIni(before);
    mixer().loadSettings(".\\system\\zav.ini", "Sound");
    mixer().saveSettings(".\\system\\zav.ini", "Sound");
    EXPECT_EQ(temp_.read("system/zav.ini"), before);
    EXPECT_EQ(crudiniKeys(), (std::vector<std::string>{"atcVolumeControl", "SfxVol"}));
}

TEST_F(SoundSettings, DeviceThatFailsFallsBackOnceToTheDefault)
{
    output_.devices = {"Card A"};
    struct Case {
        const char* what;
        const char* deviceName;
        bool openFails, threadFails;
        const char* text;
        int32_t lines;
        bool opened;
    };
    // An unknown name costs one line of warning and the default device opens instead. When the
    // open itself or the mixer thread fails, two lines are written and nothing runs. The name
    // "(none)" asks for silence, so it opens nothing and reports nothing.
    for (const Case c : {Case{"missing", "No such device", false, false,
                             "Unable to open the sound device \"No such device\" specified in the configuration", 1, true},
             Case{"listed", "Card A", false, false, "", 0, true},
             Case{"none configured", "", true, false, "You have not configured a sound device.", 2, false},
             Case{"unusable", "Card A", false, true,
                 "Unable to configure the sound device \"Card A\" with the current settings.", 2, false},
             Case{"none wanted", "(none)", false, false, "", 0, false}}) {
        SCOPED_TRACE(c.what);
        // Closing first keeps the previous case's device, or the fixture's flags in the first
        // case, from counting as this case's result.
        MURO::closeSoundDevice();
        output_.openFails = c.openFails;
        // Put back on every turn, because the "unusable" case leaves its failing starter behind
        // for the case after it.
        MURO::gCreateMixerThread = realThread_;
        if (c.threadFails) MURO::gCreateMixerThread = [](void (*)()) { return false; };
        MURO::SSoundConfig config;
        std::snprintf(config.deviceName, sizeof config.deviceName, "%s", c.deviceName);
        testing::internal::CaptureStderr();
        const bool opened = MURO::openFromSettings(config);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(MURO::gOutput.outputRunning, c.opened);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << err;
        if (c.lines > 0) {
            EXPECT_EQ(err.substr(0, err.find('\n')), c.text);
        }
        EXPECT_TRUE(MURO::gSettings.openedOnce);
        if (c.opened) {
            // The name in the config is rewritten to the device really opened: "No such device"
            // becomes "Default output (scripted)".
            const std::string name = std::string(c.deviceName) == "Card A" ? "Card A" : "Default output (scripted)";
            EXPECT_EQ(MURO::gDevice.currentName, name);
            EXPECT_STREQ(config.deviceName, name.c_str());
        }
    }
    MURO::closeSoundDevice();
}

TEST_F(SoundSettings, MuteFromTheSettingsKeepsOutputStopped)
{
    closedDevice();
    MURO::SSoundConfig config;
    config.mute = true;
    // Muted still counts as a successful open: the device is held open with its output stopped,
    // and lifting the mute below starts it without another open call here.
    EXPECT_TRUE(MURO::openFromSettings(config));
    EXPECT_TRUE(MURO::gOutput.deviceOpen);
    EXPECT_FALSE(MURO::gOutput.outputRunning);
    EXPECT_TRUE(config.mute);
    mixer().setMute(0);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    mixer().shutdown();
}

TEST_F(SoundSettings, ConfigureOpensTheRunningSettingsAgain)
{
    // Each value differs from its default (8, 11025, 75 and STEREO), so a reopening that lost the
    // running settings would show.
    writeIni("[Sound]\r\nOutBits=16\r\nOutRate=22050\r\nSfxVol=29\r\nSpeakerCfg=SURROUND\r\n");
    closedDevice();
    mixer().loadSettings(".\\system\\zav.ini", "Sound");
    ASSERT_EQ(mixer().init(1 << 16), 1);
    EXPECT_EQ(MURO::gOutput.bits, 16);
    EXPECT_EQ(MURO::gOutput.rate, 22050);
    EXPECT_EQ(MURO::gOutput.speakerMode, 3);
    MURO::SSoundConfig before;
    MURO::captureSettings(before);
    const int32_t plays = output_.playCount();
    mixer().configure();
    MURO::SSoundConfig after;
    MURO::captureSettings(after);
    // Unchanged settings alone could also mean that nothing happened; one more play proves the
    // output was started again, and just once.
    EXPECT_EQ(output_.playCount(), plays + 1);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    EXPECT_EQ(after.effectsVolume, 29);
    EXPECT_EQ(after.outBits, before.outBits);
    EXPECT_EQ(after.outRate, before.outRate);
    EXPECT_EQ(after.speakerMode, before.speakerMode);
    EXPECT_STREQ(after.deviceName, before.deviceName);
    mixer().shutdown();
}

} // namespace

TEST_F(SoundSettings, TheDuplexSettingDecidesWhetherTheMicrophoneStopsOutput)
{
    // Opening from the settings writes this global, so its value from before the test is kept and
    // put back.
    test_support::RestoredValue<bool> duplex{MURO::gCapture.fullDuplex};
    // With both values tried, at least one turn has to change the flag, whatever it held at the
    // start.
    for (const bool full : {true, false}) {
        closedDevice();
        MURO::SSoundConfig config;
        config.fullDuplex = full;
        EXPECT_TRUE(MURO::openFromSettings(config));
        EXPECT_EQ(MURO::gCapture.fullDuplex, full);
        mixer().shutdown();
    }
}
