/*
 * Steps through a text file held in memory as lines, and picks numbers, fixed characters and
 * quoted text out of one line. A load must come before any reading; next and skip then move one
 * shared position. The scan calls chain on one position and one ok flag: after a failed step the
 * later literal, integer, real and untilQuote calls take nothing, so one test of ok at the end
 * covers the whole chain.
 */
#include "modeller/importer/k3m_line_scan.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/text/file_lines.h"

namespace modeller {

bool CImportLines::load(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    lines_.clear();
    next_ = 0;
    overlong_ = false;
    std::string line;
    while (readFileLine(file, line)) lines_.push_back(line);
    std::fclose(file);
    return true;
}

// An overlong line is still stepped past, so lineNumber names it. The false result looks like the
// end of the file; overlong tells the two apart.
bool CImportLines::next(std::string& line)
{
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    if (line.size() > kMaxImportLine) {
        overlong_ = true;
        return false;
    }
    return true;
}

bool CImportLines::skip(int64_t count)
{
    // Compared with what is left before adding, so a negative or huge count cannot push the
    // position out of range. With 10 lines left, 10 succeeds and 11 fails with nothing left to
    // read.
    if (count < 0 || static_cast<uint64_t>(count) > remaining()) {
        next_ = lines_.size();
        return false;
    }
    next_ += static_cast<size_t>(count);
    return true;
}

CLineScan& CLineScan::blank()
{
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    return *this;
}

CLineScan& CLineScan::literal(char c)
{
    if (ok_ && at_ < text_.size() && text_[at_] == c) ++at_;
    else ok_ = false;
    return *this;
}

CLineScan& CLineScan::integer(int& value)
{
    if (!ok_) return *this;
    blank();
    const char* begin = text_.c_str() + at_;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    if (end == begin) {
        ok_ = false;
        return *this;
    }
    // Out of range counts as corrupt rather than wrapping.
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) ok_ = false;
    value = static_cast<int>(parsed);
    at_ += static_cast<size_t>(end - begin);
    return *this;
}

CLineScan& CLineScan::real(float& value)
{
    if (!ok_) return *this;
    blank();
    const char* begin = text_.c_str() + at_;
    char* end = nullptr;
    const float parsed = std::strtof(begin, &end);
    if (end == begin) {
        ok_ = false;
        return *this;
    }
    // No model holds such a number: it would come back as "nan" or "inf".
    if (!std::isfinite(parsed)) {
        ok_ = false;
        nonFinite_.assign(begin, static_cast<size_t>(end - begin));
        return *this;
    }
    value = parsed;
    at_ += static_cast<size_t>(end - begin);
    return *this;
}

// The quote itself stays unread for a following literal. Without one the rest of the line is
// taken; an empty text fails.
CLineScan& CLineScan::untilQuote(std::string& value)
{
    if (!ok_) return *this;
    const size_t quote = text_.find('"', at_);
    const size_t end = quote == std::string::npos ? text_.size() : quote;
    if (end == at_) {
        ok_ = false;
        return *this;
    }
    value = text_.substr(at_, end - at_);
    at_ = end;
    return *this;
}

// Looks only at the text after the position, not at the ok flag, so a caller needs both.
bool CLineScan::atEnd() const
{
    for (size_t i = at_; i < text_.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(text_[i]))) return false;
    return true;
}

}  // namespace modeller
