#pragma once
// CSceneryFile: one scenery area described by a SCENERY\*.SCF file: a load
// rectangle and the archives that are mounted while the viewer is inside it.
// The scenery manager owns the areas and mounts and unmounts them as the
// viewer moves.
//
// Items of a description file (a 'none' stream in text form): 'name' (the
// descriptive name), 'file' (one archive, relative to the description file's
// folder; repeatable, kept in order), and the rectangles' corners 'ldll',
// 'ldur' (load) and 'call', 'caur' (cache), each given as two lines, the
// latitude text and the longitude text (SPosition::ParseLatitude and
// ParseLongitude). An area writes no items.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"

class CKegManager;

class CSceneryFile : public CStreamableObject {
public:
    // The folder is the path up to and including its last backslash; the
    // archives are mounted through the manager (none: nothing is mounted).
    CSceneryFile(CKegManager* archiveManager, const char* path);
    ~CSceneryFile() override;
    CSceneryFile(const CSceneryFile&) = delete;
    CSceneryFile& operator=(const CSceneryFile&) = delete;

    int ReadTag(STag tag, CStream& stream) override;

    virtual bool IsMounted() const;
    // Mounts every archive in order, once.
    virtual void Mount();
    virtual void Unmount();
    // Inside the rectangle, both edges included; the longitude range may
    // cross longitude 0 (its south-west longitude is then above its
    // north-east one).
    virtual bool IsInLoadArea(const SPosition& position) const;
    virtual bool IsInCacheArea(const SPosition& position) const;

    const VRKStr& GetName() const { return mName; }
    const VRKStr& GetFolder() const { return mFolder; }
    const StringList& GetFiles() const { return mFiles; }
    const SPosition& GetLoadLowerLeft() const { return mLoadLowerLeft; }
    const SPosition& GetLoadUpperRight() const { return mLoadUpperRight; }
    void SetLoadArea(const SPosition& lowerLeft, const SPosition& upperRight)
    {
        mLoadLowerLeft = lowerLeft;
        mLoadUpperRight = upperRight;
    }

private:
    static constexpr uint8_t kMounted = 0x1;

    VRKStr mName;
    VRKStr mFolder;
    CKegManager* mArchiveManager = nullptr;
    SPosition mLoadLowerLeft;
    SPosition mLoadUpperRight;
    SPosition mCacheLowerLeft;
    SPosition mCacheUpperRight;
    StringList mFiles;
    uint8_t mFlags = 0;
};

// The areas a scenery manager owns, in the order they were added.
class CSceneryFileList : public DSTypedList<CSceneryFile> {
public:
    CSceneryFileList() : DSTypedList<CSceneryFile>(true) { }
};
using CSceneryFileIter = DSTypedIterator<CSceneryFile>;
