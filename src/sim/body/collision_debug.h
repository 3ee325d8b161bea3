#pragma once
// CCollisionDebug: a model object with no behaviour of its own that a viewer
// may take ('wobj'/'cldb' in situation files).
#include "scenery/objects/model_object.h"

class CCollisionDebug : public CModelObject {
public:
    CCollisionDebug() { SetGestalt(kGestaltViewable); }
    CWorldObject* Clone() const override
    {
        auto* copy = new CCollisionDebug;
        *copy = *this;
        return copy;
    }
};
