/*
 * Moves the program's settings between global variables and the sections of one profile file.
 * Tables pair a key's text with the address of its global, and the same helpers walk them for
 * loading and saving. The starting values of the globals serve as the defaults, because an integer
 * read passes the present value as the fallback for a missing key. loadSettings and saveSettings
 * each open one batch around all sections, and a save also keeps a shared state that gathers write
 * failures into a single message.
 */
#include "shell/startup/settings.h"

#include "foundation/text/message_lookup.h"
#include "foundation/math/units.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "render/input/joystick.h"
#include "render/video/renderer_library.h"
#include "render/images/texture_cache.h"
#include "shell/controls/analog_axis.h"
#include "shell/devices/serial_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Callbacks through which other parts add their settings to a load or save. Each pointer is tested
// before its call, so an unset hook just leaves its step out.
SSettingsHooks gSettingsHooks;

int32_t gamePIXX = 640;
int32_t gamePIXY = 480;
int32_t gameBitsPerPixel = 8;
int32_t airShadowFlag = 0;
int32_t showDistantClouds = 0;
int32_t flatShadeFlag = 0;
int32_t autoFullScreen = 1;
int32_t useLensFlare = 1;
int32_t environmentMap = 0;
int32_t textureDetailThreshold = 2;
int32_t exteriorCamZoom = 32768;
int32_t interiorCamZoom = 40960;
int32_t useNightLights = 3;
int32_t limitTaxiwayPavementDistance = 0;
int32_t detailTileMinimumPixels = 24;
int32_t detailTileAutoDisable = 1;
int32_t fogConstantR = 192;
int32_t fogConstantG = 218;
int32_t fogConstantB = 234;
int32_t popBuildingsIntoView = 0;
int32_t popBuildingsTolerance = 20;
// These two are floats in memory but whole numbers in the file, stored with a scale of 1: a value
// of 500.7 is saved as 500 and loaded as 500.0.
float desiredMinPossibleVisibility = 500.0f;
float desiredMaxPossibleVisibility = 58080.0f;

int32_t showServiceNames = 1;
int32_t showATCScrollingText = 1;
int32_t forceLargeAirportsInList = 0;

int32_t padComPort = 2;
int32_t padBaudRate = 9600;
int32_t padBits = 8;
int32_t padParity = 2;
int32_t padStopBits = 0;
int32_t editorScreenXSize = 640;
int32_t editorScreenYSize = 480;
int32_t editorScreenBPP = 16;

char PFCCOMPort[32] = "COM2";
int32_t usePFC = 0;

int32_t atcVolumeControl = 1;

int32_t windMode = 1;
int32_t useStandardDay = 0;
int32_t limitAirspeed = 1;
int32_t logBlackBoxToDisk = 0;
int32_t allowDLLFiles = 0;
// Unlike the integer settings, this text does not survive a missing key: readSim reads it with an
// empty fallback, so a load without the key leaves the list empty.
char allowedModules[1024] = "";
int32_t finiteFuel = 1;
int32_t finiteBatteryLife = 0;
int32_t noPfactor = 0;
int32_t noPropTorque = 0;
int32_t exaggeratedControls = 0;
int32_t autoMixture = 15;
int32_t autoPropeller = 0;
int32_t icePropeller = 0;
int32_t iceEngine = 0;
int32_t iceWing = 0;
int32_t icePitot = 0;
int32_t useClouds = 0;
int32_t objectCollisions = 7;
int32_t noSpins = 0;
int32_t QuickStarts = 0;
int32_t noGyroDrift = 0;
int32_t minFrameRate = 0;
int32_t ignoreSlickness = 0;
int32_t coupleAirBrake = 1;
int32_t coupleRudderAileron = 0;
int32_t gaugeDetail = 1;
int32_t useDynamicScenery = 1;
int32_t numDynamicScenery = 10;
int32_t loadDefaultSceneryModels = 3;
int32_t useDebugPrint = 0;
int32_t useATCLog = 0;
int32_t batteryDrainGainTimes10k = 100;
int32_t percentOfWindOnGround = 0;
int32_t enableIcingMessage = 2;
int32_t drawMessageBoxes = 3;
int32_t useTowerCamera = 0;

