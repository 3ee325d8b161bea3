// The messages of a conversation: headers, phrase items, the builders the
// controller's goals and the AI pilot compose with, voices, squawk codes and
// the altitude rules controllers speak by.
#include <cmath>
#include <cstdio>
#include <string>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/traffic_info.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "foundation/time/vrk_time.h"
#include "globe/globe.h"
#include "platform/assertion.h"
#include "platform/crt_random.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/weather_status.h"

namespace {

// The controllers' own conversion of radians, kept so that bearings and
// headings fall into the same tenth-of-a-degree bins as they always have.
constexpr double kControllerDegreesPerRadian = 180.0 / 3.1415;
// A clearance without a route or a ceiling to go by climbs this far above
// the field (feet).
constexpr double kUncappedCruiseHeight = 3000.0;

// What a builder adds: the phrase, the tag the receiver reacts to and the
// phrase that reads it back (-1: none needed).
struct SBuilderRow {
    int32_t phrase;
    uint32_t tag;
    int32_t readback;
};

// The order is the row order of kBuilders: a new builder needs its name and its row at the same
// place. A missing row would still compile, since C++ fills the rest of the array with zeros, and
// would shift every builder after the gap to a wrong phrase.
enum EBuilder : int {
    kIfrp, kVfrp, kExtendPlan, kPlanExtended, kClosePlanVfr, kClosePlanIfr, kPlanClosed, kPlanOpened, kTapp,
    kAppr, kPatternRight, kPatternLeft, kClimb, kDescend, kMaintain, kTrmd, kContactTower, kContactGround,
    kContactDeparture, kContactApproach, kContactClearance, kContactCenter, kContactATIS, kCnap, kMiss, kClnd,
    kTrbs, kTrdw, kTrfn, kTake, kDpta, kDrtr, kRvta, kRapp, kGord, kExtd, kTkof, kRqto, kGtto, kWindGusting,
    kWind, kThru, kRadarContact, kGddy, kRxir, kRxtt, kRalt, kRdck, kTaxiToRunway, kTxtp, kHoldPosition, kTxca,
    kClearance, kRequestClearance, kVectorsLeft, kVectorsRight, kVectorsStraight, kSquawk, kLoudAndClear,
    kAltimeter, kSayAgain, kNegativeContact, kTrafficInSight, kTraffic, kFlfw, kRpps, kNxwy, kHigher, kLower,
    kRown, kOffc, kRoger, kNegative, kWindCalm, kBuilderCount
};

// Indexed by EBuilder; the numbers are shared with the grammar files and
// the tags with the goals that test them.
constexpr SBuilderRow kBuilders[kBuilderCount] = {
    {6000, 'ifrp', -1},   {6010, 'vfrp', -1},   {6040, 'extd', -1},   {6510, 'extd', -1},
    {6030, 'clos', -1},   {6020, 'clos', -1},   {6520, 'clos', -1},   {6500, 'ifrp', -1},
    {3000, 'tapp', -1},   {3530, 'appr', 3530}, {3080, 'tptr', 3080}, {3070, 'tpfl', 3070},
    {5540, 'altv', 5551}, {5550, 'altv', 5551}, {5530, 'main', 5530}, {1000, 'trmd', -1},
    {2510, 'ctwr', 2511}, {2510, 'cgnd', 2511}, {2510, 'cdep', 2511}, {2510, 'capp', 2511},
    {2510, 'ccld', 2511}, {2510, 'cctr', 2511}, {2510, 'cctr', 2511}, {3060, 'cnap', 3060},
    {3590, 'miss', 3591}, {3560, 'clnd', 3561}, {3030, 'trbs', -1},   {3040, 'trdw', -1},
    {3050, 'trfn', -1},   {8020, 'take', -1},   {8010, 'dpta', -1},   {8000, 'drtr', -1},
    {3020, 'rvta', -1},   {9000, 'rapp', -1},   {3540, 'gord', 3541}, {3570, 'extd', 3570},
    {3005, 'tkof', -1},   {3010, 'rqto', -1},   {3500, 'gtto', 3501}, {1130, 'atis', -1},
    {1120, 'atis', -1},   {3520, 'thru', 3521}, {1140, 'radr', -1},   {1060, 'gddy', -1},
    {2030, 'rxir', -1},   {2040, 'rxtt', -1},   {2000, 'ralt', -1},   {2010, 'rdck', -1},
    {2520, 'xitr', 2521}, {2530, 'txtp', 2531}, {2500, 'hldp', 2501}, {2540, 'txca', 2541},
    {4500, 'clgr', 4501}, {4000, 'cldl', -1},   {1100, 'vcwy', 1100}, {1110, 'vcwy', 1110},
    {1116, 'vcwy', 1117}, {1070, 'sqwk', 1071}, {1010, 'ldcl', -1},   {1020, 'altm', -1},
    {1040, 'syag', -1},   {5020, 'ngcn', -1},   {5030, 'tfst', -1},   {5500, 'traf', 5501},
    {5040, 'flfw', -1},   {5010, 'rpps', -1},   {5000, 'nxwy', -1},   {5050, 'hirr', -1},
    {5060, 'lowr', -1},   {7520, 'rown', -1},   {7510, 'offc', 7511}, {1160, 'rogr', -1},
    {1080, 'ngtv', 1080}, {1125, 'atis', -1},
};

std::string formatted(const char* format, int32_t a, int32_t b = 0)
{
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Nautical miles as a controller says them: tenths below 2, whole miles
// from there on, both truncated.
std::string distanceText(double feet)
{
    // For example, 1.97 miles is said as 1.9 and 2.97 miles as 2.
    const double miles = feet / kFeetPerNauticalMile;
    char text[32];
    if (miles < 2.0) {
        // The tiny margin keeps a distance of exactly so many tenths from
        // reading as one tenth less through rounding.
        const double tenths = std::trunc(miles * 10.0 + 1e-9);
        std::snprintf(text, sizeof text, "%3.1f", tenths / 10.0);
    } else {
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(miles));
    }
    return text;
}

// The direction of a bearing in sixteenths of the compass. 180 / 3.1415 is
// a little more than 180 / pi, so bearings from 359.9894 degrees on reach
// the 17th sixteenth: that is north again.
const char* compassWord(double bearingRadians)
{
    // Each sixteenth is 22.5 degrees wide and two of them share a word, so a word covers 45
    // degrees centred on its direction. A bearing of 100 degrees gives 4.44, cut to 4, which is
    // east; one of 350 degrees gives 15, north. Numbers outside 0 to 16 give null, which AddRpps
    // tests for.
    const int32_t g = static_cast<int32_t>(bearingRadians * kControllerDegreesPerRadian / 22.5);
    switch (g) {
    case 0:
    case 15:
    case 16: return "north";
    case 1:
    case 2: return "northeast";
    case 3:
    case 4: return "east";
    case 5:
    case 6: return "southeast";
    case 7:
    case 8: return "south";
    case 9:
    case 10: return "southwest";
    case 11:
    case 12: return "west";
    case 13:
    case 14: return "northwest";
    default: return nullptr;
    }
}

// "%02d%02d" of a time of day.
std::string clockText(const CVRKTime& time) { return formatted("%02d%02d", time.hour, time.min); }

// The time a flight plan is filed for: its destination's arrival with the
// extensions granted.
CVRKTime planTime(const CFlightPlan& plan)
{
    const CFPWaypoint* last = plan.GetLastWaypoint();
    if (!last) return CVRKTime();
    return last->arrivalTime + last->arrivalExtension;
}

double wrapSigned(double degrees)
{
    // fmod keeps the sign, so both corrections are needed to end between -180 and 180: 340 becomes
    // -20 and -190 becomes 170. Exactly 180 and -180 stay as they are.
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180.0) degrees -= 360.0;
    if (degrees < -180.0) degrees += 360.0;
    return degrees;
}

