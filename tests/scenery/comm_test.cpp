// Communication facilities: the record reading with its name rules, the
// range and frequency tests, copies and the name order of a list.
#include "scenery/navigation/comm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "navigation_fixture.h"

using namespace nav_test;

namespace {

// Fills the fields the tests look at. The first two frequency slots lie eight bytes apart at 48
// and 56, so a caller chooses slot 0 while slot 1 stays at 121.9.
RecordBytes<SCommRecord> commRecord(const std::string& name, int32_t type, double frequency = 118.3)
{
    RecordBytes<SCommRecord> r;
    r.text(4, "C1").text(14, "APTKEY0001").text(24, name).i32(44, type);
    r.f64(48, frequency).f64(56, 121.9).f64(88, kLatitude).f64(96, kLongitude);
    return r;
}

TEST(Comm, NamesAndTypesFromTheRecord)
{
    const struct {
        std::string name;
        // Type bit 0x100 comes back as 0x200: 0x7FF loses 0x100 and already has 0x200, which
        // leaves 0x6FF. An empty name is then built from the remaining bits, lowest first, joined
        // by slashes.
        int32_t type, expectedType;
        // The twenty-letter name fills the bytes from 24 up to the type at 44, with no room for a
        // terminator, so the reader must stop by length.
        const char* expectedName;
    } cases[] = {
        {"", 0x100, 0x200, "MULTICOM"},
        {"", 0x001 | 0x004, 0x005, "TOWER/GROUND"},
        {" TOWER", 0x080, 0x080, "ATIS"},  // a leading blank leaves no name
        {"CITY TOWER", 0x001, 0x001, "CITY"},
        {"TWENTYCHARACTERSLONG", 0x001, 0x001, "TWENTYCHARACTERSLONG"},
        {"", 0x7FF, 0x6FF,
         "TOWER/CLEARANCE/GROUND/APPROACH/DEPARTURE/FSS/CENTER/ATIS/MULTICOM/EMERGENCY"},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CComm comm(commRecord(c.name, c.type).record);
        EXPECT_EQ(comm.GetType(), c.expectedType);
        EXPECT_STREQ(comm.GetName().getText(), c.expectedName);
        EXPECT_STREQ(comm.GetAirportKey().getText(), "APTKEY0001");
    }
}

TEST(Comm, FrequenciesAreRoundedAndComparedExactly)
{
    CComm comm(commRecord("TWR", 1, 118.2999).record);
    EXPECT_DOUBLE_EQ(comm.GetFrequency(0), 118.3);
    EXPECT_DOUBLE_EQ(comm.GetFrequency(1), 121.9);
    EXPECT_EQ(comm.GetFrequency(4), 0.0);
    EXPECT_EQ(comm.GetFrequency(5), 0.0);
    // The stored value is the rounded 118.3, so the raw 118.2999 from the record no longer
    // matches.
    EXPECT_TRUE(comm.HasFrequency(118.3));
    EXPECT_FALSE(comm.HasFrequency(118.2999));
    EXPECT_EQ(comm.GetPosition(), SPosition(kLatitude, kLongitude, 0.0));
    EXPECT_EQ(comm.GetPosition().flag, 1);
}

TEST(Comm, RangeEndsBelowOneHundredMiles)
{
    CComm comm(commRecord("TWR", 1).record);
    const SPosition at = comm.GetPosition();
    SPosition edge;
    edge.SetFromRangeBearing(at, 607600.0, 1.0);
    // Placing a point by range and bearing may round, so the limit is probed with the measured
    // distance, one unit to either side. The limit itself is out of range.
    const double d = at.DistanceTo(edge);
    SPosition inside, outside;
    inside.SetFromRangeBearing(at, d - 1.0, 1.0);
    outside.SetFromRangeBearing(at, d + 1.0, 1.0);
    EXPECT_TRUE(comm.IsInRange(inside));
    EXPECT_EQ(comm.IsInRange(edge), d < 607600.0);
    EXPECT_FALSE(comm.IsInRange(outside));
}

TEST(Comm, CopiesAndEquality)
{
    CComm comm(commRecord("TWR", 1).record);
    std::unique_ptr<CComm> copy(comm.Clone());
    EXPECT_TRUE(copy->Equals(comm));
    EXPECT_DOUBLE_EQ(copy->GetFrequency(1), 121.9);
    EXPECT_EQ(copy->GetPosition(), comm.GetPosition());
    // This record differs from the first in its name alone, so equality has to look at the name.
    CComm other(commRecord("GND", 1).record);
    EXPECT_FALSE(other.Equals(comm));
}

TEST(Comm, ListKeepsNameOrder)
{
    CCommFilter filter;
    CCommList list;
    // The names go in out of order, so the sorted walk below can come only from the filter's
    // comparison.
    for (const char* name : {"TWR", "ATIS", "GND", "APP"}) list.insertSorted(new CComm(commRecord(name, 1).record), &filter);
    std::string order;
    CCommIter walk(list);
    while (CComm* c = walk.next()) order += std::string(c->GetName().getText()) + " ";
    EXPECT_EQ(order, "APP ATIS GND TWR ");
    CComm a(commRecord("A", 1).record), b(commRecord("B", 1).record);
    EXPECT_EQ(filter.compare(&a, &b), -1);
    EXPECT_EQ(filter.compare(&b, &a), 1);
    EXPECT_EQ(filter.compare(&a, &a), 0);
}

}  // namespace
