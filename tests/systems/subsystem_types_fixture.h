#pragma once
// Subsystems made by type tag as the vehicle's container makes them, for the
// tests of the subsystems in vehicle and situation files.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "container_fixture.h"
#include "sim/sim_stream.h"

namespace container_test {

// Subsystems made by type tag as the container makes them, with the program's
// types installed and what installing sets put back afterwards.
class SubsystemTypesTest : public ::testing::Test {
protected:
    SubsystemTypesTest() { installSystems(); }
    std::unique_ptr<CSubsystem> make(const char* type)
    {
        std::unique_ptr<CSubsystem> made(CreateSubsystem(STag::fromChars(type)));
        made->SetTag(STag::fromChars(type));
        return made;
    }
    // The subsystem written in the stream's kind and form, read into a new
    // one of its type and written again, and a copy of that: all three
    // texts the same. Returns the text.
    std::string expectRoundTrip(CSubsystem& source, const char* type, STag kind, int32_t mode)
    {
        const std::string written = sim_test::writeObject(source, kind, mode);
        std::unique_ptr<CSubsystem> back = make(type);
        sim_test::readObject(*back, written, kind, mode);
        EXPECT_EQ(sim_test::writeObject(*back, kind, mode), written);
        std::unique_ptr<CSubsystem> copy(back->Clone());
        EXPECT_EQ(copy->GetId(), STag::fromChars(type));
        EXPECT_EQ(sim_test::writeObject(*copy, kind, mode), written);
        return written;
    }
    CreatorsRestored creators;
    test_support::RestoredValue<SVehicleEquipmentHooks> hooks{gVehicleEquipmentHooks};
    test_support::RestoredValue<SAircraftSystemsHooks> aircraftHooks{gAircraftSystemsHooks};
};

} // namespace container_test
