/*
 * Text replacement and placeholder filling, each a single pass that builds a new string and never
 * looks again at what it has inserted.
 */
#include "platform/helperservice/placeholders.h"

namespace bau {

std::string replaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
    // An empty search would be found at every position without moving on, and the loop would not
    // end.
    if (search.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(search, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + search.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string fillPlaceholders(std::string_view tmpl, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t i = 0;
    while (i < tmpl.size()) {
        if (tmpl[i] == '{') {
            std::size_t j = i + 1;
            std::size_t number = 0;
            // At most four digits: nobody passes thousands of values, and the
            // bound keeps the number from overflowing.
            while (j < tmpl.size() && j - i <= 4 && tmpl[j] >= '0' && tmpl[j] <= '9') {
                number = number * 10 + static_cast<std::size_t>(tmpl[j] - '0');
                ++j;
            }
            // "{}" fails for want of a digit, "{0}" on the range, and "{12345}" because the fifth
            // digit stands where the brace should be.
            if (j > i + 1 && j < tmpl.size() && tmpl[j] == '}' && number >= 1 && number <= values.size()) {
                out.append(values[number - 1]);
                i = j + 1;
                continue;
            }
        }
        // Only this one character is copied, so scanning resumes right behind a rejected brace:
        // "{{1}" gives "{" and the first value.
        out.push_back(tmpl[i]);
        ++i;
    }
    return out;
}

}  // namespace bau
