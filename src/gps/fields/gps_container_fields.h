#pragma once
// Composite fields of the KLN 89's pages: groups of child fields edited
// together, for the altimeter setting, a latitude or longitude and a date.
#include <cstdint>

#include "gps/fields/gps_choice_fields.h"
#include "gps/fields/gps_number_fields.h"

class CGPSContainerField : public CGPSComponentBase {
protected:
    // Attaches a child field to the receiver and adds it.
    void addField(CGPSComponentBase& field);
};

// The altimeter setting's three number fields; the page writes the setting.
class CGPSBaroField : public CGPSContainerField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int32_t GetUnitsShown() const { return unitsShown; }

    CGPSIntField first;
    CGPSIntField second;
    CGPSIntField third;

protected:
    int32_t unitsShown = 0;
};

// A hemisphere letter, degrees, minutes and hundredths of a minute over 11
// cells: "E179^59.99'".
class CGPSLatLonField : public CGPSContainerField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    // Arc-seconds as the fields show them (each part clamped to its field).
    void SetAngle(double arcSeconds);
    const SSplitAngle& GetSplit() const { return split; }

    CGPSStateField hemisphere;
    CGPSIntField degrees;
    CGPSIntField minutes;
    CGPSIntField hundredths;

protected:
    virtual bool isLongitude() const = 0;

    SSplitAngle split;
};

class CGPSLatitudeField : public CGPSLatLonField {
public:
    void SetLatitude(double arcSeconds) { SetAngle(arcSeconds); }

protected:
    bool isLongitude() const override { return false; }
};

class CGPSLongitudeField : public CGPSLatLonField {
public:
    void SetLongitude(double arcSeconds) { SetAngle(arcSeconds); }

protected:
    bool isLongitude() const override { return true; }
};

// Day, month and year; the day's maximum follows the month and the year.
class CGPSDateField : public CGPSContainerField {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    // 1 to 12; the day is kept within the month.
    void SetMonth(int32_t month);
    // 1 to 31.
    void SetDay(int32_t day);
    void SetYear(int32_t year);

    CGPSIntField day;
    CGPSMonthField month;
    CGPSIntField year;

private:
    void fitDayToMonth();
};
