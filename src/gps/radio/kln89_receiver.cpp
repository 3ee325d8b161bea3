// The KLN 89 as a receiver: its pages and buttons, start-up, updates, the
// display and its text, the links to the fuel and airspeed systems and what
// it writes into vehicle and situation files.
#include <cstring>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "gps/pages/gps_page.h"
#include "gps/pages/gps_set_page.h"
#include "gps/radio/gps_font.h"
#include "gps/radio/kln89_radio.h"
#include "gps/radio/gps_check.h"
#include "scenery/objects/world_object.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/instruments/pitot_static.h"
#include "systems/network/announcer.h"

namespace {

// The text mode and the blink phase are one for every receiver, so two
// receivers blink in step.
uint8_t gTextMode = CKLN89GPSRadio::kTextLarge;
// The blink phase runs from 0 to this and starts at its end.
constexpr float kBlinkPeriod = 1.2F;
// Visible while the phase is below this.
constexpr float kBlinkVisible = 1.0F;
float gBlinkTimer = kBlinkPeriod;

// The display colour by the SET page's brightness.
constexpr int32_t kDisplayColors[CKLN89GPSRadio::kBrightnessLevels][3] = {
    { 180, 64, 0 },   { 188, 70, 0 },   { 198, 77, 0 },   { 208, 84, 0 },   { 215, 90, 0 },
    { 226, 99, 16 },  { 236, 108, 27 }, { 245, 115, 35 }, { 255, 124, 44 }, { 255, 127, 52 },
};
// Highlighted cells are lit in this colour on a dotted block.
constexpr int32_t kLitHighlight[3] = { 255, 134, 45 };

// The buttons that select a page, and the page.
struct SPageButton {
    int32_t code;
    int32_t pageType;
};
constexpr SPageButton kPageButtons[] = {
    { 15, CKLN89GPSRadio::kPageAPT },  { 16, CKLN89GPSRadio::kPageVOR },  { 17, CKLN89GPSRadio::kPageNDB },
    { 18, CKLN89GPSRadio::kPageINT },  { 19, CKLN89GPSRadio::kPageUSR },  { 20, CKLN89GPSRadio::kPageACT },
    { 21, CKLN89GPSRadio::kPageNAV },  { 22, CKLN89GPSRadio::kPageFPL },  { 23, CKLN89GPSRadio::kPageCAL },
    { 24, CKLN89GPSRadio::kPageSET },  { 25, CKLN89GPSRadio::kPageOTH },  { 26, CKLN89GPSRadio::kPageCTR },
    { 27, CKLN89GPSRadio::kPageDUP },  { 4, CKLN89GPSRadio::kPageALT },   { 5, CKLN89GPSRadio::kPageNRST },
};
// The start-up pages the start-up buttons select, even during INIT.
constexpr SPageButton kStartUpButtons[] = {
    { 11, CKLN89GPSRadio::kPageSelfTest },
    { 12, CKLN89GPSRadio::kPageInitialization },
    { 13, CKLN89GPSRadio::kPageDatabase },
    { 14, CKLN89GPSRadio::kPageFuelOnBoard },
};

int32_t pageOfButton(const SPageButton* table, size_t count, int32_t code)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].pageType;
    }
    return 0;
}

