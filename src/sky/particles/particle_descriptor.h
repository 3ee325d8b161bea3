#pragma once
// SParticleDescriptor: how a generator's particles start: where (a point, a
// sphere or a circle round the emission point), in which direction and how
// fast (radial, or inside a cone), how long they live and their colour.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"

struct SParticleDescriptor : public CStreamableObject {
    static constexpr int32_t kPositionPoint = 1;
    static constexpr int32_t kPositionSphere = 2;
    static constexpr int32_t kPositionCircle = 3;
    static constexpr int32_t kVelocityRadial = 1;
    static constexpr int32_t kVelocityCone = 2;

    STag type;                 // the particle class: 'ptcl' or 'fcte'
    SPosition emissionPoint;   // set by the generator, never written
    int32_t positionMethod = kPositionPoint;
    SVector circleNormal;
    double circleRadius = 0.0;  // feet
    double sphereRadius = 0.0;  // feet
    int32_t velocityMethod = kVelocityRadial;
    SVector coneAxis;
    double coneAngle = 0.0;     // radians
    double speed = 0.0, speedSpread = 0.0;
    double lifespan = 0.0, lifespanSpread = 0.0;  // seconds
    int32_t facet = 0;
    int32_t facetSize = 256;    // 1/256 ft
    int32_t red = 0, green = 0, blue = 0;  // 0..255
    int32_t luminous = 0;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Checks the methods read, so that a bad file fails when it is read and
    // not inside a frame.
    int EndRead() override;
    // Raises the error of a method the particles cannot be started with.
    void CheckMethods() const;
};
