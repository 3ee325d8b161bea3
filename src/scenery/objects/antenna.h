#pragma once
// Radio and television masts made from a few numbers instead of a model: the
// tapering lattice tower (CAntenna, "antn") and the straight guyed mast
// (CAntennaPole, "antp"). Both are lined up with obstruction lights every
// 50 ft down from the top, the top one flashing red and white.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"
#include "scenery/objects/world_object.h"

class CAntenna : public CWorldObject {
public:
    static constexpr float kDefaultHeight = 200.0f;
    static constexpr float kDefaultTheta = 4.8f;
    static constexpr float kDefaultFeetPerSegment = 12.0f;

    CAntenna();

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    // The tower, its lights, with the eye set to the object.
    void DrawModel() override;
    // The height: the object's extent for the display list.
    int32_t GetDrawRadius() override;
    void SnapToGround() override;

    // Writes the antenna as a text stream "edtr" into "data\<name>".
    virtual void SaveToFile(const char* name);
    // The setters keep the current value for a value that is not finite,
    // for a height or segment length not above 0, and for a length beyond
    // 100,000 ft.
    virtual void SetHeight(float value);
    virtual float GetHeight() const { return height; }
    virtual void SetTheta(float value);
    virtual float GetTheta() const { return theta; }
    virtual void SetFeetPerSegment(float value);
    virtual float GetFeetPerSegment() const { return feetPerSegment; }
    virtual void DrawFar();
    virtual void DrawNear();
    virtual void DrawFlashingLight(int32_t y);
    virtual void DrawSteadyLight(int32_t y);
    virtual void DrawLights();

    int32_t GetLightPhase() const { return lightPhase; }
    int32_t GetPhaseDuration() const { return phaseDuration; }
    const int32_t* GetLegOffsets() const { return legOffset; }
    // The fog band (0..16) of the frame being drawn.
    int32_t GetFogBand() const { return fogBand; }

protected:
    friend class CAntennaPole;
    // The number of rings and the height of ring i (1/256 ft).
    int32_t RingCount() const;
    int32_t RingHeight(int32_t ring) const;
    // Band colour 1 or 7 of the ring at y.
    int32_t BandColour(int32_t y) const;
    // Sets the line colour of a band colour, fogged.
    void SelectBandColour(int32_t colour) const;
    void Line(const SIntVector& a, const SIntVector& b) const;
    void Point(int32_t y, int32_t colour) const;
    // The nine lines between the corners of two rings.
    void JoinRings(const SIntVector lower[3], const SIntVector upper[3]) const;
    void DrawTip() const;

    float height = kDefaultHeight;
    float theta = kDefaultTheta;
    float feetPerSegment = kDefaultFeetPerSegment;
    int32_t lightTimer = 0;
    int32_t lightPhase = 0;
    int32_t phaseDuration = 131072;
    int32_t legOffset[3] = {};
    int32_t fogBand = 0;
};

class CAntennaPole : public CAntenna {
public:
    static constexpr float kDefaultRadius = 8.0f;

    CAntennaPole();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    void DrawNear() override;

    virtual float GetRadius() const { return radius; }
    virtual void SetRadius(float value);
    using CWorldObject::CopyFrom;
    // Takes another antenna's shape and light state; the radius stays.
    virtual void CopyFrom(const CAntenna& other);

private:
    float radius = kDefaultRadius;
};

// Registers the creators of "antn" and "antp".
void registerAntennaTypes();

// The line and light-point drawing of the masts; tests record them.
struct SAntennaDrawHooks {
    void (*line)(const SIntVector& a, const SIntVector& b, int32_t paletteIndex) = nullptr;
    void (*point)(const SIntVector& at, int32_t paletteIndex) = nullptr;
};
extern SAntennaDrawHooks gAntennaDrawHooks;
