/*
 * Draws the ball by looking up a precomputed texture offset for each disc pixel, turning and
 * shifting it by the attitude, and scaling the texel by a precomputed light value. SetSize
 * allocates the buffers and fills both tables through the same walk over the disc. SetBrightness
 * rebuilds only the light table, and SetAttitude combines everything into the image that Draw
 * copies. A new size or brightness therefore shows only after the next SetAttitude.
 */
#include "cockpit/screens/horizon_ball.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <string>

#include "cockpit/panel_report.h"
#include "foundation/archives/keg_file_stream.h"
#include "avionics/glass/frame_copy.h"

namespace {

constexpr int32_t kBallTexelCount = kBallTextureSize * kBallTextureSize;
constexpr int32_t kBallCheckerSquare = 16;

} // namespace

// Masking before the shift drops the fraction bits that would spill into the neighbouring channel.
// With s at most 255 a little light is lost: 0x00FFFFFF times 255 gives 0x00FEFEFE.
uint32_t ScaleColor(uint32_t colour, uint32_t s)
{
    // Unsigned: 255 x 0xFF00FF does not fit an int32.
    const uint32_t redBlue = s * (colour & 0xFF00FFu);
    const uint32_t green = s * (colour & 0xFF00u);
    return ((redBlue & 0xFF00FF00u) | (green & 0x00FF0000u)) >> 8;
}

CHorizonBall::CHorizonBall() : mTexture(kBallTexelCount, 0)
{
    // Inside the constructor this virtual call runs CHorizonBall's own version, not an override in
    // a derived class.
    LoadTexture();
}

CHorizonBall::~CHorizonBall() = default;

void CHorizonBall::LoadTexture()
{
    std::string bytes;
    if (!kegReadWholeFile("", "art\\sphere.raw", bytes)) {
        for (int32_t row = 0; row < kBallTextureSize; ++row)
            for (int32_t column = 0; column < kBallTextureSize; ++column)
                mTexture[row * kBallTextureSize + column] =
                    ((row / kBallCheckerSquare) % 2) != ((column / kBallCheckerSquare) % 2) ? 0xFFFFFFFFu : 0u;
        return;
    }
    // Only whole texels count, and bytes beyond the 511 x 511 texels are ignored.
    const size_t texels = std::min<size_t>(bytes.size() / 3, kBallTexelCount);
    if (bytes.size() < static_cast<size_t>(kBallTexelCount) * 3)
        reportPanelProblem("The horizon ball picture \"art\\sphere.raw\" holds " + std::to_string(bytes.size()) +
            " bytes of " + std::to_string(kBallTexelCount * 3) + "; the rest of the ball is black.");
    // Clears texels of an earlier load that a short file would not overwrite.
    std::fill(mTexture.begin(), mTexture.end(), 0u);
    for (size_t i = 0; i < texels; ++i) {
        const auto* texel = reinterpret_cast<const uint8_t*>(bytes.data()) + i * 3;
        mTexture[i] = (uint32_t(texel[0]) << 16) | (uint32_t(texel[1]) << 8) | texel[2];
    }
}

void CHorizonBall::SetSize(int32_t width, int32_t height)
{
    // Cleared before the size check, so a rejected size leaves an empty ball and not the previous
    // one.
    mImage.clear();
    mLensX.clear();
    mLensY.clear();
    mLensSet.clear();
    mShading.clear();
    mWidth = mHeight = mPixelCount = mCentreColumn = 0;
    // Below 2 pixels the disc has no radius; far above any panel the buffers
    // would not fit.
    if (width < 2 || height < 2 || width > kMaxBallSide || height > kMaxBallSide) return;
    // The builders below read these fields and need their buffers allocated, so both must come
    // first.
    mWidth = width;
    mHeight = height;
    mPixelCount = width * height;
    mCentreColumn = width / 2;
    const auto count = static_cast<size_t>(mPixelCount);
    mImage.assign(count, 0u);
    mLensX.assign(count, 0.0);
    mLensY.assign(count, 0.0);
    mLensSet.assign(count, 0);
    BuildLensMap();
    mShading.assign(count, 0);
    BuildShading();
}

// Steps e down the disc from -1 to 1 and t across each row from -1 to 1, about one pixel at a
// time; s is the row's half-width as a fraction of the radius. For a 48 x 48 ball the radius is
// 24: row 1 has e = -23/24, s = 0.286 and half = 6.9, so it starts at column 17.
template <class Visit> void CHorizonBall::WalkDisc(Visit visit)
{
    const double radius = std::min(mWidth, mHeight) / 2;
    if (radius <= 0.0) return;
    int32_t row = 0;
    for (double e = -1.0; e < 1.0; e += 1.0 / radius, ++row) {
        if (row == 0) continue;  // the pole has no pixels
        const double s = std::sqrt(1.0 - e * e);
        const double half = s * radius;
        if (!(half > 0.0)) continue;
        int32_t column = static_cast<int32_t>(mCentreColumn - half);
        // The accumulated steps overshoot the disc by a pixel at some sizes:
        // only pixels inside the buffers are visited.
        for (double t = -1.0; t <= 1.0; t += 1.0 / half, ++column)
            if (InBuffers(row, column)) visit(row, column, radius, s, t);
    }
}

