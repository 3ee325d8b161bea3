#pragma once
// CCockpit: one instrument panel of a vehicle. It reads its panel file (the
// picture, the rectangle through which the outside view is seen, home
// positions, lights and the gauges, created through the object factory),
// scrolls when the pointer rests on a screen edge, draws layer-0 gauges, the
// picture and layer-1 gauges every frame, passes presses, hover and releases
// on to its gauges, blinks a highlight round a gauge another part of the
// program points out, and lists the files it needs when an aircraft is
// packed. The vehicle's cockpit manager holds the panels and shows one at a
// time. The lighting operations live in cockpit_light.cpp.
//
// Coordinates: scroll x is how far the picture is moved left, scroll y the
// screen row of the picture's top row; a screen point (x, y) is the panel
// point (x + scroll x, y - scroll y), and gauges draw at the offset
// (-scroll x, scroll y).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge_panel.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/edge_list.h"

class CCockpitLight;
class CControlManager;
class CGauge;
class CKey;
class CStream;
class StringList;

class CCockpit : public CStreamableObject, public CEventHandler, public CGaugePanel {
public:
    static constexpr int kMaxHomeEntries = 5;
    // Light flag bits: the panel's lights are switched on; always on ('clao').
    static constexpr int32_t kLightsOn = 1;
    static constexpr int32_t kLightsAlwaysOn = 2;
    // File flag bit: the panel came from a file that is not the one of the
    // screen height ("main.PNL" rather than "main.600").
    static constexpr int32_t kNotHeightFile = 1;
    // Divider sides.
    static constexpr int32_t kBelowDivider = 1;
    static constexpr int32_t kAboveDivider = 2;
    // Edge scrolling, pixels a second.
    static constexpr int32_t kEdgeScrollX = 300;
    static constexpr int32_t kEdgeScrollY = 200;
    // The outside view keeps at least this many rows.
    static constexpr int32_t kMinViewRows = 20;
    // Hover time (1/65536 s) after which a gauge shows its help: a press
    // shows it at once by starting the hover at this value.
    static constexpr int32_t kHelpDelay = 0x10000;
    // Frames drawn in full after a scroll or a brightness change, and while
    // the pointer is visible.
    static constexpr int32_t kRedrawFrames = 9;
    static constexpr int32_t kPointerRedrawFrames = 8;
    // The cockpit-light key command ("Lights (Panel)").
    static constexpr uint32_t kLightKeyCommand = 'acpl';
    // The divider handles (art).
    static constexpr const char* kLeftArrowFile = "divileft.pbm";
    static constexpr const char* kRightArrowFile = "divirght.pbm";

    struct SHomeEntry {
        int32_t screenHeight = 0;
        int32_t scrollX = 0;
        int32_t scrollY = 0;
    };

    // Loads the divider arrows (missing ones stay empty); the panel's key
    // manager starts disabled (Activate binds the cockpit-light key).
    CCockpit();
    // Ends a capture one of the gauges holds, then frees the contents.
    ~CCockpit() override;
    CCockpit(const CCockpit&) = delete;
    CCockpit& operator=(const CCockpit&) = delete;

    // ---- the panel file
    // Forgets the hovered gauge; for a divider panel picks its side from the
    // 3-D view y and puts the divider there; then GoHome.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Panels are written by their manager as a name; nothing here.
    void WriteTags(CStream& stream) override;
    // Sets the panel file name and the identifier.
    virtual void Init(const char* fileName, STag id);
    // Gauges and lights take the owner; the owner becomes the panel's
    // receiver in place of the old one.
    virtual void SetOwner(CEventHandler* owner);

