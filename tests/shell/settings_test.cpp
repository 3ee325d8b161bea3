/*
 * Checks how the program's global settings reach system/zav.ini under the current folder and how
 * they come back. A test sets globals or writes a file of its own, calls saveSettings or
 * loadSettings, then compares the globals, or the file split into sections, keys and values. The
 * settings belong to the whole process, so the fixture saves them in a second folder before each
 * test and loads them from there afterwards. What that trip through the file cannot bring back is
 * copied by hand. Both calls find the file through the current folder, so the folder has to be
 * switched before them.
 */
#include "shell/startup/settings.h"

#include "foundation/math/units.h"
#include "platform/message_box.h"
#include "render/input/joystick.h"
#include "render/video/renderer_library.h"
#include "render/images/texture_cache.h"
#include "shell/controls/analog_axis.h"

#include "support/restored_value.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_support::TempFolder;

// Runs a test in a fresh working folder with the settings as the program
// starts; every written key and the few read-only ones are put back after.
class SettingsTest : public testing::Test {
protected:
    // The order matters: the save has to run while mDefaults is the current folder, and the switch
    // to mFolder comes last. The test then starts without a zav.ini and cannot overwrite the saved
    // copy.
    void SetUp() override
    {
        // The program's folder always has its system folder.
        std::filesystem::create_directories(mDefaults.path() / "system");
        std::filesystem::create_directories(mFolder.path() / "system");
        std::filesystem::current_path(mDefaults.path());
        saveSettings();
        // These three are read from the file but not written by saveSettings, so the copy saved
        // above does not hold them.
        mFogR = fogConstantR;
        mWindMode = windMode;
        mUnitsFeet = gUnitsFeet;
        // The file cannot restore an empty path: it is written as vrkd3d.dll, and an empty value
        // read back leaves the global as it is.
        std::memcpy(mRendererPath, gRendererSettings.rendererDLLPath, sizeof mRendererPath);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) mGuids[axis] = getAxisGUID(axis);
        std::filesystem::current_path(mFolder.path());
    }

    void TearDown() override
    {
        // Cleared before the load, which would otherwise call a test's readSituationSettings hook
        // once more.
        gSettingsHooks = {};
        std::filesystem::current_path(mDefaults.path());
        loadSettings();
        // The copies kept by hand go back after loadSettings, so that they win over what the load
        // has set.
        fogConstantR = mFogR;
        windMode = mWindMode;
        gUnitsFeet = mUnitsFeet;
        // Saving to a new file leaves these two keys out while they are 0. The load above then
        // finds no line for them and would let a test's value stand, such as the 3 from
        // RoundTripsChangedValues.
        useDebugPrint = 0;
        useATCLog = 0;
        std::memcpy(gRendererSettings.rendererDLLPath, mRendererPath, sizeof mRendererPath);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            uint32_t parts[4];
            // setAxisGUID takes an identifier as four 32-bit parts, which is the form toParts
            // gives.
            mGuids[axis].toParts(parts);
            setAxisGUID(axis, parts[0], parts[1], parts[2], parts[3]);
        }
    }

    void writeFile(const std::string& text) { mFolder.write("system/zav.ini", text); }
    std::string readFile() { return mFolder.read("system/zav.ini"); }

    struct Entry {
        std::string section;
        std::string key;
        std::string value;
        bool operator==(const Entry&) const = default;
    };

    // The file's keys in file order with their sections.
    std::vector<Entry> entries()
    {
        std::vector<Entry> list;
        std::string section;
        std::string text = readFile();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            // A last line without a line end runs to the end of the text; start then lands beyond
            // text.size() and the loop stops.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 2;
            if (line.empty()) continue;
            if (line.front() == '[') {
                // Takes off both brackets: "[SIM]" has five characters, and three of them from
                // position 1 give SIM. The name holds for the keys that follow, up to the next
                // bracketed line.
                section = line.substr(1, line.size() - 2);
                continue;
            }
            // Splits at the first '=', so "allowedModules=" gives an empty value. A line without
            // one, such as "; mine" in the link test, becomes an entry whose key and value are
            // both the whole line, because npos + 1 wraps round to 0.
            size_t equals = line.find('=');
            list.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
        }
        return list;
    }

    // Reads and splits the file again on each call, so it sees the latest save. The first match
    // wins. "(missing)" tells an absent key from one that is present with an empty value, which
    // gives "".
    std::string value(const std::string& section, const std::string& key)
    {
        for (const Entry& entry : entries()) {
            if (entry.section == section && entry.key == key) return entry.value;
        }
        return "(missing)";
    }

    TempFolder mFolder;

