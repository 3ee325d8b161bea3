#pragma once
// Small helpers the navigation, flight plan, direct-to, calculator and other
// pages share: printf-style texts, text at a cell of a page, the comparison
// of two places by latitude and longitude, and a state field with fixed
// texts.
#include <cstdint>
#include <string>

#include "foundation/geodesy/position.h"
#include "gps/fields/gps_choice_fields.h"

class CGPSComponentBase;
class CGPSPage;
class CGPSPageField;
class CKLN89GPSRadio;

namespace gps_pages {

std::string formatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The text at a character cell of the page, in the current colour.
void drawCell(const CGPSComponentBase& page, int32_t row, int32_t column, const std::string& text);
void drawCellChar(const CGPSComponentBase& page, int32_t row, int32_t column, int32_t ch);

// Attaches a field to the receiver, gives it its length (0 keeps the
// field's own) and its cell, and, when `add`, makes it a child of the page.
void placeField(CGPSPage& page, CGPSPageField& field, CKLN89GPSRadio* owner, int32_t row, int32_t column,
                int32_t length, bool add = true);

// Latitude and longitude only: a record's altitude is its elevation.
bool samePlace(const SPosition& a, const SPosition& b);

// Hours and minutes of a time span shown on a one-digit hour clock: the
// span from start to now, "0:00" when it runs backwards (the clock moved
// back) and hours capped at `maxHours` (or given as 0:00 beyond it when
// `zeroBeyond`).
struct SClockSpan {
    int32_t hours = 0;
    int32_t minutes = 0;
    bool beyond = false;  // more than maxHours, or a day or more
};
SClockSpan clockSpan(const class CVRKTime& start, const class CVRKTime& now, int32_t maxHours);

} // namespace gps_pages

// A choice field with fixed texts by state ("on"/"off", "Dis"/"Dtk").
class CGPSTextStateField : public CGPSStateField {
public:
    void SetTexts(const char* const* stateTexts, int32_t count)
    {
        texts = stateTexts;
        stateCount = count;
        refreshText();
    }

protected:
    void refreshText() override
    {
        if (texts && state >= 0 && state < stateCount) SetText(texts[state]);
    }

private:
    const char* const* texts = nullptr;
};
