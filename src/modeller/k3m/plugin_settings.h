#pragma once
// What the first modeller's two plug-ins share about their options: the
// scale factor check of both dialogs, the line reader of their settings
// files (k3mxport.ini, k3mmport.ini: one value a line, the version first)
// and the one way a damaged settings file is reported.
#include <functional>
#include <string>
#include <vector>

namespace modeller {

inline constexpr double kMinScaleFactor = 1e-6;
inline constexpr double kMaxScaleFactor = 99999;
inline constexpr const char* kScaleRangeMessage = "Enter a number between 1e-06 and 99999.";
inline constexpr const char* kScaleNotANumber = "Enter a number.";

// The scale factor as typed into a dialog: nullptr and the value when it is
// a real number of the whole field within [1e-6, 99999], else the message
// the dialog shows.
const char* ScaleFactorProblem(const std::string& text, float& value);
// The range check of both, also on a value read from a settings file; the
// bounds hold as the float the options keep.
bool ScaleFactorInRange(double value);

// A settings file read line by line, carriage returns dropped. The first
// failure makes the reader bad and keeps why, with its line number.
class CSettingsLines {
public:
    explicit CSettingsLines(const std::string& text);
    // The version line: false when the rest is not to be read, the file
    // being damaged (problem() says why) or of a version newer than `newest`
    // (no problem: a later plug-in's file is left alone).
    bool version(int newest, int& value);
    bool text(std::string& value);
    bool number(int& value);
    bool real(float& value);
    // Makes the reader bad for a value that read but cannot be used.
    void refuse(const std::string& why);
    bool bad() const { return !problem_.empty(); }
    // Why the file was refused ("line 3 is not a number"); empty when not.
    const std::string& problem() const { return problem_; }

private:
    bool take(std::string& line);
    template <typename T>
    bool scan(const char* format, T& value);

    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string problem_;
};

// "<path> is damaged (<problem>); the default settings are used."
std::string DamagedSettingsMessage(const std::string& path, const std::string& problem);

// Reads a settings file whole and hands its text to `read`, which answers
// why it refused the text (empty: taken, or left as a newer version's). A
// refusal, or a file that exists but cannot be read, is reported with
// DamagedSettingsMessage; a missing file is not.
void ReadSettingsFile(const std::string& path, const std::function<std::string(const std::string&)>& read,
                      const std::function<void(const std::string&)>& report);

}  // namespace modeller
