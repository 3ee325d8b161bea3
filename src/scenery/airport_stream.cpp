// CAirport in situation and scenery files: its tags, the runways it carries
// as objects, and its place in the object factory (wobj/airp).
#include <memory>
#include <new>

#include "foundation/tagged_stream.h"
#include "foundation/type_registry.h"
#include "scenery/airport.h"

namespace {

// Pairs a tag that has no value after it with the service bit it stands for; finding the tag in
// the stream is the whole message.
struct SFlagTag {
    uint32_t tag;
    uint8_t bit;
};
constexpr SFlagTag kFlagTags[8] = {{'fssf', kAirportFSS},        {'notd', kAirportNotamD},
                                   {'atcf', kAirportATC},        {'circ', kAirportSegmentedCircle},
                                   {'lfee', kAirportLandingFee}, {'mcju', kAirportJointUse},
                                   {'mill', kAirportMilitaryRights}, {'cust', kAirportCustoms}};

CStreamableObject* createAirport() { return new CAirport; }

}  // namespace

// The box, the runway order and the runway lights depend on several tags, so they are worked out
// once here, after the last tag, and the tags may come in any order.
int CAirport::EndRead()
{
    UpdateExtents();
    return CWorldObject::EndRead();
}

// Tries the flag tags, then the airport's own tags, and hands the rest to the base class, whose
// result is passed on. Each case must read exactly what WriteTags puts after that tag, or the next
// tag is read from the wrong place.
int CAirport::ReadTag(STag tag, CStream& stream)
{
    // Nothing is read from the stream for these. A tag can set its bit but not clear it, so a
    // missing tag leaves the bit as SetDefaults left it, which is clear for a new airport.
    for (const SFlagTag& flag : kFlagTags) {
        if (tag.getCode() != flag.tag) continue;
        mServiceFlags = static_cast<uint8_t>(mServiceFlags | flag.bit);
        return kTagHandled;
    }
    switch (tag.getCode()) {
    case 'fcid': stream.ReadString(mFAAIdentifier); break;
    case 'name': stream.ReadString(mName); break;
    case 'type': stream.ReadInt(mAirportType); break;
    case 'city': stream.ReadString(mCity); break;
    case 'stat': stream.ReadString(mState); break;
    case 'cnty': stream.ReadString(mCounty); break;
    case 'ctry': stream.ReadString(mCountry); break;
    case 'regn': stream.ReadInt(mRegion); break;
    case 'owne': stream.ReadInt(mOwnership); break;
    case 'usag': stream.ReadInt(mUsage); break;
    case 'magv': stream.ReadDouble(mMagneticVariation); break;
    case 'mage': stream.ReadInt(mMagneticEpoch); break;
    case 'tpal': stream.ReadDouble(mPatternAltitude); break;
    case 'sect': stream.ReadString(mSectional); break;
    case 'fssi': stream.ReadString(mFSSIdentifier); break;
    case 'ntid': stream.ReadString(mNotamFacility); break;
    case 'fuel': stream.ReadLong(mFuelTypes); break;
    case 'fram': stream.ReadInt(mFrameRepair); break;
    case 'engi': stream.ReadInt(mEngineRepair); break;
    case 'boox': stream.ReadInt(mBottledOxygen); break;
    case 'buox': stream.ReadInt(mBulkOxygen); break;
    case 'lens': stream.ReadInt(mBeaconLens); break;
    case 'acft': stream.ReadLong(mBasedAircraft); break;
    case 'anco': stream.ReadLong(mCommercialOperations); break;
    case 'anga': stream.ReadLong(mGeneralAviationOperations); break;
    case 'anmo': stream.ReadLong(mMilitaryOperations); break;
    // Two values share this tag: the flags come first, then the hours, as WriteTags puts them.
    case 'atts':
        stream.ReadInt(mAttendanceFlags);
        stream.ReadTimeSpan(mAttendanceHours);
        break;
    case 'ligs':
        stream.ReadInt(mLightingFlags);
        stream.ReadTimeSpan(mLightingHours);
        break;
    case 'unic':
        // No count is stored, so the number of frequencies is fixed by the array; a change of its
        // size would change the file format.
        for (float& f : mUnicom) stream.ReadFloat(f);
        break;
    case 'ctaf': stream.ReadFloat(mCTAF); break;
    case 'rnwy': {
        // Owned by the list before it reads, so a corrupt stream loses nothing.
        auto runway = std::make_unique<CRunway>(this);
        // The reference is taken before release() empties the unique_ptr, since the runway is
        // still needed for reading after the list has it.
        CRunway& read = *runway;
        AddRunway(runway.release());
        read.ReadObject(stream, true);
        break;
    }
    default: return CWorldObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// Writes the airport's own tags to a situation stream alone; a stream of another kind gets just
// the base class's tags. A field added here needs a matching case in ReadTag.
void CAirport::WriteTags(CStream& stream)
{
    if (stream.GetStreamTag().getCode() == kSituationStream) {
        auto flag = [&](uint8_t bit) { return (mServiceFlags & bit) != 0; };
        stream.WriteTag('fcid', "---- airport facility ID ----");
        stream.WriteString(mFAAIdentifier);
        stream.WriteTag('name', "---- name ----");
        stream.WriteString(mName);
        stream.WriteTag('type', "---- airport type ----");
        stream.WriteInt(mAirportType);
        // Empty texts are left out, and a new airport that reads the file keeps its own initial
        // value for them.
        if (mCity.getLength() > 0) {
            stream.WriteTag('city', "---- city ----");
            stream.WriteString(mCity);
        }
        if (mState.getLength() > 0) {
            stream.WriteTag('stat', "---- state ----");
            stream.WriteString(mState);
        }
        if (mCounty.getLength() > 0) {
            stream.WriteTag('cnty', "---- county ----");
            stream.WriteString(mCounty);
        }
        stream.WriteTag('ctry', "---- country ----");
        // An empty country goes out as the same "USA" that SetDefaults gives, so an airport with
        // no country comes back with one.
        stream.WriteString(mCountry.getLength() > 0 ? mCountry : VRKStr("USA"));
        // Zero is the default region, so leaving the tag out reads back as the same value.
        if (mRegion != 0) {
            stream.WriteTag('regn', "---- region ----");
            stream.WriteInt(mRegion);
        }
        stream.WriteTag('owne', "---- airport ownership ----");
        stream.WriteInt(mOwnership);
        stream.WriteTag('usag', "---- airport usage ----");
        stream.WriteInt(mUsage);
        stream.WriteTag('magv', "---- magnetic variation ----");
        stream.WriteDouble(mMagneticVariation);
        stream.WriteTag('mage', "---- magnetic epoch year ----");
        stream.WriteInt(mMagneticEpoch);
        stream.WriteTag('tpal', "---- traffic pattern altitude ----");
        stream.WriteDouble(mPatternAltitude);
        stream.WriteTag('sect', "---- airport sectional name ----");
        stream.WriteString(mSectional);
        // The station identifier follows its flag: with the bit clear neither is written, even if
        // the identifier holds text.
        if (flag(kAirportFSS)) {
            stream.WriteTag('fssf', "---- flight service station available ----");
            stream.WriteTag('fssi', "---- flight service station id ----");
            stream.WriteString(mFSSIdentifier);
        }
        // The responsible facility is likewise written just when its flag is set.
        if (flag(kAirportNotamD)) {
            stream.WriteTag('notd', "---- NOTAM 'D' available");
            stream.WriteTag('ntid', "---- facility ID responsible for NOTAM/weather ----");
            stream.WriteString(mNotamFacility);
        }
        // Zero means that no fuel bit is set, and it is also what a new airport starts with.
        if (mFuelTypes != 0) {
            stream.WriteTag('fuel', "---- fuel types available ----");
            stream.WriteLong(mFuelTypes);
        }
        stream.WriteTag('fram', "---- frame repair service ----");
        stream.WriteInt(mFrameRepair);
        stream.WriteTag('engi', "---- engine repair service ----");
        stream.WriteInt(mEngineRepair);
        stream.WriteTag('boox', "---- bottled oxygen type ----");
        stream.WriteInt(mBottledOxygen);
        stream.WriteTag('buox', "---- bulk oxygen type ----");
        stream.WriteInt(mBulkOxygen);
        stream.WriteTag('atts', "---- airport attendance schedule ----");
        stream.WriteInt(mAttendanceFlags);
        stream.WriteTimeSpan(mAttendanceHours);
        stream.WriteTag('ligs', "---- airport lighting schedule ----");
        stream.WriteLong(mLightingFlags);
        stream.WriteTimeSpan(mLightingHours);
        // These tags end with the tag itself. Writing a value after one would be taken by ReadTag
        // as the start of the next tag.
        if (flag(kAirportATC)) stream.WriteTag('atcf', "---- air traffic control available ----");
        if (flag(kAirportCustoms)) stream.WriteTag('cust', "---- customs entry airport ----");
        if (flag(kAirportLandingFee)) stream.WriteTag('lfee', "---- landing fee charged for non commercial use ----");
        if (flag(kAirportJointUse)) stream.WriteTag('mcju', "---- military civil joint use agreement ----");
        if (flag(kAirportMilitaryRights)) stream.WriteTag('mill', "---- military landing rights ----");
        stream.WriteTag('unic', "---- UNICOM frequencies ----");
        // Writes every element, zeros included, because ReadTag expects the full array.
        for (float f : mUnicom) stream.WriteFloat(f);
        stream.WriteTag('ctaf', "---- Common Traffic Advisory Frequency ----");
        stream.WriteFloat(mCTAF);
        if (flag(kAirportSegmentedCircle)) stream.WriteTag('circ', "---- segmented circle available ----");
        stream.WriteTag('lens', "---- operable beacon lens color ----");
        stream.WriteInt(mBeaconLens);
        stream.WriteTag('acft', "---- aircraft types based at this airport ----");
        stream.WriteLong(mBasedAircraft);
        stream.WriteTag('anco', "---- annual commercial operations ----");
        stream.WriteLong(mCommercialOperations);
        stream.WriteTag('anga', "---- annual general aviation operations ----");
        stream.WriteLong(mGeneralAviationOperations);
        stream.WriteTag('anmo', "---- annual military operations ----");
        stream.WriteLong(mMilitaryOperations);
        // Runways go out in list order, shortest first once UpdateExtents has sorted them, and
        // EndRead sorts them again after loading.
        CRunwayIter runways(mRunways);
        while (CRunway* runway = runways.next()) {
            // A runway without both ends is left out of the file, so it is gone after a save and
            // reload.
            if (!runway->HasBothEnds()) continue;
            stream.WriteTag('rnwy', "---- runway object ----");
            // The runway writes itself as a nested object right behind the tag, where the 'rnwy'
            // case creates a CRunway and lets it read itself.
            runway->WriteObject(stream);
        }
    }
    // Reached for every kind of stream, after the airport's own tags if there were any.
    CWorldObject::WriteTags(stream);
}

// Links the object type 'airp' to createAirport, so it has to run before the factory is asked to
// build an airport from a file. The code matches the mType that SetDefaults gives.
void registerAirportType() { setTypeCreator('wobj', 'airp', &createAirport); }
