/*
 * Keeps a gauge's own set of frames loaded, dimmed and drawn, and carries its value to and from a
 * subsystem through mRequest. ReadTag only stores the set's name; EndRead loads the set, and
 * drawing and brightness then work on mFrames. The one mRequest holds both the value being sent
 * and the answer to a get, so a set overwrites the last answer.
 */
#include "cockpit/switches/frame_set_gauge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cockpit/gauges/gauge_sound.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "scenery/objects/world_object.h"
#include "shell/windows/cursor_manager.h"
#include "sim/situation.h"

CFrameSetGauge::~CFrameSetGauge() = default;

int CFrameSetGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'bmap') return CGauge::ReadTag(tag, stream);
    ReadSafeName(stream, mBitmapName, "bitmap");
    return kTagHandled;
}

int CFrameSetGauge::EndRead()
{
    const int result = CGauge::EndRead();
    // A failed load is reported but does not change the result: the gauge stays with an empty set,
    // and DrawFrame's index check then draws nothing.
    if (!loadFrameSet(mFrames, mBitmapName))
        ReportOnce(std::string("Gauge frames \"") + mBitmapName.getText() + "\" cannot be read");
    return result;
}

void CFrameSetGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    if (mBitmapName.getLength() > 0) addArtFiles(mBitmapName.getText(), files);
}

void CFrameSetGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    // The level is read back from the gauge, not taken from the argument, because the two can
    // differ when the gauge is lit.
    if (!mFrames.isEmpty()) mFrames.setBrightness(GetBrightness());
}

void CFrameSetGauge::DrawFrame(int32_t index, bool whole)
{
    if (!isIndexIn(index, mFrames.numBitmaps())) return;
    const CPackedBitmap* frame = mFrames.getBitmap(index);
    if (!frame || frame->isEmpty()) return;
    // The corners are inclusive, hence the - 1: a 64 wide frame on a 40 wide gauge is drawn from
    // column 0 to 39. A width of 0 gives -1 and nothing is drawn.
    const int32_t right = (whole ? frame->width() : std::min(mWidth, frame->width())) - 1;
    const int32_t bottom = (whole ? frame->height() : std::min(mHeight, frame->height())) - 1;
    if (right < 0 || bottom < 0) return;
    frame->drawRegion(mX + mDrawOffsetX, mY + mDrawOffsetY, 0, 0, right, bottom);
}

int32_t CFrameSetGauge::ReadListCount(CStream& stream, int32_t limit)
{
    int32_t count = 0;
    stream.ReadInt(count);
    // The limit is the size of the caller's array, so this clamp keeps ReadList from writing past
    // it: with limit 8, a count of 12 gives 8 and -3 gives 0.
    return std::clamp(count, 0, limit);
}

void CFrameSetGauge::ReadFiniteDouble(CStream& stream, double& value, const char* what)
{
    if (!readFiniteDouble(stream, value)) ReportOnce(std::string("Gauge ") + what + " is not a number");
}

void CFrameSetGauge::SetReceiverInt(int32_t value)
{
    mRequest.SetInt(value);
    mRequest.Send('setd');
}

void CFrameSetGauge::AskByConnection() { mRequest.Send('getd', static_cast<int32_t>(mConnection.getCode()), 0); }

void CFrameSetGauge::SetIntByConnection(int32_t value)
{
    mRequest.SetInt(value);
    mRequest.Send('setd', static_cast<int32_t>(mConnection.getCode()), 0);
}

void CFrameSetGauge::SetRealByConnection(double value)
{
    mRequest.SetReal(value);
    mRequest.Send('setd', static_cast<int32_t>(mConnection.getCode()), 0);
}

void CFrameSetGauge::PlaySound(const VRKStr& name) { playGaugeSound(name, mOwner); }

CMouseCursor* findGaugeCursor(const VRKStr& name)
{
    if (name.getLength() == 0) return nullptr;
    try {
        return gCursorManager.GetCursor(name.getText());
    } catch (const VRK_BasicException&) {
        return nullptr;
    }
}

int showGaugeCursor(CMouseCursor* cursor, CEventHandler* gauge)
{
    if (!cursor) return 0;
    if (gSituation) gSituation->ChooseCursor(cursor, gauge);
    return 1;
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

void addGaugeSoundFile(const VRKStr& name, StringList& files)
{
    if (name.getLength() > 0) addSoundFiles(name.getText(), files);
}

bool loadFrameSet(CPackedBitmapSet& set, const VRKStr& name)
{
    // Freed first, so that an empty name, which counts as success, does not leave the former
    // frames in place.
    set.free();
    if (name.getLength() == 0) return true;
    try {
        set.load(name.getText(), true, 1);
        return true;
    } catch (const VRK_BasicException&) {
        // The load may have thrown part of the way through; freeing again keeps the promise of an
        // empty set on failure.
        set.free();
        return false;
    }
}

int32_t messageInteger(const EventMessage& message)
{
    // The types are tried in turn, and the first getter that succeeds decides. A real of -2.7
    // gives -2.
    int32_t integer = 0;
    if (message.GetInt(integer)) return integer;
    char character = 0;
    if (message.GetChar(character)) return character;
    double real = 0.0;
    return message.GetReal(real) ? TruncateToInt32(real) : 0;
}
