#pragma once
// CRMINeedleGauge ('rmig'): the radio magnetic indicator. A compass card
// turned by the gauge's value (the heading) and two needles that ease toward
// the stations of two selectable radios of the owner vehicle; the left and
// right buttons switch needle 1 between ADF 1 and nav 1 and needle 2 between
// ADF 2 and nav 2, until the next update puts them back on ADF 1 and nav 2.
//
// CGyroSlavingGauge ('gslv'): the slaving panel of the directional gyro that
// answers its request: a slaving meter (a needle set, or a line across the
// 'err_' window), slave and free buttons, a mode button and a slew rocker
// that turns the gyro while it is free.
#include <cstdint>
#include <string>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/navigation/nav_common.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/click_area.h"

class CDirectionalGyro;
class CNeedle;
class CRadio;

class CRMINeedleGauge : public CBitmapGauge {
public:
    // The needles ease toward their targets at this rate per second.
    static constexpr double kLagRate = 2.0;

    // A radio the needles may point with: its type tag and unit number.
    struct SRadioRef {
        STag type;
        int32_t unit = 0;
        CRadio* radio = nullptr;  // the vehicle's
    };
    // A shared needle and its offset from the gauge's centre.
    struct SNeedleArt {
        CNeedle* needle = nullptr;  // the needle manager's
        int32_t x = 0, y = 0;
    };

    CRMINeedleGauge();
    ~CRMINeedleGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // Finds the four radios and puts the needles back on ADF 1 and nav 2.
    void Update() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // The help's value lines for needle 1 and 2.
    void HelpLines(std::string& first, std::string& second);

    CRadio* GetSource(int index) const { return index == 0 ? mSource1 : mSource2; }
    double GetAngle(int index) const { return index == 0 ? mAngle1 : mAngle2; }
    double GetTarget(int index) const { return index == 0 ? mTarget1 : mTarget2; }
    void SetAngle(int index, double degrees) { (index == 0 ? mAngle1 : mAngle2) = degrees; }
    // 0 ADF 1, 1 ADF 2, 2 nav 1, 3 nav 2.
    const SRadioRef& GetRadioRef(int index) const { return mRadios[index]; }
    const SNeedleArt& GetCard() const { return mCard; }
    double GetLastHeading() const { return mLastHeading; }
    const CClickArea& GetLeftButton() const { return mLeftButton; }
    const CClickArea& GetRightButton() const { return mRightButton; }

private:
    bool IsADF(const CRadio* source) const;
    // The heading the gauge's value gives, 0 without a receiver.
    double RequestHeading();
    // Points the target of a needle at its source's station.
    void Aim(CRadio* source, double heading, double& target);
    void DrawNeedle(SNeedleArt& art, int32_t cx, int32_t cy, double angle);

    CRadio* mSource1 = nullptr;
    CRadio* mSource2 = nullptr;
    SRadioRef mRadios[4];
    SNeedleArt mCard;
    double mLastHeading = 0.0;
    SNeedleArt mADFNeedle;
    SNeedleArt mRMINeedle;
    double mAngle1 = 0.0, mTarget1 = 0.0;
    double mAngle2 = 0.0, mTarget2 = 0.0;
    VRKStr mFlag1Name;
    CPackedBitmapSet mFlag1;
    int32_t mFlag1X = 0, mFlag1Y = 0;
    VRKStr mFlag2Name;
    CPackedBitmapSet mFlag2;
    int32_t mFlag2X = 0, mFlag2Y = 0;
    CClickArea mLeftButton{STag('left')};
    CClickArea mRightButton{STag('rght')};
};

class CGyroSlavingGauge : public CBitmapGauge {
public:
    // The slew steps one degree this often while the rocker is held.
    static constexpr int32_t kSlewInterval = 8192;

    CGyroSlavingGauge();
    ~CGyroSlavingGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // The drift between the gyro and the owner's magnetic heading, 0 to
    // 360 degrees; 0 without a gyro.
    double DriftAngle() const;
    // The meter line's column for a drift (degrees).
    int32_t MeterColumn(double drift) const;

    CDirectionalGyro* GetGyro() const { return mGyro; }
    const CClickArea* GetPressed() const { return mPressed; }
    // What the last draw showed (-1: not drawn).
    int32_t GetShownSlave() const { return mShownSlave; }
    int32_t GetShownRocker() const { return mShownRocker; }
    int32_t GetShownNeedle() const { return mShownNeedle; }
    int32_t GetShownColumn() const { return mShownColumn; }

private:
    CClickArea* FindArea(int32_t x, int32_t y) const;

    CDirectionalGyro* mGyro = nullptr;  // the vehicle's
    VRKStr mSlaveName;
    CPackedBitmapSet mSlave;
    int32_t mSlaveX = 0, mSlaveY = 0;
    VRKStr mRockerName;
    CPackedBitmapSet mRocker;
    int32_t mRockerX = 0, mRockerY = 0;
    VRKStr mFirstSound;
    VRKStr mSecondSound;
    int32_t mRed = 0, mGreen = 0, mBlue = 0;
    CPackedBitmapSet* mNeedle = nullptr;  // the packed-bitmap manager's
    VRKStr mNeedleName;
    int32_t mNeedleX = 0, mNeedleY = 0;
    CClickArea mMeter{STag('err_')};
    CClickArea mSlaveButton{STag('slav')};
    CClickArea mFreeButton{STag('free')};
    CClickArea mCounterClockwise{STag('ccw_')};
    CClickArea mClockwise{STag('cw__')};
    CClickArea mMode{STag('mode')};
    CClickArea* mAreas[6] = { &mMeter, &mSlaveButton, &mFreeButton, &mCounterClockwise, &mClockwise, &mMode };
    CClickArea* mPressed = nullptr;
    int32_t mSlewCounter = 0;
    int32_t mShownSlave = -1;
    int32_t mShownRocker = -1;
    int32_t mShownNeedle = -1;
    int32_t mShownColumn = -1;
};
