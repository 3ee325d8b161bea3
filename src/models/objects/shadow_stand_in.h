#pragma once
// The shadow the object editor keeps while no real shadow class is
// installed (gModelPartFactory.createShadow unset): it keeps the items it
// read and writes them back unchanged, so that a shadow file passes through
// the editor into the object's files as it was.
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/streams/raw_item.h"
#include "scenery/objects/model_services.h"

class CShadowStandIn : public CShadow {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CShadow* Clone() const override { return new CShadowStandIn(*this); }
    void Place(CModelObject&, bool) override { }
    const SPosition& GetPosition() const override { return mPosition; }
    void AddFiles(StringList&) override { }
    void AddFilesPass2(StringList&) override { }
    void AddFilesPass3(StringList&) override { }

private:
    std::vector<SRawItem> mItems;
    SPosition mPosition;
};
