#pragma once
// CKeyManager: the program's key bindings. It holds the key sets, reads and
// writes them as the key file "system\default.key" (a text tagged stream),
// builds them from the built-in key table when there is no usable file,
// merges functions missing from an older file, and answers whether the key
// of a binding is down in the application's key-state table.
#include <cstdint>

#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "shell/controls/key.h"
#include "shell/controls/key_set.h"

inline constexpr char kKeyFileName[] = "system\\default.key";
// The prepared key file that ships with the program.
inline constexpr char kPreparedKeyFileName[] = "UI\\default.win";
inline constexpr char kCorruptKeyFileAlert[] =
    "Key configuration file is corrupt.  Resetting file (custom assignments will be lost).";

class CKeyManager : public CStreamableObject {
public:
    static constexpr int32_t kConfigurationVersion = 275;

    CKeyManager();
    ~CKeyManager() override;
    CKeyManager(const CKeyManager&) = delete;
    CKeyManager& operator=(const CKeyManager&) = delete;

    // Reads the key file (the stored name, or fileName, which is stored).
    // A file that does not open, or whose reading fails, is replaced by the
    // defaults (the latter after the corrupt-file alert).
    virtual void Load(const char* fileName);
    // Called at the start of Load and ResetToDefaults; empty.
    virtual void BeforeLoad();
    // Writes the key file (the stored name, or fileName, which is stored);
    // nothing is written when it cannot be.
    virtual void Save(const char* fileName);
    // Replaces the sets by those of the built-in table.
    virtual void BuildDefaults();
    // Copies the prepared key file over the key file, or writes the built-in
    // defaults there, and loads it.
    virtual void ResetToDefaults();

    virtual int GetSetCount() const;
    // Index 0 .. count - 1; null outside.
    virtual CKeySet* GetSet(int index) const;
    virtual CKeySet* FindSetByName(const char* name) const;
    virtual CKeySet* FindSetById(STag id) const;
    virtual CKey* FindKeyByCell(const int32_t* cell) const;
    virtual CKey* FindKeyById(STag id) const;
    // The key of the cell when it is a key sequence, else null.
    virtual CKeySequence* FindSequenceByCell(const int32_t* cell) const;
    // Only a key with a button index of 0 or more joins the list.
    virtual void AddButtonKey(CKey* key);
    virtual void RemoveButtonKey(CKey* key);
    // The button key whose cell holds the value.
    virtual CKey* FindButtonKeyByValue(int32_t value) const;

    virtual bool IsFunctionDown(STag id) const;
    // The key of the value's code is down and the modifier keys down are
    // exactly the value's (bits 16 to 19).
    virtual bool IsValueDown(int32_t value) const;
    virtual bool IsShiftDown() const;
    virtual bool IsControlDown() const;
    virtual bool IsAltDown() const;
    virtual void ClearFunction(STag id);
    virtual void ClearValue(int32_t value);
    // Control 1, Alt 2, Shift 4, Meta 8 for the modifier keys down.
    virtual int32_t GetModifierState() const;
    virtual int32_t* FindCellById(STag id) const;
    // Sets code and modifier keys (the group stays), writes the cell, sets
    // the button.
    virtual void SetKeyValues(CKey& key, int32_t code, int32_t modifierBits, int32_t button);
    // SetKeyValues on the key of the ID in every set, keeping the button list.
    virtual void Rebind(STag id, int32_t code, int32_t modifierBits, int32_t button);
    virtual const VRKStr& GetFileName() const { return mFileName; }
    // "Meta-", "Alt-", "Control-", "Shift-" as set, then the key's name;
    // empty for key code 0.
    virtual VRKStr FormatKeyName(int32_t value) const;
    // Adds every function of the built-in table that no set has.
    virtual void MergeDefaults();
    virtual bool IsAssigned(int32_t code, int32_t modifiers) const;
    virtual bool HasKey(STag id) const { return FindKeyById(id) != nullptr; }

    // Appends a set (owned).
    void AddSet(CKeySet* set);
    const CKeyList& GetButtonKeys() const { return mButtonKeys; }
    const VRKStr& GetComments() const { return mComments; }
    void SetComments(const char* comments) { mComments = comments; }

    // Reading starts from no sets: a set named twice in one file is read
    // into the same set.
    void BeginRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Runs MergeDefaults.
    int EndRead() override;

private:
    void DeleteSets();

    int32_t mVersion = kConfigurationVersion;
    CKeySetList mSets;
    CKeyList mButtonKeys{true};
    VRKStr mFileName;
    VRKStr mComments;
    // A reset is running: a failed load inside it does not start another.
    bool mResetting = false;
    // The last Load inside a reset did not read the file.
    bool mLoadFailed = false;
};

// The program's key manager.
extern CKeyManager gKeyManager;

// The key code of a binding's key for the default key handler (installed
// into the event handlers when the key manager is built).
int32_t bindingKeyCode(const CKey* key);
