#pragma once
// CAeroPartManager: the movable aerodynamic parts of an airframe or an engine.
// It reads and writes them ('part' items of vehicle streams), copies them,
// hands them the vehicle's articulated model, attaches and updates them, and
// binds their driving values by name (case-sensitive).
#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "sim/aero_part.h"

class CArticPartModel;
class VRKStr;

class CAeroPartList : public DSTypedList<CAeroPart> {
public:
    explicit CAeroPartList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CAeroPartIter = DSTypedIterator<CAeroPart>;

class CAeroPartManager : public CStreamableObject {
public:
    CAeroPartManager() = default;
    ~CAeroPartManager() override;
    CAeroPartManager(const CAeroPartManager&) = delete;
    CAeroPartManager& operator=(const CAeroPartManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    // Only into vehicle streams ('sveh').
    void WriteTags(CStream& stream) override;
    virtual CAeroPartManager* Clone() const;
    // Takes over the part; a null part returns null.
    virtual CAeroPart* AddPart(CAeroPart* part);
    virtual void AttachAll();
    virtual void UpdateAll();
    virtual void SetModel(CArticPartModel* model);
    virtual void BindControl(const VRKStr& name, const double* value);
    virtual void BindDeploy(const VRKStr& name, const double* value);

    // Unbound clones of the other's parts in place of this one's.
    void CopyFrom(const CAeroPartManager& other);

    int GetPartCount() const;
    // 1-based, in reading order; null outside.
    CAeroPart* GetPart(int position) const;

private:
    void DeleteParts();

    CAeroPartList* parts = nullptr; // owned, with its parts
};