int32_t cameraWinXPos = 16;
int32_t cameraWinYPos = 16;
int32_t cameraWinXSize = 200;
int32_t cameraWinYSize = 150;
int32_t cameraWinOpen = 0;
// Stored as four characters of text and not as a number, so it has its own reader and writer and
// is not in kCameraWindowKeys.
STag cameraWinMode;
int32_t mapWinXPos = 16;
int32_t mapWinYPos = 16;
int32_t mapWinXSize = 200;
int32_t mapWinYSize = 150;
int32_t mapWinOpen = 0;
int32_t mapWinBlend = 0;
int32_t mapWinBlendPercent = 100;
int32_t axisWinXPos = 16;
int32_t axisWinYPos = 16;
int32_t axisWinXSize = 200;
int32_t axisWinYSize = 150;
int32_t axisWinOpen = 0;
int32_t vectorWinXPos = 16;
int32_t vectorWinYPos = 16;
int32_t vectorWinXSize = 240;
int32_t vectorWinYSize = 240;
int32_t vectorWinOpen = 0;
int32_t messageWinXPos = 10;
int32_t messageWinYPos = -1;
int32_t messageWinXSize = 300;
int32_t messageWinYSize = 32;
int32_t atcMenuXPos = 1;
int32_t atcMenuYPos = 1;

int32_t mouseScrollingEnabled = 1;
int32_t autoStretchMainWindow = 1;
int32_t forceFullWidthMainWindow = 0;
int32_t useIFRPanels = 0;
int32_t drawCockpitArrows = 1;

int32_t vectorWindowDrawAirport = 1;
int32_t vectorWindowDrawVOR = 1;
int32_t vectorWindowDrawNDB = 1;
int32_t vectorWindowDrawAirportName = 0;
int32_t vectorWindowDrawAirportIdentifier = 1;
// The key text in kVectorWindowKeys has this same spelling. The variable can be renamed freely,
// but with another key text the value in existing settings files would no longer be found.
int32_t vectorWindowDawVORName = 0;
int32_t vectorWindowDrawVORIdentifier = 1;
int32_t vectorWindowDrawVORFrequency = 1;
int32_t vectorWindowDrawNDBName = 0;
int32_t vectorWindowDrawNDBIdentifier = 1;
int32_t vectorWindowDrawLabels = 1;
int32_t vectorWindowDrawCompassPlate = 1;
int32_t vectorWindowDrawCursorInformation = 0;
int32_t vectorWindowDrawCursorDistance = 1;
int32_t vectorWindowDrawCursorBearingTo = 1;
int32_t vectorWindowDrawCursorRadialFrom = 0;
int32_t vectorWindowDrawTime = 0;
int32_t vectorWindowDrawDate = 0;
int32_t vectorWindowDrawSpeed = 1;
int32_t vectorWindowDrawAltitude = 0;
int32_t vectorWindowDrawViewDistance = 1;
int32_t vectorWindowDrawLatLon = 0;
int32_t vectorWindowGraphicsMode = 1;
int32_t vectorWindowBackgroundMode = 0;
int32_t vectorWindowDistanceMeasurementMode = 4;
int32_t vectorWindowCompassPlateFadeState = 1;

