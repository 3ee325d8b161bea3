/*
 * Runs the receiver's start-up as a chain of pages: animation, self-test, initialization, database
 * and fuel on board. A page hands over by pressing the radio button that stands for the next one.
 * The first two do this when the radio's page timer runs out or on ENT, the others on ENT alone.
 * The last page sets the radio's NAV state and presses the airport button, which ends the chain.
 * Apart from ENT, the pages' button handlers ignore what they are given.
 */
#include "gps/pages/gps_startup_pages.h"

#include <cmath>
#include <cstdio>

#include "foundation/time/vrk_time.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/airports/airport.h"
#include "sim/situation.h"

namespace {

using R = CKLN89GPSRadio;

// The simulation's clock; a zero time without a situation.
CVRKTime simulationTime()
{
    CVRKTime time;
    if (gSituation) gSituation->GetTimeOfDay(time);
    return time;
}

// The letters of the power-on animation: from the time given on, each
// stage's strings stand at column 8 of rows 1 to 3 (a space leaves its cell
// alone, so the stages add up).
struct SLetterStage {
    // A stage shows once the timer has passed this time. The table must stay in rising order,
    // because Animate stops at the first stage not yet due.
    float after;
    const char* rows[3];
};
constexpr SLetterStage kLetterStages[] = {
    { 1.00F, { "   D", "   L", nullptr } },
    { 1.25F, { "  N I", "  K N", "    G" } },
    { 1.50F, { " E   X", "      ", "     P" } },
    { 1.75F, { "B     /", "      8", "      S" } },
    { 2.00F, { "       K", "       9", nullptr } },
    { 2.25F, { "        I", nullptr, nullptr } },
    { 2.50F, { "         N", nullptr, nullptr } },
    { 2.75F, { "          G", nullptr, nullptr } },
};
// The column of a string's first character: the D at index 3 of the first stage lands at column
// 11, the middle of the animation.
constexpr int32_t kLetterColumn = 8;
// From this time on the letters and the emblem show.
constexpr float kLettersFrom = 0.75F;
// The emblem's parts come in at these times, the last complete.
constexpr float kEmblemStages[] = { 2.00F, 2.25F, 2.50F, 2.75F };
constexpr float kBarStepTime = 0.25F;

// The self-test's fixed results.
constexpr double kTestDistanceNm = 34.5;
constexpr float kTestDeviation = 0.5F;

void drawSkippingSpaces(const CGPSPage& page, const R& radio, int32_t row, const char* text)
{
    for (int32_t i = 0; text[i]; ++i) {
        // The cast keeps character codes above 127 from reaching drawChar as negative numbers.
        if (text[i] != ' ') radio.drawChar(page, row, kLetterColumn + i, static_cast<unsigned char>(text[i]));
    }
}

} // namespace

// While the radio's cursor flag is off the prompt stands still without an underline. With the flag
// on the text blinks and the underline stays. Without a radio nothing is drawn.
void drawOkPrompt(const CGPSPage& page, int32_t row, int32_t column, int32_t underline)
{
    const R* radio = page.getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    if (!radio->getCursorFlag()) {
        radio->drawText(page, row, column, "Ok?");
        return;
    }
    if (R::isBlinkOn()) radio->drawText(page, row, column, "Ok?");
    page.DrawUnderline(row, column, underline);
}

// ---------------------------------------------------------------- power-on

int32_t CGPSPagePowerOn::GetPageType() const { return R::kPagePowerOn; }

// Fills one character column with seven dots across, one step apart, from the top down to two
// steps above the display's bottom. With a step of 2 and a height of 100, y runs from 0 to 94. The
// step must be above zero or the inner loop would not end. The caller must have made sure there is
// a radio.
void CGPSPagePowerOn::drawBar(int32_t column) const
{
    const R* radio = getRadio();
    const int32_t step = dotStep();
    const int32_t bottom = radio->getDisplayHeight() - 2 * step;
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t x = column * radio->getCellWidth() + i * step;
        for (int32_t y = 0; y < bottom; y += step) drawPixel(x, y);
    }
}

