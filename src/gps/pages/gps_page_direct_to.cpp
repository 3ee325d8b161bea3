/*
 * Lets the pilot enter an identifier to navigate straight to, choose among waypoints that share
 * it, and see when there are no messages. Entering an identifier searches airports, then VORs,
 * then NDBs, and stops at the first kind with a match. A single match opens that kind's waypoint
 * page with a direct-to prompt; several fill the duplicates page, which keeps the record set so
 * that a selection can walk it again. Pages hand over to one another by pressing the radio's
 * buttons, after the target page has been given its data. Both timed notices count up in Update
 * and are restarted by zeroing their time.
 */
#include "gps/pages/gps_page_direct_to.h"

#include <algorithm>

#include "gps/pages/gps_page_nav.h"
#include "gps/pages/gps_page_text.h"
#include "gps/pages/gps_waypoint_link.h"
#include "gps/pages/gps_waypoint_page.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/navaid.h"

using gps_pages::drawCell;
using gps_pages::formatText;

namespace {

constexpr int32_t kDirectIdentRow = 2;
constexpr int32_t kDirectIdentColumn = 11;
constexpr int32_t kDirectIdentLength = 5;
// Names are cut to the five characters that the "%5s" of a duplicate row has room for.
constexpr int32_t kDuplicateNameLength = 5;

// The waypoint kinds in the order the direct-to page searches them.
struct SKind {
    int32_t pageType;
    int32_t button;
    // A pointer to the radio's counting method, so that enter() can run one loop over all three
    // kinds.
    int32_t (CKLN89GPSRadio::*count)(const char*, const SPosition*, int32_t*) const;
};
// The order decides which kind wins: an identifier matching both an airport and a VOR is taken as
// the airport, because enter() leaves the loop at the first kind with a count of at least one.
constexpr SKind kKinds[] = {
    { CKLN89GPSRadio::kPageAPT, CKLN89GPSRadio::kButtonAPT, &CKLN89GPSRadio::countAirportsByIdent },
    { CKLN89GPSRadio::kPageVOR, CKLN89GPSRadio::kButtonVOR, &CKLN89GPSRadio::countVORsByIdent },
    { CKLN89GPSRadio::kPageNDB, CKLN89GPSRadio::kButtonNDB, &CKLN89GPSRadio::countNDBsByIdent },
};

// Gives 0 for a page type that is not in kKinds.
int32_t buttonOfPage(int32_t pageType)
{
    for (const SKind& kind : kKinds) {
        if (kind.pageType == pageType) return kind.button;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- direct-to

CGPSPageDIRECTTO::CGPSPageDIRECTTO()
{
    pageNumber = -1;
    firstPageNumber = -1;
}

void CGPSPageDIRECTTO::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!owner) return;
    pageNumber = -1;
    identEdited = 0;
    // Starting with the full time already elapsed keeps the notice down until enter() sets
    // noSuchTime to zero.
    noSuchDuration = noSuchTime = kNoSuchSeconds;
    SetInitials("DIR");
    // The last argument is true only the first time a radio is set; later calls pass false because
    // the field has already been added.
    gps_pages::placeField(*this, identField, owner, kDirectIdentRow, kDirectIdentColumn, kDirectIdentLength, !fieldsAdded);
    fieldsAdded = true;
}

// Presets the page from a waypoint. A null identifier leaves the field blank and a null position
// means none is known. The position is copied, so the caller's need not outlive the call. Clearing
// identEdited is what lets enter() use that position.
void CGPSPageDIRECTTO::SetWaypoint(const char* ident, const SPosition* position)
{
    identField.SetText(ident ? ident : "");
    identEdited = 0;
    hasPresetPosition = position ? 1 : 0;
    presetPosition = position ? *position : SPosition();
}

// Marking the identifier as edited also retires the preset position, although hasPresetPosition
// stays set: enter() uses the position only while identEdited is zero.
void CGPSPageDIRECTTO::ClearIdent()
{
    identField.ClearText();
    identEdited = 1;
}

void CGPSPageDIRECTTO::Update(double seconds) { noSuchTime += static_cast<float>(seconds); }

void CGPSPageDIRECTTO::Draw()
{
    CGPSPage::Draw();
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return;
    gps->setDisplayColor();
    const bool blank = identField.IsBlank();
    const bool lit = CKLN89GPSRadio::isBlinkOn();
    if (identEdited) {
        identField.SetVisible(true);
        // Five underscores, one for each cell of the identifier, blink while there is nothing in
        // it.
        if (blank && lit) drawCell(*this, kDirectIdentRow, kDirectIdentColumn, "_____");
        useHighlightColor();
        // Marks columns 11 to 15, the cells the field occupies, as being edited.
        for (int32_t i = 0; i < kDirectIdentLength; ++i)
            gps->drawDottedBlock(*this, cellX(kDirectIdentColumn + i), cellY(kDirectIdentRow));
        gps->setDisplayColor();
    } else {
        // An identifier not yet touched blinks as a whole. A blank one switches to editing, which
        // shows from the next Draw since this pass has already taken its branch.
        identField.SetVisible(lit);
        if (blank) identEdited = 1;
    }
    if (blank && lit) drawCell(*this, kDirectIdentRow, 0, "{|");
    drawCell(*this, 0, 9, "DIRECT TO:");
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), -1, true);
    if (IsNoSuchShown()) DrawNoSuchWaypoint();
}