namespace {

// Upper limit for gNumTextureSlots, applied right after the key is read: 5000 in the file becomes
// 2000 in memory.
constexpr int32_t kMaxTextureSlots = 2000;

// The save in progress: whether one of its writes failed.
struct SSaveState {
    // True only between the start of saveSettings and the end of its commit. Outside that time a
    // failed single write is not recorded.
    bool running = false;
    bool failed = false;
};
// Shared by saveSettings, which sets and clears it, and writeSettingString, which reads it and
// marks failures. This spares the section writers in between from passing a result up.
SSaveState gSave;
// The file keeps the null zone as a fraction of 65536.
constexpr float kNullZoneScale = 65536.0f;

// One integer key of a section and the global it is kept in.
struct SIntKey {
    const char* key;
    // Points at a global, which lives as long as the program, so a table never goes stale: each
    // read or write goes to the variable's present value.
    int32_t* value;
};

// Each global is both the fallback and the target of its own read, so a key missing from the file
// leaves its variable unchanged.
void readKeys(const char* section, const SIntKey* keys, size_t count)
{
    for (size_t i = 0; i < count; ++i) readSettingInt(section, keys[i].key, keys[i].value);
}

// The counterpart of readKeys. It returns nothing: during a save, a failure is noted in gSave by
// writeSettingString, and the remaining calls then do nothing.
void writeKeys(const char* section, const SIntKey* keys, size_t count)
{
    for (size_t i = 0; i < count; ++i) writeSettingInt(section, keys[i].key, keys[i].value);
}

// Takes the table's length from its type, so a row can be added to a table without a count to keep
// in step. The three-argument call picks the pointer version above.
template <size_t N>
void readKeys(const char* section, const SIntKey (&keys)[N])
{
    readKeys(section, keys, N);
}

template <size_t N>
void writeKeys(const char* section, const SIntKey (&keys)[N])
{
    writeKeys(section, keys, N);
}

// A float setting as the file's integer: truncated toward zero, and held at
// the integer's limits. A plain conversion is undefined beyond them and in
// practice wraps a largest value to the smallest (a null zone of 2147483647
// came back as -2147483648 and switched the null zone off).
int32_t storedInt(float value, float scale)
{
    // A double holds every int32_t exactly, so the comparisons with the limits below are exact. In
    // float, INT32_MAX would round up to 2147483648.
    double scaled = static_cast<double>(value) * scale;
    // Every ordered comparison with NaN is false, so without this test a NaN would pass both limit
    // checks and reach the cast, which is undefined for it.
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (scaled <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// An integer key whose global is a float, truncated toward zero in the file.
void readFloatKey(const char* section, const char* key, float* value, float scale)
{
    // The fallback has to be in the file's units, so the present value is converted first. With a
    // missing key the global therefore still takes the round trip: 0.05 at a scale of 65536
    // becomes 3276 and comes back as about 0.049988.
    int32_t stored = storedInt(*value, scale);
    readSettingInt(section, key, &stored);
    *value = static_cast<float>(stored) / scale;
}

void writeFloatKey(const char* section, const char* key, const float* value, float scale)
{
    // Uses the same conversion as readFloatKey, so saving a value that was just loaded gives the
    // same integer again as long as the scale is the same in both.
    int32_t stored = storedInt(*value, scale);
    writeSettingInt(section, key, &stored);
}

// Graphics keys read after the screen mode and before the keys below; the
// renderer and the texture cache keep some of them.
const SIntKey kGraphicsFirstWritten[] = {
    {"airShadowFlag", &airShadowFlag},
    {"showDistantClouds", &showDistantClouds},
    {"flatShadeFlag", &flatShadeFlag},
    {"filterFlag", &gRendererSettings.filterFlag},
    {"useAGPFlag", &gRendererSettings.useAGPFlag},
};

// A table apart from kGraphicsFirstWritten because the two change places: the screen mode is read
// first but written second.
const SIntKey kGraphicsScreenMode[] = {
    {"gamePIXX", &gamePIXX},
    {"gamePIXY", &gamePIXY},
    {"gameBitsPerPixel", &gameBitsPerPixel},
};

// From autoFullScreen to rendererVideoCard the write order differs from the
// read order, so these are read one by one.
const SIntKey kGraphicsDetail[] = {
    {"textureDetailThreshold", &textureDetailThreshold},
    {"exteriorCamZoom", &exteriorCamZoom},
    {"interiorCamZoom", &interiorCamZoom},
    {"useNightLights", &useNightLights},
    {"limitTaxiwayPavementDistance", &limitTaxiwayPavementDistance},
    {"detailTileMinimumPixels", &detailTileMinimumPixels},
    {"detailTileAutoDisable", &detailTileAutoDisable},
};

// Used by readGraphics only. writeGraphics does not pass this table on, so a change of these
// globals in memory is not stored by it.
const SIntKey kGraphicsFog[] = {
    {"fogConstantR", &fogConstantR},
    {"fogConstantG", &fogConstantG},
    {"fogConstantB", &fogConstantB},
};

const SIntKey kGraphicsBuildings[] = {
    {"popBuildingsIntoView", &popBuildingsIntoView},
    {"popBuildingsTolerance", &popBuildingsTolerance},
};

// One table serves both directions here: loadSettings and saveSettings each pass it on whole, so a
// row added to it is both loaded and saved.
const SIntKey kAtcKeys[] = {
    {"showServiceNames", &showServiceNames},
    {"showATCScrollingText", &showATCScrollingText},
    {"forceLargeAirportsInList", &forceLargeAirportsInList},
};

const SIntKey kEditorKeys[] = {
    {"padComPort", &padComPort},
    {"padBaudRate", &padBaudRate},
    {"padBits", &padBits},
    {"padParity", &padParity},
    {"padStopBits", &padStopBits},
    {"editorScreenXSize", &editorScreenXSize},
    {"editorScreenYSize", &editorScreenYSize},
    {"editorScreenBPP", &editorScreenBPP},
};

const SIntKey kSoundKeys[] = {
    {"atcVolumeControl", &atcVolumeControl},
};

// Read by readSim and not written by writeSim. The same holds for kSimUnits and for
// useTowerCamera.
const SIntKey kSimReadOnlyFirst[] = {
    {"windMode", &windMode},
    {"useStandardDay", &useStandardDay},
    {"limitAirspeed", &limitAirspeed},
    {"logBlackBoxToDisk", &logBlackBoxToDisk},
};

const SIntKey kSimUnits[] = {
    {"unitsFeet", &gUnitsFeet},
    {"unitsInch", &gUnitsInch},
    {"unitsVolume", &gUnitsVolume},
    {"unitsTemp", &gUnitsTemp},
    {"unitsPressure", &gUnitsPressure},
    {"unitsSpeed", &gUnitsSpeed},
};

const SIntKey kSimOptions[] = {
    {"finiteFuel", &finiteFuel},
    {"finiteBatteryLife", &finiteBatteryLife},
    {"noPfactor", &noPfactor},
    {"noPropTorque", &noPropTorque},
    {"exaggeratedControls", &exaggeratedControls},
    {"autoMixture", &autoMixture},
    {"autoPropeller", &autoPropeller},
    {"icePropeller", &icePropeller},
    {"iceEngine", &iceEngine},
    {"iceWing", &iceWing},
    {"icePitot", &icePitot},
    {"useClouds", &useClouds},
    {"objectCollisions", &objectCollisions},
    {"noSpins", &noSpins},
    {"QuickStarts", &QuickStarts},
    {"noGyroDrift", &noGyroDrift},
    {"minFrameRate", &minFrameRate},
    {"ignoreSlickness", &ignoreSlickness},
    {"coupleAirBrake", &coupleAirBrake},
    {"coupleRudderAileron", &coupleRudderAileron},
    {"gaugeDetail", &gaugeDetail},
    {"useDynamicScenery", &useDynamicScenery},
    {"numDynamicScenery", &numDynamicScenery},
    {"loadDefaultSceneryModels", &loadDefaultSceneryModels},
};

// Kept apart from kSimOptions because writeSim treats these keys differently: it writes one only
// when its value is not zero.
const SIntKey kSimLogs[] = {
    {"useDebugPrint", &useDebugPrint},
    {"useATCLog", &useATCLog},
};

const SIntKey kSimMessages[] = {
    {"batteryDrainGainTimes10k", &batteryDrainGainTimes10k},
    {"percentOfWindOnGround", &percentOfWindOnGround},
    {"enableIcingMessage", &enableIcingMessage},
    {"drawMessageBoxes", &drawMessageBoxes},
};

// Split from kOtherWindowKeys so that the camera's mode, which is text, can be read and written
// between the two tables.
const SIntKey kCameraWindowKeys[] = {
    {"cameraWinXPos", &cameraWinXPos},
    {"cameraWinYPos", &cameraWinYPos},
    {"cameraWinXSize", &cameraWinXSize},
    {"cameraWinYSize", &cameraWinYSize},
    {"cameraWinOpen", &cameraWinOpen},
};

const SIntKey kOtherWindowKeys[] = {
    {"mapWinXPos", &mapWinXPos},
    {"mapWinYPos", &mapWinYPos},
    {"mapWinXSize", &mapWinXSize},
    {"mapWinYSize", &mapWinYSize},
    {"mapWinOpen", &mapWinOpen},
    {"mapWinBlend", &mapWinBlend},
    {"mapWinBlendPercent", &mapWinBlendPercent},
    {"axisWinXPos", &axisWinXPos},
    {"axisWinYPos", &axisWinYPos},
    {"axisWinXSize", &axisWinXSize},
    {"axisWinYSize", &axisWinYSize},
    {"axisWinOpen", &axisWinOpen},
    {"vectorWinXPos", &vectorWinXPos},
    {"vectorWinYPos", &vectorWinYPos},
    {"vectorWinXSize", &vectorWinXSize},
    {"vectorWinYSize", &vectorWinYSize},
    {"vectorWinOpen", &vectorWinOpen},
    {"messageWinXPos", &messageWinXPos},
    {"messageWinYPos", &messageWinYPos},
    {"messageWinXSize", &messageWinXSize},
    {"messageWinYSize", &messageWinYSize},
    {"atcMenuXPos", &atcMenuXPos},
    {"atcMenuYPos", &atcMenuYPos},
};

const SIntKey kCockpitKeys[] = {
    {"mouseScrollingEnabled", &mouseScrollingEnabled},
    {"autoStretchMainWindow", &autoStretchMainWindow},
    {"forceFullWidthMainWindow", &forceFullWidthMainWindow},
    {"useIFRPanels", &useIFRPanels},
    {"drawCockpitArrows", &drawCockpitArrows},
};

const SIntKey kVectorWindowKeys[] = {
    {"vectorWindowDrawAirport", &vectorWindowDrawAirport},
    {"vectorWindowDrawVOR", &vectorWindowDrawVOR},
    {"vectorWindowDrawNDB", &vectorWindowDrawNDB},
    {"vectorWindowDrawAirportName", &vectorWindowDrawAirportName},
    {"vectorWindowDrawAirportIdentifier", &vectorWindowDrawAirportIdentifier},
    {"vectorWindowDawVORName", &vectorWindowDawVORName},
    {"vectorWindowDrawVORIdentifier", &vectorWindowDrawVORIdentifier},
    {"vectorWindowDrawVORFrequency", &vectorWindowDrawVORFrequency},
    {"vectorWindowDrawNDBName", &vectorWindowDrawNDBName},
    {"vectorWindowDrawNDBIdentifier", &vectorWindowDrawNDBIdentifier},
    {"vectorWindowDrawLabels", &vectorWindowDrawLabels},
    {"vectorWindowDrawCompassPlate", &vectorWindowDrawCompassPlate},
    {"vectorWindowDrawCursorInformation", &vectorWindowDrawCursorInformation},
    {"vectorWindowDrawCursorDistance", &vectorWindowDrawCursorDistance},
    {"vectorWindowDrawCursorBearingTo", &vectorWindowDrawCursorBearingTo},
    {"vectorWindowDrawCursorRadialFrom", &vectorWindowDrawCursorRadialFrom},
    {"vectorWindowDrawTime", &vectorWindowDrawTime},
    {"vectorWindowDrawDate", &vectorWindowDrawDate},
    {"vectorWindowDrawSpeed", &vectorWindowDrawSpeed},
    {"vectorWindowDrawAltitude", &vectorWindowDrawAltitude},
    {"vectorWindowDrawViewDistance", &vectorWindowDrawViewDistance},
    {"vectorWindowDrawLatLon", &vectorWindowDrawLatLon},
    {"vectorWindowGraphicsMode", &vectorWindowGraphicsMode},
    {"vectorWindowBackgroundMode", &vectorWindowBackgroundMode},
    {"vectorWindowDistanceMeasurementMode", &vectorWindowDistanceMeasurementMode},
    {"vectorWindowCompassPlateFadeState", &vectorWindowCompassPlateFadeState},
};

// Builds a numbered key, for example "swapAxis" and 3 give "swapAxis3". The callers take c_str()
// of the temporary inside the call itself, where it is still alive; a pointer kept beyond that
// statement would dangle.
std::string axisKey(const char* name, int axis) { return name + std::to_string(axis); }

// Parses up to eleven decimal numbers separated by blanks, as "%d" scans
// them; returns how many were found.
int parseGuidNumbers(const char* text, int32_t numbers[11])
{
    // Entries of numbers from found onward are not set, so a caller must check the returned count
    // before it uses one.
    int found = 0;
    const char* cursor = text;
    while (found < 11) {
        char* end = nullptr;
        errno = 0;
        long long value = std::strtoll(cursor, &end, 10);
        // strtoll leaves end at the start when it finds no digits, which happens at the end of the
        // text and at anything that is not a number. Without this exit the loop would stay at the
        // same place until all eleven entries were filled.
        if (end == cursor) break;
        // Keeps the low 32 bits, so the signed and unsigned spellings of a field mean the same:
        // both 4294967295 and -1 are stored as -1.
        numbers[found++] = static_cast<int32_t>(static_cast<uint32_t>(value));
        cursor = end;
    }
    return found;
}

// A joystick identifier as eleven numbers: the first field signed, the two
// 16-bit fields and the eight bytes unsigned. Fields the text does not supply
// keep the identifier's current values.
void readAxisGuid(int axis)
{
    char text[1024] = {};
    readSettingString("Control", axisKey("guidAxis", axis).c_str(), text, sizeof text);
    // A missing key and an empty one look alike here, and both leave the axis with the identifier
    // it has.
    if (text[0] == '\0') return;
    int32_t numbers[11];
    int found = parseGuidNumbers(text, numbers);
    // Starts from the present identifier so that a short text replaces only its leading fields.
    platform::SJoystickGUID guid = getAxisGUID(axis);
    if (found > 0) guid.data1 = static_cast<uint32_t>(numbers[0]);
    if (found > 1) guid.data2 = static_cast<uint16_t>(numbers[1]);
    if (found > 2) guid.data3 = static_cast<uint16_t>(numbers[2]);
    for (int i = 0; i < 8; ++i) {
        // Byte i comes from number 3 + i. With five numbers found, data4[0] and data4[1] are
        // replaced and the other six bytes stay.
        if (found > 3 + i) guid.data4[i] = static_cast<uint8_t>(numbers[3 + i]);
    }
    // setAxisGUID takes the identifier as four 32-bit parts, so the fields are repacked before
    // they are handed over.
    uint32_t parts[4];
    guid.toParts(parts);
    setAxisGUID(axis, parts[0], parts[1], parts[2], parts[3]);
}

void writeAxisGuid(int axis)
{
    platform::SJoystickGUID guid = getAxisGUID(axis);
    // Ample room: the longest text is 11 characters for the signed number, 10 for the two 16-bit
    // fields, 24 for the eight bytes and 10 blanks, 55 in all. The first field is printed signed,
    // and parseGuidNumbers brings back the same 32 bits.
    char text[256];
    std::snprintf(text, sizeof text, "%d %u %u %u %u %u %u %u %u %u %u", static_cast<int32_t>(guid.data1),
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4],
                  guid.data4[5], guid.data4[6], guid.data4[7]);
    writeSettingString("Control", axisKey("guidAxis", axis).c_str(), text);
}

void readGraphics()
{
    readKeys("Graphics", kGraphicsScreenMode);
    readKeys("Graphics", kGraphicsFirstWritten);
    readSettingInt("Graphics", "autoFullScreen", &autoFullScreen);
    readSettingInt("Graphics", "ditherFlag", &gRendererSettings.ditherFlag);
    readSettingInt("Graphics", "useLensFlare", &useLensFlare);
    readSettingInt("Graphics", "useDirect3D", &gRendererSettings.useDirect3D);
    readSettingInt("Graphics", "numTextureSlots", &gNumTextureSlots);
    // Clamped in memory straight after the read, so the next save writes the limited number and
    // not the one the file had.
    if (gNumTextureSlots > kMaxTextureSlots) gNumTextureSlots = kMaxTextureSlots;
    readSettingInt("Graphics", "environmentMap", &environmentMap);
    readSettingInt("Graphics", "rendererVideoCard", &gRendererSettings.rendererVideoCard);
    readKeys("Graphics", kGraphicsDetail);
    readKeys("Graphics", kGraphicsFog);
    readKeys("Graphics", kGraphicsBuildings);
    readFloatKey("Graphics", "desiredMinPossibleVisibility", &desiredMinPossibleVisibility, 1.0f);
    readFloatKey("Graphics", "desiredMaxPossibleVisibility", &desiredMaxPossibleVisibility, 1.0f);
    // Read into a buffer of its own, as readSettingString empties its target when the key is
    // missing. The present path is overwritten only when the file names one. Its size is taken
    // from the target, so the memcpy below fits exactly.
    char path[sizeof gRendererSettings.rendererDLLPath] = {};
    readSettingString("Graphics", "rendererDLLPath", path, sizeof path);
    if (path[0] != '\0') std::memcpy(gRendererSettings.rendererDLLPath, path, sizeof path);
}

// Stores the keys in another order than readGraphics reads them, and leaves out the fog colours. A
// new key outside the shared tables has to be added to both functions.
void writeGraphics()
{
    writeKeys("Graphics", kGraphicsFirstWritten);
    writeKeys("Graphics", kGraphicsScreenMode);
    writeSettingInt("Graphics", "autoFullScreen", &autoFullScreen);
    writeSettingInt("Graphics", "useDirect3D", &gRendererSettings.useDirect3D);
    writeSettingInt("Graphics", "ditherFlag", &gRendererSettings.ditherFlag);
    writeSettingInt("Graphics", "useLensFlare", &useLensFlare);
    writeSettingInt("Graphics", "numTextureSlots", &gNumTextureSlots);
    writeSettingInt("Graphics", "environmentMap", &environmentMap);
    writeSettingInt("Graphics", "rendererVideoCard", &gRendererSettings.rendererVideoCard);
    writeKeys("Graphics", kGraphicsDetail);
    writeKeys("Graphics", kGraphicsBuildings);
    writeFloatKey("Graphics", "desiredMinPossibleVisibility", &desiredMinPossibleVisibility, 1.0f);
    writeFloatKey("Graphics", "desiredMaxPossibleVisibility", &desiredMaxPossibleVisibility, 1.0f);
    // An empty path is stored as the default library's name, so the key does not end up empty in
    // the file.
    const char* name = gRendererSettings.rendererDLLPath[0] ? gRendererSettings.rendererDLLPath
                                                            : kDefaultRendererLibrary;
    writeSettingString("Graphics", "rendererDLLPath", name);
}

void readControl()
{
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        SAnalogAxis& row = gAnalogAxes.rows[axis];
        // readSettingInt needs an int32_t to write to, and the row keeps this flag in a narrower
        // field. The local copy carries the present value in as the fallback and the result out
        // again, cut to eight bits.
        int32_t swapped = row.swapped;
        readSettingInt("Control", axisKey("swapAxis", axis).c_str(), &swapped);
        row.swapped = static_cast<uint8_t>(swapped);
        readSettingInt("Control", axisKey("setAxis", axis).c_str(), &row.enabled);
        readSettingInt("Control", axisKey("curAxis", axis).c_str(), &row.deviceAxis);
        readAxisGuid(axis);
    }
    // The port keeps its text when the key is missing; a key present with an
    // empty value empties it.
    std::string port(PFCCOMPort);
    // The fallback is a separate copy because PFCCOMPort is also the output buffer, and source and
    // target would otherwise overlap. readSettingString will not do here, since its fallback is an
    // empty text.
    platform::getProfileString("Control", "PFCCOMPort", port, PFCCOMPort, sizeof PFCCOMPort, kSettingsFileName);
    readSettingInt("Control", "usePFC", &usePFC);
}

void writeControl()
{
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        SAnalogAxis& row = gAnalogAxes.rows[axis];
        int32_t swapped = row.swapped;
        writeSettingInt("Control", axisKey("swapAxis", axis).c_str(), &swapped);
        writeSettingInt("Control", axisKey("setAxis", axis).c_str(), &row.enabled);
        writeSettingInt("Control", axisKey("curAxis", axis).c_str(), &row.deviceAxis);
        writeAxisGuid(axis);
    }
    writeSettingString("Control", "PFCCOMPort", PFCCOMPort);
    writeSettingInt("Control", "usePFC", &usePFC);
}

