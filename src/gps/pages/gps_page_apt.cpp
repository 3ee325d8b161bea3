/*
 * Looks airports up by identifier, name or nearness and shows one of them over several sub-pages.
 * A look-up fills matches, and SetActiveAirport turns the chosen record into a CAirport and
 * prepares its texts, runway lines and frequencies once, so that drawing mostly formats stored
 * values. NextPage and PreviousPage share runwayScroll and frequencyScroll with drawSubPage, which
 * lets sub-pages 4 and 5 hold several screens before the page number moves on. Remarks are filed
 * under lastValidIdentifier and saved before another airport takes over. SetRadio has to come
 * first, as look-ups and drawing go through the radio.
 */
#include "gps/pages/gps_page_apt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "gps/pages/gps_page_text.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "sim/windows/airport_info_window.h"

namespace {

// Airports with shorter identifiers are passed over by both text look-ups, though they stay in
// matches.
constexpr int32_t kAptMinimumIdentLength = 3;
// The runways considered for the five lines.
constexpr size_t kAptRunwaysConsidered = 256;
// Frequencies at and above this (MHz) are not the pilot's.
constexpr double kAptHighestFrequency = 136.0;
constexpr int32_t kAptFrequenciesShown = 3;
constexpr int32_t kAptRunwaysShown = 2;
// The state record's name.
constexpr size_t kAptStateNameOffset = 11;

// Fuel bits.
constexpr int32_t kAptJetFuel = 0x20 | 0x40 | 0x80 | 0x100 | 0x200;
constexpr int32_t kAptLowLeadFuel = 0x8;
constexpr int32_t kAptAvgasFuel = 0x4;
constexpr int32_t kAptAutoFuel = 0x400;
// Approach light codes that stand for an approach without precision.
constexpr int32_t kAptFirstApproachCode = 43;
constexpr int32_t kAptLastApproachCode = 50;

// Usage and ownership codes.
constexpr int32_t kAptUsePrivate = 2;
constexpr int32_t kAptUsePublic = 1;
constexpr int32_t kAptFirstMilitaryOwnership = 3;
// Both ends are included, so ownership codes 3, 4 and 5 count as military.
constexpr int32_t kAptLastMilitaryOwnership = 5;
constexpr int32_t kAptHeliportType = 4;

// Both tables are scanned from the top and the first matching bit decides, so the order of the
// rows ranks the texts.
struct SAptBitText {
    int32_t bit;
    const char* text;
};

constexpr SAptBitText kAptSurfaces[] = {
    { 0x1, "HRD" },   { 0x2, "HRD" },   { 0x4, "TRF" },   { 0x8, "DRT" },   { 0x10, "GRV" },
    { 0x20, "MAT" },  { 0x40, "SND" },  { 0x80, "DRT" },  { 0x100, "" },    { 0x200, "MAT" },
    { 0x400, "SNW" }, { 0x800, "ICE" }, { 0x1000, "CLY" },
};

// There is no row for 0x20: a facility with that bit alone gets its label from its own name.
constexpr SAptBitText kAptFacilities[] = {
    { 0x1, "TWR" },  { 0x2, "CLR" },   { 0x4, "GRND" },   { 0x8, "APR" },    { 0x10, "DEP" },
    { 0x40, "CTR" }, { 0x80, "ATIS" }, { 0x100, "CTAF" }, { 0x200, "MCOM" },
};
// Equals the width of the "%-7s" label column in drawSubPage, so a shortened name cannot push the
// frequency aside.
constexpr size_t kAptFacilityNameLength = 7;

} // namespace

CGPSPageAPT::CGPSPageAPT()
{
    setSubPages(1, 5);
    groupIndicator = kGroupAPT;
}

CGPSPageAPT::~CGPSPageAPT() = default;

