// The flight instruments as the program starts them: zavedit's start-up
// gives their thirteen gauge types their classes, and a gauge of a vehicle's
// panel asks the vehicle's systems for its value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cockpit/instruments/air_data_gauges.h"
#include "cockpit/instruments/heading_gauges.h"
#include "cockpit/instruments/horizon_gauges.h"
#include "cockpit/instruments/turn_gauges.h"
#include "editor/app/zavedit_main.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "gauge_fixtures.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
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

// A system container that answers the altitude, recording itself.
class AnsweringSystems : public CStreamableObject, public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || id != 'getd' || group != 'alti') return 0;
        message->SetReal(1234.0, this);
        return 1;
    }
};

TEST(GaugeOwnerSystems, AVehiclesGaugeAsksItsSystemsThroughTheVehicleOnceTheyAreThere)
{
    test_support::RestoredValue<SVehicleEquipmentHooks> hooks(gVehicleEquipmentHooks);
    gVehicleEquipmentHooks.systems = SSystemsEntry();
    gVehicleEquipmentHooks.systems.create = [](CVehicle&, STag) -> CEquipment* { return new AnsweringSystems; };
    gVehicleEquipmentHooks.systems.receiveMessage = [](CEquipment& item, int32_t id, int32_t group,
                                                       EventMessage* message) {
        return dynamic_cast<AnsweringSystems&>(item).ReceiveMessage(id, group, message);
    };
    CVehicle vehicle;
    CNeedleGauge gauge;
    cockpit_test::readGauge(gauge, cockpit_test::gaugeText("<conn>\nalti\n"));
    gauge.SetOwner(&vehicle, nullptr);
    gauge.RequestNeedleValue();
    EXPECT_EQ(gauge.GetValue(), 0.0) << "no systems yet";
    // The systems come after the panel; the vehicle hands the next request
    // on to them, and the gauge keeps the one receiver it had.
    std::string text = "elec\n<bgno>\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag(kVehicleStream), false, kTextStream);
    vehicle.ReadTag('elec', stream);
    ASSERT_NE(vehicle.GetSystems(), nullptr);
    gauge.Update();
    gauge.RequestNeedleValue();
    EXPECT_EQ(gauge.GetValue(), 1234.0);
    EXPECT_EQ(gauge.GetRequest().GetReceiver(), dynamic_cast<CEventHandler*>(vehicle.GetSystems()));
    ASSERT_NE(gauge.GetReceivers(), nullptr);
    EXPECT_EQ(gauge.GetReceivers()->count(), 1);
    gauge.SetOwner(nullptr, nullptr);
}

} // namespace
