/*
 * Shows one bitmap as a component; Load sizes the component to the image, and ReloadBitmaps
 * refreshes the image without changing that size.
 */
#include "shell/ui/pbm_label.h"

#include "platform/assertion.h"

CPBMLabel::CPBMLabel() = default;

CPBMLabel::~CPBMLabel()
{
    mBitmap.free();
}

void CPBMLabel::Load(const char* filename)
{
    VRK_ASSERT(filename != NULL);
    mBitmap.loadPBM(filename, true);
    SetSize(mBitmap.width(), mBitmap.height());
}

void CPBMLabel::Draw()
{
    drawBitmap(0, 0, mBitmap);
}

void CPBMLabel::ReloadBitmaps()
{
    mBitmap.reload(true);
}