// Loads more than writeSim stores: the units, the first table and the tower camera are only read.
// Each of these keys has its own global, so the order of the reads does not affect the values.
void readSim()
{
    readKeys("SIM", kSimReadOnlyFirst);
    readSettingInt("SIM", "allowDLLFiles", &allowDLLFiles);
    readSettingString("SIM", "allowedModules", allowedModules, sizeof allowedModules);
    readKeys("SIM", kSimUnits);
    readKeys("SIM", kSimOptions);
    readKeys("SIM", kSimLogs);
    readKeys("SIM", kSimMessages);
    readSettingInt("SIM", "useTowerCamera", &useTowerCamera);
    // gNullZone is a fraction in memory and a count of 65536ths in the file: 0.25 is stored as
    // 16384, and 16384 is read back as exactly 0.25.
    readFloatKey("SIM", "NullZone", &gNullZone, kNullZoneScale);
}

void writeSim()
{
    writeKeys("SIM", kSimOptions);
    writeKeys("SIM", kSimMessages);
    writeSettingInt("SIM", "allowDLLFiles", &allowDLLFiles);
    writeSettingString("SIM", "allowedModules", allowedModules);
    for (const SIntKey& key : kSimLogs) {
        // A switch that is off is skipped, so a file without these keys does not gain them with a
        // value of 0.
        if (*key.value != 0) writeSettingInt("SIM", key.key, key.value);
    }
    writeFloatKey("SIM", "NullZone", &gNullZone, kNullZoneScale);
}

