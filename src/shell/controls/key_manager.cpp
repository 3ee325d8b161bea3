/*
 * Keeps key sets in memory and in step with the key file, and tests bindings against gKeyState.
 * Load reads the file through ReadObject: BeginRead empties the sets, ReadTag fills them, and
 * EndRead merges in built-in functions. When the file cannot be used, control passes to
 * ResetToDefaults, which calls Load again under the mResetting flag. A packed value holds the key
 * code in its low 16 bits and the modifier bits above them. Only gKeyManager detaches and attaches
 * the program's bindings, so another instance can load or build sets without touching them.
 */
#include "shell/controls/key_manager.h"

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/objects/event_message.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/key_name.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/ui/ui_alert.h"

CKeyManager gKeyManager;

namespace {

// The tag of the key file's stream.
constexpr uint32_t kKeyStreamTag = 'keys';

// The range test comes first, so a code such as 300 counts as up and is not read past the 256
// entries.
bool keyStateDown(int32_t code)
{
    return code >= 0 && code < kKeyStateCount && gKeyState[code] != 0;
}

bool writeWholeFile(const char* name, const std::string& bytes)
{
    return platform::replaceFileContents(platform::resolvePath(name), bytes);
}

} // namespace

// A null key gives 0, the code that stands for no key.
int32_t bindingKeyCode(const CKey* key)
{
    return key ? key->GetCode() : 0;
}

CKeyManager::CKeyManager()
    : mFileName(kKeyFileName)
{
    setBindingKeyCodeHook(bindingKeyCode);
}

CKeyManager::~CKeyManager()
{
    // Runs in the destructor body, while mButtonKeys still exists, because each set's destructor
    // calls RemoveButtonKey on this manager.
    DeleteSets();
}

void CKeyManager::DeleteSets()
{
    // The bindings made with the program's keys let go of them first; they
    // take the new sets' keys once those are complete.
    if (this == &gKeyManager) detachBindingsFromKeySets();
    // The sets take their keys out of the button list as they go.
    mSets.deleteElements();
    mButtonKeys.removeAll();
}

// Inside a reset a failure only sets mLoadFailed. Without that, Load and ResetToDefaults would
// call each other without end when the default file cannot be read.
void CKeyManager::Load(const char* fileName)
{
    if (fileName) mFileName = fileName;
    BeforeLoad();
    // A copy, because a reset further down loads kKeyFileName and overwrites mFileName.
    const VRKStr name = mFileName;
    CKegFileStream stream("", name.getText(), "rt", kKeyStreamTag, true, kTextStream);
    if (!stream.IsOpen()) {
        if (mResetting) {
            mLoadFailed = true;
        } else {
            ResetToDefaults();
        }
        return;
    }
    bool failed = false;
    try {
        ReadObject(stream, true);
    } catch (const VRK_BasicException& exception) {
        std::fprintf(stderr, "%s: %s\n", name.getText(), exception.getMessage());
        failed = true;
    } catch (...) {
        std::fprintf(stderr, "%s: unreadable key file\n", name.getText());
        failed = true;
    }
    if (failed) {
        // Closed before the reset, which may write over this same file.
        stream.Close();
        if (mResetting) {
            mLoadFailed = true;
        } else {
            showAlert(lookupMessage(kCorruptKeyFileAlert));
            ResetToDefaults();
        }
    }
    // Puts back the name this load was asked for, which a reset after a failed read has replaced
    // with kKeyFileName.
    mFileName = name;
}

void CKeyManager::BeforeLoad() { }

void CKeyManager::Save(const char* fileName)
{
    if (fileName) mFileName = fileName;
    // Written whole into a temporary file first (with the CR LF line ends of
    // a text file), then put in place at once.
    std::FILE* scratch = std::tmpfile();
    // Without a scratch file the existing key file stays as it was, though mFileName already holds
    // the new name.
    if (!scratch) return;
    {
        // The inner scope ends the stream before the bytes are read back; scratch itself stays
        // open until the fclose below.
        CFileStream stream(scratch, kKeyStreamTag, true, kTextStream);
        WriteObject(stream);
    }
    std::string bytes;
    // C requires a flush or a reposition between writing and reading the same FILE; the rewind
    // also starts the reading at the first byte.
    std::fflush(scratch);
    std::rewind(scratch);
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, scratch)) > 0) bytes.append(buffer, count);
    std::fclose(scratch);
    writeWholeFile(mFileName.getText(), bytes);
}