// Symbols are set for the voice that speaks them; without one nothing is
// said, and nothing is set.
bool speaks(const CATCSubscription& subscription) { return gPhrases && subscription.currentSpeaker >= 0; }

} // namespace

// ---- numbers

int32_t RoundToThousand(int32_t x) { return (x + 500) / 1000 * 1000; }
int32_t RoundToHundred(int32_t x) { return (x + 50) / 100 * 100; }

// The sign is taken off first because integer division cuts toward zero, so adding half a step
// would round negative values wrongly. 950 gives 1000, 1450 gives 1000, 1500 gives 2000 and -1500
// gives -2000.
int32_t RoundAltitude(int32_t x)
{
    const int32_t sign = x < 0 ? -1 : 1;
    const int32_t magnitude = x < 0 ? -x : x;
    return sign * (magnitude >= 1000 ? RoundToThousand(magnitude) : RoundToHundred(magnitude));
}

// One minute is allowed for each 1000 ft, so the result is the distance flown in that time at an
// hourly speed: from 9000 to 3000 ft at 180 it is 6 * 180 / 60 = 18.
float DescentDistance(float altitude, float targetAltitude, float speed, float distance)
{
    if (distance > 200.0f) return 200.0f;
    if (altitude <= targetAltitude) return 0.0f;
    return (altitude - targetAltitude) / 1000.0f * speed / 60.0f;
}

float GetSituationTime() { return gSituation ? static_cast<float>(gSituation->GetSituationClock()) / 1000.0f : 0.0f; }

// ---- composing

int32_t CATCSubscription::SpeakerOf(const CRadioTransmission& r) const
{
    // Decided by pilotWasSender, which the two Prepare methods set, so they have to run before
    // AddPhrase. The number may be negative, which means no voice.
    return r.pilotWasSender ? pilotSpeakerNumber : atcSpeakerNumber;
}

