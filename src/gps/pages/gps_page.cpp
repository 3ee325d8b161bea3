/*
 * Gives the receiver's pages their common frame: attachment, sub-page stepping, mouse handling and
 * the drawing of the status column, separator, group dots and message boxes. A derived constructor
 * fixes the sub-page range with setSubPages, SetRadio attaches the fields, and startNumbering then
 * names the page. A knob code enters through HandleButton and a click on the page number through
 * OnMouseEvent; both end in NextPage or PreviousPage, which refresh the fields and notify the
 * radio. DrawStatusColumn also switches the visibility of the two shared fields, so drawing
 * changes state here.
 */
#include "gps/pages/gps_page.h"

#include <cstdio>
#include <numbers>

#include "foundation/math/vector.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"

namespace {

using R = CKLN89GPSRadio;

// Where each page group's indicator starts: full size, half size.
constexpr int32_t kGroupStartX[][2] = {
    { 13, 10 },   { 41, 22 },   { 69, 34 },   { 97, 47 },   { 123, 58 },  { 151, 71 },
    { 179, 83 },  { 205, 95 },  { 231, 107 }, { 259, 121 }, { 287, 131 },
};
// Eleven rows, one for each group from kGroupAPT (0) to kGroupOTH (10). The enum value is the
// index, so a new group needs its row at the matching place.
constexpr int32_t kGroupCount = static_cast<int32_t>(std::size(kGroupStartX));
constexpr int32_t kGroupDots = 8;

// The button that shows each page type again. The start-up pages and the
// direct-to page have none: a page entered from them stays.
struct SReturnButton {
    int32_t pageType;
    int32_t code;
};
constexpr SReturnButton kReturnButtons[] = {
    { R::kPageAPT, 15 },  { R::kPageVOR, 16 },  { R::kPageNDB, 17 },  { R::kPageINT, 18 },
    { R::kPageUSR, 19 },  { R::kPageACT, 20 },  { R::kPageNAV, 21 },  { R::kPageFPL, 22 },
    { R::kPageCAL, 23 },  { R::kPageSET, 24 },  { R::kPageOTH, 25 },  { R::kPageALT, 4 },
    { R::kPageNRST, 5 },  { R::kPageDUP, 27 },  { R::kPageMSG, 2 },   { R::kPageCTR, 26 },
};

// The text mode with the alternate digits for the length of a scope.
class AlternateDigits {
public:
    AlternateDigits()
        : saved(R::getTextMode())
    {
        // The text mode is shared through static calls, so the flag is added to whatever was set
        // and the destructor puts the saved mode back; otherwise later texts would get alternate
        // digits too.
        R::setTextMode(saved | R::kTextAlternateDigits);
    }
    ~AlternateDigits() { R::setTextMode(saved); }
    AlternateDigits(const AlternateDigits&) = delete;
    AlternateDigits& operator=(const AlternateDigits&) = delete;

private:
    uint8_t saved;
};

} // namespace

void CGPSPage::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSComponentBase::SetRadio(owner);
    pageNumber = firstPageNumber;
    returnPageType = 0;
    SetInitials("XXX");
    SetPosition(0, 0);
    SetSize(CKLN89GPSRadio::kDisplayWidth, CKLN89GPSRadio::kDisplayHeight);
    pageNumberField.SetRadio(owner);
    pageNumberField.SetLength(2);
    pageNumberField.SetCell(3, 3);
    pageNumberField.SetVisible(false);
    obsCourseField.SetRadio(owner);
    obsCourseField.SetMaximum(359);
    obsCourseField.SetMinimum(0);
    obsCourseField.SetCell(2, 3);
    obsCourseField.SetVisible(false);
    // The settings above are repeated at each attachment, but the two fields must not be listed
    // twice as children.
    if (fieldsAdded) return;
    AddChild(&pageNumberField);
    AddChild(&obsCourseField);
    fieldsAdded = true;
}

void CGPSPage::setSubPages(int32_t first, int32_t count)
{
    firstPageNumber = first;
    pageNumber = first;
    pageCount = count;
}

// Belongs after the base SetRadio, which would otherwise overwrite the name with "XXX".
void CGPSPage::startNumbering(const char* name)
{
    pageNumber = firstPageNumber;
    SetInitials(name);
    pageNumberField.SetStateCount(pageCount);
    UpdatePageNumberField();
}

void CGPSPage::UpdatePageNumberField()
{
    char number[16];
    std::snprintf(number, sizeof number, "%2d", pageNumber);
    pageNumberField.SetText(number);
}