void CGPSPageAPT::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!hasRadio()) return;
    resetWaypointState();
    runwayScroll = frequencyScroll = 0;
    previousPageNumber = 1;
    startNumbering("APT");
    attachWaypointFields(4);
    for (size_t i = 0; i < remarkFields.size(); ++i) {
        remarkFields[i].SetRadio(owner);
        remarkFields[i].SetLength(16);
        remarkFields[i].SetCell(static_cast<int32_t>(i) + 1, 7);
        // Added at the first attachment; a later one sets the fields up again without listing them
        // twice.
        if (!remarkFieldsAdded) AddChild(&remarkFields[i]);
    }
    remarkFieldsAdded = true;
    double distance = 0.0;
    // When no airport is found, an empty identifier and a default position are passed on.
    const std::unique_ptr<CAirport> nearest = owner->findNearestAirport(distance);
    showFirstWaypoint(nearest ? CKLN89GPSRadio::airportIdent(*nearest) : std::string(),
                      nearest ? nearest->GetPosition() : SPosition(), "KSFO");
}

// ---------------------------------------------------------------- look-ups

void CGPSPageAPT::ShowAirport(const char* ident, const SPosition* position, bool nearest)
{
    showWaypoint(ident, position, nearest);
}

void CGPSPageAPT::ShowAirportRecord(const CAirport& airport, bool nearest)
{
    // ShowAirport takes a pointer, so the position needs a local that lives until the call
    // returns.
    const SPosition position = airport.GetPosition();
    ShowAirport(CKLN89GPSRadio::airportIdent(airport).c_str(), &position, nearest);
}

void CGPSPageAPT::FindByIdent(const char* text, const SPosition* position)
{
    beginLookUp(text);
    if (!hasRadio()) return;
    getRadio()->findAirportByIdent(searchText.c_str(), position, matches);
    // The earliest usable match is kept as a fallback, while dataIndex takes the one at the wanted
    // place. Say a search for "ABC" with a position finds "AB", "ABC" elsewhere and "ABC" at the
    // place: index 0 is too short, first becomes 1, two matches are counted and index 2 is shown.
    int32_t first = -1;
    SAirportRecord record;
    for (int32_t i = 0; matches.GetAt(i, record); ++i) {
        const std::string ident = CKLN89GPSRadio::airportRecordIdent(record);
        if (static_cast<int32_t>(ident.size()) < kAptMinimumIdentLength) continue;
        if (first < 0) first = i;
        if (!position || !sameIdentIgnoringCase(ident, searchText)) continue;
        ++dataCount;
        // Counting goes on after the place is found, so dataCount covers the remaining exact
        // matches too; just the building of an airport object is spared.
        if (dataIndex >= 0) continue;
        CAirport airport;
        airport.SetFromRecord(record);
        if (gps_pages::samePlace(airport.GetPosition(), *position)) dataIndex = i;
    }
    const int32_t shown = dataIndex >= 0 ? dataIndex : first;
    // The record is read again because the loop has left a different one in the variable, unless
    // the chosen match was the last.
    if (shown >= 0 && matches.GetAt(shown, record)) SetActiveAirport(&record, kEditedIdent);
    else SetActiveAirport(nullptr, kEditedIdent);
    UpdateDataIndexField();
}

void CGPSPageAPT::FindByName(const char* text)
{
    resetSelection();
    if (!hasRadio()) return;
    getRadio()->findAirportsByName(text ? text : "", matches);
    SAirportRecord record;
    for (int32_t i = 0; matches.GetAt(i, record); ++i) {
        if (static_cast<int32_t>(CKLN89GPSRadio::airportRecordIdent(record).size()) < kAptMinimumIdentLength) continue;
        SetActiveAirport(&record, kEditedName);
        return;
    }
    SetActiveAirport(nullptr, kEditedName);
}

int32_t CGPSPageAPT::countByIdent(const char* ident) const
{
    return getRadio()->countAirportsByIdent(ident, nullptr, nullptr);
}

void CGPSPageAPT::showMatch(int32_t index)
{
    SAirportRecord record;
    // An index outside the matches blanks the page instead of keeping the former airport.
    SetActiveAirport(matches.GetAt(index, record) ? &record : nullptr, kEditedIdent);
}

std::string CGPSPageAPT::GetWaypointIdent() const
{
    return activeAirport ? CKLN89GPSRadio::airportIdent(*activeAirport) : std::string();
}