void CHorizonBall::BuildLensMap()
{
    if (mLensX.empty() || mLensY.empty()) return;
    WalkDisc([this](int32_t row, int32_t column, double radius, double s, double t) {
        const double q = std::sqrt(1.0 - t * t);
        // The product q * s is the sphere's height above the disc at this pixel, 1 in the centre
        // and 0 at the rim. With the factor 0.15, f grows from 0.70 to 0.85, so texels lie closer
        // together in the middle and the centre looks magnified.
        const double f = (1.0 - mLensFactor) - mLensFactor * q * s;
        const size_t i = static_cast<size_t>(row) * mWidth + column;
        mLensX[i] = (column - mCentreColumn) * mLensScaleX * f;
        mLensY[i] = (row - radius) * mLensScaleY * f;
        // A separate flag is needed because the centre pixel's valid offset is (0, 0), the same as
        // an unset entry.
        mLensSet[i] = 1;
    });
}

void CHorizonBall::BuildShading()
{
    // Without buffers there is nothing to shade; a brightness set before the size is kept and used
    // when SetSize builds the table.
    if (mShading.empty()) return;
    mRandom.seed(mSeedFixed ? mSeed : static_cast<uint32_t>(std::time(nullptr)));
    WalkDisc([this](int32_t row, int32_t column, double radius, double, double) {
        // The added 0.5 and 0.3 put the brightest point up and to the left: row 12, near column 17
        // at radius 24.
        const double y = (row - radius) / radius + 0.5;
        const double x = (column - mCentreColumn) / radius + 0.3;
        const double distance = std::sqrt(x * x + y * y);
        // Spreads evenly over plus or minus half of mGrain, so 7 levels either way for 14.
        const double grain = ((mRandom() % 32768u) / 32767.0 - 0.5) * mGrain;
        int32_t value = static_cast<int32_t>(255.0 - distance * mSpotFalloff + grain) - mDarkening;
        if (value < mShadeFloor) value = mShadeFloor;
        // The upper limit keeps the value within 8 bits for ScaleColor.
        if (value > 255) value = 255;
        mShading[static_cast<size_t>(row) * mWidth + column] = value;
    });
}

void CHorizonBall::SetBrightness(double level)
{
    if (!std::isfinite(level)) return;
    level = std::clamp(level, 0.0, 1.0);
    // Level 1.0 gives 138, 8 and 111, the initial values of the fields. Level 0 gives 0, 255 and
    // 0, which leaves only grain of 0 to 7.
    mShadeFloor = static_cast<int32_t>(level * 138.0);
    mDarkening = static_cast<int32_t>((1.0 - level) * 247.0 + 8.0);
    mSpotFalloff = static_cast<int32_t>(level * 111.0);
    // One rebuild: the three settings change together.
    BuildShading();
}

void CHorizonBall::SetAttitude(double pitch, double bank, double yaw)
{
    if (mImage.empty() || mLensX.empty() || mShading.empty()) return;
    if (!std::isfinite(pitch) || !std::isfinite(bank) || !std::isfinite(yaw)) return;
    constexpr double pi = std::numbers::pi;
    // Brings an angle given as 0 to 2 pi into the signed range: 6.0 becomes about -0.28.
    if (pitch > pi) pitch -= 2.0 * pi;
    const double b = -bank;
    // Zero yaw and zero pitch both map to texel 256, near the middle of the texture. Yaw from -pi
    // to pi spans 0 to 512 columns, and pitch from -pi/2 to pi/2 spans as many rows.
    const double a = (yaw / pi + 1.0) * 256.0;
    const double bb = (pitch / (pi / 2.0) + 1.0) * 256.0;
    const double cosB = std::cos(b), sinB = std::sin(b);
    const auto texelIndex = [](double value) {
        // Keeps the index within 0-510; a negative coordinate is mirrored, not wrapped, so -3
        // reads texel 3.
        return static_cast<int32_t>(std::fmod(std::fabs(value), double(kBallTextureSize)));
    };
    for (size_t i = 0; i < mImage.size(); ++i) {
        // Pixels off the disc keep the black that SetSize gave them.
        if (!mLensSet[i]) continue;
        const double x = mLensX[i], y = mLensY[i];
        // Bank turns the offset about the disc's centre before yaw and pitch shift it, so the
        // shifts stay along the texture's own axes.
        const int32_t column = texelIndex(cosB * x - sinB * y + a);
        const int32_t row = texelIndex(sinB * x + cosB * y + bb);
        mImage[i] = ScaleColor(mTexture[row * kBallTextureSize + column], static_cast<uint32_t>(mShading[i]));
    }
}

void CHorizonBall::Draw(int32_t x, int32_t y)
{
    if (mImage.empty()) return;
    // Every pixel is copied, the black corners too: the gauge's overlay
    // covers them.
    copyPictureToFrame(x, y, mWidth, mHeight,
        [this](int32_t column, int32_t row) { return mImage[static_cast<size_t>(row) * mWidth + column]; });
}

uint32_t CHorizonBall::GetPixel(int32_t row, int32_t column) const
{
    return InBuffers(row, column) && !mImage.empty() ? mImage[static_cast<size_t>(row) * mWidth + column] : 0u;
}

int32_t CHorizonBall::GetShading(int32_t row, int32_t column) const
{
    return InBuffers(row, column) && !mShading.empty() ? mShading[static_cast<size_t>(row) * mWidth + column] : 0;
}

bool CHorizonBall::GetLens(int32_t row, int32_t column, double& x, double& y) const
{
    // Outside the buffers x and y are left untouched; inside them but off the disc they become 0
    // and the result is still false.
    if (!InBuffers(row, column) || mLensSet.empty()) return false;
    const size_t i = static_cast<size_t>(row) * mWidth + column;
    x = mLensX[i];
    y = mLensY[i];
    return mLensSet[i] != 0;
}
