/*
 * Connects clickable tuning faces on a panel to the vehicle's navigation and communication radios.
 * When its layer is drawn, a face broadcasts a request for its radio, and the derived class's
 * SetRadio keeps the answer only if the kind matches. The press and release handlers work on that
 * stored pointer and do nothing unless it is set and the radio is powered. The derived classes
 * supply the swap itself, and the communication face also passes a flag from a held press to its
 * next drawing.
 */
#include "cockpit/radios/radio_gauge.h"

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "render/files/art_files.h"
#include "sim/situation.h"

CKnobRadioGauge::~CKnobRadioGauge() = default;

void CKnobRadioGauge::ReadRect(CStream& stream, SPanelRect& rect)
{
    rect.left = ReadCoordinate(stream);
    rect.top = ReadCoordinate(stream);
    rect.right = ReadCoordinate(stream);
    rect.bottom = ReadCoordinate(stream);
}

int CKnobRadioGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'knob': ReadRect(stream, mKnob); return kTagHandled;
    case 'swap': ReadRect(stream, mSwap); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

// Callers reuse the same request object, so the pointer is cleared before the broadcast; otherwise
// an unanswered request could return the radio of an earlier one. The answer travels as a void
// pointer, so whoever replies must have stored a CRadio pointer.
CRadio* requestRadio(EventMessage& request, STag unitId)
{
    // The vehicle answers a radio request with its radio of the unit id
    // (in HARDWARE) and number (in UNIT), or null.
    request.SetVoid(nullptr);
    request.SetUser(EventMessage::UNIT, 1);
    request.SetUser(EventMessage::HARDWARE, static_cast<int32_t>(unitId.getCode()));
    request.Broadcast('getd', 'radi', 'radi');
    void* radio = nullptr;
    if (!request.GetVoid(radio)) radio = nullptr;
    return static_cast<CRadio*>(radio);
}

void CKnobRadioGauge::RequestData() { SetRadio(requestRadio(mRequest, mUnitId)); }

void CKnobRadioGauge::Draw(int32_t layer)
{
    if (layer == mLayer) RequestData();
    CBitmapGauge::Draw(layer);
}

bool CKnobRadioGauge::IsRadioOn() const { return mRadio && mRadio->IsPowered(); }

int CKnobRadioGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (!IsRadioOn()) return 0;
    if (mKnob.Contains(x, y)) {
        // The timer rests at 0, so the first poll takes it below zero and steps at once. With a
        // frame time of 1024, that poll gives -1024, steps and reloads 4096; the next four polls
        // count down to 0, which is not yet negative, and the fifth steps again.
        mTimer -= gFrameTime;
        if (mTimer < 0) {
            mTimer = kKnobPeriod;
            if (buttons & 2) mRadio->StepUp(kKnobStep);
            else mRadio->StepDown(kKnobStep);
        }
    } else if (mSwap.Contains(x, y)) {
        OnSwapHeld();
    } else {
        return 0;
    }
    capture = this;
    return 1;
}

int CKnobRadioGauge::MouseReleased(int32_t x, int32_t y, int32_t)
{
    if (!IsRadioOn()) return 0;
    if (mKnob.Contains(x, y)) {
        mRadio->SetFrequency(mRadio->GetFrequency(0));
        mTimer = 0;
    } else if (mSwap.Contains(x, y)) {
        Swap();
    }
    return 0;
}

int CKnobRadioGauge::MouseOver(int32_t x, int32_t y)
{
    if (!(mKnob.Contains(x, y) || mSwap.Contains(x, y)) || !mCursor) return 0;
    if (gSituation) gSituation->ChooseCursor(mCursor, this);
    return 1;
}

// ---------------------------------------------------------------- navigation

CNavRadioGauge::~CNavRadioGauge() = default;

void CNavRadioGauge::SetRadio(CRadio* radio)
{
    mRadio = radio && radio->GetTypeTag() == 'navi' ? dynamic_cast<CNavRadio*>(radio) : nullptr;
}

void CNavRadioGauge::Swap() { mRadio->SwapNav(); }

// ---------------------------------------------------------------- communication

CCommRadioGauge::~CCommRadioGauge() = default;

int CCommRadioGauge::ReadTag(STag tag, CStream& stream)
{
    // This must be caught before the base class sees it: the base would read only the rectangle
    // and leave the picture name unread in the stream.
    if (tag != 'swap') return CKnobRadioGauge::ReadTag(tag, stream);
    ReadRect(stream, mSwap);
    ReadSafeName(stream, mSwapLightName, "swap light");
    return kTagHandled;
}

int CCommRadioGauge::EndRead()
{
    const int result = CKnobRadioGauge::EndRead();
    LoadPicture(mSwapLight, mSwapLightName);
    return result;
}

void CCommRadioGauge::CollectArtFiles(StringList& files)
{
    CKnobRadioGauge::CollectArtFiles(files);
    if (mSwapLightName.getLength() > 0) addArtFiles(mSwapLightName.getText(), files);
}

void CCommRadioGauge::SetRadio(CRadio* radio)
{
    mRadio = radio && radio->GetTypeTag() == 'comm' ? dynamic_cast<CCommRadio*>(radio) : nullptr;
}

void CCommRadioGauge::Swap() { mRadio->SwapComm(); }

void CCommRadioGauge::DrawNeedles()
{
    if (!IsRadioOn() || !(mSwapFlags & kShowSwapLight)) return;
    if (!mSwapLight.isEmpty())
        mSwapLight.drawRegion(mSwap.left + mDrawOffsetX, mSwap.top + mDrawOffsetY, 0, 0, mSwapLight.width() - 1,
            mSwapLight.height() - 1);
    // Cleared even when there is no picture, so each lit frame needs a new held poll.
    mSwapFlags &= ~kShowSwapLight;
}
