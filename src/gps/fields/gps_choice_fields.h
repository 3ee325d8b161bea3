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
class CGPSUnitsField : public CGPSPageField {
public:
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    // The unit's text as the field shows it.
    virtual const char* UnitText() const = 0;

protected:
    virtual int32_t& unitSetting() const = 0;
    virtual int32_t unitCount() const = 0;
    // Attaches, sets the receiver's unit to 0 and the field's length.
    void attach(CKLN89GPSRadio* owner, int32_t fieldLength);
};

class CGPSBaroUnitsField : public CGPSUnitsField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override { attach(owner, 2); }
    const char* UnitText() const override;

protected:
    int32_t& unitSetting() const override;
    int32_t unitCount() const override;
};

class CGPSAltAptUnitsField : public CGPSUnitsField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override { attach(owner, 2); }
    const char* UnitText() const override;

protected:
    int32_t& unitSetting() const override;
    int32_t unitCount() const override;
};

class CGPSDistVelUnitsField : public CGPSUnitsField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override { attach(owner, 5); }
    const char* UnitText() const override;

protected:
    int32_t& unitSetting() const override;
    int32_t unitCount() const override;
};

class CGPSLiquidUnitsField : public CGPSUnitsField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override { attach(owner, 3); }
    const char* UnitText() const override;

protected:
    int32_t& unitSetting() const override;
    int32_t unitCount() const override;
};

// Stepped like a page field; the page draws the variation itself.
class CGPSMagVarField : public CGPSPageField {
public:
    void Draw() override { }
};
