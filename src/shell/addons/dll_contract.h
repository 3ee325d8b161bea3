#ifndef ZAV_SHELL_ADDONS_DLL_CONTRACT_H
#define ZAV_SHELL_ADDONS_DLL_CONTRACT_H
/* The contract between the engine and an add-on library: the two exports,
 * the callback block the add-on fills, the records both sides exchange and
 * the table of engine services handed to DLLInit. An add-on includes this
 * file alone, from C or from C++.
 *
 * The 64-bit form of the contract: every record is byte-packed with its
 * fields in the contract's order, pointers are native, and every function in
 * either direction uses the platform's C calling convention. A tag is a
 * 32-bit integer with the first character in the high byte ('wobj' is
 * 0x776F626A). A service whose first parameter is `out` and whose result is
 * a pointer writes into the caller's space and returns that pointer. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* One (type, subtype) pair an add-on can create; the engine owns the
 * nodes (dllRegisterType makes them, unloading the add-on frees them). */
typedef struct SDLLTypeRegistration {
    int32_t type;
    int32_t subtype;
    struct SDLLTypeRegistration* next;
} SDLLTypeRegistration;

/* One instance of an add-on type. The engine hands it out (dllNewInstance)
 * and keeps it in its instance list until the add-on unloads. */
typedef struct SDLLObject {
    void* data;          /* the add-on's own word */
    void* file;          /* the engine's record of the add-on that made it */
    void* wrapper;       /* the engine object around it */
    int32_t baseType;    /* 'gage', 'dpnd', 'wind' or 'wobj' */
    int32_t engineType;  /* 'dllg', 'dlls', 'dllw' or 'dllo' */
} SDLLObject;

/* 32-bit pixels: red in bits 24-31, green 16-23, blue 8-15, bits 0-7
 * ignored; a row is `pitch` pixels (the width rounded up to 4). x and y are
 * the screen position of the top-left corner. */
typedef struct SDLLPixelBuffer {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t x;
    int32_t y;
} SDLLPixelBuffer;

/* A tagged stream as the add-on sees it: the open mode is "rb", "rt", "wb"
 * or "wt"; the stream is the engine's and is used only through services. */
typedef struct SDLLFile {
    char name[64];
    char mode[3];
    void* stream;
} SDLLFile;

/* The flat form of an engine message. The value holds one byte for
 * 'char', four for 'int ', eight for 'real', a whole pointer for 'cptr',
 * 'iptr', 'rptr' and 'void', and nothing for any other type. The user
 * fields are UNIT, HARDWARE, ENGINE, TANK, GEAR, UNKNOWN, DATATAG, SWITCH. */
typedef struct SDLLMessage {
    int32_t id;
    int32_t group;
    int32_t dataType;
    int32_t result;
    void* sender;
    void* receiver;
    union {
        char c;
        int32_t i;
        double r;
        void* p;
    } value;
    int32_t user[8];
} SDLLMessage;

/* Vectors and positions the services exchange: x, y, z in the engine's
 * axes; latitude and longitude in arc-seconds and altitude in feet. */
typedef struct SDLLVector {
    double x;
    double y;
    double z;
} SDLLVector;

typedef struct SDLLPosition {
    double latitude;
    double longitude;
    double altitude;
} SDLLPosition;

/* An engine font by one of its file names (dllFindFont fills the font). */
typedef struct SDLLFont {
    char name[64];
    void* font;
} SDLLFont;

/* A packed bitmap or bitmap set by file name; the kind is 'pbg ', 'pbm '
 * or four blanks. */
typedef struct SDLLBitmap {
    char name[64];
    void* bitmap;
    int32_t kind;
} SDLLBitmap;

/* A world object of the situation: its unique id, 'wobj' and a subtype. */
typedef struct SDLLObjectHandle {
    int32_t id;
    int32_t type;
    int32_t subtype;
} SDLLObjectHandle;

typedef struct SDLLObjectListEntry {
    int32_t id;
    int32_t type;
    int32_t subtype;
    struct SDLLObjectListEntry* previous;
    struct SDLLObjectListEntry* next;
} SDLLObjectListEntry;

/* Day of month, year, month, hour, minute, second (day and month from 1). */
typedef struct SDLLDateTime {
    int32_t day;
    int32_t year;
    int32_t month;
    int32_t hour;
    int32_t minute;
    int32_t second;
} SDLLDateTime;

typedef struct SDLLDuration {
    int32_t years;
    int32_t months;
    int32_t days;
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    int32_t milliseconds;
} SDLLDuration;

/* Latitude, longitude (arc-seconds) and altitude (feet) inside the
 * navigation records. */
typedef struct SDLLNavaid {
    char name[40];
    char identifier[8];
    int32_t type;
    int32_t classification;
    int32_t code;
    double position[3];
    float frequency;
    float range;
    float values[2];
    struct SDLLNavaid* previous;
    struct SDLLNavaid* next;
} SDLLNavaid;

