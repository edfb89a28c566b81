#pragma once
// The move picker of a project or a folder: into another folder or to the top level, and for a
// project other than the single-actions project, back into an action of the single-actions
// project. A folder's own subfolders are never offered; dropped folders only while the project
// list shows everything.
#include "app/Classes/Editors/ReorganizeController.h"

class FolderReorganizeController;
class TQMFolder;
class TQMTask;

class FolderReorganizeControllerDelegate {
public:
    virtual ~FolderReorganizeControllerDelegate() = default;
    // The destination folder, or null for the top level.
    virtual void folderReorganizeController_didMoveObjectToFolder(FolderReorganizeController*, TQMFolder*) {}
    virtual void folderReorganizeControllerWillConvertObjectToAction(FolderReorganizeController*) {}
    virtual void folderReorganizeController_didConvertObjectToAction(FolderReorganizeController*, TQMTask*) {}
};

class FolderReorganizeController : public ReorganizeController {
    VORN_DECLARE_CLASS(FolderReorganizeController)
public:
    enum Row : NSInteger { ConvertRow = 0, TopLevelRow = 1 };

    FolderReorganizeController() = default;

    NSObject* container() const { return _container.get(); }
    // A project (TQMProjectInfo) or a folder; sets the title.
    void setContainer(NSObject* container);
    FolderReorganizeControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(FolderReorganizeControllerDelegate* delegate) { _delegate = delegate; }
    bool canConvert() const { return _canConvert; }
    // The container's folder now (null: the top level).
    TQMFolder* currentFolder() const;

    NSInteger fixedRowCount() const override { return 2; }
    void rebuildCandidates() override;
    bool isRowSelectable(NSInteger row) override;
    void chooseRow(NSInteger row) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    void addFoldersInFolder(TQMFolder* folder, NSInteger level);
    void convertToAction();

    Ref<NSObject> _container;
    FolderReorganizeControllerDelegate* _delegate = nullptr;
    bool _canConvert = false;
};