namespace {

// Replaces the message's text and waves with a header phrase; a speaker
// the dictionary lacks says nothing.
void buildHeader(CRadioTransmission& r, int32_t speaker, int32_t phrase)
{
    // Cleared even when no voice follows, so that a reused message does not keep the words and
    // waves of the call before.
    r.text.clear();
    r.waves.clear();
    if (gPhrases && speaker >= 0) gPhrases->BuildPhrase(speaker, phrase, r.waves, r.text, false);
}

// A subscription without a facility names none.
const CComm& facilityOf(const CComm* comm)
{
    static const CComm kNone;
    return comm ? *comm : kNone;
}

bool isHeavy(const CVehicle& vehicle)
{
    return dynamic_cast<const CAirplane*>(&vehicle) != nullptr && vehicle.TestVehicleFlags(0x10);
}

} // namespace

// Starts a controller's call over: addresses, an empty item list, the voice, then the header
// phrase. It must run before the builders, since it resets phraseCount and sets the currentSpeaker
// they set their symbols for. The symbols for call sign and site come before buildHeader, which
// turns the phrase into text and waves at once.
void CATCSubscription::PrepareControllerMessage(CRadioTransmission& r)
{
    r.llPos = GetTransmitterPosition();
    r.frequency = frequency;
    r.sender = pilotToController.GetIdentity();
    r.pilotWasSender = 0;
    r.atcID = id;
    r.senderName = site ? site->GetName().getText() : "";
    VRK_CHECK(r.senderName != "");
    r.phraseCount = 0;
    r.senderListener = atcListener;
    r.receiverListener = pilotListener;
    currentSpeaker = atcSpeakerNumber;

    const bool abbreviated = useAbbreviatedCallsign != 0;
    if (speaks(*this) && vehicle) {
        const VRKStr& sign = abbreviated ? vehicle->GetCallSign() : vehicle->GetTailNumber();
        gPhrases->SetCallsignSymbols(currentSpeaker, vehicle->GetMake().getText(), sign.getText(), isHeavy(*vehicle));
    }
    if (speaks(*this)) gPhrases->SetSiteSymbols(currentSpeaker, GetSiteName().getText(), facilityOf(comm.get()));
    buildHeader(r, currentSpeaker, abbreviated ? kControllerShortHeader : kControllerFullHeader);
    // Only the first controller call of a conversation gives the full sign.
    useAbbreviatedCallsign = 1;
}

// The pilot's counterpart, with sender and receiver listeners swapped and the position taken from
// the vehicle. It reads useAbbreviatedCallsign but does not set it, so a pilot who starts with the
// full header keeps it until a controller message has been prepared.
void CATCSubscription::PreparePilotMessage(CRadioTransmission& r)
{
    r.llPos = vehicle ? vehicle->GetPosition() : SPosition();
    r.frequency = frequency;
    r.pilotWasSender = 1;
    r.sender = radio ? radio->GetQueue().GetIdentity() : 0;
    r.atcID = id;
    r.senderName = vehicle ? vehicle->GetTailNumber().getText() : "";
    VRK_CHECK(r.senderName != "");
    r.phraseCount = 0;
    r.senderListener = pilotListener;
    r.receiverListener = atcListener;
    r.text.clear();
    r.waves.clear();
    // This may change pilotSpeakerNumber, so it has to run before the number is copied to
    // currentSpeaker.
    ChoosePilotSpeaker();
    currentSpeaker = pilotSpeakerNumber;

    const bool abbreviated = useAbbreviatedCallsign != 0;
    if (speaks(*this) && vehicle) {
        const VRKStr& sign = abbreviated ? vehicle->GetCallSign() : vehicle->GetTailNumber();
        gPhrases->SetCallsignSymbols(currentSpeaker, vehicle->GetMake().getText(), sign.getText(), isHeavy(*vehicle));
    }
    if (speaks(*this) && !abbreviated)
        gPhrases->SetSiteSymbols(currentSpeaker, GetSiteName().getText(), facilityOf(comm.get()));
    buildHeader(r, currentSpeaker, abbreviated ? kPilotShortHeader : kPilotFullHeader);
}

// Stores the item for the receiver and appends its words and waves for the listener. The phrase is
// put into words with the symbols as they stand at this moment, so a builder has to set its
// symbols before it calls this.
void CATCSubscription::AddPhrase(CRadioTransmission& r, int32_t phraseId, STag tag, int32_t readbackPhraseId)
{
    // A full message drops the phrase whole, item and words alike, so what is heard and what the
    // receiver reacts to stay in step.
    if (!VRK_CHECK(r.phraseCount >= 0 && r.phraseCount < kMaxPhraseItems)) return;
    SPhraseItem& item = r.phrases[static_cast<size_t>(r.phraseCount++)];
    item.phraseId = phraseId;
    item.readbackPhraseId = readbackPhraseId;
    item.tag = tag;
    const int32_t speaker = SpeakerOf(r);
    // A message without a voice keeps its items: the receiver reacts to
    // them all the same.
    if (gPhrases && speaker >= 0) gPhrases->AppendPhrase(speaker, phraseId, r.waves, r.text, false);
}