private:
    TempFolder mDefaults;
    // Has to stay below mFolder, whose path it takes: members are built in the order they are
    // declared.
    test_support::CurrentFolder mCurrent{mFolder.path()};
    int32_t mFogR = 0;
    int32_t mWindMode = 0;
    int32_t mUnitsFeet = 0;
    // Sized from the global itself, so both memcpy calls move the whole array and cannot run past
    // either end.
    char mRendererPath[sizeof gRendererSettings.rendererDLLPath] = {};
    platform::SJoystickGUID mGuids[kAnalogAxisCount];
    // Going back through the file does not bring these back: the null zone
    // is kept in 1/65536 steps, and an empty camera text keeps the camera.
    test_support::RestoredValue<float> mNullZone{gNullZone};
    test_support::RestoredValue<STag> mCameraWinMode{cameraWinMode};
};

// With no file to start from, the save lays out each section and key itself, so the list fixes the
// order of writing as well as the values. A setting that is added, moved or given another default
// needs the same change here. The values are those the program starts with, so the test also
// relies on the fixture having put everything back after earlier tests.
TEST_F(SettingsTest, FirstWriteCreatesTheFileInWriteOrder)
{
    saveSettings();
    std::vector<Entry> expected = {
        {"Graphics", "airShadowFlag", "0"},
        {"Graphics", "showDistantClouds", "0"},
        {"Graphics", "flatShadeFlag", "0"},
        {"Graphics", "filterFlag", "1"},
        {"Graphics", "useAGPFlag", "0"},
        {"Graphics", "gamePIXX", "640"},
        {"Graphics", "gamePIXY", "480"},
        {"Graphics", "gameBitsPerPixel", "8"},
        {"Graphics", "autoFullScreen", "1"},
        {"Graphics", "useDirect3D", "0"},
        {"Graphics", "ditherFlag", "1"},
        {"Graphics", "useLensFlare", "1"},
        {"Graphics", "numTextureSlots", "768"},
        {"Graphics", "environmentMap", "0"},
        {"Graphics", "rendererVideoCard", "0"},
        {"Graphics", "textureDetailThreshold", "2"},
        {"Graphics", "exteriorCamZoom", "32768"},
        {"Graphics", "interiorCamZoom", "40960"},
        {"Graphics", "useNightLights", "3"},
        {"Graphics", "limitTaxiwayPavementDistance", "0"},
        {"Graphics", "detailTileMinimumPixels", "24"},
        {"Graphics", "detailTileAutoDisable", "1"},
        {"Graphics", "popBuildingsIntoView", "0"},
        {"Graphics", "popBuildingsTolerance", "20"},
        {"Graphics", "desiredMinPossibleVisibility", "500"},
        {"Graphics", "desiredMaxPossibleVisibility", "58080"},
        {"Graphics", "rendererDLLPath", "vrkd3d.dll"},
        {"ATC", "showServiceNames", "1"},
        {"ATC", "showATCScrollingText", "1"},
        {"ATC", "forceLargeAirportsInList", "0"},
        {"Editors", "padComPort", "2"},
        {"Editors", "padBaudRate", "9600"},
        {"Editors", "padBits", "8"},
        {"Editors", "padParity", "2"},
        {"Editors", "padStopBits", "0"},
        {"Editors", "editorScreenXSize", "640"},
        {"Editors", "editorScreenYSize", "480"},
        {"Editors", "editorScreenBPP", "16"},
    };
    // Both tables are indexed by axis and match enabled and deviceAxis in gAnalogAxes.rows. Axis
    // 2, for example, has to give setAxis2=-1 and curAxis2=5.
    const int kEnabled[kAnalogAxisCount] = {-1, -1, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0};
    const int kDeviceAxis[kAnalogAxisCount] = {0, 1, 5, 2, 3, 4, 2, 2, 2, 2, 7, 7, 7, 7, 6, 6, 6, 6};
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        std::string n = std::to_string(axis);
        expected.push_back({"Control", "swapAxis" + n, "0"});
        expected.push_back({"Control", "setAxis" + n, std::to_string(kEnabled[axis])});
        expected.push_back({"Control", "curAxis" + n, std::to_string(kDeviceAxis[axis])});
        // An identifier is written as eleven numbers: data1, data2, data3 and the eight bytes of
        // data4.
        expected.push_back({"Control", "guidAxis" + n, "0 0 0 0 0 0 0 0 0 0 0"});
    }
    // NullZone is the fraction in steps of 1/65536, cut to a whole number: 0.075 * 65536 = 4915.2
    // is written as 4915. useDebugPrint and useATCLog are not in the list because they are 0.
    std::vector<Entry> rest = {
        {"Control", "PFCCOMPort", "COM2"},
        {"Control", "usePFC", "0"},
        {"Sound", "atcVolumeControl", "1"},
        {"SIM", "finiteFuel", "1"},
        {"SIM", "finiteBatteryLife", "0"},
        {"SIM", "noPfactor", "0"},
        {"SIM", "noPropTorque", "0"},
        {"SIM", "exaggeratedControls", "0"},
        {"SIM", "autoMixture", "15"},
        {"SIM", "autoPropeller", "0"},
        {"SIM", "icePropeller", "0"},
        {"SIM", "iceEngine", "0"},
        {"SIM", "iceWing", "0"},
        {"SIM", "icePitot", "0"},
        {"SIM", "useClouds", "0"},
        {"SIM", "objectCollisions", "7"},
        {"SIM", "noSpins", "0"},
        {"SIM", "QuickStarts", "0"},
        {"SIM", "noGyroDrift", "0"},
        {"SIM", "minFrameRate", "0"},
        {"SIM", "ignoreSlickness", "0"},
        {"SIM", "coupleAirBrake", "1"},
        {"SIM", "coupleRudderAileron", "0"},
        {"SIM", "gaugeDetail", "1"},
        {"SIM", "useDynamicScenery", "1"},
        {"SIM", "numDynamicScenery", "10"},
        {"SIM", "loadDefaultSceneryModels", "3"},
        {"SIM", "batteryDrainGainTimes10k", "100"},
        {"SIM", "percentOfWindOnGround", "0"},
        {"SIM", "enableIcingMessage", "2"},
        {"SIM", "drawMessageBoxes", "3"},
        {"SIM", "allowDLLFiles", "0"},
        {"SIM", "allowedModules", ""},
        {"SIM", "NullZone", "4915"},
        {"Windows", "cameraWinXPos", "16"},
        {"Windows", "cameraWinYPos", "16"},
        {"Windows", "cameraWinXSize", "200"},
        {"Windows", "cameraWinYSize", "150"},
        {"Windows", "cameraWinOpen", "0"},
        {"Windows", "cameraWinMode", ""},
        {"Windows", "mapWinXPos", "16"},
        {"Windows", "mapWinYPos", "16"},
        {"Windows", "mapWinXSize", "200"},
        {"Windows", "mapWinYSize", "150"},
        {"Windows", "mapWinOpen", "0"},
        {"Windows", "mapWinBlend", "0"},
        {"Windows", "mapWinBlendPercent", "100"},
        {"Windows", "axisWinXPos", "16"},
        {"Windows", "axisWinYPos", "16"},
        {"Windows", "axisWinXSize", "200"},
        {"Windows", "axisWinYSize", "150"},
        {"Windows", "axisWinOpen", "0"},
        {"Windows", "vectorWinXPos", "16"},
        {"Windows", "vectorWinYPos", "16"},
        {"Windows", "vectorWinXSize", "240"},
        {"Windows", "vectorWinYSize", "240"},
        {"Windows", "vectorWinOpen", "0"},
        {"Windows", "messageWinXPos", "10"},
        {"Windows", "messageWinYPos", "-1"},
        {"Windows", "messageWinXSize", "300"},
        {"Windows", "messageWinYSize", "32"},
        {"Windows", "atcMenuXPos", "1"},
        {"Windows", "atcMenuYPos", "1"},
        {"Cockpit", "mouseScrollingEnabled", "1"},
        {"Cockpit", "autoStretchMainWindow", "1"},
        {"Cockpit", "forceFullWidthMainWindow", "0"},
        {"Cockpit", "useIFRPanels", "0"},
        {"Cockpit", "drawCockpitArrows", "1"},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    const char* vector[] = {
        "vectorWindowDrawAirport=1", "vectorWindowDrawVOR=1", "vectorWindowDrawNDB=1",
        "vectorWindowDrawAirportName=0", "vectorWindowDrawAirportIdentifier=1", "vectorWindowDawVORName=0",
        "vectorWindowDrawVORIdentifier=1", "vectorWindowDrawVORFrequency=1", "vectorWindowDrawNDBName=0",
        "vectorWindowDrawNDBIdentifier=1", "vectorWindowDrawLabels=1", "vectorWindowDrawCompassPlate=1",
        "vectorWindowDrawCursorInformation=0", "vectorWindowDrawCursorDistance=1",
        "vectorWindowDrawCursorBearingTo=1", "vectorWindowDrawCursorRadialFrom=0", "vectorWindowDrawTime=0",
        "vectorWindowDrawDate=0", "vectorWindowDrawSpeed=1", "vectorWindowDrawAltitude=0",
        "vectorWindowDrawViewDistance=1", "vectorWindowDrawLatLon=0", "vectorWindowGraphicsMode=1",
        "vectorWindowBackgroundMode=0", "vectorWindowDistanceMeasurementMode=4",
        "vectorWindowCompassPlateFadeState=1",
    };
    for (const char* line : vector) {
        std::string text(line);
        size_t equals = text.find('=');
        expected.push_back({"VectorWindow", text.substr(0, equals), text.substr(equals + 1)});
    }

    std::vector<Entry> actual = entries();
    // Stops the test on a difference, since the loop below indexes actual by the size of expected
    // and could read past its end.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Joined into one text so that a failure prints section, key and value together.
        EXPECT_EQ(actual[i].section + "/" + actual[i].key + "=" + actual[i].value,
                  expected[i].section + "/" + expected[i].key + "=" + expected[i].value)
            << "entry " << i;
    }
    // entries() skips blank lines, so the start is checked on the raw text: ten characters of
    // section name with brackets, then the two of the line end.
    EXPECT_EQ(readFile().substr(0, 12), "[Graphics]\r\n");
}