int CGPSPageDIRECTTO::OnMouseEvent(SComponentEvent& event)
{
    if (event.IsSingleClick() && event.target == &identField) identEdited = 1;
    return 1;
}

void CGPSPageDIRECTTO::HandleButton(int32_t* code)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || !code) return;
    switch (*code) {
    case CKLN89GPSRadio::kButtonENT: enter(); break;
    // The first press empties the identifier and a second, finding it blank, leaves the page.
    case CKLN89GPSRadio::kButtonCLR:
        if (identField.IsBlank()) {
            ReturnToPreviousPage();
        } else {
            ClearIdent();
        }
        break;
    // Expires the notice, so that one left from an earlier visit does not reappear.
    case CKLN89GPSRadio::kButtonPageEntered: noSuchTime = noSuchDuration; break;
    default: break;
    }
}

// Relies on HandleButton having checked the radio. Leaves noSuchTime alone unless every kind has
// been tried without a match.
void CGPSPageDIRECTTO::enter()
{
    CKLN89GPSRadio* gps = getRadio();
    // Entering a blank identifier gives up direct-to navigation: the radio goes back to the flight
    // plan if it has one, otherwise to no navigation, and the NAV page opens at its first subpage.
    if (identField.IsBlank()) {
        gps->setNavigationMode(gps->hasFlightPlan() ? CKLN89GPSRadio::kFlightPlan : CKLN89GPSRadio::kNoNavigation);
        if (auto* nav = dynamic_cast<CGPSPageNAV*>(gps->getPage(CKLN89GPSRadio::kPageNAV))) nav->ShowFirstSubPage();
        gps->pressButton(CKLN89GPSRadio::kButtonNAV);
        return;
    }
    const std::string ident = identField.GetTrimmedText();
    // The preset position belongs to the preset identifier only; once the text has been edited it
    // may name another waypoint, so the search runs without a position.
    const SPosition* at = (!identEdited && hasPresetPosition) ? &presetPosition : nullptr;
    for (const SKind& kind : kKinds) {
        int32_t last = -1;
        const int32_t count = (gps->*kind.count)(ident.c_str(), at, &last);
        if (count < 1) continue;
        if (last < 0) GPS_REPORT("index >= 0");
        // Coming from this kind's own page with the identifier untouched, the pilot has already
        // chosen the waypoint, so navigation starts at once. This stands before the duplicate test
        // so that the list is not offered again.
        if (returnPageType == kind.pageType && !identEdited) {
            gps_waypoint_link::activateDirectTo(*gps, kind.pageType);
            return;
        }
        if (count > 1) {
            if (auto* dup = dynamic_cast<CGPSPageDUP*>(gps->getPage(CKLN89GPSRadio::kPageDUP)))
                dup->Fill(ident.c_str(), kind.pageType);
            gps->pressButton(CKLN89GPSRadio::kButtonDUP);
            return;
        }
        gps_waypoint_link::showWaypoint(*gps, kind.pageType, ident.c_str(), at);
        gps_waypoint_link::setDirectToPrompt(*gps, kind.pageType);
        gps->pressButton(kind.button);
        return;
    }
    // Reached only when no kind matched; restarts the notice.
    noSuchTime = 0.0F;
}

// ---------------------------------------------------------------- duplicates

