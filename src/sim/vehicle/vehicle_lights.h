#pragma once
// The exterior lights a vehicle carries: steady or blinking running lights,
// strobes and spot lights with a light cone. Each light sits in the space of
// one named part of the vehicle's articulated model (1/256 ft), may name an
// alternate part to use when the first is missing, has a purpose and is
// switched on and off by purpose or one by one. A vehicle owns one
// CVehicleLightManager (its 'ltmn' item), which keeps its lights in a
// 51-slot hash table keyed by each light's identity tag.
#include <cstdint>
#include <memory>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "render/images/texture_record.h"

class CStream;
class CVehicle;
class StringList;

// A light's purpose: what it is for, and what switches it.
enum EVehicleLightPurpose : int32_t {
    kLightUnknown = 0,
    kLightNav = 1,
    kLightLand = 2,
    kLightTaxi = 3,
    kLightBeacon = 4,
    kLightIce = 5,
    kLightStrobe = 6,
    kLightRecognition = 7,
};
inline constexpr int32_t kLightPurposeCount = 8;

// The index of the exactly matching name (case-sensitive), 0 when none does.
int32_t FindPurpose(const char* name);
// "UNKNOWN" for an index out of range.
const char* GetPurposeName(int32_t purpose);

class CVehicleLight : public CStreamableObject {
public:
    // Part names keep their first 14 characters.
    static constexpr int kPartNameLength = 14;
    // The intensity that is not written (16.16).
    static constexpr int32_t kFullIntensity = 0xFFFF;

    CVehicleLight();
    ~CVehicleLight() override;
    CVehicleLight(const CVehicleLight&) = delete;
    CVehicleLight& operator=(const CVehicleLight&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    virtual void Draw() { }
    // One frame, with the frame time of gFrameTime (1/65536 s).
    virtual void Update() { }
    virtual void TurnOn() { on = 1; }
    virtual void TurnOff() { on = 0; }
    // The new state: on unless it was on.
    virtual int Toggle();
    virtual bool IsOn() const { return on == 1; }
    virtual bool IsOff() const { return on == 0; }
    virtual bool IsLandingLight() const { return purpose == kLightLand; }
    virtual bool IsNavLight() const { return purpose == kLightNav; }
    virtual bool IsTaxiLight() const { return purpose == kLightTaxi; }
    virtual bool IsBeaconLight() const { return purpose == kLightBeacon; }
    virtual bool IsIceLight() const { return purpose == kLightIce; }
    virtual bool IsStrobeLight() const { return purpose == kLightStrobe; }
    virtual bool IsRecognitionLight() const { return purpose == kLightRecognition; }
    virtual bool HasPurpose(int32_t which) const { return purpose == which; }
    // A light of the same class, a copy of this one, for the vehicle.
    virtual CVehicleLight* Clone(CVehicle* owner) const;
    // The art files the light draws with.
    virtual void AddArtFiles(StringList&) const { }

    // Names cut to 14 characters; null or empty clears.
    void SetPartName(const char* name);
    void SetAlternatePartName(const char* name);
    const char* GetPartName() const { return partName; }
    const char* GetAlternatePartName() const { return alternatePartName; }

    STag classTag{'vlit'};
    STag identityTag{};
    int32_t location[3] = {0, 0, 0};           // 1/256 ft in the part's space
    int32_t alternateLocation[3] = {0, 0, 0};  // 1/256 ft in the alternate part's space
    int32_t phase = 1;                         // 1 lit; blinking alternates it with 0
    int32_t on = 0;
    int32_t intensity = kFullIntensity;        // 16.16
    CVehicle* vehicle = nullptr;               // not owned
    int32_t useAlternate = 0;                  // drawn at the alternate part
    int32_t purpose = kLightUnknown;

protected:
    // Copies what every light carries (the Clone of each class).
    void CopyFrom(const CVehicleLight& other);
    // Hangs the light's draw callback on its part (or its alternate part)
    // of the vehicle's models.
    void AttachToPart(void (*draw)(void* light, void* data));

private:
    char partName[kPartNameLength + 1] = {};
    char alternatePartName[kPartNameLength + 1] = {};
};

class CRunningLight : public CVehicleLight {
public:
    CRunningLight();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Draw() override;
    void Update() override;
    CVehicleLight* Clone(CVehicle* owner) const override;
    void AddArtFiles(StringList& files) const override;

    CTextureRecord firstTexture;
    CTextureRecord secondTexture;
    int32_t phaseTime = 0;          // 1/65536 s
    int32_t textureSelect = 0;      // draws the second texture when set
    int32_t onTime = 0, offTime = 0;  // 1/65536 s; blinking needs both

protected:
    void CopyRunning(const CRunningLight& other);
};

class CStrobeLight : public CRunningLight {
public:
    CStrobeLight();

