#pragma once
// The editable text model of the text editor: an attributed string that records what changes
// while it is edited and announces each finished batch of changes, as the desktop text system's
// text storage does. This abstract class keeps the bookkeeping of edits, batches, the delegate
// and the notifications; a subclass keeps the characters and attributes, supplying the primitives
// and reporting every change with edited_range_changeInLength after making it.
// WJConcreteTextStorage keeps them in a platform attributed string; making the class
// WJTextStorage_ from its class object gives one of those.
//
// Each batch ends in processEditing, which posts "WJTextStorageWillProcessEditingNotification"
// then "WJTextStorageDidProcessEditingNotification" with the storage as their object. The
// delegate hears of edits only as an observer of those notifications, subscribed to each one it
// answers.
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSNotification.h"

class NSUndoManager;

inline constexpr NSString* WJTextStorageWillProcessEditingNotification =
    NS("WJTextStorageWillProcessEditingNotification");
inline constexpr NSString* WJTextStorageDidProcessEditingNotification = NS("WJTextStorageDidProcessEditingNotification");

// What changed in an edit: the attributes, the characters, or both.
enum WJTextStorageEditActions : NSUInteger {
    WJTextStorageEditedAttributes = 1,
    WJTextStorageEditedCharacters = 2,
};

// Adopted by an object (the storage subscribes it to notifications); both operations optional.
class WJTextStorageDelegate {
public:
    virtual ~WJTextStorageDelegate() = default;
    // Whether the delegate answers each operation: it is subscribed only to those it answers.
    virtual bool answersTextStorageWillProcessEditing() const { return false; }
    virtual bool answersTextStorageDidProcessEditing() const { return false; }
    virtual void textStorageWillProcessEditing(NSNotification*) {}
    virtual void textStorageDidProcessEditing(NSNotification*) {}
};

class WJTextStorage_ : public NSMutableAttributedString {
    VORN_DECLARE_CLASS(WJTextStorage_)
public:
    ~WJTextStorage_() override;

    // The primitives, each supplied by a subclass.
    Ref<NSString> string() const override = 0;
    std::u16string_view characters() const override = 0;
    NSUInteger length() const override = 0;
    NSDictionary* attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const override = 0;
    void replaceCharactersInRange_withString(NSRange range, NSString* string) override = 0;
    void setAttributes_range(NSDictionary* attributes, NSRange range) override = 0;

    // Records one edit: what changed (WJTextStorageEditActions), the range it changed in the
    // coordinates before it, and the change in length. Outside a batch it is processed at once.
    void edited_range_changeInLength(NSUInteger mask, NSRange range, NSInteger delta);
    // Posts the two notifications; a subclass that extends it calls this first.
    virtual void processEditing();
    // What the pending edits changed, meaningful while their notifications are delivered: the
    // range is in the coordinates of the text after them, NSNotFound when nothing is pending.
    NSUInteger editedMask() const { return _editedMask; }
    NSRange editedRange() const { return _editedRange; }
    NSInteger changeInLength() const { return _changeInLength; }

    // Not owned: the delegate sets itself to null before it goes away.
    WJTextStorageDelegate* delegate() const { return _delegate; }
    void setDelegate(WJTextStorageDelegate* delegate);

    // Batches nest; the outermost endEditing processes what the batch recorded, even nothing.
    void beginEditing() override;
    void endEditing() override;

    // There is none here: editing works without undo. A subclass may answer one.
    virtual NSUndoManager* undoManager();
    virtual void fixFontAttributeInRange(NSRange) {}
    virtual void _undoRedoTextOperation(NSObject*) {}

protected:
    WJTextStorage_() : NSMutableAttributedString(ContentsElsewhere{}) {}

private:
    void subscribe(WJTextStorageDelegate* delegate);
    void unsubscribe(WJTextStorageDelegate* delegate);
    void processPendingEdits();

    WJTextStorageDelegate* _delegate = nullptr;
    NSUInteger _editingCount = 0;
    NSUInteger _editedMask = 0;
    NSInteger _changeInLength = 0;
    NSRange _editedRange{static_cast<NSUInteger>(NSNotFound), 0};
};
