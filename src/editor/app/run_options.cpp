/*
 * Parses the editor's own command-line words and separates them from those left for the engine.
 * One pass over the words sorts each into an option or the remainder, working on copies; a
 * flight's key script is read after the pass, when the words have all been seen. The caller's
 * options and words are replaced together at the end, so a refusal leaves both as they were and
 * fills in the error text.
 */
#include "editor/app/run_options.h"

#include <charconv>

namespace {

constexpr std::string_view kFramesOption = "/frames:";
constexpr std::string_view kShotOption = "/shot:";
constexpr std::string_view kFlyOption = "/fly";
constexpr std::string_view kKeysOption = "/keys:";
// Higher than any airplane of the engine flies: a start above it is a
// typing error.
constexpr long kHighestFlightStart = 60000;

// A word shorter than the prefix is compared whole and so differs; substr clamps the length and
// does not throw.
bool startsWith(std::string_view word, std::string_view prefix) { return word.substr(0, prefix.size()) == prefix; }

}  // namespace

bool parseFrameLimit(std::string_view value, long& frames)
{
    // from_chars takes a leading minus; a frame count has none.
    if (value.empty() || value.front() < '0' || value.front() > '9') return false;
    long parsed = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // The end check refuses trailing characters: "12x" parses as 12 but stops at the x. A number
    // too large for a long sets fault, and 0 fails the last test.
    if (fault != std::errc() || end != value.data() + value.size() || parsed < 1) return false;
    frames = parsed;
    return true;
}

bool takeEditorRunOptions(std::vector<std::string>& words, SEditorRunOptions& options, std::string& error)
{
    // Starting from the given options keeps values that no word changes. When an option is
    // repeated, the later value wins.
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
        } else if (word == kFlyOption) {
            // The height is left alone, so "/fly:500 /fly" still starts at 500 ft.
            taken.fly = true;
        } else if (startsWith(word, std::string(kFlyOption) + ":")) {
            long height = 0;
            const std::string_view value = std::string_view(word).substr(kFlyOption.size() + 1);
            // The digit test below refuses "+5" and "-5"; 60000 passes, 60001 does not.
            const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), height);
            if (value.empty() || value.front() < '0' || value.front() > '9' || fault != std::errc() ||
                end != value.data() + value.size() || height > kHighestFlightStart) {
                error = word + ": the height over the edit position is whole feet from 0 to " +
                    std::to_string(kHighestFlightStart);
                return false;
            }
            taken.fly = true;
            taken.flightHeight = static_cast<int32_t>(height);
        } else if (startsWith(word, kKeysOption)) {
            taken.keysFile = word.substr(kKeysOption.size());
            if (taken.keysFile.empty()) {
                error = word + ": the key script needs a file name";
                return false;
            }
        } else {
            rest.push_back(word);
        }
    }
    // Checked after the loop so that "/keys:" may stand before "/fly" on the command line.
    if (!taken.keysFile.empty()) {
        if (!taken.fly) {
            error = std::string(kKeysOption) + taken.keysFile + ": a key script is for a flight: give /fly or /fly:H";
            return false;
        }
        if (!readKeyScript(taken.keysFile, taken.keys, error)) return false;
    }
    options = std::move(taken);
    words = std::move(rest);
    return true;
}
