/*
 * Builds the information page of one navaid from a copy made at construction, so the page does not
 * depend on the caller's object afterwards. The constructor copies the navaid, loads the pictures,
 * lays out the lines and then places the window. A full navaid gets its name, identifier and
 * class; a basic one gets a shorter page.
 */
#include "sim/windows/navaid_info_window.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/message_lookup.h"
#include "scenery/navigation/navaid.h"

namespace {

// Null unless both the type tag and the dynamic type say that this is a full navaid.
const CNavaid* asFullNavaid(const CBasicNavaid& navaid)
{
    return navaid.GetObjectType() == STag('naid') ? dynamic_cast<const CNavaid*>(&navaid) : nullptr;
}

// The identifier of a full navaid, else its key.
const char* identifierOf(const CBasicNavaid& navaid)
{
    const CNavaid* full = dynamic_cast<const CNavaid*>(&navaid);
    return full ? full->GetIdentifier().getText() : navaid.GetKey().getText();
}

} // namespace

const char* CNavaidInfoWindow::TypeName(int32_t type)
{
    switch (type) {
    case 1: return "VOR";
    case 5: return "VORTAC";
    case 8: return "NDB";
    case 17: return "VOR/DME";
    case 24: return "NDB/DME";
    default: return "";
    }
}

const char* CNavaidInfoWindow::ClassName(int32_t classification)
{
    switch (classification) {
    case 1: return "HIGH";
    case 2: return "LOW";
    case 3: return "HIGH/LOW";
    case 4: return "TERMINAL";
    case 5: return "RNAV";
    default: return "";
    }
}

CNavaidInfoWindow::CNavaidInfoWindow(int32_t x, int32_t y, const CBasicNavaid& navaid)
    : CInfoWindow(STag(kWindowTag))
    , mNavaid(navaid.Clone())
{
    // Checked before BuildPage, which dereferences the copy.
    if (!mNavaid) VRK_RAISE("CNavaidInfoWindow - The navaid makes no copy", gMsgUnexpectedError);
    mNavaidIcon.loadPBM("infonav.pbm", true);
    mFrequencyIcon.loadPBM("infofreq.pbm", true);
    BuildPage();
    // BuildPage ends by fitting the window to its lines, so the placing works on the final page.
    PlaceAt(x, y);
}

// Defined here, where navaid.h is included, because the unique_ptr needs the complete CBasicNavaid
// to delete it.
CNavaidInfoWindow::~CNavaidInfoWindow() = default;

bool CNavaidInfoWindow::Shows(const CBasicNavaid& navaid) const
{
    const SPosition& mine = mNavaid->GetPosition();
    const SPosition& other = navaid.GetPosition();
    // The std::string makes this a comparison of characters rather than of pointers. Positions
    // must match exactly, with no tolerance, so two navaids with one identifier at different
    // places count as different.
    return mNavaid->GetType() == navaid.GetType() && std::string(identifierOf(*mNavaid)) == identifierOf(navaid) &&
           mine.latitude == other.latitude && mine.longitude.value() == other.longitude.value() &&
           mine.altitude == other.altitude;
}

void CNavaidInfoWindow::PageColour(int& red, int& green, int& blue) const
{
    red = 253;
    green = 212;
    blue = 154;
}

void CNavaidInfoWindow::BuildPage()
{
    const CBasicNavaid& navaid = *mNavaid;
    AddText(NewLine(&mNavaidIcon, true), lookupMessage(TypeName(navaid.GetType())));
    if (const CNavaid* full = asFullNavaid(navaid)) {
        AddText(NewLine(nullptr, true),
                std::string(full->GetName().getText()) + " (" + full->GetIdentifier().getText() + ")");
        BlankLine();
        AddText(NewLine(), lookupMessage(ClassName(navaid.GetClassification())));
    } else {
        BlankLine();
    }
    // The cast drops any fraction rather than rounding: 40.9 would read 40.
    AddText(NewLine(), FormatNumber("%d NM. RANGE", static_cast<int32_t>(navaid.GetRange())));
    BlankLine();
    VRKStr latitude, longitude;
    navaid.GetPosition().FormatLatitude(latitude, false);
    navaid.GetPosition().FormatLongitude(longitude, false);
    AddText(NewLine(), std::string(latitude.getText()) + ", " + longitude.getText());
    AddText(NewLine(), FormatNumber("%d FT. MSL", static_cast<int32_t>(navaid.GetPosition().altitude)));
    BlankLine();
    AddFrequency(NewLine(&mFrequencyIcon), navaid.GetFrequency(), STag());
    // Half a line and room for the frequency picture below the last line.
    FitToPage(LineHeight() / 2 + 31 - LineHeight());
}

void CNavaidInfoWindow::Tune(const CClickArea&, double frequency, int32_t unit)
{
    // The second radio is tried only when the first call returns zero; the result of the second is
    // not looked at.
    if (!TuneRadio(2, unit, frequency)) TuneRadio(64, unit, frequency);
}
