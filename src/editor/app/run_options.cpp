#include "editor/app/run_options.h"

#include <charconv>

namespace {

constexpr std::string_view kFramesOption = "/frames:";
constexpr std::string_view kShotOption = "/shot:";

bool startsWith(std::string_view word, std::string_view prefix) { return word.substr(0, prefix.size()) == prefix; }

}  // namespace

bool parseFrameLimit(std::string_view value, long& frames)
{
    // from_chars takes a leading minus; a frame count has none.
    if (value.empty() || value.front() < '0' || value.front() > '9') return false;
    long parsed = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (fault != std::errc() || end != value.data() + value.size() || parsed < 1) return false;
    frames = parsed;
    return true;
}

bool takeEditorRunOptions(std::vector<std::string>& words, SEditorRunOptions& options, std::string& error)
{
    SEditorRunOptions taken = options;
    std::vector<std::string> rest;
    for (const std::string& word : words) {
        if (startsWith(word, kFramesOption)) {
            if (!parseFrameLimit(std::string_view(word).substr(kFramesOption.size()), taken.frameLimit)) {
                error = word + ": the number of frames is a whole number, 1 or more";
                return false;
            }
        } else if (startsWith(word, kShotOption)) {
            taken.shotFile = word.substr(kShotOption.size());
            if (taken.shotFile.empty()) {
                error = word + ": the shot needs a file name";
                return false;
            }
        } else {
            rest.push_back(word);
        }
    }
    options = std::move(taken);
    words = std::move(rest);
    return true;
}
