#include "scenery/taxiways/taxiway_model_set.h"

bool CTaxiwayModelSet::Exists(const char*) const { return false; }

void CTaxiwayModelSet::Load(const char* identifier)
{
    Release();
    mIdentifier = identifier ? identifier : "";
    mLoaded = true;
}

void CTaxiwayModelSet::Release()
{
    mLoaded = false;
    mIdentifier = "";
}

bool CTaxiwayModelSet::ContainsOffset(const SVector&) const { return false; }

void CTaxiwayModelSet::GetBounds(SVector& minimum, SVector& maximum) const
{
    minimum = SVector();
    maximum = SVector();
}
