// Real subsystems reach the engines and the airplane through their roles:
// one class per name, found by run-time type from the common CSystemRole.
#include <gtest/gtest.h>

#include <memory>

#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/sim_stream.h"
#include "systems/network/dependent.h"
#include "systems_fakes.h"

namespace {

using systems_test::SystemsHarness;

// A throttle as the engine systems will build it: a dependent in the
// network and the engine's throttle role.
class CTestThrottle : public CDependent, public CThrottleControlRole {
public:
    void StepUp() override { ++steps; }
    void StepDown() override { --steps; }
    void Set(double) override { }
    void Full() override { }
    void Off() override { }
    void Lock() override { }
    void Unlock() override { }
    void SetUnconditional(double) override { }
    int steps = 0;
};

TEST(SubsystemRoles, EngineFindsTheRoleOfARealSubsystem)
{
    SystemsHarness harness;
    CTestThrottle& throttle = harness.add(std::make_unique<CTestThrottle>());
    throttle.SetAddress('thro', HW::OTHER, 1);
    CDependent& plain = harness.dependent("PLN1", HW::OTHER);
    CSubsystem& asker = harness.add(std::make_unique<CSubsystem>('askr'));
    harness.start();

    // As an engine subsystem finds its throttle by address and offers it.
    CSubsystem* address = nullptr;
    ASSERT_TRUE(asker.RequestAddress('thro', &address, HW::OTHER));
    CCarEngine engine;
    engine.AttachControl(dynamic_cast<CSystemRole*>(address));
    engine.AttachControl(&plain);
    EXPECT_EQ(engine.GetThrottleControl(), static_cast<CThrottleControlRole*>(&throttle));
    EXPECT_EQ(engine.GetMixtureControl(), nullptr);
    engine.GetThrottleControl()->StepUp();
    EXPECT_EQ(throttle.steps, 1);
}

TEST(SubsystemRoles, DesignatedLightsBindToTheAirplaneAtConnect)
{
    struct Case {
        const char* flag;
        void (CAirplane::*key)();
        bool landing;
    } cases[] = {
        {"LAND", &CAirplane::KeyLandingLights, true},
        {"NAVI", &CAirplane::KeyNavigationLights, false},
    };
    for (const Case& c : cases) {
        CAirplane plane;
        CDependent light;
        sim_test::readObject(light, std::string("<bgno>\n<unId>\nLITE\n<") + c.flag + ">\n<endo>\n", 'sveh');
        CDependent other;
        sim_test::readObject(other, "<bgno>\n<unId>\nLIT2\n<endo>\n", 'sveh');
        for (CDependent* d : {&light, &other}) {
            d->SetOwner(&plane);
            d->Initialize();
            d->Connect();
        }
        EXPECT_EQ(light.IsLandingLightControl() != 0, c.landing) << c.flag;
        (plane.*c.key)();
        EXPECT_EQ(light.GetState(), 0) << c.flag;
        EXPECT_EQ(other.GetState(), 1) << c.flag;
        (plane.*c.key)();
        EXPECT_EQ(light.GetState(), 1) << c.flag;
    }
}

} // namespace
