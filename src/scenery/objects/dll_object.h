#pragma once
// CDLLObject: a world object whose behaviour an add-on supplies. It is a
// model object like any other; its reading, writing, initialisation, frame
// step, sounds and messages are passed on to the add-on that made it.
#include <cstdint>

#include "scenery/objects/model_object.h"
#include "shell/addons/dll_contract.h"

class CDLLFile;

class CDLLObject : public CModelObject {
public:
    CDLLObject(SDLLObject* instance, CDLLFile* file);
    // Tells the add-on (destroyInstance) and clears the record's wrapper.
    ~CDLLObject() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    // The add-on's simulate with the frame time in seconds.
    void Simulate() override;
    void UpdateSound() override;
    void PauseSounds() override;
    void ResumeSounds() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    SDLLObject* GetInstance() const { return mInstance; }

private:
    const SDLLModuleCallbacks& Callbacks() const;

    SDLLObject* mInstance;
    CDLLFile* mFile;
};

// Makes 'wobj' instances into CDLLObject objects for the add-on manager.
void installDLLObjectMaker();
