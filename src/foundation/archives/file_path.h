#pragma once
// FilePath: a path split into its directories, file name and extension, in
// the engine's backslash form ("c:\data\file.txt": directories "data" and
// "c:", name "file", extension "txt"). Missing parts read as a shared empty
// string or an empty list.
#include <memory>

#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"

class FilePath {
public:
    FilePath();
    FilePath(const VRKStr& path);
    FilePath(const char* path);
    FilePath(const FilePath& other);
    virtual ~FilePath();

    // The text of getFullPath().
    virtual const char* getFullPathText();
    // The full path in one string shared by every path (each call overwrites
    // it): the directories outermost first, each followed by "\", then the
    // name, then "." and the extension when there is one.
    virtual VRKStr& getFullPath();
    // The same into out.
    virtual void getFullPath(VRKStr& out) const;
    virtual const VRKStr* getName() const;
    // out = the name, with "." and the extension appended when withExtension
    // is set and the extension is not empty.
    virtual void getFileName(VRKStr& out, bool withExtension) const;
    virtual const VRKStr* getExtension() const;
    // The directories, innermost first.
    virtual const StringList* getDirectories() const;
    virtual void setPath(const VRKStr& path);
    virtual void setName(const char* name);
    virtual void setName(const VRKStr& name);
    virtual void setExtension(const char* extension);
    virtual void setExtension(const VRKStr& extension);
    // Appends a copy as the new outermost directory.
    virtual void addDirectory(const char* directory);
    virtual void addDirectory(const VRKStr& directory);
    // out = the directory at index (1 = innermost); out is left alone when
    // there is no such directory.
    virtual void getDirectory(VRKStr& out, int index) const;
    // The directories become copies of the strings of directories.
    virtual void setDirectories(const StringList& directories);
    virtual FilePath& operator=(const VRKStr& path);
    virtual FilePath& operator=(const FilePath& other);
    // Splits path into its parts, replacing any the path had.
    virtual void parse(const VRKStr& path);

private:
    std::unique_ptr<VRKStr> mName;
    std::unique_ptr<VRKStr> mExtension;
    std::unique_ptr<StringList> mDirectories;
};