void CGPSPage::HandleButton(int32_t* code)
{
    if (!code || (*code != R::kButtonRight && *code != R::kButtonLeft)) return;
    CKLN89GPSRadio* radio = getRadio();
    if (!radio) return;
    // The cursor goes off even on a page numbered -1, which is not stepped: that test comes
    // afterwards.
    radio->setCursorFlag(0);
    if (pageNumber == -1) return;
    if (*code == R::kButtonRight) NextPage();
    else PreviousPage();
}

void CGPSPage::Update(double) {}
void CGPSPage::ShowAsActive() {}
void CGPSPage::UpdateFields() {}
void CGPSPage::SetWaypoint(const char*, const SPosition*) {}

// A page without sub-pages keeps its number: the wrap would step below the
// first one.
void CGPSPage::NextPage()
{
    // With first page 1 and five sub-pages, 5 steps to 6, which reaches 1 + 5 and wraps to 1.
    if (pageCount >= 1) {
        ++pageNumber;
        if (pageNumber >= firstPageNumber + pageCount) pageNumber = firstPageNumber;
    }
    // Fields and number are brought up to date before the button press, so whatever the radio does
    // in response finds the page on its new sub-page.
    UpdateFields();
    UpdatePageNumberField();
    if (CKLN89GPSRadio* radio = getRadio()) radio->pressButton(R::kButtonPageLeft);
}

void CGPSPage::PreviousPage()
{
    // The reverse wrap: with first page 1 and five sub-pages, 1 steps to 0 and becomes 1 + 5 - 1 =
    // 5.
    if (pageCount >= 1) {
        --pageNumber;
        if (pageNumber < firstPageNumber) pageNumber = firstPageNumber + pageCount - 1;
    }
    UpdateFields();
    UpdatePageNumberField();
    if (CKLN89GPSRadio* radio = getRadio()) radio->pressButton(R::kButtonPageLeft);
}

void CGPSPage::ReturnToPreviousPage()
{
    CKLN89GPSRadio* radio = getRadio();
    if (!radio) {
        GPS_REPORT("gps != NULL");
        return;
    }
    for (const SReturnButton& entry : kReturnButtons) {
        if (entry.pageType == returnPageType) {
            radio->pressButton(entry.code);
            return;
        }
    }
}

void CGPSPage::Draw()
{
    CDrawSurface::setColor(0, 0, 0);
    fillSurface();
    // The course goes from the radio to the field at each draw, and from the field to the radio on
    // a click in OnMouseEvent.
    if (hasRadio()) obsCourseField.SetValue(getRadio()->getObsCourse());
}

int CGPSPage::OnMouseEvent(SComponentEvent& event)
{
    CKLN89GPSRadio* radio = getRadio();
    if (!radio) {
        GPS_REPORT("gps != NULL");
        return 0;
    }
    if (event.target == &pageNumberField) {
        // A double click or another kind of event on the number is left unhandled, so one click
        // moves one sub-page.
        if (!(event.kind & kMouseClick) || event.count != 1) return 0;
        if (event.buttons & kLeftMouseButton) PreviousPage();
        else if (event.buttons & kRightMouseButton) NextPage();
        return 1;
    }
    if (event.target == &obsCourseField && radio->getNavigationMode() != R::kNoNavigation) {
        const int32_t course = obsCourseField.GetIntValue();
        radio->setObsCourse(course);
        // The leg runs along the course into the to-waypoint, so it starts
        // on the reciprocal.
        const double heading = (course + 180.0) * std::numbers::pi / 180.0;
        // Course 90 gives heading 270 degrees, or 3 pi / 2, and a from-point 7 x 6076 = 42532 feet
        // from the to-waypoint.
        SPosition from;
        from.SetFromPolar(radio->getActiveTo().position, SPolarVector(kObsFromDistance, 0.0, heading));
        radio->setActiveFromWaypoint("", &from, 0.0, R::kOtherNavaid);
        radio->rebuildWaypointSegment();
        return 1;
    }
    return 0;
}

void CGPSPage::SetInitials(const char* text)
{
    if (!text) {
        GPS_REPORT("initials != NULL");
        return;
    }
    initials = text;
}

// ---------------------------------------------------------------- the frame

int32_t CGPSPage::dotStep() const
{
    const CKLN89GPSRadio* radio = getRadio();
    // A missing radio counts as full size and gives 2.
    return radio && radio->getFontSize() == 0 ? 1 : 2;
}

void CGPSPage::drawDisplayText(int32_t row, int32_t column, const char* text) const
{
    const CKLN89GPSRadio* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    radio->drawText(target(), row, column, text);
}