    // ---- life
    // Loads the panel when it is not loaded (file, picture, UpdateGauges),
    // binds and enables the light key, enables the gauges' controls,
    // ScrollBy(0, 0).
    virtual void Activate();
    // Ends a capture the panel or one of its gauges holds (a release at
    // (0, 0) to the situation), disables the gauges' controls; frees the
    // contents unless kept; ends the highlight and drops the light key.
    virtual void Deactivate();
    virtual bool IsKept() const { return mKeep != 0; }
    // After a change of screen mode. Sets the edge-scroll hold; a panel read
    // for the current height, or one not from a height file, without force,
    // stays (returns 1). Otherwise the contents are freed (a capture a gauge
    // holds ended first), the panel deactivated and, when it was active,
    // activated again. Then GoHome. Returns 1.
    virtual int Reload(bool force);
    virtual void Show();
    // Also gives the whole screen height to the viewport.
    virtual void Hide();
    virtual bool IsShown() const { return mShown != 0; }

    // ---- drawing
    // Pass 0 only sets the viewport.
    virtual void Draw(int32_t pass);
    // No gauge draws in the 3-D pass (no gauge asks for it); kept for the
    // manager's call.
    virtual void DrawModelPass();
    // The part of the picture on the screen and its edge list.
    virtual void DrawPanelPicture();
    // The outside view's rows (at least kMinViewRows) across the main view.
    virtual void SetViewport();

    // ---- scrolling
    virtual void GoHome();
    // Stores a different scroll and moves the gauges' draw offsets.
    virtual void SetScroll(int32_t x, int32_t y);
    void GetScroll(int32_t& x, int32_t& y) override;
    virtual void AddPendingScroll(int32_t dx, int32_t dy);
    // -1 .. 1 across the scroll range; 0 without a picture, -1 for a
    // picture exactly as wide as the screen.
    virtual double GetPanFraction();
    // Once a frame for the current panel: edge scrolling of a divider panel,
    // the viewport, the lights.
    virtual void UpdateScroll();
    // Adds to the scroll within the limits of the picture and the outside
    // view; negative sizes count as 0.
    virtual void ScrollBy(int32_t dx, int32_t dy);
    // The home entry of the screen height, else the first; null when none.
    virtual const SHomeEntry* GetHomeEntry() const;

    // ---- gauges
    // Update on every gauge, Connect on every light, the light switch
    // message's 'getd'.
    virtual void UpdateGauges();
    // Gauges keep nothing to reset; kept for the manager's call.
    virtual void ResetGauges();
    virtual CGauge* FindGauge(STag unitId);
    // Every gauge releases the keyboard focus; then next, when given, owns it.
    virtual void ReleaseAllFocus(CEventHandler* next);
    void ReleaseAllFocus() override { ReleaseAllFocus(nullptr); }

    // ---- mouse (screen coordinates). The first gauge in file order under
    // the point that accepts clicks takes a press; when it answers 1 and
    // leaves `capture` empty, the gauge becomes the capture, which the
    // caller passes on to the situation (which then sends the gauge its
    // held polls and the release). A press on a divider arrow makes the
    // panel itself the capture.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // Moves the divider of a divider panel; 0 otherwise.
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    // Every gauge under the point gets the release; 0.
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    // An opaque pixel of the picture, a divider arrow, or (without a
    // picture) a gauge.
    virtual bool IsPointOnPanel(int32_t x, int32_t y);

