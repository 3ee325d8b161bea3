#pragma once
// CGauge: the base of every instrument, switch, knob and radio face of a
// cockpit panel. A panel creates its gauges from the factory ('gage' and the
// subtype), gives each its owner (the vehicle) and panel, and lets it read its
// own tags. A gauge asks the vehicle for its value with a 'getd' message,
// draws in one of the panel's two layers, shows a help box when the pointer
// rests on it, lights itself from a panel light and takes the mouse and the
// keyboard as the panel passes them on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CClickArea;
class CCockpitLight;
class CControlManager;
class CGaugePanel;
class CMouseCursor;
class CTable;
class StringList;
struct SMaskImage;

// The units of help values; the index is what 'unit' selects.
inline constexpr int kGaugeUnitCount = 27;
// Panel files place gauges within this many pixels of the panel's corner.
inline constexpr int32_t kMaxPanelCoordinate = 1 << 20;
inline constexpr int kGaugeUnitUnknown = 0;
inline constexpr int kGaugeUnitFahrenheit = 7;
inline constexpr int kGaugeUnitCelsius = 8;
inline constexpr int kGaugeUnitDegrees = 25;
inline constexpr int kGaugeUnitPercent = 26;
// The help font's degree signs: before a temperature's letter, and alone
// after an angle.
inline constexpr char kTemperatureDegreeSign = static_cast<char>(0xAF);
inline constexpr char kAngleDegreeSign = static_cast<char>(0xAA);

// The name 'unit' compares with, and the suffix of help values ("" for none).
const char* GetUnitName(int unit);
const char* GetUnitSuffix(int unit);

// Whether a display format from a panel file may be given one double: at
// most one conversion, of f F e E g G a A, with flags, digit width and
// precision and an optional 'l'; "%%" is text.
bool isValueFormat(const char* format);
// The help line of a value: the format (already looked up) applied to the
// value, or the unit's own form, with the unit's suffix; empty when there is
// none. At most 255 characters.
std::string formatHelpValue(double value, int unit, const char* format);

class CGauge : public CStreamableObject, public CEventHandler {
public:
    // Flag bits.
    static constexpr int32_t kLightControlled = 1;
    static constexpr int32_t kHasFocus = 2;
    static constexpr int32_t kAcceptsClicks = 4;

    CGauge();
    ~CGauge() override;
    CGauge(const CGauge&) = delete;
    CGauge& operator=(const CGauge&) = delete;

