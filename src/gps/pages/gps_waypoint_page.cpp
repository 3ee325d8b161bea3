/*
 * Runs the behaviour common to the waypoint pages, while the look-ups, the record shown and its
 * position come from virtual methods of the derived page. Buttons and clicks change a small shared
 * state: the selected match and match count, the nearest view, the direct-to prompt and the edited
 * flag. The drawing methods read that state again on each call. Confirming the prompt hands the
 * waypoint to the receiver, which then switches to direct-to navigation. The fields must be
 * attached to a radio before the page is used.
 */
#include "gps/pages/gps_waypoint_page.h"

#include <strings.h>

#include <cstdio>

#include "gps/pages/gps_page_text.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "sim/vehicle/vehicle.h"

bool sameIdentIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }


// The direct-to page offers nothing: an empty identifier without a place.
void CGPSWaypointPage::clearDirectTo(CKLN89GPSRadio& radio) { radio.setDirectToWaypoint("", nullptr); }

void CGPSWaypointPage::SetDirectToPrompt(bool on)
{
    // The edited flag is cleared along with it, because drawWaypointMarks shows the prompt only
    // while identEdited is 0.
    directToPrompt = on ? 1 : 0;
    identEdited = 0;
}

void CGPSWaypointPage::resetWaypointState()
{
    pageNumber = 1;
    resetSelection();
    searchText.clear();
    identEdited = nearestView = directToPrompt = 0;
    lastValidIdentifier.clear();
}

void CGPSWaypointPage::resetSelection()
{
    // An index of -1 makes UpdateDataIndexField return early, and a count of 0 keeps the duplicate
    // number hidden.
    dataIndex = -1;
    dataCount = 0;
}

void CGPSWaypointPage::beginLookUp(const char* text)
{
    resetSelection();
    // Null text counts as empty, since a std::string must not be assigned from a null pointer.
    searchText = text ? text : "";
}

void CGPSWaypointPage::showFirstWaypoint(const std::string& nearestIdent, const SPosition& position,
                                         const char* fallback)
{
    if (!nearestIdent.empty()) showWaypoint(nearestIdent.c_str(), &position, false);
    else FindByIdent(fallback, nullptr);
    UpdateFields();
}

void CGPSWaypointPage::showWaypoint(const char* ident, const SPosition* position, bool nearest)
{
    FindByIdent(ident, position);
    // Set after the look-up, so that nothing the derived FindByIdent does to the flag can outlast
    // this call's choice.
    nearestView = nearest ? 1 : 0;
}

void CGPSWaypointPage::attachWaypointFields(int32_t identLength)
{
    CKLN89GPSRadio* radio = getRadio();
    dataIndexField.SetRadio(radio);
    dataIndexField.SetLength(2);
    dataIndexField.SetCell(0, 13);
    dataIndexField.SetVisible(false);
    identField.SetRadio(radio);
    identField.SetLength(identLength);
    identField.SetCell(0, 8);
    nameField.SetRadio(radio);
    nameField.SetLength(14);
    nameField.SetCell(1, 7);
    toFromField.SetRadio(radio);
    toFromField.SetCell(3, 8);
    // The fields are members and stay children of the page, so a second attachment renews radio,
    // length and cell but must not add them again.
    if (waypointFieldsAdded) return;
    AddChild(&dataIndexField);
    AddChild(&identField);
    AddChild(&nameField);
    AddChild(&toFromField);
    waypointFieldsAdded = true;
}

void CGPSWaypointPage::UpdateDataIndexField()
{
    if (dataIndex < 0) return;
    char number[16];
    // Index 0 gives " 1" and length 2, index 99 gives "100" and length 3; the field's length
    // follows the text, so a third digit has room.
    std::snprintf(number, sizeof number, "%2d", dataIndex + 1);
    dataIndexField.SetLength(static_cast<int32_t>(std::string(number).size()));
    if (dataIndex < dataCount) dataIndexField.SetText(number);
    else GPS_REPORT("dataIndex < dataCount");
}

