// How a style change reaches the runs of a styled storage: each run follows the change only where
// its value was the one the changed style had before, and each rewrite registers its inverse.
#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleValueReading.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/RKTextSelectionStyle.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// A style without an undo manager counts as neither undoing nor redoing, so its changes are
// applied.
bool isUndoingOrRedoing(NSUndoManager* undoManager) {
    return undoManager && (undoManager->isUndoing() || undoManager->isRedoing());
}

// The run's attributes with a new descriptor and its font, or the run's own attributes when the
// descriptor does not change.
Ref<NSDictionary> withDescriptor(NSDictionary* attributes, WJFontDescriptor* old, Ref<WJFontDescriptor> descriptor) {
    // Handing back the same dictionary object lets _applyChange see by pointer that the run needs
    // no write.
    if (descriptor.get() == old)
        return attributes;
    Ref<NSMutableDictionary> changed = attributes ? NSMutableDictionary::dictionaryWithDictionary(attributes)
                                                  : NSMutableDictionary::dictionary();
    changed->setObject_forKey(descriptor, WJFontDescriptorAttributeName);
    // Descriptor and font are replaced together. A font left over from the old descriptor would
    // later look like a font the run had been given explicitly, and the general path would
    // preserve it.
    if (CTFont* font = descriptor->font())
        changed->setObject_forKey(font, kCTFontAttributeName);
    else
        changed->removeObjectForKey(kCTFontAttributeName);
    return changed;
}

Ref<NSDictionary> withColor(NSDictionary* attributes, const _RKStyleChangeEntry& entry, RKColorStyleAttribute* attribute,
                            NSString* drawingKey, NSString* colorKey) {
    // A run without a colour counts as having the attribute's default. A change from that default
    // to red therefore also colours runs that never had a colour set.
    Ref<HVColor> current = RKColorForTextAttributes(attributes, drawingKey, colorKey);
    NSObject* value = current ? static_cast<NSObject*>(current.get()) : attribute->defaultValue();
    auto* newColor = cast<HVColor>(entry.newValue.get());
    if (!RKStyleValuesEqual(value, entry.oldValue) || !newColor)
        return attributes;
    Ref<NSMutableDictionary> changed = attributes ? NSMutableDictionary::dictionaryWithDictionary(attributes)
                                                  : NSMutableDictionary::dictionary();
    RKSetColorTextAttribute(changed, drawingKey, colorKey, newColor);
    return changed;
}