// The file names one key in each of two sections. A key that is absent, whether or not its section
// is there, has to leave its setting at the default.
TEST_F(SettingsTest, MissingKeysKeepTheirDefaults)
{
    writeFile("[Graphics]\r\ngamePIXX=1024\r\n[SIM]\r\nfiniteFuel=0\r\n");
    loadSettings();
    EXPECT_EQ(gamePIXX, 1024);
    EXPECT_EQ(gamePIXY, 480);
    EXPECT_EQ(gameBitsPerPixel, 8);
    EXPECT_EQ(finiteFuel, 0);
    EXPECT_EQ(autoMixture, 15);
    EXPECT_EQ(editorScreenBPP, 16);
    EXPECT_EQ(messageWinYPos, -1);
    EXPECT_FLOAT_EQ(desiredMaxPossibleVisibility, 58080.0f);
    // The null zone goes through its steps even when the key is absent: 0.075 becomes 4915 /
    // 65536, about 0.074997. EXPECT_FLOAT_EQ is strict enough to tell the two apart.
    EXPECT_FLOAT_EQ(gNullZone, 4915.0f / 65536.0f);
    EXPECT_STREQ(PFCCOMPort, "COM2");
    EXPECT_EQ(gAnalogAxes.rows[2].deviceAxis, 5);
    EXPECT_EQ(gAnalogAxes.rows[6].enabled, -1);
}

