#pragma once
// Choice fields of the KLN 89's pages: one of a few states shown as text,
// stepped by a click (right button forward, left button back, wrapping);
// the unit fields, which set the receiver's units themselves; and the
// magnetic variation field, which the page draws.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "gps/fields/gps_page_field.h"

class CGPSStateField : public CGPSPageField {
public:
    CGPSStateField();
    virtual void SetState(int32_t newState);
    int32_t GetState() const { return state; }
    int32_t GetStateCount() const { return stateCount; }
    void SetStateCount(int32_t count) { stateCount = count; }
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;

protected:
    // The text of the current state.
    virtual void refreshText() { }

    int32_t state = 0;
    int32_t stateCount = 2;
};

// One of the receiver's 20 time zones, shown by its abbreviation.
class CGPSTimeZoneField : public CGPSStateField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    float GetZoneOffset() const;

protected:
    void refreshText() override;
};

// "JAN" to "DEC" for states 0 to 11.
class CGPSMonthField : public CGPSStateField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;

protected:
    void refreshText() override;
};

// The bearing to (state 1) or from (state 0) a reference position:
// "123^To", "303^Fr", "---^To" without a reference. Any click toggles.
class CGPSToFromField : public CGPSStateField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void SetReferencePosition(const SPosition& position);
    void ClearReference() { hasReference = 0; }
    bool HasReference() const { return hasReference != 0; }
    int32_t GetToBearing() const { return toBearing; }
    int32_t GetFromBearing() const { return fromBearing; }
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;

protected:
    void refreshText() override;

    SPosition reference;
    int32_t hasReference = 0;
    int32_t fromBearing = 0;
    int32_t toBearing = 0;
};

// A field that shows and steps one of the receiver's unit settings: a click
// with the left button takes the next unit, the right button the previous.
// Attaching it sets the receiver's unit to the first one.
class CGPSUnitsField : public CGPSPageField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    // The unit's text as the field shows it; "" for a unit out of range.
    virtual const char* UnitText() const;

protected:
    using USetting = int32_t CKLN89GPSRadio::*;
    // The receiver's setting, its count of units, the field's length and
    // the texts of the units.
    CGPSUnitsField(USetting unitSetting, int32_t unitCount, int32_t fieldLength, const char* const* unitTexts);

    USetting setting;
    int32_t count;
    int32_t fieldLength;
    const char* const* texts;
};

class CGPSBaroUnitsField : public CGPSUnitsField {
public:
    CGPSBaroUnitsField();
};

class CGPSAltAptUnitsField : public CGPSUnitsField {
public:
    CGPSAltAptUnitsField();
};

// "nm-kt" or "km-" with the font's kilometres-per-hour pair ";<".
class CGPSDistVelUnitsField : public CGPSUnitsField {
public:
    CGPSDistVelUnitsField();
};

// The receiver's own liquid unit texts.
class CGPSLiquidUnitsField : public CGPSUnitsField {
public:
    CGPSLiquidUnitsField();
    const char* UnitText() const override;
};

// Stepped like a page field; the page draws the variation itself.
class CGPSMagVarField : public CGPSPageField {
public:
    void Draw() override { }
};