// ---- builders

namespace {

void addRow(CATCSubscription& subscription, EBuilder which)
{
    // The row goes into the subscription's own msg, so a builder needs msg prepared for the right
    // sender beforehand.
    const SBuilderRow& row = kBuilders[which];
    subscription.AddPhrase(subscription.msg, row.phrase, STag(row.tag), row.readback);
}

} // namespace

// Makes the builders that add a single row and set no symbol or state. A phrase that needs a value
// spoken, such as a runway or a frequency, needs a method of its own like those further down.
#define ZAV_PLAIN_BUILDER(name, row) \
    void CATCSubscription::name() { addRow(*this, row); }

ZAV_PLAIN_BUILDER(AddIfrp, kIfrp)
ZAV_PLAIN_BUILDER(AddVfrp, kVfrp)
ZAV_PLAIN_BUILDER(AddPlanClosed, kPlanClosed)
ZAV_PLAIN_BUILDER(AddTapp, kTapp)
ZAV_PLAIN_BUILDER(AddTrmd, kTrmd)
ZAV_PLAIN_BUILDER(AddCnap, kCnap)
ZAV_PLAIN_BUILDER(AddTrbs, kTrbs)
ZAV_PLAIN_BUILDER(AddTrdw, kTrdw)
ZAV_PLAIN_BUILDER(AddTrfn, kTrfn)
ZAV_PLAIN_BUILDER(AddTake, kTake)
ZAV_PLAIN_BUILDER(AddDpta, kDpta)
ZAV_PLAIN_BUILDER(AddDrtr, kDrtr)
ZAV_PLAIN_BUILDER(AddRapp, kRapp)
ZAV_PLAIN_BUILDER(AddExtd, kExtd)
ZAV_PLAIN_BUILDER(AddTkof, kTkof)
ZAV_PLAIN_BUILDER(AddRqto, kRqto)
ZAV_PLAIN_BUILDER(AddRadarContact, kRadarContact)
ZAV_PLAIN_BUILDER(AddGddy, kGddy)
ZAV_PLAIN_BUILDER(AddRxir, kRxir)
ZAV_PLAIN_BUILDER(AddRxtt, kRxtt)
ZAV_PLAIN_BUILDER(AddRalt, kRalt)
ZAV_PLAIN_BUILDER(AddRdck, kRdck)
ZAV_PLAIN_BUILDER(AddTxtp, kTxtp)
ZAV_PLAIN_BUILDER(AddHoldPosition, kHoldPosition)
ZAV_PLAIN_BUILDER(AddTxca, kTxca)
ZAV_PLAIN_BUILDER(AddLoudAndClear, kLoudAndClear)
ZAV_PLAIN_BUILDER(AddSayAgain, kSayAgain)
ZAV_PLAIN_BUILDER(AddNegativeContact, kNegativeContact)
ZAV_PLAIN_BUILDER(AddTrafficInSight, kTrafficInSight)
ZAV_PLAIN_BUILDER(AddFlfw, kFlfw)
ZAV_PLAIN_BUILDER(AddNxwy, kNxwy)
ZAV_PLAIN_BUILDER(AddHigher, kHigher)
ZAV_PLAIN_BUILDER(AddLower, kLower)
ZAV_PLAIN_BUILDER(AddRown, kRown)
ZAV_PLAIN_BUILDER(AddRoger, kRoger)
ZAV_PLAIN_BUILDER(AddNegative, kNegative)

#undef ZAV_PLAIN_BUILDER

void CATCSubscription::AddExtendPlan()
{
    // The 30 minutes asked for here are the 30 that AddPlanExtended grants; change both together.
    if (speaks(*this)) gPhrases->SetSymbolNumber(currentSpeaker, "minutes", 30);
    addRow(*this, kExtendPlan);
}

// The plan's time is its destination's arrival with the extensions granted;
// an extension adds to the destination's. Without a plan no time is said.
void CATCSubscription::AddPlanExtended()
{
    std::string time;
    if (CFlightPlan* plan = GetFlightPlan()) {
        if (CFPWaypoint* last = plan->GetLastWaypoint()) {
            // The extension is added before the time is read, so the new time is spoken: an
            // arrival at 14:10 gives 1440 and, asked again, 1510. The plan changes even when no
            // voice says so.
            last->arrivalExtension += SDuration(0, 0, 0, 0, 30, 0, 0);
            plan->Touch();
        }
        time = clockText(planTime(*plan));
    }
    if (speaks(*this)) gPhrases->SetSymbolSpelled(currentSpeaker, "time", time);
    addRow(*this, kPlanExtended);
}

void CATCSubscription::AddClosePlan() { addRow(*this, vfr ? kClosePlanVfr : kClosePlanIfr); }

