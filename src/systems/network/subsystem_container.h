#pragma once
// What a subsystem asks of the container that holds it (the vehicle's
// system container, owned by the vehicle): the electrical pass of the next
// frame and the open debug log. The container class implements it; a
// subsystem reaches it through its owning vehicle's systems item.
#include <cstdio>

class CSubsystemContainer {
public:
    virtual ~CSubsystemContainer() = default;
    // Runs the electrical pass on the next frame.
    virtual void RequestElectricalUpdate() = 0;
    // The open "subsystem.log", or null.
    virtual FILE* GetLogFilePointer() = 0;
};
