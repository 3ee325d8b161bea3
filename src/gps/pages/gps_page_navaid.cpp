/*
 * Looks up stations by identifier or name and holds one of them as the page's active station. A
 * look-up fills matches through the radio, picks a record and ends in SetActiveNavaid, which
 * builds an owned CNavaid from it and sets the identifier, name and bearing fields. Draw reads
 * that station and shows dashes when there is none. SetRadio has to supply a radio first, since
 * without one the look-ups return before searching. VOR and NDB share this path and branch on
 * IsVOR for the search, the frequency format and the variation row.
 */
#include "gps/pages/gps_page_navaid.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "gps/pages/gps_page_text.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/navigation/navaid.h"

CGPSPageNavaid::CGPSPageNavaid(int32_t type)
    : pageType(type)
{
    setSubPages(1, 2);
    // pageType is set in the initialiser list, so IsVOR already answers for the right kind here.
    groupIndicator = IsVOR() ? kGroupVOR : kGroupNDB;
}

CGPSPageNavaid::~CGPSPageNavaid() = default;

void CGPSPageNavaid::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!hasRadio()) return;
    resetWaypointState();
    startNumbering(IsVOR() ? "VOR" : "NDB");
    attachWaypointFields(3);
    double distance = 0.0;
    // The search wants a variable for the distance, but only the station itself is used here.
    const std::unique_ptr<CNavaid> nearest =
        IsVOR() ? owner->findNearestVOR(distance) : owner->findNearestNDB(distance);
    showFirstWaypoint(nearest ? nearest->GetIdentifier().getText() : std::string(),
                      nearest ? nearest->GetPosition() : SPosition(), IsVOR() ? "SFO" : "SF");
}

// ---------------------------------------------------------------- look-ups

void CGPSPageNavaid::ShowNavaid(const char* ident, const SPosition* position, bool nearest)
{
    showWaypoint(ident, position, nearest);
}

void CGPSPageNavaid::ShowNavaidRecord(const CNavaid& navaid, bool nearest)
{
    const SPosition position = navaid.GetPosition();
    ShowNavaid(navaid.GetIdentifier().getText(), &position, nearest);
}

void CGPSPageNavaid::FindByIdent(const char* text, const SPosition* position)
{
    beginLookUp(text);
    if (!hasRadio()) return;
    if (IsVOR()) getRadio()->findVORByIdent(searchText.c_str(), position, matches);
    else getRadio()->findNDBByIdent(searchText.c_str(), position, matches);
    SNavaidRecord record;
    // Counts the records whose identifier equals the search text apart from case, and selects the
    // first of them, or the first at the given position. With three such records and the position
    // matching the second, dataCount is 3 and dataIndex 1. If none lies at the position, dataIndex
    // is not set here although the records are still counted.
    for (int32_t i = 0; matches.GetAt(i, record); ++i) {
        const CNavaid navaid(record);
        if (!sameIdentIgnoringCase(navaid.GetIdentifier().getText(), searchText)) continue;
        ++dataCount;
        if (dataIndex == -1 && (!position || gps_pages::samePlace(navaid.GetPosition(), *position))) dataIndex = i;
    }
    showSelection();
}

void CGPSPageNavaid::FindByName(const char* text)
{
    resetSelection();
    if (!hasRadio()) return;
    if (IsVOR()) getRadio()->findVORsByName(text ? text : "", matches);
    else getRadio()->findNDBsByName(text ? text : "", matches);
    // However many names match, the count is 1 and the first record is selected, so a name look-up
    // shows a single station.
    if (matches.GetCount() > 0) {
        dataCount = 1;
        dataIndex = 0;
    }
    SNavaidRecord record;
    const int32_t shown = dataIndex >= 0 ? dataIndex : 0;
    SetActiveNavaid(matches.GetAt(shown, record) ? &record : nullptr, kEditedName);
    UpdateDataIndexField();
}

void CGPSPageNavaid::showSelection()
{
    SNavaidRecord record;
    // Without a selection record 0 is tried. On an empty list GetAt fails, and the null record
    // blanks the page.
    const int32_t shown = dataIndex >= 0 ? dataIndex : 0;
    SetActiveNavaid(matches.GetAt(shown, record) ? &record : nullptr, kEditedIdent);
    UpdateDataIndexField();
}

int32_t CGPSPageNavaid::countByIdent(const char* ident) const
{
    return IsVOR() ? getRadio()->countVORsByIdent(ident, nullptr, nullptr)
                   : getRadio()->countNDBsByIdent(ident, nullptr, nullptr);
}

