// The runway in a situation stream: survey data only. Lighting flags,
// lighting-system codes and the indicator fields come from the database and
// are not streamed; everything derived is made again by Prepare after reading.
#include "foundation/streams/tag_fields.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/airports/runway.h"

namespace {

// Ties four-letter tags to members through four tables, so that reading and writing share one list
// of tags, labels and targets. ReadTag offers an incoming tag to each table in turn and hands an
// unclaimed one to the base class. WriteTags lets the base class write first and then walks the
// same tables in order. Two tables aim at the runway itself and two at its end blocks, so an entry
// added to a table is both read and written.
const STagField<CRunway> kSurvey[] = {
    {'leng', "---- runway length (to nearest foot) ----", &CRunway::length},
    {'widt', "---- runway width (to nearest foot) ----", &CRunway::width},
    {'sfct', "---- runway surface type ----", &CRunway::surfaceType},
    {'sfcc', "---- runway surface condition ----", &CRunway::surfaceCondition},
};

// Written only for a runway with a pavement classification number.
const STagField<CRunway> kPavement[] = {
    {'rpcn', "---- runway pavement classifcation number (PCN) ----", &CRunway::pcn},
    {'rpty', "---- runway pavement type ----", &CRunway::pavementType},
    {'rsst', "---- runway pavement subgrade strength ----", &CRunway::subgradeStrength},
    {'rptp', "---- runway tire pressure code ----", &CRunway::tirePressure},
};

// Both end tables point at the same CRunwayEndData members, so the tag alone tells which end a
// value belongs to. A tag listed in both would go to the base end, which ReadTag asks first.
const STagField<CRunwayEndData> kBaseEnd[] = {
    {'beid', "---- base end ID ----", &CRunwayEndData::identifier},
    {'bemh', "---- base end magnetic heading ----", &CRunwayEndData::magneticHeading},
    {'beth', "---- base end true heading ----", &CRunwayEndData::trueHeading},
    {'berm', "---- base end runway markings ----", &CRunwayEndData::markings},
    {'bpos', "---- base end position (lat/lon) ----", &CRunwayEndData::position},
    {'bgpa', "---- base end glide path angle (hundreths of degrees) ----", &CRunwayEndData::glidePathAngle},
    {'btps', "---- base end touchdown position (lat/lon) ----", &CRunwayEndData::touchdownPosition},
    {'btch', "---- base end threshold crossing height AGL ----", &CRunwayEndData::thresholdCrossingHeight},
    {'bedt', "---- base end displaced threshold (in feet) ----", &CRunwayEndData::displacedThreshold},
    {'brvr', "---- base end runway visual range equipment (RVR) ----", &CRunwayEndData::rvr},
    {'brvv', "---- base end runway visibility value equipment (RVV) ----", &CRunwayEndData::rvv},
};

// The reciprocal end's fields, in its own order.
const STagField<CRunwayEndData> kReciprocalEnd[] = {
    {'reid', "---- reciprocal end ID ----", &CRunwayEndData::identifier},
    {'remh', "---- reciprocal end magnetic heading ----", &CRunwayEndData::magneticHeading},
    {'reth', "---- reciprocal end true heading ----", &CRunwayEndData::trueHeading},
    {'rerm', "---- reciprocal end runway markings ----", &CRunwayEndData::markings},
    {'rpos', "---- reciprocal end position (lat/lon) ----", &CRunwayEndData::position},
    {'rtch', "---- reciprocal end threshold crossing height AGL ----", &CRunwayEndData::thresholdCrossingHeight},
    {'redt', "---- reciprocal end displaced threshold (in feet) ----", &CRunwayEndData::displacedThreshold},
    {'rgpa', "---- reciprocal end glide path angle (hundreths of degrees) ----", &CRunwayEndData::glidePathAngle},
    {'rtps', "---- reciprocal end touchdown position (lat/lon) ----", &CRunwayEndData::touchdownPosition},
    {'rrvr', "---- reciprocal end runway visual range equipment (RVR) ----", &CRunwayEndData::rvr},
    {'rrvv', "---- reciprocal end runway visibility value equipment (RVV) ----", &CRunwayEndData::rvv},
};

}  // namespace

// The order of tags in the stream does not matter here, because each call looks its tag up afresh.
// A member whose tag is absent keeps the value it had.
int CRunway::ReadTag(STag tag, CStream& stream)
{
    const uint32_t code = tag.getCode();
    // The || chain stops at the first table that takes the tag, so one value is read from the
    // stream once.
    if (readTagField(kSurvey, *this, code, stream) || readTagField(kPavement, *this, code, stream) ||
        readTagField(kBaseEnd, mBaseEnd, code, stream) || readTagField(kReciprocalEnd, mReciprocalEnd, code, stream))
        return kTagHandled;
    return CStreamableObject::ReadTag(tag, stream);
}

void CRunway::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Survey fields go only into a stream tagged 'levl'; with another tag, just the base class's
    // part is written.
    if (stream.GetStreamTag() != 'levl') return;
    writeTagFields(kSurvey, *this, stream);
    // With a zero pcn all four pavement tags are left out, so a reader must start from suitable
    // defaults for them.
    if (pcn != 0) writeTagFields(kPavement, *this, stream);
    writeTagFields(kBaseEnd, mBaseEnd, stream);
    writeTagFields(kReciprocalEnd, mReciprocalEnd, stream);
}