bool CGPSWaypointPage::showsActiveWaypoint() const
{
    // HasWaypoint comes first so that the position is never asked for when the page shows nothing.
    if (!HasWaypoint() || !hasRadio()) return false;
    const CKLN89GPSRadio* radio = getRadio();
    // By latitude and longitude: the page's copy of an airport stands on the
    // ground the world gives it, the active waypoint at the table's elevation.
    return radio->getNavigationMode() != CKLN89GPSRadio::kNoNavigation &&
           gps_pages::samePlace(GetWaypointPosition(), radio->getActiveTo().position);
}

void CGPSWaypointPage::drawText(int32_t row, int32_t column, const std::string& text) const
{
    gps_pages::drawCell(*this, row, column, text);
}

void CGPSWaypointPage::drawChar(int32_t row, int32_t column, int32_t ch) const
{
    gps_pages::drawCellChar(*this, row, column, ch);
}

void CGPSWaypointPage::drawWaypointMarks(bool enteredFromDirectTo)
{
    dataIndexField.SetVisible(IsDataIndexShown());
    getRadio()->setDisplayColor();
    if (showsActiveWaypoint()) drawChar(0, 7, '\\');
    // Editing the identifier suppresses the prompt even while directToPrompt is still set.
    const bool prompt = directToPrompt && !identEdited;
    identField.SetHighlighted(prompt);
    identField.SetEditing(prompt);
    if ((prompt || (enteredFromDirectTo && !identEdited)) && CKLN89GPSRadio::isBlinkOn()) drawText(2, 0, "{|");
}

void CGPSWaypointPage::drawWaypointFrame()
{
    DrawSeparator();
    if (groupIndicator == kGroupACT) {
        DrawStatusColumn(initials.c_str(), pageNumber, false);
        const CKLN89GPSRadio* radio = getRadio();
        const CVehicle* vehicle = radio->GetOwner();
        // Without a vehicle the speed reads 000.
        const double speed = vehicle ? vehicle->GetGroundSpeed() : 0.0;
        char text[32];
        // The cast drops the fraction instead of rounding, so a converted speed of 87.6 prints as
        // 087.
        std::snprintf(text, sizeof text, "%03d%s", static_cast<int32_t>(speed * radio->getVelocityFactor()),
                      radio->getVelocityUnitsText());
        radio->setDisplayColor();
        drawText(1, 1, text);
    } else {
        DrawStatusColumn(initials.c_str(), pageNumber, true);
    }
    DrawGroupIndicator(groupIndicator);
}

void CGPSWaypointPage::drawDistanceRow()
{
    const CKLN89GPSRadio* radio = getRadio();
    radio->setDisplayColor();
    drawChar(3, 7, '>');
    if (HasWaypoint()) {
        drawText(3, 15, FormatDistance(radio->presentPosition(), GetWaypointPosition()));
    } else {
        drawText(3, 15, std::string("----") + radio->getDistanceUnitsText());
    }
}

void CGPSWaypointPage::blankEditedFields(int32_t editedField)
{
    switch (editedField) {
    case kEditedIdent:
        identField.ClearAfterCursor();
        nameField.FillDashes();
        break;
    case kEditedName:
        nameField.ClearAfterCursor();
        identField.FillDashes();
        break;
    default:
        identField.FillDashes();
        nameField.FillDashes();
        break;
    }
}

void CGPSWaypointPage::ShowAsActive()
{
    // Everything goes off first and the exceptions are enabled afterwards; the derived page adds
    // its own last, so this call cannot undo them.
    SetChildrenEnabled(false);
    pageNumberField.SetEnabled(true);
    toFromField.SetEnabled(true);
    enableActiveFields();
    groupIndicator = kGroupACT;
}

void CGPSWaypointPage::UpdateFields()
{
    // Hiding all children first also removes what the previous sub-page showed, including fields
    // of the derived page. An override that shows more has to do so after this call.
    SetChildrenVisible(false);
    identField.SetVisible(true);
    if (pageNumber == 1) nameField.SetVisible(true);
    if (pageNumber == 2) toFromField.SetVisible(true);
}