void CKeyManager::BuildDefaults()
{
    DeleteSets();
    for (const SDefaultKeySet& record : gDefaultKeySets) {
        if (!record.name || !record.name[0]) continue;
        auto set = std::make_unique<CKeySet>(this, record.id, record.name, record.userCanModify ? 1 : 0);
        // The index i is shared by gDefaultKeys and gBindingCells, so both tables must keep the
        // same order. A record with first 10 and count 3 takes entries 10, 11 and 12 of each.
        for (int i = record.first; i < record.first + record.count; ++i) {
            const SDefaultKey& entry = gDefaultKeys[i];
            set->AddKey(new CKey(entry.id, entry.name, &gBindingCells[i], entry.code, entry.group | entry.modifiers,
                entry.userDefinable ? 1 : 0));
        }
        AddSet(set.release());
    }
    // Attached only after the last set is in, since the bindings look for their keys in the
    // finished sets.
    if (this == &gKeyManager) attachBindingsToKeySets();
}

void CKeyManager::ResetToDefaults()
{
    BeforeLoad();
    // The old flag is restored at the end, so a reset started within another one does not end the
    // outer one's protection.
    const bool wasResetting = mResetting;
    mResetting = true;
    mLoadFailed = false;
    std::string prepared;
    // An empty prepared file counts as missing, and the built-in table is used instead.
    if (kegReadWholeFile("", kPreparedKeyFileName, prepared) && !prepared.empty()) {
        writeWholeFile(kKeyFileName, prepared);
        Load(kKeyFileName);
    } else {
        BuildDefaults();
        Save(kKeyFileName);
        // Reads back what was just saved, so a file that could not be written shows up as
        // mLoadFailed.
        Load(kKeyFileName);
    }
    // A key file that cannot be written or read back still leaves the
    // program with its built-in keys.
    if (mLoadFailed) BuildDefaults();
    mLoadFailed = false;
    mResetting = wasResetting;
}

int CKeyManager::GetSetCount() const
{
    return mSets.count();
}

CKeySet* CKeyManager::GetSet(int index) const
{
    if (index < 0 || index >= GetSetCount()) return nullptr;
    // The list counts from 1: index 0 is element 1. The range test above also keeps negative
    // numbers away from the unsigned cast.
    return mSets.at(static_cast<uint16_t>(index + 1));
}

CKeySet* CKeyManager::FindSetByName(const char* name) const
{
    CKeySetIter walk(mSets);
    while (!walk.isDone()) {
        CKeySet* set = walk.next();
        if (set->GetName() == name) return set;
    }
    return nullptr;
}

CKeySet* CKeyManager::FindSetById(STag id) const
{
    CKeySetIter walk(mSets);
    while (!walk.isDone()) {
        CKeySet* set = walk.next();
        if (set->GetId() == id) return set;
    }
    return nullptr;
}

// Cells are compared by address, not by the value they hold, and the first set with a match wins.
CKey* CKeyManager::FindKeyByCell(const int32_t* cell) const
{
    CKeySetIter walk(mSets);
    while (!walk.isDone()) {
        if (CKey* key = walk.next()->FindKeyByCell(cell)) return key;
    }
    return nullptr;
}

CKey* CKeyManager::FindKeyById(STag id) const
{
    CKeySetIter walk(mSets);
    while (!walk.isDone()) {
        if (CKey* key = walk.next()->FindKeyById(id)) return key;
    }
    return nullptr;
}

CKeySequence* CKeyManager::FindSequenceByCell(const int32_t* cell) const
{
    CKey* key = FindKeyByCell(cell);
    // The type tag is what makes the downcast below valid; an ordinary key gives null.
    if (!key || key->GetType() != 'kseq') return nullptr;
    return static_cast<CKeySequence*>(key);
}

