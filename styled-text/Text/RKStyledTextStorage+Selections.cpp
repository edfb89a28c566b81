// Selection styles of a styled storage, styling over ranges, the style the whole text shares,
// and the copies of the text.
#include "platform/Foundation/CharacterSetSearch.h"
#include "platform/Foundation/Class.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/RKTextSelectionStyle.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// Builds a selection style over the base style, in the base style's context. Asking for the class
// RKTextSelectionStyle is what lets the cast on return succeed.
Ref<RKTextSelectionStyle> newSelectionStyle(NSDictionary* attributes, RKStyle* baseStyle) {
    Ref<RKStyle> style = NSAttributedString_RKExtensions::newStyleOfClass_fromTextAttributes_cascadeStyle_context(
        RKTextSelectionStyle::classObject(), attributes, baseStyle, baseStyle->context());
    return cast<RKTextSelectionStyle>(style.get());
}

NSArray* emptyStyles() {
    // One array, made on the first call, serves all empty storages.
    static NSArray* const styles = immortal(NSArray::array());
    return styles;
}

}  // namespace

// Gives one style for each run the range touches, in text order, each with a single selected
// range. The end is clamped to the text, so an empty range, or one that starts past the end, gives
// an empty array.
Ref<NSArray> RKStyledTextStorage::stylesForRange(NSRange range) {
    Ref<NSMutableArray> styles = NSMutableArray::array();
    const NSUInteger end = std::min(NSMaxRange(range), length());
    NSRange run{0, 0};
    for (NSUInteger index = range.location; index < end; index = NSMaxRange(run)) {
        NSDictionary* attributes = _contents->attributesAtIndex_effectiveRange(index, &run);
        Ref<RKTextSelectionStyle> style = newSelectionStyle(attributes, _baseStyle);
        style->setSelectionRelativeName(RKStyleLocalizedString(NS("Selected text")));
        // The run reported can reach beyond the range on both sides and is cut to it. With runs
        // (0, 4) and (4, 4) and the range (2, 4), end is 6 and the styles get (2, 2) and (4, 2).
        const NSUInteger start = std::max(run.location, range.location);
        NSRange selected = NSMakeRange(start, std::min(NSMaxRange(run), end) - start);
        style->setTextStorage_selectedRanges_selectedRangeCount(this, &selected, 1);
        // The runs' rewrites register their inverses with the changed style's undo manager.
        if (_baseStyle->isUndoEnabled())
            style->enableUndo();
        // Listening starts after the selected range is set, because style_didChange ignores a
        // selection style that has no ranges.
        style->addListener(this);
        styles->addObject(style);
    }
    return styles;
}

Ref<NSArray> RKStyledTextStorage::styles() {
    if (length() == 0)
        return emptyStyles();
    return stylesForRange(NSMakeRange(0, length()));
}

// The storage does not listen to this style, so editing it leaves the runs alone. The caller
// passes it on to styleForInspectingTextAttributesChanged instead, which compares the range stored
// here with the selection of that moment. The range may be empty, as at an insertion point.
Ref<RKTextSelectionStyle> RKStyledTextStorage::styleForInspectingTypingAttributes_range(NSDictionary* typingAttributes,
                                                                                        NSRange range) {
    Ref<RKTextSelectionStyle> style = newSelectionStyle(typingAttributes, _baseStyle);
    style->removeRedundantValues();
    style->removeLocalInternalValues();
    style->setSelectionRelativeName(RKStyleLocalizedString(NS("Text insertion")));
    style->setTextStorage_selectedRanges_selectedRangeCount(this, &range, 1);
    return style;
}

void RKStyledTextStorage::styleForInspectingTextAttributesChanged_currentSelectionRange_setTypingAttributes(
    RKStyle* style, NSRange currentSelectionRange, const std::function<void(NSDictionary*)>& setTypingAttributes) {
    NSRange range = currentSelectionRange;
    // A selection style counts only while its first range is still the current selection: one made
    // for (3, 0) installs nothing once the selection is (4, 0). Any other kind of style keeps the
    // current range and so is installed.
    if (auto* selection = cast<RKTextSelectionStyle>(style)) {
        if (selection->selectedRangeCount() == 0)
            return;
        range = selection->selectedRangeAtIndex(0);
    }
    if (range == currentSelectionRange)
        setTypingAttributes(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style));
}

