/*
 * Adds one key path, fileItems, to those a tile observes on its item. When the group's set of
 * documents changes, the base class asks for the set again and makes previews for the documents
 * that have no fitting one. Without a group or a set the answer is an empty set, not null.
 */
#include "ui-library/iPad/YJIDocumentPickerGroupItemView.h"

#include "platform/Foundation/NSKeyValueObserving.h"

VORN_DEFINE_CLASS(YJIDocumentPickerGroupItemView, YJIDocumentPickerItemView)

namespace {

int groupObservationContext;

}  // namespace

YJIDocumentPickerGroupItemView::YJIDocumentPickerGroupItemView(CGRect frame) : YJIDocumentPickerItemView(frame) {
    previewView()->setGroup(true);
}

Ref<NSSet> YJIDocumentPickerGroupItemView::previewedFileItems() {
    TQSDocumentStoreGroupItem* group = groupItem();
    return group && group->fileItems() ? Ref<NSSet>(group->fileItems()) : NSSet::set();
}

void YJIDocumentPickerGroupItemView::startObservingItem(TQSDocumentStoreItem* item) {
    item->addObserver_forKeyPath_options_context(this, NS("fileItems"), NSKeyValueObservingOptions(0),
                                                 &groupObservationContext);
}

void YJIDocumentPickerGroupItemView::stopObservingItem(TQSDocumentStoreItem* item) {
    item->removeObserver_forKeyPath_context(this, NS("fileItems"), &groupObservationContext);
}

bool YJIDocumentPickerGroupItemView::observeItemKeyPath(NSString*, void* context) {
    // A false answer makes the base tile pass the change on to UIView.
    if (context != &groupObservationContext)
        return false;
    previewedFileItemsChanged();
    return true;
}