// Saves changed values, sets the globals back and loads. The reset in the middle is what gives the
// test its force: a setting that was not written, or not read, shows up with its default.
TEST_F(SettingsTest, RoundTripsChangedValues)
{
    gamePIXX = 1024;
    gameBitsPerPixel = 16;
    gRendererSettings.filterFlag = 0;
    editorScreenXSize = 800;
    usePFC = 1;
    std::strcpy(PFCCOMPort, "COM7");
    std::strcpy(allowedModules, "map.so;AUTOPILOT.SO");
    // Has to be other than 0 here, or a new file would get no such key.
    useDebugPrint = 3;
    messageWinYPos = -20;
    vectorWindowDistanceMeasurementMode = 2;
    // The fraction tells cutting from rounding: 1234 has to come back, not 1235.
    desiredMinPossibleVisibility = 1234.75f;
    // Likewise 0.1 * 65536 = 6553.6 has to be written as 6553, not 6554.
    gNullZone = 0.1f;
    gAnalogAxes.rows[4].swapped = 1;
    gAnalogAxes.rows[4].enabled = 1;
    gAnalogAxes.rows[4].deviceAxis = 9;
    cameraWinMode = 'cock';
    setAxisGUID(4, 0x80000001u, 0xBEEF1234u, 0x04030201u, 0xFFFEFDFCu);
    saveSettings();

    EXPECT_EQ(value("SIM", "useDebugPrint"), "3");
    // The text starts with the tag's low byte. The literal 'cock' holds its last letter there, so
    // the letters come out in reverse.
    EXPECT_EQ(value("Windows", "cameraWinMode"), "kcoc");
    // data1 is written as a signed number, so 0x80000001 becomes -2147483647. The second part
    // splits into its low half 0x1234 = 4660 and its high half 0xBEEF = 48879. The last two parts
    // give their bytes from the lowest up: 0x04030201 is 1 2 3 4.
    EXPECT_EQ(value("Control", "guidAxis4"), "-2147483647 4660 48879 1 2 3 4 252 253 254 255");
    EXPECT_EQ(value("SIM", "NullZone"), "6553");

    // Back to the defaults, then read: every changed value returns.
    gamePIXX = 640;
    gameBitsPerPixel = 8;
    gRendererSettings.filterFlag = 1;
    editorScreenXSize = 640;
    usePFC = 0;
    std::strcpy(PFCCOMPort, "COM2");
    allowedModules[0] = '\0';
    useDebugPrint = 0;
    messageWinYPos = -1;
    vectorWindowDistanceMeasurementMode = 4;
    desiredMinPossibleVisibility = 500.0f;
    gNullZone = 0.075f;
    gAnalogAxes.rows[4].swapped = 0;
    gAnalogAxes.rows[4].enabled = 0;
    gAnalogAxes.rows[4].deviceAxis = 3;
    cameraWinMode = 0u;
    setAxisGUID(4, 0, 0, 0, 0);
    loadSettings();
    EXPECT_EQ(gamePIXX, 1024);
    EXPECT_EQ(gameBitsPerPixel, 16);
    EXPECT_EQ(gRendererSettings.filterFlag, 0);
    EXPECT_EQ(editorScreenXSize, 800);
    EXPECT_EQ(usePFC, 1);
    EXPECT_STREQ(PFCCOMPort, "COM7");
    EXPECT_STREQ(allowedModules, "map.so;AUTOPILOT.SO");
    EXPECT_EQ(useDebugPrint, 3);
    EXPECT_EQ(messageWinYPos, -20);
    EXPECT_EQ(vectorWindowDistanceMeasurementMode, 2);
    EXPECT_FLOAT_EQ(desiredMinPossibleVisibility, 1234.0f);  // whole feet in the file
    EXPECT_FLOAT_EQ(gNullZone, 6553.0f / 65536.0f);
    EXPECT_EQ(gAnalogAxes.rows[4].swapped, 1);
    EXPECT_EQ(gAnalogAxes.rows[4].enabled, 1);
    EXPECT_EQ(gAnalogAxes.rows[4].deviceAxis, 9);
    EXPECT_EQ(cameraWinMode.getCode(), static_cast<uint32_t>('cock'));
    platform::SJoystickGUID guid = getAxisGUID(4);
    EXPECT_EQ(guid.data1, 0x80000001u);
    EXPECT_EQ(guid.data2, 0x1234u);
    EXPECT_EQ(guid.data3, 0xBEEFu);
    const uint8_t bytes[8] = {1, 2, 3, 4, 0xFC, 0xFD, 0xFE, 0xFF};
    EXPECT_EQ(0, std::memcmp(guid.data4, bytes, 8));

    // Written again unchanged.
    std::string before = readFile();
    // The globals now hold only what the file can express, so converting them again loses nothing:
    // 6553 / 65536 * 65536 is exactly 6553.
    saveSettings();
    EXPECT_EQ(readFile(), before);
}

