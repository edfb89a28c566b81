#pragma once
// The picker tile of a group of documents: its preview view keeps the previews of every
// document of the group and follows the group's membership.
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "ui-library/iPad/YJIDocumentPickerItemView.h"

class YJIDocumentPickerGroupItemView : public YJIDocumentPickerItemView {
    VORN_DECLARE_CLASS(YJIDocumentPickerGroupItemView)
public:
    explicit YJIDocumentPickerGroupItemView(CGRect frame = CGRectZero);

    TQSDocumentStoreGroupItem* groupItem() const { return cast<TQSDocumentStoreGroupItem>(item()); }
    Ref<NSSet> previewedFileItems() override;

protected:
    void startObservingItem(TQSDocumentStoreItem* item) override;
    void stopObservingItem(TQSDocumentStoreItem* item) override;
    bool observeItemKeyPath(NSString* keyPath, void* context) override;
};
