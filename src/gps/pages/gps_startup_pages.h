#pragma once
// The KLN 89's start-up pages, shown in turn after power-on: the power-on
// animation, the self-test, initialization, the database notice and the
// fuel on board. Each takes the whole display and moves on by itself after a
// time or on ENT; the last one puts the receiver into navigation.
#include <cstdint>
#include <memory>
#include <string>

#include "gps/fields/gps_choice_fields.h"
#include "gps/pages/gps_page.h"

class CAirport;

class CGPSPagePowerOn : public CGPSPage {
public:
    static constexpr float kAnimationLength = 17.0F;

    int32_t GetPageType() const override;
    void Draw() override;
    void HandleButton(int32_t* code) override;
    // One frame of the animation at the receiver's page time; true once it
    // has ended.
    bool Animate();

    float animationLength = kAnimationLength;
    int32_t finished = 0;

private:
    // Seven dotted lines filling a character column.
    void drawBar(int32_t column) const;
};

class CGPSPageSelfTest : public CGPSPage {
public:
    int32_t GetPageType() const override;
    void Draw() override;
    void HandleButton(int32_t* code) override;

    float titleTime = 5.0F;
    float resultsTime = 2.0F;
};

class CGPSPageInitialization : public CGPSPage {
public:
    CGPSPageInitialization();
    ~CGPSPageInitialization() override;
    // Also goes direct to the nearest facility and takes the nearest
    // airport as the reference, once.
    void SetRadio(CKLN89GPSRadio* owner) override;
    int32_t GetPageType() const override;
    void Draw() override;
    void HandleButton(int32_t* code) override;

    const CAirport* GetReferenceWaypoint() const { return referenceWaypoint.get(); }
    const std::string& GetWaypointIdent() const { return waypointIdent; }

private:
    std::unique_ptr<CAirport> referenceWaypoint;
    std::string waypointIdent;
};

class CGPSPageDatabase : public CGPSPage {
public:
    int32_t GetPageType() const override;
    void Draw() override;
    void HandleButton(int32_t* code) override;
};

class CGPSPageFuelOnBoard : public CGPSPage {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    int32_t GetPageType() const override;
    void Draw() override;
    void HandleButton(int32_t* code) override;

    CGPSLiquidUnitsField unitsField;
};

// "Ok?" at a cell: steady with the cursor off, blinking over an underline
// of `underline` cells with it on.
void drawOkPrompt(const CGPSPage& page, int32_t row, int32_t column, int32_t underline);
