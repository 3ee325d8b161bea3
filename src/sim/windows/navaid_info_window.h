#pragma once
// CNavaidInfoWindow ('niwn'): the directory page of a radio navigation aid:
// its type, name and class, range, position and elevation, and the
// frequency, which a click tunes into the navigation radio or, when that
// refuses it, the direction finder.
#include <cstdint>
#include <memory>
#include <string>

#include "sim/windows/info_window.h"

class CBasicNavaid;

class CNavaidInfoWindow : public CInfoWindow {
public:
    static constexpr uint32_t kWindowTag = 'niwn';

    // Raises the pictures' error when one is missing; a navaid that makes no
    // copy is an internal error.
    CNavaidInfoWindow(int32_t x, int32_t y, const CBasicNavaid& navaid);
    ~CNavaidInfoWindow() override;

    const CBasicNavaid& GetNavaid() const { return *mNavaid; }
    // Whether the window shows that navaid: same type, identifier, position.
    bool Shows(const CBasicNavaid& navaid) const;

    // The names of the type and class codes; empty for other codes.
    static const char* TypeName(int32_t type);
    static const char* ClassName(int32_t classification);

protected:
    void PageColour(int& red, int& green, int& blue) const override;
    void Tune(const CClickArea& area, double frequency, int32_t unit) override;

private:
    void BuildPage();

    std::unique_ptr<CBasicNavaid> mNavaid;
    CPackedBitmap mNavaidIcon;
    CPackedBitmap mFrequencyIcon;
};
