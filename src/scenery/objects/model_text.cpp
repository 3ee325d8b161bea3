/*
 * Splits a model text held in memory into lines and comma-separated fields, turns fields into
 * numbers, and formats lines for writing. Reads go through NextLine, which moves one shared
 * position forward, so callers must ask for lines in file order. A missing line, a short line or a
 * field that is no number ends in Fail, which raises an error and does not return. The append
 * functions keep no state and only extend the caller's string.
 */
#include "scenery/objects/model_text.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/errors/vrk_exception.h"

CModelTextReader::CModelTextReader(std::string text, std::string fileName)
    : mText(std::move(text)), mFileName(std::move(fileName))
{
    for (char c : mText)
        if (c == '\n') ++mLinesLeft;
    // A last line without a line feed still counts: "a\nb" holds one feed but two lines.
    if (!mText.empty() && mText.back() != '\n') ++mLinesLeft;
}

void CModelTextReader::Fail(const char* what) const
{
    VRK_RAISE_F(gMsgUnexpectedError, "Bad model file %s : %s", mFileName.c_str(), what);
}

// The returned view points into mText, so it and the fields cut from it last only as long as the
// reader.
std::string_view CModelTextReader::NextLine()
{
    if (mPosition >= mText.size()) Fail("unexpected end of file");
    size_t end = mText.find('\n', mPosition);
    if (end == std::string::npos) end = mText.size();
    std::string_view line(mText.data() + mPosition, end - mPosition);
    // After an unterminated last line this lands one past the text's size, which the >= test above
    // also takes as the end.
    mPosition = end + 1;
    --mLinesLeft;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

int64_t CModelTextReader::LinesLeft() const { return mLinesLeft; }

std::vector<std::string_view> CModelTextReader::ReadFields(size_t minimum)
{
    std::string_view line = NextLine();
    std::vector<std::string_view> fields;
    // "1,,3" gives three fields and an empty line gives one, so empty fields count towards the
    // minimum.
    for (;;) {
        const size_t comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    if (fields.size() < minimum) Fail("too few fields on a line");
    return fields;
}

int32_t CModelTextReader::ReadCount() { return ParseInt(ReadFields(1)[0], *this); }

void CModelTextReader::ReadVector(double& x, double& y, double& z)
{
    const std::vector<std::string_view> fields = ReadFields(3);
    x = ParseDouble(fields[0], *this);
    y = ParseDouble(fields[1], *this);
    z = ParseDouble(fields[2], *this);
}

int32_t CModelTextReader::ParseInt(std::string_view field, const CModelTextReader& reader)
{
    // strtol needs a terminated string, which a view into the text is not, hence the copy.
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        reader.Fail("a number was expected");
    return static_cast<int32_t>(value);
}

double CModelTextReader::ParseDouble(std::string_view field, const CModelTextReader& reader)
{
    const std::string text(field);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) reader.Fail("a number was expected");
    if (std::isnan(value)) reader.Fail("a coordinate is not a number");
    return value;
}

void appendModelVector(std::string& out, double x, double y, double z)
{
    appendModelLine(out, "%lf,%lf,%lf\n", x, y, z);
}

void appendModelLine(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(length));
        return;
    }
    // Coordinates of 1e300 print hundreds of digits.
    std::string big(static_cast<size_t>(length) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.pop_back();
    out += big;
}
