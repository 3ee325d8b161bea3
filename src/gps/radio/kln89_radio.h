#pragma once
// CKLN89GPSRadio ('gpsr'): the KLN 89 panel GPS, both a GPS radio and the
// UI container of its 22 pages, of which it shows one (the focus page) on a
// character display of 23 columns by 4 rows. It takes button codes from the
// panel gauge, the GPS window and its own pages; it runs the start-up
// sequence of pages after power-on, drives the 'gpsm' and 'gpsw'
// annunciators and links the aircraft's fuel management system and airspeed
// indicator.
//
// Its navigation services, which its pages and fields call: the active to-
// and from-waypoints and their leg, tracks, bearings, distances and time en
// route, the unit settings with their factors, database look-ups, direct-to,
// fuel figures, the calculator, the time-zone table and the abbreviation of
// place names.
//
// Internal units: distances in feet, speeds in feet per second, angles in
// degrees (courses and bearings magnetic unless said otherwise).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/geodesy/position.h"
#include <array>

#include "foundation/time/vrk_time.h"
#include "gps/radio/gps_radio.h"
#include "scenery/database/record_arrays.h"
#include "shell/ui/container.h"

class CAirport;
class CNavaid;
class CFuelManagement;
class CAirspeedIndicator;
class CAnnouncer;
class CGPSPage;
struct SFlightPlanWaypoint;

class CKLN89GPSRadio : public CGPSRadio, public CContainer {
public:
    // Page types; 0 is none.
    enum EPageType : int32_t {
        kPagePowerOn = 1, kPageSelfTest = 2, kPageInitialization = 3, kPageDatabase = 4, kPageFuelOnBoard = 5,
        kPageAPT = 6, kPageVOR = 7, kPageNDB = 8, kPageINT = 9, kPageUSR = 10, kPageACT = 11, kPageNAV = 12,
        kPageFPL = 13, kPageCAL = 14, kPageSET = 15, kPageOTH = 16, kPageALT = 17, kPageNRST = 18,
        kPageDIRECTTO = 19, kPageDUP = 20, kPageMSG = 21, kPageCTR = 22,
        PAGE_TYPE_COUNT = 23,
    };
    static constexpr int32_t kPageCount = PAGE_TYPE_COUNT - 1;
    // Receiver states; 0 is off.
    enum EReceiverState : int32_t {
        kStateOff = 0, kStateINIT = 1, kStateACQ = 2, kStateTRAN = 3, kStateNAV = 4, kStateNAVA = 5,
        kStateNAVD = 6, kStateDEGRD = 7, kStateFAILR = 8,
    };
    // Button codes.
    enum EButton : int32_t {
        kButtonRight = 0, kButtonLeft = 1, kButtonMSG = 2, kButtonNone = 3, kButtonALT = 4, kButtonNRST = 5,
        kButtonDirectTo = 6, kButtonCLR = 7, kButtonENT = 8, kButtonCRSR = 9, kButtonPower = 10,
        kButtonSelfTest = 11, kButtonInitialization = 12, kButtonDatabase = 13, kButtonFuelOnBoard = 14,
        kButtonAPT = 15, kButtonVOR = 16, kButtonNDB = 17, kButtonNAV = 21, kButtonOTH = 25, kButtonCTR = 26, kButtonDUP = 27, kButtonFieldClicked = 29,
        kButtonPageEntered = 30, kButtonPageLeft = 31,
    };
    // Text mode flags (one process-wide byte).
    static constexpr uint8_t kTextHighlight = 2;
    static constexpr uint8_t kTextLarge = 4;
    static constexpr uint8_t kTextSmall = 8;
    static constexpr uint8_t kTextHighlightField = 16;
    static constexpr uint8_t kTextAlternateDigits = 32;
    // Display geometry at full size (the window); half size on a panel.
    static constexpr int32_t kDisplayWidth = 322;
    static constexpr int32_t kDisplayHeight = 78;
    static constexpr int32_t kColumns = 23;
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kBrightnessLevels = 10;
    // The receiver updates ten times a second.
    static constexpr double kUpdatePeriod = 0.1;
    // Faster than this (ft/s) the aircraft counts as departed.
    static constexpr double kDepartureSpeed = 30.0;

