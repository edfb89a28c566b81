/*
 * Keeps a document's tile in step with its file item. When an item is set, itemChanged copies its
 * present state onto the preview view; after that, key-value observing reports changes and
 * observeItemKeyPath applies them one at a time. The item may be null, and the methods that read
 * it then fall back to an unselected tile with no badge and no label.
 */
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"

#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"
#include "platform/UIKit/UIColor.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIDocumentPickerFileItemView, YJIDocumentPickerItemView)

namespace {

// Its address marks this class's own observations; the value is not used.
int fileItemObservationContext;

// Shared by adding and removing, so the two stay matched. A new key path also needs a branch in
// observeItemKeyPath.
constexpr NSString* observedFileItemKeyPaths[] = {NS("selected"), NS("isUbiquitous"), NS("downloadRequested")};

// One more sentence of the spoken label: " %@.".
void appendSentence(Ref<NSString>& label, NSString* text) { label = label->stringByAppendingFormat(NS(" %@."), text); }

}  // namespace

YJIDocumentPreview* YJIDocumentPickerFileItemView::preview() { return currentPreview(); }

Ref<NSSet> YJIDocumentPickerFileItemView::previewedFileItems() {
    return item() ? NSSet::setWithObject(item()) : NSSet::set();
}

void YJIDocumentPickerFileItemView::startObservingItem(TQSDocumentStoreItem* item) {
    // No options are asked for, so there is no first notification with the current value;
    // itemChanged supplies that state.
    for (NSString* keyPath : observedFileItemKeyPaths)
        item->addObserver_forKeyPath_options_context(this, keyPath, NSKeyValueObservingOptions(0),
                                                     &fileItemObservationContext);
}

// Has to use the same key paths and context as the adding side, since removing an observer that
// was not registered raises an exception.
void YJIDocumentPickerFileItemView::stopObservingItem(TQSDocumentStoreItem* item) {
    for (NSString* keyPath : observedFileItemKeyPaths)
        item->removeObserver_forKeyPath_context(this, keyPath, &fileItemObservationContext);
}

bool YJIDocumentPickerFileItemView::observeItemKeyPath(NSString* keyPath, void* context) {
    // A false return tells the caller that the change belongs to some other observation.
    if (context != &fileItemObservationContext)
        return false;
    TQSDocumentStoreFileItem* item = fileItem();
    if (keyPath->isEqualToString(NS("selected")))
        previewView()->setSelected(item && item->selected());
    else if (keyPath->isEqualToString(NS("isUbiquitous")))
        ubiquityChanged();
    else if (keyPath->isEqualToString(NS("downloadRequested")))
        previewView()->setDownloadRequested(item && item->downloadRequested());
    return true;
}

// Lets the base class update first, then copies both flags, clearing them when there is no item so
// that a reused tile does not keep the last document's state.
void YJIDocumentPickerFileItemView::itemChanged() {
    YJIDocumentPickerItemView::itemChanged();
    TQSDocumentStoreFileItem* item = fileItem();
    previewView()->setSelected(item && item->selected());
    previewView()->setDownloadRequested(item && item->downloadRequested());
}

void YJIDocumentPickerFileItemView::ubiquityChanged() {
    TQSDocumentStoreFileItem* item = fileItem();
    // The badge needs cloud storage to be on and an item outside it; in other cases null removes
    // an earlier badge.
    bool notInCloud = ubiquityEnabled() && item && !item->isUbiquitous();
    nameAndDateView()->setNameBadgeImage(notInCloud ? UIImage::imageNamed(NS("YJINotInCloud.png")).get() : nullptr);
}

void YJIDocumentPickerFileItemView::setDraggingState(NSInteger state) {
    YJIDocumentPickerItemView::setDraggingState(state);
    // Any state other than drop target clears the colour.
    setBackgroundColor(state == YJIDocumentPickerItemViewDropTarget ? UIColor::greenColor().get() : nullptr);
}

// Shrinks to 96 percent in 0.17 s and, by autoreversing, grows back in another 0.17 s. The layer's
// own transform is not changed, so nothing needs resetting afterwards.
void YJIDocumentPickerFileItemView::bounceDown() {
    Ref<CABasicAnimation> animation = CABasicAnimation::animationWithKeyPath(NS("transform"));
    animation->toValue = valueWithCATransform3D(CATransform3DMakeScale(0.96, 0.96, 1)).get();
    animation->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    animation->duration = 0.17;
    animation->autoreverses = true;
    layer()->addAnimation_forKey(animation.get(), NS("bounceTransform"));
}

// Builds sentences in a fixed order, for example "Notes. Not downloaded.", then the date, then
// "Not in iCloud."
Ref<NSString> YJIDocumentPickerFileItemView::accessibilityLabel() const {
    TQSDocumentStoreFileItem* item = fileItem();
    if (!item)
        return nullptr;
    Ref<NSString> label = item->name()->stringByAppendingString(NS("."));
    // At most one transfer state is spoken: a conflict hides a missing download, which hides a
    // missing upload.
    if (item->hasUnresolvedConflicts())
        appendSentence(label, YJILocalizedString(NS("In conflict")).get());
    else if (!item->isDownloaded())
        appendSentence(label, YJILocalizedString(NS("Not downloaded")).get());
    else if (!item->isUploaded())
        appendSentence(label, YJILocalizedString(NS("Not uploaded")).get());
    appendSentence(label, TQSDocumentStoreItem::displayStringForDate(item->date().get()).get());
    if (ubiquityEnabled() && !item->isUbiquitous())
        appendSentence(label, YJILocalizedString(NS("Not in iCloud")).get());
    return label;
}

UIAccessibilityTraits YJIDocumentPickerFileItemView::accessibilityTraits() const {
    TQSDocumentStoreFileItem* item = fileItem();
    return item && item->selected() ? UIAccessibilityTraitSelected : UIAccessibilityTraitNone;
}