SPosition CGPSPageAPT::GetWaypointPosition() const
{
    return activeAirport ? activeAirport->GetPosition() : SPosition();
}

// ---------------------------------------------------------------- the airport shown

void CGPSPageAPT::SetActiveAirport(const SAirportRecord* record, int32_t editedField)
{
    // Has to come first: the remark fields still belong to lastValidIdentifier, which changes
    // below, and LoadRemarks then refills them.
    SaveRemarks();
    runwayCount = 0;
    frequencies.clear();
    frequencyScroll = runwayScroll = 0;
    if (record) {
        identEdited = 0;
        // The old airport is released before the new one is built, so a failed allocation leaves
        // none shown.
        activeAirport.reset();
        activeAirport.reset(new (std::nothrow) CAirport(*record));
        if (!activeAirport) VRK_RAISE("ERROR: Error setting GPS active airport.", gMsgUnexpectedError);
        const std::string ident = CKLN89GPSRadio::airportIdent(*activeAirport);
        if (ident.empty()) GPS_REPORT("strBuf[0] != 0");
        const SPosition position = activeAirport->GetPosition();
        identField.SetText(ident);
        lastValidIdentifier = ident;
        lastValidPosition = position;
        LoadRemarks(ident);
        toFromField.SetReferencePosition(position);
        nameField.SetText(CKLN89GPSRadio::abbreviateName(activeAirport->GetName().getText()));
        stateText = StateTextOf(*activeAirport);
        typeText = TypeTextOf(*activeAirport);
        fuelText = FuelTextOf(*activeAirport);
        approachText = ApproachTextOf(*activeAirport);
        // Both builders read activeAirport, and buildFrequencies appends, so the airport must be
        // in place and the old list emptied by now.
        buildRunwayLines();
        buildFrequencies();
    } else {
        // No remarks are loaded in this branch; the remark sub-page hides its fields as long as
        // there is no airport.
        activeAirport.reset();
        blankEditedFields(editedField);
        stateText = "---";
        typeText = "--------";
        fuelText = "----------------";
        approachText = "-------  --- ---";
        toFromField.ClearReference();
    }
    UpdateFields();
}

std::string CGPSPageAPT::StateTextOf(const CAirport& airport)
{
    // The key joins "US" and the state, so "CA" is looked up as "USCA".
    const std::string name =
        CAirportInfoWindow::TableText("state", std::string("US") + airport.mState.getText(), kAptStateNameOffset);
    return name.empty() ? "---" : name;
}

std::string CGPSPageAPT::TypeTextOf(const CAirport& airport)
{
    // Usage is tested first: ownership and airport type count for public airports alone, and
    // military ownership wins over the heliport type.
    if (airport.mUsage == kAptUsePrivate) return "PRIVATE";
    if (airport.mUsage != kAptUsePublic) return "";
    if (airport.mOwnership >= kAptFirstMilitaryOwnership && airport.mOwnership <= kAptLastMilitaryOwnership)
        return "MILITARY";
    return airport.mAirportType == kAptHeliportType ? "HELIPORT" : "";
}

std::string CGPSPageAPT::FuelTextOf(const CAirport& airport)
{
    std::string text;
    // The parts add up, each with its trailing blank: bits 0x20, 0x8 and 0x400 give "JET 100L AUTO
    // ", 14 of the 16 content columns. With bits 0x8 and 0x4 both set, "100L" replaces "100".
    if (airport.mFuelTypes & kAptJetFuel) text += "JET ";
    if (airport.mFuelTypes & kAptLowLeadFuel) text += "100L ";
    else if (airport.mFuelTypes & kAptAvgasFuel) text += "100 ";
    if (airport.mFuelTypes & kAptAutoFuel) text += "AUTO ";
    return text;
}

