#pragma once
// The picker tile of one document: its preview, its selection and download request mirrored
// onto the preview view, a "not in the cloud" badge beside its name, a bounce when tapped and a
// green background while it is the target of a drag.
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "ui-library/iPad/YJIDocumentPickerItemView.h"

class YJIDocumentPickerFileItemView : public YJIDocumentPickerItemView {
    VORN_DECLARE_CLASS(YJIDocumentPickerFileItemView)
public:
    using YJIDocumentPickerItemView::YJIDocumentPickerItemView;

    TQSDocumentStoreFileItem* fileItem() const { return cast<TQSDocumentStoreFileItem>(item()); }
    YJIDocumentPreview* preview();
    void bounceDown();

    void setDraggingState(NSInteger state) override;
    Ref<NSSet> previewedFileItems() override;
    void itemChanged() override;
    void ubiquityChanged() override;
    Ref<NSString> accessibilityLabel() const override;
    UIAccessibilityTraits accessibilityTraits() const override;

protected:
    void startObservingItem(TQSDocumentStoreItem* item) override;
    void stopObservingItem(TQSDocumentStoreItem* item) override;
    bool observeItemKeyPath(NSString* keyPath, void* context) override;
};