void CATCSubscription::AddPlanOpened()
{
    CVRKTime time;
    if (const CFlightPlan* plan = GetFlightPlan()) time = planTime(*plan);
    else if (gSituation) gSituation->GetTimeOfDay(time);
    if (speaks(*this)) gPhrases->SetSymbolSpelled(currentSpeaker, "time", clockText(time));
    addRow(*this, kPlanOpened);
}

namespace {

// The designator of the runway in use; nothing without one.
void setRunwaySymbol(const CATCSubscription& subscription)
{
    if (!speaks(subscription)) return;
    const CATCSite* site = subscription.GetSite();
    const CRunwayEndData* end = site ? site->GetActiveRunwayEnd() : nullptr;
    gPhrases->SetRunwaySymbol(subscription.currentSpeaker, "runway", end ? end->identifier.getText() : "");
}

void setAltitudeSymbol(float altitude)
{
    // The fraction is cut off: 4999.9 is said as 4999. This symbol and the frequency are set
    // without naming a speaker, so only gPhrases is tested for them.
    if (gPhrases) gPhrases->SetAltitude(static_cast<int32_t>(altitude), kUnitFeet);
}

void setFrequencySymbol(float frequency)
{
    if (gPhrases) gPhrases->SetFrequency(frequency);
}

void setServiceSymbol(const CATCSubscription& subscription, const char* service)
{
    if (speaks(subscription))
        gPhrases->SetSymbolFragment(subscription.currentSpeaker, "service", service, kInflectionEven);
}

void setDistanceSymbol(const CATCSubscription& subscription, double feet)
{
    if (speaks(subscription)) gPhrases->SetSymbolSpelled(subscription.currentSpeaker, "distance", distanceText(feet));
}

// A code is spoken as its four digits: 0404 is "zero four zero four", not
// "four zero four".
void setSquawkSymbol(const CATCSubscription& subscription)
{
    if (speaks(subscription))
        gPhrases->SetSymbolSpelled(subscription.currentSpeaker, "squawk_code",
            formatted("%04d", subscription.desiredSquawkCode));
}

} // namespace

void CATCSubscription::AddAppr(int32_t patternFlag)
{
    setRunwaySymbol(*this);
    addRow(*this, kAppr);
    if (!vfr || !patternFlag) return;
    const CRunway* r = site ? site->GetActiveRunway() : nullptr;
    if (!VRK_CHECK(r != NULL)) return;
    // The runway record's side byte: 'r' or 'R' flies right traffic.
    const char side = static_cast<char>(r->recordByte);
    addRow(*this, side == 'r' || side == 'R' ? kPatternRight : kPatternLeft);
}

void CATCSubscription::AddClimb(float altitude)
{
    setAltitudeSymbol(altitude);
    // desiredAltitude records what the airplane was told, in AddDescend and AddMaintain too; the
    // builder thus changes the subscription even when no voice speaks.
    desiredAltitude = altitude;
    addRow(*this, kClimb);
}

void CATCSubscription::AddDescend(float altitude)
{
    setAltitudeSymbol(altitude);
    desiredAltitude = altitude;
    addRow(*this, kDescend);
}

void CATCSubscription::AddMaintain(float altitude)
{
    setAltitudeSymbol(altitude);
    desiredAltitude = altitude;
    addRow(*this, kMaintain);
}

void CATCSubscription::AddContactTower(float frequency)
{
    // The parameter hides the member of the same name: what is said is the next facility's
    // frequency, while the member stays the one this conversation runs on. Both symbols must be
    // set before addRow. The tower and ground handoffs share phrase 2510: the service word tells
    // them apart for the listener, the tags 'ctwr' and 'cgnd' for the receiver.
    setServiceSymbol(*this, "tower");
    setFrequencySymbol(frequency);
    addRow(*this, kContactTower);
}

void CATCSubscription::AddContactGround(float frequency)
{
    setServiceSymbol(*this, "ground");
    setFrequencySymbol(frequency);
    addRow(*this, kContactGround);
}

void CATCSubscription::AddContactDeparture(float frequency)
{
    setServiceSymbol(*this, "departure");
    setFrequencySymbol(frequency);
    addRow(*this, kContactDeparture);
}

void CATCSubscription::AddContactApproach(float frequency)
{
    setServiceSymbol(*this, "approach");
    setFrequencySymbol(frequency);
    addRow(*this, kContactApproach);
}

void CATCSubscription::AddContactClearance(float frequency)
{
    setServiceSymbol(*this, "clearance");
    setFrequencySymbol(frequency);
    addRow(*this, kContactClearance);
}

void CATCSubscription::AddContactCenter(float frequency)
{
    setServiceSymbol(*this, "center");
    setFrequencySymbol(frequency);
    addRow(*this, kContactCenter);
}