std::string CGPSPageAPT::ApproachTextOf(const CAirport& airport)
{
    if (airport.GetRunways().count() == 0) return "NP APR";
    bool ils = false;
    bool nonPrecision = false;
    CRunwayIter walk(airport.GetRunways());
    while (const CRunway* runway = walk.next()) {
        // Either end of a runway can carry the localizer, and one is enough for "ILS", whatever
        // the approach lights say.
        for (const CRunwayEndData* end : { &runway->GetBaseEnd(), &runway->GetReciprocalEnd() }) {
            if (end->localizer) ils = true;
            for (const int32_t code : end->approachLightSystems) {
                if (code >= kAptFirstApproachCode && code <= kAptLastApproachCode) nonPrecision = true;
            }
        }
    }
    if (ils) return "ILS";
    return nonPrecision ? "NO APR" : "NP APR";
}

std::string CGPSPageAPT::LightingTextOf(const CAirport& airport)
{
    const auto bits = static_cast<uint32_t>(airport.mLightingFlags);
    constexpr uint32_t kBothHigh = 0xC0000000u;
    // The two top bits count as a pair: 0x80000000 alone goes on to the later tests. Their order
    // ranks the texts, so 0x18 gives "LPC" and not "LPT".
    if ((bits & 0x2u) || (bits & kBothHigh) == kBothHigh) return "L";
    if (bits & 0x8u) return "LPC";
    if (bits & (0x10u | 0x20u)) return "LPT";
    return "";
}

std::string CGPSPageAPT::SurfaceTextOf(int32_t surfaceBits)
{
    for (const SAptBitText& surface : kAptSurfaces) {
        // Bits 0x6 give "HRD", as 0x2 stands before 0x4. Bit 0x100 yields an empty text without
        // the report that an unlisted surface causes.
        if (surfaceBits & surface.bit) return surface.text;
    }
    GPS_REPORT("surface type");
    return "";
}

void CGPSPageAPT::buildRunwayLines()
{
    // The pointers refer to runways held by activeAirport and are used within this call alone; the
    // lines kept for drawing hold their own values.
    std::vector<const CRunway*> runways;
    CRunwayIter walk(activeAirport->GetRunways());
    while (const CRunway* runway = walk.next()) {
        if (runways.size() >= kAptRunwaysConsidered) break;
        runways.push_back(runway);
    }
    // Longest first; runways of one length keep the airport's order, and
    // each is listed once.
    std::stable_sort(runways.begin(), runways.end(),
                     [](const CRunway* a, const CRunway* b) { return a->length > b->length; });
    // Lines beyond this count may hold leftovers of an earlier airport, so the count must bound
    // each use of runwayLines.
    runwayCount = std::min(static_cast<int32_t>(runways.size()), kRunwayLines);
    const std::string lighting = LightingTextOf(*activeAirport);
    for (int32_t i = 0; i < runwayCount; ++i) {
        const CRunway& runway = *runways[static_cast<size_t>(i)];
        SRunwayLine& line = runwayLines[static_cast<size_t>(i)];
        // The lighting flags belong to the airport, so its runways all show the same text.
        line.lighting = lighting;
        line.surface = SurfaceTextOf(runway.surfaceType);
        line.length = runway.length;
        char designator[32];
        // Both identifiers are padded to three places, which keeps the slash in one column: 9 and
        // 27 give "9  /27 ".
        std::snprintf(designator, sizeof designator, "%-3s/%-3s", runway.GetBaseEnd().identifier.getText(),
                      runway.GetReciprocalEnd().identifier.getText());
        line.designator = designator;
    }
}

void CGPSPageAPT::buildFrequencies()
{
    CCommIter walk(activeAirport->GetComms());
    while (const CComm* facility = walk.next()) {
        std::string label;
        for (const SAptBitText& kind : kAptFacilities) {
            if (facility->GetType() & kind.bit) {
                label = kind.text;
                break;
            }
        }
        if (label.empty())
            label = CKLN89GPSRadio::abbreviateName(facility->GetName().getText()).substr(0, kAptFacilityNameLength);
        for (int32_t slot = 0; slot < kCommFrequencyCount; ++slot) {
            const double frequency = facility->GetFrequency(slot);
            // A slot of 0 is skipped, and the limit itself is already too high: 135.975 is listed,
            // 136.0 is not. A facility with several usable slots adds several rows with one label.
            if (frequency != 0.0 && frequency < kAptHighestFrequency)
                frequencies.push_back({ label, static_cast<float>(frequency) });
        }
    }
}

