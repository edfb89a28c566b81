/*
 * Binds a tile to one store item at a time through key-value observing. Setting an item moves the
 * observers over, then rebuilds label, status and previews; later changes refresh just the part
 * that their key path names. Preview loading asks the subclass for the documents, skips those that
 * already have a fitting preview, and adds the rest in one batch followed by one notification.
 * Moving into a window loads previews and leaving it drops them, while layout splits the bounds
 * between preview and label and applies the dragging and renaming states.
 */
#include "ui-library/iPad/YJIDocumentPickerItemView.h"

#include <cmath>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "ui-library/iPad/YJISingleDocumentCalls.h"
#include "ui-toolkit/Extensions/UIGestureRecognizer+YJIExtensions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(YJIDocumentPickerItemView, UIView)

namespace {

// Its address marks the registrations made here, so that changes a subclass registered with
// another context can be told apart.
int itemObservationContext;

// What every tile follows on its item.
constexpr NSString* observedItemKeyPaths[] = {
    NS("name"),          NS("date"),       NS("ready"),         NS("hasUnresolvedConflicts"), NS("isDownloaded"),
    NS("isDownloading"), NS("isUploaded"), NS("isUploading"),   NS("percentDownloaded"),      NS("percentUploaded"),
};

constexpr NSString* shrunkenTransformKey = NS("shrunkenTransform");
// Room between the preview and the label.
constexpr CGFloat previewBottomMargin = 7;
// How long new previews take to fade in.
constexpr NSTimeInterval previewFadeDuration = 0.33;

// A view counts as its own descendant, and a null view belongs to nothing.
bool isDescendant(UIView* view, UIView* ancestor) {
    for (; view; view = view->superview())
        if (view == ancestor)
            return true;
    return false;
}

Ref<CABasicAnimation> transformAnimation(CATransform3D from, CATransform3D to) {
    Ref<CABasicAnimation> animation = CABasicAnimation::animationWithKeyPath(NS("transform"));
    animation->fromValue = valueWithCATransform3D(from).get();
    animation->toValue = valueWithCATransform3D(to).get();
    animation->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    return animation;
}

}  // namespace

YJIDocumentPickerItemView::YJIDocumentPickerItemView(CGRect frame)
    : UIView(frame),
      _previewView(make<YJIDocumentPreviewView>(CGRectZero)),
      _nameAndDateView(make<YJIDocumentPickerItemNameAndDateView>(CGRectZero)) {
    addSubview(_previewView.get());
    addSubview(_nameAndDateView.get());
}

YJIDocumentPickerItemView::~YJIDocumentPickerItemView() {
    if (_item)
        stopObserving(_item.get());
}

// State

void YJIDocumentPickerItemView::setItem(TQSDocumentStoreItem* item) {
    // Setting the same item again must stop here, or its observers would be registered twice.
    if (_item.get() == item)
        return;
    // The observers come off while _item still holds the old item, since the assignment below may
    // release its last reference.
    if (_item)
        stopObserving(_item.get());
    _item = item;
    if (_item)
        startObserving(_item.get());
    itemChanged();
}

void YJIDocumentPickerItemView::startObserving(TQSDocumentStoreItem* item) {
    for (NSString* keyPath : observedItemKeyPaths)
        item->addObserver_forKeyPath_options_context(this, keyPath, NSKeyValueObservingOptions(0), &itemObservationContext);
    startObservingItem(item);
}

void YJIDocumentPickerItemView::stopObserving(TQSDocumentStoreItem* item) {
    for (NSString* keyPath : observedItemKeyPaths)
        item->removeObserver_forKeyPath_context(this, keyPath, &itemObservationContext);
    stopObservingItem(item);
}

