/*
 * Adaptive arithmetic coding of symbols to bits and back. Encoder and decoder each narrow a 16-bit
 * interval to the share the model gives a symbol, count the symbol in the model, then double the
 * interval while its leading bits are settled. Both sides have to start from equal models, since
 * no frequencies are sent along.
 */
#include "sound/voice/arith_coder.h"

#include "foundation/errors/vrk_exception.h"

namespace {

constexpr uint32_t kFirstQuarter = 0x4000;
constexpr uint32_t kHalf = 0x8000;
constexpr uint32_t kThirdQuarter = 0xC000;
// Sixteen code-value bits less the two the encoder's flush leaves out.
constexpr int32_t kMostReadsPastEnd = 14;

// Narrows [low, high] to the share of the symbol at index i.
void narrow(uint32_t& low, uint32_t& high, const TArithModel& model, int32_t i)
{
    const uint32_t range = high - low + 1;
    const auto total = static_cast<uint32_t>(model.total());
    // Index i owns the counts from cumulative(i) up to cumulative(i - 1). With the whole interval,
    // total 4 and cumulative counts 1 and 2, the result is 0x4000 to 0x7FFF. High goes first
    // because both lines need the old low.
    high = low + range * static_cast<uint32_t>(model.cumulative(i - 1)) / total - 1;
    low = low + range * static_cast<uint32_t>(model.cumulative(i)) / total;
}

// Where a narrowed interval lies, once it is moved to the bottom: in the
// lower half, the upper half, the middle half, or still wider than a quarter
// on both sides of the middle (nothing to do).
enum EZoom { kLowerHalf, kUpperHalf, kMiddleHalf, kWide };

// The halves are tested before the middle, which 0x4000 to 0x7FFF would fit too. That interval
// gives bit 0, doubles to 0x8000 to 0xFFFF, gives bit 1 and is whole again.
EZoom zoomIn(uint32_t& low, uint32_t& high)
{
    if (high < kHalf) return kLowerHalf;
    if (low >= kHalf) {
        low -= kHalf;
        high -= kHalf;
        return kUpperHalf;
    }
    if (low >= kFirstQuarter && high < kThirdQuarter) {
        low -= kFirstQuarter;
        high -= kFirstQuarter;
        return kMiddleHalf;
    }
    return kWide;
}

} // namespace

TArithModel::TArithModel()
{
    // Index 0 holds no symbol: its frequency of 0 stops the search in update, and its cumulative
    // count is the total.
    for (int32_t i = 0; i <= kSymbols; ++i) {
        mFreq[i] = i == 0 ? 0 : 1;
        mCum[i] = kSymbols - i;
        mIndexToSymbol[i] = i - 1;
    }
    mIndexToSymbol[0] = 0;
    for (int32_t s = 0; s < kSymbols; ++s) mSymbolToIndex[s] = s + 1;
}

int32_t TArithModel::indexOf(int32_t symbol) const
{
    if (symbol < 0 || symbol >= kSymbols) VRK_RAISE("TArithModel:NewInterval out of range", gMsgUnexpectedError);
    return mSymbolToIndex[symbol];
}

void TArithModel::update(int32_t index)
{
    // Halving rounds up, so 5 becomes 3 and 1 stays 1, and no symbol loses its share.
    if (mCum[0] == kMaxFrequency) {
        int32_t cum = 0;
        for (int32_t i = kSymbols; i >= 0; --i) {
            mFreq[i] = (mFreq[i] + 1) >> 1;
            mCum[i] = cum;
            cum += mFreq[i];
        }
    }
    // Swapping with the first index of equal frequency keeps the frequencies in falling order: in
    // 3, 2, 2, 2 the fourth symbol moves to index 2, giving 3, 3, 2, 2.
    int32_t j = index;
    while (mFreq[j] == mFreq[j - 1]) --j;
    if (j < index) {
        const int32_t symbolJ = mIndexToSymbol[j];
        const int32_t symbolI = mIndexToSymbol[index];
        mIndexToSymbol[j] = symbolI;
        mIndexToSymbol[index] = symbolJ;
        mSymbolToIndex[symbolI] = j;
        mSymbolToIndex[symbolJ] = index;
    }
    ++mFreq[j];
    while (j > 0) ++mCum[--j];
}