// ---------------------------------------------------------------- remarks

void CGPSPageAPT::SaveRemarks() { remarks.Save(lastValidIdentifier, remarkFields); }

void CGPSPageAPT::LoadRemarks(const std::string& ident) { remarks.Load(ident, remarkFields); }

int CGPSPageAPT::ReadTag(STag tag, CStream& stream)
{
    if (tag != STag('bk89')) return CGPSPage::ReadTag(tag, stream);
    remarks.Read(stream);
    return kTagHandled;
}

void CGPSPageAPT::WriteTags(CStream& stream)
{
    CGPSPage::WriteTags(stream);
    // Remarks are written to a situation stream alone; other streams get just the base's tags.
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    remarks.Write(stream, "-- APT Page Remark List --");
}

// ---------------------------------------------------------------- buttons and views

int32_t CGPSPageAPT::directTo(const char* ident, const SPosition* position)
{
    return getRadio()->directToAirport(ident, position);
}

void CGPSPageAPT::UpdateFields()
{
    CGPSWaypointPage::UpdateFields();
    if (pageNumber == kRemarkPage) {
        // Shown here even without an airport; drawSubPage hides them again in that case, so that
        // they don't cover its message.
        for (auto& field : remarkFields) field.SetVisible(true);
    }
}

void CGPSPageAPT::enableActiveFields()
{
    for (auto& field : remarkFields) field.SetEnabled(true);
}

void CGPSPageAPT::NextPage()
{
    previousPageNumber = pageNumber;
    // The base steps first and has then already refreshed the fields and pressed the radio's
    // button. The code below may take the step back to show another screen of the same sub-page.
    CGPSPage::NextPage();
    const int32_t frequencyCount = GetFrequencyCount();
    if (pageNumber == 1 && previousPageNumber == 5) {
        // Seven frequencies give (7 - 1) / 3 = 2 as the last scroll, so sub-page 5 shows three
        // screens before sub-page 1 follows.
        if (frequencyCount > kAptFrequenciesShown && frequencyScroll < (frequencyCount - 1) / kAptFrequenciesShown) {
            ++frequencyScroll;
            pageNumber = 5;
            // The base refreshed fields and number for sub-page 1, so both are done again for 5.
            UpdateFields();
            UpdatePageNumberField();
        } else if (frequencyCount <= kAptFrequenciesShown) {
            runwayScroll = frequencyScroll = 0;
        }
    } else if (pageNumber == 4 && previousPageNumber == 3) {
        // Entering from sub-page 3 starts with the longest runways, wherever an earlier visit
        // stopped.
        runwayScroll = 0;
    } else if (pageNumber == 5 && previousPageNumber == 4) {
        // Five runways give (5 - 1) / 2 = 2 as the last scroll: two screens of two runways and one
        // with the fifth, before the frequencies begin at their first screen.
        if (runwayCount > kAptRunwaysShown && runwayScroll < (runwayCount - 1) / kAptRunwaysShown) {
            ++runwayScroll;
            pageNumber = 4;
            UpdateFields();
            UpdatePageNumberField();
        } else {
            frequencyScroll = 0;
        }
    }
}

void CGPSPageAPT::PreviousPage()
{
    previousPageNumber = pageNumber;
    CGPSPage::PreviousPage();
    const int32_t frequencyCount = GetFrequencyCount();
    // The step from 4 to 3 is undone while earlier runway screens remain: scroll 2 goes to 1, then
    // to 0, and the next turn reaches 3.
    if (pageNumber == 3 && previousPageNumber == 4 && runwayCount > kAptRunwaysShown && runwayScroll >= 1) {
        --runwayScroll;
        pageNumber = 4;
        UpdateFields();
        UpdatePageNumberField();
    } else if (pageNumber == 4 && previousPageNumber == 5 && frequencyCount > kAptFrequenciesShown &&
               frequencyScroll >= 1) {
        --frequencyScroll;
        pageNumber = 5;
        UpdateFields();
        UpdatePageNumberField();
    } else if (pageNumber == pageCount && previousPageNumber == 1) {
        // Wrapping backwards from sub-page 1 enters at the end, so both scrolls go to their last
        // screens: five runways give 2, three frequencies give 0.
        runwayScroll = runwayCount > kAptRunwaysShown ? (runwayCount - 1) / kAptRunwaysShown : 0;
        frequencyScroll = frequencyCount > kAptFrequenciesShown ? (frequencyCount - 1) / kAptFrequenciesShown : 0;
    }
}

