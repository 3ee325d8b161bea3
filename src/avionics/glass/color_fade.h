#pragma once
// A colour that fades in from black, or out to it, over a duration of the
// situation's clock.

class CColorFade {
public:
    static constexpr int kNotStarted = -1;
    static constexpr int kFadingIn = 0;
    static constexpr int kFadingOut = 1;

    void SetColor(int red, int green, int blue);
    // A negative duration is reported and taken as 0.
    void SetDuration(float seconds);
    // Each restarts the fade only when it changes direction, so calling it
    // every frame lets the fade run.
    void FadeIn();
    void FadeOut();
    // How far the colour is shown, 0..1.
    float GetProgress() const;
    int GetRed() const { return static_cast<int>(GetProgress() * red); }
    int GetGreen() const { return static_cast<int>(GetProgress() * green); }
    int GetBlue() const { return static_cast<int>(GetProgress() * blue); }
    int GetDirection() const { return direction; }

private:
    void Start(int newDirection);

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float duration = 0.0f;
    float start = 0.0f;
    int direction = kNotStarted;
};
