#pragma once
// The retractable landing gear of a vehicle: the gear manager (the vehicle's
// 'germ' item) holds the gears, each gear its moving parts (struts, wheels,
// doors). One sequence clock runs from 0 (all retracted) to the total deploy
// time (all extended); every gear and every part has its own window on that
// clock, so that doors open before the struts swing and close after them.
// Parts move the named parts of the vehicle's articulated model.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CArticPartModel;
class CStream;
class CVehicle;

// Degrees to radians and back, as the parts and the part report use them.
inline constexpr double kGearDegreesToRadians = 0.0174532925199433;
inline constexpr double kGearRadiansToDegrees = 57.2957795130822;
// Knots to ft/s, and back as the speed checks convert.
inline constexpr double kGearKnotsToFeetPerSecond = 1.689;
inline constexpr double kGearFeetPerSecondToKnots = 0.5920663114268798;
// A file holding more gears, or more parts in a gear, is taken for damaged:
// the rest are reported and passed over.
inline constexpr int32_t kMaxGearItems = 256;

class CMovePart : public CStreamableObject {
public:
    // The model axis whose angle the part turns.
    enum EAxis : int32_t { kLateral = 1, kVertical = 2, kLongitudinal = 3 };

    int ReadTag(STag tag, CStream& stream) override;
    // Only into vehicle streams.
    void WriteTags(CStream& stream) override;

    // Every field but the model, which becomes null.
    virtual void CopyFrom(const CMovePart& other);
    virtual CMovePart* Clone() const;
    virtual void Start() { }
    virtual void SetModel(CArticPartModel* partModel) { model = partModel; }
    virtual void Update(float clock);
    // The part's placement as the model holds it now.
    virtual void WriteReport(CStream* stream);
    virtual void SetDirection(int32_t value) { direction = value; }
    // Hidden while the gear is up, when the part has the hide flag.
    virtual void SetHidden(int up);

    const VRKStr& GetName() const { return name; }
    int32_t GetAxis() const { return axis; }
    int32_t GetDirection() const { return direction; }
    float GetBeginTime() const { return beginTime; }
    float GetEndTime() const { return endTime; }
    CArticPartModel* GetModel() const { return model; }

private:
    CArticPartModel* model = nullptr; // not owned
    VRKStr name;
    int32_t axis = kLongitudinal;
    float beginTime = 0.0f; // s on the sequence clock
    float endTime = 0.0f;
    SVector beginAngles; // degrees
    SVector endAngles;
    SVector beginPosition; // ft, in the model's frame
    SVector endPosition;
    int32_t hasAngles = 0;
    int32_t hasPositions = 0;
    int32_t hide = 0;
    int32_t direction = 0;
    bool modelReported = false;
};

class CMovePartList : public DSTypedList<CMovePart> {
public:
    CMovePartList() : DSTypedList<CMovePart>(false) { }
};
using CMovePartIter = DSTypedIterator<CMovePart>;

class CGear : public CStreamableObject {
public:
    enum EState : int32_t { kUp = 1, kDown = 2, kRetracting = 3, kExtending = 4 };

