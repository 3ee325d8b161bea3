#pragma once
// TAirplane: an airplane whose aerodynamics is a classical stability-
// derivative model instead of wing sections. Lift, drag and side-force
// coefficients and the rolling, pitching and yawing moments are sums of
// terms, each a coefficient evaluated at one flight variable (angle of
// attack, sideslip, their rates, body rates, Mach number, a control
// deflection) and scaled by the dynamic pressure, the wing area and the span
// or chord. Everything else (file items, controls, limits) is the airplane's.
//
// CJumboJet: an airplane with a type tag of its own and nothing else.
#include <cstdint>

#include "foundation/math/vector.h"
#include "sim/aero_cf.h"
#include "sim/airplane/airplane.h"

class TAirplane : public CAirplane {
public:
    // The derivatives in file order; each is evaluated at the variable its
    // comment names.
    enum EDerivative : int {
        kClu,           // Mach
        kClAlpha,       // alpha
        kClAlphaDot,    // alpha rate
        kClq,           // pitch rate
        kClde,          // elevator
        kCldf,          // flap
        kCdBeta,        // sideslip
        kCdAlpha,       // alpha
        kCdu,           // Mach
        kCdde,          // elevator
        kCddf,          // flap
        kCyBeta,        // sideslip
        kCyBetaDot,     // sideslip rate
        kCyp,           // roll rate
        kCyr,           // yaw rate
        kCyda,          // aileron
        kCydr,          // kept in the file, no force
        kClBeta,        // sideslip
        kClBetaDot,     // sideslip rate
        kClp,           // roll rate
        kClr,           // yaw rate
        kClda,          // aileron
        kCldr,          // rudder
        kRollFromAlpha, // kept in the file, no moment
        kCmu,           // kept in the file, no moment
        kCmAlpha,       // alpha
        kCmAlphaDot,    // alpha rate
        kCmq,           // pitch rate
        kCmde,          // elevator
        kCmdf,          // flap
        kCnBeta,        // sideslip
        kCnBetaDot,     // sideslip rate
        kCnp,           // roll rate
        kCnr,           // yaw rate
        kCnda,          // aileron
        kCndr,          // rudder
        kDerivativeCount
    };
    struct SDerivativeItem {
        uint32_t tag;
        const char* comment;
    };
    static const SDerivativeItem kDerivativeItems[kDerivativeCount];

    TAirplane();
    ~TAirplane() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A copy keeps the derivative model.
    CWorldObject* Clone() const override;
    TAirplane& operator=(const TAirplane& other);
    void Initialize() override;
    void ComputeAppliedForces() override;
    // The air data: Mach, dynamic pressure, alpha, sideslip and their rates.
    void UpdateWingAirflow() override;
    double GetBestGlideAngle() override;

    // in = (side, lift, drag) in wind axes; out in body axes.
    virtual void WindToBody(SVector& out, const SVector& in);
    virtual SVector ComputeMoments();
    // (CY, CL, CD), kept for later reading.
    virtual SVector ComputeCoefficients();
    virtual SVector ComputeForce();
    virtual double GetStallAngle();
    virtual double GetStallSpeedFromDerivatives();

    CAeroCf& GetDerivative(EDerivative which) { return mDerivatives[which]; }
    const CAeroCf& GetDerivative(EDerivative which) const { return mDerivatives[which]; }
    double GetAlpha() const { return mAlpha; }
    double GetBeta() const { return mBeta; }
    double GetAlphaRate() const { return mAlphaRate; }
    double GetBetaRate() const { return mBetaRate; }
    double GetSideForceCoefficient() const { return mCY; }
    double GetLiftCoefficient() const { return mCL; }
    double GetDragCoefficient() const { return mCD; }

private:
    // chord / 2V, 0 below 1 ft/s.
    double HalfChordOverSpeed() const;

    double mStallAngle = 0.0; // rad
    double mAlpha = 0.0;
    double mBeta = 0.0;
    double mAlphaRate = 0.0;
    double mBetaRate = 0.0;
    double mCL = 0.0;
    double mCD = 0.0;
    double mCY = 0.0;
    CAeroCf mDerivatives[kDerivativeCount];
};

class CJumboJet : public CAirplane {
public:
    CJumboJet();
    CWorldObject* Clone() const override;
};

// Installs the derivative airplane ('tpln') and the jumbo jet ('jmbo').
void installDerivativeAirplanes();