void CATCSubscription::AddContactATIS(float frequency)
{
    setFrequencySymbol(frequency);
    setServiceSymbol(*this, "ATIS");
    addRow(*this, kContactATIS);
}

void CATCSubscription::AddMiss()
{
    addRow(*this, kMiss);
    // The runway is given up along with the message, here and in AddGord, so adding either phrase
    // also changes the subscription.
    ReleaseRunway();
}

void CATCSubscription::AddClnd()
{
    setRunwaySymbol(*this);
    addRow(*this, kClnd);
}

void CATCSubscription::AddRvta()
{
    if (speaks(*this)) gPhrases->SetCharacterSymbol(currentSpeaker, "airport", GetSiteName().getText());
    addRow(*this, kRvta);
}

void CATCSubscription::AddVectorsToAirport()
{
    if (!vehicle) return;
    const SPosition airport = site ? site->GetAirportPosition() : SPosition();
    const double bearing = vehicle->GetPosition().BearingTo(airport) * kControllerDegreesPerRadian;
    // True to magnetic: the variation is subtracted. A bearing of 5 with a variation of 10 gives
    // -5, which the lines below turn into 355, because fmod keeps the sign. The fraction is cut at
    // the end, so 355.9 is passed on as 355.
    double heading = bearing - vehicle->GetMagneticVariation();
    heading = std::fmod(heading, 360.0);
    if (heading < 0.0) heading += 360.0;
    AddVectors(static_cast<int32_t>(heading));
}

void CATCSubscription::AddGord()
{
    addRow(*this, kGord);
    ReleaseRunway();
}

void CATCSubscription::AddGtto()
{
    addRow(*this, kGtto);
    AddWind();
}

void CATCSubscription::AddWind()
{
    if (!site) return;
    const CWeatherStatus weather = site->GetWeatherStatus();
    // An unknown wind is left out altogether; the test comes ahead of the calm test so that the
    // unset value is not taken for a speed.
    if (weather.windSpeed == kUnsetInteger) return;
    // A pilot about to take off or to taxi wants to hear that there is no
    // wind as much as where it comes from.
    if (weather.windSpeed < 1) {
        addRow(*this, kWindCalm);
        return;
    }
    if (gPhrases) {
        // Rounded to the nearest ten degrees in whole numbers: 274 gives 270, 275 gives 280.
        gPhrases->SetWindHeading((weather.windHeading + 5) / 10 * 10);
        gPhrases->SetWindSpeed(weather.windSpeed, kUnitKnots);
    }
    if (weather.windGust != kUnsetInteger && weather.windGust > weather.windSpeed) {
        if (gPhrases) gPhrases->SetGustSpeed(weather.windGust, kUnitKnots);
        addRow(*this, kWindGusting);
    } else {
        addRow(*this, kWind);
    }
}

void CATCSubscription::AddThru()
{
    // A code that is still valid and free is kept, so a pilot does not have to dial a new one
    // without need; AddClearance asks for a new one each time.
    if (NeedsNewSquawkCode()) desiredSquawkCode = NewSquawkCode();
    setSquawkSymbol(*this);
    addRow(*this, kThru);
}

void CATCSubscription::AddTaxiToRunway()
{
    setRunwaySymbol(*this);
    addRow(*this, kTaxiToRunway);
    AddWind();
}

void CATCSubscription::AddClearance()
{
    // An airplane whose file names no ceiling (0) is not held below one: it
    // would be cleared to 0 ft.
    const auto* airplane = dynamic_cast<const CAirplane*>(vehicle);
    const double ceiling = airplane ? airplane->GetCeiling() : 0.0;
    const bool capped = ceiling > 0.0;
    // The cap is 80 percent of the ceiling. It is the cruise altitude itself when there is no
    // usable plan; otherwise it only limits the plan's.
    const float cap = static_cast<float>(ceiling * 0.8);
    float altitude = capped ? cap : static_cast<float>(GetTransmitterPosition().altitude + kUncappedCruiseHeight);
    const CFlightPlan* plan = GetFlightPlan();
    const CFPWaypoint* first = plan ? plan->GetFirstWaypoint() : nullptr;
    const CFPWaypoint* last = plan ? plan->GetLastWaypoint() : nullptr;
    if (first && last) {
        const double ground = gGlobe ? gGlobe->GetElevation(first->position, false) : 0.0;
        const double miles = first->position.DistanceTo(last->position) / kFeetPerNauticalMile;
        // 100 ft per nautical mile on top of the ground height at the first waypoint: 150 miles
        // from a field at 400 ft give 15400, said as 15000. With a ceiling of 15000 the cap of
        // 12000 wins.
        altitude = static_cast<float>(ground + 100.0 * miles);
        if (capped && altitude > cap) altitude = cap;
    }
    // Rounding follows the cap, so it can lift the value a little above it: a cap of 12800 is said
    // as 13000.
    const int32_t cruise = RoundAltitude(static_cast<int32_t>(altitude));
    desiredSquawkCode = NewSquawkCode();
    setSquawkSymbol(*this);
    setAltitudeSymbol(static_cast<float>(cruise));
    addRow(*this, kClearance);
}

