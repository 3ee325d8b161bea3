#pragma once
// CAirfoil: a named pair of coefficients, lift and drag against the angle of
// attack, with the lift limits and the stall angles (radians) of the section.
// Wing sections take their curves from one. CAirfoilList owns its airfoils.
#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "sim/aero_cf.h"

class CAirfoil : public CStreamableObject {
public:
    CAirfoil() = default;
    CAirfoil(const CAirfoil& other) = default;
    CAirfoil& operator=(const CAirfoil& other) = default;

    int ReadTag(STag tag, CStream& stream) override;
    // All seven items into any stream (the coefficients write their data into
    // vehicle streams only).
    void WriteTags(CStream& stream) override;
    virtual CAirfoil* Clone();

    VRKStr name;
    CAeroCf lift;
    CAeroCf drag;
    double maxLift = 0.0;      // 'cLmx'
    double minLift = 0.0;      // 'cLmn'
    double maxStallAngle = 0.0; // 'samx', radians
    double minStallAngle = 0.0; // 'samn', radians
};

class CAirfoilList : public DSTypedList<CAirfoil> {
public:
    explicit CAirfoilList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CAirfoilIter = DSTypedIterator<CAirfoil>;