// Gives the loader values it has to limit, cut or ignore, then saves to see what it kept. The
// sections stand in another order than saveSettings writes them, which must not matter to the
// load.
TEST_F(SettingsTest, ConvertsOnTheWay)
{
    // Emptied first, so that the empty key below meets an empty global and the save then has to
    // supply the default name.
    gRendererSettings.rendererDLLPath[0] = '\0';
    writeFile(
        "[Graphics]\r\nnumTextureSlots=5000\r\nrendererDLLPath=\r\n"
        "[SIM]\r\nNullZone=6553\r\n"
        "[Control]\r\nswapAxis0=257\r\nPFCCOMPort=\r\n"
        "[Windows]\r\ncameraWinMode=ab\r\n");
    loadSettings();
    // 5000 is brought down to the limit of 2000, and the save below puts 2000 in the file in its
    // place.
    EXPECT_EQ(gNumTextureSlots, 2000);
    EXPECT_FLOAT_EQ(gNullZone, 6553.0f / 65536.0f);
    // 257 is 0x101, and its low byte is 1.
    EXPECT_EQ(gAnalogAxes.rows[0].swapped, 1);     // kept as a byte
    EXPECT_STREQ(PFCCOMPort, "");                  // present and empty: emptied
    EXPECT_EQ(cameraWinMode.getCode(), 0x6261u);   // 'a' low byte, 'b' next, the rest zero
    EXPECT_STREQ(gRendererSettings.rendererDLLPath, "");  // empty: the default name stays
    saveSettings();
    EXPECT_EQ(value("Graphics", "numTextureSlots"), "2000");
    EXPECT_EQ(value("Graphics", "rendererDLLPath"), "vrkd3d.dll");
    EXPECT_EQ(value("SIM", "NullZone"), "6553");
    // The two zero bytes at the top of the tag add nothing to the text.
    EXPECT_EQ(value("Windows", "cameraWinMode"), "ab");

    writeFile("[Graphics]\r\nrendererDLLPath=other.so\r\n");
    loadSettings();
    EXPECT_STREQ(gRendererSettings.rendererDLLPath, "other.so");
    // An empty value does not clear a path that is already set, unlike PFCCOMPort above, which an
    // empty value empties.
    writeFile("[Graphics]\r\nrendererDLLPath=\r\n");
    loadSettings();
    EXPECT_STREQ(gRendererSettings.rendererDLLPath, "other.so");
}

