#pragma once
// The names of the texture copies both K3M writers make, and the files an
// export must never replace. A copy is the source's base name with ".tga"
// in the output folder; it takes "_2", "_3" ... before ".tga" when another
// source's copy has the name already or when it would replace a file the
// export only reads (with palquant's results: when its .raw or .act would).
#include <string>
#include <vector>

namespace modeller {

// A modeller path's file name without folders (after the last '\', '/' or
// ':') and without its extension.
std::string modellerBaseName(const std::string& path);

// The files of one texture source that an export only reads: the source
// and, for a RAW image, its ACT palette and OPA opacity as the RAW reader
// finds them. Nothing for an empty name.
std::vector<std::string> TextureSourceFiles(const std::string& source);

// Whether two paths name one file, or would where letter case does not
// count: the same file, or names equal ignoring case in one folder.
bool SameFileIgnoringCase(const std::string& a, const std::string& b);

// The path of the file in the path's folder whose name equals the path's
// ignoring case (the exact name first), else the path as given: a file
// written there replaces that one instead of standing beside it as a twin.
std::string ExistingSpelling(const std::string& path);

// Whether `path` is one of `files`, ignoring case.
bool IsOneOfFiles(const std::string& path, const std::vector<std::string>& files);

// A texture as the scene names it and the file that name was found as.
struct STextureSource {
    std::string name;  // gives the copy's base name
    std::string file;  // tells one source from another
};

// The copy of each source in `folder` (with its separator). The same source
// file keeps one name; a name another source's copy has, or one of the
// `keep` files, letter case ignored, goes on to the next number. With
// `quantized` the copy's .raw and .act (palquant's results) must be free of
// `keep` too. A name that a file in the folder has in another letter case
// takes that file's spelling.
std::vector<std::string> ChooseTextureCopyNames(const std::vector<STextureSource>& sources, const std::string& folder,
                                                const std::vector<std::string>& keep, bool quantized = false);

}  // namespace modeller
