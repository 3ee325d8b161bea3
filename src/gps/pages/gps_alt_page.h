#pragma once
// The altitude page (ALT: the altimeter setting, minimum safe and en-route
// safe altitudes) and the centre page (CTR: a label and three numbers).
#include <array>
#include <cstdint>
#include <string>

#include "foundation/geodesy/position.h"
#include "gps/fields/gps_container_fields.h"
#include "gps/pages/gps_page.h"

class CGPSPageALT : public CGPSPage {
public:
    CGPSPageALT();
    void SetRadio(CKLN89GPSRadio* owner) override;
    void HandleButton(int32_t* code) override;
    int32_t GetPageType() const override;
    void Draw() override;

    // "BARO: 29.92" of a setting in the display's unit, hundredths
    // truncated.
    static std::string FormatBaro(double setting);

    CGPSBaroField baroField;
};

class CGPSPageCTR : public CGPSPage {
public:
    CGPSPageCTR();
    void SetRadio(CKLN89GPSRadio* owner) override;
    void HandleButton(int32_t* code) override;
    int32_t GetPageType() const override;
    void Draw() override;
    // The page's fixed label and the values 0, 100 ... 400; the position is
    // not used.
    void SetCentre(const SPosition* position);

    std::string centreLabel;
    std::array<double, 5> centreValues {};
};