// The camera tag's 32-bit value low byte first: the text holds its four
// characters in reverse order.
void readCameraWinMode()
{
    // Filled with zeros so that a text shorter than four characters gives zero for the missing
    // high bytes.
    char text[8] = {};
    readSettingString("Windows", "cameraWinMode", text, sizeof text);
    if (text[0] == '\0') return;
    uint32_t code = 0;
    // The first character becomes the lowest byte: "ABCD" gives 0x44434241. The cast to uint8_t
    // comes first because a plain char may be signed, and a character above 127 would then set all
    // the higher bits too.
    for (int i = 0; i < 4; ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    cameraWinMode = code;
}

void writeCameraWinMode()
{
    uint32_t code = cameraWinMode.getCode();
    // The fifth byte stays zero and ends the text. The loop undoes the packing of
    // readCameraWinMode: 0x44434241 becomes "ABCD". A code of zero gives an empty text, which the
    // reader takes as no change.
    char text[5] = {};
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(code >> (8 * i));
    writeSettingString("Windows", "cameraWinMode", text);
}

void readWindows()
{
    readKeys("Windows", kCameraWindowKeys);
    readCameraWinMode();
    readKeys("Windows", kOtherWindowKeys);
}

void writeWindows()
{
    writeKeys("Windows", kCameraWindowKeys);
    writeCameraWinMode();
    writeKeys("Windows", kOtherWindowKeys);
}

}  // namespace