// The pages in the order they become children of the display.
constexpr int32_t kChildOrder[CKLN89GPSRadio::kPageCount] = {
    CKLN89GPSRadio::kPageAPT,       CKLN89GPSRadio::kPageVOR,      CKLN89GPSRadio::kPageNDB,
    CKLN89GPSRadio::kPageINT,       CKLN89GPSRadio::kPageUSR,      CKLN89GPSRadio::kPageACT,
    CKLN89GPSRadio::kPageNAV,       CKLN89GPSRadio::kPageFPL,      CKLN89GPSRadio::kPageCAL,
    CKLN89GPSRadio::kPageSET,       CKLN89GPSRadio::kPageOTH,      CKLN89GPSRadio::kPageCTR,
    CKLN89GPSRadio::kPageDUP,       CKLN89GPSRadio::kPageALT,      CKLN89GPSRadio::kPageNRST,
    CKLN89GPSRadio::kPageDIRECTTO,  CKLN89GPSRadio::kPageMSG,      CKLN89GPSRadio::kPagePowerOn,
    CKLN89GPSRadio::kPageSelfTest,  CKLN89GPSRadio::kPageInitialization, CKLN89GPSRadio::kPageDatabase,
    CKLN89GPSRadio::kPageFuelOnBoard,
};
// ... and the order they are updated in.
constexpr int32_t kUpdateOrder[CKLN89GPSRadio::kPageCount] = {
    CKLN89GPSRadio::kPagePowerOn, CKLN89GPSRadio::kPageSelfTest, CKLN89GPSRadio::kPageInitialization,
    CKLN89GPSRadio::kPageDatabase, CKLN89GPSRadio::kPageFuelOnBoard, CKLN89GPSRadio::kPageAPT,
    CKLN89GPSRadio::kPageVOR,     CKLN89GPSRadio::kPageNDB,      CKLN89GPSRadio::kPageINT,
    CKLN89GPSRadio::kPageUSR,     CKLN89GPSRadio::kPageACT,      CKLN89GPSRadio::kPageNAV,
    CKLN89GPSRadio::kPageFPL,     CKLN89GPSRadio::kPageCAL,      CKLN89GPSRadio::kPageSET,
    CKLN89GPSRadio::kPageOTH,     CKLN89GPSRadio::kPageDUP,      CKLN89GPSRadio::kPageALT,
    CKLN89GPSRadio::kPageCTR,     CKLN89GPSRadio::kPageNRST,     CKLN89GPSRadio::kPageDIRECTTO,
    CKLN89GPSRadio::kPageMSG,
};

} // namespace

// ---------------------------------------------------------------- life

CKLN89GPSRadio::CKLN89GPSRadio(CVehicle* vehicle)
    : CGPSRadio(vehicle, STag('gpsr'))
{
    for (int32_t type = 1; type < PAGE_TYPE_COUNT; ++type) pages[static_cast<size_t>(type - 1)] = makeGPSPage(type);
    Reset();
}

CKLN89GPSRadio::~CKLN89GPSRadio()
{
    DropOwnAnnouncer(messageAnnouncer);
    DropOwnAnnouncer(waypointAnnouncer);
    delete fuelManagementLink;
    delete airspeedIndicatorLink;
}

void CKLN89GPSRadio::Reset()
{
    receiverState = kStateINIT;
    initializeState = 0;
    cursorFlag = 1;
    kindBits = kGPS;
    baroUnits = altAptUnits = distVelUnits = liquidUnits = 0;
    delete fuelManagementLink;
    fuelManagementLink = nullptr;
    delete airspeedIndicatorLink;
    airspeedIndicatorLink = nullptr;
    fuelManagement = nullptr;
    airspeedIndicator = nullptr;
    powerOn = 1;
    obsCourse = 0;
    waypointSegment.reset();
}

CKLN89GPSRadio& CKLN89GPSRadio::operator=(const CKLN89GPSRadio& other)
{
    if (this == &other) return *this;
    CGPSRadio::operator=(other);
    baroUnits = other.baroUnits;
    altAptUnits = other.altAptUnits;
    distVelUnits = other.distVelUnits;
    liquidUnits = other.liquidUnits;
    CopyMessage(&fuelManagementLink, other.fuelManagementLink);
    CopyMessage(&airspeedIndicatorLink, other.airspeedIndicatorLink);
    fuelManagement = other.fuelManagement;
    airspeedIndicator = other.airspeedIndicator;
    navigationMode = other.navigationMode;
    activeTo = other.activeTo;
    activeFrom = other.activeFrom;
    obsCourse = other.obsCourse;
    reserveEntry = other.reserveEntry;
    // The brightness the other shows, into this one's setup page when it
    // has one attached.
    brightness = other.getBrightness();
    auto* settings = dynamic_cast<CGPSPageSET*>(pages[kPageSET - 1].get());
    if (settings && settings->hasRadio()) settings->brightnessField.SetValue(brightness);
    return *this;
}