void CATCSubscription::AddRequestClearance()
{
    const CFlightPlan* plan = GetFlightPlan();
    const CFPWaypoint* way = plan ? plan->GetLastWaypoint() : nullptr;
    // Without a destination there is nothing to ask a clearance to.
    if (!way) return;
    // An airport says its FAA identifier, else its ICAO one; any other
    // destination its own identifier, else its name.
    std::string identifier = way->GetIdentifier();
    if (identifier.empty()) identifier = way->GetName();
    if (speaks(*this)) {
        gPhrases->SetCharacterSymbol(currentSpeaker, "airport", identifier);
        gPhrases->SetSymbolSpelled(currentSpeaker, "atis_code", atisCode ? std::string(1, atisCode) : std::string());
    }
    addRow(*this, kRequestClearance);
}

void CATCSubscription::AddVectors(int32_t heading)
{
    desiredMagneticHeading = static_cast<float>(heading);
    if (speaks(*this)) gPhrases->SetSymbolSpelled(currentSpeaker, "heading", formatted("%03d", heading));
    // Wrapped so that the turn goes the short way: 10 from a present 350 is -340, which becomes
    // +20, a right turn. Up to 5 degrees either way counts as straight, as does a missing vehicle.
    const double change = vehicle ? wrapSigned(heading - vehicle->GetMagneticHeading()) : 0.0;
    addRow(*this, change < -5.0 ? kVectorsLeft : change > 5.0 ? kVectorsRight : kVectorsStraight);
}

void CATCSubscription::AddSquawk()
{
    setSquawkSymbol(*this);
    addRow(*this, kSquawk);
}

void CATCSubscription::AddAltimeter()
{
    const CWeatherStatus weather = site ? site->GetWeatherStatus() : CWeatherStatus();
    const bool valid = weather.altimeter != kUnsetAltimeter;
    if (!valid) platform::checkFailed("weatherStatus.IsAltimeterValid()", ZAV_SOURCE_FILE, __LINE__);
    if (valid && gPhrases)
        gPhrases->SetAltimeter(static_cast<float>(weather.altimeter), kUnitInHg);
    addRow(*this, kAltimeter);
}

void CATCSubscription::AddTraffic(const CTrafficInfo& traffic)
{
    if (speaks(*this)) gPhrases->SetClockSymbol(currentSpeaker, traffic.clock);
    setAltitudeSymbol(static_cast<float>(traffic.altitude));
    addRow(*this, kTraffic);
}

void CATCSubscription::AddRpps()
{
    if (vehicle) {
        const SPosition transmitter = GetTransmitterPosition();
        // Distance and direction are seen from the transmitter toward the airplane, so an airplane
        // east of the station hears east. Without a vehicle the phrase goes in with its symbols
        // untouched.
        setDistanceSymbol(*this, transmitter.DistanceTo(vehicle->GetPosition()));
        const char* direction = compassWord(transmitter.BearingTo(vehicle->GetPosition()));
        if (direction && speaks(*this))
            gPhrases->SetSymbolFragment(currentSpeaker, "compass_direction", direction, kInflectionEven);
        setAltitudeSymbol(static_cast<float>(static_cast<int32_t>(vehicle->GetAltitude())));
    }
    addRow(*this, kRpps);
}

void CATCSubscription::AddOffc(float feet)
{
    setDistanceSymbol(*this, feet);
    addRow(*this, kOffc);
}

// ---- altitude requests

namespace {

// The thousands an airplane is at (at least 3) and the step a request moves
// it by, in thousands: 4 from 29,000 feet on, else 2.
void requestThousands(const CVehicle& vehicle, int32_t& n, int32_t& step)
{
    const double altitude = vehicle.GetAltitude();
    // Rounds to the nearest thousand: 8600 ft gives 9. The step is even in both cases, so adding
    // it or taking it off keeps the parity that hemispheric sets.
    n = static_cast<int32_t>((altitude + 500.0) / 1000.0);
    if (n < 3) n = 3;
    step = altitude >= 29000.0 ? 4 : 2;
}

// Headings from 0 to 179 degrees true fly even thousands, the others odd.
int32_t hemispheric(const CVehicle& vehicle, int32_t n)
{
    const double heading = vehicle.GetAngles().y * kControllerDegreesPerRadian;
    const bool odd = heading < 0.0 || heading >= 180.0;
    // Only ever moves up: n = 9 on a heading of 90 becomes 10, and stays 9 on a heading of 270.
    // The test for below 0 covers angles given as -180 to 180.
    if (odd != (n % 2 != 0)) ++n;
    return n;
}

} // namespace