// ---------------------------------------------------------------- drawing

int32_t CGPSPageAPT::RoundedElevation(double elevationFeet, float altitudeFactor)
{
    // The converted value is cut to a whole number before it is rounded to tens: 1234.9 becomes
    // 1234 and then 1230, while 1235 becomes 1240.
    auto value = static_cast<int32_t>(elevationFeet * altitudeFactor);
    const int32_t remainder = value % 10;
    if (remainder < 5) value -= remainder;
    else value += 10 - remainder;
    return value;
}

std::string CGPSPageAPT::TimeZoneText(double longitudeDegrees)
{
    // The remainder keeps the sign of its input, so -122.4 stays negative until the next line
    // turns it into 237.6.
    double east = std::fmod(longitudeDegrees, 360.0);
    if (east < 0.0) east += 360.0;
    // The zone offset counts from the date line eastwards; near and east of
    // Greenwich it is a day behind until it is moved into -12 .. 12.
    double standard = CKLN89GPSRadio::longitudeZoneOffset(east);
    // An offset of -17, for instance, becomes 7.
    if (standard < -12.0) standard += 24.0;
    // Daylight time can pass the date line by itself: standard 12 gives 13, which becomes -11.
    double daylight = standard + 1.0;
    if (daylight > 12.0) daylight -= 24.0;
    char text[32];
    // The width of three includes the sign, so -8 and -7 give "UTC-08(-07DT)". The casts drop any
    // fraction of an hour.
    std::snprintf(text, sizeof text, "UTC%03d(%03dDT)", static_cast<int32_t>(standard), static_cast<int32_t>(daylight));
    return text;
}

void CGPSPageAPT::drawElevation()
{
    const CKLN89GPSRadio* radio = getRadio();
    char text[32];
    if (activeAirport) {
        std::snprintf(text, sizeof text, "%5d%s",
                      RoundedElevation(activeAirport->mElevation, radio->getAltitudeFactor()),
                      radio->getAltitudeUnitsText());
    } else {
        // Five dashes take the place of the five-character number, so the unit stays in its
        // columns.
        std::snprintf(text, sizeof text, "-----%s", radio->getAltitudeUnitsText());
    }
    drawText(0, 16, text);
}

void CGPSPageAPT::drawRunway(int32_t row, const SRunwayLine& line)
{
    const CKLN89GPSRadio* radio = getRadio();
    // Three blanks replace an empty surface text so that the lighting keeps its column.
    drawText(row, 7,
             gps_pages::formatText("%5d%s  %s %s", static_cast<int32_t>(line.length * radio->getAltitudeFactor()),
                                   radio->getAltitudeUnitsText(), line.surface.empty() ? "   " : line.surface.c_str(),
                                   line.lighting.c_str()));
}