void CGPSPageNavaid::showMatch(int32_t index)
{
    // Reads from the list left by the last look-up. An index past its end clears the active
    // station.
    SNavaidRecord record;
    SetActiveNavaid(matches.GetAt(index, record) ? &record : nullptr, kEditedIdent);
}

std::string CGPSPageNavaid::GetWaypointIdent() const
{
    return activeNavaid ? activeNavaid->GetIdentifier().getText() : std::string();
}

SPosition CGPSPageNavaid::GetWaypointPosition() const
{
    return activeNavaid ? activeNavaid->GetPosition() : SPosition();
}

// Every change of the active station goes through here, so the fields and the station stay in
// step. The record is only read during the call. With null, editedField tells which field the user
// was editing when nothing was found, and the last valid identifier and position are not
// overwritten here.
void CGPSPageNavaid::SetActiveNavaid(const SNavaidRecord* record, int32_t editedField)
{
    if (record) {
        // The old station is released before the new one is allocated. A failed allocation
        // therefore leaves no active station, and nothrow turns it into the null tested below.
        activeNavaid.reset();
        activeNavaid.reset(new (std::nothrow) CNavaid(*record));
        if (!activeNavaid) {
            VRK_RAISE(IsVOR() ? "Error setting GPS active VOR." : "ERROR: Error setting GPS active NDB.",
                      gMsgUnexpectedError);
        }
        const SPosition position = activeNavaid->GetPosition();
        toFromField.SetReferencePosition(position);
        identField.SetText(activeNavaid->GetIdentifier().getText());
        lastValidIdentifier = activeNavaid->GetIdentifier().getText();
        lastValidPosition = position;
        nameField.SetText(CKLN89GPSRadio::abbreviateName(activeNavaid->GetName().getText()));
        identEdited = 0;
    } else {
        activeNavaid.reset();
        blankEditedFields(editedField);
        toFromField.ClearReference();
    }
    UpdateFields();
}

// ---------------------------------------------------------------- buttons and views

int32_t CGPSPageNavaid::directTo(const char* ident, const SPosition* position)
{
    return getRadio()->directToNavaid(ident, position);
}

// ---------------------------------------------------------------- drawing

std::string CGPSPageNavaid::FrequencyText() const
{
    char text[32];
    if (!activeNavaid) return IsVOR() ? "---.--" : "----.-";
    // A VOR keeps two decimals, so 113.9 reads "113.90". An NDB loses its fraction and is padded
    // to five cells, so 362.0 reads "  362".
    if (IsVOR()) std::snprintf(text, sizeof text, "%5.2f", activeNavaid->GetFrequency());
    else std::snprintf(text, sizeof text, "%5d", static_cast<int32_t>(activeNavaid->GetFrequency()));
    return text;
}

std::string CGPSPageNavaid::MagneticVariationText() const
{
    if (!activeNavaid) return "Mag Var  ----^";
    const float variation = activeNavaid->GetMagneticVariation();
    char text[32];
    // The sign becomes the letter and the size is cut to whole degrees: -14.6 gives "W 14^". The
    // text is 14 cells long, as is the dashed one.
    std::snprintf(text, sizeof text, "Mag Var  %s%3d^", variation < 0.0F ? "W" : "E",
                  static_cast<int32_t>(std::fabs(variation)));
    return text;
}

void CGPSPageNavaid::Draw()
{
    CGPSPage::Draw();
    if (!hasRadio()) return;
    const CKLN89GPSRadio* radio = getRadio();
    drawWaypointMarks(returnPageType == CKLN89GPSRadio::kPageDIRECTTO);
    radio->setDisplayColor();
    switch (pageNumber) {
    case 1:
        // Six-cell texts start at column 16 and the five-cell NDB frequency at 17, so they all end
        // in column 21.
        drawText(0, IsVOR() || !activeNavaid ? 16 : 17, FrequencyText());
        if (nearestView) {
            toFromField.SetVisible(true);
            drawChar(3, 7, '>');
            if (activeNavaid) drawText(3, 15, FormatDistance(radio->presentPosition(), GetWaypointPosition()));
        } else if (activeNavaid) {
            const SPosition position = activeNavaid->GetPosition();
            drawText(2, 10, FormatLatitude(SplitLatitude(position.latitude)));
            drawText(3, 10, FormatLongitude(SplitLongitude(position.longitude.value())));
        } else {
            drawText(2, 10, "- --^--.--'");
            drawText(3, 10, "----^--.--'");
        }
        break;
    case 2:
        if (IsVOR()) drawText(1, 7, MagneticVariationText());
        drawDistanceRow();
        break;
    default: GPS_REPORT("pageNumber == 1 || pageNumber == 2"); break;
    }
    drawWaypointFrame();
}
