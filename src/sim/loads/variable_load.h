#pragma once
// A vehicle's payload: load stations (CVariableLoad), blocks of equal stations
// described once (CVariableLoadSection, expanded into stations when read), and
// the manager that holds both and gives the vehicle their mass (its stream
// item 'vLdm'). Vehicle files ('sveh') hold the definitions; situation files
// ('levl') the current load of every station, by its place in the list.
//
// Loads are whole pounds; positions feet in body axes from the design centre
// of gravity; masses slugs.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

// A section expands into at most this many stations.
inline constexpr int32_t kMaxSectionStations = 1024;

class CVariableLoad : public CStreamableObject {
public:
    // One choice of the loading screen: its name and a second text (its
    // picture's file name, say).
    struct SUITypeInfo {
        VRKStr name;
        VRKStr text;
    };
    class SUITypeInfoList : public DSTypedList<SUITypeInfo> {
    public:
        SUITypeInfoList() : DSTypedList(false) { }
    };
    using SUITypeInfoIter = DSTypedIterator<SUITypeInfo>;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual CVariableLoad* Clone() const;
    virtual int32_t GetUpperLimit() const { return upperLimit; }
    virtual int32_t GetLowerLimit() const { return lowerLimit; }
    virtual int SetLoad(int32_t pounds);
    virtual int SetUpperLimit(int32_t pounds);
    virtual int SetLowerLimit(int32_t pounds);

    // Whether the station may show as empty, and whether it does.
    void UpdateEmptyFlags();

    VRKStr name;
    SUITypeInfoList typeInfo;
    VRKStr emptyImage;
    int32_t selectedType = 0;
    uint8_t mayBeEmpty = 1;
    uint8_t empty = 1;
    int32_t uiX = 0;
    int32_t uiY = 0;
    SVector position;
    int32_t load = 0;
    int32_t lowerLimit = 0;
    int32_t upperLimit = 0; // 0: none
    int32_t sectionIndex = 0;
    int32_t row = 0;
    int32_t column = 0;
};

class CVariableLoadSection : public CStreamableObject {
public:
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual CVariableLoadSection* Clone() const;

    VRKStr name;
    SVector position; // of the first station less one row and one column step
    int32_t load = 0; // the whole section's
    int32_t lowerLimit = 0;
    int32_t upperLimit = 0;
    int32_t rows = 1;
    int32_t columns = 1;
    double rowDistance = 0.0;
    double columnDistance = 0.0;
    SVector stagger;
};

class CVariableLoadList : public DSTypedList<CVariableLoad> {
public:
    CVariableLoadList() : DSTypedList(false) { }
};
using CVariableLoadIter = DSTypedIterator<CVariableLoad>;
class CVariableLoadSectionList : public DSTypedList<CVariableLoadSection> {
public:
    CVariableLoadSectionList() : DSTypedList(false) { }
};
using CVariableLoadSectionIter = DSTypedIterator<CVariableLoadSection>;

class CVariableLoadManager : public CStreamableObject {
public:
    CVariableLoadManager();
    ~CVariableLoadManager() override;
    CVariableLoadManager(const CVariableLoadManager&) = delete;
    CVariableLoadManager& operator=(const CVariableLoadManager&) = delete;

    int EndRead() override;
    void BeginRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual CVariableLoadManager* Clone() const;
    virtual void GetMassProperties(double& outMass, SVector& outFirstMoment, SVector& outInertia) const;
    virtual double GetMass() const { return mass; }
    virtual const SVector& GetFirstMoment() const { return firstMoment; }
    virtual const SVector& GetInertia() const { return inertia; }
    virtual CVariableLoadIter* AttachIterator(CVariableLoadIter* other);
    virtual void ExpandSection(int32_t index, const CVariableLoadSection& section);
    virtual void ComputeMass();

    const CVariableLoadList& GetLoads() const { return loads; }
    const CVariableLoadSectionList* GetSections() const { return sections; }
    // The k-th station (from 1), null past the end.
    CVariableLoad* GetLoad(int32_t k) const;
    int32_t GetLoadCount() const { return loads.count(); }

private:
    void ReadSituationUnit(CStream& stream);

    CVariableLoadList loads;
    CVariableLoadIter* iterator = nullptr;
    CVariableLoadSectionList* sections = nullptr;
    double mass = 0.0;
    SVector firstMoment;
    SVector inertia;
    // The station a situation stream's next 'unit' sets.
    int32_t situationCursor = 0;
};
