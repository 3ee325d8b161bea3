#pragma once
// CGPSPageOTH (page type 16): the "other" pages. Receiver status,
// satellites, RAIM, the user waypoint and remark lists, the software
// revision, and six pages of fuel and air data read from the aircraft's
// fuel management system and air data. Its reserve field is the reserve
// the receiver's endurance and range keep back.
#include <cstdint>

#include "foundation/objects/event_message.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"

class CGPSPageOTH : public CGPSPage, public CEventHandler {
public:
    static constexpr int32_t kListRows = 3;

    CGPSPageOTH();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void HandleButton(int32_t* code) override;
    void Update(double seconds) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageOTH; }
    void UpdateFields() override;

    float GetInitialFuelOnBoard() const { return initialFuelOnBoard; }
    int32_t GetSelectedRow() const { return selectedRow; }
    int32_t GetUserListIndex() const { return userListIndex; }

    CGPSBlinkField listRowFields[kListRows];
    CGPSIntField reserveField;
    CGPSLiquidUnitsField liquidUnitsField;

private:
    void drawFuelToWaypoint();
    void drawReserve();
    void drawAirData();
    void drawTemperatures();
    // The reserve the receiver keeps back follows the field, and the field
    // a reserve the receiver was given.
    void publishReserve();

    int32_t userListIndex = 0;
    int32_t secondListIndex = 0;
    int32_t selectedRow = -1;
    int32_t listRows = kListRows;
    float initialFuelOnBoard = 0.0F;
    // The reserve last agreed between the field and the receiver.
    float publishedReserve = 0.0F;
    bool fieldsAdded = false;
};
