#pragma once
// The Collins radio heads on a cockpit panel.
//
// CCollinsRTUGauge ('gage' 'crtu'): the face of the radio tuning unit, a
// five-line text display in the digital font with five line keys. The
// page, the selected line and the brightness are the unit's (CCollinsRTU,
// found by the 'rtu_' request); the face drives the aircraft's two comm,
// nav, transponder, ADF and DME units directly and keeps one of each kind
// as the own side's ('side', swapped by '1/2_'). Digit groups are tuned by
// holding a button over them: right up, otherwise down, at the first poll
// and then every 0x5000 frame-time units; the repeat timer is never reset.
//
// CCollinsHFRadioGauge ('gage' 'khfr'): the control head of the HF radio:
// channel, MHz and kHz digits laid out from the font at EndRead, the TX and
// dash indicators, volume and mode knobs and the mode buttons. Held knobs
// and digits step at the first poll and then every 0x4000 units.
//
// Area rectangles are relative to the gauge; a point is tested in panel
// coordinates (the areas' offset is the gauge's position).
#include <array>
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "foundation/objects/event_message.h"
#include "render/images/packed_bitmap.h"

class CAutoDirectionFinder;
class CBitFont;
class CCollinsRTU;
class CCommRadio;
class CDMEPanel;
class CHFCommRadio;
class CNavRadio;
class CTransponder;
struct SRadioColour;

class CCollinsRTUGauge : public CBitmapGauge {
public:
    static constexpr int32_t kRepeatPeriod = 0x5000;
    static constexpr int kMainAreaCount = 33;
    static constexpr int kPageCount = 4;

    CCollinsRTUGauge();
    ~CCollinsRTUGauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    // The main areas move with the gauge, the pages copy theirs, the two
    // pictures load.
    int EndRead() override;
    // The eight radios of the owner vehicle, then the own set by the side.
    void Update() override;
    // The unit, the cross-side unit and the two DME units by their requests.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t, int32_t, int32_t) override { return 0; }

    // Line key 1 to 5 of the unit's current page.
    void PressLineKey(int key);

    // A main-page area by its id (null for another id).
    CClickArea* GetArea(STag id) const;
    // A digit area of page 1 to 4 by its id, null when the page has none.
    CClickArea* GetPageArea(int page, STag id) const;
    CCollinsRTU* GetUnit() const { return mUnit; }
    CCommRadio* GetOwnComm() const { return mOwnComm; }
    CNavRadio* GetOwnNav() const { return mOwnNav; }
    CTransponder* GetOwnTransponder() const { return mOwnTransponder; }
    CAutoDirectionFinder* GetOwnADF() const { return mOwnADF; }
    CDMEPanel* GetOwnDME() const { return mOwnDME; }
    int32_t GetSide() const { return mSide; }
    int32_t GetRepeatTimer() const { return mTimer; }
    CClickArea* GetPressedArea() const { return mPressed; }
    bool HasDMEHoldPicture() const { return !mDMEHold.bitmap.isEmpty(); }

private:
    struct SPicture {
        VRKStr name;
        int32_t x = 0, y = 0;
        CPackedBitmap bitmap;
    };
    // Unit 1's set for side 1, unit 2's otherwise.
    void ChooseOwnSet();
    // The digit areas of the unit's mode (none for a mode outside 0 to 4),
    // in press order.
    int PageAreas(int32_t mode, CClickArea** out) const;
    void SwitchTransponderMode();
    void StepArea(STag id, bool up);
    void ReadPicture(CStream& stream, SPicture& picture);

    // Text drawing.
    void SetColour(bool highlight) const;
    int DrawCharacter(char code, int32_t x, int32_t y) const;
    void DrawLeft(int line, const char* text) const;
    void DrawRight(int line, const char* text, int32_t inset = 0) const;
    // Each character of the text by the flag of its group's area (none:
    // normal colour).
    void DrawGroups(int line, const char* text, CClickArea* const* areas, int count) const;
    void DrawStar(int line) const;
    void DrawMainPage();
    void DrawCommPage();
    void DrawNavPage();
    void DrawADFPage();
    void DrawTransponderPage();
    const char* NavLabel() const;

    std::array<CClickArea, kMainAreaCount> mAreas;
    std::array<std::array<CClickArea, 5>, kPageCount> mPages;
    std::array<int, kPageCount> mPageSizes{};
    EventMessage mUnitRequest;
    EventMessage mCrossRequest;
    EventMessage mDME1Request;
    EventMessage mDME2Request;
    CCollinsRTU* mUnit = nullptr;       // not owned
    CCollinsRTU* mCrossUnit = nullptr;  // not owned
    CCommRadio* mComm[2] = {};
    CNavRadio* mNav[2] = {};
    CTransponder* mTransponder[2] = {};
    CAutoDirectionFinder* mADF[2] = {};
    CDMEPanel* mDME[2] = {};
    CCommRadio* mOwnComm = nullptr;
    CNavRadio* mOwnNav = nullptr;
    CTransponder* mOwnTransponder = nullptr;
    CAutoDirectionFinder* mOwnADF = nullptr;
    CDMEPanel* mOwnDME = nullptr;
    int32_t mSide = 1;
    int32_t mNormal[3] = {180, 0, 0};
    int32_t mHighlight[3] = {255, 0, 0};
    SPicture mDMEHold;
    SPicture mReply;
    CClickArea* mPressed = nullptr;
    int32_t mTimer = 0;
};

class CCollinsHFRadioGauge : public CBitmapGauge {
public:
    static constexpr int32_t kRepeatPeriod = 0x4000;
    static constexpr int kAreaCount = 12;
    static constexpr int kDigitCount = 6;

    CCollinsHFRadioGauge();
    ~CCollinsHFRadioGauge() override;

    // The 12 areas and 'ft13'.
    int ReadTag(STag tag, CStream& stream) override;
    // The areas move with the gauge and the digit areas are laid out.
    int EndRead() override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    CClickArea* GetArea(STag id) const;
    // Digit 0 to 5: 'mhz1', 'mhz2', 'khz1' ... 'khz4'.
    const CClickArea& GetDigit(int index) const { return mDigits[static_cast<size_t>(index)]; }
    CHFCommRadio* GetRadio() const { return mRadio; }
    void SetRadio(CHFCommRadio* radio) { mRadio = radio; }
    CBitFont* GetFont() const { return mFont ? *mFont : nullptr; }
    int32_t GetRepeatTimer() const { return mTimer; }

private:
    void SetColour(bool highlight) const;
    void DrawFrequency(double kilohertz, int32_t ox, int32_t oy);
    void DrawKnobs(int32_t ox, int32_t oy);

    std::array<CClickArea, kAreaCount> mAreas;
    std::array<CClickArea, kDigitCount> mDigits;
    std::array<int32_t, kDigitCount> mDigitHover{};
    int32_t mChannelHover = 0;
    CHFCommRadio* mRadio = nullptr;  // not owned
    CClickArea* mPressed = nullptr;
    int32_t mTimer = 0;
    CBitFont* const* mFont;
};

// The two heads' creators ('gage' 'crtu' and 'khfr').
void installCollinsRadioHeads();
