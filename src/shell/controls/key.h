#pragma once
// CKey: one key binding, a function of the simulator ("Pause", "Camera
// Next") with its four-character ID, display name, key code, modifier word
// (modifier keys and input group) and optional joystick button; and
// CKeySequence, a key that stands for a sequence of key values.
//
// A key whose ID is a row of the built-in key table points at that row's
// binding cell and writes its combination there whenever it is read or
// rebound.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

// Key codes are the application's key-state indices; a key file naming a
// code outside this range is refused.
inline constexpr int32_t kMaxKeyCode = 255;

class CKey : public CStreamableObject {
public:
    CKey();
    // A key with its values; a key with a cell writes its value into it.
    CKey(STag id, const char* name, int32_t* cell, int32_t code, int32_t modifiers, int32_t userDefinable,
        int32_t button = -1);
    ~CKey() override;
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;

    // Copies ID, name, cell, code, button, modifier word, user-definable and
    // enabled (a sequence's codes stay).
    virtual void Assign(const CKey& other);
    // 'kkey'; a sequence answers 'kseq'.
    virtual STag GetType() const;
    virtual bool HasCell() const;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Finds the cell of the ID and writes the key's value into it.
    int EndRead() override;

    STag GetId() const { return mId; }
    const VRKStr& GetName() const { return mName; }
    int32_t* GetCell() const { return mCell; }
    int32_t GetCode() const { return mCode; }
    int32_t GetButton() const { return mButton; }
    int32_t GetModifiers() const { return mModifiers; }
    int32_t GetGroup() const;
    bool IsUserDefinable() const { return mUserDefinable != 0; }
    bool IsEnabled() const { return mEnabled != 0; }
    // (modifier word << 16) | key code.
    int32_t GetValue() const;

    void SetId(STag id) { mId = id; }
    void SetName(const char* name) { mName = name; }
    void SetCell(int32_t* cell) { mCell = cell; }
    void SetCode(int32_t code) { mCode = code; }
    void SetButton(int32_t button) { mButton = button; }
    void SetModifiers(int32_t modifiers) { mModifiers = modifiers; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    // Writes the key's value into its cell (nothing without one).
    void WriteCell() const;

private:
    STag mId;
    VRKStr mName;
    int32_t* mCell = nullptr;
    int32_t mCode = 0;
    int32_t mButton = -1;
    int32_t mModifiers = 0;
    int32_t mUserDefinable = 0;
    int32_t mEnabled = 1;
};

class CKeySequence : public CKey {
public:
    static constexpr int kMaxCodes = 10;

    CKeySequence();
    STag GetType() const override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The key code becomes the first code of the sequence.
    int EndRead() override;

    // The number of leading values equal to the sequence's codes, compared on
    // their low 20 bits (key code and modifier keys).
    int MatchLength(int count, const int32_t* values) const;
    // count is the sequence's count and every value matches.
    bool Matches(int count, const int32_t* values) const;
    // Keeps at most kMaxCodes values.
    void SetSequence(int count, const int32_t* values);

    int GetCount() const { return mCount; }
    const int32_t* GetCodes() const { return mCodes; }

private:
    int32_t mCount = 0;
    int32_t mCodes[kMaxCodes] = {};
};

// The owning list of keys (a key set's keys) and the reference list kind.
class CKeyList : public DSTypedList<CKey> {
public:
    explicit CKeyList(bool referenceList = false) : DSTypedList<CKey>(referenceList) { }
};
using CKeyIter = DSTypedIterator<CKey>;
