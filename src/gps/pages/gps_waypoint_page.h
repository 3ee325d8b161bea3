#pragma once
// CGPSWaypointPage: what the airport, VOR and NDB pages share. Each shows
// one waypoint of the navigation database, chosen by typing its identifier
// or name, or handed over by another page: the nearest page (nearest view),
// the direct-to page (asking for confirmation with the blinking prompt) and
// the active waypoint page (active view). Among several records of one
// identifier a duplicate number picks one.
#include <cstdint>
#include <string>

#include "foundation/geodesy/position.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"

class CGPSWaypointPage : public CGPSPage {
public:
    // Shows the navigation page.
    static constexpr int32_t kButtonNAV = 21;
    // Which field a look-up was typed into.
    enum EEditedField : int32_t { kEditedIdent = 0, kEditedName = 1, kEditedOther = 2 };

    // Asks the pilot to confirm the waypoint as direct-to destination; the
    // prompt stays until the identifier or name is edited or the page is
    // left.
    void SetDirectToPrompt(bool on);
    // Look-ups; they show the selected match, or no waypoint.
    virtual void FindByIdent(const char* text, const SPosition* position) = 0;
    virtual void FindByName(const char* text) = 0;
    // Goes direct to the waypoint shown from the present position and
    // shows the navigation page; nothing without a waypoint.
    void ActivateDirectTo();

    // The base, the fields of the sub-page, then: 6 (D->) offers the
    // waypoint on the direct-to page, 7 (CLR) under the prompt goes back to
    // the direct-to page, 8 (ENT) under the prompt goes direct, 30 the
    // fields, 31 (page left) brings back the last valid waypoint when the
    // identifier typed matches nothing.
    void HandleButton(int32_t* code) override;
    // The base; a single click on the identifier or the name looks up what
    // was typed up to the cursor; on the duplicate number the right button
    // steps to the next record of the identifier, the left one back.
    int OnMouseEvent(SComponentEvent& event) override;
    // All fields disabled but the page number and the bearing, in the
    // active waypoint's group.
    void ShowAsActive() override;
    // All fields hidden but the identifier; the name on the first sub-page,
    // the bearing on the second.
    void UpdateFields() override;

    virtual bool HasWaypoint() const = 0;
    virtual std::string GetWaypointIdent() const = 0;
    virtual SPosition GetWaypointPosition() const = 0;

    int32_t GetDataIndex() const { return dataIndex; }
    int32_t GetDataCount() const { return dataCount; }
    bool IsNearestView() const { return nearestView != 0; }
    bool IsDirectToPrompt() const { return directToPrompt != 0; }
    bool IsIdentEdited() const { return identEdited != 0; }
    const std::string& GetLastValidIdentifier() const { return lastValidIdentifier; }
    // The duplicate number shows on the next draw.
    bool IsDataIndexShown() const { return dataCount >= 2 && groupIndicator != kGroupACT; }

    CGPSStateField dataIndexField;
    CGPSAlphaNumSpaceField identField;
    CGPSAlphaNumSpaceField nameField;
    CGPSToFromField toFromField;

protected:
    // Records of the identifier typed; 0 when none.
    virtual int32_t countByIdent(const char* ident) const = 0;
    // The receiver's direct-to of the kind: 1 when it found the waypoint.
    virtual int32_t directTo(const char* ident, const SPosition* position) = 0;
    // Shows the match at an index of the last look-up's matches.
    virtual void showMatch(int32_t index) = 0;
    // The fields ShowAsActive enables beside the common ones.
    virtual void enableActiveFields() { }

    // A fresh page: sub-page 1, no look-up, no flags, no last waypoint.
    void resetWaypointState();
    // No match selected, none counted.
    void resetSelection();
    // The start of a look-up of an identifier.
    void beginLookUp(const char* text);
    // The nearest waypoint found at start-up (an empty identifier: none),
    // else the look-up of a default identifier; then the fields.
    void showFirstWaypoint(const std::string& nearestIdent, const SPosition& position, const char* fallback);
    // The look-up of an identifier at a position, in the nearest view or
    // not.
    void showWaypoint(const char* ident, const SPosition* position, bool nearest);
    // The common fields, attached and placed: the duplicate number (hidden),
    // the identifier of `identLength` cells, the name and the bearing.
    void attachWaypointFields(int32_t identLength);
    // "%2d" of dataIndex + 1 when a match is selected.
    void UpdateDataIndexField();
    // The waypoint is the receiver's active to-waypoint.
    bool showsActiveWaypoint() const;
    // Duplicate number, the active waypoint's backslash and the direct-to
    // prompt; `enteredFromDirectTo` blinks the prompt too.
    void drawWaypointMarks(bool enteredFromDirectTo);
    // The status column as the view wants it: in the active view without
    // the identifier, with the ground speed.
    void drawWaypointFrame();
    // '>' at row 3, column 7 and the distance to the waypoint (or dashes)
    // at column 15.
    void drawDistanceRow();
    void drawText(int32_t row, int32_t column, const std::string& text) const;
    void drawChar(int32_t row, int32_t column, int32_t ch) const;
    // Blanks the identifier after the cursor and dashes the name, or the
    // other way round, or dashes both.
    void blankEditedFields(int32_t editedField);
    static void clearDirectTo(CKLN89GPSRadio& radio);

    std::string searchText;
    std::string lastValidIdentifier;
    SPosition lastValidPosition;
    int32_t dataIndex = -1;
    int32_t dataCount = 0;
    int32_t identEdited = 0;
    int32_t directToPrompt = 0;
    int32_t nearestView = 0;

private:
    bool waypointFieldsAdded = false;
};

// Letters compared without case.
bool sameIdentIgnoringCase(const std::string& a, const std::string& b);
