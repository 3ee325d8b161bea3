#pragma once
// CGenericRadioGauge: what the generic radio faces share ('comr', 'navr',
// 'xpdr', 'adf_'): a bitmap gauge with named click areas, a radio found by
// its type tag and unit number ('radi'), digits drawn glyph by glyph in the
// radio colours, highlighted digit groups, a press that remembers its area
// for double clicks, and three keys: a select key that moves the selection,
// "Increase Value" and "Decrease Value", which act only while the gauge holds
// the keyboard focus (the select key of some faces acts always: its first
// press gives the face the focus). The focus ends by itself 5 s (0x50000
// frame-time units) after it was taken or after the last key.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"

class CBitFont;
class CKey;
class CRadio;
class CVehicle;

// A digit colour (red, green, blue).
struct SRadioColour {
    int red, green, blue;
};
inline constexpr SRadioColour kRadioDigitColour{215, 90, 0};
inline constexpr SRadioColour kRadioHighlightColour{255, 127, 52};
inline constexpr SRadioColour kRadioDimColour{180, 64, 0};

class CGenericRadioGauge : public CBitmapGauge {
public:
    // Where a face binds its select key: in the focus key manager, or in the
    // always active one, where a press while the face lacks the focus gives
    // it the focus and does nothing else.
    enum class ESelectKey { kWithFocus, kAlways };

    // Highlight values of a digit or group.
    static constexpr uint8_t kNotHighlighted = 0;
    static constexpr uint8_t kHovered = 1;   // lasts one drawn frame
    static constexpr uint8_t kSelected = 2;  // chosen for key tuning
    static constexpr int32_t kFocusTime = 0x50000;
    // Flag bit 0: standby digits drawn dimmed ('sdim').
    static constexpr int32_t kDimStandby = 1;

    ~CGenericRadioGauge() override;

    // 'radi' type tag and unit number, 'ft13', 'sdim' where the face dims
    // its standby digits, and the areas by their tags.
    int ReadTag(STag tag, CStream& stream) override;
    // The working areas move with the gauge.
    int EndRead() override;
    void CollectArtFiles(StringList& files) override;
    // The first selection, the countdown started.
    void TakeFocus() override;
    void ReleaseFocus() override;

    // Two presses of one area within the mouse's double-click time.
    virtual void OnDoubleClick(CClickArea*) { }
    // Runs OnDoubleClick when the area was pressed last and the situation
    // clock has moved on by at most the double-click time; then notes the
    // area and the clock.
    virtual void NotePress(CClickArea* area);
    // The keys: each clears its key (a held key acts once) and restarts the
    // focus countdown, then acts on the selection; without a radio only the
    // selection moves.
    virtual void IncreaseSelected();
    virtual void DecreaseSelected();
    virtual void SelectNextGroup();

    // Digit faces: digit 1 to n takes the value; every other digit is
    // cleared, and a hover never takes a digit's own selection away.
    virtual void SetDigitHighlight(int digit, uint8_t value);

    CClickArea* GetArea(STag id) const;
    CRadio* GetRadio() const { return mRadio; }
    STag GetRadioType() const { return mRadioType; }
    int32_t GetUnitNumber() const { return mUnitNumber; }
    uint8_t GetHighlight(int index) const;
    int GetHighlightCount() const { return static_cast<int>(mHighlights.size()); }
    int32_t GetFocusCountdown() const { return mFocusCountdown; }
    int32_t GetRepeatCounter() const { return mRepeat; }
    CClickArea* GetPressedArea() const { return mPressed; }
    int32_t GetFaceFlags() const { return mFaceFlags; }
    // The digit font in use (null before the fonts are loaded).
    CBitFont* GetFont() const { return mFont ? *mFont : nullptr; }

protected:
    // The areas in the gauge's order (press, hover and help test them in
    // the order each class gives); the first `moved` of them move with the
    // gauge, the rest are used for their corners only. The select key is
    // the key command that moves the selection; `dimmable` faces read
    // 'sdim'.
    CGenericRadioGauge(std::initializer_list<uint32_t> areas, size_t moved, int highlights, uint32_t selectKey,
        bool dimmable, ESelectKey selectPlace = ESelectKey::kWithFocus);

    // The radio is there and powered.
    bool IsRadioOn() const;

    // The owner's radio of the type tag and unit number (null without).
    CRadio* LookUpRadio() const;
    // The focus countdown of a drawn frame: at 0 or below the highlights
    // clear and the focus goes.
    void CountDownFocus();
    // What every key does first: its pressed state cleared in the focus
    // key manager and the countdown restarted.
    void BeginKey(uint32_t command);
    // The steps of the selection, direction +1 or -1; with a radio only.
    virtual void StepSelected(int direction) = 0;
    // The selection one on (SelectNextGroup's move).
    virtual void MoveSelection() = 0;
    // Highlights that were hovered drop back to none.
    void EndHover();
    void ClearHighlights();
    // Digit faces with a row of active and a row of standby digits, perRow
    // each: the selection moves along the active row, on into the standby
    // row when it is drawn (its first area has a rectangle), and back.
    void MoveDigitSelection(int perRow, const CClickArea& standbyFirst);
    // The first selected digit of each row, in [0, perRow) then [perRow,
    // 2 perRow); -1 for a row without one.
    void SelectedDigits(int perRow, int& active, int& standby) const;
    // The index of the first selected highlight in [first, last), -1 when
    // none.
    int SelectedIn(int first, int last) const;
    // The area's cursor on behalf of the gauge.
    int ShowAreaCursor(const CClickArea& area) { return area.SetMouseCursor(this); }
    // The help text of the first of the areas that holds the point; 0 when
    // none does.
    int ShowAreaHelp(std::span<const uint32_t> areas, int32_t x, int32_t y);
    // One glyph at (x, y) in the colour; returns its advance.
    int DrawGlyph(char code, int32_t x, int32_t y, const SRadioColour& colour);
    static bool IsEmptyRect(const CClickArea& area)
    {
        return area.Left() == area.Right() || area.Top() == area.Bottom();
    }
    // Digit faces' hover: the first digit area (digit k of the list is
    // digit k + 1) that holds the point is hovered, else the first button
    // area; its cursor is shown. False when the point lies in none.
    bool HoverDigitOrButton(std::span<const uint32_t> digits, std::span<const uint32_t> buttons, int32_t x,
        int32_t y, int& answer);
    void SetAreasBrightness(std::span<const uint32_t> areas, float brightness);
    // The first of the areas (in the given order) that holds the point.
    CClickArea* FindArea(std::span<const uint32_t> order, int32_t x, int32_t y) const;

    STag mRadioType;
    int32_t mUnitNumber = 0;
    CRadio* mRadio = nullptr;  // not owned
    CClickAreaList mAreas;
    size_t mMovedAreas = 0;
    CClickArea* mPressed = nullptr;
    int32_t mRepeat = 0;
    CClickArea* mLastPressed = nullptr;
    int32_t mLastPressTime = 0;
    std::vector<uint8_t> mHighlights;
    int32_t mFaceFlags = 0;
    CBitFont* const* mFont;
    int32_t mFocusCountdown = 0;

private:
    int KeySelect(CKey*, int32_t);
    int KeyIncrease(CKey*, int32_t);
    int KeyDecrease(CKey*, int32_t);

    uint32_t mSelectKey;
    bool mDimmable;
    ESelectKey mSelectPlace;
};

// The vehicle that owns a gauge, or null.
CVehicle* gaugeVehicle(CEventHandler* owner);
