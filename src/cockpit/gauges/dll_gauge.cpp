/*
 * Passes a gauge's reading, help, drawing and mouse input to an add-on's callbacks, and gives
 * add-ons the gauge's lighting services. Each call goes through Callbacks, which gives an empty
 * set once Detach has run, so every method tests its callback and otherwise does nothing or acts
 * as a plain gauge. Update allocates the pixels that Draw and the mouse methods hand over, so Draw
 * shows nothing before the first Update.
 */
#include "cockpit/gauges/dll_gauge.h"

#include <new>

#include "cockpit/gauges/gauge_panel.h"
#include "shell/addons/dll_file.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_mapped_pixels.h"
#include "shell/addons/dll_message.h"
#include "shell/addons/dll_records.h"
#include "shell/addons/dll_window.h"

namespace {

void dllApplyGaugeLighting(SDLLPixelBuffer* buffer, SDLLObject* instance)
{
    if (!buffer) return;
    // While this object lives, drawing goes into the add-on's buffer, which is why ApplyLighting
    // gets the corner 0, 0 and not the gauge's place on the screen.
    CMappedPixels mapped(*buffer);
    if (!mapped.IsMapped()) return;
    if (CGauge* gauge = dllGaugeOf(instance)) gauge->ApplyLighting(0, 0);
}

float dllGetGaugeBrightness(SDLLObject* instance)
{
    CGauge* gauge = dllGaugeOf(instance);
    return gauge ? gauge->GetBrightness() : 0.0f;
}

float dllGetGaugeAmbientLight(SDLLObject* instance)
{
    CGauge* gauge = dllGaugeOf(instance);
    return gauge ? gauge->GetAmbientLight() : 0.0f;
}

} // namespace

CDLLGauge::CDLLGauge(SDLLObject* instance, CDLLFile* file)
    : mInstance(instance)
    , mFile(file)
{
}

CDLLGauge::~CDLLGauge()
{
    // Comes before the pixels are freed, so destroyInstance runs while the buffer still exists.
    Detach();
    freeDLLPixels(mBuffer);
}

void CDLLGauge::Detach()
{
    // Must come before mFile is cleared, since Callbacks reads through it. A second Detach, such
    // as the destructor's after a retire, finds no file and so does not call destroyInstance
    // again.
    if (auto destroy = Callbacks().destroyInstance) destroy(mInstance);
    // The record must outlive destroyInstance, as it is read here. Its wrapper is cleared only
    // while it still names this gauge.
    if (mInstance && mInstance->wrapper == static_cast<CEventHandler*>(this)) mInstance->wrapper = nullptr;
    mInstance = nullptr;
    mFile = nullptr;
}

const SDLLModuleCallbacks& CDLLGauge::Callbacks() const
{
    // Static, because the method returns a reference; value-initialised, so each callback in it is
    // null.
    static const SDLLModuleCallbacks none{};
    return mFile ? mFile->GetCallbacks() : none;
}

int CDLLGauge::EndRead()
{
    const int result = CGauge::EndRead();
    if (auto endRead = Callbacks().endRead) endRead(mInstance);
    return result;
}

int CDLLGauge::ReadTag(STag tag, CStream& stream)
{
    // The add-on is offered even the gauge's own tags, such as 'size'; one it claims never reaches
    // CGauge.
    if (auto readTag = Callbacks().readTag) {
        SDLLFile file = dllFileForStream(stream, true);
        if (readTag(mInstance, &file, static_cast<int32_t>(tag.getCode()))) return kTagHandled;
    }
    return CGauge::ReadTag(tag, stream);
}

void CDLLGauge::WriteTags(CStream& stream)
{
    CGauge::WriteTags(stream);
    if (auto writeTags = Callbacks().writeTags) {
        SDLLFile file = dllFileForStream(stream, false);
        writeTags(mInstance, &file);
    }
}

