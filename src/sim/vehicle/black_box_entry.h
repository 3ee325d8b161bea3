#pragma once
// Snapshot entries of the black-box recorder. An entry serialises itself into
// a binary stream of at most GetSize bytes and reads itself back; two entries
// interpolate into a third for a replay time between them.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/tag.h"

class CStream;

class CBlackBoxEntry {
public:
    virtual ~CBlackBoxEntry() = default;
    // The bytes one serialised entry reserves in the recorder's buffer.
    virtual int32_t GetSize() const = 0;
    virtual void Write(CStream& stream) const = 0;
    virtual void Read(CStream& stream) = 0;
    // This entry := a + (b − a) × fraction, field by field.
    virtual void Interpolate(const CBlackBoxEntry& a, const CBlackBoxEntry& b, float fraction) = 0;
    virtual STag GetTag() const = 0;
};

// The motion entry of vehicles ('basc'). The vehicle decides what each field
// holds (centre of gravity, air velocity, model position, angles, angular
// velocity, controls and throttle).
class CBlackBoxBasicEntry : public CBlackBoxEntry {
public:
    static constexpr uint32_t kTag = 'basc';
    // Reserved per entry; the encoding itself takes kEncodedSize bytes.
    static constexpr int32_t kSize = 161;
    static constexpr int32_t kEncodedSize = 152;

    int32_t GetSize() const override { return kSize; }
    void Write(CStream& stream) const override;
    void Read(CStream& stream) override;
    void Interpolate(const CBlackBoxEntry& a, const CBlackBoxEntry& b, float fraction) override;
    STag GetTag() const override { return tag; }

    STag tag{kTag};
    SPosition cgPosition;
    SVector velocity;
    SPosition modelPosition;
    SVector angles;
    SVector angularVelocity;
    float controls[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
