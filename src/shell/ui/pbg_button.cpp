/*
 * Draws bitmap widgets and turns mouse events into their pressed, state and checked values. For a
 * button, SetStateCount comes first, then LoadState for each state, since loading asserts that the
 * state is within the count. Mouse events only change fields; Draw later picks the image from the
 * state, the pressed flag and whether the widget is enabled.
 */
#include "shell/ui/pbg_button.h"

#include "platform/assertion.h"
#include "render/images/packed_bitmap.h"

namespace {

// Reads a set and sizes the component to the size its images share.
void loadSet(CPackedBitmapSet& set, const char* filename, CComponent& component)
{
    set.load(filename, true, 1);
    const int32_t width = set.commonXSize();
    const int32_t height = set.commonYSize();
    VRK_ASSERT(width > 0 && height > 0);
    // Each load resizes the component, so a button takes the size of the state loaded last.
    component.SetSize(width, height);
}

void drawImage(CComponent& component, CPackedBitmapSet& set, int32_t index)
{
    // An index without a bitmap draws nothing.
    if (const CPackedBitmap* bitmap = set.getBitmap(index)) component.drawBitmap(0, 0, *bitmap);
}

} // namespace

CPBGButton::CPBGButton() = default;

CPBGButton::~CPBGButton()
{
    // Covers all five sets, including those above the current state count.
    for (CPackedBitmapSet& set : mSets) set.free();
}

void CPBGButton::LoadState(const char* filename, int32_t state)
{
    const int32_t stateCount = mStateCount;
    VRK_ASSERT(filename != NULL);
    VRK_ASSERT(state < stateCount);
    VRK_ASSERT(state < MAX_STATE_COUNT);
    VRK_ASSERT(state >= 0);
    loadSet(mSets[state], filename, *this);
}

void CPBGButton::SetStateCount(int32_t count)
{
    VRK_ASSERT(count > 0 && count <= MAX_STATE_COUNT);
    mStateCount = count;
    // Keeps mState a valid index: state 3 falls back to 0 when the count drops to 2.
    if (mState >= mStateCount) mState = 0;
}

void CPBGButton::SetState(int32_t state)
{
    const int32_t stateCount = mStateCount;
    VRK_ASSERT(state < stateCount);
    VRK_ASSERT(state >= 0);
    mState = state;
}

CPackedBitmapSet& CPBGButton::GetBitmap(int32_t index)
{
    const int32_t stateCount = mStateCount;
    VRK_ASSERT(index < stateCount);
    VRK_ASSERT(index >= 0);
    return mSets[index];
}

void CPBGButton::Draw()
{
    // Within a set, image 0 is the normal one, 1 the pressed one and 2 the disabled one.
    CPackedBitmapSet& set = mSets[mState];
    if (IsEnabled()) {
        drawImage(*this, set, mPressed ? 1 : 0);
    } else {
        // A set without a disabled image shows its normal one.
        drawImage(*this, set, set.numBitmaps() > 2 ? 2 : 0);
    }
}

int CPBGButton::OnMouseEvent(SComponentEvent& event)
{
    if (!IsEnabled()) {
        // Dropped here so that a button disabled while held does not look pressed once enabled
        // again.
        mPressed = 0;
        return 0;
    }
    if ((event.kind & kMouseButtonDown) && event.HasButton()) mPressed = 1;
    // Wraps round: with 2 states, state 1 steps to (1 + 1) % 2 = 0. A double click has count 2 and
    // does not step.
    if (event.IsSingleClick()) mState = (mState + 1) % mStateCount;
    if ((event.kind & kMouseButtonUp) && event.HasButton()) mPressed = 0;
    return 0;
}

void CPBGButton::ReloadBitmaps()
{
    for (int32_t state = 0; state < mStateCount; ++state) {
        // States that were counted but not loaded have an empty set and are skipped.
        if (!mSets[state].isEmpty()) mSets[state].reload(true);
    }
}

CPBGCheckBox::CPBGCheckBox()
{
    SetEnabled(true);
}

CPBGCheckBox::~CPBGCheckBox()
{
    mSet.free();
}

void CPBGCheckBox::Load(const char* filename)
{
    VRK_ASSERT(filename != NULL);
    loadSet(mSet, filename, *this);
}

void CPBGCheckBox::Draw()
{
    if (mSet.numBitmaps() < 2) platform::assertionFailed("bitmap.getNumBitmaps() >= 2", __FILE__, __LINE__);
    const int32_t checked = mChecked ? 1 : 0;
    // A set without disabled images shows the enabled ones.
    const bool disabledImages = !IsEnabled() && mSet.numBitmaps() > 3;
    // Images 0 and 1 are unchecked and checked, 2 and 3 their disabled forms: a disabled, checked
    // box shows 2 + 1 = 3, or 1 if the set has fewer than four.
    drawImage(*this, mSet, disabledImages ? 2 + checked : checked);
}

int CPBGCheckBox::OnMouseEvent(SComponentEvent& event)
{
    if (IsEnabled() && event.IsSingleClick()) mChecked = !mChecked;
    return 0;
}

void CPBGCheckBox::ReloadBitmaps()
{
    if (!mSet.isEmpty()) mSet.reload(true);
}