// The value pointed to is input and output at once: it goes in as the fallback and is replaced by
// the result, so it must be initialised before the call. The return value is the same number, for
// callers that want it in an expression.
int32_t readSettingInt(const char* section, const char* key, int32_t* value)
{
    *value = platform::getProfileInt(section, key, *value, kSettingsFileName);
    return *value;
}

void readSettingString(const char* section, const char* key, char* buffer, size_t size)
{
    // The fallback is an empty text, so the caller's buffer does not keep its old content when the
    // key is missing. Callers that want to keep a value read into a local buffer and test its
    // first character.
    platform::getProfileString(section, key, "", buffer, size, kSettingsFileName);
}

// Turns the number into decimal text and hands it to writeSettingString, so integers and texts
// share one place where a failed write is noticed.
void writeSettingInt(const char* section, const char* key, const int32_t* value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", *value);
    writeSettingString(section, key, text);
}

void writeSettingString(const char* section, const char* key, const char* text)
{
    // Once a save has failed, the rest of it would fail the same way.
    if (gSave.running && gSave.failed) return;
    // The write stands first in the condition, so it is made whether or not a save is running;
    // only the recording of a failure depends on gSave.running.
    if (!platform::writeProfileString(section, key, text, kSettingsFileName) && gSave.running) gSave.failed = true;
}

