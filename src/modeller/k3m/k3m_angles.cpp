/*
 * Turns an object's unit axes into pitch, bank and heading, and turns such angles back into axes.
 * Pitch comes from the forward axis first; its cosine then scales the other components to give
 * heading and bank, each through one helper that finds an angle from its sine and cosine. The same
 * templates serve float and double, with constants for each, so the forward and backward formulas
 * must be changed together.
 */
#include "modeller/k3m/k3m_angles.h"

#include <cmath>

namespace modeller {

namespace {

// The constants of each precision, as the two exporters spell them.
template <typename T>
struct SAngleConstants;

template <>
struct SAngleConstants<float> {
    static constexpr float kPi = 3.1415927f;
    static constexpr float kHalfPi = 1.5707964f;
    static constexpr float kThreeHalvesPi = 4.712389f;
};

// These are rounded to eleven decimals, so swapping in a fuller pi would change the last digits of
// the results.
template <>
struct SAngleConstants<double> {
    static constexpr double kPi = 3.14159265359;
    static constexpr double kHalfPi = 1.57079632679;
    static constexpr double kThreeHalvesPi = 4.71238898038;
};

// The second branch's pi and the full turn are the same text in both.
constexpr double kPiNear = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

// Uses the arc cosine where the sine is steep to invert, near 1 or -1, and the arc sine elsewhere;
// the other input settles the half of the circle. Sine 0.5 with cosine -0.866 gives 0.524, then pi
// - 0.524 = 2.618. Sine -0.866 with cosine 0.5 gives 1.047, negated and then raised by a full turn
// to 5.236.
template <typename T>
T angleFromSineCosine(T sine, T cosine)
{
    T theta;
    if (sine >= T(0.707) || sine <= T(-0.707)) {
        // Rounding can carry the cosine just past 1 or -1, where acos would give a NaN.
        if (cosine <= T(-1)) theta = SAngleConstants<T>::kPi;
        else if (cosine >= T(1)) theta = 0;
        else theta = static_cast<T>(std::acos(static_cast<double>(cosine)));
        if (sine < 0) theta = -theta;
    } else {
        theta = static_cast<T>(std::asin(static_cast<double>(sine)));
        if (cosine < 0) theta = static_cast<T>(kPiNear - theta);
    }
    // -0 < 0 is false: a negative zero stays as it is.
    if (theta < 0) theta = static_cast<T>(theta + kTwoPi);
    return theta;
}

template <typename T>
SK3mAngles<T> computeOrientationAngles(const SK3mVector<T>& forward, const SK3mVector<T>& right,
                                       const SK3mVector<T>& up)
{
    SK3mAngles<T> angles;
    const T s = -forward.y;
    T c;
    // The limits also catch a forward axis slightly longer than one, which asin could not take.
    if (s <= T(-1)) {
        angles.p = SAngleConstants<T>::kThreeHalvesPi;
        c = 0;
    } else if (s >= T(1)) {
        angles.p = SAngleConstants<T>::kHalfPi;
        c = 0;
    } else {
        angles.p = static_cast<T>(std::asin(static_cast<double>(s)));
        if (angles.p < 0) angles.p = static_cast<T>(angles.p + kTwoPi);
        // The positive root is the right one, because asin keeps the pitch within a quarter turn
        // of level.
        c = static_cast<T>(std::sqrt(1.0 - static_cast<double>(s) * static_cast<double>(s)));
    }
    if (c > 0) {
        angles.h = angleFromSineCosine<T>(forward.x / c, forward.z / c);
        angles.b = angleFromSineCosine<T>(right.y / c, up.y / c);
    } else {
        // Looking straight up or down: the heading comes from the right axis.
        angles.b = 0;
        // Heading and bank turn about the same line here, so bank is fixed at 0. The right axis is
        // then (cos h, 0, -sin h), which gives both inputs.
        angles.h = angleFromSineCosine<T>(-right.z, right.x);
    }
    return angles;
}

}  // namespace

float AngleFromSineCosine(float sine, float cosine) { return angleFromSineCosine<float>(sine, cosine); }
double AngleFromSineCosine(double sine, double cosine) { return angleFromSineCosine<double>(sine, cosine); }

SK3mAngles<float> ComputeOrientationAngles(const SK3mVectorF& forward, const SK3mVectorF& right,
                                           const SK3mVectorF& up)
{
    return computeOrientationAngles<float>(forward, right, up);
}

SK3mAngles<double> ComputeOrientationAngles(const SK3mVectorD& forward, const SK3mVectorD& right,
                                            const SK3mVectorD& up)
{
    return computeOrientationAngles<double>(forward, right, up);
}

// With h a quarter turn and p and b zero, forward is about (1, 0, 0), right (0, 0, -1) and up (0,
// 1, 0). A pitch of -0 gives a forward y of plain 0.
SK3mAxes AxesFromAngles(float p, float b, float h)
{
    const long double sp = std::sin(static_cast<long double>(p)), cp = std::cos(static_cast<long double>(p));
    const long double sb = std::sin(static_cast<long double>(b)), cb = std::cos(static_cast<long double>(b));
    const long double sh = std::sin(static_cast<long double>(h)), ch = std::cos(static_cast<long double>(h));
    SK3mAxes axes;
    axes.right = {static_cast<float>(ch * cb + sh * sp * sb), static_cast<float>(cp * sb),
                  static_cast<float>(ch * sp * sb - sh * cb)};
    axes.up = {static_cast<float>(sh * sp * cb - ch * sb), static_cast<float>(cp * cb),
               static_cast<float>(ch * sp * cb + sh * sb)};
    axes.forward = {static_cast<float>(sh * cp), static_cast<float>(-sp), static_cast<float>(ch * cp)};
    return axes;
}

}  // namespace modeller