CSubsystem* CKLN89GPSRadio::Clone()
{
    auto* copy = new CKLN89GPSRadio(owner);
    *copy = *this;
    return copy;
}

CKLN89GPSRadio* CKLN89GPSRadio::Duplicate()
{
    checkInitialized();
    auto* copy = new CKLN89GPSRadio(owner);
    // Pages of its own first: the start-up's step resets the navigation
    // state, which the copy then takes from this one.
    if (initializeState) copy->initializeReceiver();
    *copy = *this;
    if (!initializeState) return copy;
    copy->SetCircuitState(circuitState);
    copy->receiverState = receiverState;
    copy->powerOn = powerOn;
    copy->obsMode = obsMode;
    copy->acquisitionTimer = acquisitionTimer;
    copy->departureTime = departureTime;
    copy->departureRecorded = departureRecorded;
    copy->setDisplayScale(displayScale);
    if (focusPage) copy->setFocusPage(copy->getPage(focusPage->GetPageType()));
    copy->previousPage = previousPage ? copy->getPage(previousPage->GetPageType()) : nullptr;
    copy->cursorFlag = cursorFlag;
    copy->pageTimer = pageTimer;
    return copy;
}

// ---------------------------------------------------------------- files

int CKLN89GPSRadio::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'arpt': readAirportPage(stream); return kTagHandled;
    case 'mFMS': ReadMessage(stream, &fuelManagementLink); return kTagHandled;
    case 'mSpd': ReadMessage(stream, &airspeedIndicatorLink); return kTagHandled;
    default: return CGPSRadio::ReadTag(tag, stream);
    }
}

// The airport page's block. Files of old put the page's items loose after
// the tag instead: reading them as an object would take the receiver's own
// end for the page's, so they are left to be passed over as unknown items.
void CKLN89GPSRadio::readAirportPage(CStream& stream)
{
    const int32_t at = stream.GetPosition();
    const bool block = stream.ReadNextLine() && std::strncmp(stream.GetLineBuffer(), "<bgno>", 6) == 0;
    stream.Seek(at);
    if (block) pages[kPageAPT - 1]->ReadObject(stream, false);
}

void CKLN89GPSRadio::WriteTags(CStream& stream)
{
    CGPSRadio::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // The links are the aircraft's wiring: a vehicle file needs them as
    // much as a situation.
    if (kind != kSituationStream && kind != kVehicleStream) return;
    if (fuelManagementLink) {
        stream.WriteTag('mFMS', "-- Fuel Management System --");
        WriteMessage(stream, &fuelManagementLink);
    }
    if (airspeedIndicatorLink) {
        stream.WriteTag('mSpd', "-- Airspeed Indicator --");
        WriteMessage(stream, &airspeedIndicatorLink);
    }
    if (kind != kSituationStream) return;
    // One object block, so that a reader skips what it does not know.
    stream.WriteTag('arpt', "-- Airport Page --");
    pages[kPageAPT - 1]->WriteObject(stream);
}

// ---------------------------------------------------------------- linked systems

namespace {

// The system that answers the link's request, or null.
CEventHandler* linkedSystem(EventMessage* link)
{
    if (!link) return nullptr;
    link->Broadcast('getd', link->GetGroup(), link->GetSystem());
    return link->WasProcessed() ? link->GetReceiver() : nullptr;
}

} // namespace

void CKLN89GPSRadio::Connect()
{
    CGPSRadio::Connect();
    fuelManagement = dynamic_cast<CFuelManagement*>(linkedSystem(fuelManagementLink));
    airspeedIndicator = dynamic_cast<CAirspeedIndicator*>(linkedSystem(airspeedIndicatorLink));
}

double CKLN89GPSRadio::GetTrueAirspeedReading()
{
    if (!airspeedIndicator) return -1.0;
    const double knots = airspeedIndicator->GetTrueAirspeed();
    return knots > 0.0 ? knots : 0.0;
}

