#pragma once
// CHorizonBall: a shaded, texture-mapped attitude ball. It renders into a
// pixel buffer of its own and copies that to the frame buffer. The lens
// distortion and the light spot with its grain depend only on the size and
// the brightness and are built once; each frame costs one texture look-up
// and one channel scaling per disc pixel.
//
// The disc has radius R = min(width, height) / 2, its centre at the centre
// column (width / 2) and row R. The texture is 511 x 511 texels of
// "art\sphere.raw" (three bytes a texel, red first), or a checkerboard of
// 16-texel squares without the file.
#include <cstdint>
#include <random>
#include <vector>

inline constexpr int32_t kBallTextureSize = 511;
// The largest side a ball is built for (larger than any panel gauge).
inline constexpr int32_t kMaxBallSide = 1024;

// Each channel of a 0x00RRGGBB colour times s / 256, with two
// multiplications (red and blue together, then green).
uint32_t ScaleColor(uint32_t colour, uint32_t s);

class CHorizonBall {
public:
    CHorizonBall();
    virtual ~CHorizonBall();
    CHorizonBall(const CHorizonBall&) = delete;
    CHorizonBall& operator=(const CHorizonBall&) = delete;

    // Renders the ball for the attitude (radians; positive pitch nose down).
    virtual void SetAttitude(double pitch, double bank, double yaw);
    // Copies the image with its top-left at (x, y), clipped.
    virtual void Draw(int32_t x, int32_t y);
    // Rebuilds the image, the lens map and the shading. A side below 2
    // leaves the ball without buffers: it draws nothing.
    virtual void SetSize(int32_t width, int32_t height);
    // 1.0 is full light.
    virtual void SetBrightness(double level);
    virtual void LoadTexture();
    virtual void BuildLensMap();
    virtual void BuildShading();

    // The grain's generator: BuildShading reseeds it from the time unless a
    // seed is fixed here (tests).
    void FixGrainSeed(uint32_t seed)
    {
        mSeedFixed = true;
        mSeed = seed;
    }

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetShadeFloor() const { return mShadeFloor; }
    int32_t GetDarkening() const { return mDarkening; }
    int32_t GetSpotFalloff() const { return mSpotFalloff; }
    int32_t GetGrain() const { return mGrain; }
    bool HasBuffers() const { return !mImage.empty(); }
    // 0 outside the buffers.
    uint32_t GetPixel(int32_t row, int32_t column) const;
    int32_t GetShading(int32_t row, int32_t column) const;
    // Whether the lens map covers the pixel; its offsets in texels.
    bool GetLens(int32_t row, int32_t column, double& x, double& y) const;
    // 0 outside the texture.
    uint32_t GetTexel(int32_t row, int32_t column) const
    {
        const bool inside = row >= 0 && row < kBallTextureSize && column >= 0 && column < kBallTextureSize;
        return inside ? mTexture[static_cast<size_t>(row) * kBallTextureSize + column] : 0u;
    }

private:
    // Calls visit(row, column) for every pixel the disc's rows and columns
    // step through, within the buffers.
    template <class Visit> void WalkDisc(Visit visit);
    bool InBuffers(int32_t row, int32_t column) const
    {
        return row >= 0 && row < mHeight && column >= 0 && column < mWidth;
    }

    double mLensFactor = 0.15;
    int32_t mWidth = 0, mHeight = 0;
    int32_t mPixelCount = 0;
    int32_t mCentreColumn = 0;
    std::vector<uint32_t> mImage;
    std::vector<uint32_t> mTexture;
    std::vector<double> mLensX, mLensY;
    std::vector<uint8_t> mLensSet;
    std::vector<int32_t> mShading;
    int32_t mShadeFloor = 138;
    int32_t mDarkening = 8;
    int32_t mSpotFalloff = 111;
    int32_t mGrain = 14;
    double mLensScaleX = 100.0 / 33.0, mLensScaleY = 100.0 / 33.0;
    std::mt19937 mRandom;
    bool mSeedFixed = false;
    uint32_t mSeed = 0;
};
