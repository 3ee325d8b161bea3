/*
 * Walks the user through two menus and then tunes the radio, as a small state machine shared by
 * two entry points. Update opens the window of the current state and does the tuning, while
 * ReceiveMessage takes the choice the window reports and moves to the next state. No new menu
 * opens while an ATC window exists, so a choice shows its effect on a later update. The facilities
 * offered are clones held in found, and selected points into that list, so the two are renewed
 * together. Once done is set, Update returns at once.
 */
#include "atc/tune_to_atc.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "atc/atc_window.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/model_object.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Compared strictly, so a height of exactly 50 still gets the ground services.
constexpr double kAirborneHeight = 50.0;
constexpr int32_t kMaxFacilities = 9;
// Equals the "Center" entry of kAirborneBits. The ground table has no such bit, so a centre can be
// picked only from the airborne menu.
constexpr int32_t kCenterService = 64;

// The order is that of the menu lines: choice n takes entry n - 1 of kAirborneBits, so the two
// tables must change together.
const std::vector<std::string> kAirborneServices = {"Tower", "Departure Control", "Center", "Approach Control",
    "ATIS", "Flight Service Station", "Multicom"};
constexpr int32_t kAirborneBits[] = {1, 16, 64, 8, 128, 32, 512};
const std::vector<std::string> kGroundServices = {"Clearance Delivery", "Ground Control", "Tower", "ATIS",
    "Flight Service Station", "Multicom"};
// Runs parallel to kGroundServices. Choice 4 means 128 (ATIS) here but 8 (Approach Control) in the
// airborne table, which is why airborne must not change while the menu is up.
constexpr int32_t kGroundBits[] = {2, 4, 1, 128, 32, 512};

// What the large-airport rule weighs of a facility's airport.
struct SAirportWeight {
    // False without an airport key or when no airport answers to it; the other fields are then 0.
    bool found = false;
    int32_t category = 0;
    int32_t activity = 0;
    int32_t runwayLength = 0;
};

// Builds the airport from its key on each call. Runway lengths are added up, so runways of 5000
// and 7000 weigh 12000.
SAirportWeight weightOf(const CComm& comm)
{
    SAirportWeight weight;
    if (comm.GetAirportKey().getLength() == 0) return weight;
    CAirport airport(comm.GetAirportKey().getText(), true);
    if (airport.GetKey().getLength() == 0) return weight;
    weight.found = true;
    weight.category = airport.mCategory;
    weight.activity = airport.mCommercialOperations;
    CRunwayIter walk(airport.GetRunways());
    while (CRunway* runway = walk.next()) weight.runwayLength += static_cast<int32_t>(runway->length);
    return weight;
}

void swapPlaces(std::vector<CComm*>& list, size_t a, size_t b) { std::swap(list[a], list[b]); }

} // namespace

// The radio is kept by reference and has to outlive this object.
CTuneToATC::CTuneToATC(CRadio& tuned, int32_t number) : radio(tuned), radioNumber(number) {}

CTuneToATC::~CTuneToATC()
{
    found.reset();
    CloseWindow();
}

void CTuneToATC::CloseWindow()
{
    if (!gSituation) return;
    // The cast gives null for no window or another class, and the owner test spares an ATC window
    // that somebody else opened.
    auto* window = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag)));
    if (window && window->IsOwnedBy(this)) gSituation->CloseWindow(window, true);
}

std::string CTuneToATC::MenuLine(const CComm& comm)
{
    std::string line;
    if (comm.GetAirportKey().getLength() > 0) {
        CAirport airport(comm.GetAirportKey().getText(), true);
        if (airport.GetKey().getLength() > 0) {
            std::string icao = airport.mICAOIdentifier.getText();
            std::string upper = icao;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The comparison ignores case, but the identifier is returned as stored.
            line = upper == "KZ" ? airport.mFAAIdentifier.getText() : icao;
        }
    }
    return line.empty() ? "Name Unknown" : line;
}

std::unique_ptr<CCommList> CTuneToATC::CollectNearest(
    const CCommList& source, int32_t wanted, const SPosition& from, bool forceLargeAirports)
{
    std::vector<CComm*> list;
    CCommIter walk(source);
    while (CComm* comm = walk.next()) {
        if ((comm->GetType() & wanted) == 0) continue;
        // Clones are taken because Tune later narrows the type of the picked facility, which must
        // not alter the source list.
        list.push_back(comm->Clone());
    }
    // Each place takes the strictly nearest of those after it.
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j]->GetPosition().DistanceTo(from) < list[i]->GetPosition().DistanceTo(from))
                swapPlaces(list, i, j);
    }
    // Large airports further away may take places 7 to 9 of the menu, so a
    // busy field is offered even among many small ones near by.
    const int32_t count = static_cast<int32_t>(list.size());
    if (forceLargeAirports && count >= 10) {
        // Only facilities beyond the ninth can move up: 10 in the list allow one exchange, 11 two,
        // 12 or more three.
        const int32_t places = std::min(count - kMaxFacilities, 3);
        for (int32_t n = 0; n < places; ++n) {
            const size_t target = static_cast<size_t>(n + 6);
            int32_t bestActivity = -1, bestLength = -1;
            size_t byActivity = 0, byLength = 0;
            bool any = false;
            // Runs from the farthest candidate to the nearest. On equal runway length, or equal
            // activity other than 0, the one met first stays, which is the farther.
            for (int32_t at = count - 1; at >= kMaxFacilities; --at) {
                const SAirportWeight weight = weightOf(*list[static_cast<size_t>(at)]);
                if (!weight.found || (weight.category != 3 && weight.category != 5)) continue;
                if (!any || weight.activity > bestActivity || bestActivity == 0) {
                    bestActivity = weight.activity;
                    byActivity = static_cast<size_t>(at);
                }
                if (!any || weight.runwayLength > bestLength) {
                    bestLength = weight.runwayLength;
                    byLength = static_cast<size_t>(at);
                }
                any = true;
            }
            if (!any) continue;
            const SAirportWeight current = weightOf(*list[target]);
            // Runway length decides only when the best activity is 0; otherwise activity does, and
            // a tie changes nothing. With activity 500 against 200 the candidate moves in, and the
            // displaced facility joins the candidates for the next place.
            if (bestActivity == 0 && bestLength > current.runwayLength) swapPlaces(list, target, byLength);
            else if (bestActivity > current.activity) swapPlaces(list, target, byActivity);
        }
    }
    // The surplus clones are not handed to the result, so they are deleted here.
    while (static_cast<int32_t>(list.size()) > kMaxFacilities) {
        delete list.back();
        list.pop_back();
    }
    auto result = std::make_unique<CCommList>();
    for (CComm* comm : list) result->add(comm);
    return result;
}