// Loads three texts: an empty one, one with too few numbers and one with too many. Axes 3 and 5
// get known identifiers first, so that whatever the text leaves alone can be recognised.
TEST_F(SettingsTest, AxisIdentifierText)
{
    setAxisGUID(3, 7, 8, 9, 10);
    // The third part fills data4[0] to data4[3] with 0xDD and the fourth fills the other four
    // bytes with 0xEE, neither of which the text for axis 5 contains.
    setAxisGUID(5, 0xAAAAAAAAu, 0xBBBBCCCCu, 0xDDDDDDDDu, 0xEEEEEEEEu);
    writeFile(
        "[Control]\r\nguidAxis3=\r\n"
        "guidAxis5=1 65537 -1\r\n"
        "guidAxis6=12 13 14 15 16 17 18 19 20 21 22 23\r\n");
    loadSettings();
    platform::SJoystickGUID unchanged = getAxisGUID(3);
    uint32_t parts[4];
    unchanged.toParts(parts);
    EXPECT_EQ(parts[0], 7u);
    EXPECT_EQ(parts[1], 8u);
    EXPECT_EQ(parts[2], 9u);
    EXPECT_EQ(parts[3], 10u);

    // Three numbers: the first field, the 16-bit fields cut to 16 bits; the
    // bytes the text does not give keep their values.
    platform::SJoystickGUID partial = getAxisGUID(5);
    EXPECT_EQ(partial.data1, 1u);
    // 65537 is 0x10001, which leaves 1 in 16 bits; the -1 after it leaves 0xFFFF.
    EXPECT_EQ(partial.data2, 1u);
    EXPECT_EQ(partial.data3, 0xFFFFu);
    EXPECT_EQ(partial.data4[0], 0xDD);
    EXPECT_EQ(partial.data4[7], 0xEE);

    platform::SJoystickGUID full = getAxisGUID(6);
    EXPECT_EQ(full.data1, 12u);
    // The text has twelve numbers. data4[7] takes the eleventh, 22, and the twelfth, 23, is
    // ignored.
    EXPECT_EQ(full.data4[7], 22);
}

