/*
 * Checks scale factors and reads settings text one line at a time. A CSettingsLines splits the
 * text up front, then each typed read goes through take(), which moves next_ forward; the first
 * problem stays and makes later reads return false. ReadSettingsFile loads the file, lets the
 * callback judge the text and reports a non-empty answer.
 */
#include "modeller/k3m/plugin_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace modeller {

namespace {

// A longer line is not one a settings file holds.
constexpr size_t kMaxSettingsLine = 4095;

}  // namespace

bool ScaleFactorInRange(double value)
{
    // Compared as the float the options keep: 1e-06 written back from its
    // float reads as just below 1e-6 in double.
    const float kept = static_cast<float>(value);
    return std::isfinite(value) && kept >= static_cast<float>(kMinScaleFactor) &&
           kept <= static_cast<float>(kMaxScaleFactor);
}

const char* ScaleFactorProblem(const std::string& text, float& value)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    errno = 0;
    const double scale = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // An empty field leaves end at begin, "1.5x" stops at the x and "1e999" overflows to infinity,
    // so each gives the not-a-number message. value is written only after both checks.
    if (end == begin || !end || *end != '\0' || !std::isfinite(scale)) return kScaleNotANumber;
    if (!ScaleFactorInRange(scale)) return kScaleRangeMessage;
    value = static_cast<float>(scale);
    return nullptr;
}

CSettingsLines::CSettingsLines(const std::string& text)
{
    // The final newline adds no empty line of its own: "1\r\n2\n" gives two lines, while a blank
    // line in the middle is kept.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (size_t i = start; i < end; ++i)
            if (text[i] != '\r') line += text[i];
        lines_.push_back(line);
        start = end + 1;
    }
}

bool CSettingsLines::take(std::string& line)
{
    if (bad()) return false;
    if (next_ >= lines_.size()) {
        problem_ = lines_.empty() ? "it is empty" : "it ends after line " + std::to_string(lines_.size());
        return false;
    }
    line = lines_[next_++];
    if (line.size() > kMaxSettingsLine) {
        // next_ has already moved past the line, so it is the line's number counted from 1.
        problem_ = "line " + std::to_string(next_) + " is too long";
        return false;
    }
    return true;
}

bool CSettingsLines::text(std::string& value) { return take(value); }

template <typename T>
bool CSettingsLines::scan(const char* format, T& value)
{
    std::string line;
    if (!take(line)) return false;
    // Text after the number is accepted, so "12 abc" reads as 12; a blank line fails and leaves
    // value as it was.
    if (std::sscanf(line.c_str(), format, &value) != 1) {
        problem_ = "line " + std::to_string(next_) + " is not a number";
        return false;
    }
    return true;
}

bool CSettingsLines::number(int& value) { return scan("%d", value); }
bool CSettingsLines::real(float& value) { return scan("%f", value); }

bool CSettingsLines::version(int newest, int& value)
{
    if (!number(value)) return false;
    // With newest 2, a 3 returns false with problem() still empty, while 0 returns false as
    // damaged.
    if (value < 1) problem_ = "version " + std::to_string(value);
    return value >= 1 && value <= newest;
}

void CSettingsLines::refuse(const std::string& why)
{
    if (!bad()) problem_ = why;
}

std::string DamagedSettingsMessage(const std::string& path, const std::string& problem)
{
    return path + " is damaged (" + problem + "); the default settings are used.";
}

void ReadSettingsFile(const std::string& path, const std::function<std::string(const std::string&)>& read,
                      const std::function<void(const std::string&)>& report)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    const std::string problem = file.bad() ? std::string("it cannot be read") : read(text.str());
    if (!problem.empty() && report) report(DamagedSettingsMessage(path, problem));
}

}  // namespace modeller
