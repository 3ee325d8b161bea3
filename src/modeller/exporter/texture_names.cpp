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
    if (fs::equivalent(a, b, error) && !error) return true;
    const fs::path pa(a), pb(b);
    return platform::equalIgnoringCase(pa.filename().string(), pb.filename().string()) &&
           copyNameFolder(pa) == copyNameFolder(pb);
}

bool IsOneOfFiles(const std::string& path, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (SameFileIgnoringCase(path, file)) return true;
    return false;
}

std::vector<std::string> ChooseTextureCopyNames(const std::vector<STextureSource>& sources, const std::string& folder,
                                                const std::vector<std::string>& keep)
{
    std::vector<std::string> names(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        for (size_t j = 0; j < i && names[i].empty(); ++j)
            if (sources[j].file == sources[i].file) names[i] = names[j];
        if (!names[i].empty()) continue;
        const std::string base = folder + modellerBaseName(sources[i].name);
        std::string candidate = base + ".tga";
        for (int n = 2;; ++n) {
            bool taken = IsOneOfFiles(candidate, keep);
            for (size_t j = 0; j < i && !taken; ++j) taken = names[j] == candidate;
            if (!taken) break;
            candidate = base + "_" + std::to_string(n) + ".tga";
        }
        names[i] = candidate;
    }
    return names;
}

}  // namespace modeller