    // Waypoint types of the active waypoints.
    enum EWaypointType : int32_t {
        kPresentPosition = 0,  // the from-point of a direct-to
        kAirport = 1,          // also a flight-plan waypoint of its own
        kVOR = 2,
        kNDB = 3,
        kOtherNavaid = 5,      // also the reference point of OBS mode
        WAYPOINT_TYPE_NONE = 6,
    };
    static constexpr int32_t BARO_UNITS_COUNT = 3;
    static constexpr int32_t ALT_APT_UNITS_COUNT = 2;
    static constexpr int32_t DIST_VEL_UNITS_COUNT = 2;
    static constexpr int32_t LIQUID_UNITS_COUNT = 5;
    static constexpr int32_t kTimeZoneCount = 20;

    static constexpr double kFeetPerNauticalMile = 6076.0;
    static constexpr double kMetresPerFoot = 0.3048;
    static constexpr double kFeetPerSecondPerKnot = 1.689;
    static constexpr double kPoundsPerGallon = 6.0;
    static constexpr double kGallonsPerImperialGallon = 1.201;
    static constexpr double kGallonsPerLitre = 0.26417;
    static constexpr double kPoundsPerKilogram = 2.205;

    // A waypoint the receiver flies from or to.
    struct SActiveWaypoint {
        std::string ident;
        SPosition position;
        double magVar = 0.0;  // degrees
        int32_t type = WAYPOINT_TYPE_NONE;
    };

