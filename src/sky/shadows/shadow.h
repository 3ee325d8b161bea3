#pragma once
// CShadow: the ground shadow of a model object. A world object that finds
// where the light, passing the object, meets the ground and there draws its
// own shadow model tilted to the slope, fading as the object rises. It is the
// shadow part a model object creates through gModelPartFactory.
#include <cstdint>

#include "foundation/math/vector.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_object.h"

// The light the shadows fall along: a unit vector from the light toward the
// ground; false when there is no light. Reads the situation's light unless a
// test installs a light of its own.
using ShadowLightSource = bool (*)(SVector& direction);
extern ShadowLightSource gShadowLightSource;
bool situationShadowLight(SVector& direction);

// The elevation of the light above the horizon, radians.
double lightElevation(const SVector& direction);

class CShadow : public CWorldObject, public CShadowInterface {
public:
    CShadow() = default;
    ~CShadow() override;

    // Both bases read and write through the world object, so that the model
    // object's interface and the world object's own calls agree.
    int ReadObject(CStream& stream, bool callHooks) override { return CWorldObject::ReadObject(stream, callHooks); }
    int WriteObject(CStream& stream, const char* beginComment = nullptr, const char* endComment = nullptr) override
    {
        return CWorldObject::WriteObject(stream, beginComment, endComment);
    }
    int EndRead() override { return CWorldObject::EndRead(); }
    void BeginRead() override { CWorldObject::BeginRead(); }
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CShadow* Clone() const override;
    virtual void DrawShadow();
    virtual void DrawAt();
    void DrawModel() override { DrawShadow(); }
    void AddFiles(StringList& files) override;
    void AddFilesPass2(StringList& files) override;
    void AddFilesPass3(StringList& files) override;

    // The model object's shadow step: scenery and traffic keep the shadow
    // under the object on the ground; the others project it along the light.
    void Place(CModelObject& object, bool staticProjection) override;
    const SPosition& GetPosition() const override { return mPosition; }

    // 0 without light (nothing changes), else the on-ground flag of the new place.
    int Place(const SPosition& position, const double attitude[3], int height);
    // Feet; 0 without a light above the horizon.
    int ShadowLength(int height) const;
    void Update(int height);

    int32_t GetShadowLength() const { return mShadowLength; }
    int32_t GetHeading() const { return mHeading; }
    int32_t IsOnGround() const { return mOnGround; }
    float GetHeightAboveGround() const { return mHeightAboveGround; }
    CModelManagerInterface* GetModelManager() const { return mModelManager; }
    // The translucency DrawAt draws with (65535 at most); below 4096 nothing is drawn.
    static int32_t TranslucencyAt(double heightAboveGround);

private:
    int32_t mShadowLength = 0;
    int32_t mHeading = 0;  // pi / 32768
    CModelManagerInterface* mModelManager = nullptr;
    int32_t mOnGround = 0;
    float mHeightAboveGround = 0.0f;  // feet
};
