#pragma once
// CCockpitLight: one light of a cockpit panel ('lite' in the panel file),
// tied to a light-setting subsystem of the vehicle that says whether the
// light has power and is switched on, and how bright it is. The panel
// derives its brightness and its gauges' lighting from these lights (the
// lighting operations of CCockpit, cockpit_light.cpp).
#include <cstdint>

#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"

class CLightSettingState;

// The tag that stands for the panel's daylight wherever a light tag is
// expected: always on, at the panel's base brightness.
inline constexpr uint32_t kAmbientLightTag = 'ambi';

class CCockpitLight : public CStreamableObject, public CEventHandler {
public:
    // The owner (the vehicle) and the light become each other's receivers.
    explicit CCockpitLight(CEventHandler* owner);
    ~CCockpitLight() override;
    CCockpitLight(const CCockpitLight&) = delete;
    CCockpitLight& operator=(const CCockpitLight&) = delete;

    // 'id__', 'ambi', 'msg_'.
    int ReadTag(STag tag, CStream& stream) override;
    // Lights are read from panel files only; nothing is written.
    void WriteTags(CStream& stream) override;

    // Asks the vehicle for the light's subsystem with 'getd'. Only a
    // CLightSettingState that records itself as the receiver is taken; any
    // other answer leaves the light off and without a state, and SetLevel
    // then sends nothing.
    virtual void Connect();
    virtual bool HasId(STag tag) const { return mId == tag; }
    virtual int32_t IsOn() const { return mOn; }
    // Sets the state's level ('setd' with DATATAG 'levl'), then reads it
    // back ('getd'); nothing without a connected state.
    virtual void SetLevel(float level);
    // 0 when off; an ambient light gives the situation's ambient level when
    // that is brighter than its own.
    virtual float GetLevel() const;
    virtual void SetOwner(CEventHandler* owner);
    // Takes the state's on flag and level; 1 when either changed.
    virtual int Refresh();
    virtual bool IsAmbient() const { return mAmbient != 0; }

    STag GetId() const { return mId; }
    // The state that answered Connect while it exists; null otherwise.
    CLightSettingState* GetState() const { return HasState() ? mState : nullptr; }
    EventMessage& GetMessage() { return mMessage; }
    CEventHandler* GetOwner() const { return mOwner; }

private:
    // Whether the state answered Connect and still exists.
    bool HasState() const;
    void ForgetState();

    CEventHandler* mOwner = nullptr;
    STag mId;
    EventMessage mMessage;
    int32_t mAmbient = 0;
    // -1 until the first Connect.
    int32_t mOn = -1;
    float mLevel = 0.0f;
    CLightSettingState* mState = nullptr; // not owned
};
