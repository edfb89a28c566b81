/*
 * Remembers which character ranges of a text storage a style was made from, and forgets them once
 * an edit changes the text's length. The setter records the storage and subscribes by one of two
 * routes: direct observer calls from a styled storage, or a Foundation notification from another
 * one. Both routes end in storageDidProcessEditing, and the destructor undoes the subscription
 * that was made. The ranges stay readable after a styled storage is gone, though the storage
 * pointer is then null.
 */
#include "styled-text/Text/RKTextSelectionStyle.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKTextSelectionStyle, RKStyle)

RKTextSelectionStyle::~RKTextSelectionStyle() {
    if (_useBulkObserver) {
        // The pointer is null when the styled storage was destroyed first, because
        // styledTextStorageDestroyed cleared it; there is then nothing to unsubscribe from.
        if (auto* storage = static_cast<RKStyledTextStorage*>(_textStorage))
            storage->removeProcessEditingObserver(this);
    } else if (_heldTextStorage) {
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, WJTextStorageDidProcessEditingNotification,
                                                                          _heldTextStorage);
    }
}

void RKTextSelectionStyle::setTextStorage_selectedRanges_selectedRangeCount(WJTextStorage_* storage,
                                                                            const NSRange* ranges, NSUInteger count) {
    _textStorage = storage;
    _selectedRanges.assign(ranges, ranges + count);
    // A raw pointer is enough for a styled storage because it announces its own destruction. The
    // notification route brings no such call, so the other branch holds the storage to keep the
    // pointer valid.
    if (auto* styled = cast<RKStyledTextStorage>(storage)) {
        styled->addProcessEditingObserver(this);
        _useBulkObserver = true;
    } else if (storage) {
        _heldTextStorage = storage;
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { textStorageDidProcessEditing(notification); },
            WJTextStorageDidProcessEditingNotification, storage);
    }
}

NSRange RKTextSelectionStyle::selectedRangeAtIndex(NSUInteger index) const {
    if (index >= selectedRangeCount())
        RKStyleRaise(NSRangeException, NS("Requested range index %lu is >= count of %lu"), static_cast<unsigned long>(index),
                     static_cast<unsigned long>(selectedRangeCount()));
    return _selectedRanges[index];
}

void RKTextSelectionStyle::storageDidProcessEditing(WJTextStorage_* storage) {
    // Only the length counts: replacing five characters with five others gives a change of 0 and
    // keeps the ranges, while typing one character gives 1 and drops them all.
    if (storage == _textStorage && storage->changeInLength() != 0)
        _selectedRanges.clear();
}

void RKTextSelectionStyle::styledTextStorageDidProcessEditing(RKStyledTextStorage* storage) {
    storageDidProcessEditing(storage);
}

void RKTextSelectionStyle::textStorageDidProcessEditing(NSNotification* notification) {
    storageDidProcessEditing(cast<WJTextStorage_>(notification->object()));
}

void RKTextSelectionStyle::styledTextStorageDestroyed(RKStyledTextStorage* storage) {
    if (storage == _textStorage)
        _textStorage = nullptr;
}

Ref<NSMutableDictionary> RKTextSelectionStyle::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = RKStyle::debugDictionary();
    if (_selectedRanges.empty())
        return dictionary;
    Ref<NSMutableArray> ranges = NSMutableArray::array();
    for (const NSRange& range : _selectedRanges)
        ranges->addObject(NSString::stringWithFormat(NS("{%lu, %lu}"), static_cast<unsigned long>(range.location),
                                                     static_cast<unsigned long>(range.length)));
    dictionary->setObject_forKey(ranges, NS("selectedRanges"));
    return dictionary;
}
