// CAirport in situation and scenery files: its tags, the runways it carries
// as objects, and its place in the object factory (wobj/airp).
#include <memory>
#include <new>

#include "foundation/streams/tag_fields.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/objects/type_registry.h"
#include "scenery/airports/airport.h"

namespace {

// A tag without data: its mere presence in the stream sets the bit.
struct SFlagTag {
    uint32_t tag;
    uint8_t bit;
};
// ReadTag searches this table by code, so its order need not match the order in which WriteTags
// emits the flags.
constexpr SFlagTag kFlagTags[8] = {{'fssf', kAirportFSS},        {'notd', kAirportNotamD},
                                   {'atcf', kAirportATC},        {'circ', kAirportSegmentedCircle},
                                   {'lfee', kAirportLandingFee}, {'mcju', kAirportJointUse},
                                   {'mill', kAirportMilitaryRights}, {'cust', kAirportCustoms}};

CStreamableObject* createAirport() { return new CAirport; }

// The plain fields, in the order they are written between the others.
const STagField<CAirport> kNames[] = {
    {'fcid', "---- airport facility ID ----", &CAirport::mFAAIdentifier},
    {'name', "---- name ----", &CAirport::mName},
    {'type', "---- airport type ----", &CAirport::mAirportType},
    {'city', "---- city ----", &CAirport::mCity, true},
    {'stat', "---- state ----", &CAirport::mState, true},
    {'cnty', "---- county ----", &CAirport::mCounty, true},
};

// Written directly after the country. Order matters for writing only, since ReadTag looks each
// code up and takes the tags in whatever order they come.
const STagField<CAirport> kDirectory[] = {
    {'regn', "---- region ----", &CAirport::mRegion, true},
    {'owne', "---- airport ownership ----", &CAirport::mOwnership},
    {'usag', "---- airport usage ----", &CAirport::mUsage},
    {'magv', "---- magnetic variation ----", &CAirport::mMagneticVariation},
    {'mage', "---- magnetic epoch year ----", &CAirport::mMagneticEpoch},
    {'tpal', "---- traffic pattern altitude ----", &CAirport::mPatternAltitude},
    {'sect', "---- airport sectional name ----", &CAirport::mSectional},
};

// Written after the flight service and NOTAM tags, before the attendance schedule.
const STagField<CAirport> kServices[] = {
    {'fuel', "---- fuel types available ----", &CAirport::mFuelTypes, true},
    {'fram', "---- frame repair service ----", &CAirport::mFrameRepair},
    {'engi', "---- engine repair service ----", &CAirport::mEngineRepair},
    {'boox', "---- bottled oxygen type ----", &CAirport::mBottledOxygen},
    {'buox', "---- bulk oxygen type ----", &CAirport::mBulkOxygen},
};

// The last plain fields, written just ahead of the runway objects.
const STagField<CAirport> kTraffic[] = {
    {'lens', "---- operable beacon lens color ----", &CAirport::mBeaconLens},
    {'acft', "---- aircraft types based at this airport ----", &CAirport::mBasedAircraft},
    {'anco', "---- annual commercial operations ----", &CAirport::mCommercialOperations},
    {'anga', "---- annual general aviation operations ----", &CAirport::mGeneralAviationOperations},
    {'anmo', "---- annual military operations ----", &CAirport::mMilitaryOperations},
};

}  // namespace

int CAirport::EndRead()
{
    // The extents depend on the runways, which arrive one tag at a time, so they are worked out
    // only when the whole object has been read.
    UpdateExtents();
    return CWorldObject::EndRead();
}

