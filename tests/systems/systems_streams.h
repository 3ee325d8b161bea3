#pragma once
// What the systems' stream tests share: the pinned texts in
// tests/data/systems/, and the round trip of an 'elec' block.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "container_fixture.h"
#include "sim/sim_stream.h"

namespace container_test {

inline std::string goldenText(const char* name)
{
    std::ifstream golden(std::string(ZAV_TEST_DATA_DIR) + "/systems/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
}

// The block's items read, written into a vehicle and a situation stream of
// the form and read back into the second fixture's container, which must
// write both the same again; that container, for the values.
inline TimedSystems& expectRoundTrip(const std::string& items, int32_t mode, VehicleWithSystems& second)
{
    VehicleWithSystems first;
    auto& original = first.read(items);
    const std::string vehicle = sim_test::writeObject(original, 'sveh', mode);
    const std::string situation = sim_test::writeObject(original, 'levl', mode);
    auto& copy = second.create();
    sim_test::readObject(copy, vehicle, 'sveh', mode);
    EXPECT_EQ(sim_test::writeObject(copy, 'sveh', mode), vehicle);
    sim_test::readObject(copy, situation, 'levl', mode);
    EXPECT_EQ(sim_test::writeObject(copy, 'levl', mode), situation);
    return copy;
}

} // namespace container_test