void YJIDocumentPickerItemView::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                               NSDictionary* change, void* context) {
    // A foreign context goes to the subclass hook first and reaches UIView only if the hook
    // declines it.
    if (context != &itemObservationContext) {
        if (!observeItemKeyPath(keyPath, context))
            UIView::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    if (keyPath->isEqualToString(NS("name")))
        _nameChanged();
    else if (keyPath->isEqualToString(NS("date")))
        _dateChanged();
    else if (keyPath->isEqualToString(NS("ready"))) {
        // Outside a window nothing is loaded; willMoveToWindow does it when the tile enters one.
        if (window())
            loadPreviews();
    } else
        _updateStatus();
}

void YJIDocumentPickerItemView::setLandscape(bool landscape) {
    // Kept here as well as in the preview view, because loadPreviewsInWindow passes it to the
    // previews it makes later.
    _landscape = landscape;
    _previewView->setLandscape(landscape);
}

void YJIDocumentPickerItemView::setUbiquityEnabled(bool enabled) {
    if (_ubiquityEnabled == enabled)
        return;
    _ubiquityEnabled = enabled;
    ubiquityChanged();
}

void YJIDocumentPickerItemView::setDraggingState(NSInteger state) {
    if (_draggingState == state)
        return;
    _draggingState = state;
    setNeedsLayout();
}

void YJIDocumentPickerItemView::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    _previewView->setHighlighted(highlighted);
}

void YJIDocumentPickerItemView::setRenaming(bool renaming) {
    if (_renaming == renaming)
        return;
    _renaming = renaming;
    // The flag takes effect in layoutSubviews, which hides the preview during a rename.
    setNeedsLayout();
}

void YJIDocumentPickerItemView::setShrunken(bool shrunken) {
    if (_shrunken == shrunken)
        return;
    _shrunken = shrunken;
    CATransform3D tiny = CATransform3DMakeScale(0.001, 0.001, 1);
    // The layer's own transform is never changed. The shrinking animation stays on the layer after
    // it ends and holds the tiny scale, so the tile does not jump back to full size. Growing adds
    // its animation under the same key, which replaces the held one; with animations off the held
    // one is simply removed.
    if (shrunken) {
        Ref<CABasicAnimation> animation = transformAnimation(CATransform3DIdentity, tiny);
        animation->fillMode = kCAFillModeForwards;
        animation->removedOnCompletion = false;
        layer()->addAnimation_forKey(animation.get(), shrunkenTransformKey);
        setAlpha(0);
    } else if (UIView::areAnimationsEnabled()) {
        Ref<CABasicAnimation> animation = transformAnimation(tiny, CATransform3DIdentity);
        layer()->addAnimation_forKey(animation.get(), shrunkenTransformKey);
        setAlpha(1);
    } else {
        layer()->removeAnimationForKey(shrunkenTransformKey);
        setAlpha(1);
    }
}

void YJIDocumentPickerItemView::setEditing_animated(bool, bool) {}

void YJIDocumentPickerItemView::prepareForReuse() {
    setEditing_animated(false, false);
    // Clearing the item also takes the observers off, empties the label and drops the previews, so
    // a reused tile starts blank.
    setItem(nullptr);
}

bool YJIDocumentPickerItemView::getHitTapArea_withRecognizer(NSInteger* area, UIGestureRecognizer* recognizer) {
    // The area is written only when the answer is true; a tap on the tile outside both subviews
    // leaves it untouched.
    UIView* hit = hitView(recognizer);
    if (isDescendant(hit, _previewView.get())) {
        *area = YJIDocumentPickerItemViewTapAreaPreview;
        return true;
    }
    if (isDescendant(hit, _nameAndDateView.get())) {
        *area = YJIDocumentPickerItemViewTapAreaName;
        return true;
    }
    return false;
}

// Labels and status

void YJIDocumentPickerItemView::itemChanged() {
    // Old previews go first, so those of the former item neither stay visible nor take part in the
    // fit check of the load below.
    discardCurrentPreviews();
    _nameChanged();
    _dateChanged();
    _updateStatus();
    ubiquityChanged();
    if (_item && window())
        loadPreviews();
}

void YJIDocumentPickerItemView::_nameChanged() {
    Ref<NSString> name = _item ? _item->name() : nullptr;
    _nameAndDateView->setName(name ? name.get() : NSString::string().get());
    // The label's height depends on its texts, and the preview gets what the label leaves, so a
    // new name needs a layout of the whole tile.
    setNeedsLayout();
}