    // ---- highlight
    // Scrolls towards the gauge of the unit id and blinks a frame round it
    // for five seconds; nothing when no gauge has the id.
    virtual void HighlightGauge(STag unitId);
    // Panel coordinates; seconds of blinking.
    virtual void StartHighlight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double seconds);
    virtual void DrawHighlight();
    // The blinking frame goes before its time is up.
    void EndHighlight() { mHighlightActive = 0; }

    // ---- files of an aircraft
    // Each existing "data\<base>.480" ... ".IFR" and the art it names.
    virtual void CollectPanelFiles(StringList& files);
    virtual void CollectSecondaryFiles(StringList& files);
    // The gauges' shared files and the divider arrows.
    virtual void CollectSharedFiles(StringList& files);
    // Empties the panel and reads the file at path (a data path such as
    // "data\main.PNL"), then adds every gauge's art and the picture's.
    virtual void CollectArtFiles(const char* path, StringList& files);

    // ---- lighting (cockpit_light.cpp)
    CCockpitLight* FindLight(STag tag) override;
    // 'ambi': 1; no such light: 0; else the light's IsOn while the lights
    // are switched on or always on.
    bool IsLightOn(STag tag) override;
    virtual bool IsLightOnFor(CCockpitLight* light);
    // The light of the tag's level: GetLightLevel of the light ('ambi' the
    // base brightness).
    float GetLightLevel(STag tag) override;
    // A light that is on (or with the lights always on) gives its level;
    // otherwise the base brightness.
    virtual float GetLightLevel(CCockpitLight* light);
    // 'ambi': the base brightness; no such light: 0; else its GetLevel.
    virtual float GetLightLevelByTag(STag tag);
    // 'ambi' sets the base brightness, another tag its light's level; then
    // UpdateBrightness.
    virtual void SetLightLevel(STag tag, float level);
    virtual void SetBaseBrightness(float level);
    // The panel's brightness.
    float GetAmbient() override { return mBrightness; }
    void DrawPanelRegion(int32_t screenX, int32_t screenY, int32_t x, int32_t y, int32_t width, int32_t height,
        float brightness) override;
    void DrawPanelRegionMasked(int32_t screenX, int32_t screenY, int32_t x, int32_t y, int32_t width,
        int32_t height, const SMaskImage& mask, float brightness) override;
    // Brightness from the base and the default light (never below the
    // base), given to the picture and every gauge.
    virtual void UpdateBrightness();
    // Polls the light switch and the lights; UpdateBrightness on a change
    // (or once when forced and nothing changed).
    virtual void UpdateLights(bool force);
    // The cockpit-light key ('acpl'): flips the lights unless they are always
    // on, through the light switch message when a subsystem answers it.
    virtual void ToggleLightSwitch();
    // The key binding's callback.
    int OnLightKey(CKey* key, int32_t value);

    // ---- state
    STag GetId() const { return mId; }
    const VRKStr& GetFileName() const { return mFileName; }
    const VRKStr& GetArtName() const { return mArtName; }
    CEventHandler* GetOwner() const { return mOwner; }
    bool IsActive() const { return mActive != 0; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsDividerPanel() const { return mDivider != 0; }
    int32_t GetDividerSide() const { return mDividerSide; }
    int32_t GetDividerY() const { return mDividerY; }
    int32_t GetFileFlags() const { return mFileFlags; }
    int32_t GetLoadedHeight() const { return mLoadedHeight; }
    bool IsEdgeScrollHeld() const { return mEdgeScrollHold != 0; }
    void GetPendingScroll(int32_t& dx, int32_t& dy) const
    {
        dx = mPendingX;
        dy = mPendingY;
    }
    void GetViewRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
    {
        x = mViewX;
        y = mViewY;
        width = mViewWidth;
        height = mViewHeight;
    }
    void GetImageSize(int32_t& width, int32_t& height) const
    {
        width = mImageWidth;
        height = mImageHeight;
    }
    int32_t GetHomeCount() const { return mHomeCount; }
    const SHomeEntry& GetHome(int index) const { return mHomes[index]; }
    float GetBaseBrightness() const { return mBaseBrightness; }
    float GetBrightness() const { return mBrightness; }
    int32_t GetLightFlags() const { return mLightFlags; }
    STag GetDefaultLight() const { return mDefaultLight; }
    EventMessage& GetLightSwitchMessage() { return mLightSwitch; }
    const std::vector<std::unique_ptr<CGauge>>& GetGauges() const { return mGauges; }
    const std::vector<std::unique_ptr<CCockpitLight>>& GetLights() const { return mLights; }
    const CPackedBitmap* GetPicture() const { return mPicture.get(); }
    CGauge* GetHoveredGauge() const { return mHovered; }
    int32_t GetHoverTime() const { return mHoverTime; }
    bool IsHighlightActive() const { return mHighlightActive != 0; }
    // Frames still to be presented in full (the screen code reads it).
    int32_t GetRedrawFrames() const { return mRedrawFrames; }
    CControlManager* GetKeyManager() const { return mKeyManager.get(); }

protected:
    // Reads the panel file chosen for the screen height into the panel
    // (an unknown gauge is reported with the file's name and ends the
    // reading, keeping the gauges before it), loads the picture and updates
    // the gauges; loaded := 1 either way.
    void Load();
    // The file name Load reads for the screen height; empty when none exists.
    std::string ChoosePanelFile(int32_t screenHeight, bool& heightFile) const;
    // Reads a panel object from the data file; false when it does not open.
    // An exception while reading (a gauge that cannot read itself) is
    // reported once.
    bool ReadPanelFile(const char* name);
    // Tells the line unless it was told before.
    void ReportOnce(const std::string& line);
    void LoadPicture();
    // Deletes gauges, lights and the picture; a capture one of the gauges
    // (or the panel) holds is ended first.
    void FreeContents();
    // Ends the situation's capture when it is this panel or one of its
    // gauges.
    void EndOwnCapture();
    void UpdateDrawOffsets();
    // A screen point in panel coordinates (x + scroll x, y - scroll y).
    void ToPanel(int32_t x, int32_t y, int32_t& px, int32_t& py) const;
    void RequestRedraw(int32_t frames);
    // The hover bookkeeping of a press (help at once) or a move.
    void NoteHover(CGauge* gauge, bool pressed);
    void ForgetHover();
    bool IsOverDividerArrow(int32_t x, int32_t y) const;
    // The help of the hovered gauge once it has rested a second.
    void DrawHelp();
    void DrawDivider();
    // The light switch message's receiver answered and still exists.
    bool HasLightSwitch();
    // The screen rows the panel draws on: all, or its side of the divider.
    void GetPanelRows(int32_t& top, int32_t& bottom) const;

    VRKStr mArtName;
    VRKStr mFileName;
    int32_t mViewX = 0, mViewY = 0, mViewWidth = 0, mViewHeight = 0;
    int32_t mImageWidth = 0, mImageHeight = 0;
    int32_t mScrollX = 0, mScrollY = 0;
    int32_t mFileFlags = 0;
    int32_t mPendingX = 0, mPendingY = 0;
    int32_t mHomeCount = 0;
    SHomeEntry mHomes[kMaxHomeEntries];
    int32_t mShown = 1;
    int32_t mActive = 0;
    int32_t mLoaded = 0;
    int32_t mKeep = 0;
    int32_t mDivider = 0;
    int32_t mDividerSide = kBelowDivider;
    int32_t mEdgeScrollHold = 1;
    int32_t mHighlightActive = 0, mHighlightTime = 0, mHighlightBlink = 0, mHighlightVisible = 0;
    int32_t mHighlightRect[4] = {};
    int32_t mLoadedHeight = 0;
    std::vector<std::unique_ptr<CCockpitLight>> mLights;
    STag mDefaultLight{'ambi'};
    // Every gauge in file order; each is drawn (every gauge asks to be).
    std::vector<std::unique_ptr<CGauge>> mGauges;
    std::unique_ptr<CPackedBitmap> mPicture;
    SEdgeList mEdges;
    STag mId{'NONE'};
    CEventHandler* mOwner = nullptr;
    float mBaseBrightness = 1.0f;
    float mBrightness = 1.0f;
    int32_t mLightFlags = 0;
    int32_t mDividerY = 0;
    CPackedBitmap mLeftArrow;
    CPackedBitmap mRightArrow;
    std::unique_ptr<CControlManager> mKeyManager;
    CGauge* mHovered = nullptr;
    int32_t mHoverTime = 0;
    EventMessage mLightSwitch;
    // The subsystem that answered the light switch message, linked as a
    // receiver so that its destruction shows; null when none.
    CEventHandler* mSwitchLink = nullptr;
    int32_t mRedrawFrames = 0;
    // The file names whose reading failed and was reported, so that a panel
    // loaded again does not report the same fault twice.
    std::vector<std::string> mReported;
    // The panel file being read, for what its reading reports.
    std::string mReadingFile;
};