void CDLLGauge::ShowHelp(int32_t x, int32_t y)
{
    auto helpText = Callbacks().helpText;
    if (!helpText) {
        CGauge::ShowHelp(x, y);
        return;
    }
    char lines[3][64] = {};
    helpText(lines[0], lines[1], lines[2]);
    // Ends a line that the add-on filled up to its 64th character. Lines it left alone are still
    // zeroed and count as empty.
    for (auto& line : lines) line[63] = '\0';
    DrawHelpText(mHelpText.getText(), lines[0], lines[1], lines[2], -1);
}

void CDLLGauge::Update()
{
    // A gauge larger than any screen gets no pixels rather than gigabytes.
    constexpr int64_t kMostPixels = 4096 * 4096;
    // The limit is on the area, not the sides: 8192 by 2048 is exactly 16777216 and still gets
    // pixels. The product is widened to 64 bits so that it cannot overflow.
    if (static_cast<int64_t>(mWidth) * mHeight > kMostPixels) allocateDLLPixels(mBuffer, 0, 0);
    else allocateDLLPixels(mBuffer, mWidth, mHeight);
}

void CDLLGauge::Draw(int32_t layer)
{
    if (layer != mLayer) return;
    auto draw = Callbacks().draw;
    if (!draw || !mBuffer.pixels) return;
    // Set again at every draw, since the draw offset can change between updates.
    mBuffer.x = mX + mDrawOffsetX;
    mBuffer.y = mY + mDrawOffsetY;
    draw(mInstance, &mBuffer);
}

int CDLLGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    auto mouseDown = Callbacks().mouseDown;
    if (!mouseDown) return 0;
    const int taken = mouseDown(mInstance, &mBuffer, x - mX, y - mY, buttons);
    // Only an answer of exactly 1 makes this gauge the handler; any other answer just goes back to
    // the caller.
    if (taken == 1) handler = this;
    return taken;
}

int CDLLGauge::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    auto mouseDrag = Callbacks().mouseDrag;
    if (!mouseDrag) return 0;
    // Drag and release arrive without the panel's scroll, unlike a press, so it is added before
    // the gauge's corner is taken off.
    AddPanelScroll(x, y);
    return mouseDrag(mInstance, &mBuffer, x - mX, y - mY, buttons);
}

int CDLLGauge::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    auto mouseUp = Callbacks().mouseUp;
    if (!mouseUp) return 0;
    AddPanelScroll(x, y);
    return mouseUp(mInstance, &mBuffer, x - mX, y - mY, buttons);
}

int CDLLGauge::OnMouseMove(int32_t x, int32_t y)
{
    auto mouseMove = Callbacks().mouseMove;
    if (!mouseMove) return 0;
    // A move is corrected by the draw offset, not the scroll, as in CGauge::OnMouseMove.
    return mouseMove(mInstance, &mBuffer, x - mDrawOffsetX - mX, y - mDrawOffsetY - mY);
}

CGauge* dllGaugeOf(const SDLLObject* instance)
{
    // Null also when the wrapper is not a CGauge.
    return dynamic_cast<CGauge*>(dllWrapperOf(instance, 'gage'));
}

void installDLLGauges()
{
    SDLLWrapperMaker maker;
    maker.make = [](SDLLObject* instance, CDLLFile* file) -> CEventHandler* {
        return new (std::nothrow) CDLLGauge(instance, file);
    };
    // The gauge belongs to the panel that asked for it and goes with the
    // panel; when its add-on goes first it only lets go of the add-on.
    maker.retire = [](CEventHandler* wrapper) {
        if (auto* gauge = dynamic_cast<CDLLGauge*>(wrapper)) gauge->Detach();
    };
    setDLLWrapperMaker(EDLLWrapperKind::kGauge, maker);

    SDLLServices& provided = providedDLLServices();
    provided.dllApplyGaugeLighting = &dllApplyGaugeLighting;
    provided.dllGetGaugeBrightness = &dllGetGaugeBrightness;
    provided.dllGetGaugeAmbientLight = &dllGetGaugeAmbientLight;
}
