/*
 * Moves an object along a chain of timed straight segments, with sounds at their starts, ends and
 * along the way. Reading appends the segments, each of which works out its rates in its own
 * EndRead; the object's EndRead then picks the current one and closes the chain into a ring for a
 * loop. Each Simulate sets the time step and runs Update, which moves the object, tests for
 * arrival, and either starts the neighbouring segment or lets EndOfChain turn back, stop or remove
 * the object. The object owns its segments.
 */
#include "sim/objects/animated_object.h"

#include <cmath>
#include <memory>
#include <new>

#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/position_item.h"
#include "sim/objects/object_sound.h"

namespace {

constexpr double kAnimatedObjectPi = 3.14159265358979323846;
// Arc-seconds in a full circle of longitude.
constexpr double kFullCircle = 1296000.0;

// A position item whose altitude the rates can divide.
SPosition readSegmentEnd(CStream& stream)
{
    SPosition position = readPositionItem(stream);
    if (!std::isfinite(position.altitude)) position.altitude = 0.0;
    return position;
}

double readVolume(CStream& stream)
{
    double volume = 1.0;
    stream.ReadDouble(volume);
    return std::isfinite(volume) ? volume : 1.0;
}

// A sound item and its volume; nothing for a segment without the sound at
// its usual volume.
void writeSound(CStream& stream, STag nameTag, const char* nameComment, STag volumeTag, const char* volumeComment,
                const VRKStr& name, double volume)
{
    if (name.getLength() != 0) {
        stream.WriteTag(nameTag, nameComment);
        stream.WriteString(name);
    }
    // A named sound at volume 1 still writes both tags; a volume of 0.5 without a name writes the
    // volume alone.
    if (name.getLength() != 0 || volume != 1.0) {
        stream.WriteTag(volumeTag, volumeComment);
        stream.WriteDouble(volume);
    }
}

// Gives null when memory runs out, where the beacon's creator raises an error.
CStreamableObject* createAnimatedObject() { return new (std::nothrow) CAnimatedObject; }

} // namespace

void registerAnimatedObjectType() { setTypeCreator('wobj', 'anim', &createAnimatedObject); }

// ---------------------------------------------------------------- segment

CAnimationSegment::~CAnimationSegment() { stopObjectSound(soundHandle); }

int CAnimationSegment::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'id__':
        stream.ReadTagValue(id);
        return kTagHandled;
    case 'strt':
        start = readSegmentEnd(stream);
        return kTagHandled;
    case 'end_':
        end = readSegmentEnd(stream);
        return kTagHandled;
    case 'secs': {
        // The rates divide by the time: a time that is not a positive number
        // leaves the default.
        double value = 0.0;
        stream.ReadDouble(value);
        if (std::isfinite(value) && value > 0.0) seconds = value;
        return kTagHandled;
    }
    case 'hrot': {
        double value = 0.0;
        stream.ReadDouble(value);
        if (std::isfinite(value)) headingOffset = value;
        return kTagHandled;
    }
    // The tag alone is the setting; no value follows it.
    case 'snap':
        snap = true;
        return kTagHandled;
    case 'csfx':
        stream.ReadString(continuousSound);
        return kTagHandled;
    case 'cvol':
        continuousVolume = readVolume(stream);
        return kTagHandled;
    case 'ssfx':
        stream.ReadString(startSound);
        return kTagHandled;
    case 'svol':
        startVolume = readVolume(stream);
        return kTagHandled;
    case 'esfx':
        stream.ReadString(endSound);
        return kTagHandled;
    case 'evol':
        endVolume = readVolume(stream);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAnimationSegment::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (id.getCode() != 0) {
        stream.WriteTag('id__', "---- segment id ----");
        stream.WriteTagValue(id);
    }
    stream.WriteTag('strt', "---- start lat lon elev ----");
    writePositionItem(stream, start);
    stream.WriteTag('end_', "---- end lat lon elev ----");
    writePositionItem(stream, end);
    stream.WriteTag('secs', "---- seconds ----");
    stream.WriteDouble(seconds);
    if (headingOffset != 0.0) {
        stream.WriteTag('hrot', "---- heading offset (degrees) ----");
        stream.WriteDouble(headingOffset);
    }
    if (snap) stream.WriteTag('snap', "---- snap to ground ----");
    writeSound(stream, 'csfx', "---- continuous sound ----", 'cvol', "---- continuous volume ----",
               continuousSound, continuousVolume);
    writeSound(stream, 'ssfx', "---- start sound ----", 'svol', "---- start volume ----", startSound, startVolume);
    writeSound(stream, 'esfx', "---- end sound ----", 'evol', "---- end volume ----", endSound, endVolume);
}