void CGPSWaypointPage::ActivateDirectTo()
{
    if (!hasRadio()) {
        GPS_REPORT("gps != NULL");
        return;
    }
    if (!HasWaypoint()) return;
    CKLN89GPSRadio* radio = getRadio();
    // A local copy, because directTo takes a pointer and GetWaypointPosition returns by value.
    const SPosition position = GetWaypointPosition();
    if (!directTo(GetWaypointIdent().c_str(), &position)) GPS_REPORT("result");
    // The leg's start is set before the segment is rebuilt, and the navigation page is called up
    // last, once the mode is already direct-to.
    radio->setActiveFromPresentPosition();
    radio->rebuildWaypointSegment();
    radio->setNavigationMode(CKLN89GPSRadio::kDirectTo);
    radio->pressButton(kButtonNAV);
}

void CGPSWaypointPage::HandleButton(int32_t* code)
{
    if (!hasRadio()) {
        GPS_REPORT("gps != NULL");
        return;
    }
    // The base gets the code by pointer and may change it or the sub-page, so the fields are
    // refreshed and the switch reads the code only afterwards.
    CGPSPage::HandleButton(code);
    UpdateFields();
    CKLN89GPSRadio* radio = getRadio();
    switch (*code) {
    case CKLN89GPSRadio::kButtonDirectTo:
        if (HasWaypoint()) {
            const SPosition position = GetWaypointPosition();
            radio->setDirectToWaypoint(GetWaypointIdent().c_str(), &position);
        } else {
            clearDirectTo(*radio);
        }
        break;
    case CKLN89GPSRadio::kButtonCLR:
        if (directToPrompt) {
            // The offer is emptied before the button is pressed, so the direct-to page does not
            // open with the waypoint just refused.
            clearDirectTo(*radio);
            radio->pressButton(CKLN89GPSRadio::kButtonDirectTo);
        }
        directToPrompt = 0;
        break;
    case CKLN89GPSRadio::kButtonENT:
        if (directToPrompt) ActivateDirectTo();
        directToPrompt = 0;
        break;
    case CKLN89GPSRadio::kButtonPageEntered: UpdateFields(); break;
    case CKLN89GPSRadio::kButtonPageLeft: {
        if (countByIdent(identField.GetTrimmedText().c_str()) == 0) {
            // Nothing of that identifier: the last valid waypoint comes back.
            const SPosition position = lastValidPosition;
            const std::string ident = lastValidIdentifier;
            FindByIdent(ident.c_str(), &position);
        }
        nearestView = 0;
        // Counts as edited from here on, which keeps the prompt from being drawn when the page is
        // shown again.
        identEdited = 1;
        UpdateFields();
        break;
    }
    default: break;
    }
}

int CGPSWaypointPage::OnMouseEvent(SComponentEvent& event)
{
    if (!hasRadio()) {
        GPS_REPORT("gps != NULL");
        return 0;
    }
    CGPSPage::OnMouseEvent(event);
    // Other mouse events have already been served by the base and are reported as handled.
    if (!event.IsSingleClick()) return 1;
    if (event.target == &identField || event.target == &nameField) {
        nearestView = 0;
        // The old match is dropped before the look-up, since its index belongs to the previous
        // list of matches.
        dataIndex = -1;
        identEdited = 1;
        // Only the text up to the cursor is searched, so cells after it, such as a name completed
        // by an earlier match, do not narrow the result.
        if (event.target == &identField) FindByIdent(identField.GetTextUpToCursor().c_str(), nullptr);
        else FindByName(nameField.GetTextUpToCursor().c_str());
        directToPrompt = 0;
    } else if (event.target == &dataIndexField && dataCount > 0) {
        // Both directions wrap. With three records the right button goes from index 2 to 0 and the
        // left from 0 to 2; if both bits are set, the right one wins.
        if (event.buttons & kRightMouseButton) dataIndex = dataIndex + 1 >= dataCount ? 0 : dataIndex + 1;
        else if (event.buttons & kLeftMouseButton) dataIndex = dataIndex - 1 < 0 ? dataCount - 1 : dataIndex - 1;
        else return 1;
        char number[16];
        std::snprintf(number, sizeof number, "%d", dataIndex + 1);
        dataIndexField.SetText(number);
        nearestView = 0;
        identEdited = 1;
        // Called once the index is final, so the record shown agrees with the number in the field.
        showMatch(dataIndex);
    }
    return 1;
}
