#pragma once
// CPBMLabel: a packed bitmap (PBM file) shown as a component of its size.
#include "render/images/packed_bitmap.h"
#include "shell/ui/component.h"

class CPBMLabel : public CComponent {
public:
    CPBMLabel();
    ~CPBMLabel() override;

    // Reads the bitmap and sizes the label to it.
    void Load(const char* filename);
    void Draw() override;
    void ReloadBitmaps() override;

    CPackedBitmap& GetBitmap() { return mBitmap; }

private:
    CPackedBitmap mBitmap;
};
