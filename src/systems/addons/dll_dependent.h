#pragma once
// CDLLDependent: an electrical dependent of an aircraft whose behaviour an
// add-on supplies. It reads, writes, initialises, updates and receives its
// messages as any dependent does, and hands each step on to the add-on that
// made it.
#include <cstdint>

#include "shell/addons/dll_contract.h"
#include "systems/network/dependent.h"

class CDLLFile;

class CDLLDependent : public CDependent {
public:
    CDLLDependent(SDLLObject* instance, CDLLFile* file);
    // Tells the add-on (destroyInstance) and clears the record's wrapper.
    ~CDLLDependent() override;

    // The add-on's endRead only.
    int EndRead() override;
    // The add-on first; the dependent's own tags when it leaves the tag.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    // The add-on's simulate with the time step as a float.
    void Update(double dt) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Lets the add-on go while the dependent stays: the add-on hears
    // destroyInstance now, the record forgets its wrapper, and from then on
    // the dependent calls no add-on (its owner deletes it later).
    void Detach();

    // The voltage an add-on sets (the value the voltage computation keeps).
    void SetOwnVoltage(double volts) { voltage = volts; }
    SDLLObject* GetInstance() const { return mInstance; }

private:
    const SDLLModuleCallbacks& Callbacks() const;

    SDLLObject* mInstance;
    CDLLFile* mFile;
};

// The dependent of an add-on instance record ('dpnd'); null for any other.
CDLLDependent* dllDependentOf(const SDLLObject* instance);

// Makes 'subs' instances into CDLLDependent objects for the add-on manager
// and provides the add-on services on dependents. A dependent has one owner,
// the caller that asked the manager for it (a vehicle's systems, which hold
// and delete their subsystems); the manager never deletes one.
void installDLLDependents();
