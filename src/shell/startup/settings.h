#pragma once
// The simulator's settings file ".\system\zav.ini" (relative to the working
// folder): its sections and keys, the globals they are kept in, and when they
// are read and written back.
//
// Each integer key belongs to one global below named after the key (or, for
// the keys the renderer, the texture cache, the analog axes and the units
// keep, to theirs). A global's current value is the default of the read, so a
// missing key keeps it; the initial values are the defaults. Every call opens
// and closes the file again.
#include "foundation/streams/tag.h"

#include <cstddef>
#include <cstdint>

inline constexpr char kSettingsFileName[] = ".\\system\\zav.ini";

// Reads the key with *value as default, stores the result and returns it.
int32_t readSettingInt(const char* section, const char* key, int32_t* value);
// Reads the key into buffer (at most size - 1 characters) with an empty default.
void readSettingString(const char* section, const char* key, char* buffer, size_t size);
// Writes *value as decimal text.
void writeSettingInt(const char* section, const char* key, const int32_t* value);
void writeSettingString(const char* section, const char* key, const char* text);

// Reads every key, section by section, then the situation's keys (while a
// situation exists), then the sections Windows, Cockpit and VectorWindow.
void loadSettings();
// Writes the keys that are written back, in the same order of sections.
void saveSettings();

// The situation reads and writes its own keys (sections "Situation" and
// "Windows") through these while it exists; unset hooks are skipped.
struct SSettingsHooks {
    void (*readSituationSettings)() = nullptr;
    void (*writeSituationSettings)() = nullptr;
    // The sound system reads and writes its section ("Sound") of the file it
    // is given; unset while the program has no sound system.
    void (*readSoundSettings)(const char* fileName, const char* section) = nullptr;
    void (*writeSoundSettings)(const char* fileName, const char* section) = nullptr;
};
extern SSettingsHooks gSettingsHooks;

// Section "Graphics". The simulator's screen mode (pixels, bits a pixel).
extern int32_t gamePIXX;
extern int32_t gamePIXY;
extern int32_t gameBitsPerPixel;
extern int32_t airShadowFlag;
extern int32_t showDistantClouds;
extern int32_t flatShadeFlag;
extern int32_t autoFullScreen;
extern int32_t useLensFlare;
extern int32_t environmentMap;
// Terrain texture detail level, 0 to 2.
extern int32_t textureDetailThreshold;
extern int32_t exteriorCamZoom;
extern int32_t interiorCamZoom;
extern int32_t useNightLights;
extern int32_t limitTaxiwayPavementDistance;
extern int32_t detailTileMinimumPixels;
extern int32_t detailTileAutoDisable;
// The fog colour; read only.
extern int32_t fogConstantR;
extern int32_t fogConstantG;
extern int32_t fogConstantB;
extern int32_t popBuildingsIntoView;
extern int32_t popBuildingsTolerance;
// Feet; the file holds them as integers.
extern float desiredMinPossibleVisibility;
extern float desiredMaxPossibleVisibility;

// Section "ATC".
extern int32_t showServiceNames;
extern int32_t showATCScrollingText;
extern int32_t forceLargeAirportsInList;

// Section "Editors": the digitizer tablet's serial port settings, and the
// editor's window client size (pixels) and colour depth.
extern int32_t padComPort;
extern int32_t padBaudRate;
extern int32_t padBits;
extern int32_t padParity;
extern int32_t padStopBits;
extern int32_t editorScreenXSize;
extern int32_t editorScreenYSize;
extern int32_t editorScreenBPP;

// Section "Control" (besides the four keys of every analog axis): the serial
// port of the external flight-control console (up to 31 characters) and
// whether that console is in use.
extern char PFCCOMPort[32];
extern int32_t usePFC;

// Section "Sound".
extern int32_t atcVolumeControl;

