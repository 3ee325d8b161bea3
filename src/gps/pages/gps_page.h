#pragma once
// CGPSPage: one page of the KLN 89 receiver. The receiver owns its 22
// pages, attaches each to itself, adds them as children of its display and
// shows one at a time; a page draws itself in the display's character cells
// and hears the receiver's button codes.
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
    CGPSPage() = default;

    // After the base: the first sub-page, no page to return to, the name
    // "XXX", the display's size at its origin, and the hidden page number
    // and OBS course fields as children. Once a page: a second call adds
    // no fields.
    void SetRadio(CKLN89GPSRadio* owner) override;
    // A button code of the receiver; the page may change it. The base
    // takes none.
    virtual void HandleButton(int32_t* code);
    // Every receiver update, for every page.
    virtual void Update(double seconds);
    // Turns a waypoint page into the active waypoint's.
    virtual void ShowAsActive();
    virtual int32_t GetPageType() const = 0;
    // Sub-page stepping.
    virtual void PreviousPage();
    virtual void NextPage();
    // Which fields the current sub-page shows.
    virtual void UpdateFields();
    // Back to the page of returnPageType.
    virtual void ReturnToPreviousPage();

    // Black; the OBS course field takes the receiver's course.
    void Draw() override;

    void SetInitials(const char* text);
    // pageNumber as "%2d" into its field.
    void UpdatePageNumberField();
    const CGPSStateField& GetPageNumberField() const { return pageNumberField; }
    const CGPSIntField& GetObsCourseField() const { return obsCourseField; }
    const std::string& GetInitials() const { return initials; }

    int32_t cursorLabelEnabled = 1;
    int32_t firstPageNumber = 0;
    int32_t pageNumber = 0;
    int32_t pageCount = 0;
    // The type of the page shown before this one; set by the receiver.
    int32_t returnPageType = 0;
    int32_t groupIndicator = 18;

protected:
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
