#pragma once
// CKeySet: a named group of key bindings ("Global Keys", "Camera Keys") held
// by the key manager. A set owns its keys; keys that have a joystick button
// are also in the manager's list of button keys, which the set keeps in step.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "shell/controls/key.h"

class CKeyManager;

class CKeySet : public CStreamableObject {
public:
    // A set of the manager (whose button list it keeps in step; may be null).
    CKeySet(CKeyManager* manager, STag id, const char* name = "", int32_t userCanModify = 1);
    // Takes its keys out of the manager's button list, then deletes them.
    ~CKeySet() override;
    CKeySet(const CKeySet&) = delete;
    CKeySet& operator=(const CKeySet&) = delete;

    int GetKeyCount() const;
    // Index 0 .. count - 1; null outside.
    CKey* GetKey(int index) const;
    CKey* FindKeyById(STag id) const;
    CKey* FindKeyByCell(const int32_t* cell) const;
    CKey* FindKeyByName(const char* name) const;
    // A key of the same ID takes over the new key's values and the new key is
    // deleted; otherwise the key is appended. The resulting key joins the
    // manager's button list when it has a button. Takes ownership.
    CKey* AddKey(CKey* key);
    bool HasKey(STag id) const { return FindKeyById(id) != nullptr; }

    const VRKStr& GetName() const { return mName; }
    STag GetId() const { return mId; }
    bool IsUserModifiable() const { return mUserCanModify != 0; }
    bool IsEnabled() const { return mEnabled != 0; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    const CKeyList& GetKeys() const { return mKeys; }

    // Items "name", "user", "enab" and one "kkey" or "kseq" object per key.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

private:
    CKeyManager* mManager;
    VRKStr mName;
    STag mId;
    int32_t mUserCanModify = 1;
    int32_t mEnabled = 1;
    CKeyList mKeys;
};

class CKeySetList : public DSTypedList<CKeySet> {
public:
    CKeySetList() : DSTypedList<CKeySet>(false) { }
};
using CKeySetIter = DSTypedIterator<CKeySet>;
