/*
 * Builds a three-point plan in memory, lets the plan serialise itself into a text stream and saves
 * the result. Making the text is kept apart from writing the file, so the text can be had without
 * touching the disk.
 */
#include "sim/sample_flight_plan.h"

#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "sim/navigation/flight_plan.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"

namespace {

std::unique_ptr<CFPWaypoint> field(const char* key, const char* runway, const SPosition& at)
{
    auto waypoint = std::make_unique<CFPAirportWaypoint>();
    // Where the tables are not (yet) open the record leaves the place as
    // given.
    waypoint->position = at;
    waypoint->SetDatabaseKey(key, runway, "36");
    return waypoint;
}

} // namespace

std::string sampleFlightPlanText()
{
    const SPosition west = sampleAirportPoint();
    const SPosition east = sampleEastAirportPoint();
    CFlightPlan plan;
    plan.Append(field("SMP", "SMP36", west));
    auto fix = std::make_unique<CFPUserWaypoint>();
    fix->SetName(kSampleFlightPlanFix);
    // A plain average of the coordinates is enough because the fields share a latitude and lie
    // close together.
    fix->SetDatabaseKey(SPosition((west.latitude + east.latitude) / 2.0,
        (west.longitude.value() + east.longitude.value()) / 2.0, kSampleFlightPlanCruise));
    fix->altitude = kSampleFlightPlanCruise;
    // The plan takes ownership here and leaves fix null, so name, place and altitude have to be
    // set before.
    plan.Append(std::move(fix));
    plan.Append(field("SME", "SME36", east));
    plan.SetPosition(1);
    CMemoryStream stream(1 << 16, STag('none'), true, kTextStream);
    plan.WriteObject(stream);
    // The stream position after writing is the text's length, so the unused rest of the buffer is
    // left out.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

void writeSampleFlightPlan()
{
    if (!writeSampleFile(kSampleFlightPlanFile, sampleFlightPlanText()))
        VRK_RAISE("Cannot write the sample flight plan", gMsgFileWriteError);
}