// Turns the two ends into rates per second, which Move multiplies by the time step. From longitude
// 647000 to -647000 arc-seconds the plain difference is -1294000, but the remainder gives 2000, so
// over 10 seconds the rate is 200 eastward across the date line. A reversed segment swaps its
// ends, which turns the signs of the rates.
int CAnimationSegment::EndRead()
{
    const SPosition& from = reversed ? end : start;
    const SPosition& to = reversed ? start : end;
    latitudeRate = (to.latitude - from.latitude) / seconds;
    // The short way round, also across the date line.
    longitudeRate = std::remainder(to.longitude.value() - from.longitude.value(), kFullCircle) / seconds;
    altitudeRate = (to.altitude - from.altitude) / seconds;
    headingOffsetRadians = headingOffset * kAnimatedObjectPi / 180.0;
    return CStreamableObject::EndRead();
}

void CAnimationSegment::SetReversed(bool on)
{
    reversed = on;
    // The rates depend on the direction, so they are worked out again at once.
    EndRead();
}

// ---------------------------------------------------------------- object

CAnimatedObject::CAnimatedObject() { mType = 'anim'; }

CAnimatedObject::~CAnimatedObject()
{
    // Open the ring so that the walk below ends.
    if (mRing && mLast) mLast->next = nullptr;
    CAnimationSegment* segment = mFirst;
    while (segment) {
        CAnimationSegment* next = segment->next;
        delete segment;
        segment = next;
    }
}

// Takes ownership of the segment; null is ignored. A closed ring is opened first, so that the new
// segment goes in at the end of a plain chain, and it stays open until EndRead closes it again.
void CAnimatedObject::AppendSegment(CAnimationSegment* segment)
{
    if (!segment) return;
    if (mRing && mLast) {
        mLast->next = nullptr;
        mFirst->previous = nullptr;
        mRing = false;
    }
    segment->owner = this;
    segment->previous = mLast;
    segment->next = nullptr;
    if (mLast)
        mLast->next = segment;
    else
        mFirst = segment;
    mLast = segment;
}

int CAnimatedObject::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'actn':
        stream.ReadInt(mAction);
        // Any other value would leave the object on its last segment, moving
        // on past its end and repeating the end sound every step.
        if (mAction < kLoop || mAction > kFinish) mAction = kStop;
        return kTagHandled;
    case 'anim': {
        std::unique_ptr<CAnimationSegment> segment(new (std::nothrow) CAnimationSegment);
        if (!segment) {
            // Skipping the object's data lets reading go on with the tag after it.
            stream.SkipObject();
            return kTagHandled;
        }
        // A stream that breaks off inside the segment takes the segment with it.
        segment->ReadObject(stream, true);
        AppendSegment(segment.release());
        return kTagHandled;
    }
    case 'crnt':
        // Only the id is kept here, because the segment it names may not have been read yet;
        // EndRead looks it up.
        stream.ReadTagValue(mCurrentId);
        return kTagHandled;
    default:
        return CSimulatedObject::ReadTag(tag, stream);
    }
}

void CAnimatedObject::WriteTags(CStream& stream)
{
    CSimulatedObject::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('actn', "---- action at the end of the chain ----");
    stream.WriteInt(mAction);
    // A ring is walked once: its last segment leads back to the first.
    for (CAnimationSegment* segment = mFirst; segment; segment = segment->next) {
        stream.WriteTag('anim', "---- animation segment ----");
        segment->WriteObject(stream);
        if (segment == mLast) break;
    }
    if (mCurrentId.getCode() != 0) {
        stream.WriteTag('crnt', "---- current segment ----");
        stream.WriteTagValue(mCurrentId);
    }
}

int CAnimatedObject::EndRead()
{
    // The first segment is the fallback for a missing id or one that matches nothing, and the
    // first match wins among equal ids. The search comes before the ring is closed, so that an
    // unknown id runs off the end of the open chain.
    mCurrent = mFirst;
    if (mCurrentId.getCode() != 0) {
        for (CAnimationSegment* segment = mFirst; segment; segment = segment->next) {
            if (segment->id == mCurrentId) {
                mCurrent = segment;
                break;
            }
        }
    }
    if (mAction == kLoop && mFirst && !mRing) {
        mFirst->previous = mLast;
        mLast->next = mFirst;
        mRing = true;
    }
    mSegmentTime = 0.0;
    return CSimulatedObject::EndRead();
}

void CAnimatedObject::Initialize()
{
    // A step limit that is already set is kept.
    if (mMaxStep == 0.0) mMaxStep = kAnimatedMaxStep;
    CSimulatedObject::Initialize();
    mReferencePosition = mPosition;
    RebuildOrientation();
}

void CAnimatedObject::Simulate()
{
    // Update takes its step from mTimeStep, so this has to come first.
    mTimeStep = simulationFrameSeconds();
    Update();
    // The simple level keeps the model at its centre-of-gravity position.
    mCGPosition = mPosition;
}