void CATCSubscription::AnswerRequestHigher()
{
    if (!VRK_CHECK(vehicle != NULL)) return;
    int32_t n = 0;
    int32_t step = 0;
    requestThousands(*vehicle, n, step);
    n = hemispheric(*vehicle, n);
    PrepareControllerMessage();
    // At 8600 ft on a heading of 90, n goes from 9 to 10 and the climb is to 12000 ft; on a
    // heading of 270 it is to 11000 ft.
    AddClimb(static_cast<float>(n * 1000 + step * 1000));
}

void CATCSubscription::AnswerRequestLower()
{
    if (!VRK_CHECK(vehicle != NULL)) return;
    int32_t n = 0;
    int32_t step = 0;
    requestThousands(*vehicle, n, step);
    // A descent needs at least 5000 ft of altitude and 1000 ft above the ground left after the
    // step. At 8600 ft on a heading of 270, with 7000 ft below, 5000 ft remain, so the answer is
    // 9000 - 2000 = 7000 ft.
    if (vehicle->GetAltitude() >= 5000.0 && vehicle->GetHeightAboveGround() - step * 1000.0 >= 1000.0) {
        n = hemispheric(*vehicle, n);
        PrepareControllerMessage();
        AddDescend(static_cast<float>(n * 1000 - step * 1000));
        return;
    }
    // Refused: the airplane is held at its nearest thousand, without the hemispheric correction.
    // From 4200 ft that is 4000 ft.
    PrepareControllerMessage();
    AddNegative();
    AddMaintain(static_cast<float>(n * 1000));
}

// ---- voices and squawk codes

void CATCSubscription::ChoosePilotSpeaker()
{
    if (!gPhrases) return;
    constexpr int32_t kMaximumPilots = 10;
    int32_t speakers[kMaximumPilots] = {};
    int32_t count = 0;
    gPhrases->GetSpeakersOfType(kSpeakerPilot, speakers, count, kMaximumPilots);
    // The user's chosen voice is taken anew at each call, ahead of the test for a voice already
    // chosen, so a change of gUserSpeaker counts from the next pilot message.
    if (IsPlayerAirplane() && gUserSpeaker >= 0) {
        // The user's voice is a pilot's by its type, wherever it stands in
        // the speaker list.
        const bool pilot = gUserSpeaker < gPhrases->GetSpeakerCount() &&
                           gPhrases->GetSpeaker(gUserSpeaker).type == kSpeakerPilot;
        if (!pilot)
            VRK_RAISE_F(gMsgInternalError, "Error: User selected speaker %d but this is not a pilot speaker",
                static_cast<int>(gUserSpeaker));
        pilotSpeakerNumber = gUserSpeaker;
        return;
    }
    // Other pilots keep their first voice for as long as the number stays, so a conversation does
    // not change voices.
    if (pilotSpeakerNumber >= 0) return;
    // Without a pilot voice the calls keep their items and say nothing.
    if (count <= 0) {
        pilotSpeakerNumber = -1;
        return;
    }
    pilotSpeakerNumber = speakers[platform::crtRand() % count];
    // Another pilot should not sound like the user, so the user's voice is drawn again; that takes
    // a second voice to choose from, and the limit of 100 tries keeps the loop finite.
    if (gUserSpeaker >= 0 && count >= 2) {
        for (int32_t tries = 0; tries < 100 && pilotSpeakerNumber == gUserSpeaker; ++tries)
            pilotSpeakerNumber = speakers[platform::crtRand() % count];
    }
}

int32_t CATCSubscription::NewSquawkCode()
{
    if (vfr) return 1200;
    int32_t failSafe = 0;
    for (;;) {
        // Each digit is drawn on its own, the first from 0 to 6 and the others from 0 to 7: 3, 4,
        // 0, 5 give 3405. No code of 7000 or more, and so none of the three barred ones, comes
        // out.
        const int32_t thousands = platform::crtRand() % 7;
        const int32_t hundreds = platform::crtRand() & 7;
        const int32_t tens = platform::crtRand() & 7;
        const int32_t units = platform::crtRand() & 7;
        const int32_t code = thousands * 1000 + hundreds * 100 + tens * 10 + units;
        // The loop ends only with a valid code that is not in use; the check fails from the
        // eleventh rejected draw on.
        if (IsValidSquawkCode(code) && !IsSquawkInUse(code)) return code;
        VRK_CHECK(failSafe++ < 10);
    }
}

bool CATCSubscription::IsValidSquawkCode(int32_t code) const
{
    // Visual flights have the one code 1200, which NewSquawkCode returns for them.
    if (vfr) return code == 1200;
    // 7500, 7600 and 7700 are the standard codes for hijacking, radio failure and emergency, so
    // they do not count as codes to assign.
    return code >= 0 && code <= 7777 && code != 7500 && code != 7600 && code != 7700;
}

bool CATCSubscription::NeedsNewSquawkCode() const
{
    return !IsValidSquawkCode(desiredSquawkCode) || IsSquawkInUse(desiredSquawkCode);
}
