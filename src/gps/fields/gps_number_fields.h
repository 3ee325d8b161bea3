#pragma once
// Number fields of the KLN 89's pages: a value between a minimum and a
// maximum shown right-aligned with leading zeros; the digit under the
// pointer is stepped (wrapping at the ends). The velocity and altitude
// fields follow the receiver's units, converting the value they hold.
#include <cstdint>

#include "gps/fields/gps_page_field.h"

class CGPSIntField : public CGPSStringField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Increment() override;
    void Decrement() override;
    virtual int32_t GetIntValue() const;
    virtual float GetValue() const;

    // The field becomes as long as the maximum's digits.
    void SetMaximum(int32_t maximum);
    void SetMinimum(int32_t minimum);
    void SetDelta(int32_t step);
    // Clamped, moved to the nearest multiple of the step and shown; a value
    // too wide for the field is reported and shows dashes.
    void SetValue(int32_t value);
    int32_t GetMaximum() const { return maximum; }
    int32_t GetMinimum() const { return minimum; }
    int32_t GetDelta() const { return delta; }
    int32_t GetStoredValue() const { return value; }

protected:
    void step(int32_t direction);

    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t delta = 1;
    int32_t value = 0;
};

// A speed in knots or km/h (the receiver's distance and velocity unit);
// GetValue gives feet per second.
class CGPSVelocityField : public CGPSIntField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    float GetValue() const override;
    void Draw() override;
    // Converts the value when the receiver's unit changed since the last call.
    void FollowUnits();

protected:
    int32_t unitsShown = 0;
};

// An altitude in feet (step 100) or metres (step 10); GetValue gives feet.
class CGPSAltAptField : public CGPSIntField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    float GetValue() const override;
    void Draw() override;
    void FollowUnits();

protected:
    int32_t unitsShown = 0;
};
