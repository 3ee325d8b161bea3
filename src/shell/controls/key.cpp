/*
 * Keeps the data of a key binding, carries it to and from tagged streams, and publishes its value
 * in the function's binding cell. Reading goes tag by tag through ReadTag, then EndRead looks up
 * the cell by ID and writes the combination there. A sequence adds its list of codes to the same
 * path and sets its own key code from the first of them before the cell is written. The matching
 * methods compare pressed values with that list.
 */
#include "shell/controls/key.h"

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "shell/controls/default_key_table.h"

namespace {

// Scan codes the old-format conversion of "Quit" looks for and gives.
constexpr int32_t kScanQ = 16;
constexpr int32_t kScanF4 = 62;

void checkKeyCode(int32_t code, STag id, const char* operation)
{
    // Shared by single keys and sequences, so that an index outside the key-state range is refused
    // while the file is read.
    if (code < 0 || code > kMaxKeyCode) {
        VRK_RAISE_F(gMsgInternalError, "%s - Key code %d of key '%s' is outside 0 to %d", operation,
            static_cast<int>(code), id.getText(), static_cast<int>(kMaxKeyCode));
    }
}

} // namespace

CKey::CKey() = default;

CKey::CKey(STag id, const char* name, int32_t* cell, int32_t code, int32_t modifiers, int32_t userDefinable,
    int32_t button)
    : mId(id)
    , mName(name)
    , mCell(cell)
    , mCode(code)
    , mButton(button)
    , mModifiers(modifiers)
    , mUserDefinable(userDefinable)
{
    WriteCell();
}

CKey::~CKey() = default;

// The copy points at the same cell as the source but does not write it; the cell changes at the
// next WriteCell of either key.
void CKey::Assign(const CKey& other)
{
    mId = other.mId;
    mName = other.mName;
    mCell = other.mCell;
    mCode = other.mCode;
    mButton = other.mButton;
    mModifiers = other.mModifiers;
    mUserDefinable = other.mUserDefinable;
    mEnabled = other.mEnabled;
}

STag CKey::GetType() const
{
    return 'kkey';
}

bool CKey::HasCell() const
{
    return mCell != nullptr;
}

int32_t CKey::GetGroup() const
{
    // The bits stay in place, so the result compares directly with the group constants: modifier
    // word 0x32 gives 0x30.
    return mModifiers & kInputGroupBits;
}

int32_t CKey::GetValue() const
{
    // For example, code 62 with modifier word 0x12 gives 0x0012003E.
    return makeBindingValue(mCode, mModifiers);
}

void CKey::WriteCell() const
{
    // The setters leave the cell alone, so a rebinding reaches the cell's readers only once this
    // is called.
    if (mCell) *mCell = GetValue();
}

int CKey::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'kyid':
        stream.ReadTagValue(mId);
        return kTagHandled;
    case 'name':
        stream.ReadString(mName);
        return kTagHandled;
    case 'code':
        stream.ReadInt(mCode);
        checkKeyCode(mCode, mId, "CKey::ReadTag");
        return kTagHandled;
    case 'modi':
        // The conversions below look at the ID and the code, so 'kyid' and 'code' must come
        // earlier in the stream, as WriteTags puts them.
        stream.ReadInt(mModifiers);
        // Older files used Meta where the program now uses Control.
        if ((mModifiers & kModMeta) && !(mModifiers & kModControl)) {
            // Swaps the one bit and keeps the input group: 0x18 becomes 0x11. A word that already
            // has Control is left alone.
            mModifiers = (mModifiers & ~kModMeta) | kModControl;
        }
        // And bound "Quit" to Control+Q, which is now Alt+F4.
        if (mId == 'quit' && mCode == kScanQ && (mModifiers & kModifierBits) == kModControl) {
            mCode = kScanF4;
            mModifiers = kModAlt;
            // Holds because 'name' was read earlier; a later 'name' tag would replace it.
            mName = "Exit";
        }
        return kTagHandled;
    case 'btni':
        stream.ReadInt(mButton);
        return kTagHandled;
    case 'user':
        stream.ReadInt(mUserDefinable);
        return kTagHandled;
    case 'enab':
        stream.ReadInt(mEnabled);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CKey::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('kyid', "---- key ID ----");
    stream.WriteTagValue(mId);
    stream.WriteTag('name', "---- key name ----");
    stream.WriteString(mName);
    stream.WriteTag('code', "---- key code ----");
    stream.WriteInt(mCode);
    stream.WriteTag('modi', "---- modifier ----");
    stream.WriteInt(mModifiers);
    stream.WriteTag('btni', "---- button index ----");
    stream.WriteInt(mButton);
    stream.WriteTag('user', "---- user definable ----");
    stream.WriteInt(mUserDefinable);
    stream.WriteTag('enab', "---- enabled ----");
    stream.WriteInt(mEnabled);
}

