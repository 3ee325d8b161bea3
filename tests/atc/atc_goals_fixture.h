#pragma once
// What the ATC goal tests share: the fixture phrase files (speakers 0 atc,
// 1 pilot, 2 atc, 3 atis, 4 atc, 5 user; phrase N of the controllers'
// grammar reads "[N]" and lasts 1 s, the clearance 4500 followed by its
// squawk code and altitude and 6510 by its time, in 1-s digit and unit
// fragments), the airport "SMP" with the facilities
// a test asks for, a situation with the clock at 14:37, a frequency space (the
// situation's factory has the ATC goals), and one airplane whose powered com radio holds
// a subscription of the site on 118.3 (tower) unless a test asks otherwise.
// Frames are 0.5 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_goal.h"
#include "atc/goals/goals_install.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/vrk_time.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation_fixture.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/joined_text.h"
#include "support/restored_value.h"

namespace atc_goal_test {

inline constexpr float kFrame = 0.5f;
inline constexpr float kTower = 118.3f;
inline constexpr float kClearance = 121.65f;
inline constexpr float kATIS = 127.35f;
inline constexpr float kFlightService = 122.2f;

// A vehicle whose centre of gravity moves with it when placed (the height
// above the ground is the centre's).
class CGoalTestAirplane : public CVehicle {
public:
    void Place(const SPosition& position)
    {
        SetPosition(position);
        PlaceCGAtModel();
    }
    // Wheels on the ground (or not), whatever the height.
    void SetOnGround(bool onGround)
    {
        delete mBoundingSurfaces;
        mBoundingSurfaces = onGround ? new CGroundTouch : nullptr;
        mGroundContact = onGround ? 1 : 0;
    }

private:
    class CGroundTouch : public CBoundingSurfaceManager {
    public:
        int32_t GetContactState() const override { return kContactPart; }
    };
};

inline void place(CGoalTestAirplane& vehicle, const SPosition& position) { vehicle.Place(position); }

struct SFacility {
    int32_t type;
    double frequency;
};

class ATCGoalTest : public nav_test::NavigationTest {
protected:
    void SetUp() override
    {
        nav_test::NavigationTest::SetUp();
        const std::filesystem::path root = std::filesystem::path(ZAV_TEST_DATA_DIR) / "atc" / "goals";
        for (const char* sub : {"data", "sound"})
            for (const auto& entry : std::filesystem::directory_iterator(root / sub)) {
                std::ifstream file(entry.path(), std::ios::binary);
                // The magnetic model's folder is "DATA": one folder of that
                // name whatever its case.
                const std::string target = std::string(sub) == "data" ? "DATA" : sub;
                folder.write(target + "/" + entry.path().filename().string(),
                    std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
            }
        try {
            phrases.Load("speakers.txt", true);
        } catch (const VRK_BasicException& e) {
            FAIL() << e.getMessage();
        }
        gPhrases = &phrases;
        gSituation = &situation;
        gFrequencySpectrum = &space;
        installATCGoals();
        CVRKTime now = situation.GetTime();
        now.hour = 14;
        now.min = 37;
        situation.SetTime(now);
        airplane.SetTailNumber("N123AB");
        place(airplane, SPosition(nav_test::kLatitude, nav_test::kLongitude, 3000.0));
        radio.SetOwner(&airplane);
        radio.SetCircuitState(1);
    }
    void TearDown() override
    {
        subscription.reset();
        site.reset();
        radio.SetOwner(nullptr);
        nav_test::NavigationTest::TearDown();
    }

    // The airport SMP with these facilities, the site made for it and the
    // subscription on the first facility's frequency and type.
    void makeSite(const std::vector<SFacility>& facilities, int32_t subscribedType = -1, CVehicle* vehicle = nullptr)
    {
        tables = nav_tables::STables();
        tables.add(tables.airports,
            nav_tables::airport("A00001", "SMP", "KSMP", nav_test::kLatitude, nav_test::kLongitude));
        int32_t n = 0;
        for (const SFacility& f : facilities)
            tables.add(tables.comms, nav_tables::comm(test_support::numbered("C", ++n), "A00001", "SMP", f.type, f.frequency,
                                         nav_test::kLatitude, nav_test::kLongitude));
        tables.write(folder);
        site = std::make_unique<CATCSite>();
        site->Init(VRKStr("A00001"));
        const SFacility& tuned = facilities.front();
        subscribe(subscribedType < 0 ? tuned.type : subscribedType, static_cast<float>(tuned.frequency), vehicle);
    }

    // A subscription of the airplane's radio (or of another vehicle that
    // takes the radio over), its listeners tuned, without a goal tree yet.
    void subscribe(int32_t type, float frequency, CVehicle* vehicle = nullptr)
    {
        if (!vehicle) vehicle = &airplane;
        radio.SetOwner(vehicle);
        CComm facility;
        facility.SetType(type);
        facility.SetFrequency(0, frequency);
        subscription = std::make_unique<CATCSubscription>();
        subscription->SetComm(&facility);
        subscription->Attach(site.get(), &radio, vehicle, frequency);
        subscription->vfr = 0;
        subscription->atcSpeakerNumber = 0;
        subscription->atcListener = space.TuneListener("SMP", subscription.get(), frequency,
            subscription->GetTransmitterPosition(), subscription->pilotToController);
        subscription->pilotListener =
            space.TuneRadio("N123AB", radio, frequency, false, vehicle->GetPosition(), radio.GetQueue());
    }

    // One frame: the goal, then the frequency space.
    void frame(CATCGoal& goal)
    {
        goal.Update(kFrame);
        space.Update(kFrame);
    }

    // The texts on the air now.
    std::vector<std::string> onAir() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < space.GetTransmissionCount(); ++i) texts.push_back(space.GetTransmission(i)->text);
        return texts;
    }

    // A pilot's answer whose first phrase has the tag, as the frequency
    // space delivers it.
    void answer(STag tag)
    {
        CRadioTransmission reply;
        subscription->PreparePilotMessage(reply);
        subscription->AddPhrase(reply, 1160, tag, -1);
        subscription->pilotToController.Push(reply);
    }

    test_support::RestoredValue<CZavPhrases*> phrasesSaved_ {gPhrases};
    test_support::RestoredValue<CSituation*> situationSaved_ {gSituation};
    test_support::RestoredValue<CRadioTransmissionList*> spaceSaved_ {gFrequencySpectrum};
    test_support::RestoredValue<CInstance*> factorySaved_ {gInstance};
    nav_tables::STables tables;
    CZavPhrases phrases;
    CSituation situation;
    CRadioTransmissionList space;
    CGoalTestAirplane airplane;
    CCommRadio radio;
    std::unique_ptr<CATCSite> site;
    std::unique_ptr<CATCSubscription> subscription;
};

} // namespace atc_goal_test