    void Update() override;
    CVehicleLight* Clone(CVehicle* owner) const override;
};

class CSpotLight : public CVehicleLight {
public:
    CSpotLight();

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Draw() override;
    void Update() override;
    CVehicleLight* Clone(CVehicle* owner) const override;
    void AddArtFiles(StringList& files) const override;

    float radius = 0.0f;          // of the light bitmap, ft
    float initialHeading = 0.0f;  // radians
    float heading = 0.0f;
    float initialPitch = 0.0f;
    float pitch = 0.0f;
    float spinSpeed = 0.0f;       // heading, radians per second
    float coneLength = 0.0f;      // ft
    float coneRimRadius = 0.0f;
    float coneBaseRadius = 0.0f;
    CTextureRecord coneTexture;
    CTextureRecord lightTexture;
    float brightness = 0.0f;
};

class CVehicleLightManager : public CStreamableObject {
public:
    static constexpr int kSlotCount = 51;

    CVehicleLightManager() = default;
    ~CVehicleLightManager() override;
    CVehicleLightManager(const CVehicleLightManager&) = delete;
    CVehicleLightManager& operator=(const CVehicleLightManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    virtual void SetLights(int on) { SetLights(kAllPurposes, on); }
    virtual void SetLandingLights(int on) { SetLights(kLightLand, on); }
    virtual void SetNavLights(int on) { SetLights(kLightNav, on); }
    virtual void SetTaxiLights(int on) { SetLights(kLightTaxi, on); }
    virtual void SetBeaconLights(int on) { SetLights(kLightBeacon, on); }
    virtual void SetIceLights(int on) { SetLights(kLightIce, on); }
    virtual void SetStrobeLights(int on) { SetLights(kLightStrobe, on); }
    virtual void SetRecognitionLights(int on) { SetLights(kLightRecognition, on); }
    virtual int AreLightsOn() const { return AreLightsOn(kAllPurposes); }
    virtual int AreNavLightsOn() const { return AreLightsOn(kLightNav); }
    virtual int AreLandingLightsOn() const { return AreLightsOn(kLightLand); }
    virtual int AreTaxiLightsOn() const { return AreLightsOn(kLightTaxi); }
    virtual int AreBeaconLightsOn() const { return AreLightsOn(kLightBeacon); }
    virtual int AreIceLightsOn() const { return AreLightsOn(kLightIce); }
    virtual int AreStrobeLightsOn() const { return AreLightsOn(kLightStrobe); }
    virtual int AreRecognitionLightsOn() const { return AreLightsOn(kLightRecognition); }

    // Every light (kAllPurposes) or those of one purpose.
    static constexpr int32_t kAllPurposes = -1;
    void SetLights(int32_t which, int on);
    int AreLightsOn(int32_t which) const;

    void Clear();
    bool IsFull() const { return count == kSlotCount; }
    int GetCount() const { return count; }
    // Takes the light (deleted when it does not fit) and sets its identity tag.
    void Add(STag key, CVehicleLight* light);
    // Takes the light as Add does but leaves its identity tag as it is.
    void Store(STag key, CVehicleLight* light);
    CVehicleLight* Find(STag key) const;
    void UpdateAll();
    void SetVehicle(CVehicle* owner);
    CVehicle* GetVehicle() const { return vehicle; }
    void AddArtFiles(StringList& files) const;
    void Assign(const CVehicleLightManager& other);
    CVehicleLightManager* Clone(CVehicle* owner) const;

    // The light in a slot (table order), null for an empty one.
    CVehicleLight* LightAt(int slot) const;
    STag KeyAt(int slot) const;

private:
    struct SEntry {
        STag key;
        std::unique_ptr<CVehicleLight> light;
    };
    void Insert(std::unique_ptr<SEntry> entry);

    int count = 0;
    std::unique_ptr<SEntry> slots[kSlotCount];
    CVehicle* vehicle = nullptr;
};

// What the lights need of the scene, which lies above the simulation: the
// draw-last list that spot lights enter to draw after the opaque scene.
struct SVehicleLightSceneHooks {
    void (*drawLast)(void (*callback)(void* argument), void* argument) = nullptr;
};
extern SVehicleLightSceneHooks gVehicleLightSceneHooks;

// The 'vlit' creators, the vehicles' 'ltmn' equipment entry and the
// airplane's switching of lights by purpose.
void installVehicleLights();