// The one-entry changes of frequent attributes, made by editing a copy of the run's dictionary.
// Null for a change that needs the general path.
Ref<NSDictionary> fastPathAttributes(NSDictionary* attributes, const _RKStyleChangeEntry& entry) {
    NSString* key = entry.key;
    // Shared shape of the font changes: matches tells whether the run still has the changed
    // style's old value, derive makes the new descriptor. A run that does not match gets its own
    // dictionary back, not null, so the caller does not go on to the general path for it.
    auto fontChange = [&](auto matches, auto derive) -> Ref<NSDictionary> {
        Ref<WJFontDescriptor> desired = RKCreateDesiredFontDescriptor(attributes);
        if (!matches(desired.get()))
            return attributes;
        return withDescriptor(attributes, desired, derive(desired.get()));
    };
    if (key->isEqualToString(NS("font-size"))) {
        // Runs are written with the clamped size, so the old value has to be clamped as well. If a
        // style went beyond the limit, its runs hold the limit and would otherwise no longer match
        // on the next change.
        float oldSize = RKClampToExtent(RKFloatOfValue(entry.oldValue), RKFontSizeStyleAttribute);
        float newSize = RKClampToExtent(RKFloatOfValue(entry.newValue), RKFontSizeStyleAttribute);
        return fontChange([&](WJFontDescriptor* d) { return d->size() == oldSize; },
                          [&](WJFontDescriptor* d) { return d->newFontDescriptorWithSize(newSize); });
    }
    if (key->isEqualToString(NS("font-family"))) {
        return fontChange([&](WJFontDescriptor* d) { return RKStyleValuesEqual(d->family(), entry.oldValue); },
                          [&](WJFontDescriptor* d) { return d->newFontDescriptorWithFamily(cast<NSString>(entry.newValue.get())); });
    }
    if (key->isEqualToString(NS("font-weight"))) {
        auto oldWeight = static_cast<NSInteger>(RKFloatOfValue(entry.oldValue));
        auto newWeight = static_cast<NSInteger>(RKClampToExtent(RKFloatOfValue(entry.newValue), RKFontWeightStyleAttribute));
        return fontChange([&](WJFontDescriptor* d) { return d->weight() == oldWeight; },
                          [&](WJFontDescriptor* d) { return d->newFontDescriptorWithWeight(newWeight); });
    }
    if (key->isEqualToString(NS("font-italic"))) {
        return fontChange([&](WJFontDescriptor* d) { return d->italic() == RKBoolOfValue(entry.oldValue); },
                          [&](WJFontDescriptor* d) { return d->newFontDescriptorWithItalic(RKBoolOfValue(entry.newValue)); });
    }
    if (key->isEqualToString(NS("font-condensed"))) {
        return fontChange(
            [&](WJFontDescriptor* d) { return d->condensed() == RKBoolOfValue(entry.oldValue); },
            [&](WJFontDescriptor* d) { return d->newFontDescriptorWithCondensed(RKBoolOfValue(entry.newValue)); });
    }
    if (key->isEqualToString(NS("font-fill")))
        return withColor(attributes, entry, RKFontFillStyleAttribute, kCTForegroundColorAttributeName,
                         RKOriginalWJForegroundColorAttributeName);
    if (key->isEqualToString(NS("text-background-color")))
        return withColor(attributes, entry, RKTextBackgroundColorStyleAttribute, WJBackgroundColorAttributeName,
                         RKOriginalWJBackgroundColorAttributeName);
    return nullptr;
}

// The run's values are its effective ones, and those of them that match the defaults are not kept
// locally; under inherited styles such a value would turn into the named style's. Every key the
// change does not name keeps the run's value.
void keepRunValues(RKStyle* before, RKStyle* after, const std::vector<_RKStyleChangeEntry>& entries) {
    // Goes through the registry's keys and not the run's, because a named style can bring in a
    // value the run's attributes say nothing about.
    for (const id& key : before->registry()->styleDictionaryTemplate()->keyObjects()) {
        bool named = false;
        for (const _RKStyleChangeEntry& entry : entries)
            named = named || entry.key->isEqual(key);
        // The caller has already decided the values of the keys the change names; setting the
        // run's value here would undo that.
        if (named)
            continue;
        NSObject* runValue = before->valueForAttributeKey(key);
        // Sets a value only where the inherited styles would alter it. A run of size 12 that
        // inherits a heading of size 20 reads 12 in before and 20 in after, so 12 is set locally;
        // values that agree stay unset and keep following the named style.
        if (!RKStyleValuesEqual(after->valueForAttributeKey(key), runValue))
            after->setValue_forAttributeKey(runValue, key);
    }
}

}  // namespace

void RKStyledTextStorage::style_didChange(RKStyle* style, RKStyleChange* change) {
    NSUndoManager* undoManager = style->undoManager();
    // While undoing or redoing, the registered inverse edits restore the runs themselves.
    if (isUndoingOrRedoing(undoManager))
        return;
    if (style == _baseStyle) {
        // A base style change covers the whole text. The null flag makes each rewritten run a
        // batch of its own.
        _applyChange_range_undoManager_isEditing(change, NSMakeRange(0, length()), undoManager, nullptr);
        return;
    }
    // Other styles have no place in the text, and a selection style without ranges names none, so
    // both are ignored.
    auto* selection = cast<RKTextSelectionStyle>(style);
    if (!selection || selection->selectedRangeCount() == 0)
        return;
    // Shared by all the ranges. The first run that is really written opens the batch and sets the
    // flag, so a change that alters nothing opens none and observers are not told of it.
    bool isEditing = false;
    // The list is copied: the edits it makes are processed when the batch ends, not before.
    std::vector<NSRange> ranges;
    for (NSUInteger i = 0; i < selection->selectedRangeCount(); ++i)
        ranges.push_back(selection->selectedRangeAtIndex(i));
    for (const NSRange& range : ranges)
        _applyChange_range_undoManager_isEditing(change, range, undoManager, &isEditing);
    if (isEditing)
        endEditing();
}