void YJIDocumentPickerItemView::_dateChanged() {
    Ref<NSDate> date = _item ? _item->date() : nullptr;
    _nameAndDateView->setDateString(date ? TQSDocumentStoreItem::displayStringForDate(date.get()).get()
                                         : NSString::string().get());
    setNeedsLayout();
}

void YJIDocumentPickerItemView::_updateStatus() {
    TQSDocumentStoreItem* item = _item.get();
    NSString* statusImageName = nullptr;
    double percent = 0;
    bool downloading = false;
    if (item) {
        // One badge at most, by priority: an item in conflict that is also not downloaded shows
        // the conflict.
        if (item->hasUnresolvedConflicts())
            statusImageName = NS("YJIDocumentStatusConflictingVersions.png");
        else if (!item->isDownloaded())
            statusImageName = NS("YJIDocumentStatusNotDownloaded.png");
        else if (!item->isUploaded())
            statusImageName = NS("YJIDocumentStatusNotUploaded.png");
        downloading = item->isDownloading();
        // The download's percentage wins if both transfers are reported at once.
        if (downloading)
            percent = item->percentDownloaded();
        else if (item->isUploading())
            percent = item->percentUploaded();
    }
    _previewView->setStatusImage(statusImageName ? UIImage::imageNamed(statusImageName).get() : nullptr);
    _previewView->setDownloading(downloading);
    // The bar shows strictly between the ends: 0 and 100 hide it, 50 shows it at 0.5.
    _previewView->setShowsProgress(percent > 0 && percent < 100);
    _previewView->setProgress(static_cast<float>(percent / 100));
}

Ref<NSString> YJIDocumentPickerItemView::accessibilityLabel() const { return _item ? _item->name() : nullptr; }

// Previews

Ref<NSSet> YJIDocumentPickerItemView::previewedFileItems() {
    // A tile kind must override this; the base class has no documents to offer and raises an
    // error.
    KZRaiseAbstractImplementation(this, "previewedFileItems", __FILE__, __LINE__);
}

void YJIDocumentPickerItemView::previewedFileItemsChanged() { loadPreviews(); }

bool YJIDocumentPickerItemView::hasFittingPreview(TQSDocumentStoreItem* item) {
    auto* fileItem = cast<TQSDocumentStoreFileItem>(item);
    Ref<NSURL> url = fileItem->fileURL();
    Ref<NSDate> date = fileItem->date();
    NSArray* previews = _previewView->previews();
    if (!previews)
        return false;
    for (NSObject* object : *previews) {
        auto* preview = cast<YJIDocumentPreview>(object);
        if (preview->superseded() || !TQSDocumentStoreObjectsEqual(preview->fileURL(), url.get()))
            continue;
        // For a document that is not downloaded, a preview of its URL fits whatever its date.
        // Otherwise the preview must not be older than the document: one dated 1000 fails for a
        // document dated 2000, while equal dates fit. A missing date on either side counts as
        // fitting, as there is nothing to compare.
        if (!fileItem->isDownloaded() || !date || !preview->date() || preview->date()->compare(date.get()) != NSOrderedAscending)
            return true;
    }
    return false;
}

void YJIDocumentPickerItemView::loadPreviews() { loadPreviewsInWindow(window() != nullptr); }