double CKLN89GPSRadio::GetIndicatedAirspeed()
{
    return airspeedIndicator ? airspeedIndicator->GetIndicatedAirspeed() : -1.0;
}

// ---------------------------------------------------------------- start-up

void CKLN89GPSRadio::VehicleHookD()
{
    CGPSRadio::VehicleHookD();
    AnnounceOwn(messageAnnouncer, 'gpsm');
    AnnounceOwn(waypointAnnouncer, 'gpsw');
    initializeReceiver();
    pressButton(kButtonPower);
}

void CKLN89GPSRadio::initializeReceiver()
{
    CGPSFont::shared();
    SetSize(kDisplayWidth, kDisplayHeight);
    SetKeepOnScreen(false);
    initializeState = 1;
    SetUpdatePeriod(kUpdatePeriod);
    departureRecorded = 0;
    pageTimer = 0.0F;
    acquisitionTime = acquisitionTimer = 5.0F;
    activeTo.type = activeFrom.type = WAYPOINT_TYPE_NONE;
    navigationMode = kNoNavigation;
    focusPage = previousPage = nullptr;
    obsMode = 0;
    setDisplayScale(0);
    // The pages are attached and join the display once: a start-up comes
    // every time the aircraft is made ready, and pages that add their fields
    // again, or a 41st child of the display, would be refused.
    if (!pagesAdded) {
        for (const int32_t type : kChildOrder) {
            CGPSPage* page = pages[static_cast<size_t>(type - 1)].get();
            page->SetRadio(this);
            AddChild(page);
        }
        pagesAdded = true;
    }
    receiverState = kStateOff;
    powerOn = 0;
    cursorFlag = 1;
}

// ---------------------------------------------------------------- buttons

CGPSPage* CKLN89GPSRadio::getPage(int32_t pageType) const
{
    if (pageType >= PAGE_TYPE_COUNT) GPS_REPORT("pageType < PAGE_TYPE_COUNT");
    if (pageType < 1 || pageType >= PAGE_TYPE_COUNT) {
        GPS_REPORT("getPage: no such page");
        return nullptr;
    }
    return pages[static_cast<size_t>(pageType - 1)].get();
}

void CKLN89GPSRadio::pressButton(int32_t code)
{
    if (!initializeState) return;
    // Pages press buttons while they handle one; a page whose return page
    // leads back to itself (a saved state can say so) would do it without
    // end. A few levels are all the pages ever need.
    if (pressDepth >= kMaxPressDepth) return;
    struct SDepth {
        int32_t& depth;
        ~SDepth() { --depth; }
    } depth{ ++pressDepth };
    if (code == kButtonPower) {
        powerOn = !powerOn;
        if (powerOn) {
            receiverState = kStateINIT;
            setFocusPage(getPage(kPagePowerOn));
        } else {
            receiverState = kStateOff;
        }
    }
    if (!IsPowered() || !focusPage) return;
    switch (code) {
    case kButtonENT:
    case kButtonPageEntered:
    case kButtonPageLeft: focusPage->HandleButton(&code); break;
    case kButtonCRSR:
        cursorFlag = !cursorFlag;
        focusPage->HandleButton(&code);
        break;
    default:
        if (const int32_t type = pageOfButton(kStartUpButtons, std::size(kStartUpButtons), code))
            setFocusPage(getPage(type));
        break;
    }
    if (receiverState == kStateINIT) return;
    // ALT on the altitude page is the page's own: it leaves the page (the
    // switch to the page shown would do nothing).
    if (code == kButtonALT && focusPage == getPage(kPageALT)) {
        focusPage->HandleButton(&code);
        return;
    }
    if (const int32_t type = pageOfButton(kPageButtons, std::size(kPageButtons), code)) {
        setFocusPage(getPage(type));
        return;
    }
    switch (code) {
    case kButtonMSG:
        if (focusPage == getPage(kPageMSG)) focusPage->HandleButton(&code);
        else setFocusPage(getPage(kPageMSG));
        break;
    case kButtonDirectTo:
        if (focusPage == getPage(kPageDIRECTTO)) break;
        focusPage->HandleButton(&code);
        setFocusPage(getPage(kPageDIRECTTO));
        break;
    case kButtonFieldClicked:
        cursorFlag = 1;
        focusPage->HandleButton(&code);
        break;
    case kButtonRight:
    case kButtonLeft:
    case kButtonCLR: focusPage->HandleButton(&code); break;
    default: break;
    }
}

