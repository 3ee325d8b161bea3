#pragma once
// CObjectEditor ("object> "): the console on which a placeable world object
// is built. It creates an object of a type listed in objects.txt, gives it a
// base model whose attachment sites it shows, attaches children at sites or
// typed placements, adds a shadow, turns and moves the attachment, and saves
// the object as a dynamic (.dvh) and a static (.svh) file in the world
// folder. It can load a vehicle's static file, edit a child in a nested
// editor and pass lines to a command-only articulated model editor.
//
// Units: positions 1/256 ft, angles 65536 to the turn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/site_placement.h"
#include "models/cad/cad.h"

class CModel;
class CShadowInterface;
class CSimulatedObject;

// The sites of a base model; positions run from 1 to the count.
class SSiteList : public DSTypedList<SSitePlacement> {
public:
    explicit SSiteList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using SSiteIter = DSTypedIterator<SSitePlacement>;

// Makes the articulated model editor that "artic" and "run editor artic"
// start, without a model (tests put a recording one in its place). Unset,
// neither command starts anything.
extern CCad* (*gCreateArticModelEditor)();

class CObjectEditor : public CCad {
public:
    // An editor of its own: empty, level-of-detail swapping on.
    CObjectEditor();
    // A nested editor on a child being edited: swapping off, the camera
    // fitted to the child. The child stays its parent's.
    explicit CObjectEditor(CSimulatedObject* object);
    ~CObjectEditor() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    void Draw() override;
    void DrawStatus() override;

    // Lets the object go (deleted unless it has a parent), with the base
    // model and the sites.
    virtual void ReleaseObject();
    virtual void RunCommand(VRKStr& words);
    virtual void CreateObject(VRKStr& words);
    virtual void EditChild(VRKStr& words);
    virtual void AddCommand(VRKStr& words);
    virtual void DrawSites();
    virtual void DrawSite(int32_t number);
    virtual void RebuildSites();
    // The site at a position from 1 to the count, else zeros.
    virtual void GetSite(int32_t number, SSitePlacement& site);
    // "site" n (a site of the base model), or six values.
    virtual void ParseSite(VRKStr& words, SSitePlacement& site);
    // pitch bank heading (degrees) x y z (feet).
    virtual void ParseSiteValues(VRKStr& words, SSitePlacement& site);
    // Looks the next word up in objects.txt; the word after it is the
    // object's name.
    virtual void ReadObjectType(VRKStr& words, STag& subtype, VRKStr& objectName, VRKStr& fileName);
    virtual CSimulatedObject* GetObject() { return mObject; }

    // What the status and the tests read.
    int32_t GetSwapping() const { return mSwapping; }
    int32_t GetShowSites() const { return mShowSites; }
    int32_t GetShowOneSite() const { return mShowOneSite; }
    int32_t GetSiteNumber() const { return mSiteNumber; }
    int32_t GetOwnBoxes() const { return mOwnBoxes; }
    int32_t GetHierarchyBoxes() const { return mHierarchyBoxes; }
    const SSiteList* GetSites() const { return mSites.get(); }
    CModel* GetBaseModel() const { return mBaseModel; }
    const VRKStr& GetBaseModelName() const { return mBaseModelName; }
    CShadowInterface* GetShadow() const { return mShadow.get(); }
    bool HasArticEditor() const { return mArticEditor != nullptr; }

private:
    // The object goes (deleted unless a parent or the caller owns it).
    void DropObject();
    void SaveCommand(VRKStr& words);
    void LoadCommand(VRKStr& words);
    void FileListCommand(VRKStr& words);
    void Reorient();
    void Translate(VRKStr& words);
    void Remove(VRKStr& words);
    // A new object of base type 'wobj' and the subtype, or the creation error.
    CSimulatedObject* MakeObject(STag subtype, const char* fileName);
    // This editor written to a stream of the tag and read by the object: how
    // a base model or a shadow reaches it.
    void HandToObject(STag streamTag);
    void AddChild(VRKStr& words);
    void AddShadow(VRKStr& words);
    void DrawSiteAxes(const SSitePlacement& site);

    std::unique_ptr<SSiteList> mSites;
    int32_t mShowSites = 0;
    int32_t mShowOneSite = 0;
    int32_t mSiteNumber = 0;
    int32_t mOwnBoxes = 0;
    int32_t mHierarchyBoxes = 0;
    int32_t mSwapping = 1;
    CModel* mBaseModel = nullptr;  // one counted reference
    CSimulatedObject* mObject = nullptr;
    // The object was loaded from a static file holding items it could not
    // keep (a plain vehicle takes no airplane's tables or systems): a save
    // then never writes over an existing static file, which would lose them,
    // unless the file is one this object was saved to.
    bool mLoadedPartly = false;
    std::vector<std::string> mSavedStaticFiles;
    // The child a nested editor was made on: never deleted here.
    CSimulatedObject* mBorrowed = nullptr;
    std::unique_ptr<CCad> mArticEditor;
    VRKStr mBaseModelName;
    STag mModelEntryTag;
    std::unique_ptr<CShadowInterface> mShadow;
};

// Mode 3 of the scenery editor: an object editor of its own, run until the
// user leaves it.
void runObjectEditor();
