/*
 * Lays out an information page for one airport: its names, place, position and altitude, then its
 * runways and its radio facilities. The constructor loads the icons and works out the location
 * before BuildPage, which needs both, and places the window last. BuildPage lists the frequencies
 * the user's radios accept and tags them 'nav ' or 'comm'. Tune reads the same tag from the area
 * it is given to choose the radio.
 */
#include "sim/windows/airport_info_window.h"

#include <cstdio>
#include <cstring>

#include "foundation/text/message_lookup.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/database/database.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"

namespace {

// The services of a facility in the order its label names them.
constexpr struct {
    int32_t bit;
    const char* word;
} kServices[] = {{0x001, "TOWER"}, {0x002, "CLEARANCE"}, {0x004, "GROUND"}, {0x008, "APPROACH"},
                 {0x010, "DEPARTURE"}, {0x080, "ATIS"}, {0x100, "CTAF"}, {0x200, "MULTICOM"}, {0x020, "FSS"},
                 {0x400, "EMERGENCY"}};

} // namespace

// Looks a code up in a table and returns the name that starts at the given byte of the record,
// without trailing spaces. An empty code, a table that won't open or a key not found gives an
// empty string, which LocationOf leaves out.
std::string CAirportInfoWindow::TableText(const char* table, const std::string& code, size_t offset)
{
    if (code.empty()) return std::string();
    CDatabase database;
    database.Open(table);
    if (!database.isOpen()) return std::string();
    // Filled with zeros and offered to the lookup one byte short, so the last byte stays 0 and
    // ends the text.
    char record[512] = {};
    // Also keeps the length given to strnlen from wrapping round, as it is an unsigned
    // subtraction.
    if (offset >= sizeof record - 1) return std::string();
    if (!database.FindMasterKey(code.c_str(), record, static_cast<int32_t>(sizeof record - 1))) return std::string();
    std::string name(record + offset, strnlen(record + offset, sizeof record - 1 - offset));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string CAirportInfoWindow::LocationOf(const CAirport& airport)
{
    std::string location = airport.mCity.getText();
    for (const std::string& part :
         {TableText("state", airport.mState.getText(), 11), TableText("country", airport.mCountry.getText(), 3)}) {
        if (part.empty()) continue;
        // The separator goes in only after earlier text, so a missing city or state leaves no
        // stray comma.
        if (!location.empty()) location += ", ";
        location += part;
    }
    return location;
}

std::string CAirportInfoWindow::FacilityLabel(const CComm& facility)
{
    std::string label;
    for (const auto& service : kServices) {
        // A facility can have several services: type 0x005 gives the words for TOWER and GROUND
        // with a backslash between them. A type matching no entry falls back to the facility's own
        // name.
        if (!(facility.GetType() & service.bit)) continue;
        if (!label.empty()) label += '\\';
        label += lookupMessage(service.word);
    }
    return label.empty() ? std::string(facility.GetName().getText()) : label;
}

// The window keeps its own clone, so the page does not depend on how long the caller's airport
// lives.
CAirportInfoWindow::CAirportInfoWindow(int32_t x, int32_t y, const CAirport& airport)
    : CInfoWindow(STag(kWindowTag))
    , mAirport(static_cast<CAirport*>(airport.Clone()))
{
    mAirportIcon.loadPBM("infoapt.pbm", true);
    mRunwayIcon.loadPBM("inforwy.pbm", true);
    mFrequencyIcon.loadPBM("infofreq.pbm", true);
    mLocation = LocationOf(*mAirport);
    BuildPage();
    PlaceAt(x, y);
}

CAirportInfoWindow::~CAirportInfoWindow() = default;

void CAirportInfoWindow::PageColour(int& red, int& green, int& blue) const
{
    red = 244;
    green = 242;
    blue = 168;
}

// Writes one end of a runway. With a localizer it becomes the identifier, an opening bracket, the
// frequency and afterFrequency, which closes the bracket; otherwise it is the identifier and
// plain. The caller puts the slash between the two ends into these texts.
void CAirportInfoWindow::AddRunwayEnd(SLine& line, const CRunwayEndData& end, void* navRadio,
                                      const char* afterFrequency, const char* plain)
{
    const double frequency = end.localizer ? end.localizer->GetFrequency() : 0.0;
    // Without a radio to ask, the frequency is shown anyway; with one, only if that radio accepts
    // it.
    if (end.localizer && (!navRadio || RadioAccepts(navRadio, frequency))) {
        AddText(line, std::string(end.identifier.getText()) + " (");
        AddFrequency(line, frequency, STag('nav '));
        AddText(line, afterFrequency);
        return;
    }
    AddText(line, std::string(end.identifier.getText()) + plain);
}

void CAirportInfoWindow::BuildPage()
{
    const CAirport& airport = *mAirport;
    const int32_t lineHeight = LineHeight();
    const VRKStr& identifier = airport.mICAOIdentifier.getText()[0] ? airport.mICAOIdentifier : airport.mFAAIdentifier;
    AddText(NewLine(&mAirportIcon, true), identifier.getText());
    AddText(NewLine(nullptr, true), airport.mName.getText());
    if (!mLocation.empty()) AddText(NewLine(nullptr, true), mLocation);
    BlankLine();
    VRKStr latitude, longitude;
    airport.GetPosition().FormatLatitude(latitude, false);
    airport.GetPosition().FormatLongitude(longitude, false);
    AddText(NewLine(), std::string(latitude.getText()) + ", " + longitude.getText());
    AddText(NewLine(), FormatNumber("%d FT. MSL", static_cast<int32_t>(airport.GetPosition().altitude)));
    BlankLine();

    // A section is as tall as its lines, or as the runway picture is wide.
    const auto endSection = [&](int32_t top, int32_t lines) {
        const int32_t tall = lines * lineHeight;
        // With a picture 40 wide, 48 of text moves the pen by 48, while 16 of text moves it by 42.
        mPenY = top + (tall > mRunwayIcon.width() ? tall : mRunwayIcon.width() + 2);
    };
    const int32_t runwayTop = mPenY;
    void* navRadio = UserRadio(2, 1);
    const CRunwayList& runways = airport.GetRunways();
    // An airport without runways still gets a line to carry the icon.
    if (runways.count() == 0) NewLine(&mRunwayIcon);
    CRunwayIter walkRunways(runways);
    for (int32_t i = 0; const CRunway* found = walkRunways.next(); ++i) {
        const CRunway& runway = *found;
        SLine& line = NewLine(i == 0 ? &mRunwayIcon : nullptr);
        AddRunwayEnd(line, runway.GetBaseEnd(), navRadio, ")/", "/");
        AddRunwayEnd(line, runway.GetReciprocalEnd(), navRadio, ")", "");
        AddText(line, FormatNumber(" [%d FT.]", static_cast<int32_t>(runway.length)));
    }
    // The extra line leaves a gap before the facilities.
    endSection(runwayTop, runways.count() + 1);

    const CCommList& facilities = airport.GetComms();
    if (facilities.count() > 0) {
        const int32_t facilityTop = mPenY;
        void* commRadio = UserRadio(1, 1);
        int32_t listed = 0;
        CCommIter walkFacilities(facilities);
        while (const CComm* found = walkFacilities.next()) {
            const CComm& facility = *found;
            // Frequencies are gathered before the line is made, so a facility with none to show
            // takes up no line.
            std::vector<double> tunable;
            for (int f = 0; f < kCommFrequencyCount; ++f) {
                const double frequency = facility.GetFrequency(f);
                if (frequency != 0.0 && (!commRadio || RadioAccepts(commRadio, frequency))) tunable.push_back(frequency);
            }
            if (tunable.empty()) continue;
            // Goes by the lines listed, not the facilities walked, so the icon still appears when
            // the first facility is skipped.
            SLine& line = NewLine(listed == 0 ? &mFrequencyIcon : nullptr);
            AddText(line, FacilityLabel(facility) + " - ");
            for (size_t f = 0; f < tunable.size(); ++f) {
                if (f > 0) AddText(line, "  ");
                AddFrequency(line, tunable[f], STag('comm'));
            }
            // A facility line is given five more pixels of margin.
            mWidestLine = std::max(mWidestLine, line.pieces.back().x + line.pieces.back().width + 5);
            ++listed;
        }
        if (listed == 0) NewLine(&mFrequencyIcon);
        endSection(facilityTop, listed);
    }
    FitToPage(lineHeight - 1);
}

void CAirportInfoWindow::Tune(const CClickArea& area, double frequency, int32_t unit)
{
    // The numbers 2 and 1 match the UserRadio calls in BuildPage, so a frequency goes to the kind
    // of radio it was checked against. Another tag tunes nothing.
    if (area.GetTag() == STag('nav '))
        TuneRadio(2, unit, frequency);
    else if (area.GetTag() == STag('comm'))
        TuneRadio(1, unit, frequency);
}
