#pragma once
// CGPSComponentBase: the base of every page and field of the KLN 89
// receiver, a UI container that knows the receiver it belongs to and keeps
// the last mouse event it was handed.
#include "shell/ui/container.h"

class CKLN89GPSRadio;

class CGPSComponentBase : public CContainer {
public:
    // No owner; not kept inside the screen (the receiver places it).
    CGPSComponentBase();

    // A null owner is reported and raises "ERROR: CKLN89GPSRadio *owner ==
    // NULL".
    virtual void SetRadio(CKLN89GPSRadio* owner);
    // The owner; reported when there is none.
    CKLN89GPSRadio* getRadio() const;

protected:
    CKLN89GPSRadio* gpsRadioOwner = nullptr;
    SComponentEvent lastEvent;
};
