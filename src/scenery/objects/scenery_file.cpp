/*
 * Reads the description of one scenery area and switches its archives on and off. ReadTag fills in
 * the name, the archive list and the four corners; Mount and Unmount then walk the archive list,
 * joining each name to the description file's folder. The mounted flag makes both calls harmless
 * to repeat, so the owner can call one of them at every position update.
 */
#include "scenery/objects/scenery_file.h"

#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"

namespace {

// A corner item: the latitude text line, then the longitude text line.
void readCorner(CStream& stream, SPosition& corner)
{
    // The order of the two reads is the file format: latitude line first, then longitude.
    VRKStr latitude;
    VRKStr longitude;
    stream.ReadString(latitude);
    stream.ReadString(longitude);
    corner = SPosition(SPosition::ParseLatitude(latitude.getText()), SPosition::ParseLongitude(longitude.getText()),
        0.0);
}

} // namespace

CSceneryFile::CSceneryFile(CKegManager* archiveManager, const char* path) : mArchiveManager(archiveManager)
{
    const std::string text = path ? path : "";
    const size_t slash = text.find_last_of('\\');
    // The backslash stays in the folder so that names can be appended directly: "SCENERY\BAY.SCF"
    // gives "SCENERY\". Without a backslash the folder stays empty.
    if (slash != std::string::npos) mFolder = text.substr(0, slash + 1).c_str();
}

CSceneryFile::~CSceneryFile() = default;

int CSceneryFile::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name':
        stream.ReadString(mName);
        return kTagHandled;
    case 'file': {
        VRKStr name;
        stream.ReadString(name);
        // Each 'file' item adds an entry, whereas a repeated corner or name item replaces the
        // earlier value.
        mFiles.add(new VRKStr(name));
        return kTagHandled;
    }
    case 'ldll':
        readCorner(stream, mLoadLowerLeft);
        return kTagHandled;
    case 'ldur':
        readCorner(stream, mLoadUpperRight);
        return kTagHandled;
    case 'call':
        readCorner(stream, mCacheLowerLeft);
        return kTagHandled;
    case 'caur':
        readCorner(stream, mCacheUpperRight);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

bool CSceneryFile::IsMounted() const { return (mFlags & kMounted) != 0; }

void CSceneryFile::Mount()
{
    // Without a manager the flag stays clear, so the area goes on reporting itself as not mounted.
    if (IsMounted() || !mArchiveManager) return;
    StringIter names(mFiles);
    while (VRKStr* name = names.next()) mArchiveManager->mount(mFolder.concat(*name).getText(), false);
    mFlags |= kMounted;
}

void CSceneryFile::Unmount()
{
    if (!IsMounted()) return;
    if (mArchiveManager) {
        // Uses the same folder and name join as Mount, so the manager is given the same paths it
        // was given for mounting.
        StringIter names(mFiles);
        while (VRKStr* name = names.next()) mArchiveManager->unmount(mFolder.concat(*name).getText());
    }
    // The complement is computed as an int, so it is cast back to the width of the flags.
    mFlags &= static_cast<uint8_t>(~kMounted);
}

bool CSceneryFile::IsInLoadArea(const SPosition& position) const
{
    return isPositionInRectangle(position, mLoadLowerLeft, mLoadUpperRight);
}

bool CSceneryFile::IsInCacheArea(const SPosition& position) const
{
    return isPositionInRectangle(position, mCacheLowerLeft, mCacheUpperRight);
}
