/*
 * Orders tag keys in two passes: a case-folded comparison decides first, and plain byte order
 * settles keys that fold to the same text.
 */
#include <tagwright/TagKey.h>

#include <algorithm>

namespace tagwright {

namespace {

// Folds ASCII letters only, whatever the locale; bytes of multi-byte characters pass through
// unchanged.
char lowered(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool operator<(const TagKey& lhs, const TagKey& rhs) {
    const auto& a = lhs.text();
    const auto& b = rhs.text();
    auto folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowered(x)) < static_cast<unsigned char>(lowered(y));
    });
    if (folded) return true;
    auto foldedReverse =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
            return static_cast<unsigned char>(lowered(x)) < static_cast<unsigned char>(lowered(y));
        });
    if (foldedReverse) return false;
    // "GPS" and "Gps" get here, and 'P' sorts before 'p'.
    return a < b;
}

} // namespace tagwright
