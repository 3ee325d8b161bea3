#pragma once
// CInfoWindow: the base of the airport and navaid information windows, pages
// of directory text about a place. A page is laid out once, at
// construction, as lines of pieces at window-relative places; Draw writes
// that layout and the click areas are its frequency pieces, so an area
// always lies over the frequency it tunes and the window holds every line.
// Frequencies the user's aircraft can tune are blue and underlined: a left
// click tunes the first radio of the kind, a right click alone the second.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "render/images/packed_bitmap.h"
#include "shell/windows/floating_window.h"
#include "sim/windows/click_area.h"

class CInfoWindow : public CFloatingWindow {
public:
    static constexpr int32_t kMinimumWidth = 230;
    static constexpr int32_t kTextX = 48;
    static constexpr int32_t kIconX = 8;

    // One piece of a line: plain text, or a frequency (MHz) with its area.
    struct SPiece {
        std::string text;
        int32_t x = 0;
        int32_t width = 0;
        const double* frequency = nullptr;
    };
    struct SLine {
        int32_t y = 0;
        bool bold = false;
        const CPackedBitmap* icon = nullptr;
        std::vector<SPiece> pieces;
    };

    explicit CInfoWindow(STag tag);
    ~CInfoWindow() override;

    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    void DrawWindow() override;

    const std::vector<SLine>& GetLines() const { return mLines; }
    const CClickAreaList& GetClickAreas() const { return mClickAreas; }
    // The page's lines as plain text, one a line.
    std::string GetPageText() const;
    // The radio unit a click's buttons tune: 1 for the left button (also with
    // the right one), 2 for the right one alone, else 0.
    static int32_t UnitOfButtons(int32_t buttons);
    // The user's radio of a kind (1 communication, 2 navigation, 64 direction
    // finding) and unit, null without one.
    static void* UserRadio(int32_t kind, int32_t unit);
    // Whether a radio (null: there is none) takes a frequency.
    static bool RadioAccepts(void* radio, double frequency);

protected:
    // The background colour of the page at 16 bits and more.
    virtual void PageColour(int& red, int& green, int& blue) const = 0;
    // A frequency was clicked with the buttons for a unit.
    virtual void Tune(const CClickArea& area, double frequency, int32_t unit) = 0;
    // Tunes the user's airplane's radio of the kind and unit when it takes
    // the frequency; false when it did not.
    static bool TuneRadio(int32_t kind, int32_t unit, double frequency);

    // ---- building the page, line by line from the top
    // Starts a line at the pen (with the icon drawn at its top).
    SLine& NewLine(const CPackedBitmap* icon = nullptr, bool bold = false);
    void AddText(SLine& line, const std::string& text);
    // A frequency kept by the window, drawn as the radios read its channel
    // (radioChannelText) and made a click area.
    void AddFrequency(SLine& line, double frequency, STag tag);
    void BlankLine() { mPenY += LineHeight(); }
    // Width and height to hold every line (and an icon below the last one),
    // at least kMinimumWidth wide.
    void FitToPage(int32_t extraBottom);
    static int32_t LineHeight();
    // A label with one whole number, its format through the message look-up.
    static std::string FormatNumber(const char* format, int32_t value);
    static int32_t TextWidth(const std::string& text, bool bold);

    int32_t mPenY = 0;
    int32_t mWidestLine = 0;
    std::vector<SLine> mLines;
    CClickAreaList mClickAreas;
    // The frequencies the areas point at (a deque keeps them in place).
    std::deque<double> mFrequencies;
};