void YJIDocumentPickerItemView::loadPreviewsInWindow(bool inWindow) {
    Ref<NSSet> fileItems = previewedFileItems();
    // Readiness is asked of the shown item, for a group the group itself, and not of its documents
    // one by one. Previews already in the view are left alone here.
    if (!fileItems || fileItems->count() == 0 || !_item || !_item->isReady())
        return;
    std::vector<Ref<YJIDocumentPreview>> made;
    for (NSObject* object : *fileItems) {
        if (hasFittingPreview(cast<TQSDocumentStoreItem>(object)))
            continue;
        auto* fileItem = cast<TQSDocumentStoreFileItem>(object);
        Ref<NSURL> url = fileItem->fileURL();
        made.push_back(YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(
            YJISingleDocumentClassForURL(url.get()), url.get(), fileItem->date().get(), _landscape));
    }
    // Gathering first lets a load that finds fitting previews for all documents end without a
    // transaction or a notification.
    if (made.empty())
        return;
    bool animate = UIView::areAnimationsEnabled() && inWindow;
    // When not animating, the additions run without implicit layer actions, so the previews appear
    // at once. When animating, the layout must happen before the commit to share the fade's
    // duration.
    YJIWithoutLayerActionsIf(!animate, [&] {
        if (animate) {
            CATransaction::begin();
            CATransaction::setAnimationDuration(previewFadeDuration);
        }
        for (const Ref<YJIDocumentPreview>& preview : made)
            _previewView->addPreview(preview.get());
        _previewView->layoutIfNeeded();
        if (animate)
            CATransaction::commit();
    });
    // Posted once for the batch: a group that gains two previews announces them together.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIDocumentPickerItemViewPreviewsDidLoadNotification,
                                                                      this);
}

void YJIDocumentPickerItemView::previewsUpdated() {
    // Marked previews stay in the view but no longer pass hasFittingPreview, so the load below
    // makes new ones even where the dates still match. They are not discarded here, which would
    // leave the tile empty if the item is not ready.
    if (NSArray* previews = _previewView->previews())
        for (NSObject* preview : *previews)
            cast<YJIDocumentPreview>(preview)->setSuperseded(true);
    loadPreviews();
}

void YJIDocumentPickerItemView::discardCurrentPreviews() { _previewView->discardPreviews(); }

Ref<NSArray> YJIDocumentPickerItemView::loadedPreviews() {
    NSArray* previews = _previewView->previews();
    // A new array, so that a caller can keep or walk it while the tile goes on changing its
    // previews.
    return previews ? NSArray::arrayWithArray(previews) : NSArray::array();
}

YJIDocumentPreview* YJIDocumentPickerItemView::currentPreview() {
    NSArray* previews = _previewView->previews();
    return previews ? cast<YJIDocumentPreview>(previews->lastObject()) : nullptr;
}

void YJIDocumentPickerItemView::willMoveToWindow(UIWindow* window) {
    UIView::willMoveToWindow(window);
    // This runs before the move, when window() still answers the former window; hence the load is
    // told explicitly that there will be one. Without a new window, or without documents, the
    // previews are dropped.
    Ref<NSSet> fileItems = window ? previewedFileItems() : nullptr;
    if (fileItems && fileItems->count() > 0)
        loadPreviewsInWindow(true);
    else
        discardCurrentPreviews();
}

// Layout

void YJIDocumentPickerItemView::layoutSubviews() {
    // While a rotation is animated, the tile's own frame changes are made without animations of
    // their own.
    YJIWithAnimationsDisabledIf(_animatingRotationChange, [&] {
        CGRect bounds = this->bounds();
        // In a tile 266 high with a label of 35, the label starts at 231 and the preview area is
        // 231 - 7 = 224 high.
        CGFloat labelHeight = std::floor(_nameAndDateView->sizeThatFits(bounds.size).height);
        CGRect previewArea = bounds;
        previewArea.size.height -= labelHeight;
        _nameAndDateView->setFrame(CGRectMake(bounds.origin.x, CGRectGetMaxY(previewArea), bounds.size.width, labelHeight));
        bool dragged = _draggingState == YJIDocumentPickerItemViewDraggingSource;
        _nameAndDateView->setHidden(dragged);
        _previewView->setDraggingSource(dragged);
        previewArea.size.height -= previewBottomMargin;
        CGRect previewFrame = _previewView->previewRectInFrame(previewArea);
        // A null rectangle offers no usable frame, so the view is hidden and keeps its old one. In
        // the other case the hidden flag is set again on each pass, which brings the preview back
        // after a rename or a null rectangle.
        if (CGRectIsNull(previewFrame)) {
            _previewView->setHidden(true);
        } else {
            _previewView->setFrame(previewFrame);
            _previewView->setHidden(_renaming);
        }
    });
}