TArithEncoder::TArithEncoder(uint8_t* out, int32_t capacity) : mOut(out), mCapacity(out ? capacity : 0) {}

void TArithEncoder::putBit(int32_t bit)
{
    mBuffer >>= 1;
    if (bit) mBuffer |= 0x80;
    if (--mBitsLeft > 0) return;
    // Bytes beyond the capacity are counted but not stored.
    if (mCount < mCapacity) mOut[mCount] = static_cast<uint8_t>(mBuffer);
    ++mCount;
    mBitsLeft = 8;
}

void TArithEncoder::outputBit(int32_t bit)
{
    putBit(bit);
    // With two bits owed from the middle half, a 1 goes out as 1, 0, 0.
    for (; mBitsToFollow > 0; --mBitsToFollow) putBit(!bit);
}

void TArithEncoder::encode(TArithModel& model, int32_t symbol)
{
    const int32_t i = model.indexOf(symbol);
    narrow(mLow, mHigh, model, i);
    model.update(i);
    for (EZoom zoom = zoomIn(mLow, mHigh); zoom != kWide; zoom = zoomIn(mLow, mHigh)) {
        if (zoom == kMiddleHalf)
            ++mBitsToFollow;
        else
            outputBit(zoom == kUpperHalf ? 1 : 0);
        mLow = 2 * mLow;
        mHigh = 2 * mHigh + 1;
    }
}

int32_t TArithEncoder::finish()
{
    if (mFinished) return mCount;
    mFinished = true;
    // One more owed bit makes at least two bits, enough to name a quarter inside the interval.
    ++mBitsToFollow;
    outputBit(mLow >= kFirstQuarter ? 1 : 0);
    // With three bits waiting, mBitsLeft is 5 and the shift brings them to the bottom, where the
    // decoder starts.
    if (mCount < mCapacity) mOut[mCount] = static_cast<uint8_t>(mBuffer >> mBitsLeft);
    ++mCount;
    return mCount;
}

TArithDecoder::TArithDecoder(const uint8_t* data, int32_t length) : mData(data), mLength(data ? length : 0)
{
    for (int32_t i = 0; i < 16; ++i) mValue = 2 * mValue + static_cast<uint32_t>(inputBit());
}

int32_t TArithDecoder::inputBit()
{
    if (mBitsLeft == 0) {
        if (mBytesRead < mLength) {
            mBuffer = mData[mBytesRead++];
        } else {
            // Past the end the decoder gets bytes of ones; the fifteenth raises the error.
            mBuffer = 0xFF;
            if (++mReadsPastEnd > kMostReadsPastEnd)
                VRK_RAISE("TArithDecoder:InputByte Attempt to Read past EOF", gMsgUnexpectedError);
        }
        mBitsLeft = 8;
    }
    const auto bit = static_cast<int32_t>(mBuffer & 1);
    mBuffer >>= 1;
    --mBitsLeft;
    return bit;
}

int32_t TArithDecoder::decode(TArithModel& model)
{
    if (mValue < mLow || mValue > mHigh) VRK_RAISE("TArithModel:Select out of range", gMsgUnexpectedError);
    const uint32_t range = mHigh - mLow + 1;
    const auto total = static_cast<uint32_t>(model.total());
    // Undoes narrow: in the whole interval with total 4, the value 0x5000 gives count 1, which
    // lies in the share 0x4000 to 0x7FFF.
    const uint32_t c = ((mValue - mLow + 1) * total - 1) / range;
    int32_t i = 1;
    while (static_cast<uint32_t>(model.cumulative(i)) > c) ++i;
    narrow(mLow, mHigh, model, i);
    // Taken before the update, which may move another symbol to index i.
    const int32_t symbol = model.symbolOf(i);
    model.update(i);
    for (EZoom zoom = zoomIn(mLow, mHigh); zoom != kWide; zoom = zoomIn(mLow, mHigh)) {
        // The value loses the same offset as low and high, so it keeps its place between them.
        mValue -= zoom == kUpperHalf ? kHalf : zoom == kMiddleHalf ? kFirstQuarter : 0;
        mLow = 2 * mLow;
        mHigh = 2 * mHigh + 1;
        mValue = 2 * mValue + static_cast<uint32_t>(inputBit());
    }
    return symbol;
}
