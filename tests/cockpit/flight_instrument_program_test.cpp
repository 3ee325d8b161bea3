// The flight instruments as the program starts them: zavedit's start-up
// gives their thirteen gauge types their classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cockpit/instruments/air_data_gauges.h"
#include "cockpit/instruments/heading_gauges.h"
#include "cockpit/instruments/horizon_gauges.h"
#include "cockpit/instruments/turn_gauges.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> bool makes(uint32_t subtype)
{
    CreationCallback create = getTypeCreator('gage', subtype);
    if (!create) return false;
    std::unique_ptr<CStreamableObject> object(create());
    return dynamic_cast<T*>(object.get()) != nullptr;
}

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(FlightInstrumentWiring, StartUpSetsTheThirteenCreators)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            int failures = 0;
            auto check = [&](bool holds, const char* what) {
                if (holds) return;
                std::fprintf(stderr, "not so: %s\n", what);
                ++failures;
            };
            check(makes<CHorizonGauge>('hori'), "'hori'");
            check(makes<CFDHorizonGauge>('fdhz'), "'fdhz'");
            check(makes<CAttitudeGauge>('atti'), "'atti'");
            check(makes<CGhostGauge>('ghst'), "'ghst'");
            check(makes<CAirspeedGauge>('aspd'), "'aspd'");
            check(makes<CVerticalSpeedGauge>('vspd'), "'vspd'");
            check(makes<CAltimeterGauge>('alti'), "'alti'");
            check(makes<CRollingAltimeterGauge>('altr'), "'altr'");
            check(makes<CTurnCoordinatorGauge>('turn'), "'turn'");
            check(makes<CSlipIndicatorGauge>('slip'), "'slip'");
            check(makes<CDirectionalGyroGauge>('gyro'), "'gyro'");
            check(makes<CBasicADFGauge>('adfg'), "'adfg'");
            check(makes<CBasicCompassGauge>('comp'), "'comp'");
            std::_Exit(failures ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
