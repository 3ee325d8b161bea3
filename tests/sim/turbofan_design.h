#pragma once
// The design point of the turbofan the engine tests and the cycle benchmark
// run, as file items.
#include <cstdio>
#include <map>
#include <string>

namespace turbofan_design {

using SItems = std::map<std::string, double>;

inline const SItems kDesign = {
    {"cSHR", 1.4}, {"tSHR", 1.33}, {"cshp", 0.24}, {"tshp", 0.276},
    {"HprD", 18400}, {"_PdD", 0.99}, {"_PbD", 0.96}, {"_PnD", 0.99},
    {"PfnD", 0.99}, {"cEff", 0.90}, {"fEff", 0.89}, {"tEff", 0.89},
    {"bEff", 0.99}, {"mEff", 0.99}, {"_PcD", 36}, {"_PfD", 1.7},
    {"bprD", 8}, {"Tt4D", 3200}, {"_M0D", 0.8}, {"_T0D", 390},
    {"_P0D", 3.28}, {"amfD", 600}, {"PtHD", 0.3130}, {"TtHD", 0.7737},
};
// Spool settings for the running cases.
inline const SItems kSpools = {{"minL", 25}, {"minH", 30}, {"maxL", 100}, {"maxH", 102}, {"govL", 5}, {"govK", 40}};

inline SItems merged(SItems a, const SItems& b)
{
    for (const auto& [tag, value] : b) a[tag] = value;
    return a;
}

// The items as the body of a text vehicle stream (without its framing).
inline std::string itemsText(const SItems& items, const SItems& changes = {})
{
    std::string text;
    char line[64];
    for (const auto& [tag, value] : merged(items, changes)) {
        std::snprintf(line, sizeof line, "<%s>\n%.17g\n", tag.c_str(), value);
        text += line;
    }
    return text;
}

} // namespace turbofan_design