void RKStyledTextStorage::_applyChange_range_undoManager_isEditing(RKStyleChange* change, NSRange range,
                                                                   NSUndoManager* undoManager, bool* isEditing) {
    RKStyleContext* context = _baseStyle->context();
    // The range comes from a style that may be older than the present text, so its end is clamped.
    // The subtraction in the loop cannot go below zero, since the loop is entered only when the
    // start lies before end.
    const NSUInteger end = std::min(NSMaxRange(range), length());
    NSRange run{0, 0};
    for (NSUInteger index = range.location; index < end; index = NSMaxRange(run)) {
        // Asks for the run within the range, so what is written never reaches outside it. The
        // reference keeps the old dictionary alive while the storage replaces it.
        Ref<NSDictionary> old =
            _contents->attributesAtIndex_longestEffectiveRange_inRange(index, &run, NSMakeRange(range.location, end - range.location));
        Ref<NSDictionary> changed = _newTextAttributesFromAttributes_byApplyingChange_context(old, change, context);
        // The general path builds a new dictionary even when nothing differs, so a comparison of
        // values follows the one of pointers. Without it, such a run would open a batch and
        // register an undo that does nothing.
        if (changed != old && !RKStyleValuesEqual(changed, old))
            _setAttributes_oldAttributes_range_undoManager_isEditing(changed, old, run, undoManager, isEditing);
    }
}

// The flag has three states: null gives this write a batch of its own, false opens a shared batch
// and sets it to true, and true joins the batch already open. Whoever supplies the flag must call
// endEditing if it comes back true.
void RKStyledTextStorage::_setAttributes_oldAttributes_range_undoManager_isEditing(NSDictionary* attributes,
                                                                                   NSDictionary* oldAttributes,
                                                                                   NSRange range,
                                                                                   NSUndoManager* undoManager,
                                                                                   bool* isEditing) {
    // The arguments are plain pointers, and the undo handler runs long after this call, so both
    // dictionaries are held by references that the handler copies.
    Ref<NSDictionary> kept = oldAttributes;
    Ref<NSDictionary> written = attributes;
    if (!isEditing) {
        beginEditing();
    } else if (!*isEditing) {
        *isEditing = true;
        beginEditing();
    }
    // A raised NSException is logged and goes no further, so the endEditing that belongs to the
    // beginEditing above is still reached.
    try {
        setAttributes_range(written, range);
    } catch (const NSException& exception) {
        NSLog(NS("%s:%d Ignoring exception raised while setting text attributes: %@"), __FILE__, __LINE__,
              exception.reason());
    }
    // A shared batch stays open here; style_didChange closes it after the last range.
    if (!isEditing)
        endEditing();
    if (undoManager) {
        // The inverse is this same method with the two dictionaries exchanged. Run during an undo,
        // it registers its own inverse, which becomes the redo. It passes null for the flag
        // because the original one was a local of a call that has long returned. The range still
        // fits because undo works backwards, through later edits first.
        undoManager->registerUndoWithTarget_handler(this, [kept, written, range, undoManager](NSObject* target) {
            static_cast<RKStyledTextStorage*>(target)->_setAttributes_oldAttributes_range_undoManager_isEditing(
                kept, written, range, undoManager, nullptr);
        });
    }
}

