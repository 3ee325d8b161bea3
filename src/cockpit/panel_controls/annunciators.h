#pragma once
// Warning lamps and the switches that go with them. The aircraft's
// announcers answer 'getd' by their group, HARDWARE and UNIT with an int
// that is not 0 while raised.
//   'shan' CSkyhawkAnnunciatorPanel       six lamps and two legends
//   'shts' CSkyhawkAnnunciatorTestSwitch  TEST / BRIGHT / DIM, springing
//                                         back out of TEST
//   'annc' CAnnunciatorLightGauge         one lamp, lit while its unit
//                                         reports and is on
//   'namp' CNavajoAmpsGauge               total, or left or right current
//                                         while a side's button is held
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/click_area.h"

class CMouseCursor;

class CSkyhawkAnnunciatorPanel : public CBitmapGauge {
public:
    static constexpr int32_t kRecords = 9;
    // The hardware number of the panel's announcement requests.
    static constexpr int32_t kHardware = 3;

    CSkyhawkAnnunciatorPanel();
    ~CSkyhawkAnnunciatorPanel() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;

    int32_t GetRecordX(int32_t record) const { return mRecords[record].x; }
    int32_t GetRecordY(int32_t record) const { return mRecords[record].y; }
    EventMessage& GetLampMessage(int32_t record) { return mRecords[record].message; }

private:
    struct SRecord {
        VRKStr name;
        CPackedBitmap bitmap;
        EventMessage message;
        int32_t x = 0, y = 0;
    };
    // Draws the record's bitmap brightened to brightness.
    void DrawRecord(SRecord& record, float brightness);

    SRecord mRecords[kRecords];
};

class CSkyhawkAnnunciatorTestSwitch : public CBitmapGauge {
public:
    static constexpr int32_t kTest = 0;
    static constexpr int32_t kBright = 1;
    static constexpr int32_t kDim = 2;
    static constexpr int32_t kHardware = 2;

    CSkyhawkAnnunciatorTestSwitch();
    ~CSkyhawkAnnunciatorTestSwitch() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetPosition() const { return mPosition; }

private:
    // The three states to their announcers, and the panel's brightness (1.0
    // bright, 0.7 dim) to the gauge's own receiver.
    void SendState();

    EventMessage mTest{ this };
    EventMessage mBright{ this };
    EventMessage mDim{ this };
    VRKStr mSwitchName;
    CPackedBitmapSet mSwitch;
    VRKStr mUpCursorName, mDownCursorName;
    CMouseCursor* mUpCursor = nullptr;
    CMouseCursor* mDownCursor = nullptr;
    VRKStr mUpSound, mDownSound;
    int32_t mPosition = kDim;
};

class CAnnunciatorLightGauge : public CFrameSetGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    // The brightness is only kept: the lamp takes it, or the ambient light,
    // as it draws.
    void SetBrightness(float brightness) override { CGauge::SetBrightness(brightness); }
    void DrawNeedles() override;

private:
    int32_t mLampX = 0, mLampY = 0;
};

class CNavajoAmpsGauge : public CNeedleGauge {
public:
    CNavajoAmpsGauge();
    ~CNavajoAmpsGauge() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    int MouseOver(int32_t x, int32_t y) override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    void RequestNeedleValue() override;

    EventMessage& GetLeftSwitch() { return mLeftSwitch; }
    EventMessage& GetRightSwitch() { return mRightSwitch; }

private:
    // A set of a switch message that has a receiver.
    static void SetSwitch(EventMessage& message, int32_t state);

    CClickArea mLeft{ STag('left') };
    CClickArea mRight{ STag('righ') };
    CClickArea* mPressed = nullptr;
    EventMessage mTotal{ this };
    EventMessage mLeftCurrent{ this };
    EventMessage mLeftSwitch{ this };
    EventMessage mRightCurrent{ this };
    EventMessage mRightSwitch{ this };
};