void CKeyManager::AddButtonKey(CKey* key)
{
    // A find result of 0 means the key is not in the list yet, so adding a key twice leaves one
    // entry.
    if (key && key->GetButton() >= 0 && mButtonKeys.find(key) == 0) mButtonKeys.add(key);
}

void CKeyManager::RemoveButtonKey(CKey* key)
{
    mButtonKeys.remove(key);
}

CKey* CKeyManager::FindButtonKeyByValue(int32_t value) const
{
    CKeyIter walk(mButtonKeys);
    while (!walk.isDone()) {
        CKey* key = walk.next();
        // A key may have no cell, so the pointer is tested before the value behind it is read.
        if (key->GetCell() && *key->GetCell() == value) return key;
    }
    return nullptr;
}

bool CKeyManager::IsFunctionDown(STag id) const
{
    const CKey* key = FindKeyById(id);
    return key && IsValueDown(key->GetValue());
}

// Value 0x0004001E is code 30 with modifiers 4 (Shift). It is down when entry 30 is set and
// GetModifierState gives exactly 4; with Control held as well the state is 5 and the answer is
// false.
bool CKeyManager::IsValueDown(int32_t value) const
{
    // A code beyond the key-state table (an add-on's value) is never down.
    return keyStateDown(value & 0xFFFF) && GetModifierState() == ((value >> 16) & kModifierBits);
}

bool CKeyManager::IsShiftDown() const
{
    return keyStateDown(kScanLeftShift) || keyStateDown(kScanRightShift);
}

bool CKeyManager::IsControlDown() const
{
    return keyStateDown(kScanControl);
}

bool CKeyManager::IsAltDown() const
{
    return keyStateDown(kScanAlt);
}

void CKeyManager::ClearFunction(STag id)
{
    if (const CKey* key = FindKeyById(id)) ClearValue(key->GetValue());
}

// Clears only the entry of the key code and leaves the modifier keys' entries alone. The mask
// rules out negative codes, so the upper bound is the only test needed.
void CKeyManager::ClearValue(int32_t value)
{
    const int32_t code = value & 0xFFFF;
    if (code < kKeyStateCount) gKeyState[code] = 0;
}

// Both Shift keys give the same bit, so Control with either or both of them yields 1 + 4 = 5.
int32_t CKeyManager::GetModifierState() const
{
    int32_t state = 0;
    if (IsControlDown()) state |= kModControl;
    if (IsAltDown()) state |= kModAlt;
    if (IsShiftDown()) state |= kModShift;
    if (keyStateDown(kScanMeta)) state |= kModMeta;
    return state;
}

// Asks bindingCell and does not search the sets, unlike FindKeyById.
int32_t* CKeyManager::FindCellById(STag id) const
{
    return bindingCell(id);
}

void CKeyManager::SetKeyValues(CKey& key, int32_t code, int32_t modifierBits, int32_t button)
{
    key.SetCode(code);
    // Replaces the modifier bits and keeps the rest, which hold the group: modifiers 0x21 with
    // modifierBits 4 become 0x24.
    key.SetModifiers((key.GetModifiers() & ~kModifierBits) | (modifierBits & kModifierBits));
    // Must follow both setters, so that the cell receives the new code and modifiers.
    key.WriteCell();
    key.SetButton(button);
}

// Does not stop at the first match, because the same ID may occur in several sets.
void CKeyManager::Rebind(STag id, int32_t code, int32_t modifierBits, int32_t button)
{
    CKeySetIter walk(mSets);
    while (!walk.isDone()) {
        CKey* key = walk.next()->FindKeyById(id);
        if (!key) continue;
        // Taken out first, because the key may lose its button. It rejoins after SetKeyValues,
        // since AddButtonKey looks at the key's new button index.
        RemoveButtonKey(key);
        SetKeyValues(*key, code, modifierBits, button);
        if (button >= 0) AddButtonKey(key);
    }
}