void CKLN89GPSRadio::setFocusPage(CGPSPage* page)
{
    checkInitialized();
    if (receiverState != kStateINIT) cursorFlag = 0;
    pageTimer = 0.0F;
    if (!page || page == focusPage) return;
    previousPage = focusPage;
    if (focusPage) {
        page->returnPageType = focusPage->GetPageType();
        pressButton(kButtonPageLeft);
    }
    SetChildrenVisible(false);
    focusPage = page;
    page->SetVisible(true);
    pressButton(kButtonPageEntered);
}

const char* CKLN89GPSRadio::getStateText(int32_t state)
{
    static constexpr const char* kTexts[] = { "INIT", "ACQ", "TRAN", "NAV", "NAV A", "NAV D", "DEGRD", "FAILR" };
    if (state >= kStateINIT && state <= kStateFAILR) return kTexts[state - kStateINIT];
    GPS_REPORT("getStateText: no such state");
    return "";
}

// ---------------------------------------------------------------- updates

void CKLN89GPSRadio::Update(double dt)
{
    CGPSRadio::Update(dt);
    // Updates come every frame: a receiver never started is reported once.
    if (!CheckOnce(initializeState != 0, "initializeState", ZAV_SOURCE_FILE, __LINE__)) return;
    if (!IsPowered() || receiverState == kStateOff) return;
    const auto seconds = static_cast<float>(dt);
    gBlinkTimer += seconds;
    if (gBlinkTimer > kBlinkPeriod) gBlinkTimer = 0.0F;
    pageTimer += seconds;
    if (messageAnnouncer) messageAnnouncer->SetValue(isMessagePending());
    if (waypointAnnouncer) waypointAnnouncer->SetValue(isWaypointAlert() ? 1 : 0);
    for (const int32_t type : kUpdateOrder) pages[static_cast<size_t>(type - 1)]->Update(dt);
    acquisitionTimer += seconds;
    if (trueAirspeed() > kDepartureSpeed) {
        if (!departureRecorded && gSituation) {
            gSituation->GetTimeOfDay(departureTime);
            departureRecorded = 1;
        }
    } else {
        departureRecorded = 0;
    }
}

// ---------------------------------------------------------------- display

void CKLN89GPSRadio::setDisplayScale(int32_t scale)
{
    displayScale = scale;
    setFontSize(scale == 0 ? 1 : 0);
}

void CKLN89GPSRadio::setFontSize(int32_t size)
{
    if (size != 0 && size != 1) {
        GPS_REPORT("setFontSize: no such size");
        return;
    }
    fontSize = size;
    gTextMode = size == 1 ? (kTextHighlight | kTextLarge) : (kTextHighlight | kTextSmall);
}

uint8_t CKLN89GPSRadio::getTextMode() { return gTextMode; }
void CKLN89GPSRadio::setTextMode(uint8_t flags) { gTextMode = flags; }

namespace {

const int32_t* displayColor(int32_t brightness)
{
    if (brightness >= 0 && brightness < CKLN89GPSRadio::kBrightnessLevels) return kDisplayColors[brightness];
    GPS_REPORT("brightness >= 0 && brightness < 10");
    return kDisplayColors[0];
}

} // namespace

int32_t CKLN89GPSRadio::getBrightness() const
{
    const auto* settings = dynamic_cast<const CGPSPageSET*>(pages[kPageSET - 1].get());
    return settings && settings->hasRadio() ? settings->GetBrightness() : brightness;
}

int32_t CKLN89GPSRadio::getDisplayRed() const { return displayColor(getBrightness())[0]; }
int32_t CKLN89GPSRadio::getDisplayGreen() const { return displayColor(getBrightness())[1]; }
int32_t CKLN89GPSRadio::getDisplayBlue() const { return displayColor(getBrightness())[2]; }