TEST_F(SettingsTest, ReadOnlyAndConditionalKeys)
{
    writeFile("[Graphics]\r\nfogConstantR=100\r\n[SIM]\r\nwindMode=0\r\nunitsFeet=2\r\nuseTowerCamera=1\r\n"
              "useDebugPrint=0\r\n");
    loadSettings();
    EXPECT_EQ(fogConstantR, 100);
    EXPECT_EQ(windMode, 0);
    EXPECT_EQ(gUnitsFeet, 2);
    // Changed after the load, so that a save which did write these keys would show 50 and 1
    // instead of 100 and 0.
    fogConstantR = 50;
    windMode = 1;
    // Works on the file that is already there: lines the save does not write have to come through
    // it as they were.
    saveSettings();
    // Never written: the user's values stay.
    EXPECT_EQ(value("Graphics", "fogConstantR"), "100");
    EXPECT_EQ(value("SIM", "windMode"), "0");
    EXPECT_EQ(value("SIM", "unitsFeet"), "2");
    EXPECT_EQ(value("SIM", "useTowerCamera"), "1");
    // Present in the file already, but 0 now: left as it was.
    EXPECT_EQ(value("SIM", "useDebugPrint"), "0");
    EXPECT_EQ(value("SIM", "useATCLog"), "(missing)");
}

// Stands outside the test because the hooks are lambdas without captures and cannot reach a test's
// local variables. It lives on after a test, so the user clears it first.
std::vector<std::string> gSettingCalls;

// The hooks for the situation's keys have to run after the SIM section and before the Windows
// section, both in loading and in saving.
TEST_F(SettingsTest, SituationKeysBetweenSimAndWindows)
{
    gSettingCalls.clear();
    // No hooks are set at this point, so this also shows that a save does without them.
    saveSettings();
    EXPECT_TRUE(gSettingCalls.empty());
    // Notes one setting from each side at the moment of the call. The file gives 1 and 99, so "1
    // 16" means that SIM had been read while cameraWinXPos still had its default.
    gSettingsHooks.readSituationSettings = [] {
        gSettingCalls.push_back("read " + std::to_string(allowDLLFiles) + " " + std::to_string(cameraWinXPos));
    };
    gSettingsHooks.writeSituationSettings = [] {
        writeSettingString("Situation", "keySetName", "mine");
        gSettingCalls.push_back("write");
    };
    writeFile("[SIM]\r\nallowDLLFiles=1\r\n[Windows]\r\ncameraWinXPos=99\r\n");
    loadSettings();
    ASSERT_EQ(gSettingCalls.size(), 1u);
    EXPECT_EQ(gSettingCalls[0], "read 1 16");  // SIM read, Windows not yet
    EXPECT_EQ(cameraWinXPos, 99);
    // Removed so that the positions below come from this save alone and not from lines the file
    // already had.
    std::filesystem::remove(mFolder.path() / "system/zav.ini");
    saveSettings();
    std::vector<Entry> list = entries();
    // If keySetName is not in the file, situation stays 0, which cannot equal nullZone + 1, so the
    // check below fails.
    size_t situation = 0, nullZone = 0, firstWindow = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].key == "keySetName") situation = i;
        if (list[i].key == "NullZone") nullZone = i;
        if (list[i].key == "cameraWinXPos") firstWindow = i;
    }
    // NullZone is the last key of SIM and cameraWinXPos the first of Windows, so the hook's key
    // has to stand directly between them.
    EXPECT_EQ(situation, nullZone + 1);
    EXPECT_EQ(firstWindow, situation + 1);
}

}  // namespace

