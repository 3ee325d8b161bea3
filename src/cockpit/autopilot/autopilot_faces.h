#pragma once
// The King autopilot mode controllers: the KFC 150 ('kf15'), the KAP 140
// ('ka14') and the KFC 200 ('kf20'). Each is the face of the autopilot panel
// that answers its data request (kept only when it is an autopilot panel):
// its click areas 'ca01'... light from the panel's modes, and each button
// sends the panel a 'setd' with the command in the DATATAG field. A face
// keeps no autopilot state; without a panel it takes no press and sends
// nothing.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "render/images/packed_bitmap.h"

class CAutopilotPanelRole;
class CMarkerPanel;

// The panel's power: a subsystem panel is on while its circuit is; any
// other answers whether it annunciates.
bool isAutopilotPanelOn(CAutopilotPanelRole* panel);

// What the three faces share: their areas, the panel, the pressed area and
// the buttons' commands.
class CAutopilotFace : public CBitmapGauge {
public:
    // A button's area and the command its release sends.
    struct SButton {
        uint32_t area;
        uint32_t command;
    };

    ~CAutopilotFace() override;

    int ReadTag(STag tag, CStream& stream) override;
    // The areas move with the gauge.
    int EndRead() override;
    // The request's answerer becomes the panel when it is one; another
    // answerer leaves none; no answer keeps the one held.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    // With the panel, the first area of the press order under the point
    // becomes the pressed area and takes the press.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // A held button does not repeat its press.
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    // With the panel, a button released on itself sends its command.
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    CAutopilotPanelRole* GetPanel() const { return mPanel; }
    CClickArea* GetArea(STag id) const;
    CClickArea* GetPressedArea() const { return mPressed; }

protected:
    // The area tags and the orders in which the face presses, hovers, helps,
    // lists art and lights them; and its buttons.
    struct SOrders {
        std::span<const uint32_t> press, move, help, art, brightness;
        std::span<const SButton> buttons;
    };
    CAutopilotFace(std::initializer_list<uint32_t> areas, SOrders orders);

    // 'setd' with the command in DATATAG and the value, to the panel only.
    void SendCommand(uint32_t command, int32_t value);
    bool IsPanelOn() const { return isAutopilotPanelOn(mPanel); }
    // The area's frame at the gauge's place, when the area has that frame.
    void DrawArea(uint32_t id, int32_t frame) const;
    CClickArea* FindArea(std::span<const uint32_t> order, int32_t x, int32_t y) const;
    // A button's command: a mode's command toggles the mode; any other is
    // sent as 1.
    void SendButton(uint32_t command);

    CAutopilotPanelRole* mPanel = nullptr;  // not owned
    CClickAreaList mAreas;
    CClickArea* mPressed = nullptr;

private:
    SOrders mOrders;
};

// 'kf15': eleven areas (ca08 and ca09 the two halves of the pitch rocker,
// whose pictures are ca09's) and nine lamp pictures drawn at their places.
class CBKKFC150Gauge : public CAutopilotFace {
public:
    static constexpr int kLampCount = 9;

    CBKKFC150Gauge();
    ~CBKKFC150Gauge() override;

    // The lamps: a picture name and its place relative to the gauge.
    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;
    // While the rocker is held, its half's pitch command 1 on every poll.
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    // A held rocker half ends its pitch command wherever the release comes
    // (a release away from it, or the end of the panel's capture, would
    // otherwise leave the autopilot pitching); a button acts when released
    // on itself.
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    struct SLamp {
        VRKStr name;
        int32_t x = 0, y = 0;
        CPackedBitmap picture;
    };
    const SLamp& GetLamp(int index) const { return mLamps[static_cast<size_t>(index)]; }

private:
    std::vector<SLamp> mLamps;
};

// 'ka14': five buttons and the AP lamp area; the modes are written as texts.
class CBKKAP140Gauge : public CAutopilotFace {
public:
    CBKKAP140Gauge();
    ~CBKKAP140Gauge() override;

    void DrawNeedles() override;
};

// 'kf20': eighteen areas drawn as lamps, three of them the marker lamps of a
// marker panel found through its own request ('mark').
class CBKFC200Gauge : public CAutopilotFace {
public:
    CBKFC200Gauge();
    ~CBKFC200Gauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    // Also asks for the marker panel when 'mark' named one.
    void RequestData() override;
    void DrawNeedles() override;

    CMarkerPanel* GetMarkerPanel() const { return mMarkerPanel; }
    EventMessage& GetMarkerRequest() { return mMarkerRequest; }

private:
    EventMessage mMarkerRequest;
    CMarkerPanel* mMarkerPanel = nullptr;  // not owned
};
