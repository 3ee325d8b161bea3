/*
 * Stores the keys of one set, finds them by ID, cell or name, and reads and writes them as tagged
 * items. Keys from the built-in table and from a file both enter through AddKey, which keeps IDs
 * unique within the set and updates the manager's button list. The destructor undoes the button
 * list entries.
 */
#include "shell/controls/key_set.h"

#include <memory>

#include "foundation/streams/tagged_stream.h"
#include "shell/controls/key_manager.h"

CKeySet::CKeySet(CKeyManager* manager, STag id, const char* name, int32_t userCanModify)
    : mManager(manager)
    , mName(name)
    , mId(id)
    , mUserCanModify(userCanModify)
{
}

CKeySet::~CKeySet()
{
    if (mManager) {
        // The manager's list holds plain pointers to these keys, so they must leave it before
        // mKeys goes.
        CKeyIter walk(mKeys);
        while (!walk.isDone()) mManager->RemoveButtonKey(walk.next());
    }
}

int CKeySet::GetKeyCount() const
{
    return mKeys.count();
}

CKey* CKeySet::GetKey(int index) const
{
    if (index < 0 || index >= GetKeyCount()) return nullptr;
    return mKeys.at(static_cast<uint16_t>(index + 1));
}

CKey* CKeySet::FindKeyById(STag id) const
{
    CKeyIter walk(mKeys);
    while (!walk.isDone()) {
        CKey* key = walk.next();
        if (key->GetId() == id) return key;
    }
    return nullptr;
}

CKey* CKeySet::FindKeyByCell(const int32_t* cell) const
{
    CKeyIter walk(mKeys);
    while (!walk.isDone()) {
        CKey* key = walk.next();
        if (key->GetCell() == cell) return key;
    }
    return nullptr;
}

CKey* CKeySet::FindKeyByName(const char* name) const
{
    CKeyIter walk(mKeys);
    while (!walk.isDone()) {
        CKey* key = walk.next();
        if (key->GetName() == name) return key;
    }
    return nullptr;
}

CKey* CKeySet::AddKey(CKey* key)
{
    if (!key) return nullptr;
    if (CKey* existing = FindKeyById(key->GetId())) {
        // Removed before Assign, which may change the button; AddButtonKey below lists the key
        // again only if it still has one.
        if (mManager) mManager->RemoveButtonKey(existing);
        // The existing object is kept and only its values change, so pointers to it stay valid,
        // while the argument is deleted. Callers must go on with the returned key.
        existing->Assign(*key);
        delete key;
        key = existing;
    } else {
        mKeys.add(key);
    }
    if (mManager) mManager->AddButtonKey(key);
    return key;
}

int CKeySet::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name':
        stream.ReadString(mName);
        return kTagHandled;
    case 'user':
        stream.ReadInt(mUserCanModify);
        return kTagHandled;
    case 'enab':
        stream.ReadInt(mEnabled);
        return kTagHandled;
    case 'kkey': {
        // Owned here until AddKey takes it, so a key that is dropped, or whose reading raises, is
        // freed.
        auto key = std::make_unique<CKey>();
        key->ReadObject(stream, true);
        // Only functions of the built-in table are kept.
        if (key->HasCell()) AddKey(key.release());
        return kTagHandled;
    }
    // Sequences are kept without the cell test that ordinary keys must pass.
    case 'kseq': {
        auto key = std::make_unique<CKeySequence>();
        key->ReadObject(stream, true);
        AddKey(key.release());
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CKeySet::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('name', "---- key set name ----");
    stream.WriteString(mName);
    stream.WriteTag('user', "---- user can modify ----");
    stream.WriteInt(mUserCanModify);
    stream.WriteTag('enab', "---- enabled ----");
    stream.WriteInt(mEnabled);
    CKeyIter walk(mKeys);
    while (!walk.isDone()) {
        CKey* key = walk.next();
        // The key's own type is the tag, and on reading it decides whether a CKey or a
        // CKeySequence is created.
        stream.WriteTag(key->GetType(), "---- key definition ----");
        key->WriteObject(stream);
    }
}