namespace {

// Both settings are floats in memory and whole numbers in the file. 2147483647 has no exact float:
// the nearest is 2147483648, one more than a 32-bit integer holds, so the save has to limit it to
// get the same text back. -2147483648 is exact.
TEST_F(SettingsTest, NullZoneAndVisibilityAtTheIntegerLimitsSurviveARun)
{
    for (const char* text : {"2147483647", "-2147483648"}) {
        SCOPED_TRACE(text);
        writeFile(std::string("[Graphics]\r\ndesiredMaxPossibleVisibility=") + text +
                  "\r\n[SIM]\r\nNullZone=" + text + "\r\n");
        loadSettings();
        saveSettings();
        EXPECT_EQ(value("SIM", "NullZone"), text);
        EXPECT_EQ(value("Graphics", "desiredMaxPossibleVisibility"), text);
        // And once more: the value read back converts the same way.
        loadSettings();
        saveSettings();
        EXPECT_EQ(value("SIM", "NullZone"), text);
    }
}

// A save that put a new file in place of the path it was given would turn the link into a plain
// file and leave the target with the old value. The link has to stay, and the target has to get
// the new number and keep its comment line.
TEST_F(SettingsTest, SavingThroughASymbolicLinkUpdatesItsTarget)
{
    mFolder.write("real/zav.ini", "; mine\r\n[SIM]\r\nNullZone=6553\r\n");
    std::filesystem::remove(mFolder.path() / "system/zav.ini");
    // A relative link target counts from the folder that holds the link, so "../real" leads from
    // system to the real folder beside it.
    std::filesystem::create_symlink("../real/zav.ini", mFolder.path() / "system/zav.ini");
    loadSettings();
    gNullZone = 100.0f / 65536.0f;
    saveSettings();
    EXPECT_TRUE(std::filesystem::is_symlink(mFolder.path() / "system/zav.ini"));
    EXPECT_EQ(value("SIM", "NullZone"), "100");
    // With position 0, rfind can match only at the very start, so 0 means the text still begins
    // with the comment line.
    EXPECT_EQ(mFolder.read("real/zav.ini").rfind("; mine\r\n", 0), 0u);
    // Nothing was left beside the link or its target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder.path() / "real"),
                            std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder.path() / "system"),
                            std::filesystem::directory_iterator()), 1);
}

// A folder the program may read but not write. Root writes everywhere, so
// the save then runs in a process of its own as an ordinary user.
TEST_F(SettingsTest, SavingIntoAReadOnlyFolderSaysSoOnceAndKeepsTheFile)
{
    // The file itself may be written by anyone (0666); only its folder refuses new entries (0555).
    // The test therefore also fixes that a save does not fall back to writing into the file in
    // place.
    const std::string before = "[SIM]\r\nNullZone=6553\r\n";
    writeFile(before);
    ::chmod(mFolder.str().c_str(), 0755);
    ::chmod(mFolder.file("system/zav.ini").c_str(), 0666);
    ::chmod(mFolder.file("system").c_str(), 0555);
    // The block runs in a child process, so the dropped rights, the message box backend and the
    // changed null zone do not reach later tests. The group is changed before the user, while the
    // process still has the right to do so. Each exit code names one failure: 10 for keeping root,
    // 11 for a number of messages other than one, 12 for another opening text and 13 for a text
    // without the file name.
    EXPECT_EXIT(
        {
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(10);
            platform::CHeadlessMessageBoxes boxes;
            boxes.setEcho(false);
            platform::setMessageBoxBackend(&boxes);
            loadSettings();
            gNullZone = 0.5f;
            saveSettings();
            if (boxes.shown().size() != 1) _exit(11);
            const std::string& text = boxes.shown()[0].text;
            if (text.find("A file could not be opened for writing.") != 0) _exit(12);
            if (text.find("zav.ini") == std::string::npos) _exit(13);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::chmod(mFolder.file("system").c_str(), 0755);
    // Read in the parent after the child has ended. A save that got through would have left 0.5 *
    // 65536 = 32768 here.
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder.path() / "system"),
                            std::filesystem::directory_iterator()), 1);
}

}  // namespace