    CGear() = default;
    ~CGear() override;
    CGear(const CGear&) = delete;
    CGear& operator=(const CGear&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    virtual void CopyFrom(const CGear& other);
    virtual CGear* Clone() const;
    // Up becomes retracting, down extending, so that the next Update brings
    // the gear and its parts to where they belong.
    virtual void Start();
    virtual void BeforeSpeedCheck() { }
    virtual void Update(float clock);
    virtual void AfterStart() { }
    virtual void Extend();
    virtual void Retract();
    virtual void Toggle();
    virtual int32_t GetState() const { return state; }
    virtual int HasChanged() const { return changed; }
    virtual void ClearChanged() { changed = 0; }
    virtual void SetChanged() { changed = 1; }
    virtual void SetUp();
    virtual void SetVehicle(CVehicle* owner) { vehicle = owner; }
    virtual void Command(int down);
    virtual STag GetTypeTag() const { return STag('gear'); }
    virtual float GetPosition() const { return position; }
    virtual void AddPart(CMovePart* part);
    virtual void SetModel(CArticPartModel* model);
    virtual void WritePartReport(CStream* stream);
    virtual void SetPartDirection(int32_t direction);
    virtual void SetPartsHidden(int up);

    int32_t GetCommanded() const { return commanded; }
    float GetBeginTime() const { return beginTime; }
    float GetEndTime() const { return endTime; }
    const CMovePartList* GetParts() const { return partList; }
    int32_t GetPartCount() const { return partList ? partList->count() : 0; }

private:
    int32_t state = kDown;
    int32_t commanded = kDown;
    CVehicle* vehicle = nullptr; // not owned
    int32_t changed = 0;
    float position = 0.0f;
    CMovePartList* partList = nullptr;
    float beginTime = 0.0f; // s on the sequence clock
    float endTime = 0.0f;
};

class CGearList : public DSTypedList<CGear> {
public:
    CGearList() : DSTypedList<CGear>(false) { }
};
using CGearIter = DSTypedIterator<CGear>;

class CGearManager : public CStreamableObject {
public:
    explicit CGearManager(CVehicle* owner = nullptr) : vehicle(owner) { }
    ~CGearManager() override;
    CGearManager(const CGearManager&) = delete;
    CGearManager& operator=(const CGearManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Gives the gears read the vehicle and its model, and reports a deploy
    // time that no gear could run on.
    int EndRead() override;

    virtual void ExtendAll();
    // Not at or below 30 knots (the gear would fold on the ground): then
    // nothing happens and 0 comes back.
    virtual int RetractAll();
    virtual void ToggleAll();
    virtual void SetAllUp();
    // Every gear to the end it is at or heading for, parts included.
    virtual void Settle();
    virtual void Update(double dt);
    virtual void CheckSpeedLimits();
    virtual void SetVehicle(CVehicle* owner);
    virtual void AddGear(CGear* gear);
    virtual CGearManager* Clone() const;
    virtual void CopyFrom(const CGearManager& other);
    virtual int TestAndClearChanged();
    virtual int AllChangedUp() const;
    virtual int AnyChangedNotUp() const;
    virtual int AllDown() const;
    virtual int AllUp() const;
    virtual int AnyInTransit() const;
    virtual float GetPosition() const;
    virtual int CommandGear(int32_t gearNum, int down);
    virtual int32_t GetGearState(int32_t gearNum) const;
    virtual void WritePartReport();
    virtual void SetPartsHidden(int up);
    virtual void ResetClock();

    // The travel 0 (up) .. 1 (down) the sequence clock gives.
    double GetTravel() const;
    CVehicle* GetVehicle() const { return vehicle; }
    float GetClock() const { return clock; }
    float GetSequenceTime() const { return seqTime; }
    int32_t GetDirection() const { return direction; }
    int32_t GetReportFlag() const { return report; }
    int32_t GetGearCount() const { return gearList ? gearList->count() : 0; }
    const CGearList* GetGears() const { return gearList; }
    // The limits in knots: extended, extending, retracting.
    const int32_t* GetSpeedLimits() const { return limits; }

private:
    // The gear of a situation file's 'gear' item, read again; an index the
    // list does not hold is reported and its object dropped.
    void ReadSituationGear(CStream& stream);
    CGear* GearAt(int32_t gearNum) const;

    CGearList* gearList = nullptr;
    CVehicle* vehicle = nullptr; // not owned
    int32_t changed = 0;
    float clock = 0.0f;   // s: 0 fully retracted, seqTime fully extended
    float seqTime = 0.0f; // s
    int32_t direction = 1;
    int32_t report = 0;
    int32_t limits[3] = {0, 0, 0}; // knots; 0 or less: none
    // A deploy time of no length is told once, however often it is read.
    bool deployTimeReported = false;
};
