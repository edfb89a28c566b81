#pragma once
// A group folder of a document store (a folder with the extension "folder") and the file items
// in it. A group is ready once each of its documents is, so that its tile may load their
// previews; it is always downloaded and uploaded; its date is its latest member's.
#include "file-store/DocumentStore/TQSDocumentStoreItem.h"
#include "platform/Foundation/NSSet.h"

class TQSDocumentStoreGroupItem : public TQSDocumentStoreItem {
    VORN_DECLARE_CLASS(TQSDocumentStoreGroupItem)
public:
    using TQSDocumentStoreItem::TQSDocumentStoreItem;

    Ref<NSString> name() override { return _name; }
    void setName(NSString* name);
    NSSet* fileItems() const { return _fileItems; }
    void setFileItems(NSSet* fileItems);

    // Computed on each request: the group does not follow its members' dates.
    Ref<NSDate> date() override;
    bool isReady() override;
    bool hasUnresolvedConflicts() override { return false; }
    bool isDownloaded() override { return true; }
    bool isDownloading() override { return false; }
    bool isUploaded() override { return true; }
    bool isUploading() override { return false; }
    double percentDownloaded() override { return 100; }
    double percentUploaded() override { return 100; }

private:
    Ref<NSString> _name;
    Ref<NSSet> _fileItems;
};