// For 0x0005001E the modifiers are 5, so the Control and Shift prefixes come before the name of
// scan code 30. Modifiers without a key code give an empty text.
VRKStr CKeyManager::FormatKeyName(int32_t value) const
{
    VRKStr text;
    const int32_t code = value & 0xFFFF;
    if (code == 0) return text;
    const int32_t modifiers = (value >> 16) & kModifierBits;
    if (modifiers & kModMeta) text.append(lookupMessage("Meta-"));
    if (modifiers & kModAlt) text.append(lookupMessage("Alt-"));
    if (modifiers & kModControl) text.append(lookupMessage("Control-"));
    if (modifiers & kModShift) text.append(lookupMessage("Shift-"));
    // The scan code is the low byte; bit 8 marks an extended key.
    const std::string name = platform::keyNameText(code & 0xFF, (code & 0x100) != 0);
    text.append(name.substr(0, 255).c_str());
    return text;
}

// Functions already present in some set keep the user's assignment.
void CKeyManager::MergeDefaults()
{
    for (const SDefaultKeySet& record : gDefaultKeySets) {
        if (!record.name || !record.name[0] || record.count <= 0) continue;
        for (int i = record.first; i < record.first + record.count; ++i) {
            const SDefaultKey& entry = gDefaultKeys[i];
            if (FindKeyById(entry.id)) continue;
            CKeySet* set = FindSetById(record.id);
            // A set that was not loaded is not created here, so its functions are not added.
            if (!set) continue;
            const int32_t modifiers = entry.group | entry.modifiers;
            // The user's own choice wins: when the default combination is taken, a definable
            // function is added with code 0 and only its group. A fixed function gets its default
            // code regardless. Keys added earlier in this loop count as taken too.
            if (entry.userDefinable && IsAssigned(entry.code, modifiers)) {
                set->AddKey(new CKey(entry.id, entry.name, &gBindingCells[i], 0, entry.group, 1));
            } else {
                set->AddKey(new CKey(entry.id, entry.name, &gBindingCells[i], entry.code, modifiers,
                    entry.userDefinable ? 1 : 0));
            }
        }
    }
}

bool CKeyManager::IsAssigned(int32_t code, int32_t modifiers) const
{
    CKeySetIter sets(mSets);
    while (!sets.isDone()) {
        CKeyIter keys(sets.next()->GetKeys());
        while (!keys.isDone()) {
            const CKey* key = keys.next();
            // The modifiers include the group bits, so the same key combination in another group
            // is no conflict.
            if (key->GetCode() == code && key->GetModifiers() == modifiers) return true;
        }
    }
    return false;
}

void CKeyManager::AddSet(CKeySet* set)
{
    if (set) mSets.add(set);
}

void CKeyManager::BeginRead()
{
    DeleteSets();
}

int CKeyManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vers': {
        int32_t ignored = 0;
        // The number is not used, but it must be read to bring the stream to the next tag.
        stream.ReadInt(ignored);
        return kTagHandled;
    }
    case 'comm':
        stream.ReadString(mComments);
        return kTagHandled;
    case 'kset': {
        STag id;
        // The set's ID stands between the tag and the object, in the order WriteTags puts them.
        stream.ReadTagValue(id);
        if (CKeySet* set = FindSetById(id)) {
            set->ReadObject(stream, true);
        } else {
            // The set joins the list only after it has been read whole; if reading raises, the
            // pointer frees it and its keys.
            auto added = std::make_unique<CKeySet>(this, id);
            added->ReadObject(stream, true);
            AddSet(added.release());
        }
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CKeyManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('vers', "---- configuration version ----");
    stream.WriteInt(mVersion);
    if (mComments.getLength() > 0) {
        stream.WriteTag('comm', "---- configuration comments ----");
        stream.WriteString(mComments);
    }
    CKeySetIter walk(mSets);
    while (!walk.isDone()) {
        CKeySet* set = walk.next();
        stream.WriteTag('kset', "---- key set ----");
        stream.WriteTagValue(set->GetId());
        set->WriteObject(stream);
    }
}

int CKeyManager::EndRead()
{
    // Merging comes before attaching, so that bindings can also find the keys just added.
    MergeDefaults();
    if (this == &gKeyManager) attachBindingsToKeySets();
    return CStreamableObject::EndRead();
}
