#pragma once
// The File System Manager: the engine's full-screen text tool for making and
// taking apart archives. From a menu of keys it builds the STARTUP archive,
// archives of scenery textures and scenery models, of single objects and of
// groups of objects with every file they use, of shared aircraft files, maps,
// coastlines, ATC speech and taxiways; it extracts one or all members of an
// archive and catalogues one. Archives are written into the current folder,
// directly or through the list file level.lst.
//
// It draws on the engine's console (clear, console-font lines, show, line
// input, keys from the key queue) and installs that console as the archive
// tools' console. What it needs of the simulation (situations, world objects,
// the scenery manager, the ATC phrase dictionary) comes through
// gFileSystemManagerHooks, which the simulation sets; a tool whose hook is
// unset leaves that step out.
#include <cstdint>
#include <memory>

class CFlightKeg;
class CKegFile;
class StringList;

// One world object read only to learn which files it uses. Destroying it runs
// the object's closing operation and deletes it.
class CFileSystemObject {
public:
    virtual ~CFileSystemObject();
    // Opens WORLD\<svhFile> as a text tagged stream of stream tag 'sveh';
    // false when it does not open.
    virtual bool openStream(const char* svhFile) = 0;
    // Reads the object from the stream, simplifies it when asked, initialises
    // it, switches it active and has it add its files to the list.
    virtual void readAndAddFiles(bool simplify, StringList& list) = 0;
    // Switches the object active or inactive.
    virtual void setActive(bool active) = 0;
};

struct SFileSystemManagerHooks {
    // Loads a situation file in place of the running world and disables the
    // control-event groups 0x30.
    void (*loadSituation)(const char* name) = nullptr;
    // Resets the situation, deleting its world objects.
    void (*resetSituation)() = nullptr;
    // Every file that the running situation uses.
    void (*collectSituationFiles)(StringList& list) = nullptr;
    // Every world object's own file list (each free of repeats), one after the
    // other.
    void (*collectObjectFileLists)(StringList& list) = nullptr;
    // Every world object, switched active for the moment, adds the files of
    // its model managers.
    void (*collectModelManagerFiles)(StringList& list) = nullptr;
    // Has the situation's scenery manager load a scenery file.
    void (*loadSceneryFile)(const char* path) = nullptr;
    // Every scenery object list of the scenery manager adds its files.
    void (*collectSceneryFiles)(StringList& list) = nullptr;
    // The object factory's world object of this subtype (base type 'wobj');
    // null when the type is unknown.
    std::unique_ptr<CFileSystemObject> (*createWorldObject)(uint32_t subtype) = nullptr;
    // Loads the ATC phrase dictionary from "data\speakers.txt" and adds every
    // speaker's and phrase's sound files.
    void (*collectPhraseFiles)(StringList& list) = nullptr;
};
extern SFileSystemManagerHooks gFileSystemManagerHooks;

// Installs the manager as CFlightKeg's File System Manager, the engine console
// as the archive tools' console, and the model loader as their model reader.
void installFileSystemManager();

// Runs the manager until Esc (or until the application quits).
void runFileSystemManager(CFlightKeg& keg);

// Removes every name of the startup file set (folder\name, compared without
// case) from the list, deleting it.
void RemoveStartupFiles(StringList& list);
// Removes every name that the archive holds, deleting it.
void filterAgainstArchive(StringList& list, const CKegFile& archive);
