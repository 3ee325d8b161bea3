#pragma once
// The voice codec's adaptive arithmetic coder: the integer coder of Witten,
// Neal and Cleary (1987) with 16-bit code values, an alphabet of four
// symbols, no end-of-file symbol and a frequency limit of 4095. Bits go into
// bytes first bit in bit 0.
#include <cstdint>

// The adaptive frequency model of one context. Index 0 of the frequencies
// and of the index-to-symbol map belongs to no symbol; the model keeps its
// symbols ordered by frequency.
class TArithModel {
public:
    static constexpr int32_t kSymbols = 4;
    static constexpr int32_t kMaxFrequency = 4095;

    TArithModel();

    // The total of the frequencies.
    int32_t total() const { return mCum[0]; }
    int32_t frequency(int32_t index) const { return mFreq[index]; }
    int32_t cumulative(int32_t index) const { return mCum[index]; }
    int32_t symbolOf(int32_t index) const { return mIndexToSymbol[index]; }
    // Raises "TArithModel:NewInterval out of range" for a symbol outside 0 to 3.
    int32_t indexOf(int32_t symbol) const;
    // Counts the symbol at index once more, halving every frequency first
    // when the total has reached the limit.
    void update(int32_t index);

private:
    int32_t mFreq[kSymbols + 1];
    int32_t mCum[kSymbols + 1];
    int32_t mIndexToSymbol[kSymbols + 1];
    int32_t mSymbolToIndex[kSymbols];
};

class TArithEncoder {
public:
    // Codes into out, which holds capacity bytes; bytes beyond it are
    // counted but not written (overflowed() tells).
    TArithEncoder(uint8_t* out, int32_t capacity);

    void encode(TArithModel& model, int32_t symbol);
    // Flushes the last bits (once); the byte count of the coded data.
    int32_t finish();
    int32_t byteCount() const { return mCount; }
    bool overflowed() const { return mCount > mCapacity; }

private:
    void outputBit(int32_t bit);
    void putBit(int32_t bit);

    uint32_t mLow = 0;
    uint32_t mHigh = 0xFFFF;
    int32_t mBitsToFollow = 0;
    uint32_t mBuffer = 0;
    int32_t mBitsLeft = 8;
    int32_t mCount = 0;
    uint8_t* mOut;
    int32_t mCapacity;
    bool mFinished = false;
};

class TArithDecoder {
public:
    // Reads no byte beyond length; past it every bit is 1, and the 15th
    // byte read past the end raises "TArithDecoder:InputByte Attempt to Read
    // past EOF".
    TArithDecoder(const uint8_t* data, int32_t length);

    // Raises "TArithModel:Select out of range" when the code value has left
    // the interval (data that no encoder made).
    int32_t decode(TArithModel& model);
    int32_t readsPastEnd() const { return mReadsPastEnd; }

private:
    int32_t inputBit();

    uint32_t mLow = 0;
    uint32_t mHigh = 0xFFFF;
    uint32_t mValue = 0;
    uint32_t mBuffer = 0;
    int32_t mBitsLeft = 0;
    const uint8_t* mData;
    int32_t mLength;
    int32_t mBytesRead = 0;
    int32_t mReadsPastEnd = 0;
};
