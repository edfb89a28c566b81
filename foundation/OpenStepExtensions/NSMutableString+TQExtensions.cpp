/*
 * Edits mutable strings as UTF-16 units. The replacing and collapsing functions read the receiver
 * through a view, build the result in a separate string and store it with one setString at the
 * end, and only when something matched. Line endings are handled as a chain of such replacements.
 * A null receiver is left alone throughout.
 */
#include "foundation/OpenStepExtensions/NSMutableString+TQExtensions.h"

#include <unicode/utf16.h>

#include <string>

#include "foundation/OpenStepExtensions/TQNullTerminatedList.h"

namespace {

// A null string counts as empty, so a null replacement deletes what it replaces.
std::u16string_view unitsOf(NSString* string) { return string ? string->characters() : std::u16string_view(); }

// A character beyond the Basic Multilingual Plane belongs to the set as a code point, or when
// both of its units do (a set made from a string holds the units).
bool isMember(NSCharacterSet* set, std::u16string_view units, UChar32 character) {
    if (set->longCharacterIsMember(uint32_t(character)))
        return true;
    return units.size() == 2 && set->characterIsMember(units[0]) && set->characterIsMember(units[1]);
}

}  // namespace

bool replaceAllOccurrencesOfString_withString(NSMutableString* self, NSString* search, NSString* replacement) {
    std::u16string_view target = unitsOf(search);
    if (!self || target.empty())
        return false;
    std::u16string_view text = self->characters();
    size_t found = text.find(target);
    if (found == std::u16string_view::npos)
        return false;
    std::u16string replaced;
    size_t start = 0;
    // The search resumes after the match in the old text, never in the output, so a replacement
    // that contains the target cannot loop: "-" to "--" turns "a-b-" into "a--b--".
    for (; found != std::u16string_view::npos; found = text.find(target, start)) {
        replaced.append(text.substr(start, found - start));
        replaced.append(unitsOf(replacement));
        start = found + target.size();
    }
    replaced.append(text.substr(start));
    self->setString(make<NSString>(std::move(replaced)));
    return true;
}

void collapseAllOccurrencesOfCharactersInSet_toString(NSMutableString* self, NSCharacterSet* set,
                                                      NSString* replacement) {
    if (!self || !set)
        return;
    std::u16string_view text = self->characters();
    std::u16string collapsed;
    bool inRun = false;
    bool changed = false;
    for (size_t index = 0; index < text.size();) {
        size_t start = index;
        UChar32 character;
        // U16_NEXT moves index past one or two units, so the loop header has no increment. An
        // unpaired surrogate comes out as a character of one unit.
        U16_NEXT(text.data(), index, text.size(), character);
        if (!isMember(set, text.substr(start, index - start), character)) {
            collapsed.append(text.substr(start, index - start));
            inRun = false;
            continue;
        }
        // Only the first member of a run writes the replacement; inRun stays set until a character
        // outside the set is copied.
        if (!inRun)
            collapsed.append(unitsOf(replacement));
        inRun = changed = true;
    }
    if (changed)
        self->setString(make<NSString>(std::move(collapsed)));
}

void replaceAllLineEndingsWithString(NSMutableString* self, NSString* ending) {
    // CR LF must go first, or its CR would turn into a second LF. Once every ending is LF, the
    // last step can insert CR LF without meeting its own output. A null ending leaves LF.
    replaceAllOccurrencesOfString_withString(self, NS("\r\n"), NS("\n"));
    replaceAllOccurrencesOfString_withString(self, NS("\r"), NS("\n"));
    if (ending && !ending->isEqualToString(NS("\n")))
        replaceAllOccurrencesOfString_withString(self, NS("\n"), ending);
}

void appendLongCharacter(NSMutableString* self, uint32_t character) {
    if (!self)
        return;
    if (character <= 0xFFFF) {
        self->appendCharacters(std::u16string(1, char16_t(character)));
    } else if (character <= 0x10FFFF) {
        // For example, U+1F600 becomes the units D83D and DE00.
        char16_t pair[2] = {U16_LEAD(character), U16_TRAIL(character)};
        self->appendCharacters(std::u16string_view(pair, 2));
    } else {
        self->appendCharacters(u"\uFFFD");
    }
}

void appendStrings(NSMutableString* self, std::initializer_list<NSString*> strings) {
    if (!self)
        return;
    for (NSString* string : strings) {
        if (!string)
            return;
        self->appendString(string);
    }
}
