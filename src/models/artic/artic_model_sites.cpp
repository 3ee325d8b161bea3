// Attachment sites of articulated models: nodes named "site..." that stand for
// the points where other objects are attached.
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/containers/ds_list.h"
#include "foundation/math/transform.h"
#include "models/artic/artic_model.h"
#include "models/artic/site_placement.h"
#include "models/parts/artic_part.h"

void CArticModel::CollectSites(DSList* list)
{
    if (std::strncmp(mPartName, "site", 4) == 0) {
        auto site = std::make_unique<SSitePlacement>();
        GetModelToPartTransform().GetInverseAngles(site->pitch, site->bank, site->heading, site->x, site->y, site->z);
        list->add(site.release());
    }
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->CollectSites(list);
}

void CArticModel::MakeSite(int number)
{
    char name[kNameSize];
    std::snprintf(name, sizeof name, "site%d", number);
    SetPartName(name);
    SetModelFileName("");
    SetGeometryModel(nullptr);
    mPart.reset();
    ReleaseChildren();
}