void CTuneToATC::OpenServiceMenu()
{
    if (!gSituation) return;
    std::vector<std::string> lines;
    if (showServiceNames) lines.push_back("Auto Tune Com Radio " + std::to_string(radioNumber));
    auto* window = new (std::nothrow) CATCWindow(lines, airborne ? kAirborneServices : kGroundServices, this);
    // The state is unchanged, so the next Update tries again.
    if (!window) return;
    gSituation->AddWindow(window, false, true);
    gSituation->SetActiveWindow(window);
}

void CTuneToATC::OpenFacilityMenu(CVehicle& vehicle)
{
    if (!gSituation) return;
    // The list held from an earlier visit goes before a new one is made.
    found.reset();
    // It pointed into the list just freed.
    selected = nullptr;
    if (gNavDataManager) {
        const CCommList& source = service == kCenterService ? gNavDataManager->GetCenters() : gNavDataManager->GetComms();
        found = CollectNearest(source, service, vehicle.GetPosition(), forceLargeAirportsInList != 0);
    }
    std::vector<std::string> choices;
    if (found) {
        CCommIter walk(*found);
        while (CComm* comm = walk.next()) choices.push_back(MenuLine(*comm));
    }
    if (choices.empty()) {
        // A null list tells ReceiveMessage that any choice on the "None found" line ends the
        // tuning.
        found.reset();
        choices.push_back("None found");
    }
    auto* window = new (std::nothrow) CATCWindow(choices, this);
    if (!window) return;
    gSituation->AddWindow(window, false, true);
    gSituation->SetActiveWindow(window);
}

void CTuneToATC::Tune(CVehicle& vehicle)
{
    if (service == kCenterService) {
        const SPosition& at = vehicle.GetPosition();
        float frequency = 0.0f;
        VRKStr name;
        // Seconds of arc become degrees from -180 to 180 for the hook: 972000 gives 270, then -90.
        double longitude = at.longitude.value() / 3600.0;
        if (longitude > 180.0) longitude -= 360.0;
        if (gRadioATCHooks.findCenterRegion &&
            gRadioATCHooks.findCenterRegion(at.latitude / 3600.0, longitude, frequency, name))
            radio.SetCommFrequency(frequency, 0);
    } else if (selected) {
        // Leaves only the chosen service in the clone before the radio receives it: type 5 with
        // service 4 becomes 4.
        selected->SetType(selected->GetType() & service);
        radio.SetCommFrequencyWithComm(selected->GetFrequency(0), selected, 0);
    }
    // Reached without a frequency as well, for instance when no centre region is found; the radio
    // then keeps its setting.
    state = kFinished;
    done = 1;
}

void CTuneToATC::Update(CVehicle& vehicle)
{
    // A radio without power only pauses the dialogue; the state is kept.
    if (done || !radio.IsPowered()) return;
    const bool windowOpen = gSituation && gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag));
    switch (state) {
    case kChooseService:
        if (windowOpen) return;
        if (CModelObject* model = asModelObject(&vehicle)) airborne = model->GetHeightAboveGround() > kAirborneHeight;
        OpenServiceMenu();
        break;
    case kChooseFacility:
        if (windowOpen) return;
        if (service == kCenterService) {
            state = kTune;
            Tune(vehicle);
            return;
        }
        OpenFacilityMenu(vehicle);
        break;
    case kTune: Tune(vehicle); break;
    default: break;
    }
}

int CTuneToATC::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'none' || group != 'atcw' || !message) return 0;
    int32_t choice = 0;
    if (message->GetDataType() != EventMessage::kTypeInt || !message->GetInt(choice)) return 0;
    if (state == kChooseService) {
        // -1 steps back: here it ends the tuning, in the facility menu it returns to the services.
        if (choice == -1) {
            done = 1;
            state = kFinished;
            return 1;
        }
        const int32_t* bits = airborne ? kAirborneBits : kGroundBits;
        const int32_t count = airborne ? 7 : 6;
        if (choice < 1 || choice > count) return 0;
        service = bits[choice - 1];
        state = kChooseFacility;
        return 1;
    }
    if (state == kChooseFacility) {
        if (choice == -1) {
            found.reset();
            selected = nullptr;
            state = kChooseService;
            return 1;
        }
        if (!found) {
            done = 1;
            state = kFinished;
            return 1;
        }
        // A digit beyond the list (0 included) selects nothing.
        if (choice < 1 || choice > found->count()) return 0;
        // The list counts from 1 like the menu, so the choice is passed on unshifted.
        selected = found->at(static_cast<uint16_t>(choice));
        state = kTune;
        return 1;
    }
    return 0;
}
