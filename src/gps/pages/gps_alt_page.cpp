/*
 * Draws two small pages of the receiver and handles their buttons. Both build on CGPSPage:
 * SetRadio attaches the base and then names the page, HandleButton lets the base step the
 * sub-pages before the page looks at the code, and Draw blackens the screen, writes the content
 * and ends with the separator and the status column. The first page reads the altimeter setting
 * afresh at each draw, while the second prints what SetCentre stored.
 */
#include "gps/pages/gps_alt_page.h"

#include <cmath>
#include <cstdio>

#include "gps/radio/kln89_radio.h"
#include "sim/air.h"
#include "sim/vehicle/vehicle.h"

namespace {

using R = CKLN89GPSRadio;

// Hundredths of the setting, truncated: a setting of exact hundredths
// (29.93) lies a hair below them in binary, and this much keeps it whole.
constexpr double kHundredthsTolerance = 1e-4;

// The centre page's own label.
constexpr const char* kCentreLabel = "MAP CENTRE";

} // namespace

// ---------------------------------------------------------------- ALT

CGPSPageALT::CGPSPageALT()
{
    setSubPages(1, 1);
    groupIndicator = kNoGroup;
}

int32_t CGPSPageALT::GetPageType() const { return R::kPageALT; }

void CGPSPageALT::SetRadio(CKLN89GPSRadio* owner)
{
    // The base sets the name to "XXX", so it has to run before startNumbering puts in "ALT".
    CGPSPage::SetRadio(owner);
    startNumbering("ALT");
    baroField.SetRadio(owner);
    baroField.placeAtCell(0, 14);
    AddChild(&baroField);
}

void CGPSPageALT::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    if (!code) return;
    if (*code == R::kButtonDirectTo) {
        if (R* radio = getRadio()) radio->directToActiveWaypoint();
    } else if (*code == R::kButtonALT) {
        ReturnToPreviousPage();
    }
}

std::string CGPSPageALT::FormatBaro(double setting)
{
    const double whole = std::floor(setting);
    // The digits are cut, not rounded: 29.929 leaves 92.9 and prints 29.92.
    const auto hundredths = static_cast<int32_t>((setting - whole) * 100.0 + kHundredthsTolerance);
    char text[48];
    std::snprintf(text, sizeof text, "BARO: %2d.%02d\"", static_cast<int32_t>(whole), hundredths);
    return text;
}

void CGPSPageALT::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    if (pageNumber == 1) {
        const CVehicle* aircraft = radio->GetOwner();
        // Without an aircraft the standard setting is used, so the line is still drawn; the baro
        // factor then converts either one to the display's unit.
        const double setting = aircraft ? aircraft->GetAltimeterSetting() : air::kStandardAltimeter;
        radio->drawText(*this, 0, 9, FormatBaro(setting * radio->getBaroFactor()).c_str());
        radio->drawText(*this, 2, 9, "MSA   NA");
        radio->drawText(*this, 3, 9, "ESA   NA");
    }
    DrawSeparator();
    // The number -1 makes DrawStatusColumn hide the page number field when it draws the name.
    DrawStatusColumn(initials.c_str(), -1, true);
}

// ---------------------------------------------------------------- CTR

CGPSPageCTR::CGPSPageCTR() { setSubPages(1, 1); }

int32_t CGPSPageCTR::GetPageType() const { return R::kPageCTR; }

void CGPSPageCTR::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    startNumbering("CTR");
    pageNumberField.SetVisible(false);
}

void CGPSPageCTR::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    if (code && *code == R::kButtonDirectTo) {
        if (R* radio = getRadio()) radio->directToActiveWaypoint();
    }
}

void CGPSPageCTR::SetCentre(const SPosition*)
{
    centreLabel = kCentreLabel;
    for (size_t i = 0; i < centreValues.size(); ++i) centreValues[i] = static_cast<double>(i) * 100.0;
}

void CGPSPageCTR::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) return;
    // DrawStatusColumn shows the field again together with the name; where it returns without
    // touching the field, the field stays hidden.
    pageNumberField.SetVisible(false);
    if (pageNumber == 1) {
        radio->setDisplayColor();
        radio->drawText(*this, 0, 7, centreLabel.c_str());
        for (int32_t row = 1; row <= 3; ++row) {
            char text[32];
            // Row 1 takes index 0, so after SetCentre the rows read 0.00, 100.00 and 200.00;
            // before it the array's initial zeros are printed.
            std::snprintf(text, sizeof text, "%6.2f", centreValues[static_cast<size_t>(row - 1)]);
            radio->drawText(*this, row, 13, text);
        }
    }
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), pageNumber, true);
}
