#pragma once
// CSubsystem: the base of every aircraft system (a battery, a switch, a
// gauge's data source, a pump, a radio). A vehicle's system container
// creates each one from its four-character type tag, lets it read its
// settings from the vehicle file, initializes and connects the whole set and
// updates it every frame.
//
// A subsystem is addressed by its unit id (a tag, by default its type), a
// unit number (1, 2 ... for several units of one kind; 0 in a message means
// any) and a hardware type. Subsystems exchange EventMessages with this
// addressing: GROUP holds the target's unit id, user field HARDWARE its
// hardware type, UNIT its unit number, ID the action ('getd' ask for a value,
// 'setd' set a value, 'refr' ask for the object's address, 'chan' a value
// changed), DATATAG the datum asked for; SYSTEM is 0. The answering subsystem
// puts itself into the receiver field. A broadcast goes to the subsystem's
// receivers, then to its owning vehicle, which hands it to the container.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/containers/ds_list.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "systems/network/hardware_type.h"
#include "systems/network/subsystem_sound.h"

class CStream;
class CSubsystemContainer;
class CVehicle;
class StringList;

class CSubsystem : public CStreamableObject, public CEventHandler {
public:
    explicit CSubsystem(STag id);
    ~CSubsystem() override;
    CSubsystem(const CSubsystem&) = delete;
    // Copies the identity, address, owner, indication, lag rate, period and
    // timer, both flags and a copy of the own message; not the event links.
    CSubsystem& operator=(const CSubsystem& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Adds the sound file and its companions.
    virtual void AddSoundFiles(StringList& files);
    // Vehicle events the container forwards to every subsystem; empty here.
    virtual void VehicleHookA(int32_t argument);
    virtual void VehicleHookB(int32_t argument);
    // Stops the sound.
    virtual void Pause();
    virtual void Resume();
    virtual void VehicleHookC();
    // Creates the own message (addressed to this subsystem) and gives the
    // sound its owner.
    virtual void Initialize();
    virtual void VehicleHookD();
    virtual void Simulate(double dt);
    virtual void Update(double dt);
    virtual void UpdateControls();
    // The electrical layer's operations; empty here.
    virtual void Announce();
    virtual void UpdateLoads();
    virtual void SetMaxVoltage(const double* volts);
    virtual void Connect();
    // The base version is not meant to be called (a check reports it); it
    // makes a subsystem of the same type and copies this one into it.
    virtual CSubsystem* Clone();
    virtual STag GetId() const { return id; }
    virtual void SetTag(STag entryTag) { tag = entryTag; }
    virtual HardwareType GetHardwareType() const { return hardwareType; }
    virtual void SetHardwareType(HardwareType type) { hardwareType = type; }
    virtual STag GetUnitId() const { return unitId; }
    virtual int32_t GetUnitNumber() const { return unitNumber; }
    virtual double GetIndication() const { return indication; }
    virtual double* GetIndicationAddress() { return &indication; }

    // Asks the subsystem of the address for a pointer ('refr'). *out takes
    // the answer only when its data type is the one asked for; an untyped
    // answer is the answering CSubsystem, which callers dynamic_cast. When
    // none comes, the denial is logged, or without a log reported as a check.
    // True when *out holds an address afterwards.
    virtual bool RequestAddress(STag targetId, CSubsystem** out, HardwareType hardware);
    virtual bool RequestAddress(STag targetId, int32_t** out, HardwareType hardware);
    virtual bool RequestAddress(STag targetId, double** out, HardwareType hardware);
    // Stores a changed value and publishes it with 'chan' to the address;
    // 0 (nothing sent) when the value is unchanged.
    virtual int SendChange(STag targetId, double* stored, double value, HardwareType hardware, int32_t unit);
    virtual int SendChange(STag targetId, int32_t* stored, int32_t value, HardwareType hardware, int32_t unit);
    // The same to this subsystem's own address.
    virtual int SendChange(double* stored, double value);
    virtual int SendChange(int32_t* stored, int32_t value);
    // *dst becomes a copy of src sent by this subsystem, without receiver
    // (null src: none).
    virtual void CopyMessage(EventMessage** dst, const EventMessage* src);
    // *dst becomes a new message sent by this subsystem, read as an embedded
    // object.
    virtual void ReadMessage(CStream& stream, EventMessage** dst);
    virtual void WriteMessage(CStream& stream, EventMessage* const* src);
    // The time to hand Update: dt without a period; otherwise the period
    // each time the timer reaches it, else 0.
    virtual double TimeToUpdate(double dt);
    virtual void RequestElectricalUpdate();
    virtual bool IsOwner(const CVehicle* vehicle) const { return vehicle == owner; }
    virtual void UpdateState();
    // Negative periods become 0; the timer starts full, so the first call
    // of TimeToUpdate fires.
    virtual void SetUpdatePeriod(double period);
    virtual void SetOwner(CVehicle* vehicle);
    // The owning vehicle's container, or null.
    virtual CSubsystemContainer* GetSystems() const;
    virtual FILE* GetLogFilePointer() const;
    virtual void PrintInfo();
    virtual void PrintMessage(const EventMessage* message);

    // First to the receivers, then (unanswered) to the owning vehicle.
    int Broadcast(int32_t id, int32_t group, EventMessage* message) override;

    // 'getd' to the address; the subsystem that answered, or null.
    CEventHandler* FindResponder(STag targetId, HardwareType hardware, int32_t unit);

    // A check that would fail every frame for the same data: reported the
    // first time for this subsystem and expression, silent afterwards.
    // Returns holds.
    bool CheckOnce(bool holds, const char* expression, const char* file, int line);

    STag GetTag() const { return tag; }
    CVehicle* GetOwner() const { return owner; }
    double GetLagRate() const { return lagRate; }
    double GetUpdatePeriod() const { return updatePeriod; }
    double GetUpdateTimer() const { return updateTimer; }
    int32_t IsSimulated() const { return simulated; }
    int32_t IsControl() const { return control; }
    int32_t IsDebug() const { return debug; }
    const EventMessage* GetMessageInfo() const { return msgInfo; }
    const SSubsystemSound* GetSound() const { return sound; }
    int32_t GetQuietState() const { return quietState; }

protected:
    // Items that no class of the chain reads; passed over by default.
    virtual int ReadUnknownTag(STag tag, CStream& stream);
    void ReadUnitNumber(CStream& stream);
    void ReadSoundName(CStream& stream);
    // printf into the log; nothing without one.
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    STag id;
    STag tag;
    STag unitId;
    int32_t unitNumber = 1;
    CVehicle* owner = nullptr;
    double indication = 0.0;
    double lagRate = 0.0; // per second
    HardwareType hardwareType = HW::UNKNOWN;
    double updatePeriod = 0.0; // seconds; 0 updates every frame
    double updateTimer = 0.0;
    int32_t simulated = 0;
    int32_t control = 0;
    int32_t debug = 0;
    EventMessage* msgInfo = nullptr;
    SSubsystemSound* sound = nullptr;
    int32_t quietState = 1;

private:
    template <class T>
    bool RequestTypedAddress(STag targetId, T** out, HardwareType hardware, int32_t dataType, const char* check);
    template <class T>
    int SendTypedChange(STag targetId, T* stored, T value, HardwareType hardware, int32_t unit);

    // The expressions already reported by CheckOnce.
    std::vector<const char*> mReportedChecks;
};

class CSubsystemList : public DSTypedList<CSubsystem> {
public:
    explicit CSubsystemList(bool referenceList = false) : DSTypedList<CSubsystem>(referenceList) { }
};
using CSubsystemIter = DSTypedIterator<CSubsystem>;

class EventMessageList : public DSTypedList<EventMessage> {
public:
    explicit EventMessageList(bool referenceList = false) : DSTypedList<EventMessage>(referenceList) { }
};
using EventMessageIter = DSTypedIterator<EventMessage>;

// A new subsystem of a 'subs' type tag from the object factory. Raises
// "Subsystem is not registered" for a tag without a creator, and
// "CreateSubsystem: wrong system type returned" when the object made is not
// a subsystem of that type.
CSubsystem* CreateSubsystem(STag type);

// A new subsystem of the class, a copy of the original (its operator= copies
// every field, announcers included).
template <class T> CSubsystem* cloneSubsystem(const T& original)
{
    auto* copy = new T;
    *copy = original;
    return copy;
}