    explicit CKLN89GPSRadio(CVehicle* vehicle = nullptr);
    ~CKLN89GPSRadio() override;
    // The radio, its links, units, navigation state and leg; not the pages,
    // the announcers or the display (a copy builds its own at start-up).
    CKLN89GPSRadio& operator=(const CKLN89GPSRadio& other);
    // A receiver of its own: a cloned aircraft, once written, keeps it.
    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('gpsr'); }

    // ---- the subsystem
    // 'arpt' the APT page's object block, 'mFMS' and 'mSpd' the links.
    int ReadTag(STag tag, CStream& stream) override;
    // The links into vehicles and situations; the APT page's block into
    // situations.
    void WriteTags(CStream& stream) override;
    // The subsystem's own message, and no frequency: the receiver tunes
    // nothing.
    void Initialize() override { CDependent::Initialize(); }
    // The start-up: the announcers, the display and pages (once; a repeated
    // start-up only resets the receiver), then power on.
    void VehicleHookD() override;
    void StartUp() { VehicleHookD(); }
    void Update(double dt) override;
    // Finds the linked fuel management system and airspeed indicator.
    void Connect() override;
    bool IsReceiver() const override { return false; }
    // A receiver with this one's state and pages of its own, started.
    virtual CKLN89GPSRadio* Duplicate();
    // Knots from the airspeed indicator, -1 without one.
    virtual double GetTrueAirspeedReading();
    virtual double GetIndicatedAirspeed();
    // Back to the state of a new receiver: INIT, not started, units and
    // links cleared, display on, no leg.
    void Reset();

    // ---- buttons and pages
    void pressButton(int32_t code);
    void setFocusPage(CGPSPage* page);
    // Types 1 to 22 (the start-up pages too: a page may return to one);
    // null, reported, for any other.
    CGPSPage* getPage(int32_t pageType) const;
    CGPSPage* getFocusPage() const { return focusPage; }
    CGPSPage* getPreviousPage() const { return previousPage; }
    void setState(int32_t state) { receiverState = state; }
    int32_t getState() const { return receiverState; }
    // "INIT" ... "FAILR" for states 1 to 8; else reported and "".
    static const char* getStateText(int32_t state);
    const char* getStateText() const { return getStateText(receiverState); }
    int32_t getCursorFlag() const { return cursorFlag; }
    void setCursorFlag(int32_t on) { cursorFlag = on; }
    int32_t getPowerOn() const { return powerOn; }
    int32_t isInitialized() const { return initializeState; }
    float getPageTimer() const { return pageTimer; }
    void setPageTimer(float seconds) { pageTimer = seconds; }
    // No message is ever pending.
    int32_t isMessagePending() const { return 0; }
    bool isAcquiring() const { return acquisitionTimer < acquisitionTime; }
    int32_t getObsMode() const { return obsMode; }
    int32_t getObsCourse() const { return obsCourse; }
    void setObsCourse(int32_t course) { obsCourse = course; }
    const CVRKTime& getDepartureTime() const { return departureTime; }
    int32_t isDepartureRecorded() const { return departureRecorded; }
    const CAnnouncer* getMessageAnnouncer() const { return messageAnnouncer; }
    const CAnnouncer* getWaypointAnnouncer() const { return waypointAnnouncer; }
    const EventMessage* getFuelManagementLink() const { return fuelManagementLink; }
    const EventMessage* getAirspeedIndicatorLink() const { return airspeedIndicatorLink; }

    // ---- the display
    void setDisplayScale(int32_t scale);
    int32_t getDisplayScale() const { return displayScale; }
    void setFontSize(int32_t size);
    int32_t getFontSize() const { return fontSize; }
    int32_t getCellWidth() const { return fontSize ? 14 : 7; }
    int32_t getCellHeight() const { return fontSize ? 18 : 9; }
    int32_t getDisplayWidth() const { return displayScale ? kDisplayWidth / 2 : kDisplayWidth; }
    int32_t getDisplayHeight() const { return displayScale ? kDisplayHeight / 2 : kDisplayHeight; }
    static uint8_t getTextMode();
    static void setTextMode(uint8_t flags);
    // The brightness of a receiver without its SET page, 0 to 9.
    int32_t brightness = 7;
    // The SET page's brightness field, once the page is attached; else
    // the member above.
    int32_t getBrightness() const;
    int32_t getDisplayRed() const;
    int32_t getDisplayGreen() const;
    int32_t getDisplayBlue() const;
    static int32_t getHighlightRed() { return 255; }
    static int32_t getHighlightGreen() { return 167; }
    static int32_t getHighlightBlue() { return 102; }
    void setDisplayColor() const;
    // The blink phase shared by every receiver: on for 1.0 s, off 0.2 s.
    static bool isBlinkOn();
    static float getBlinkTimer();
    static void setBlinkTimer(float seconds);
    // Text at a cell (row, column) or a pixel position in the current
    // colour and font.
    void drawText(const CDrawSurface& surface, int32_t row, int32_t column, const char* text) const;
    void drawChar(const CDrawSurface& surface, int32_t row, int32_t column, int32_t ch) const;
    void drawTextAt(const CDrawSurface& surface, int32_t x, int32_t y, const char* text) const;
    void drawCharAt(const CDrawSurface& surface, int32_t x, int32_t y, int32_t ch) const;
    // Hears every character drawn, with its pixel place relative to the
    // display's origin and the text mode it was drawn in.
    class ITextSink {
    public:
        virtual ~ITextSink() = default;
        virtual void OnChar(int32_t x, int32_t y, int32_t ch, uint8_t mode) = 0;
    };
    // Null: none. The sink is not owned.
    void setTextSink(ITextSink* sink) { textSink = sink; }
    // The dotted block behind a highlighted cell.
    void drawDottedBlock(const CDrawSurface& surface, int32_t x, int32_t y) const;
    // Places the display at (x, y) and draws the focus page.
    void drawReceiver(int32_t x, int32_t y);
    // The focus page while powered and on, else black.
    void drawFocusPage();
    // Mouse buttons and moves go to the pages, while powered.
    int HandleMouseButton(SComponentEvent& event) override;
    int handleMouse(SComponentEvent& event);

    // ---- active waypoints and leg
    // A null position is reported and changes nothing.
    void setActiveToWaypoint(const char* ident, const SPosition* position, double magVar, int32_t type);
    void setActiveFromWaypoint(const char* ident, const SPosition* position, double magVar, int32_t type);
    int32_t getActiveToWaypointType() const { return activeTo.type; }
    // Degrees, the variation the to-waypoint was set with.
    double getActiveToVariation() const { return activeTo.magVar; }
    int32_t getActiveFromWaypointType() const { return activeFrom.type; }
    const SActiveWaypoint& getActiveTo() const { return activeTo; }
    const SActiveWaypoint& getActiveFrom() const { return activeFrom; }
    // The aircraft's present position with its magnetic variation, type 0.
    void setActiveFromPresentPosition();
    // The leg from activeFrom to activeTo; raises "Unable to allocate
    // waypointSegment." when it cannot be made.
    void rebuildWaypointSegment();
    // Mode 2 (none) also drops the leg.
    void setNavigationMode(int32_t mode);
    int32_t getNavigationMode() const override { return navigationMode; }
    SPosition getActiveFromPosition() const override { return activeFrom.position; }
    SPosition getActiveToPosition() const override { return activeTo.position; }

    // ---- the flight plan
    // Its number of waypoints, 0 without a plan; a plan to fly has two or
    // more.
    int32_t getFlightPlanWaypointCount() const;
    bool hasFlightPlan() const { return getFlightPlanWaypointCount() > 1; }
    // Direct-to: the active to-waypoint; flight plan: the plan's last
    // waypoint; else empty (and a zero position, reported).
    std::string getDestinationIdent() const;
    SPosition getDestinationPosition() const;

    // ---- the aircraft
    // Its position, or the origin without an aircraft.
    SPosition presentPosition() const;
    // Its true airspeed, ft/s; 0 without an aircraft.
    float trueAirspeed() const;
    static float vehicleMagneticVariation(const CVehicle* vehicle);
    // Magnetic bearing from the aircraft to a position (with the position's
    // variation), from a position to the aircraft (with the aircraft's),
    // and the distance to it (ft).
    float getBearingTo(const SPosition& position) const;
    float getBearingFrom(const SPosition& position) const;
    float getDistanceTo(const SPosition& position) const;
    // Less than 36 s to the active to-waypoint at a speed above 1 ft/s;
    // never without navigation.
    bool isWaypointAlert() const;

    // ---- bearings, distances, tracks
    static float bearingBetween(const SPosition& from, const SPosition& to, double magVar);
    static float reverseBearingBetween(const SPosition& from, const SPosition& to, double magVar);
    static float distanceBetween(const SPosition& a, const SPosition& b);
    virtual float magneticVariationAt(const SPosition& position) const;
    // Whole degrees magnetic of the leg from one point to the other (0 to
    // 359). A course a hair short of a whole degree, as the geodesy gives
    // for a due-north leg, counts as that degree.
    int32_t getDesiredTrack(const SPosition& from, const SPosition& to) const;
    // The same for the active leg, 0 without one.
    int32_t getSegmentTrack() const;

    // ---- time en route
    // Seconds from one point to the other at a speed (ft/s), split into
    // days, hours and minutes (with extra minutes added); 0 at a speed of
    // 0 or less.
    static float computeETE(const SPosition& from, const SPosition& to, float speed, int32_t& days, int32_t& hours,
                            int32_t& minutes, float extraMinutes);
    // "hh:mm", or "-:--" at 30 knots or less and from a day on.
    static std::string formatETE(const SPosition& from, const SPosition& to, float speed, float extraMinutes = 0.0F);

    // ---- units; an out-of-range setting is reported and gives "" or 1
    int32_t baroUnits = 0;
    int32_t altAptUnits = 0;
    int32_t distVelUnits = 0;
    int32_t liquidUnits = 0;
    const char* getDistanceUnitsText() const;
    float getDistanceFactor() const;
    const char* getVelocityUnitsText() const;
    float getVelocityFactor() const;
    const char* getAltitudeUnitsText() const;
    float getAltitudeFactor() const;
    const char* getBaroUnitsText() const;
    float getBaroFactor() const;
    const char* getLiquidUnitsText() const;
    float getLiquidFactor() const;
    float getLiquidToPounds() const;

    // ---- time zones, 0 to 19; outside them reported, "" or 0
    static const char* getTimeZoneAbbreviation(int32_t zone);
    static std::string getTimeZoneName(int32_t zone);
    static float getTimeZoneOffset(int32_t zone);
    static float longitudeZoneOffset(double longitudeDegrees);
    static float longitudeZoneOffsetWrapped(double longitudeDegrees);

    // "Fort Worth International" -> "FT WRTH INTL": the usual words of
    // place names shortened, "Greater" and "The" dropped.
    static std::string abbreviateName(const std::string& name);

    // ---- identifiers
    // An airport's ICAO code when it is longer than 2 characters, else its
    // FAA identifier when that has 3 or more, else empty.
    static std::string airportIdent(const CAirport& airport);
    static std::string airportRecordIdent(const SAirportRecord& record);
    // An airport waypoint's airport identifier, another waypoint's own
    // identifier or the first five characters of its name; "???" when
    // that leaves nothing.
    static std::string getWaypointIdent(const SFlightPlanWaypoint& waypoint);

    // ---- flight-plan waypoints as active waypoints
    struct SWaypointData {
        std::string ident;
        SPosition position;
        double magVar = 0.0;
        int32_t type = kAirport;
    };
    // An airport waypoint (type 1), a navaid (2 VOR, 3 NDB, 5 other) or a
    // waypoint of its own (type 1, the variation at its position).
    SWaypointData getFlightPlanWaypointData(const SFlightPlanWaypoint& waypoint) const;
    void activateFlightPlanWaypoint(const SFlightPlanWaypoint& waypoint);
    void setActiveFromFlightPlanWaypoint(const SFlightPlanWaypoint& waypoint);

    // ---- the navigation database
    // By identifier (ignoring case) in the records of the identifier's key
    // range: with a position the first record there, else (or when none is
    // there) the last with the identifier. The index into the records, -1
    // for an empty identifier or none.
    int32_t findAirportByIdent(const char* ident, const SPosition* position, CAirportRecordArray& records) const;
    int32_t findVORByIdent(const char* ident, const SPosition* position, CNavaidRecordArray& records) const;
    int32_t findNDBByIdent(const char* ident, const SPosition* position, CNavaidRecordArray& records) const;
    // By name: 1 when a record has it, else -1.
    int32_t findAirportsByName(const char* name, CAirportRecordArray& records) const;
    int32_t findVORsByName(const char* name, CNavaidRecordArray& records) const;
    int32_t findNDBsByName(const char* name, CNavaidRecordArray& records) const;
    // The number of records with the identifier; lastIndex (when given) the
    // last one's index, -1 when none. 0 for an empty identifier.
    int32_t countAirportsByIdent(const char* ident, const SPosition* position, int32_t* lastIndex) const;
    int32_t countVORsByIdent(const char* ident, const SPosition* position, int32_t* lastIndex) const;
    int32_t countNDBsByIdent(const char* ident, const SPosition* position, int32_t* lastIndex) const;

    // Nearest loaded facilities around a position (the aircraft's without
    // one); null when none or without navigation data. Distances in feet.
    static constexpr int32_t kNearestIdentLength = 3;
    std::unique_ptr<CAirport> findNearestAirport(double& distance) const;
    std::unique_ptr<CAirport> findNearestAirport(const SPosition& position, double& distance) const;
    std::unique_ptr<CAirport> findNearestAirportWithRunway(const SPosition& position, double minimumLength,
                                                           int32_t anySurface) const;
    std::unique_ptr<CNavaid> findNearestVOR(double& distance) const;
    std::unique_ptr<CNavaid> findNearestVOR(const SPosition& position, double& distance) const;
    std::unique_ptr<CNavaid> findNearestNDB(double& distance) const;
    std::unique_ptr<CNavaid> findNearestNDB(const SPosition& position, double& distance) const;

    // ---- direct-to
    // Makes the airport (navaid: VOR first, then NDB) the active
    // to-waypoint; 1 when found, else 0.
    int32_t directToAirport(const char* ident, const SPosition* position);
    int32_t directToNavaid(const char* ident, const SPosition* position);
    // Hands a waypoint to the direct-to page without activating it; the
    // active to-waypoint (none: an empty identifier).
    void setDirectToWaypoint(const char* ident, const SPosition* position);
    void directToActiveWaypoint();
    // The nearest airport or navaid becomes the active to-waypoint; at equal
    // distance the airport. When only one of them is found, that one.
    void directToNearest();

    // ---- fuel (pounds, pounds per second, seconds, feet); 0 without the
    // fuel management system
    float getFuelFlow() const;
    float getFuelOnBoard() const;
    float getDistancePerPound() const;
    // The reserve the OTH page holds, in pounds.
    float getReserveFuel() const;
    float getEndurance() const;
    float getRange() const;
    float getFuelToActiveWaypoint() const;
    static float fuelRequired(const SPosition& from, const SPosition& to, float speed, float flow);
    // The reserve as the OTH page's field holds it, in the liquid unit.
    float reserveEntry = 0.0F;

    // ---- calculator (feet, inches of mercury, degrees Celsius, knots)
    static float pressureAltitude(float altitude, float baroSetting);
    static float densityAltitude(float pressureAltitude, float temperatureC);
    static float trueAirspeed(float calibratedAirspeed, float altimeterSetting, float altitude, float temperatureC);

    // The linked systems, null without them.
    CFuelManagement* GetFuelManagement() const { return fuelManagement; }
    CAirspeedIndicator* GetAirspeedIndicator() const { return airspeedIndicator; }