typedef struct SDLLILS {
    char airport[10];
    char runway[5];
    int32_t type;
    int32_t classification;
    double position[3];
    float range;
    float value;
    float glideSlope;
    float glideSlope2;
    uint8_t flag;
    struct SDLLILS* previous;
    struct SDLLILS* next;
} SDLLILS;

typedef struct SDLLComm {
    char airport[10];
    char name[20];
    int32_t services;
    float frequencies[5];
    double position[3];
    struct SDLLComm* previous;
    struct SDLLComm* next;
} SDLLComm;

typedef struct SDLLWaypoint {
    char name[26];
    uint8_t flag;
    int32_t values[2];
    float reals[2];
    struct SDLLWaypoint* previous;
    struct SDLLWaypoint* next;
} SDLLWaypoint;

typedef struct SDLLRunway SDLLRunway;

typedef struct SDLLAirport {
    char key[10];
    char faa[5];
    char icao[5];
    int32_t type;
    char name[40];
    char country[3];
    char state[3];
    char county[40];
    char city[40];
    float elevation;
    int32_t ownership;
    int32_t usage;
    float magneticVariation;
    float patternAltitude;
    /* flight service station, NOTAM 'D', control tower, segmented circle,
     * landing fee, joint use, military landing rights, customs */
    uint8_t flags[8];
    /* fuel, frame repair, engine repair, bottled oxygen, bulk oxygen,
     * beacon lens, based aircraft, commercial, general aviation and military
     * operations, attendance schedule */
    int32_t services[11];
    int32_t lightingSchedule;
    SDLLRunway* runways;
    SDLLComm* comms;
    struct SDLLAirport* previous;
    struct SDLLAirport* next;
} SDLLAirport;

typedef struct SDLLRunwayEnd {
    char identifier[4];
    float trueHeading;
    float magneticHeading;
    int32_t paintScheme;
    double position[3];
    int32_t crossingHeight;
    int32_t displacedThreshold;
    int32_t visualRange;
    uint8_t visibilityValue;
    /* the first: a glide-slope indicator light */
    uint8_t lights[7];
    int32_t approachLightCount;
    int32_t approachLights[8];
    uint8_t glideSlopeLight;
    int32_t values[3];
    SDLLILS* glideSlope;
    SDLLILS* localizer;
} SDLLRunwayEnd;

struct SDLLRunway {
    char airport[10];
    float length;
    float width;
    int32_t surface;
    int32_t condition;
    uint8_t pavement;
    int32_t pavementNumber;
    int32_t subgrade;
    int32_t tirePressure;
    uint8_t flag;
    uint8_t hasPavementNumber;
    uint8_t code;
    float elevation;
    SDLLRunwayEnd ends[2];
    struct SDLLRunway* previous;
    struct SDLLRunway* next;
};

/* Month (from 0), day (from 0), year, hour, minute, second. */
typedef struct SDLLPlanTime {
    int32_t fields[6];
} SDLLPlanTime;

typedef struct SDLLFlightPlanAirport {
    uint8_t flag;
    SDLLDuration duration;
    SDLLAirport airport;
    char runwayEnd[4];
} SDLLFlightPlanAirport;

/* kind: 1 airport, 2 navaid, 3 database waypoint, 4 user waypoint. */
typedef struct SDLLFlightPlanWaypoint {
    int32_t kind;
    double position[3];
    SDLLPlanTime arrival;
    int32_t unused1;
    SDLLPlanTime departure;
    int32_t unused2;
    SDLLDuration arrivalExtension;
    /* two leg values, speed, altitude, second speed and altitude, magnetic
     * variation */
    float values[7];
    union {
        SDLLFlightPlanAirport airport;
        SDLLNavaid navaid;
        SDLLWaypoint waypoint;
        char name[sizeof(SDLLFlightPlanAirport)];
    } part;
    struct SDLLFlightPlanWaypoint* previous;
    struct SDLLFlightPlanWaypoint* next;
} SDLLFlightPlanWaypoint;

/* One record of a raw database query: a buffer of the table's record size. */
typedef struct SDLLRawRecord {
    void* bytes;
    struct SDLLRawRecord* previous;
    struct SDLLRawRecord* next;
} SDLLRawRecord;

/* One runway visual range group of the weather. */
typedef struct SDLLVisualRange {
    int32_t inUse;
    int32_t minimum;
    int32_t runway;
    int32_t maximum;
} SDLLVisualRange;

/* The current weather. A quantity that was not reported keeps the
 * weather's own mark: 2147483647 for whole numbers, 2147483648 or more for
 * visibility and altimeter. */