void CGPSPage::DrawStatusColumn(const char* name, int32_t number, bool drawActiveIdent)
{
    CKLN89GPSRadio* radio = getRadio();
    if (!radio) return;
    UpdatePageNumberField();
    const bool acquiring = radio->isAcquiring();
    // Row 2 shows the OBS course, else the acquisition box, else "Leg". The last starts in the
    // same cell as the course field, which is therefore hidden.
    if (radio->getObsMode()) {
        obsCourseField.SetVisible(true);
    } else if (acquiring) {
        DrawNoActiveWaypoint();
        pageNumberField.SetVisible(false);
    } else {
        drawDisplayText(2, 3, "Leg");
        obsCourseField.SetVisible(false);
    }
    radio->setDisplayColor();
    if (radio->getNavigationMode() == R::kNoNavigation) {
        char dashed[32];
        std::snprintf(dashed, sizeof dashed, "--.-%s", radio->getDistanceUnitsText());
        radio->drawText(target(), 0, 0, dashed);
        if (drawActiveIdent) radio->drawText(target(), 1, 0, "------");
    } else if (radio->getActiveToWaypointType() != R::WAYPOINT_TYPE_NONE) {
        const std::string distance = FormatDistance(radio->presentPosition(), radio->getActiveTo().position);
        {
            AlternateDigits digits;
            radio->drawText(target(), 0, 0, distance.c_str());
        }
        if (drawActiveIdent) radio->drawText(target(), 1, 0, radio->getActiveTo().ident.c_str());
    }
    // While acquiring, rows 2 and 3 may hold the acquisition box, so neither the name nor the
    // cursor label is written over it.
    if (!name || acquiring) return;
    if (radio->getCursorFlag()) {
        // "*CRSR*" fills columns 0 to 5 and the number field starts at column 3, so the number has
        // to go.
        pageNumberField.SetVisible(false);
        if (cursorLabelEnabled) radio->drawText(target(), 3, 0, "*CRSR*");
        return;
    }
    radio->drawText(target(), 3, 0, name);
    // A page drawn without a number keeps no number of an earlier draw.
    pageNumberField.SetVisible(number >= 0);
}

void CGPSPage::DrawSeparator() const
{
    const CKLN89GPSRadio* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    const int32_t step = dotStep();
    // Half a cell into column 6, between the status column and the content: cells 10 pixels wide
    // give x = 65.
    const int32_t x = 6 * radio->getCellWidth() + radio->getCellWidth() / 2;
    const int32_t dots = radio->getDisplayHeight() - 3 * step - 1;
    for (int32_t i = 1; i <= dots; ++i) target().drawPixel(x, i * step);
}

void CGPSPage::DrawGroupIndicator(int32_t group) const
{
    const CKLN89GPSRadio* radio = getRadio();
    if (!radio || group < 0 || group >= kGroupCount) return;
    radio->setDisplayColor();
    const int32_t step = dotStep();
    // The second column holds the half-size starts. At full size group 0 has dots at x = 13, 15
    // ... 27, ending short of group 1 at 41.
    const int32_t x = kGroupStartX[group][step == 2 ? 0 : 1];
    const int32_t y = radio->getDisplayHeight() - 2 * step;
    for (int32_t i = 0; i < kGroupDots; ++i) {
        target().drawPixel(x + i * step, y);
        target().drawPixel(x + i * step, y + step);
    }
}

void CGPSPage::drawMessageBox(int32_t column2, const char* row2, int32_t column3, const char* row3) const
{
    const CKLN89GPSRadio* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    const int32_t step = dotStep();
    const int32_t right = 6 * radio->getCellWidth();
    const int32_t top = 2 * radio->getCellHeight() + 1;
    const int32_t bottom = top + 2 * radio->getCellHeight();
    for (int32_t y = top; y < bottom; y += step) {
        for (int32_t x = 1; x <= right; x += step) target().drawPixel(x, y);
    }
    // Black is set after the block is lit, since the texts stand out as dark letters on it.
    CDrawSurface::setColor(0, 0, 0);
    radio->drawText(target(), 2, column2, row2);
    radio->drawText(target(), 3, column3, row3);
}

void CGPSPage::DrawDupIdent() const { drawMessageBox(1, "Dup", 0, "Ident"); }
void CGPSPage::DrawNoActiveWaypoint() const { drawMessageBox(0, "No Act", 1, "Wpt"); }
void CGPSPage::DrawNoNearest() const { drawMessageBox(2, "No", 1, "Nrst"); }
void CGPSPage::DrawNoSuchWaypoint() const { drawMessageBox(0, "NoSuch", 0, "Wpt"); }