protected:
    // Reports "initializeState" before the receiver's start-up; false then.
    bool checkInitialized() const;

    // The start-up's initialisation step.
    void initializeReceiver();
    void readAirportPage(CStream& stream);

    EventMessage* fuelManagementLink = nullptr;
    EventMessage* airspeedIndicatorLink = nullptr;
    CAirspeedIndicator* airspeedIndicator = nullptr;
    CFuelManagement* fuelManagement = nullptr;
    CAnnouncer* messageAnnouncer = nullptr;
    CAnnouncer* waypointAnnouncer = nullptr;
    float pageTimer = 0.0F;
    CGPSPage* focusPage = nullptr;
    CGPSPage* previousPage = nullptr;
    int32_t receiverState = kStateINIT;
    int32_t cursorFlag = 1;
    int32_t initializeState = 0;
    int32_t powerOn = 1;
    // By page type - 1.
    std::array<std::unique_ptr<CGPSPage>, kPageCount> pages;
    // Set once the pages are children of the display.
    bool pagesAdded = false;
    int32_t fontSize = 1;
    int32_t displayScale = 0;
    CVRKTime departureTime;
    int32_t departureRecorded = 0;
    int32_t obsMode = 0;
    float acquisitionTimer = 5.0F;
    float acquisitionTime = 5.0F;
    int32_t navigationMode = kNoNavigation;
    SActiveWaypoint activeTo;
    SActiveWaypoint activeFrom;
    int32_t obsCourse = 0;
    ITextSink* textSink = nullptr;

private:
    // True when the setting lies in [0, count); else reported with text.
    static bool unitInRange(int32_t value, int32_t count, const char* text);

private:
    // How deep button presses are nested just now.
    static constexpr int32_t kMaxPressDepth = 16;
    int32_t pressDepth = 0;
};