typedef struct SDLLWeather {
    double visibility;
    int32_t temperature;
    int32_t dewPoint;
    double altimeter;
    int32_t windSpeed;
    int32_t windGust;
    int32_t windHeading;
    uint8_t windHeadingFlag;
    /* of the first present-weather group: 1 vicinity, 2 light, 4 moderate,
     * 8 heavy, 0 none; 0x2000 rain, 0x4000 snow, 0 other */
    int32_t precipitationIntensity;
    int32_t precipitationType;
    SDLLVisualRange visualRanges[3];
} SDLLWeather;

#pragma pack(pop)

/* The add-on's callbacks; a null slot is "not implemented". The engine
 * clears the block before DLLInit. */
typedef struct SDLLModuleCallbacks {
    void (*onSituationLoaded)(void);
    void (*onSituationReset)(void);
    void (*destroyInstance)(SDLLObject* instance);
    int32_t (*receiveMessage)(SDLLObject* instance, SDLLMessage* message);
    void (*createInstance)(int32_t type, int32_t subtype, SDLLObject** out);
    void (*onFrame)(float seconds);
    void (*draw)(SDLLObject* instance, SDLLPixelBuffer* buffer);
    int32_t (*readTag)(SDLLObject* instance, SDLLFile* file, int32_t tag);
    void (*endRead)(SDLLObject* instance);
    void (*writeTags)(SDLLObject* instance, SDLLFile* file);
    int32_t (*mouseDown)(SDLLObject* instance, SDLLPixelBuffer* buffer, int32_t x, int32_t y, int32_t buttons);
    int32_t (*mouseDrag)(SDLLObject* instance, SDLLPixelBuffer* buffer, int32_t x, int32_t y, int32_t buttons);
    int32_t (*mouseUp)(SDLLObject* instance, SDLLPixelBuffer* buffer, int32_t x, int32_t y, int32_t buttons);
    int32_t (*mouseMove)(SDLLObject* instance, SDLLPixelBuffer* buffer, int32_t x, int32_t y);
    void (*initialize)(SDLLObject* instance);
    void (*simulate)(SDLLObject* instance, float seconds);
    /* Never called: a non-null slot only keeps the add-on loaded. */
    void (*keepResident)(void);
    int32_t (*updateSounds)(SDLLObject* instance);
    int32_t (*pause)(SDLLObject* instance);
    int32_t (*resume)(SDLLObject* instance);
    int32_t (*hitTest)(SDLLObject* instance, SDLLPixelBuffer* buffer, int32_t x, int32_t y);
    void (*helpText)(char line1[64], char line2[64], char line3[64]);
} SDLLModuleCallbacks;