    // Cursor, centre and mask.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Gauges write nothing.
    void WriteTags(CStream& stream) override;
    // DrawBackground, DrawNeedles and DrawOverlay when the layer is the
    // gauge's.
    virtual void Draw(int32_t layer);
    virtual void DrawModel() { }
    // A box with up to four centred lines in the small font near the gauge;
    // 0 and nothing drawn for an empty first line.
    virtual int DrawHelpText(const char* line1, const char* line2, const char* line3, const char* line4,
        int32_t centreX);
    virtual void ShowHelp(int32_t x, int32_t y);
    // The rectangle moved by the draw offset overlaps the clip window.
    virtual bool IsVisible();
    // Prepares the value table, requests the value, finds the light.
    virtual void Update();
    virtual void RequestData();
    virtual void EnableControls(bool on);
    virtual void GetRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
    // The gauge and the owner become each other's receivers (the old owner's
    // links go first).
    virtual void SetOwner(CEventHandler* owner, CGaugePanel* cockpit);
    virtual void AttachToParent(CGauge* parent);
    virtual void CollectArtFiles(StringList& files);
    virtual void CollectSecondaryFiles(StringList&) { }
    virtual void CollectSharedFiles(StringList&) { }
    virtual void SetDrawOffset(int32_t x, int32_t y);
    // Panel coordinates, edges included.
    virtual bool IsInside(int32_t x, int32_t y);
    virtual int MouseOver(int32_t x, int32_t y);
    virtual bool AcceptsClicks() { return (mFlags & kAcceptsClicks) != 0; }
    virtual bool IsLightControlled() { return (mFlags & kLightControlled) != 0; }
    virtual bool IsLit();
    virtual void SetBrightness(float brightness) { mBrightness = brightness; }
    virtual void TakeFocus();
    virtual void ReleaseFocus();
    virtual bool HasFocus() { return (mFlags & kHasFocus) != 0; }
    virtual void OnSelectCommand(STag) { }
    virtual STag GetUnitId() { return mUnitId; }
    virtual void ReadMessage(CStream& stream, EventMessage* message);
    virtual void WriteMessage(CStream& stream, EventMessage* message);
    virtual double GetValue() { return mValue; }
    virtual float GetBrightness();
    virtual float GetAmbientLight();
    virtual void BindKey(int32_t key, int32_t modifiers, int32_t data);
    virtual void UnbindKey(int32_t key, int32_t modifiers);
    virtual void ApplyLighting(int32_t screenX, int32_t screenY);
    virtual void ApplyLightingHere();
    virtual void DrawBackground() { }
    virtual void DrawNeedles() { }
    virtual void DrawOverlay() { }
    // Repeats the press by default.
    virtual int MouseHeld(int32_t x, int32_t y, int32_t buttons);
    virtual int MouseReleased(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t GetDataType() { return mDataType; }
    // "FIELD,value" into the message; a line without a comma is ignored.
    virtual void ReadUserData(CStream& stream, EventMessage* message);
    virtual void OnKey(int32_t, int32_t) { }

    // Held and release add the panel's scroll; hover takes the draw offset
    // off.
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;

    // A key bound by BindKey calls OnKey with the binding's data and the
    // control's value (its data again when it brings none); any other
    // binding acts as for every handler.
    int InvokeBinding(CControlEvent& binding) override;
    int InvokeBindingValue(CControlEvent& binding, int32_t value) override;

    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetCentreX() const { return mCentreX; }
    int32_t GetCentreY() const { return mCentreY; }
    int32_t GetLayer() const { return mLayer; }
    int32_t GetUnit() const { return mUnit; }
    int32_t GetFlags() const { return mFlags; }
    int32_t GetIgnore() const { return mIgnore; }
    STag GetConnection() const { return mConnection; }
    STag GetLightTag() const { return mLightTag; }
    int32_t GetUser1() const { return mUser1; }
    int32_t GetUser2() const { return mUser2; }
    int32_t GetDrawOffsetX() const { return mDrawOffsetX; }
    int32_t GetDrawOffsetY() const { return mDrawOffsetY; }
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    const VRKStr& GetHelpText() const { return mHelpText; }
    const VRKStr& GetDisplayFormat() const { return mDisplayFormat; }
    const VRKStr& GetMaskName() const { return mMaskName; }
    const VRKStr& GetCursorName() const { return mCursorName; }
    CMouseCursor* GetCursor() const { return mCursor; }
    const SMaskImage* GetMask() const { return mMask.get(); }
    CTable* GetTable() const { return mTable.get(); }
    EventMessage& GetRequest() { return mRequest; }
    CEventHandler* GetOwner() const { return mOwner; }
    CGaugePanel* GetCockpit() const { return mCockpit; }
    CGauge* GetParent() const { return mParent; }
    CCockpitLight* GetLight() const { return mLight; }
    CControlManager* GetKeyManager() const { return mKeyManager.get(); }
    CControlManager* GetFocusManager() const { return mFocusManager.get(); }
    void SetValue(double value) { mValue = value; }

protected:
    // A screen point of a held or released button in panel coordinates: the
    // panel's scroll added.
    void AddPanelScroll(int32_t& x, int32_t& y);
    // A panel position or size: at most kMaxPanelCoordinate either way, so
    // that sums of positions, offsets and sizes stay inside 32 bits; a
    // larger one is reported and cut.
    int32_t ReadCoordinate(CStream& stream);
    // A name from a panel file that may be opened below a data folder; any
    // other is reported and read as empty.
    void ReadSafeName(CStream& stream, VRKStr& name, const char* what);
    // The number a request message answers under the group: sent 'getd' to
    // the unit that answered before (with the system), or else set up (real
    // 0, the gauge's 'usr1' and 'usr2') and broadcast to the owner.
    double AskValue(EventMessage& message, int32_t group, int32_t system);
    // The cursor manager's cursor of the name; none for an empty name or one
    // that does not load.
    static CMouseCursor* CursorNamed(const VRKStr& name);
    // Reports a fault of the gauge's panel file once per text and gauge (a
    // fault found while drawing would otherwise be told every frame).
    void ReportOnce(const std::string& text);
    // Shows the area's help text as one line when the area holds the panel
    // point and has one; false otherwise.
    bool ShowHelpOf(const CClickArea& area, int32_t x, int32_t y);

    STag mUnitId;
    int32_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    int32_t mCentreX = 0, mCentreY = 0;
    float mBrightness = 1.0f;
    CCockpitLight* mLight = nullptr;
    int32_t mFlags = kAcceptsClicks;
    CEventHandler* mOwner = nullptr;
    CGaugePanel* mCockpit = nullptr;
    CGauge* mParent = nullptr;
    std::unique_ptr<CControlManager> mKeyManager;
    std::unique_ptr<CControlManager> mFocusManager;
    STag mConnection{'NONE'};
    int32_t mUser1 = 0, mUser2 = 0;
    int32_t mDrawOffsetX = 0, mDrawOffsetY = 0;
    int32_t mLayer = 1;
    int32_t mUnit = kGaugeUnitUnknown;
    VRKStr mDisplayFormat;
    int32_t mDataType = EventMessage::kTypeReal;
    double mMinimum = 0.0, mMaximum = 0.0;
    std::unique_ptr<CTable> mTable;
    double mValue = 0.0;
    EventMessage mRequest;
    int32_t mIgnore = 0;
    VRKStr mCursorName;
    CMouseCursor* mCursor = nullptr;
    std::unique_ptr<SMaskImage> mMask;
    VRKStr mMaskName;
    STag mLightTag{'gage'};
    VRKStr mHelpText;

private:
    bool IsBoundKey(const CControlEvent& binding) const;

    std::vector<std::string> mReported;
};