// Adds one step of the segment's rates to the position and turns the object along the path it
// really covered. The old position is kept for that bearing, and the ground snap comes before it
// so that the orientation and the sound use the final position.
void CAnimatedObject::Move(CAnimationSegment& segment, double dt)
{
    const SPosition before = mPosition;
    mPosition.latitude += dt * segment.latitudeRate;
    mPosition.longitude = mPosition.longitude.value() + dt * segment.longitudeRate;
    mPosition.altitude += dt * segment.altitudeRate;
    if (segment.snap) SnapToGround();
    // Straight up or down there is no course: the heading stays.
    if (before.latitude != mPosition.latitude || before.longitude.value() != mPosition.longitude.value()) {
        // The heading is brought into a single turn from 0: a bearing of 350 degrees with an
        // offset of 20 gives 10, and one of -90 without an offset gives 270.
        double heading = std::fmod(before.BearingTo(mPosition) + segment.headingOffsetRadians, 2.0 * kAnimatedObjectPi);
        if (heading < 0.0) heading += 2.0 * kAnimatedObjectPi;
        mAngles.y = heading;
    }
    RebuildOrientation();
    mQuaternion.SetFromAngles(mAngles);
    // A continuous sound that has run out is started again here. This also covers a segment made
    // current by EndRead, which never went through StartSegment.
    if (segment.continuousSound.getLength() != 0 && !isObjectSoundPlaying(segment.soundHandle)) {
        segment.soundHandle =
            startObjectSound(segment.continuousSound.getText(), mPosition, segment.continuousVolume);
    }
    moveObjectSound(segment.soundHandle, mPosition);
}

void CAnimatedObject::LeaveSegment(CAnimationSegment& segment, bool forward)
{
    // The end sound plays once and is left to finish by itself; going back
    // the segment leaves in silence, but its continuous sound never stays
    // behind where the object left it.
    if (forward) startObjectSound(segment.endSound.getText(), mPosition, segment.endVolume);
    stopObjectSound(segment.soundHandle);
    // With the handle cleared, a later pass through the same segment starts its sound anew.
    segment.soundHandle = 0;
}

// Puts the object exactly on the segment's starting end, so that an overshoot or shortfall in the
// last segment is not carried into this one. Null ends the movement: the object stays where it is
// and Update returns at once from then on.
void CAnimatedObject::StartSegment(CAnimationSegment* segment)
{
    mCurrent = segment;
    mSegmentTime = 0.0;
    if (!segment) {
        mCurrentId = STag();
        return;
    }
    mPosition = segment->reversed ? segment->end : segment->start;
    startObjectSound(segment->startSound.getText(), mPosition, segment->startVolume);
    if (segment->continuousSound.getLength() != 0 && !isObjectSoundPlaying(segment->soundHandle)) {
        segment->soundHandle =
            startObjectSound(segment->continuousSound.getText(), mPosition, segment->continuousVolume);
    }
    mCurrentId = segment->id;
}

void CAnimatedObject::EndOfChain()
{
    switch (mAction) {
    case kTurnBack:
        // The current segment stays current and is flown back from where the object stands,
        // without its start sound. A chain of A, B and C therefore runs A, B, C, C, B, A, A, B and
        // so on. Every segment is reversed now, so that the later ones already have their rates.
        mDirection = 1 - mDirection;
        for (CAnimationSegment* segment = mFirst; segment; segment = segment->next)
            segment->SetReversed(mDirection == 1);
        mSegmentTime = 0.0;
        return;
    case kFinish:
        StartSegment(nullptr);
        // The current segment is already cleared, so a further Update before the removal moves
        // nothing.
        RequestRemoval();
        return;
    default:
        StartSegment(nullptr);
        return;
    }
}

// Moves at most one segment on in a step; time left over after an arrival is dropped, since
// StartSegment sets the clock to zero.
void CAnimatedObject::Update()
{
    if (!mCurrent) return;
    const double dt = mTimeStep;
    CAnimationSegment& segment = *mCurrent;
    Move(segment, dt);
    mSegmentTime += dt;
    const bool forward = mDirection == 0;
    const SPosition& goal = forward ? segment.end : segment.start;
    // The time runs out as well, so that an object fast enough to step over
    // the reach of its goal cannot run on past it for ever.
    const bool arrived = mPosition.AngularDistance(goal) <= kSegmentEndReach || mSegmentTime >= segment.seconds;
    if (!arrived) return;
    // Leaving comes before starting, because StartSegment moves the object and the end sound
    // belongs at the place it has just reached.
    LeaveSegment(segment, forward);
    const bool atChainEnd = forward ? &segment == mLast : &segment == mFirst;
    // A loop needs no special case at its end: in the ring the last segment's next is the first,
    // and a single segment follows itself.
    if (atChainEnd && mAction != kLoop) {
        EndOfChain();
        return;
    }
    StartSegment(forward ? segment.next : segment.previous);
}