/* The engine's services, by entry number: X(number, name, result, (parameters)). */
#define ZAV_DLL_SERVICES(X) \
    X(0, dllNewInstance, SDLLObject*, (void)) \
    X(1, dllLoadObject, int32_t, (const char*, SDLLObjectHandle*)) \
    X(2, dllRemoveObject, int32_t, (SDLLObjectHandle*)) \
    X(3, dllRegisterType, SDLLTypeRegistration*, (SDLLTypeRegistration**, int32_t, int32_t)) \
    X(4, dllSendMessage, void, (SDLLMessage*)) \
    X(5, dllCreatePixelBuffer, SDLLPixelBuffer*, (int32_t, int32_t)) \
    X(6, dllFreePixelBuffer, void, (SDLLPixelBuffer*)) \
    X(7, dllBlitPixelBuffer, void, (SDLLPixelBuffer*)) \
    X(8, dllApplyGaugeLighting, void, (SDLLPixelBuffer*, SDLLObject*)) \
    X(9, dllFindFont, int32_t, (SDLLFont*)) \
    X(10, dllDrawTextLeft, void, (SDLLPixelBuffer*, SDLLFont*, int32_t, int32_t, int32_t, const char*)) \
    X(11, dllDrawTextCentered, void, (SDLLPixelBuffer*, SDLLFont*, int32_t, int32_t, int32_t, const char*)) \
    X(12, dllDrawTextRight, void, (SDLLPixelBuffer*, SDLLFont*, int32_t, int32_t, int32_t, const char*)) \
    X(13, dllGetTextWidth, int32_t, (SDLLFont*, const char*)) \
    X(14, dllGetTextBlockWidth, int32_t, (SDLLFont*, const char*)) \
    X(15, dllGetCharAdvance, int32_t, (SDLLFont*, int32_t)) \
    X(16, dllGetCharWidth, int32_t, (SDLLFont*, int32_t)) \
    X(17, dllGetFontHeight, int32_t, (SDLLFont*)) \
    X(18, dllGetFontMaxWidth, int32_t, (SDLLFont*)) \
    X(19, dllLoadBitmap, int32_t, (SDLLBitmap*)) \
    X(20, dllDrawBitmap, void, (SDLLPixelBuffer*, SDLLBitmap*, int32_t, int32_t, int32_t)) \
    X(21, dllGetBitmapCount, int32_t, (SDLLBitmap*)) \
    X(22, dllFreeBitmap, void, (SDLLBitmap*)) \
    X(23, dllOpenFile, int32_t, (SDLLFile*)) \
    X(24, dllCloseFile, void, (SDLLFile*)) \
    X(25, dllFileExists, int32_t, (const char*)) \
    X(26, dllWriteInstance, void, (SDLLObject*, SDLLFile*)) \
    X(27, dllReadInstance, void, (SDLLObject*, SDLLFile*)) \
    X(28, dllSkipObject, int32_t, (SDLLFile*)) \
    X(29, dllFindTag, int32_t, (int32_t, SDLLFile*)) \
    X(30, dllReadInt, int32_t*, (int32_t*, SDLLFile*)) \
    X(31, dllReadLong, int32_t*, (int32_t*, SDLLFile*)) \
    X(32, dllReadFloat, float*, (float*, SDLLFile*)) \
    X(33, dllReadDouble, double*, (double*, SDLLFile*)) \
    X(34, dllReadLine, void, (char*, int32_t, SDLLFile*)) \
    X(35, dllReadVector, SDLLVector*, (SDLLVector*, SDLLFile*)) \
    X(36, dllReadPosition, SDLLPosition*, (SDLLPosition*, SDLLFile*)) \
    X(37, dllReadTime, void, (SDLLDateTime*, SDLLFile*)) \
    X(38, dllReadDuration, void, (SDLLDuration*, SDLLFile*)) \
    X(39, dllWriteInt, void, (int32_t*, SDLLFile*)) \
    X(40, dllWriteLong, void, (int32_t*, SDLLFile*)) \
    X(41, dllWriteFloat, void, (float*, SDLLFile*)) \
    X(42, dllWriteDouble, void, (double*, SDLLFile*)) \
    X(43, dllWriteChar, void, (char*, SDLLFile*)) \
    X(44, dllWriteVector, void, (SDLLVector*, SDLLFile*)) \
    X(45, dllWritePosition, void, (SDLLPosition*, SDLLFile*)) \
    X(46, dllWriteTime, void, (SDLLDateTime*, SDLLFile*)) \
    X(47, dllWriteDuration, void, (SDLLDuration*, SDLLFile*)) \
    X(48, dllPlaySound, int32_t, (const char*)) \
    X(49, dllStopSound, int32_t, (int32_t)) \
    X(50, dllIsSoundPlaying, int32_t, (int32_t)) \
    X(51, dllSetSoundVolume, int32_t, (int32_t, float)) \
    X(52, dllSetSoundPosition, int32_t, (int32_t, SDLLVector*)) \
    X(53, dllSetSoundVector2, int32_t, (int32_t, SDLLVector*)) \
    X(54, dllSetSoundVector3, int32_t, (int32_t, SDLLVector*)) \
    X(55, dllSetSoundRate, int32_t, (int32_t, float)) \
    X(56, dllSetCursor, void, (int32_t)) \
    X(57, dllGetGaugeBrightness, float, (SDLLObject*)) \
    X(58, dllGetGaugeAmbientLight, float, (SDLLObject*)) \
    X(59, dllReserved59, void, (void)) \
    X(60, dllReserved60, void, (void)) \
    X(61, dllReserved61, void, (void)) \
    X(62, dllIsAxisAvailable, int32_t, (int32_t)) \
    X(63, dllGetAxisValue, int32_t, (int32_t)) \
    X(64, dllGetButtonCount, int32_t, (void)) \
    X(65, dllGetButtonState, int32_t, (int32_t)) \
    X(66, dllListAllNavaids, void, (void)) \
    X(67, dllListAllILS, void, (void)) \
    X(68, dllListAllComms, void, (void)) \
    X(69, dllListAllComms2, void, (void)) \
    X(70, dllListAllAirports, void, (void)) \
    X(71, dllFindNearestNavaid, int32_t, (SDLLPosition*, int32_t, SDLLNavaid*, float*)) \
    X(72, dllFindNavaidOnFrequency, int32_t, (SDLLPosition*, int32_t, float, SDLLNavaid*, float*)) \
    X(73, dllFindILSOnFrequency, int32_t, (SDLLPosition*, float, SDLLILS*, float*)) \
    X(74, dllFindCommOnFrequency, int32_t, (SDLLPosition*, float, SDLLComm*, float*)) \
    X(75, dllFindCommOnFrequency2, int32_t, (SDLLPosition*, float, SDLLComm*, float*)) \
    X(76, dllFindCommOnFrequency3, int32_t, (SDLLPosition*, float, SDLLComm*, float*)) \
    X(77, dllFindNearestAirport, int32_t, (SDLLPosition*, SDLLAirport*, float*)) \
    X(78, dllIsAtNearestAirport, int32_t, (SDLLPosition*, float*)) \
    X(79, dllFindAirportByKey, int32_t, (const char*, SDLLAirport*)) \
    X(80, dllFindNavaidsById, int32_t, (const char*, int32_t, SDLLNavaid**)) \
    X(81, dllFindNavaidsByName, int32_t, (const char*, int32_t, SDLLNavaid**)) \
    X(82, dllFindWaypoints, int32_t, (const char*, SDLLWaypoint**)) \
    X(83, dllFindAirportsByFaaId, int32_t, (const char*, SDLLAirport**)) \
    X(84, dllFindAirportsByIcaoId, int32_t, (const char*, SDLLAirport**)) \
    X(85, dllFindAirportsByName, int32_t, (const char*, SDLLAirport**)) \
    X(86, dllFindILS, int32_t, (const char*, const char*, SDLLILS**)) \
    X(87, dllQueryDatabase, int32_t, (const char*, const char*, const char*, SDLLRawRecord**)) \
    X(88, dllFreeNavaidList, void, (SDLLNavaid*)) \
    X(89, dllFreeWaypointList, void, (SDLLWaypoint*)) \
    X(90, dllFreeILSList, void, (SDLLILS*)) \
    X(91, dllFreeCommList, void, (SDLLComm*)) \
    X(92, dllFreeAirportList, void, (SDLLAirport*)) \
    X(93, dllFreeRawList, void, (SDLLRawRecord*)) \
    X(94, dllGetFlightPlan, void, (SDLLFlightPlanWaypoint**)) \
    X(95, dllFreeFlightPlan, void, (SDLLFlightPlanWaypoint*)) \
    X(96, dllGetFirstWaypoint, void, (SDLLFlightPlanWaypoint*)) \
    X(97, dllGetLastWaypoint, void, (SDLLFlightPlanWaypoint*)) \
    X(98, dllGetNextWaypoint, void, (SDLLFlightPlanWaypoint*)) \
    X(99, dllGetActiveWaypoint, void, (SDLLFlightPlanWaypoint*)) \
    X(100, dllGetWaypointAfterNext, void, (SDLLFlightPlanWaypoint*)) \
    X(101, dllUpdateFlightPlan, void, (SDLLPosition*)) \
    X(102, dllListAirplanes, int32_t, (SDLLObjectListEntry**)) \
    X(103, dllListObjects, int32_t, (SDLLObjectListEntry**)) \
    X(104, dllFreeObjectList, void, (SDLLObjectListEntry*)) \
    X(105, dllGetUserObject, int32_t, (SDLLObjectHandle*)) \
    X(106, dllGetObjectKind, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(107, dllObjectExists, int32_t, (SDLLObjectHandle*)) \
    X(108, dllGetObjectPosition, int32_t, (SDLLObjectHandle*, SDLLPosition*)) \
    X(109, dllSetObjectPosition, int32_t, (SDLLObjectHandle*, SDLLPosition*)) \
    X(110, dllGetObjectOrientation, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(111, dllSetObjectOrientation, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(112, dllGetBodyVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(113, dllSetBodyVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(114, dllGetInertialVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(115, dllSetInertialVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(116, dllGetAngularVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(117, dllSetAngularVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(118, dllGetSpeed, int32_t, (SDLLObjectHandle*, float*)) \
    X(119, dllSetSpeed, int32_t, (SDLLObjectHandle*, float*)) \
    X(120, dllGetVerticalSpeed, int32_t, (SDLLObjectHandle*, float*)) \
    X(121, dllGetInertialAcceleration, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(122, dllGetBodyAcceleration, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(123, dllGetVerticalAcceleration, int32_t, (SDLLObjectHandle*, float*)) \
    X(124, dllGetBodyAccelerationXWithGravity, int32_t, (SDLLObjectHandle*, float*)) \
    X(125, dllGetPartPosition, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*)) \
    X(126, dllSetPartPosition, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*)) \
    X(127, dllGetPartRotation, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*)) \
    X(128, dllSetPartRotation, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*)) \
    X(129, dllGetPartPlacement, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*, SDLLVector*)) \
    X(130, dllSetPartPlacement, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*, SDLLVector*)) \
    X(131, dllRotatePart, int32_t, (SDLLObjectHandle*, const char*, SDLLVector*)) \
    X(132, dllShowPart, int32_t, (SDLLObjectHandle*, const char*)) \
    X(133, dllHidePart, int32_t, (SDLLObjectHandle*, const char*)) \
    X(134, dllGetObjectName, int32_t, (SDLLObjectHandle*, char*, int32_t)) \
    X(135, dllSetObjectName, int32_t, (SDLLObjectHandle*, const char*)) \
    X(136, dllGetVehicleTailNumber, int32_t, (SDLLObjectHandle*, char*, int32_t)) \
    X(137, dllSetVehicleTailNumber, int32_t, (SDLLObjectHandle*, const char*)) \
    X(138, dllGetHeightAboveGround, int32_t, (SDLLObjectHandle*, float*)) \
    X(139, dllGetAltitude, int32_t, (SDLLObjectHandle*, float*)) \
    X(140, dllGetBodyForce, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(141, dllGetBodyGravityForce, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(142, dllGetWeight, int32_t, (SDLLObjectHandle*, float*)) \
    X(143, dllGetPressureAltitude, int32_t, (SDLLObjectHandle*, float*)) \
    X(144, dllGetDensityAltitude, int32_t, (SDLLObjectHandle*, float*)) \
    X(145, dllGetAirVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(146, dllGetBodyAirVelocity, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(147, dllGetTrueAirspeed, int32_t, (SDLLObjectHandle*, float*)) \
    X(148, dllGetWind, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(149, dllGetBodyWind, int32_t, (SDLLObjectHandle*, SDLLVector*)) \
    X(150, dllGetWindSpeed, int32_t, (SDLLObjectHandle*, float*)) \
    X(151, dllGetWindDirection, int32_t, (SDLLObjectHandle*, float*)) \
    X(152, dllGetHeadwind, int32_t, (SDLLObjectHandle*, float*)) \
    X(153, dllGetBodyWindZ, int32_t, (SDLLObjectHandle*, float*)) \
    X(154, dllGetOutsideAirTemperature, int32_t, (SDLLObjectHandle*, float*)) \
    X(155, dllGetAirPressure, int32_t, (SDLLObjectHandle*, float*)) \
    X(156, dllGetTotalAirTemperature, int32_t, (SDLLObjectHandle*, float*)) \
    X(157, dllGetMachNumber, int32_t, (SDLLObjectHandle*, float*)) \
    X(158, dllGetLargestExtent, int32_t, (SDLLObjectHandle*, float*)) \
    X(159, dllGetObjectGroundFlag, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(160, dllGetVehicleGroundContact, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(161, dllIsVehicleGearUp, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(162, dllIsVehicleGearDown, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(163, dllAreVehicleBrakesApplied, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(164, dllGetObjectContactSurface, int32_t, (SDLLObjectHandle*, int32_t*)) \
    X(165, dllTuneVehicleRadio, int32_t, (SDLLObjectHandle*, int32_t, int32_t, float)) \
    X(166, dllIsObjectInBox, int32_t, (SDLLObjectHandle*, SDLLPosition*, SDLLPosition*)) \
    X(167, dllIsObjectAtAirport, int32_t, (SDLLObjectHandle*, const char*)) \
    X(168, dllSimplifyObject, int32_t, (SDLLObjectHandle*)) \
    X(169, dllGetGroundElevation, float, (SDLLPosition*)) \
    X(170, dllGetGroundNormal, SDLLVector*, (SDLLVector*, SDLLPosition*)) \
    X(171, dllSetWeatherReport, void, (const char*)) \
    X(172, dllGetWeather, void, (SDLLWeather*)) \
    X(173, dllSetWeather, void, (SDLLWeather*)) \
    X(174, dllSetFogColor, int32_t, (int32_t, int32_t, int32_t)) \
    X(175, dllIsSimulationRunning, int32_t, (void)) \
    X(176, dllIsInteriorView, int32_t, (void)) \
    X(177, dllIsExteriorView, int32_t, (void)) \
    X(178, dllGetScreenSize, void, (int32_t*, int32_t*)) \
    X(179, dllCreateWindow, SDLLObject*, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)) \
    X(180, dllSetWindowWord, void, (SDLLObject*, int32_t)) \
    X(181, dllSetWindowMovable, void, (SDLLObject*, int32_t)) \
    X(182, dllSetWindowResizable, void, (SDLLObject*, int32_t)) \
    X(183, dllSetWindowTitleBar, void, (SDLLObject*, int32_t)) \
    X(184, dllSetWindowCloseBox, void, (SDLLObject*, int32_t)) \
    X(185, dllSetWindowSizeGrip, void, (SDLLObject*, int32_t)) \
    X(186, dllSetWindowBorder, void, (SDLLObject*, int32_t)) \
    X(187, dllSetWindowMinSize, void, (SDLLObject*, int32_t, int32_t)) \
    X(188, dllSetWindowMaxSize, void, (SDLLObject*, int32_t, int32_t)) \
    X(189, dllSetWindowPosition, void, (SDLLObject*, int32_t, int32_t)) \
    X(190, dllSetWindowSize, void, (SDLLObject*, int32_t, int32_t)) \
    X(191, dllCloseWindow, void, (SDLLObject*)) \
    X(192, dllWrapDegrees180, float, (float)) \
    X(193, dllWrapDegrees360, float, (float)) \
    X(194, dllWrapRadiansPi, float, (float)) \
    X(195, dllWrapRadians2Pi, float, (float)) \
    X(196, dllGetDistance, float, (SDLLPosition*, SDLLPosition*)) \
    X(197, dllGetPolarVector, SDLLVector*, (SDLLVector*, SDLLPosition*, SDLLPosition*)) \
    X(198, dllSelectCamera, void, (int32_t, int32_t)) \
    X(199, dllGetCameraTag, int32_t, (void)) \
    X(200, dllShowPanel, void, (int32_t)) \
    X(201, dllShowPanelNeighbour1, void, (void)) \
    X(202, dllShowPanelNeighbour2, void, (void)) \
    X(203, dllShowPanelNeighbour3, void, (void)) \
    X(204, dllShowPanelNeighbour4, void, (void)) \
    X(205, dllShowDefaultPanel, void, (void)) \
    X(206, dllShowMessage, void, (const char*, int32_t)) \
    X(207, dllDependentSetHardwareType, void, (SDLLObject*, int32_t)) \
    X(208, dllDependentGetHardwareType, int32_t, (SDLLObject*)) \
    X(209, dllDependentSetIndication, void, (SDLLObject*, double)) \
    X(210, dllDependentGetIndication, double, (SDLLObject*)) \
    X(211, dllDependentGetUniqueId, int32_t, (SDLLObject*)) \
    X(212, dllDependentGetUnitNumber, int32_t, (SDLLObject*)) \
    X(213, dllDependentSetState, void, (SDLLObject*, int32_t)) \
    X(214, dllDependentGetState, int32_t, (SDLLObject*)) \
    X(215, dllDependentIsActive, int32_t, (SDLLObject*)) \
    X(216, dllDependentSetLoad, void, (SDLLObject*, double)) \
    X(217, dllDependentGetLoad, double, (SDLLObject*)) \
    X(218, dllDependentSetVoltage, void, (SDLLObject*, double)) \
    X(219, dllDependentGetVoltage, double, (SDLLObject*)) \
    X(220, dllGetDate, int32_t*, (int32_t*)) \
    X(221, dllSetDate, int32_t, (int32_t, int32_t, int32_t)) \
    X(222, dllGetTime, int32_t*, (int32_t*)) \
    X(223, dllSetTime, int32_t, (int32_t, int32_t, int32_t, int32_t)) \
    X(224, dllGetDayPeriod, int32_t, (void)) \
    X(225, dllAddSeconds, int32_t, (int32_t*, float)) \
    X(226, dllAlloc, void*, (int32_t)) \
    X(227, dllFree, void, (void*)) \
    X(228, dllLoadLibrary, void*, (const char*)) \
    X(229, dllGetProcAddress, void*, (void*, const char*)) \
    X(230, dllFreeLibrary, int32_t, (void*))


#define ZAV_DLL_SERVICE_FIELD(number, name, result, parameters) result(*name) parameters;
typedef struct SDLLServices {
    ZAV_DLL_SERVICES(ZAV_DLL_SERVICE_FIELD)
} SDLLServices;
#undef ZAV_DLL_SERVICE_FIELD

#define ZAV_DLL_SERVICE_COUNT 231

/* The add-on's exports. DLLInit gets the service table, the callback block
 * to fill, the head of the registration list for dllRegisterType and a word
 * the engine keeps for the add-on and never reads. */
typedef void (*DLLInitFunction)(SDLLServices* services, SDLLModuleCallbacks* callbacks,
                                SDLLTypeRegistration** registrations, intptr_t* extra);
typedef void (*DLLKillFunction)(void);

#define ZAV_DLL_TAG(a, b, c, d) \
    ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | \
               (uint32_t)(uint8_t)(d)))

#ifdef __cplusplus
}
static_assert(sizeof(SDLLTypeRegistration) == 16 && offsetof(SDLLTypeRegistration, next) == 8);
static_assert(sizeof(SDLLModuleCallbacks) == 176);
static_assert(sizeof(SDLLObject) == 32 && offsetof(SDLLObject, file) == 8 && offsetof(SDLLObject, wrapper) == 16 &&
              offsetof(SDLLObject, baseType) == 24 && offsetof(SDLLObject, engineType) == 28);
static_assert(sizeof(SDLLPixelBuffer) == 28 && offsetof(SDLLPixelBuffer, width) == 8 &&
              offsetof(SDLLPixelBuffer, height) == 12 && offsetof(SDLLPixelBuffer, pitch) == 16 &&
              offsetof(SDLLPixelBuffer, x) == 20 && offsetof(SDLLPixelBuffer, y) == 24);
static_assert(sizeof(SDLLFile) == 75 && offsetof(SDLLFile, mode) == 64 && offsetof(SDLLFile, stream) == 67);
static_assert(sizeof(SDLLMessage) == 72 && offsetof(SDLLMessage, sender) == 16 &&
              offsetof(SDLLMessage, receiver) == 24 && offsetof(SDLLMessage, value) == 32 &&
              offsetof(SDLLMessage, user) == 40);
static_assert(sizeof(SDLLVector) == 24 && sizeof(SDLLPosition) == 24);
static_assert(sizeof(SDLLFont) == 72 && offsetof(SDLLFont, font) == 64);
static_assert(sizeof(SDLLBitmap) == 76 && offsetof(SDLLBitmap, bitmap) == 64 && offsetof(SDLLBitmap, kind) == 72);
static_assert(sizeof(SDLLObjectHandle) == 12);
static_assert(sizeof(SDLLObjectListEntry) == 28 && offsetof(SDLLObjectListEntry, previous) == 12 &&
              offsetof(SDLLObjectListEntry, next) == 20);
static_assert(sizeof(SDLLDateTime) == 24 && sizeof(SDLLDuration) == 28);
static_assert(sizeof(SDLLNavaid) == 116 && offsetof(SDLLNavaid, position) == 60 &&
              offsetof(SDLLNavaid, frequency) == 84 && offsetof(SDLLNavaid, values) == 92 &&
              offsetof(SDLLNavaid, previous) == 100 && offsetof(SDLLNavaid, next) == 108);
static_assert(sizeof(SDLLILS) == 80 && offsetof(SDLLILS, position) == 23 && offsetof(SDLLILS, flag) == 63 &&
              offsetof(SDLLILS, previous) == 64 && offsetof(SDLLILS, next) == 72);
static_assert(sizeof(SDLLComm) == 94 && offsetof(SDLLComm, frequencies) == 34 && offsetof(SDLLComm, position) == 54 &&
              offsetof(SDLLComm, previous) == 78 && offsetof(SDLLComm, next) == 86);
static_assert(sizeof(SDLLWaypoint) == 59 && offsetof(SDLLWaypoint, reals) == 35 &&
              offsetof(SDLLWaypoint, previous) == 43 && offsetof(SDLLWaypoint, next) == 51);
static_assert(sizeof(SDLLAirport) == 258 && offsetof(SDLLAirport, elevation) == 150 &&
              offsetof(SDLLAirport, flags) == 170 && offsetof(SDLLAirport, lightingSchedule) == 222 &&
              offsetof(SDLLAirport, runways) == 226 && offsetof(SDLLAirport, comms) == 234 &&
              offsetof(SDLLAirport, previous) == 242 && offsetof(SDLLAirport, next) == 250);
static_assert(sizeof(SDLLRunwayEnd) == 125 && offsetof(SDLLRunwayEnd, glideSlopeLight) == 96 &&
              offsetof(SDLLRunwayEnd, glideSlope) == 109 && offsetof(SDLLRunwayEnd, localizer) == 117);
static_assert(sizeof(SDLLRunway) == 312 && offsetof(SDLLRunway, elevation) == 42 && offsetof(SDLLRunway, ends) == 46 &&
              offsetof(SDLLRunway, ends) + sizeof(SDLLRunwayEnd) == 171 && offsetof(SDLLRunway, previous) == 296 &&
              offsetof(SDLLRunway, next) == 304);
static_assert(sizeof(SDLLFlightPlanWaypoint) == 447 && offsetof(SDLLFlightPlanWaypoint, arrival) == 28 &&
              offsetof(SDLLFlightPlanWaypoint, departure) == 56 &&
              offsetof(SDLLFlightPlanWaypoint, arrivalExtension) == 84 &&
              offsetof(SDLLFlightPlanWaypoint, values) == 112 && offsetof(SDLLFlightPlanWaypoint, part) == 140 &&
              offsetof(SDLLFlightPlanWaypoint, part.airport.airport) == 169 &&
              offsetof(SDLLFlightPlanWaypoint, part.airport.runwayEnd) == 427 &&
              offsetof(SDLLFlightPlanWaypoint, previous) == 431 && offsetof(SDLLFlightPlanWaypoint, next) == 439);
static_assert(sizeof(SDLLRawRecord) == 24 && offsetof(SDLLRawRecord, previous) == 8 &&
              offsetof(SDLLRawRecord, next) == 16);
static_assert(sizeof(SDLLWeather) == 93 && offsetof(SDLLWeather, windHeadingFlag) == 36 &&
              offsetof(SDLLWeather, precipitationIntensity) == 37 && offsetof(SDLLWeather, visualRanges) == 45);
static_assert(sizeof(SDLLServices) == ZAV_DLL_SERVICE_COUNT * sizeof(void*));
#endif

#endif