CGPSPageDUP::CGPSPageDUP()
{
    pageNumber = -1;
    firstPageNumber = -1;
}

void CGPSPageDUP::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!owner) return;
    pageNumber = -1;
    dupBoxTime = dupBoxDuration = kDupBoxSeconds;
    topIndex = 0;
    dataCount = 0;
    for (int32_t i = 0; i < kRows; ++i) {
        gps_pages::placeField(*this, rowFields[i], owner, i + 1, 10, 13, !fieldsAdded);
        rowFields[i].SetVisible(false);
    }
    fieldsAdded = true;
}

void CGPSPageDUP::Update(double seconds) { dupBoxTime += static_cast<float>(seconds); }

// Rebuilds the list for one identifier and one kind. The count is zeroed first and set last, so an
// early return leaves an empty list. The record set stays in drAirport or navaidRecords for
// SelectDuplicate.
void CGPSPageDUP::Fill(const char* identifier, int32_t pageType)
{
    topIndex = 0;
    duplicates.clear();
    dataCount = 0;
    dupIdent = identifier ? identifier : "";
    dupBoxTime = 0.0F;
    CKLN89GPSRadio* gps = getRadio();
    if (dupIdent.empty()) {
        GPS_REPORT("strlen(identifier) > 0");
        return;
    }
    if (!gps) return;
    switch (pageType) {
    case CKLN89GPSRadio::kPageAPT: {
        dupType = kAirports;
        gps->findAirportByIdent(dupIdent.c_str(), nullptr, drAirport);
        SAirportRecord record {};
        for (int32_t i = 0; drAirport.GetAt(i, record); ++i) {
            // Records with another identifier are passed over. SelectDuplicate applies the same
            // test, which keeps its numbering in step with this list.
            if (!sameIdentIgnoringCase(CKLN89GPSRadio::airportRecordIdent(record), dupIdent)) continue;
            CAirport airport;
            airport.SetFromRecord(record);
            duplicates.push_back({ CKLN89GPSRadio::airportIdent(airport),
                                   std::string(airport.GetName().getText()).substr(0, kDuplicateNameLength) });
        }
        break;
    }
    case CKLN89GPSRadio::kPageVOR:
    case CKLN89GPSRadio::kPageNDB: {
        const bool vor = pageType == CKLN89GPSRadio::kPageVOR;
        dupType = vor ? kVORs : kNDBs;
        if (vor) {
            gps->findVORByIdent(dupIdent.c_str(), nullptr, navaidRecords);
        } else {
            gps->findNDBByIdent(dupIdent.c_str(), nullptr, navaidRecords);
        }
        SNavaidRecord record {};
        for (int32_t i = 0; navaidRecords.GetAt(i, record); ++i) {
            const CNavaid navaid(record);
            const std::string ident = navaid.GetIdentifier().getText();
            if (!sameIdentIgnoringCase(ident, dupIdent)) continue;
            duplicates.push_back({ ident, std::string(navaid.GetName().getText()).substr(0, kDuplicateNameLength) });
        }
        break;
    }
    default: GPS_REPORT("pageType is APT, VOR or NDB"); break;
    }
    dataCount = static_cast<int32_t>(duplicates.size());
}

void CGPSPageDUP::Draw()
{
    CGPSPage::Draw();
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) {
        GPS_REPORT("gps != NULL");
        return;
    }
    gps->setCursorFlag(1);
    gps->setDisplayColor();
    drawCell(*this, 0, 7, dupIdent);
    drawCell(*this, 0, 13, "Typ");
    drawCell(*this, 0, 19, "Name");
    drawCell(*this, 1, 7, formatText("%2d", dataCount));
    static constexpr const char* kTypeTexts[] = { "APT", "VOR", "NDB" };
    for (int32_t row = 0; row < kRows; ++row) {
        // Hidden first, so that rows beyond the end of the list stay hidden.
        rowFields[row].SetVisible(false);
        const int32_t index = topIndex + row;
        if (index >= dataCount) continue;
        const SGPSDuplicate& entry = duplicates[static_cast<size_t>(index)];
        rowFields[row].SetText(formatText("%2d %3s %5s?", index + 1, kTypeTexts[dupType], entry.name.c_str()));
        rowFields[row].SetVisible(true);
    }
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), -1, true);
    DrawGroupIndicator(groupIndicator);
    if (IsDupBoxShown()) DrawDupIdent();
}