// Fills the globals from the file, section by section. It reports nothing: what the file lacks
// stays at its present value or, for the texts read with an empty fallback, is emptied or left
// alone by the section's reader.
void loadSettings()
{
    // The file read once for all its keys, not once a key.
    platform::ProfileBatch batch(kSettingsFileName);
    readGraphics();
    readKeys("ATC", kAtcKeys);
    readKeys("Editors", kEditorKeys);
    readControl();
    readSerialPortNames();
    readKeys("Sound", kSoundKeys);
    // The hook is given the file and section names, so that its keys can stand beside those of
    // kSoundKeys in "Sound".
    if (gSettingsHooks.readSoundSettings) gSettingsHooks.readSoundSettings(kSettingsFileName, "Sound");
    readSim();
    if (gSettingsHooks.readSituationSettings) gSettingsHooks.readSituationSettings();
    readWindows();
    readKeys("Cockpit", kCockpitKeys);
    readKeys("VectorWindow", kVectorWindowKeys);
    batch.commit();
}

void saveSettings()
{
    // Must come before the first write: it turns on the recording of failures and clears the mark
    // of an earlier save, which would make writeSettingString skip everything.
    gSave = {true, false};
    // One rewrite of the file for the whole save, not one a key.
    platform::ProfileBatch batch(kSettingsFileName);
    writeGraphics();
    writeKeys("ATC", kAtcKeys);
    writeKeys("Editors", kEditorKeys);
    writeControl();
    writeKeys("Sound", kSoundKeys);
    if (gSettingsHooks.writeSoundSettings) gSettingsHooks.writeSoundSettings(kSettingsFileName, "Sound");
    writeSim();
    if (gSettingsHooks.writeSituationSettings) gSettingsHooks.writeSituationSettings();
    writeWindows();
    writeKeys("Cockpit", kCockpitKeys);
    writeKeys("VectorWindow", kVectorWindowKeys);
    // The single writes may all have succeeded while the rewrite of the file itself still fails,
    // so the result of the commit counts as well.
    if (!batch.commit()) gSave.failed = true;
    const bool failed = gSave.failed;
    // Reset before the message box is shown. With running and failed both left set, every later
    // single write would be skipped without a word.
    gSave = {};
    // A save that cannot be made (a read-only folder or file) leaves the old
    // file whole; the user hears of it once, not once a key.
    if (failed) {
        std::string text = lookupMessage(gMsgFileWriteError);
        text += "\n\n";
        text += platform::resolvePath(kSettingsFileName);
        platform::showMessageBox(lookupMessage("Error"), text, platform::MessageBoxButtons::Ok,
                                 platform::MessageBoxIcon::Warning);
    }
}
