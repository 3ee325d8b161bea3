#pragma once
// CGPSPage: one page of the KLN 89 receiver. The receiver owns its 22
// pages, attaches each to itself, adds them as children of its display and
// shows one at a time; a page draws itself in the display's character cells
// and hears the receiver's button codes.
//
// The screen: rows 0 to 3; columns 0 to 5 hold the status column (distance
// to the active waypoint, its identifier, the page's name and number), a
// dotted separator stands after it and the page's own content takes columns
// 7 to 22. A content page draws, in this order: the base Draw (black), its
// content, DrawSeparator, DrawStatusColumn, DrawGroupIndicator.
//
// Until a page's own class exists its slot holds a blank page of its type
// (makeGPSPage): it draws black, ignores the buttons and skips whatever a
// file holds for it.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/streams/streamable_object.h"
#include "gps/fields/gps_choice_fields.h"
#include "gps/fields/gps_component_base.h"
#include "gps/fields/gps_number_fields.h"

class CGPSPage : public CGPSComponentBase, public CStreamableObject {
public:
    // The page groups of the indicator at the bottom edge.
    enum EGroup : int32_t {
        kGroupAPT = 0, kGroupVOR = 1, kGroupNDB = 2, kGroupINT = 3, kGroupUSR = 4, kGroupACT = 5,
        kGroupNAV = 6, kGroupFPL = 7, kGroupCAL = 8, kGroupSET = 9, kGroupOTH = 10, kNoGroup = 18,
    };
    // The OBS from-point lies this far from the to-waypoint (feet).
    static constexpr double kObsFromDistance = 7.0 * 6076.0;

    CGPSPage() = default;

    // After the base: the first sub-page, no page to return to, the name
    // "XXX", the display's size at its origin, and the hidden page number
    // and OBS course fields as children. Once a page: a second call adds
    // no fields.
    void SetRadio(CKLN89GPSRadio* owner) override;
    // A button code of the receiver; the page may change it. The base: the
    // knob (0 next, 1 previous) turns the cursor off and steps the
    // sub-pages of a numbered page.
    virtual void HandleButton(int32_t* code);
    // Every receiver update, for every page.
    virtual void Update(double seconds);
    // Turns a waypoint page into the active waypoint's.
    virtual void ShowAsActive();
    virtual int32_t GetPageType() const = 0;
    // Sub-page stepping, wrapping within firstPageNumber and pageCount
    // sub-pages (a page of none keeps its number); then the fields, the
    // number and button 31 on the receiver.
    virtual void PreviousPage();
    virtual void NextPage();
    // Which fields the current sub-page shows.
    virtual void UpdateFields();
    // Presses the button of the page of returnPageType; nothing for the
    // start-up pages and the direct-to page.
    virtual void ReturnToPreviousPage();
    // The waypoint a page offers to go direct to (the direct-to page shows
    // it without activating it); the base takes none.
    virtual void SetWaypoint(const char* ident, const SPosition* position);

    // Black; the OBS course field takes the receiver's course.
    void Draw() override;
    // A single click on the page number steps the sub-pages (left button
    // back, right forward); a click on the OBS course sets the course and
    // the from-point of the leg.
    int OnMouseEvent(SComponentEvent& event) override;

    void SetInitials(const char* text);
    // pageNumber as "%2d" into its field.
    void UpdatePageNumberField();
    const CGPSStateField& GetPageNumberField() const { return pageNumberField; }
    const CGPSIntField& GetObsCourseField() const { return obsCourseField; }
    const std::string& GetInitials() const { return initials; }

    // The status column: distance to and identifier of the active waypoint,
    // the acquisition box, "*CRSR*" or the page's name and number. A null
    // name leaves row 3 alone.
    void DrawStatusColumn(const char* name, int32_t number, bool drawActiveIdent);
    // The dotted line between the status column and the content.
    void DrawSeparator() const;
    // Two rows of eight dots under the page group's key; another group
    // draws nothing.
    void DrawGroupIndicator(int32_t group) const;
    // Black texts on a lit block over rows 2 and 3 of the status column.
    void DrawDupIdent() const;
    void DrawNoActiveWaypoint() const;
    void DrawNoNearest() const;
    void DrawNoSuchWaypoint() const;

    int32_t cursorLabelEnabled = 1;
    int32_t firstPageNumber = 0;
    int32_t pageNumber = 0;
    int32_t pageCount = 0;
    // The type of the page shown before this one; set by the receiver.
    int32_t returnPageType = 0;
    int32_t groupIndicator = kNoGroup;

protected:
    // Sub-pages from `first` on, `count` of them, the first one shown (for
    // the constructors of numbered pages).
    void setSubPages(int32_t first, int32_t count);
    // For a page's SetRadio after the base: the first sub-page, the page's
    // name, and the page number stepping through the sub-pages.
    void startNumbering(const char* name);
    // Pixels between dots: 2 at full size, 1 at half size.
    int32_t dotStep() const;
    // Draws a text with the display colour at a cell.
    void drawDisplayText(int32_t row, int32_t column, const char* text) const;
    void drawMessageBox(int32_t column2, const char* row2, int32_t column3, const char* row3) const;

    std::string initials = "XXX";
    // Two characters at row 3, column 3.
    CGPSStateField pageNumberField;
    // At row 2, column 3: 0 to 359.
    CGPSIntField obsCourseField;

private:
    bool fieldsAdded = false;
};

// The page of a type (1 to 22) as the receiver holds it; null for another
// type.
std::unique_ptr<CGPSPage> makeGPSPage(int32_t pageType);
