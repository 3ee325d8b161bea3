/*
 * Picks output names for texture copies so that a copy doesn't land on a file the export reads or
 * on another source's copy. ChooseTextureCopyNames tries numbered stems against the kept files and
 * the names already chosen, with SameFileIgnoringCase deciding whether a candidate hits a kept
 * file. The disk is consulted for links, folders and existing spellings, but nothing here writes
 * to it.
 */
#include "modeller/exporter/texture_names.h"

#include <strings.h>

#include <filesystem>

#include "modeller/importer/raw_act_reader.h"
#include "platform/path.h"

namespace modeller {

namespace {

namespace fs = std::filesystem;

// A folder as one spelling: links and "." resolved as far as it exists.
fs::path copyNameFolder(const fs::path& path)
{
    // A bare file name has no parent; "." lets brick.tga and ./brick.tga compare as being in one
    // folder.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(folder, error);
    return error ? folder.lexically_normal() : canonical;
}

}  // namespace

std::string modellerBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes, and folders are cut first so their dots don't count:
    // maps\brick.v2.png gives brick.v2.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::vector<std::string> TextureSourceFiles(const std::string& source)
{
    if (source.empty()) return {};
    std::vector<std::string> files{source};
    const size_t dot = source.rfind('.');
    if (dot != std::string::npos && ::strcasecmp(source.c_str() + dot, ".raw") == 0) {
        files.push_back(RawCompanionPath(source, "act"));
        files.push_back(RawCompanionPath(source, "opa"));
    }
    return files;
}

bool SameFileIgnoringCase(const std::string& a, const std::string& b)
{
    std::error_code error;
    // Catches links to one file under different names. It can't match a file that doesn't exist
    // yet, such as a copy still to be written; the names decide then.
    if (fs::equivalent(a, b, error) && !error) return true;
    const fs::path pa(a), pb(b);
    return platform::equalIgnoringCase(pa.filename().string(), pb.filename().string()) &&
           copyNameFolder(pa) == copyNameFolder(pb);
}

std::string ExistingSpelling(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    std::error_code error;
    if (name.empty() || fs::exists(path, error)) return path;
    // A folder that can't be opened gives an empty range through `error`, and the path is returned
    // unchanged.
    for (const auto& entry : fs::directory_iterator(prefix.empty() ? fs::path(".") : fs::path(prefix), error)) {
        const std::string other = entry.path().filename().string();
        if (platform::equalIgnoringCase(other, name)) return prefix + other;
    }
    return path;
}

bool IsOneOfFiles(const std::string& path, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (SameFileIgnoringCase(path, file)) return true;
    return false;
}

std::vector<std::string> ChooseTextureCopyNames(const std::vector<STextureSource>& sources, const std::string& folder,
                                                const std::vector<std::string>& keep, bool quantized)
{
    std::vector<std::string> names(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        for (size_t j = 0; j < i && names[i].empty(); ++j)
            if (sources[j].file == sources[i].file) names[i] = names[j];
        if (!names[i].empty()) continue;
        const std::string base = folder + modellerBaseName(sources[i].name);
        std::string stem = base;
        for (int n = 2;; ++n) {
            bool taken = IsOneOfFiles(stem + ".tga", keep) ||
                         (quantized && (IsOneOfFiles(stem + ".raw", keep) || IsOneOfFiles(stem + ".act", keep)));
            // Copies of two sources never differ in letter case alone.
            for (size_t j = 0; j < i && !taken; ++j)
                taken = platform::equalIgnoringCase(names[j], stem + ".tga");
            if (!taken) break;
            // Built from base, not from the last stem, giving brick, brick_2, brick_3 rather than
            // brick_2_3.
            stem = base + "_" + std::to_string(n);
        }
        // Only letter case can change here, so the checks above, which ignore it, still hold for
        // the final name.
        names[i] = ExistingSpelling(stem + ".tga");
    }
    return names;
}

}  // namespace modeller
