#pragma once
// The attitude indicators. CHorizonGauge ('hori') stacks packed-bitmap art:
// a card that rolls with the bank and slides with the pitch, a fixed horizon
// piece the knob raises or lowers, an OFF flag while the gyro is not driven,
// an inner rim (bank scale) that rolls, an outer rim and a front.
// CFDHorizonGauge ('fdhz') adds the flight director's command bars and has
// no knob. Both ask the attitude gyro for pitch ('pich') and bank ('roll')
// with messages of their own. CAttitudeGauge ('atti') fills its face with
// the sky colour; CGhostGauge ('ghst') is a needle gauge with a tick dial.
// Neither of the last two joins the panel's model pass.
#include <cstdint>
#include <vector>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/needle_gauge.h"
#include "foundation/objects/event_message.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/edge_list.h"

class CAttitudeIndicator;
class CAutopilotPanelRole;
class CPackedBitmapSet;

// A piece that rolls with the bank: frame k of a set of n shows the bank
// k × 360 / n degrees; an optional antialiasing edge list per frame.
struct SRollingArt {
    VRKStr name;
    int32_t x = 0, y = 0;
    CPackedBitmapSet* set = nullptr;  // the packed-bitmap manager's
    std::vector<SEdgeList> edges;     // empty: none

    int32_t FrameCount() const;
    // Takes the set of the name and reads its edge lists when the name's
    // ".aai" file holds exactly edgeCount of them (a negative count: the
    // set's frame count).
    void Load(int32_t edgeCount);
    // Frame f at (x, y), clipped to the inclusive rectangle, with its edges
    // when the table holds an entry for it. A frame outside the set draws
    // nothing.
    void DrawClipped(int32_t frame, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
        int32_t bottom) const;
    // Frame f at (x, y), source region (0, 0) to (width, height).
    void DrawRegion(int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height) const;
    void SetBrightness(float brightness);
};

// A fixed picture of its own at an offset from the gauge's corner.
struct SFixedArt {
    VRKStr name;
    int32_t x = 0, y = 0;
    CPackedBitmap bitmap;
};

// The ".aai" name of an art name: the text after its last "." replaced by
// "aai"; empty for a name without ".".
std::string edgeFileName(const char* name);

// The frame of a rolling set of n frames for a bank index 0 to 359.
int32_t rollingFrame(int32_t frameCount, int32_t bankIndex);
// The whole degrees of a bank for the rolling art, 0 to 359 (360 and a value
// that is not a number give 0).
int32_t bankIndex(float bank);
// How far the card moves for a pitch at a bank, each way limited to ±limit.
void cardOffset(float bank, float pitch, float pixelsPerDegree, int32_t limit, int32_t& dx, int32_t& dy);

// What both attitude indicators share: the card, the inner rim, the fixed
// horizon piece and the OFF flag, the pitch and bank requests and the
// attitude gyro that answers them.
class CAttitudeArtGauge : public CBitmapGauge {
public:
    CAttitudeArtGauge();
    ~CAttitudeArtGauge() override;

    // The card and inner rim with 360-entry edge tables, the horizon piece
    // and the flag.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // The pieces take the gauge's own brightness.
    void SetBrightness(float brightness) override;

    CAttitudeIndicator* GetAttitudeUnit() const { return mAttitudeUnit; }
    const SRollingArt& GetCard() const { return mCard; }
    const SRollingArt& GetInnerRim() const { return mInnerRim; }
    float GetPixelsPerDegree() const { return mPixelsPerDegree; }
    int32_t GetMaxOffset() const { return mMaxOffset; }
    // Whether the OFF flag shows: an attitude unit short of pressure or
    // with its source stopped.
    bool IsFlagShown() const;

protected:
    // Broadcasts both requests; the attitude unit is the pitch's answerer
    // when it is an attitude gyro.
    void RequestAttitude();
    // Pitch and bank, asked of the unit or broadcast again.
    void AskAttitude(float& pitch, float& bank);
    // The card for the bank index moved by (dx, dy), clipped to the gauge.
    void DrawCard(int32_t bankIndex, int32_t dx, int32_t dy);
    void DrawFlag();
    void DrawInnerRim(int32_t bankIndex);
    // Reads a name and its offset.
    void ReadPlaced(CStream& stream, VRKStr& name, int32_t& x, int32_t& y, const char* what);

    SRollingArt mCard;
    SRollingArt mInnerRim;
    SFixedArt mHorizon;
    SFixedArt mFlag;
    float mPixelsPerDegree = 0.0f;
    int32_t mMaxOffset = 0;
    EventMessage mPitch;
    EventMessage mBank;
    CAttitudeIndicator* mAttitudeUnit = nullptr;  // not owned
};

class CHorizonGauge : public CAttitudeArtGauge {
public:
    // The knob raises or lowers the miniature airplane this far either way.
    static constexpr int32_t kMaxHorizonOffset = 6;

    CHorizonGauge() = default;
    ~CHorizonGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    void DrawOverlay() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;

    int32_t GetHorizonOffset() const { return mHorizonOffset; }
    const CClickArea& GetKnob() const { return mKnob; }

private:
    int32_t mHorizonOffset = 0;
    SFixedArt mOuterRim;
    SFixedArt mFront;
    CClickArea mKnob{ STag('knob') };
    CClickArea* mActiveArea = nullptr;
    int32_t mRepeatTimer = 0;
};

class CFDHorizonGauge : public CAttitudeArtGauge {
public:
    // The bars' frames stand for bank commands of -30 to +30 degrees.
    static constexpr double kMaxBarsBank = 30.0;

    CFDHorizonGauge() = default;
    ~CFDHorizonGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;

    CAutopilotPanelRole* GetAutopilotPanel() const { return mAutopilotPanel; }
    const SRollingArt& GetBars() const { return mBars; }
    // The bars frame of a bank command.
    static int32_t BarsFrame(double bank);

private:
    SRollingArt mBars;
    CAutopilotPanelRole* mAutopilotPanel = nullptr;  // not owned
};

class CAttitudeGauge : public CBitmapGauge {
public:
    // The sky's palette colour.
    static constexpr int kSkyColour = 4;

    void DrawNeedles() override;
};

class CGhostGauge : public CNeedleGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;

    int32_t GetTickStep() const { return mTickStep; }
    int32_t GetTickCount() const { return mTickCount; }
    int32_t GetLabelDivisor() const { return mLabelDivisor; }

private:
    int32_t mTickStep = 0;
    int32_t mTickCount = 0;
    int32_t mLabelDivisor = 0;
};
