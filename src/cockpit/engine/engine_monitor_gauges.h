#pragma once
// The panel face of a single-engine airplane's electronic engine monitor:
// 'pmem' shows the monitor's four readouts and its normal and alarm lamps
// and carries its sixteen buttons, and can put the outside air temperature
// of the clock into its fourth readout; 'mcht' moves a pointer under the bar
// of the cylinder the monitor has selected; 'mchb' steps that cylinder.
// Each finds its monitor as the unit that answers its own data request.
#include <array>
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "foundation/objects/event_message.h"
#include "render/images/packed_bitmap.h"

class CDigitalClockOATSystem;
class CEngineMonitor;

class CMalibuEngineMonitorGauge : public CGauge {
public:
    static constexpr int kAreaCount = 16;
    static constexpr int kParameterCount = 10;
    static constexpr int kReadoutCount = 4;
    // Display flags.
    static constexpr int32_t kTemperatureDisplay = 1;
    static constexpr int32_t kBlankDisplay = 2;
    // The readout colour.
    static constexpr int kRed = 215, kGreen = 90, kBlue = 0;

    struct SPoint {
        int32_t x, y;
    };

    CMalibuEngineMonitorGauge();
    ~CMalibuEngineMonitorGauge() override;

    // The lamp pictures, then the areas moved to the gauge.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The monitor from the gauge's request, the clock from 'oatM'.
    void RequestData() override;
    // The base's files and the three lamp pictures.
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CEngineMonitor* GetMonitor() const { return mMonitor; }
    CDigitalClockOATSystem* GetTemperatureSource() const { return mTemperatureSource; }
    int32_t GetDisplayFlags() const { return mDisplayFlags; }
    const CClickArea& GetArea(int index) const { return mAreas[static_cast<size_t>(index)]; }
    // Parameter 1 to 10.
    SPoint GetNormalLampPosition(int parameter) const { return mLamps[static_cast<size_t>(2 * (parameter - 1))]; }
    SPoint GetAlarmLampPosition(int parameter) const { return mLamps[static_cast<size_t>(2 * (parameter - 1) + 1)]; }
    // Readout 1 to 4.
    SPoint GetReadoutPosition(int readout) const;
    const EventMessage& GetTemperatureRequest() const { return mTemperatureRequest; }

private:
    void DrawReadouts(int32_t x, int32_t y);
    void DrawLamps(int32_t x, int32_t y);
    // The first six areas change the display only; the rest select a
    // parameter as well.
    void PressDisplayButtons(int32_t x, int32_t y);
    void PressParameterButton(int32_t x, int32_t y);

    CEngineMonitor* mMonitor = nullptr;                     // not owned
    CDigitalClockOATSystem* mTemperatureSource = nullptr;   // not owned
    std::array<CClickArea, kAreaCount> mAreas;
    // Normal lamp then alarm lamp of each parameter, pixels from the
    // gauge's top-left.
    std::array<SPoint, 2 * kParameterCount> mLamps;
    std::array<int32_t, kReadoutCount> mReadoutX;
    std::array<int32_t, kReadoutCount> mReadoutY;
    // The third lamp's art is only listed with the gauge's art; no lamp of
    // this display shows it.
    VRKStr mAlarmLampName, mNormalLampName, mThirdLampName;
    CPackedBitmap mAlarmLamp, mNormalLamp;
    EventMessage mTemperatureRequest;
    int32_t mDisplayFlags = 0;
};

// The pointer under the selected cylinder's bar: 'bmap' is the pointer and
// no background is drawn.
class CMalibuCHTIndicatorGauge : public CBitmapGauge {
public:
    static constexpr int kCylinders = 6;

    CMalibuCHTIndicatorGauge() = default;
    ~CMalibuCHTIndicatorGauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void DrawBackground() override { }
    void DrawNeedles() override;

    CEngineMonitor* GetMonitor() const { return mMonitor; }
    // Cylinder 1 to 6.
    int32_t GetXOffset(int cylinder) const { return mXOffsets[static_cast<size_t>(cylinder - 1)]; }
    int32_t GetYOffset() const { return mYOffset; }

private:
    CEngineMonitor* mMonitor = nullptr;  // not owned
    std::array<int32_t, kCylinders> mXOffsets{};
    int32_t mYOffset = 0;
};

// A press anywhere steps the monitor's cylinder (6 wraps to 1).
class CMalibuCHTButtonGauge : public CBitmapGauge {
public:
    CMalibuCHTButtonGauge() = default;
    ~CMalibuCHTButtonGauge() override;

    void RequestData() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CEngineMonitor* GetMonitor() const { return mMonitor; }

private:
    CEngineMonitor* mMonitor = nullptr;  // not owned
};
