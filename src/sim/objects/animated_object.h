#pragma once
// CAnimatedObject: a simulated object that moves by itself along a chain of
// straight segments between fixed positions (a ferry, a train, a car on a
// loop), facing its direction of motion, optionally kept on the ground, with
// a sound at the start, during and at the end of each segment. At the end of
// the chain it loops, turns back, stops or finishes, as its action says.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "sim/body/simulated_object.h"

class CAnimatedObject;

// A segment is within reach of its end inside this many arc-seconds.
inline constexpr double kSegmentEndReach = 10.0;
// The maximum simulation step an animated object takes when its data give none, s.
inline constexpr double kAnimatedMaxStep = 0.25;

class CAnimationSegment : public CStreamableObject {
public:
    CAnimationSegment() = default;
    // Stops the continuous sound.
    ~CAnimationSegment() override;
    CAnimationSegment(const CAnimationSegment&) = delete;
    CAnimationSegment& operator=(const CAnimationSegment&) = delete;

    // The rates from the ends, the time and the direction; the heading
    // offset in radians.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Every item ReadTag takes, so that a scenery file rewritten by the
    // editor keeps the segment.
    void WriteTags(CStream& stream) override;

    // Travelled from end to start when set; the rates follow.
    void SetReversed(bool on);

    STag id;
    SPosition start{0.0, 0.0, 0.0, 1};
    SPosition end{0.0, 0.0, 0.0, 1};
    double seconds = 1.0;
    double headingOffset = 0.0;        // degrees
    double headingOffsetRadians = 0.0;
    bool snap = false;
    VRKStr continuousSound;
    double continuousVolume = 1.0;
    VRKStr startSound;
    double startVolume = 1.0;
    VRKStr endSound;
    double endVolume = 1.0;
    bool reversed = false;
    double latitudeRate = 0.0;  // arc-seconds per second
    double longitudeRate = 0.0; // arc-seconds per second
    double altitudeRate = 0.0;  // feet per second
    CAnimatedObject* owner = nullptr;
    CAnimationSegment* previous = nullptr;
    CAnimationSegment* next = nullptr;
    int32_t soundHandle = 0; // of the continuous sound, 0 none
};

class CAnimatedObject : public CSimulatedObject {
public:
    // What happens at the end of the chain.
    enum EAction : int32_t { kLoop = 0, kTurnBack = 1, kStop = 2, kFinish = 3 };

    CAnimatedObject();
    ~CAnimatedObject() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Into a situation or scenery stream: the action, the segments in chain
    // order and the segment to start with.
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    // The step of an animated object is its move along the chain.
    void Simulate() override;
    virtual void Update();

    // Appends a segment to the chain and takes it over.
    void AppendSegment(CAnimationSegment* segment);

    CAnimationSegment* GetFirstSegment() const { return mFirst; }
    CAnimationSegment* GetLastSegment() const { return mLast; }
    CAnimationSegment* GetCurrentSegment() const { return mCurrent; }
    STag GetCurrentId() const { return mCurrentId; }
    int32_t GetAction() const { return mAction; }
    int32_t GetDirection() const { return mDirection; }
    const SPosition& GetReferencePosition() const { return mReferencePosition; }
    double GetMaxStep() const { return mMaxStep; }

private:
    void Move(CAnimationSegment& segment, double dt);
    // The segment left at its end going forward, or at its start going back.
    void LeaveSegment(CAnimationSegment& segment, bool forward);
    void StartSegment(CAnimationSegment* segment);
    void EndOfChain();

    CAnimationSegment* mFirst = nullptr;
    CAnimationSegment* mLast = nullptr;
    CAnimationSegment* mCurrent = nullptr;
    STag mCurrentId;
    int32_t mAction = kLoop;
    int32_t mDirection = 0; // 0 forward, 1 backward
    bool mRing = false;
    double mSegmentTime = 0.0; // seconds spent on the current segment
    SPosition mReferencePosition;
};

// Gives the factory its creator of animated objects ('wobj'/'anim').
void registerAnimatedObjectType();