// Draws the frame for the page timer's present value and returns true once the animation is over.
// One bar grows to three and then splits into two groups that move apart, uncovering the letters.
// The finished flag holds the result until Draw or HandleButton clears it.
bool CGPSPagePowerOn::Animate()
{
    if (finished) return true;
    R* radio = gpsRadioOwner;
    if (!radio) {
        GPS_REPORT("gpsRadioOwner != NULL");
        return false;
    }
    radio->setDisplayColor();
    const float t = radio->getPageTimer();
    if (t < 0.25F) {
        drawBar(11);
        return false;
    }
    if (t < 0.5F) {
        for (const int32_t column : { 10, 11, 12 }) drawBar(column);
        return false;
    }
    if (t >= animationLength) {
        finished = 1;
        // The self-test page measures its stages with this same timer, so it is put back to zero
        // before the change of page.
        radio->setPageTimer(0.0F);
        return true;
    }
    if (t >= kLettersFrom) {
        for (const SLetterStage& stage : kLetterStages) {
            if (t <= stage.after) break;
            // The table's three strings go to display rows 1 to 3; row 0 has no letters.
            for (int32_t row = 0; row < 3; ++row) {
                if (stage.rows[row]) drawSkippingSpaces(*this, *radio, row + 1, stage.rows[row]);
            }
        }
        // Counts down from 4 by one for each time passed, so 2.3 seconds gives 2, and 0 stands for
        // the complete emblem.
        float emblemStage = 4.0F;
        for (const float after : kEmblemStages) {
            if (t > after) emblemStage -= 1.0F;
        }
        DrawEmblem(3 * radio->getCellWidth(), 2 * radio->getCellWidth(), emblemStage);
        // Set again so that the bars take the display colour whatever the emblem was drawn in.
        radio->setDisplayColor();
    }
    // Every quarter second moves both groups one column outwards. At 1.0 s k is 1 and the bars
    // cover 8 to 10 and 12 to 14, opening column 11 for the first letters; at 1.25 s columns 10 to
    // 12 are open for the second stage. Changing the step time means changing the letter times
    // with it.
    const auto k = static_cast<int32_t>((t - kLettersFrom) / kBarStepTime);
    for (const int32_t column : { 9 - k, 10 - k, 11 - k, 11 + k, 12 + k, 13 + k }) drawBar(column);
    return false;
}

void CGPSPagePowerOn::Draw()
{
    CGPSPage::Draw();
    if (!Animate()) return;
    // Cleared at once, so the animation can run again the next time this page is shown.
    finished = 0;
    if (R* radio = getRadio()) radio->pressButton(R::kButtonSelfTest);
}

void CGPSPagePowerOn::HandleButton(int32_t* code)
{
    // ENT cuts the animation short and leads to the same page as letting it finish.
    if (!code || *code != R::kButtonENT) return;
    finished = 0;
    if (R* radio = getRadio()) radio->pressButton(R::kButtonSelfTest);
}

// ---------------------------------------------------------------- self-test

int32_t CGPSPageSelfTest::GetPageType() const { return R::kPageSelfTest; }

void CGPSPageSelfTest::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    const float t = radio->getPageTimer();
    // The timer splits the page in three: the title up to titleTime, the results for resultsTime
    // after it, then the move to initialization.
    if (t < titleTime) {
        radio->drawText(*this, 0, 0, "KLN 89    GPS    ORS 02");
        if (R::isBlinkOn()) radio->drawText(*this, 1, 1, "Self-Test in Progress");
        radio->drawText(*this, 2, 2, "Copyright 2026");
        radio->drawText(*this, 3, 4, "zavedit team");
        return;
    }
    if (t < titleTime + resultsTime) {
        DrawDeviationBar(0, 11, kTestDeviation);
        radio->setDisplayColor();
        // The fixed distance goes from nautical miles to feet and then, by the radio's factor, to
        // the unit in use. In nautical miles it comes back as 34.5.
        const double distance = radio->getDistanceFactor() * R::kFeetPerNauticalMile * kTestDistanceNm;
        char text[32];
        std::snprintf(text, sizeof text, "%2.1f%s", distance, radio->getDistanceUnitsText());
        radio->drawText(*this, 0, 0, text);
        // These results are fixed texts; of the figures on this page only the distance follows the
        // unit settings.
        radio->drawText(*this, 1, 0, "Baro:30.12^  Alt 1560ft");
        radio->drawText(*this, 2, 0, "RMI 130^     OBS 210^");
        radio->drawText(*this, 3, 0, "ANNUN ON     Pass");
        drawOkPrompt(*this, 3, 19, 3);
        return;
    }
    radio->pressButton(R::kButtonInitialization);
}

void CGPSPageSelfTest::HandleButton(int32_t* code)
{
    if (!code || *code != R::kButtonENT) return;
    R* radio = getRadio();
    // ENT works during the title as well as the results. Past that limit Draw presses the same
    // button itself, so ENT is left alone.
    if (radio && radio->getPageTimer() < titleTime + resultsTime) radio->pressButton(R::kButtonInitialization);
}

// ---------------------------------------------------------------- initialization

CGPSPageInitialization::CGPSPageInitialization() = default;
CGPSPageInitialization::~CGPSPageInitialization() = default;

int32_t CGPSPageInitialization::GetPageType() const { return R::kPageInitialization; }

