#include "gps/fields/gps_component_base.h"

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

CGPSComponentBase::CGPSComponentBase() { SetKeepOnScreen(false); }

void CGPSComponentBase::SetRadio(CKLN89GPSRadio* owner)
{
    if (!owner) {
        platform::checkFailed("owner != NULL", ZAV_SOURCE_FILE, __LINE__);
        VRK_RAISE("ERROR: CKLN89GPSRadio *owner == NULL", gMsgUnexpectedError);
    }
    gpsRadioOwner = owner;
}

CKLN89GPSRadio* CGPSComponentBase::getRadio() const
{
    if (!gpsRadioOwner) platform::checkFailed("gpsRadioOwner != NULL", ZAV_SOURCE_FILE, __LINE__);
    return gpsRadioOwner;
}
