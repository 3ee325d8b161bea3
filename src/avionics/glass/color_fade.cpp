/*
 * Turns a clock in milliseconds into a 0..1 fade level that scales the stored colour; a change of
 * direction restarts the timing from the current clock.
 */
#include "avionics/glass/color_fade.h"

#include <algorithm>

#include "avionics/glass/glass_surface.h"
#include "platform/assertion.h"

void CColorFade::SetColor(int r, int g, int b)
{
    red = static_cast<float>(r);
    green = static_cast<float>(g);
    blue = static_cast<float>(b);
}

void CColorFade::SetDuration(float seconds) { duration = VRK_CHECK(seconds >= 0) ? seconds : 0.0f; }

void CColorFade::Start(int newDirection)
{
    if (direction == newDirection) return;
    direction = newDirection;
    start = static_cast<float>(glassSituationClock());
}

void CColorFade::FadeIn() { Start(kFadingIn); }
void CColorFade::FadeOut() { Start(kFadingOut); }

float CColorFade::GetProgress() const
{
    if (duration == 0.0f) return 0.0f;
    // A clock that went back (a reloaded situation) gives 0, not a negative
    // colour.
    const float p = std::clamp((static_cast<float>(glassSituationClock()) - start) / 1000.0f / duration, 0.0f, 1.0f);
    // 500 ms into a 2 s fade p is 0.25, so fading in shows 0.25 and fading out 0.75.
    return direction == kFadingOut ? 1.0f - p : p;
}
