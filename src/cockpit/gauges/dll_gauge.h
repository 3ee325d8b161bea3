#pragma once
// CDLLGauge: a gauge whose reading, drawing, help and mouse an add-on
// supplies. Each update gives it a fresh pixel buffer of the gauge's size;
// the add-on draws into it (and puts it on the screen itself) in the gauge's
// layer.
#include <cstdint>

#include "cockpit/gauges/gauge.h"
#include "shell/addons/dll_contract.h"

class CDLLFile;

class CDLLGauge : public CGauge {
public:
    CDLLGauge(SDLLObject* instance, CDLLFile* file);
    // Tells the add-on (destroyInstance), frees the pixels and clears the
    // record's wrapper.
    ~CDLLGauge() override;

    // The gauge's own, then the add-on's endRead.
    int EndRead() override;
    // The add-on first; the gauge's own tags when it leaves the tag.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The add-on's three lines under the gauge's help text, when it gives
    // any.
    void ShowHelp(int32_t x, int32_t y) override;
    // New pixels of the gauge's size (the add-on asks for its own values).
    void Update() override;
    void Draw(int32_t layer) override;
    // Coordinates go to the add-on relative to the gauge.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;

    // Lets the add-on go while the gauge stays on its panel: from now on
    // the gauge calls no add-on.
    void Detach();

    SDLLObject* GetInstance() const { return mInstance; }
    const SDLLPixelBuffer& GetBuffer() const { return mBuffer; }

private:
    const SDLLModuleCallbacks& Callbacks() const;

    SDLLObject* mInstance;
    CDLLFile* mFile;
    SDLLPixelBuffer mBuffer{};
};

// The gauge of an add-on instance record ('gage'), or null.
CGauge* dllGaugeOf(const SDLLObject* instance);

// Makes 'gage' instances into CDLLGauge objects for the add-on manager and
// provides the gauge services (lighting, brightness, ambient light).
void installDLLGauges();
