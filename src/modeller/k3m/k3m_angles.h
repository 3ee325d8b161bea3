#pragma once
// The orientation convention of K3M files: three angles p (pitch), b (bank)
// and h (heading), each in [0, 2pi), for the unit right, up and forward axes
// of an object in the K3M frame (x right, y up, z forward).
//
// The first modeller's exporter computes in single precision, the second in
// double; both keep the sign of a zero that the arithmetic gives, so a level
// forward axis has pitch -0 (written "-0") and readers parse it as 0.

namespace modeller {

template <typename T>
struct SK3mVector {
    T x = 0, y = 0, z = 0;
};

template <typename T>
struct SK3mAngles {
    T p = 0, b = 0, h = 0;
};

using SK3mVectorF = SK3mVector<float>;
using SK3mVectorD = SK3mVector<double>;

// The angle whose sine and cosine are near sigma and kappa, in [0, 2pi)
// (a negative zero is kept).
float AngleFromSineCosine(float sine, float cosine);
double AngleFromSineCosine(double sine, double cosine);

SK3mAngles<float> ComputeOrientationAngles(const SK3mVectorF& forward, const SK3mVectorF& right,
                                           const SK3mVectorF& up);
SK3mAngles<double> ComputeOrientationAngles(const SK3mVectorD& forward, const SK3mVectorD& right,
                                            const SK3mVectorD& up);

// The axes the angles stand for (sines and cosines in long double, stored as
// floats), as the importer rebuilds them.
struct SK3mAxes {
    SK3mVectorF right, up, forward;
};
SK3mAxes AxesFromAngles(float p, float b, float h);

}  // namespace modeller
