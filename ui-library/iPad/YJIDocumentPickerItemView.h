#pragma once
// A tile of the document picker: a preview area on top and the item's name and date below. A
// tile observes the store item it shows and keeps itself current: name, date, cloud status and
// transfer progress, and its previews, loaded from the preview cache while the tile is in a
// window and dropped when it leaves. The picker's grid makes, reuses and lays out the tiles;
// YJIDocumentPickerFileItemView shows a document, YJIDocumentPickerGroupItemView a group.
#include "file-store/DocumentStore/TQSDocumentStoreItem.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIView.h"
#include "ui-library/iPad/YJIDocumentPickerItemNameAndDateView.h"
#include "ui-library/iPad/YJIDocumentPreviewView.h"

class UIGestureRecognizer;

// Posted with the tile as object once new previews joined its preview view.
inline constexpr NSString* YJIDocumentPickerItemViewPreviewsDidLoadNotification =
    NS("YJIDocumentPickerItemViewPreviewsDidLoadNotification");

enum YJIDocumentPickerItemViewDraggingState : NSInteger {
    YJIDocumentPickerItemViewNotDragging = 0,
    YJIDocumentPickerItemViewDraggingSource = 1,
    YJIDocumentPickerItemViewDropTarget = 2,
};

// Where a tap landed in a tile.
enum YJIDocumentPickerItemViewTapArea : NSInteger {
    YJIDocumentPickerItemViewTapAreaPreview = 0,
    YJIDocumentPickerItemViewTapAreaName = 1,
};

class YJIDocumentPickerItemView : public UIView {
    VORN_DECLARE_CLASS(YJIDocumentPickerItemView)
public:
    explicit YJIDocumentPickerItemView(CGRect frame = CGRectZero);
    ~YJIDocumentPickerItemView() override;

    bool animatingRotationChange() const { return _animatingRotationChange; }
    void setAnimatingRotationChange(bool animating) { _animatingRotationChange = animating; }
    bool landscape() const { return _landscape; }
    void setLandscape(bool landscape);
    bool ubiquityEnabled() const { return _ubiquityEnabled; }
    void setUbiquityEnabled(bool enabled);
    TQSDocumentStoreItem* item() const { return _item.get(); }
    void setItem(TQSDocumentStoreItem* item);
    YJIDocumentPreviewView* previewView() const { return _previewView.get(); }
    YJIDocumentPickerItemNameAndDateView* nameAndDateView() const { return _nameAndDateView.get(); }
    NSInteger draggingState() const { return _draggingState; }
    virtual void setDraggingState(NSInteger state);
    bool highlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    bool isRenaming() const { return _renaming; }
    void setRenaming(bool renaming);
    bool shrunken() const { return _shrunken; }
    void setShrunken(bool shrunken);

    virtual void setEditing_animated(bool editing, bool animated);
    void prepareForReuse();
    // Whether the recognizer's hit view lies in the preview (area 0) or the label (area 1).
    bool getHitTapArea_withRecognizer(NSInteger* area, UIGestureRecognizer* recognizer);

    // The documents whose previews the tile shows.
    virtual Ref<NSSet> previewedFileItems();
    void previewedFileItemsChanged();
    void loadPreviews();
    // The previews were rewritten: even those that still fit are replaced.
    void previewsUpdated();
    void discardCurrentPreviews();
    Ref<NSArray> loadedPreviews();
    YJIDocumentPreview* currentPreview();

    virtual void itemChanged();
    virtual void ubiquityChanged() {}

    Ref<NSString> accessibilityLabel() const override;
    void willMoveToWindow(UIWindow* window) override;
    void layoutSubviews() override;
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

protected:
    bool defaultIsAccessibilityElement() const override { return true; }
    // Extra key paths a kind of tile observes on its item, and what they do.
    virtual void startObservingItem(TQSDocumentStoreItem*) {}
    virtual void stopObservingItem(TQSDocumentStoreItem*) {}
    virtual bool observeItemKeyPath(NSString*, void*) { return false; }
    // Preview loading with the window the tile is (or will be) in.
    void loadPreviewsInWindow(bool inWindow);

private:
    void startObserving(TQSDocumentStoreItem* item);
    void stopObserving(TQSDocumentStoreItem* item);
    void _nameChanged();
    void _dateChanged();
    void _updateStatus();
    // Whether a preview the view has still fits the document.
    bool hasFittingPreview(TQSDocumentStoreItem* fileItem);

    bool _animatingRotationChange = false;
    bool _landscape = false;
    bool _ubiquityEnabled = false;
    Ref<TQSDocumentStoreItem> _item;
    Ref<YJIDocumentPreviewView> _previewView;
    Ref<YJIDocumentPickerItemNameAndDateView> _nameAndDateView;
    NSInteger _draggingState = YJIDocumentPickerItemViewNotDragging;
    bool _highlighted = false;
    bool _renaming = false;
    bool _shrunken = false;
};
