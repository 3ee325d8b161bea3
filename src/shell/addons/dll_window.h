#pragma once
// CDLLWindow: a floating window whose client area an add-on draws. The
// window owns a pixel buffer of its size; each frame the add-on draws into it
// (and puts it on the screen itself), then the window draws its frame. Mouse
// events in the client area go to the add-on, presses on the frame to the
// floating window.
#include <cstdint>

#include "shell/addons/dll_contract.h"
#include "shell/windows/floating_window.h"

class CDLLFile;

// Allocates width x height pixels, each row the width rounded up to a
// multiple of 4; a size of 0 or less leaves the buffer empty. The old
// pixels are freed first.
void allocateDLLPixels(SDLLPixelBuffer& buffer, int32_t width, int32_t height);
void freeDLLPixels(SDLLPixelBuffer& buffer);

class CDLLWindow : public CFloatingWindow {
public:
    CDLLWindow(SDLLObject* instance, CDLLFile* file);
    // Tells the add-on (destroyInstance), frees the pixels and clears the
    // record's wrapper.
    ~CDLLWindow() override;

    // The operations this class adds, in their order; each flag is bit 0 of
    // its argument.
    virtual void SetWindowMovable(int32_t on);
    virtual void SetWindowResizable(int32_t on);
    virtual void SetTitleBar(int32_t on);
    virtual void SetCloseBox(int32_t on);
    virtual void SetSizeGrip(int32_t on);
    virtual void SetBorder(int32_t on);
    // New pixels of the size, then the window takes it.
    virtual void SetWindowSize(int32_t width, int32_t height);

    void DrawWindow() override;
    int HitTest(int32_t x, int32_t y) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;

    SDLLObject* GetInstance() const { return mInstance; }
    const SDLLPixelBuffer& GetBuffer() const { return mBuffer; }
    bool IsFrameDrag() const { return mFrameDrag; }

private:
    void SetFrameFlag(uint32_t flag, int32_t on);
    const SDLLModuleCallbacks& Callbacks() const;

    SDLLObject* mInstance;
    CDLLFile* mFile;
    SDLLPixelBuffer mBuffer{};
    // A press on the frame: its drag and release belong to the floating window.
    bool mFrameDrag = false;
};

// Makes 'wind' instances into CDLLWindow objects for the add-on manager.
void installDLLWindowMaker();
