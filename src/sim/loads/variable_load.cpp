#include "sim/loads/variable_load.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"

namespace {

constexpr double kPoundsPerSlug = 32.174;

bool isSituation(const CStream& stream) { return stream.GetStreamTag() == 'levl'; }
bool isVehicle(const CStream& stream) { return stream.GetStreamTag() == 'sveh'; }
bool nonZero(const SVector& v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; }

void writeInt(CStream& stream, uint32_t tag, const char* comment, int32_t value)
{
    stream.WriteTag(tag, comment);
    stream.WriteInt(value);
}

// Steps 1 and 2 of the end of reading, shared by stations and sections:
// negative limits become 0, crossed limits are swapped, and with an upper
// limit the load is brought inside them.
void repairLimits(int32_t& load, int32_t& lower, int32_t& upper)
{
    lower = std::max(lower, 0);
    upper = std::max(upper, 0);
    if (upper < lower) std::swap(lower, upper);
    if (upper > 0) load = load < lower ? lower : std::min(load, upper);
}

// The tags a station and a section share: the load, the name, the position
// and the limits. Reading: true when the tag was one of them.
template <class Item> bool readCommonTag(Item& item, STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'load': stream.ReadInt(item.load); return true;
    case 'name': stream.ReadString(item.name); return true;
    case 'bPos': stream.ReadVector(item.position); return true;
    case 'loLm': stream.ReadInt(item.lowerLimit); return true;
    case 'hiLm': stream.ReadInt(item.upperLimit); return true;
    default: return false;
    }
}

// Writing: a situation gets the load alone (when not 0); a vehicle file the
// name, position and limits, and true, after which the caller adds its own.
template <class Item> bool writeCommonTags(const Item& item, const char* nameComment, CStream& stream)
{
    if (isSituation(stream)) {
        if (item.load != 0) writeInt(stream, 'load', "-- Load at Location (lbs) --", item.load);
        return false;
    }
    if (!isVehicle(stream)) return false;
    if (item.name.getLength() != 0) {
        stream.WriteTag('name', nameComment);
        stream.WriteString(item.name);
    }
    if (nonZero(item.position)) {
        stream.WriteTag('bPos', "-- Load Location WRT Design CG --");
        stream.WriteVector(item.position);
    }
    if (item.lowerLimit != 0) writeInt(stream, 'loLm', "-- lower load limit (lbs) --", item.lowerLimit);
    if (item.upperLimit != 0) writeInt(stream, 'hiLm', "-- max. load limit (lbs) --", item.upperLimit);
    return true;
}

} // namespace

// ---------------------------------------------------------------- a station

