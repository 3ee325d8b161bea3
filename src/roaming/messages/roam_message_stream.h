#pragma once
// The stream a message writes its body into and reads it back from. Values
// are written in the sender's byte order; the reader swaps every 16- and
// 32-bit value when the stream says the sender's order differs from its own.
// A read past the end of the message fails the stream: the value reads as 0
// and every later read fails too, so a reader checks ok() once at its end.
// A stream that swaps also writes in the other order, as a machine of that
// order does.
#include <cstddef>
#include <cstdint>
#include <vector>

class VRKStr;

class ROAM_MessageStream {
public:
    // The longest text a peer may send.
    static constexpr uint32_t kMostTextLength = 65535;

    virtual ~ROAM_MessageStream() = default;

    virtual void WriteBytes(const void* bytes, int32_t count) = 0;
    // False (and nothing read) when fewer than count bytes are left.
    virtual bool ReadBytes(void* bytes, int32_t count) = 0;
    // The bytes of the message not read yet.
    virtual int64_t BytesLeft() const = 0;

    void WriteFlag(uint8_t value) { WriteBytes(&value, 1); }
    void Write8(uint8_t value) { WriteBytes(&value, 1); }
    void Write16(uint16_t value);
    void Write32(uint32_t value);
    // Its length (4 bytes), then the characters without a terminator.
    void WriteText(const VRKStr& text);
    // A length that runs past the message or above kMostTextLength fails
    // the stream (logged as "Bad text length"); the text is then empty.
    void ReadText(VRKStr& text);
    uint8_t ReadFlag() { return Read8(); }
    uint8_t Read8();
    uint16_t Read16();
    uint32_t Read32();

    bool SwapsBytes() const { return mSwapBytes; }
    void SetSwapBytes(bool swap) { mSwapBytes = swap; }
    // No read has run past the end.
    bool ok() const { return mOk; }

private:
    bool mSwapBytes = false;
    bool mOk = true;
};

// A message held in memory: what a transport frames and carries, and what
// tests send from one side to the other.
class ROAM_MemoryMessageStream : public ROAM_MessageStream {
public:
    ROAM_MemoryMessageStream() = default;
    // Reads the given bytes (a received body).
    ROAM_MemoryMessageStream(const uint8_t* bytes, size_t count, bool swapBytes);

    void WriteBytes(const void* bytes, int32_t count) override;
    bool ReadBytes(void* bytes, int32_t count) override;
    int64_t BytesLeft() const override { return static_cast<int64_t>(mBytes.size() - mRead); }

    const std::vector<uint8_t>& bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    size_t mRead = 0;
};