void CGPSPageAPT::drawSubPage()
{
    const CKLN89GPSRadio* radio = getRadio();
    radio->setDisplayColor();
    switch (pageNumber) {
    case 1:
        drawElevation();
        // In the nearest view the state and type move to sub-page 2, and their place here goes to
        // the longest runway, which sorting put at index 0, and the distance.
        if (!nearestView) {
            drawText(3, 7, stateText);
            drawText(3, 14, typeText);
            break;
        }
        if (runwayCount >= 1) drawRunway(2, runwayLines[0]);
        toFromField.SetVisible(true);
        if (!activeAirport) GPS_REPORT("activeAirport != NULL");
        drawDistanceRow();
        break;
    case 2:
        if (nearestView) {
            drawText(2, 7, stateText);
            drawText(2, 14, typeText);
        } else if (activeAirport) {
            const SPosition position = activeAirport->GetPosition();
            drawText(1, 10, FormatLatitude(SplitLatitude(position.latitude)));
            drawText(2, 10, FormatLongitude(SplitLongitude(position.longitude.value())));
        } else {
            drawText(1, 10, "- --^--.--'");
            drawText(2, 10, "----^--.--'");
        }
        drawDistanceRow();
        break;
    case 3:
        // The longitude is held in seconds of arc, so dividing by 3600 gives the degrees
        // TimeZoneText expects: -440640 becomes -122.4.
        drawText(1, 7,
                 activeAirport ? TimeZoneText(activeAirport->GetPosition().longitude.value() / 3600.0)
                               : std::string("UTC---(---DT)"));
        drawText(2, 7, fuelText);
        drawText(3, 7, approachText);
        break;
    case 4: {
        if (runwayCount < 1) {
            drawText(2, 8, "No Runway Data");
            break;
        }
        // The sign tells that more runways exist than fit one screen. It takes the first cell of
        // the page number, which is blank in " 4", and is left out with the cursor on, when
        // "*CRSR*" can take these cells.
        if (runwayCount >= 3 && !radio->getCursorFlag()) drawChar(3, 3, '+');
        // Scroll 1 starts at index 2, the third longest runway. A runway takes two rows, its
        // designator above its data, so two of them fill rows 0 to 3.
        const int32_t start = runwayScroll * kAptRunwaysShown;
        if (start < 0) {
            GPS_REPORT("startRunwayIndex >= 0");
            VRK_RAISE("ERROR: Invalid runway index", gMsgUnexpectedError);
        }
        for (int32_t i = 0; i < kAptRunwaysShown; ++i) {
            const int32_t index = start + i;
            if (index >= kRunwayLines || index >= runwayCount) break;
            const SRunwayLine& line = runwayLines[static_cast<size_t>(index)];
            drawText(2 * i, 16, line.designator);
            drawRunway(2 * i + 1, line);
        }
        break;
    }
    case 5: {
        const int32_t count = GetFrequencyCount();
        if (count <= 0) {
            drawText(2, 9, "No Freq Data");
            break;
        }
        if (count > kAptFrequenciesShown && !radio->getCursorFlag()) drawChar(3, 3, '+');
        const int32_t start = frequencyScroll * kAptFrequenciesShown;
        if (start < 0) GPS_REPORT("startFrequencyIndex >= 0");
        // The last screen may be short: with seven frequencies and scroll 2, start is 6 and one
        // row is drawn.
        for (int32_t i = 0; i < kAptFrequenciesShown && start >= 0 && start + i < count; ++i) {
            const SFrequency& entry = frequencies[static_cast<size_t>(start + i)];
            char text[48];
            // The label fills columns 7 to 13 and the frequency follows at column 14, as in "TWR
            // 118.30".
            std::snprintf(text, sizeof text, "%-7s%3.2f", entry.label.c_str(), static_cast<double>(entry.megahertz));
            drawText(i + 1, 7, text);
        }
        break;
    }
    case kRemarkPage:
        if (!activeAirport) {
            drawText(2, 9, "No Matching");
            drawText(3, 10, "Waypoint");
            for (auto& field : remarkFields) field.SetVisible(false);
            break;
        }
        // The heading is drawn while all remark lines are blank and disappears with the first text
        // in one of them.
        if (std::all_of(remarkFields.begin(), remarkFields.end(), [](const auto& f) { return f.IsBlank(); }))
            drawText(0, 13, "[Remarks]");
        break;
    default: break;
    }
}

void CGPSPageAPT::Draw()
{
    // Fills the surface with black, so it must come before the marks, the content and the frame.
    CGPSPage::Draw();
    if (!hasRadio()) return;
    drawWaypointMarks(false);
    drawSubPage();
    drawWaypointFrame();
}