// Tries the flag tags, then the four field tables, then the tags with a layout of their own, and
// passes what is left to the base class. Data must be consumed exactly as WriteTags wrote it, or
// the next tag is read from the wrong place.
int CAirport::ReadTag(STag tag, CStream& stream)
{
    for (const SFlagTag& flag : kFlagTags) {
        if (tag.getCode() != flag.tag) continue;
        // Bits are only ever added. A missing flag tag does not clear a bit the airport already
        // had.
        mServiceFlags = static_cast<uint8_t>(mServiceFlags | flag.bit);
        return kTagHandled;
    }
    const uint32_t code = tag.getCode();
    // The chain stops at the first table that knows the code, so the data behind a tag is read
    // once.
    if (readTagField(kNames, *this, code, stream) || readTagField(kDirectory, *this, code, stream) ||
        readTagField(kServices, *this, code, stream) || readTagField(kTraffic, *this, code, stream))
        return kTagHandled;
    switch (code) {
    case 'ctry': stream.ReadString(mCountry); break;
    case 'fssi': stream.ReadString(mFSSIdentifier); break;
    case 'ntid': stream.ReadString(mNotamFacility); break;
    case 'atts':
        stream.ReadInt(mAttendanceFlags);
        stream.ReadTimeSpan(mAttendanceHours);
        break;
    case 'ligs':
        stream.ReadInt(mLightingFlags);
        stream.ReadTimeSpan(mLightingHours);
        break;
    case 'unic':
        // Six values without a count in front: changing kUnicomCount changes the stream layout.
        for (float& f : mUnicom) stream.ReadFloat(f);
        break;
    case 'ctaf': stream.ReadFloat(mCTAF); break;
    case 'rnwy': {
        // Owned by the list before it reads, so a corrupt stream loses nothing.
        auto runway = std::make_unique<CRunway>(this);
        // The reference is taken before release() empties the pointer. AddRunway therefore
        // receives a runway without dimensions or positions; these come with ReadObject on the
        // next line.
        CRunway& read = *runway;
        AddRunway(runway.release());
        read.ReadObject(stream, true);
        break;
    }
    // The base class decides about codes unknown here, and its result goes back to the caller
    // unchanged.
    default: return CWorldObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CAirport::WriteTags(CStream& stream)
{
    // Directory data and runways go into situation streams only; for other streams just the base
    // class tags are written.
    if (stream.GetStreamTag().getCode() == kSituationStream) {
        auto flag = [&](uint8_t bit) { return (mServiceFlags & bit) != 0; };
        writeTagFields(kNames, *this, stream);
        stream.WriteTag('ctry', "---- country ----");
        // An empty country is written as "USA", so it comes back from the file filled in. The
        // member itself stays empty.
        stream.WriteString(mCountry.getLength() > 0 ? mCountry : VRKStr("USA"));
        writeTagFields(kDirectory, *this, stream);
        // The station identifier depends on the flag: with the bit clear, text in mFSSIdentifier
        // is not saved.
        if (flag(kAirportFSS)) {
            stream.WriteTag('fssf', "---- flight service station available ----");
            stream.WriteTag('fssi', "---- flight service station id ----");
            stream.WriteString(mFSSIdentifier);
        }
        // The same rule holds here: the NOTAM facility is saved only along with its flag.
        if (flag(kAirportNotamD)) {
            stream.WriteTag('notd', "---- NOTAM 'D' available");
            stream.WriteTag('ntid', "---- facility ID responsible for NOTAM/weather ----");
            stream.WriteString(mNotamFacility);
        }
        writeTagFields(kServices, *this, stream);
        stream.WriteTag('atts', "---- airport attendance schedule ----");
        stream.WriteInt(mAttendanceFlags);
        stream.WriteTimeSpan(mAttendanceHours);
        stream.WriteTag('ligs', "---- airport lighting schedule ----");
        stream.WriteLong(mLightingFlags);
        stream.WriteTimeSpan(mLightingHours);
        if (flag(kAirportATC)) stream.WriteTag('atcf', "---- air traffic control available ----");
        if (flag(kAirportCustoms)) stream.WriteTag('cust', "---- customs entry airport ----");
        if (flag(kAirportLandingFee)) stream.WriteTag('lfee', "---- landing fee charged for non commercial use ----");
        if (flag(kAirportJointUse)) stream.WriteTag('mcju', "---- military civil joint use agreement ----");
        if (flag(kAirportMilitaryRights)) stream.WriteTag('mill', "---- military landing rights ----");
        stream.WriteTag('unic', "---- UNICOM frequencies ----");
        // Same order and number as the loop in ReadTag expects.
        for (float f : mUnicom) stream.WriteFloat(f);
        stream.WriteTag('ctaf', "---- Common Traffic Advisory Frequency ----");
        stream.WriteFloat(mCTAF);
        if (flag(kAirportSegmentedCircle)) stream.WriteTag('circ', "---- segmented circle available ----");
        writeTagFields(kTraffic, *this, stream);
        CRunwayIter runways(mRunways);
        while (CRunway* runway = runways.next()) {
            // A runway with an unplaced end has no usable geometry and is left out, so an airport
            // read back can hold fewer runways than the one saved.
            if (!runway->HasBothEnds()) continue;
            stream.WriteTag('rnwy', "---- runway object ----");
            runway->WriteObject(stream);
        }
    }
    // Runs for every kind of stream, after the airport's own tags.
    CWorldObject::WriteTags(stream);
}

// Has to run before a stream with airports is read, since the factory finds createAirport through
// this entry.
void registerAirportType() { setTypeCreator('wobj', 'airp', &createAirport); }