int CKey::EndRead()
{
    // The cell pointer is not stored in the stream. An ID outside the built-in table gives null,
    // and WriteCell then does nothing.
    mCell = bindingCell(mId);
    WriteCell();
    return CStreamableObject::EndRead();
}

CKeySequence::CKeySequence() = default;

STag CKeySequence::GetType() const
{
    return 'kseq';
}

int CKeySequence::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'cseq') return CKey::ReadTag(tag, stream);
    int32_t count = 0;
    stream.ReadInt(count);
    // The codes follow the count; a count the record cannot hold means the
    // file is not one this program wrote.
    if (count < 0 || count > kMaxCodes) {
        VRK_RAISE_F(gMsgInternalError, "CKeySequence::ReadTag - Key sequence '%s' of %d codes (at most %d)",
            GetId().getText(), static_cast<int>(count), kMaxCodes);
    }
    // Collected locally first, so a refused code leaves the sequence the key already had
    // unchanged.
    int32_t codes[kMaxCodes] = {};
    for (int i = 0; i < count; ++i) {
        stream.ReadInt(codes[i]);
        // Each entry is a full key value; the mask takes off the modifier word so that only the
        // key code is checked.
        checkKeyCode(codes[i] & 0xFFFF, GetId(), "CKeySequence::ReadTag");
    }
    SetSequence(count, codes);
    return kTagHandled;
}

void CKeySequence::WriteTags(CStream& stream)
{
    CKey::WriteTags(stream);
    stream.WriteTag('cseq', "---- key code sequence ----");
    stream.WriteInt(mCount);
    for (int i = 0; i < mCount; ++i) stream.WriteInt(mCodes[i]);
}

int CKeySequence::EndRead()
{
    // The key code part only: the modifier keys of a sequence's values stay in
    // the codes, and a code with them would not read back.
    if (mCount > 0) SetCode(mCodes[0] & 0xFFFF);
    // Has to follow SetCode, because it writes the cell from the key code.
    return CKey::EndRead();
}

// Stops at the first difference. When two values are given and both match a three-code sequence,
// the result is 2, equal to count, which shows the input is so far a correct beginning.
int CKeySequence::MatchLength(int count, const int32_t* values) const
{
    // Covers the 16 code bits and four modifier keys but not the input group above them:
    // 0x0012003E and 0x0022003E both compare as 0x2003E.
    constexpr int32_t kCompared = 0xFFFFF;
    int matched = 0;
    while (matched < count && matched < mCount && (values[matched] & kCompared) == (mCodes[matched] & kCompared)) {
        ++matched;
    }
    return matched;
}

bool CKeySequence::Matches(int count, const int32_t* values) const
{
    // The counts must agree as well, so a correct beginning is not a match; an empty sequence
    // matches a count of 0.
    return count == mCount && MatchLength(count, values) == count;
}

void CKeySequence::SetSequence(int count, const int32_t* values)
{
    if (count < 0) count = 0;
    // Of twelve values the first ten are kept, which keeps the copy below inside mCodes.
    if (count > kMaxCodes) count = kMaxCodes;
    mCount = count;
    for (int i = 0; i < count; ++i) mCodes[i] = values[i];
}