int CVariableLoad::ReadTag(STag tag, CStream& stream)
{
    if (readCommonTag(*this, tag, stream)) return kTagHandled;
    switch (tag.getCode()) {
    case 'uloc':
        stream.ReadInt(uiX);
        stream.ReadInt(uiY);
        return kTagHandled;
    case 'ueif': stream.ReadString(emptyImage); return kTagHandled;
    case 'usel': stream.ReadInt(selectedType); return kTagHandled;
    case 'utyp': {
        auto entry = std::make_unique<SUITypeInfo>();
        stream.ReadString(entry->name);
        stream.ReadString(entry->text);
        typeInfo.add(entry.release());
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CVariableLoad::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!writeCommonTags(*this, "-- name of Load Location --", stream)) return;
    if (uiX != 0 || uiY != 0) {
        stream.WriteTag('uloc', "-- UI Location --");
        stream.WriteInt(uiX);
        stream.WriteInt(uiY);
    }
    if (emptyImage.getLength() != 0) {
        stream.WriteTag('ueif', "-- Empty image filename --");
        stream.WriteString(emptyImage);
    }
    if (selectedType != 0) writeInt(stream, 'usel', "-- Selected Type --", selectedType);
    SUITypeInfoIter walk(typeInfo);
    while (SUITypeInfo* entry = walk.next()) {
        stream.WriteTag('utyp', "-- Type Information --");
        stream.WriteString(entry->name);
        stream.WriteString(entry->text);
    }
}

void CVariableLoad::UpdateEmptyFlags()
{
    mayBeEmpty = emptyImage.getLength() != 0 && lowerLimit == 0;
    empty = mayBeEmpty && load == 0;
}

int CVariableLoad::EndRead()
{
    repairLimits(load, lowerLimit, upperLimit);
    UpdateEmptyFlags();
    if (selectedType == 0) selectedType = typeInfo.count();
    return 0;
}

CVariableLoad* CVariableLoad::Clone() const
{
    auto* copy = new (std::nothrow) CVariableLoad;
    if (!copy) return nullptr;
    copy->name = name;
    copy->position = position;
    copy->load = load;
    copy->lowerLimit = lowerLimit;
    copy->upperLimit = upperLimit;
    copy->sectionIndex = sectionIndex;
    copy->row = row;
    copy->column = column;
    // The flags as reading would leave them: left at their start values the
    // copy would count as empty and weigh nothing.
    copy->UpdateEmptyFlags();
    return copy;
}

int CVariableLoad::SetLoad(int32_t pounds)
{
    if (pounds < lowerLimit || (upperLimit != 0 && pounds > upperLimit)) return 0;
    load = pounds;
    return 1;
}

int CVariableLoad::SetUpperLimit(int32_t pounds)
{
    if (pounds != 0 && (pounds < 1 || pounds <= lowerLimit)) return 0;
    upperLimit = pounds;
    return 1;
}

int CVariableLoad::SetLowerLimit(int32_t pounds)
{
    // Without an upper limit no lower one may be set: a lower limit always
    // comes with an upper one, as the end of reading leaves them.
    if (pounds != 0 && (pounds < 1 || pounds >= upperLimit)) return 0;
    lowerLimit = pounds;
    return 1;
}

// ---------------------------------------------------------------- a section

int CVariableLoadSection::ReadTag(STag tag, CStream& stream)
{
    if (readCommonTag(*this, tag, stream)) return kTagHandled;
    switch (tag.getCode()) {
    case 'rows': stream.ReadInt(rows); return kTagHandled;
    case 'cols': stream.ReadInt(columns); return kTagHandled;
    case 'rDst': stream.ReadDouble(rowDistance); return kTagHandled;
    case 'cDst': stream.ReadDouble(columnDistance); return kTagHandled;
    case 'skew': stream.ReadVector(stagger); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CVariableLoadSection::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!writeCommonTags(*this, "-- name of section --", stream)) return;
    if (rows != 0) writeInt(stream, 'rows', "-- number of rows --", rows);
    if (columns != 0) writeInt(stream, 'cols', "-- number of columns --", columns);
    if (rowDistance != 0.0) {
        stream.WriteTag('rDst', "-- distance between rows (ft) --");
        stream.WriteDouble(rowDistance);
    }
    if (columnDistance != 0.0) {
        stream.WriteTag('cDst', "-- distance between columns (ft) --");
        stream.WriteDouble(columnDistance);
    }
    if (nonZero(stagger)) {
        stream.WriteTag('skew', "-- stagger vector (ft) --");
        stream.WriteVector(stagger);
    }
}

int CVariableLoadSection::EndRead()
{
    repairLimits(load, lowerLimit, upperLimit);
    return 0;
}

CVariableLoadSection* CVariableLoadSection::Clone() const
{
    auto* copy = new (std::nothrow) CVariableLoadSection;
    if (!copy) return nullptr;
    copy->name = name;
    copy->position = position;
    copy->load = load;
    copy->lowerLimit = lowerLimit;
    copy->upperLimit = upperLimit;
    copy->rows = rows;
    copy->columns = columns;
    copy->rowDistance = rowDistance;
    copy->columnDistance = columnDistance;
    copy->stagger = stagger;
    return copy;
}

// ---------------------------------------------------------------- the manager

CVariableLoadManager::CVariableLoadManager() : iterator(new CVariableLoadIter(loads)) { }

CVariableLoadManager::~CVariableLoadManager()
{
    delete sections; // an owning list deletes its sections
    delete iterator;
}

CVariableLoad* CVariableLoadManager::GetLoad(int32_t k) const
{
    if (k < 1 || k > loads.count()) return nullptr;
    return loads.at(static_cast<uint16_t>(k));
}

void CVariableLoadManager::BeginRead() { situationCursor = 0; }

int CVariableLoadManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'unit': {
        if (isSituation(stream)) {
            ReadSituationUnit(stream);
            return kTagHandled;
        }
        std::unique_ptr<CVariableLoad> station(new (std::nothrow) CVariableLoad);
        if (!station) {
            stream.SkipObject();
            return kTagHandled;
        }
        station->ReadObject(stream, true);
        loads.add(station.get());
        station.release();
        return kTagHandled;
    }
    case 'sect': {
        if (isSituation(stream)) {
            // A situation keeps the stations' loads; sections are design data.
            stream.SkipObject();
            return kTagHandled;
        }
        std::unique_ptr<CVariableLoadSection> section(new (std::nothrow) CVariableLoadSection);
        if (!section) {
            stream.SkipObject();
            return kTagHandled;
        }
        section->ReadObject(stream, true);
        if (!sections) sections = new CVariableLoadSectionList;
        sections->add(section.get());
        ExpandSection(sections->count(), *section.release());
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

// A situation's k-th 'unit' holds the k-th station's load, 0 when it has
// none; units past the last station are read and dropped.
void CVariableLoadManager::ReadSituationUnit(CStream& stream)
{
    CVariableLoad saved;
    saved.ReadObject(stream, false);
    ++situationCursor;
    CVariableLoad* station = GetLoad(situationCursor);
    if (!station) return;
    // The station's limits came with the vehicle file and were repaired when
    // it was read; a situation's load is held inside them, and never below
    // the lower limit (0 at least), which would give the vehicle a negative
    // mass.
    station->load = std::max(saved.load, station->lowerLimit);
    if (station->upperLimit > 0) station->load = std::min(station->load, station->upperLimit);
    station->UpdateEmptyFlags();
}

void CVariableLoadManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (isSituation(stream)) {
        // Every station in list order, the generated ones too, so that a
        // situation restores each by its place.
        CVariableLoadIter walk(loads);
        while (CVariableLoad* station = walk.next()) {
            stream.WriteTag('unit', "-- Variable Load Entry --");
            station->WriteObject(stream);
        }
        return;
    }
    if (!isVehicle(stream)) return;
    CVariableLoadIter walk(loads);
    while (CVariableLoad* station = walk.next()) {
        if (station->sectionIndex != 0) continue;
        stream.WriteTag('unit', "-- Variable Load Entry --");
        station->WriteObject(stream);
    }
    if (!sections) return;
    CVariableLoadSectionIter sectionWalk(*sections);
    while (CVariableLoadSection* section = sectionWalk.next()) {
        stream.WriteTag('sect', "-- Section Entry --");
        section->WriteObject(stream);
    }
}

int CVariableLoadManager::EndRead()
{
    ComputeMass();
    return 0;
}

void CVariableLoadManager::ExpandSection(int32_t index, const CVariableLoadSection& section)
{
    // A section of no stations, or of more than anyone seats, would divide
    // by 0 or allocate without end.
    const int64_t count = static_cast<int64_t>(section.rows) * section.columns;
    if (!VRK_CHECK(section.rows >= 1 && section.columns >= 1 && count <= kMaxSectionStations)) return;
    const int32_t n = static_cast<int32_t>(count);
    const int32_t each = section.load != 0 ? static_cast<int32_t>(section.load / static_cast<double>(n) + 0.5) : 0;
    for (int32_t r = 1; r <= section.rows; ++r) {
        for (int32_t c = 1; c <= section.columns; ++c) {
            std::unique_ptr<CVariableLoad> station(new (std::nothrow) CVariableLoad);
            if (!station)
                raiseException("unable allocate new Variable Load", gMsgOutOfMemory, "core/vload", __LINE__);
            station->position = section.position + SVector(section.columnDistance * c, 0.0, section.rowDistance * r);
            station->sectionIndex = index;
            station->row = r;
            station->column = c;
            station->load = each;
            station->lowerLimit = section.lowerLimit;
            station->upperLimit = section.upperLimit;
            // As if read: a station that starts out "empty" would weigh nothing.
            station->UpdateEmptyFlags();
            loads.add(station.get());
            station.release();
        }
    }
}

void CVariableLoadManager::ComputeMass()
{
    mass = 0.0;
    firstMoment = SVector();
    inertia = SVector();
    CVariableLoadIter walk(loads);
    while (CVariableLoad* station = walk.next()) {
        const double m = (station->empty ? 0.0 : station->load) / kPoundsPerSlug;
        const SVector& p = station->position;
        mass += m;
        firstMoment += p * m;
        inertia += PointMassInertia(p, m);
    }
}

void CVariableLoadManager::GetMassProperties(double& outMass, SVector& outFirstMoment, SVector& outInertia) const
{
    outMass = mass;
    outFirstMoment = firstMoment;
    outInertia = inertia;
}

CVariableLoadIter* CVariableLoadManager::AttachIterator(CVariableLoadIter* other)
{
    if (other) other->attach(&loads);
    return other;
}

CVariableLoadManager* CVariableLoadManager::Clone() const
{
    std::unique_ptr<CVariableLoadManager> copy(new (std::nothrow) CVariableLoadManager);
    if (!copy) raiseException("unable allocate new Variable Load", gMsgOutOfMemory, "core/vload", __LINE__);
    copy->mass = mass;
    copy->firstMoment = firstMoment;
    copy->inertia = inertia;
    CVariableLoadIter walk(loads);
    while (CVariableLoad* station = walk.next()) {
        if (CVariableLoad* clone = station->Clone()) copy->loads.add(clone);
    }
    if (sections) {
        copy->sections = new CVariableLoadSectionList;
        CVariableLoadSectionIter sectionWalk(*sections);
        while (CVariableLoadSection* section = sectionWalk.next()) {
            if (CVariableLoadSection* clone = section->Clone()) copy->sections->add(clone);
        }
    }
    return copy.release();
}
