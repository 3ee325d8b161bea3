#pragma once
// The fuel selectors: two tank messages (int 1 selected, 0 not) that a press
// sets together and whose answers choose the frame shown.
//   'shfs' CSkyhawkFuelSelector     left, both, right; addressed to 'ftnk'
//   'njfs' CNavajoFuelSelector      outboard, off, inboard; messages 'obms',
//                                   'ibms' from the panel file
//   'mfss' CMalibuFuelSelectSlider  off, left, right by thirds of its width
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/click_area.h"

// The two selectors' common body: a set of three frames ('swit') drawn over
// the gauge's picture, three buttons and the two tank messages.
class CFuelSelectorGauge : public CBitmapGauge {
public:
    ~CFuelSelectorGauge() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 0; }
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetShown() const { return mShown; }
    EventMessage& GetFirstTank() { return mFirstTank; }
    EventMessage& GetSecondTank() { return mSecondTank; }

protected:
    CFuelSelectorGauge(STag first, STag middle, STag last, int32_t shown);
    // The frame of the two tank states with the frame shown before; -1 for
    // none. Sets the new shown position.
    virtual int32_t NextFrame(bool first, bool second) = 0;
    // The two states a button asks for.
    virtual void ButtonStates(const CClickArea& button, bool& first, bool& second) const = 0;
    // The buttons in the order a press tries them.
    virtual void PressOrder(CClickArea* order[3]) = 0;
    // A set of a message that has a receiver.
    static void Set(EventMessage& message, int32_t state);

    CPackedBitmapSet mSwitch;
    VRKStr mSwitchName;
    CClickArea mButtons[3];
    EventMessage mFirstTank{ this };
    EventMessage mSecondTank{ this };
    int32_t mShown;
};

class CSkyhawkFuelSelector : public CFuelSelectorGauge {
public:
    CSkyhawkFuelSelector();
    int ReadTag(STag tag, CStream& stream) override;

protected:
    int32_t NextFrame(bool left, bool right) override;
    void ButtonStates(const CClickArea& button, bool& left, bool& right) const override;
    void PressOrder(CClickArea* order[3]) override;
};

class CNavajoFuelSelector : public CFuelSelectorGauge {
public:
    CNavajoFuelSelector();
    int ReadTag(STag tag, CStream& stream) override;

protected:
    int32_t NextFrame(bool outboard, bool inboard) override;
    void ButtonStates(const CClickArea& button, bool& outboard, bool& inboard) const override;
    void PressOrder(CClickArea* order[3]) override;
};

class CMalibuFuelSelectSlider : public CGauge {
public:
    CMalibuFuelSelectSlider();
    ~CMalibuFuelSelectSlider() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetPosition() const { return mPosition; }

private:
    // Asks both tanks and takes the position of the selected one.
    void AskTanks();

    VRKStr mSliderName;
    CPackedBitmapSet mSlider;
    EventMessage mLeftTank{ this };
    EventMessage mRightTank{ this };
    int32_t mPosition = 0;
};