// Section "SIM". Keys noted read only are never written back.
extern int32_t windMode;           // read only
extern int32_t useStandardDay;     // read only
extern int32_t limitAirspeed;      // read only
extern int32_t logBlackBoxToDisk;  // read only
// Add-ons are loaded from "MODULES" only when set; those of "SYSTEM\MODULES"
// always are. A library runs with all the rights of the program, so the
// default keeps to the system folder.
extern int32_t allowDLLFiles;
// The add-on file names that may load, separated by ';' and compared without
// case ("AUTOPILOT.SO;MAP.SO"); empty lets every file of the scanned folders
// load.
extern char allowedModules[1024];
// The six selected units of measure (unitsFeet ... unitsSpeed, read only)
// are the units module's gUnitsFeet ... gUnitsSpeed (foundation/units.h).
extern int32_t finiteFuel;
extern int32_t finiteBatteryLife;
extern int32_t noPfactor;
extern int32_t noPropTorque;
extern int32_t exaggeratedControls;
extern int32_t autoMixture;
extern int32_t autoPropeller;
extern int32_t icePropeller;
extern int32_t iceEngine;
extern int32_t iceWing;
extern int32_t icePitot;
extern int32_t useClouds;
extern int32_t objectCollisions;
extern int32_t noSpins;
extern int32_t QuickStarts;
extern int32_t noGyroDrift;
extern int32_t minFrameRate;
extern int32_t ignoreSlickness;
extern int32_t coupleAirBrake;
extern int32_t coupleRudderAileron;
extern int32_t gaugeDetail;
extern int32_t useDynamicScenery;
extern int32_t numDynamicScenery;
extern int32_t loadDefaultSceneryModels;
// Written only while not 0.
extern int32_t useDebugPrint;
extern int32_t useATCLog;
extern int32_t batteryDrainGainTimes10k;
extern int32_t percentOfWindOnGround;
extern int32_t enableIcingMessage;
extern int32_t drawMessageBoxes;
extern int32_t useTowerCamera;  // read only

// Section "Windows": positions and sizes in pixels of the in-simulation
// windows, and whether they were open at exit.
extern int32_t cameraWinXPos;
extern int32_t cameraWinYPos;
extern int32_t cameraWinXSize;
extern int32_t cameraWinYSize;
extern int32_t cameraWinOpen;
// The camera window's camera; the file holds the tag's four characters in
// reverse order (its 32-bit value low byte first).
extern STag cameraWinMode;
extern int32_t mapWinXPos;
extern int32_t mapWinYPos;
extern int32_t mapWinXSize;
extern int32_t mapWinYSize;
extern int32_t mapWinOpen;
extern int32_t mapWinBlend;
extern int32_t mapWinBlendPercent;
extern int32_t axisWinXPos;
extern int32_t axisWinYPos;
extern int32_t axisWinXSize;
extern int32_t axisWinYSize;
extern int32_t axisWinOpen;
extern int32_t vectorWinXPos;
extern int32_t vectorWinYPos;
extern int32_t vectorWinXSize;
extern int32_t vectorWinYSize;
extern int32_t vectorWinOpen;
extern int32_t messageWinXPos;
extern int32_t messageWinYPos;
extern int32_t messageWinXSize;
extern int32_t messageWinYSize;
extern int32_t atcMenuXPos;
extern int32_t atcMenuYPos;

// Section "Cockpit".
extern int32_t mouseScrollingEnabled;
extern int32_t autoStretchMainWindow;
extern int32_t forceFullWidthMainWindow;
extern int32_t useIFRPanels;
extern int32_t drawCockpitArrows;

// Section "VectorWindow": the options of the vector map window.
extern int32_t vectorWindowDrawAirport;
extern int32_t vectorWindowDrawVOR;
extern int32_t vectorWindowDrawNDB;
extern int32_t vectorWindowDrawAirportName;
extern int32_t vectorWindowDrawAirportIdentifier;
extern int32_t vectorWindowDawVORName;
extern int32_t vectorWindowDrawVORIdentifier;
extern int32_t vectorWindowDrawVORFrequency;
extern int32_t vectorWindowDrawNDBName;
extern int32_t vectorWindowDrawNDBIdentifier;
extern int32_t vectorWindowDrawLabels;
extern int32_t vectorWindowDrawCompassPlate;
extern int32_t vectorWindowDrawCursorInformation;
extern int32_t vectorWindowDrawCursorDistance;
extern int32_t vectorWindowDrawCursorBearingTo;
extern int32_t vectorWindowDrawCursorRadialFrom;
extern int32_t vectorWindowDrawTime;
extern int32_t vectorWindowDrawDate;
extern int32_t vectorWindowDrawSpeed;
extern int32_t vectorWindowDrawAltitude;
extern int32_t vectorWindowDrawViewDistance;
extern int32_t vectorWindowDrawLatLon;
extern int32_t vectorWindowGraphicsMode;
extern int32_t vectorWindowBackgroundMode;
extern int32_t vectorWindowDistanceMeasurementMode;
extern int32_t vectorWindowCompassPlateFadeState;