Ref<NSDictionary> RKStyledTextStorage::_newTextAttributesFromAttributes_byApplyingChange_context(NSDictionary* attributes,
                                                                                                RKStyleChange* change,
                                                                                                RKStyleContext* context) {
    auto* runInherited = cast<NSArray>(attributes ? attributes->objectForKey(RKInheritedStyles) : nullptr);
    const bool runInherits = runInherited && runInherited->count() > 0;
    const _RKStyleChangeEntry& inheritedEntry = change->inheritedNamedStylesEntry();
    // The short path needs a run without named styles and a change that leaves their list alone;
    // with either present, values have to be resolved through the inherited styles.
    if (!runInherits && !inheritedEntry.key) {
        if (change->entryCount() == 0)
            return attributes;
        if (change->entryCount() == 1) {
            // A dictionary that comes back settles the run, even if it is the one passed in; null
            // means the key has no short form.
            if (Ref<NSDictionary> fast = fastPathAttributes(attributes, change->entries().front()))
                return fast;
        }
    }
    Ref<NSDictionary> styleAttributes = attributes;
    Ref<NSArray> currentList = NSArray::array();
    if (runInherits) {
        // The list is taken out of the copy so that both styles below read the run's own values
        // first. The list the run ends up with is then set on after alone.
        Ref<NSMutableDictionary> without = NSMutableDictionary::dictionaryWithDictionary(attributes);
        without->removeObjectForKey(RKInheritedStyles);
        styleAttributes = without.get();
        currentList = runInherited;
    }
    // Two styles from the same attributes: before stays as it was for the comparisons, and after
    // takes the changes. With a single one, a value already written could decide how a later entry
    // is judged.
    Ref<RKStyle> before = NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(styleAttributes, context);
    Ref<RKStyle> after = NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(styleAttributes, context);
    after->disableChangeNotifications();
    // The list follows the same rule as the values. For a change from an empty list to one with a
    // heading, a run without named styles gets the heading, while a run with another list keeps
    // its own.
    if (inheritedEntry.key && RKStyleValuesEqual(currentList, inheritedEntry.oldValue))
        after->setInheritedStyles(cast<NSArray>(inheritedEntry.newValue.get()));
    else
        after->setInheritedStyles(currentList);
    bool changesFont = false;
    const std::vector<_RKStyleChangeEntry>& entries = change->entries();
    // Runs from the last entry to the first. The index is tested before it is lowered, so the
    // unsigned counter ends at entry 0, and no entries means no pass.
    for (size_t i = entries.size(); i-- > 0;) {
        const _RKStyleChangeEntry& entry = entries[i];
        NSObject* current = before->valueForAttributeKey(entry.key);
        // For a size change from 12 to 18, a run of 12 becomes 18 and a run of 20 is set to 20
        // again. Setting the current value matters when named styles are inherited, as the run
        // would otherwise take theirs.
        after->setValue_forAttributeKey(RKStyleValuesEqual(current, entry.oldValue) ? entry.newValue.get() : current,
                                        entry.key);
        changesFont = changesFont || RKIsFontAttributeKey(entry.key);
    }
    // Has to come after the list and the entries are in place, because it compares what after now
    // resolves to. Without inherited styles there is nothing that could replace a run's value.
    if (after->countOfInheritedStyles() > 0)
        keepRunValues(before, after, entries);
    // A run whose font is not its descriptor's (text from RTF, say) keeps it unless the font changes.
    CTFont* explicitFont = nullptr;
    if (!changesFont && attributes) {
        auto* font = cast<CTFont>(attributes->objectForKey(kCTFontAttributeName));
        auto* descriptor = cast<WJFontDescriptor>(attributes->objectForKey(WJFontDescriptorAttributeName));
        // The font counts as the run's own when there is no descriptor, or when the descriptor
        // yields a different font object.
        if (font && (!descriptor || descriptor->font() != font))
            explicitFont = font;
    }
    return RKCopyTextAttributesForStyle(after, explicitFont);
}