// Text that is a single run without an attachment gives that run's style directly. Otherwise the
// first run's values are copied and each further run takes away what it does not share: with sizes
// 12 and 20 and italic in both, the size goes and italic stays. Empty text, or text of attachments
// alone, leaves a style with no values of its own over the base style.
Ref<RKStyle> RKStyledTextStorage::newFullRangeStyle() {
    RKStyleContext* context = _baseStyle->context();
    NSRange first{0, 0};
    if (length() > 0) {
        NSDictionary* attributes = _contents->attributesAtIndex_effectiveRange(0, &first);
        if (first.length == length() && !attributes->objectForKey(WJAttachmentAttributeName))
            return NSAttributedString_RKExtensions::newStyleFromTextAttributes_cascadeStyle_context(attributes, _baseStyle,
                                                                                                   context);
    }
    Ref<RKStyle> shared = RKStyle::styleWithContext(context, NSArray::arrayWithObject(_baseStyle));
    bool seenRun = false;
    NSRange run{0, 0};
    for (NSUInteger index = 0; index < length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = _contents->attributesAtIndex_effectiveRange(index, &run);
        // Attachment runs have no say in what is shared. The first run may be one of them, which
        // is why seenRun, and not index 0, decides which run supplies the starting values.
        if (attributes->objectForKey(WJAttachmentAttributeName))
            continue;
        Ref<RKStyle> style = NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(attributes, context);
        if (!seenRun)
            shared->setStyle(style);
        else
            shared->removeAttributesBasedOnStyle_comparison(style, RKStyleKeepShared);
        seenRun = true;
    }
    return shared;
}

bool RKStyledTextStorage::setValue_forAttribute_range(NSObject* value, RKStyleAttribute* attribute, NSRange range) {
    if (range.length == 0)
        return false;
    bool changed = false;
    Ref<NSArray> selections = stylesForRange(range);
    // The call stands before "|| changed" so that it is made for each style; the other way round,
    // the loop would stop setting values after the first change. The styles were all collected
    // beforehand, and their ranges stay right because attributes do not alter the length.
    for (const id& style : *selections)
        changed = cast<RKStyle>(style.get())->setValue_forAttribute(value, attribute) || changed;
    return changed;
}

bool RKStyledTextStorage::setValue_forAttribute(NSObject* value, RKStyleAttribute* attribute) {
    return setValue_forAttribute_range(value, attribute, NSMakeRange(0, length()));
}

void RKStyledTextStorage::deleteLocalStyles(NSRange range) {
    if (range.length == 0)
        return;
    Ref<NSArray> selections = stylesForRange(range);
    for (const id& style : *selections)
        cast<RKStyle>(style.get())->removeLocallyDefinedAttributesAndInheritedNamedStyles();
}

void RKStyledTextStorage::deleteLocalStyles() { deleteLocalStyles(NSMakeRange(0, length())); }

// Works on a copy of the contents, so the storage keeps its style attributes.
Ref<NSMutableAttributedString> RKStyledTextStorage::copyNormalMutableAttributedString() {
    auto copy = make<NSMutableAttributedString>(_contents.get());
    RKRemoveStyleTextAttributes(copy);
    return copy;
}

Ref<RKStyledTextStorage> RKStyledTextStorage::styledTextStorageFromSubrange(NSRange range) {
    // The whole range gives this very storage, not a copy, so edits to the result are edits to
    // this text. Other ranges give a new storage that shares the same base style object.
    if (range.location == 0 && range.length == length())
        return this;
    return initWithAttributedString_baseStyle(_contents->attributedSubstringFromRange(range), _baseStyle);
}

void RKStyledTextStorage::replaceAllOccurrencesOfCharactersInSet_withString(NSCharacterSet* characterSet,
                                                                           NSString* replacement) {
    const NSUInteger replacementLength = replacement ? replacement->length() : 0;
    NSUInteger index = 0;
    while (index < length()) {
        NSRange found = rangeOfCharacterFromSet(characters(), characterSet, NSLiteralSearch,
                                                NSMakeRange(index, length() - index));
        if (found.location == static_cast<NSUInteger>(NSNotFound) || found.length == 0)
            break;
        replaceCharactersInRange_withString(found, replacement);
        // Goes on behind the replacement, so a replacement that contains characters of the set is
        // not replaced again without end. In "a\tb\tc\t" with two spaces for each tab, the finds
        // are at 1, 4 and 7 and the index moves to 3, 6 and 9, the new length. The length is read
        // afresh on each pass because the edits change it.
        index = found.location + replacementLength;
    }
}

id RKStyledTextStorage::mutableCopy() {
    // The copy gets a base style object of its own in the same context, unlike a subrange storage.
    // Its values are filled in with notifications off, which must be turned on again before the
    // style is used.
    Ref<RKStyle> base = RKStyle::styleWithContext(_baseStyle->context());
    base->disableChangeNotifications();
    base->setStyle(_baseStyle);
    base->enableChangeNotifications();
    return initWithAttributedString_baseStyle(_contents, base);
}
