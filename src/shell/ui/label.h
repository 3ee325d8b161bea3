#pragma once
// CLabel: a right-aligned text with a one-pixel black shadow.
#include <cstdint>

#include "shell/ui/component.h"

class CLabel : public CComponent {
public:
    static constexpr int kTextSize = 256;

    CLabel();
    void Draw() override;

    // Copies at most 255 characters.
    void SetText(const char* text);
    const char* GetText() const { return mText; }
    // Palette index.
    void SetTextColor(int32_t color) { mTextColor = color; }
    int32_t GetTextColor() const { return mTextColor; }

private:
    char mText[kTextSize] = {};
    int32_t mTextColor = 255;
};
