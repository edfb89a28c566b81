/*
 * Gathers the edits a subclass reports into one pending change and announces it through the
 * notification centre. Each report widens a shared mask, range and length change; outside a batch
 * it is processed at once, otherwise when the outermost endEditing brings the count to 0.
 * Processing posts the will and did notifications while the pending values can still be read, then
 * clears them. The delegate is reached only through subscriptions filtered on this storage, which
 * setDelegate and the destructor keep in step.
 */
#include "styled-text/Text/WJTextStorage_.h"

#include <atomic>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "styled-text/Text/WJConcreteTextStorage.h"

// The class itself makes a concrete storage: code that is handed the class WJTextStorage_ and
// makes an instance of it gets a working storage.
namespace vorn_detail {
template <>
id makeDefault<WJTextStorage_>() {
    return make<WJConcreteTextStorage>();
}
}  // namespace vorn_detail

VORN_DEFINE_CLASS(WJTextStorage_, NSMutableAttributedString)

namespace {

// The delegate interface is not itself an object type, so this casts across to the NSObject that
// the notification centre needs. A null delegate gives null; a delegate that is no object raises.
NSObject* observerOf(WJTextStorageDelegate* delegate) {
    auto* observer = dynamic_cast<NSObject*>(delegate);
    if (delegate && !observer)
        NSException::raise(NSInvalidArgumentException, NS("A text storage's delegate must be an object"));
    return observer;
}

}  // namespace

// Unsubscribing calls the delegate, so it must still exist unless it was set to null before.
WJTextStorage_::~WJTextStorage_() { unsubscribe(_delegate); }

void WJTextStorage_::edited_range_changeInLength(NSUInteger mask, NSRange range, NSInteger delta) {
    // An attribute change over no characters changes nothing; an empty range with the characters
    // bit is an insertion and is recorded.
    if (mask == WJTextStorageEditedAttributes && range.length == 0)
        return;
    _editedMask |= mask;
    if (_editedRange.location == static_cast<NSUInteger>(NSNotFound)) {
        // Replacing 3 characters at 5 with 5 gives {5, 3} and delta 2, recorded as {5, 5}. A
        // negative delta works too, since unsigned addition wraps round to the right length.
        _editedRange = NSMakeRange(range.location, range.length + NSUInteger(delta));
        _changeInLength = delta;
    } else {
        // Both ranges are in the coordinates before this edit, so they are joined first and delta
        // is added after. With {5, 5} pending, inserting one character at 20 gives location 5, end
        // 20 and the range {5, 16}.
        const NSUInteger location = std::min(_editedRange.location, range.location);
        const NSUInteger end = std::max(NSMaxRange(_editedRange), NSMaxRange(range));
        _editedRange = NSMakeRange(location, end + NSUInteger(delta) - location);
        _changeInLength += delta;
    }
    if (_editingCount == 0)
        processPendingEdits();
}

void WJTextStorage_::processPendingEdits() {
    // Must come before the reset, since observers read editedMask, editedRange and changeInLength
    // while it runs.
    processEditing();
    // The length is left as it was: with the location NSNotFound it means nothing.
    _editedRange.location = static_cast<NSUInteger>(NSNotFound);
    _editedMask = 0;
    _changeInLength = 0;
}

void WJTextStorage_::processEditing() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName_object(WJTextStorageWillProcessEditingNotification, this);
    center->postNotificationName_object(WJTextStorageDidProcessEditingNotification, this);
}

void WJTextStorage_::beginEditing() {
    NSMutableAttributedString::beginEditing();
    ++_editingCount;
}

void WJTextStorage_::endEditing() {
    // Checked before the decrement, as the unsigned count would wrap below 0.
    if (_editingCount == 0)
        NSException::raise(NSInternalInconsistencyException, NS("Ended editing without a matching begin."));
    if (--_editingCount > 0)
        return;
    processPendingEdits();
}

void WJTextStorage_::setDelegate(WJTextStorageDelegate* delegate) {
    // The old delegate is removed first, so setting the same one again does not make it hear each
    // edit twice.
    unsubscribe(_delegate);
    _delegate = delegate;
    subscribe(delegate);
}

void WJTextStorage_::subscribe(WJTextStorageDelegate* delegate) {
    NSObject* observer = observerOf(delegate);
    if (!observer)
        return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The block keeps a plain pointer to the delegate, and passing this as the object limits it to
    // notifications from this storage.
    if (delegate->answersTextStorageWillProcessEditing())
        center->addObserver_selector_name_object(
            observer, [delegate](NSNotification* notification) { delegate->textStorageWillProcessEditing(notification); },
            WJTextStorageWillProcessEditingNotification, this);
    if (delegate->answersTextStorageDidProcessEditing())
        center->addObserver_selector_name_object(
            observer, [delegate](NSNotification* notification) { delegate->textStorageDidProcessEditing(notification); },
            WJTextStorageDidProcessEditingNotification, this);
}

void WJTextStorage_::unsubscribe(WJTextStorageDelegate* delegate) {
    NSObject* observer = observerOf(delegate);
    if (!observer)
        return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Asks the same questions as subscribe, so a delegate's answers must stay the same while it is
    // set, or a subscription would remain.
    if (delegate->answersTextStorageWillProcessEditing())
        center->removeObserver_name_object(observer, WJTextStorageWillProcessEditingNotification, this);
    if (delegate->answersTextStorageDidProcessEditing())
        center->removeObserver_name_object(observer, WJTextStorageDidProcessEditingNotification, this);
}

NSUndoManager* WJTextStorage_::undoManager() {
    static std::atomic<bool> noted{false};
    if (!noted.exchange(true, std::memory_order_relaxed))
        KZFinishPortingLaterReport("KZFinishPortingLater at " __FILE__ ":" KZ_STRINGIFY(__LINE__),
                                   "-[WJTextStorage_ undoManager]", "Return an undo manager");
    return nullptr;
}
