#pragma once
// SLabelValue: a text and a whole number, shown as the text followed by the
// number and a percent sign ("Warning: Pitot Port ice accumulation 30%").
// The ice warnings of the ports and the propeller keep their state in one.
#include <cstdint>
#include <cstdio>

#include "foundation/text/vrk_str.h"

struct SLabelValue {
    VRKStr text;
    int32_t value = 0;

    void SetText(const char* newText) { text = newText; }
    VRKStr Format() const
    {
        char buffer[300];
        std::snprintf(buffer, sizeof buffer, "%s%d%%", text.getText(), value);
        return VRKStr(buffer);
    }
};