void CGPSPageInitialization::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    // Must come before the waypoint is read, since the identifier shown is that of the active
    // waypoint this call selects. Dashes stand in when there is none.
    owner->directToNearest();
    waypointIdent = owner->getActiveToWaypointType() != R::WAYPOINT_TYPE_NONE ? owner->getActiveTo().ident : "-----";
    double distance = 0.0;
    // Looked up once here and kept for Draw. The distance the search returns is not used, because
    // Draw measures from the present position each time.
    referenceWaypoint = owner->findNearestAirport(owner->presentPosition(), distance);
}

void CGPSPageInitialization::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    const CVRKTime now = simulationTime();
    radio->drawText(*this, 0, 0, FormatDate(now).c_str());
    radio->drawText(*this, 0, 12, FormatHHMM(now, 0).c_str());
    radio->drawText(*this, 0, 17, "UTC");
    const std::string waypoint = "WPT: " + waypointIdent;
    radio->drawText(*this, 1, 0, waypoint.c_str());
    const SPosition here = radio->presentPosition();
    radio->drawText(*this, 2, 0, FormatLatitude(SplitLatitude(here.latitude)).c_str());
    radio->drawText(*this, 3, 0, FormatLongitude(SplitLongitude(here.longitude.value())).c_str());
    char text[48];
    // Without a reference airport the same places are filled with dashes and a zero distance.
    if (referenceWaypoint) {
        const std::string reference = "Ref " + R::airportIdent(*referenceWaypoint);
        radio->drawText(*this, 1, 13, reference.c_str());
        const SPosition& there = referenceWaypoint->GetPosition();
        // The cast drops the fraction, so a bearing of 87.9 shows as 87.
        std::snprintf(text, sizeof text, "%d^Fr", static_cast<int32_t>(radio->getBearingFrom(there)));
        radio->drawText(*this, 2, 15, text);
        radio->drawText(*this, 3, 15, FormatDistance(here, there).c_str());
    } else {
        radio->drawText(*this, 1, 13, "Ref ----");
        radio->drawText(*this, 2, 15, "---^Fr");
        std::snprintf(text, sizeof text, "0%s", radio->getDistanceUnitsText());
        radio->drawText(*this, 3, 18, text);
    }
    drawOkPrompt(*this, 3, 12, 3);
}

void CGPSPageInitialization::HandleButton(int32_t* code)
{
    if (!code || *code != R::kButtonENT) return;
    if (R* radio = getRadio()) radio->pressButton(R::kButtonDatabase);
}

// ---------------------------------------------------------------- database

int32_t CGPSPageDatabase::GetPageType() const { return R::kPageDatabase; }

void CGPSPageDatabase::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) return;
    radio->setDisplayColor();
    radio->drawText(*this, 0, 0, "WORLD WIDE   Data Base");
    radio->drawText(*this, 1, 5, "Never Expires");
    radio->drawText(*this, 2, 0, "GPS Approaches Disabled");
    if (R::isBlinkOn()) radio->drawText(*this, 3, 6, "Acknowledge?");
    // Twelve cells from column 6, the length of "Acknowledge?"; the underline stays while the text
    // blinks.
    DrawUnderline(3, 6, 12);
}

void CGPSPageDatabase::HandleButton(int32_t* code)
{
    if (!code || *code != R::kButtonENT) return;
    if (R* radio = getRadio()) radio->pressButton(R::kButtonFuelOnBoard);
}

// ---------------------------------------------------------------- fuel on board

int32_t CGPSPageFuelOnBoard::GetPageType() const { return R::kPageFuelOnBoard; }

void CGPSPageFuelOnBoard::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    unitsField.SetRadio(owner);
    // Directly after the four fuel digits, which Draw puts in columns 9 to 12 of the same row.
    unitsField.SetCell(1, 13);
    AddChild(&unitsField);
}

void CGPSPageFuelOnBoard::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) {
        GPS_REPORT("gps != NULL");
        return;
    }
    radio->setDisplayColor();
    radio->drawText(*this, 0, 5, "Total Fuel OB");
    char text[32];
    const double fuel = static_cast<double>(radio->getFuelOnBoard()) * static_cast<double>(radio->getLiquidFactor());
    // Padded with zeros to four digits, with the fraction dropped: 52.9 in the chosen unit shows
    // as 0052.
    std::snprintf(text, sizeof text, "%04d", static_cast<int32_t>(fuel));
    radio->drawText(*this, 1, 9, text);
    radio->drawText(*this, 2, 5, "Full?");
    drawOkPrompt(*this, 3, 15, 2);
}

void CGPSPageFuelOnBoard::HandleButton(int32_t* code)
{
    if (!code || *code != R::kButtonENT) return;
    R* radio = getRadio();
    if (!radio) return;
    // The state changes first, so the airport button is pressed on a radio that has already left
    // start-up.
    radio->setState(R::kStateNAV);
    radio->pressButton(R::kButtonAPT);
}
