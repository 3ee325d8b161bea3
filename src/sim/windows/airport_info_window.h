#pragma once
// CAirportInfoWindow ('aiwn'): the directory page of an airport: its
// identifier, name and location, position and elevation, the runways with
// their ILS frequencies and the communication facilities with theirs. It
// shows a copy made when it opens; clicking a blue frequency tunes it.
#include <cstdint>
#include <memory>
#include <string>

#include "sim/windows/info_window.h"

class CAirport;
class CComm;
class CRunwayEndData;

class CAirportInfoWindow : public CInfoWindow {
public:
    static constexpr uint32_t kWindowTag = 'aiwn';

    // Raises the pictures' error when one is missing.
    CAirportInfoWindow(int32_t x, int32_t y, const CAirport& airport);
    ~CAirportInfoWindow() override;

    const CAirport& GetAirport() const { return *mAirport; }
    const std::string& GetLocation() const { return mLocation; }

    // City, state name and country name, from the tables "state" and
    // "country" of the navigation database; a code they do not hold adds
    // nothing.
    static std::string LocationOf(const CAirport& airport);
    // The text at an offset of the record of a code (the master key) in a
    // table of the navigation database, blanks at its end removed; empty
    // for an empty code, a missing table or a code it does not hold.
    static std::string TableText(const char* table, const std::string& code, size_t offset);
    // The facility's services joined by "\", or its name without any.
    static std::string FacilityLabel(const CComm& facility);

protected:
    void PageColour(int& red, int& green, int& blue) const override;
    void Tune(const CClickArea& area, double frequency, int32_t unit) override;

private:
    void BuildPage();
    void AddRunwayEnd(SLine& line, const CRunwayEndData& end, void* navRadio, const char* afterFrequency,
                      const char* plain);

    std::unique_ptr<CAirport> mAirport;
    CPackedBitmap mAirportIcon;
    CPackedBitmap mRunwayIcon;
    CPackedBitmap mFrequencyIcon;
    std::string mLocation;
};
