#pragma once
// A style that stands for ranges of a text storage: made of the attributes of a selection's runs,
// so that an inspector shows and changes them as a style, which the styled storage then applies
// to the same ranges. The ranges mean particular characters only until the text's length
// changes; the first such edit drops them.
#include <vector>

#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/RKStyledTextStorage.h"

class RKTextSelectionStyle : public RKStyle, public RKStyledTextStorageProcessEditingObserver {
    VORN_DECLARE_CLASS(RKTextSelectionStyle)
public:
    RKTextSelectionStyle() = default;
    ~RKTextSelectionStyle() override;

    // Set once, right after the style is made. A styled storage is observed directly and not
    // held; any other storage is held and observed through its notification.
    void setTextStorage_selectedRanges_selectedRangeCount(WJTextStorage_* storage, const NSRange* ranges,
                                                          NSUInteger count);
    WJTextStorage_* textStorage() const { return _textStorage; }
    NSUInteger selectedRangeCount() const { return NSUIntegerFromSize(_selectedRanges.size()); }
    // Raises NSRangeException for an index not below the count.
    NSRange selectedRangeAtIndex(NSUInteger index) const;

    void styledTextStorageDidProcessEditing(RKStyledTextStorage* storage) override;
    void styledTextStorageDestroyed(RKStyledTextStorage* storage) override;
    void textStorageDidProcessEditing(NSNotification* notification);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    void storageDidProcessEditing(WJTextStorage_* storage);

    WJTextStorage_* _textStorage = nullptr;
    // The storage, when it is not a styled one.
    Ref<WJTextStorage_> _heldTextStorage;
    std::vector<NSRange> _selectedRanges;
    bool _useBulkObserver = false;
};
