// The runway in a situation stream: survey data only. Lighting flags,
// lighting-system codes and the indicator fields come from the database and
// are not streamed; everything derived is made again by Prepare after reading.
#include "foundation/tagged_stream.h"
#include "scenery/runway.h"

// Picks the field by the tag's four-character code, so the tags may come in any order and a tag
// that is absent leaves its field as it was. Each case must read the same value type that
// WriteTags puts after that code, or the stream goes out of step for the tags that follow. A new
// field needs its case here and its pair of write calls there.
int CRunway::ReadTag(STag tag, CStream& stream)
{
    CRunwayEndData& b = mBaseEnd;
    CRunwayEndData& r = mReciprocalEnd;
    switch (tag.getCode()) {
    case 'leng': stream.ReadFloat(length); break;
    case 'widt': stream.ReadFloat(width); break;
    case 'sfct': stream.ReadInt(surfaceType); break;
    case 'sfcc': stream.ReadInt(surfaceCondition); break;
    // This and the next three codes are written together, and just for a non-zero pcn. A stream
    // without them leaves these four fields at the values they had before reading, so a runway
    // object read into twice can keep the earlier pavement data.
    case 'rpcn': stream.ReadLong(pcn); break;
    case 'rpty': stream.ReadChar(pavementType); break;
    case 'rsst': stream.ReadChar(subgradeStrength); break;
    case 'rptp': stream.ReadChar(tirePressure); break;
    case 'beid': stream.ReadString(b.identifier); break;
    case 'reid': stream.ReadString(r.identifier); break;
    case 'bemh': stream.ReadDouble(b.magneticHeading); break;
    case 'remh': stream.ReadDouble(r.magneticHeading); break;
    case 'beth': stream.ReadDouble(b.trueHeading); break;
    case 'reth': stream.ReadDouble(r.trueHeading); break;
    case 'berm': stream.ReadInt(b.markings); break;
    case 'rerm': stream.ReadInt(r.markings); break;
    case 'bpos': stream.ReadPosition(b.position); break;
    case 'rpos': stream.ReadPosition(r.position); break;
    // The angle is taken over as it stands, with no change of unit between stream and field.
    // WriteTags does the same, so both sides agree whatever the unit is.
    case 'bgpa': stream.ReadFloat(b.glidePathAngle); break;
    case 'rgpa': stream.ReadFloat(r.glidePathAngle); break;
    case 'btps': stream.ReadPosition(b.touchdownPosition); break;
    case 'rtps': stream.ReadPosition(r.touchdownPosition); break;
    case 'btch': stream.ReadLong(b.thresholdCrossingHeight); break;
    case 'rtch': stream.ReadLong(r.thresholdCrossingHeight); break;
    case 'bedt': stream.ReadInt(b.displacedThreshold); break;
    case 'redt': stream.ReadInt(r.displacedThreshold); break;
    case 'brvr': stream.ReadInt(b.rvr); break;
    case 'rrvr': stream.ReadInt(r.rvr); break;
    case 'brvv': stream.ReadInt(b.rvv); break;
    case 'rrvv': stream.ReadInt(r.rvv); break;
    // Codes not known here go to the base class, and its result is returned in place of
    // kTagHandled, so the caller learns whether anyone took the tag.
    default: return CStreamableObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// Writes a tag and then its value for each field, in the pairs that ReadTag expects. The tag has
// to come directly before its value, since the reader uses the code to decide what to read next.
void CRunway::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The base tags go out for any stream, but the survey fields follow just in one whose own tag
    // is 'levl'. For other streams the runway ends here, and a reader of such a stream gets none
    // of the fields below.
    if (stream.GetStreamTag() != 'levl') return;
    const CRunwayEndData& b = mBaseEnd;
    const CRunwayEndData& r = mReciprocalEnd;
    stream.WriteTag('leng', "---- runway length (to nearest foot) ----");
    stream.WriteFloat(length);
    stream.WriteTag('widt', "---- runway width (to nearest foot) ----");
    stream.WriteFloat(width);
    stream.WriteTag('sfct', "---- runway surface type ----");
    stream.WriteInt(surfaceType);
    stream.WriteTag('sfcc', "---- runway surface condition ----");
    stream.WriteInt(surfaceCondition);
    // A pcn of 0 stands for no pavement rating, so the three codes that qualify it are left out as
    // well. With pcn 45 all four tags are written; with pcn 0 a pavementType that happens to be
    // set is not saved.
    if (pcn != 0) {
        stream.WriteTag('rpcn', "---- runway pavement classifcation number (PCN) ----");
        stream.WriteLong(pcn);
        stream.WriteTag('rpty', "---- runway pavement type ----");
        stream.WriteChar(pavementType);
        stream.WriteTag('rsst', "---- runway pavement subgrade strength ----");
        stream.WriteChar(subgradeStrength);
        stream.WriteTag('rptp', "---- runway tire pressure code ----");
        stream.WriteChar(tirePressure);
    }
    // The base end is written as one block and the reciprocal end as another. Codes beginning with
    // b or r tell the ends apart, so an identifier or heading cannot land on the wrong end.
    stream.WriteTag('beid', "---- base end ID ----");
    stream.WriteString(b.identifier);
    stream.WriteTag('bemh', "---- base end magnetic heading ----");
    stream.WriteDouble(b.magneticHeading);
    stream.WriteTag('beth', "---- base end true heading ----");
    stream.WriteDouble(b.trueHeading);
    stream.WriteTag('berm', "---- base end runway markings ----");
    stream.WriteInt(b.markings);
    stream.WriteTag('bpos', "---- base end position (lat/lon) ----");
    stream.WritePosition(b.position);
    stream.WriteTag('bgpa', "---- base end glide path angle (hundreths of degrees) ----");
    stream.WriteFloat(b.glidePathAngle);
    stream.WriteTag('btps', "---- base end touchdown position (lat/lon) ----");
    stream.WritePosition(b.touchdownPosition);
    stream.WriteTag('btch', "---- base end threshold crossing height AGL ----");
    stream.WriteLong(b.thresholdCrossingHeight);
    stream.WriteTag('bedt', "---- base end displaced threshold (in feet) ----");
    stream.WriteInt(b.displacedThreshold);
    stream.WriteTag('brvr', "---- base end runway visual range equipment (RVR) ----");
    stream.WriteInt(b.rvr);
    stream.WriteTag('brvv', "---- base end runway visibility value equipment (RVV) ----");
    stream.WriteInt(b.rvv);
    // The fields of this end come in a slightly different order from those of the base end, with
    // the glide path angle after the displaced threshold. That does no harm, because ReadTag goes
    // by code and not by position.
    stream.WriteTag('reid', "---- reciprocal end ID ----");
    stream.WriteString(r.identifier);
    stream.WriteTag('remh', "---- reciprocal end magnetic heading ----");
    stream.WriteDouble(r.magneticHeading);
    stream.WriteTag('reth', "---- reciprocal end true heading ----");
    stream.WriteDouble(r.trueHeading);
    stream.WriteTag('rerm', "---- reciprocal end runway markings ----");
    stream.WriteInt(r.markings);
    stream.WriteTag('rpos', "---- reciprocal end position (lat/lon) ----");
    stream.WritePosition(r.position);
    stream.WriteTag('rtch', "---- reciprocal end threshold crossing height AGL ----");
    stream.WriteLong(r.thresholdCrossingHeight);
    stream.WriteTag('redt', "---- reciprocal end displaced threshold (in feet) ----");
    stream.WriteInt(r.displacedThreshold);
    stream.WriteTag('rgpa', "---- reciprocal end glide path angle (hundreths of degrees) ----");
    stream.WriteFloat(r.glidePathAngle);
    stream.WriteTag('rtps', "---- reciprocal end touchdown position (lat/lon) ----");
    stream.WritePosition(r.touchdownPosition);
    stream.WriteTag('rrvr', "---- reciprocal end runway visual range equipment (RVR) ----");
    stream.WriteInt(r.rvr);
    stream.WriteTag('rrvv', "---- reciprocal end runway visibility value equipment (RVV) ----");
    stream.WriteInt(r.rvv);
}