void CGPSPageDUP::HandleButton(int32_t* code)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || !code) {
        GPS_REPORT("gps != NULL");
        return;
    }
    switch (*code) {
    case CKLN89GPSRadio::kButtonRight:
        // Scrolling stops when the last entry reaches the bottom row: with three entries more than
        // there are rows, topIndex goes no higher than 3. A list that fits gives a limit of 0 and
        // does not scroll.
        topIndex = std::min(topIndex + 1, dataCount - std::min(kRows, dataCount));
        if (topIndex < 0) topIndex = 0;
        break;
    case CKLN89GPSRadio::kButtonLeft: topIndex = std::max(topIndex - 1, 0); break;
    case CKLN89GPSRadio::kButtonCLR:
        // CLR goes back only to the direct-to page, with its identifier emptied for a new entry;
        // reached from elsewhere, it does nothing here.
        if (returnPageType != CKLN89GPSRadio::kPageDIRECTTO) break;
        if (auto* direct = dynamic_cast<CGPSPageDIRECTTO*>(gps->getPage(CKLN89GPSRadio::kPageDIRECTTO)))
            direct->ClearIdent();
        gps->pressButton(CKLN89GPSRadio::kButtonDirectTo);
        break;
    default: break;
    }
}

int CGPSPageDUP::OnMouseEvent(SComponentEvent& event)
{
    if (!event.IsSingleClick()) return 1;
    for (int32_t row = 0; row < kRows; ++row) {
        if (event.target == &rowFields[row]) SelectDuplicate(topIndex + row);
    }
    return 1;
}

// Finds the record behind a list entry by walking the kept record set in the order Fill used, then
// shows it on its waypoint page. The index counts matching records, not positions in the set.
void CGPSPageDUP::SelectDuplicate(int32_t index)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return;
    if (index < 0 || index >= dataCount) {
        GPS_REPORT("index >= 0 && index < dataCount");
        return;
    }
    const bool fromDirectTo = returnPageType == CKLN89GPSRadio::kPageDIRECTTO;
    int32_t match = 0;
    if (dupType == kAirports) {
        SAirportRecord record {};
        for (int32_t i = 0; drAirport.GetAt(i, record); ++i) {
            if (!sameIdentIgnoringCase(CKLN89GPSRadio::airportRecordIdent(record), dupIdent)) continue;
            // The count moves on at each match, chosen or not: for index 2, the matches numbered 0
            // and 1 are skipped and the third is taken.
            if (match++ != index) continue;
            CAirport airport;
            airport.SetFromRecord(record);
            gps_waypoint_link::showAirportRecord(*gps, airport);
            // The prompt is set only when the list was opened from the direct-to page; otherwise
            // the choice just shows the waypoint.
            if (fromDirectTo) gps_waypoint_link::setDirectToPrompt(*gps, CKLN89GPSRadio::kPageAPT);
            gps->pressButton(buttonOfPage(CKLN89GPSRadio::kPageAPT));
            return;
        }
        return;
    }
    const int32_t pageType = dupType == kVORs ? CKLN89GPSRadio::kPageVOR : CKLN89GPSRadio::kPageNDB;
    SNavaidRecord record {};
    for (int32_t i = 0; navaidRecords.GetAt(i, record); ++i) {
        const CNavaid navaid(record);
        if (!sameIdentIgnoringCase(navaid.GetIdentifier().getText(), dupIdent)) continue;
        if (match++ != index) continue;
        gps_waypoint_link::showNavaidRecord(*gps, pageType, navaid);
        if (fromDirectTo) gps_waypoint_link::setDirectToPrompt(*gps, pageType);
        gps->pressButton(buttonOfPage(pageType));
        return;
    }
}

// ---------------------------------------------------------------- messages

void CGPSPageMSG::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    selectedIndex = -1;
}

void CGPSPageMSG::AddMessage(const SGPSMessage&) {}

void CGPSPageMSG::Draw()
{
    CGPSPage::Draw();
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return;
    gps->setDisplayColor();
    if (HasMessages()) return;
    drawCell(*this, 1, 7, "No Message");
}

void CGPSPageMSG::HandleButton(int32_t* code)
{
    // With no messages, pressing MSG again closes the page.
    if (code && *code == CKLN89GPSRadio::kButtonMSG && !HasMessages()) ReturnToPreviousPage();
}
