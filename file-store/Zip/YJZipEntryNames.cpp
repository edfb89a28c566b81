/*
 * Checks an entry name segment by segment; a null name counts as empty and is refused.
 */
#include "file-store/Zip/YJZipEntryNames.h"

bool YJIsSafeRelativeEntryName(NSString* name) {
    std::u16string_view text = name ? name->characters() : std::u16string_view();
    // The explicit length 2 keeps the NUL in the searched set.
    if (text.empty() || text.front() == u'/' || text.find_first_of(std::u16string_view(u"\\\0", 2)) != text.npos)
        return false;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find(u'/', start);
        // Only a whole segment counts: "a/../b" is refused, "a..b" passes.
        if (text.substr(start, slash == text.npos ? text.npos : slash - start) == u"..")
            return false;
        if (slash == text.npos)
            return true;
        start = slash + 1;
    }
}