void CKLN89GPSRadio::setDisplayColor() const
{
    const int32_t* color = displayColor(getBrightness());
    CDrawSurface::setColor(color[0], color[1], color[2]);
}

bool CKLN89GPSRadio::isBlinkOn() { return gBlinkTimer < kBlinkVisible; }
float CKLN89GPSRadio::getBlinkTimer() { return gBlinkTimer; }
void CKLN89GPSRadio::setBlinkTimer(float seconds) { gBlinkTimer = seconds; }

void CKLN89GPSRadio::drawText(const CDrawSurface& surface, int32_t row, int32_t column, const char* text) const
{
    drawTextAt(surface, column * getCellWidth(), row * getCellHeight(), text);
}

void CKLN89GPSRadio::drawChar(const CDrawSurface& surface, int32_t row, int32_t column, int32_t ch) const
{
    drawCharAt(surface, column * getCellWidth(), row * getCellHeight(), ch);
}

void CKLN89GPSRadio::drawTextAt(const CDrawSurface& surface, int32_t x, int32_t y, const char* text) const
{
    if (!text) return;
    for (int32_t i = 0; text[i]; ++i)
        drawCharAt(surface, x + i * getCellWidth(), y, static_cast<unsigned char>(text[i]));
}

void CKLN89GPSRadio::drawCharAt(const CDrawSurface& surface, int32_t x, int32_t y, int32_t ch) const
{
    if (ch < 0 || ch >= CGPSFont::kGlyphCount) return;
    const uint8_t mode = gTextMode;
    if (!(mode & (kTextLarge | kTextSmall))) {
        GPS_REPORT("drawChar: no font selected");
        return;
    }
    if (textSink) textSink->OnChar(surface.originX() + x - originX(), surface.originY() + y - originY(), ch, mode);
    int32_t code = ch;
    if ((mode & kTextAlternateDigits) && ch >= '0' && ch <= '9') code = 128 + (ch - '0');
    if ((mode & kTextHighlight) && (mode & kTextHighlightField)) {
        CDrawSurface::setColor(kLitHighlight[0], kLitHighlight[1], kLitHighlight[2]);
        drawDottedBlock(surface, x, y);
        CDrawSurface::setColor(0, 0, 0);
    }
    CGPSFont::shared().drawGlyph(surface, x, y, code, (mode & kTextLarge) != 0);
}

void CKLN89GPSRadio::drawDottedBlock(const CDrawSurface& surface, int32_t x, int32_t y) const
{
    const int32_t step = fontSize ? 2 : 1;
    for (int32_t e = 1; e <= 9 * step; e += step) {
        for (int32_t f = 1; f <= 7 * step; f += step) surface.drawPixel(x + f, y + e);
    }
}

void CKLN89GPSRadio::drawReceiver(int32_t x, int32_t y)
{
    checkInitialized();
    SetPosition(x, y);
    SetSize(getDisplayWidth(), getDisplayHeight());
    if (displayScale == 1) {
        // The half-size display is clipped to its own rectangle inside the
        // screen's, and its pages follow.
        const CDrawSurface* parent = ParentSurface();
        UpdateSurface(x, y, getDisplayWidth(), getDisplayHeight(), parent);
    }
    drawFocusPage();
}

void CKLN89GPSRadio::drawFocusPage()
{
    checkInitialized();
    if (!focusPage) {
        GPS_REPORT("focusPage != NULL");
        return;
    }
    if (IsPowered() && powerOn == 1) {
        focusPage->Render();
        return;
    }
    CDrawSurface::setColor(0, 0, 0);
    fillSurface();
}

int CKLN89GPSRadio::HandleMouseButton(SComponentEvent& event) { return handleMouse(event); }

int CKLN89GPSRadio::handleMouse(SComponentEvent& event)
{
    checkInitialized();
    if (!IsPowered()) return 0;
    if (event.kind == kMouseMove) return CContainer::HandleMouseMove(event);
    return CContainer::HandleMouseButton(event);
}
