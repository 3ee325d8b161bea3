/*
 * Independent functions without shared state that test text against wildcards and turn numbers,
 * times and member names into list texts. The two name splitters cut at the same place, so folder
 * and file part joined give back the whole name. Both return views into the caller's characters,
 * which must outlive the result.
 */
#include "casklook/viewer_text.h"

#include "platform/path.h"

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace casklook {
namespace {

bool sameCharacter(char a, char b, bool caseSensitive)
{
    return caseSensitive ? a == b : platform::foldCase(a) == platform::foldCase(b);
}

size_t fileStart(std::string_view name)
{
    size_t separator = name.find_last_of("\\/");
    // A name without a separator starts at 0, which leaves its folder part empty.
    return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

bool matchWildcard(std::string_view pattern, std::string_view text, bool caseSensitive)
{
    // Backtracking to the last '*' only: trying it at every later position of
    // the text gives the same answer as trying every '*' afresh, without the
    // exponential cost of patterns like "*a*a*a*b".
    size_t p = 0;
    size_t t = 0;
    size_t star = std::string_view::npos;
    size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameCharacter(pattern[p], text[t], caseSensitive))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // The star swallows one more character and matching resumes behind it: "*ab" on "aab"
            // fails at the second 'a', then matches with the star holding the first.
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string formatThousands(int64_t n)
{
    char text[48];
    // Negative numbers take this branch too and get no separators.
    if (n < 1000)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
    else if (n < 1000000)
        std::snprintf(text, sizeof text, "%lld,%03lld", static_cast<long long>(n / 1000),
                      static_cast<long long>(n % 1000));
    else
        std::snprintf(text, sizeof text, "%lld,%03lld,%03lld", static_cast<long long>(n / 1000000),
                      static_cast<long long>(n / 1000 % 1000), static_cast<long long>(n % 1000));
    return text;
}

std::string formatFileTime(int32_t time)
{
    std::time_t seconds = time;
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return {};
    std::ostringstream out;
    // Without the classic locale, %p would follow the program's global one.
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%m/%d/%y %I:%M:%S %p");
    return out.str();
}

std::string_view folderPart(std::string_view name)
{
    return name.substr(0, fileStart(name));
}

std::string_view filePart(std::string_view name)
{
    return name.substr(fileStart(name));
}

}  // namespace casklook
