#pragma once
// A table of file records, one row each: the name, the date, an icon for the record's type and a
// disclosure indicator for folders the user browses into. The base of the remote lists and of the
// sample documents list.
#include "file-store/TQSFileInfo.h"
#include "platform/UIKit/UITableViewController.h"

class YJIListController : public UITableViewController {
    VORN_DECLARE_CLASS(YJIListController)
public:
    YJIListController();

    NSArray* files() const { return _files; }
    // Keeps the records and reloads the table.
    void setFiles(NSArray* files);

    // The display name of a file name without extension; null for none.
    virtual Ref<NSString> localizedNameForFileName(NSString* name);
    // Whether the application can view the record's type.
    bool _canOpenFile(TQSFileInfo* file);

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

protected:
    TQSFileInfo* fileAtIndexPath(NSIndexPath* indexPath) const;
    // The remote list in export mode makes every row's text black.
    virtual bool showsEveryRowAsAvailable() const { return false; }

private:
    Ref<NSArray> _files;
};
