#pragma once
// The move picker of an action: turn it into a project, move it up to its project's top level
// (or to the inbox), or move it inside another not completed action of its project (or of the
// inbox). The action's own subtree is never offered.
#include "app/Classes/Editors/ReorganizeController.h"
#include "model/TQMTask.h"

class ActionReorganizeController;
class TQMProjectInfo;

class ActionReorganizeControllerDelegate {
public:
    virtual ~ActionReorganizeControllerDelegate() = default;
    // The new parent task, or null for the inbox.
    virtual void actionReorganizeController_didMoveActionToParentAction(ActionReorganizeController*, TQMTask*) {}
    virtual void actionReorganizeControllerWillConvertActionToProject(ActionReorganizeController*) {}
    virtual void actionReorganizeController_didConvertActionToProject(ActionReorganizeController*, TQMProjectInfo*) {}
};

class ActionReorganizeController : public ReorganizeController {
    VORN_DECLARE_CLASS(ActionReorganizeController)
public:
    enum Row : NSInteger { ConvertRow = 0, MoveUpRow = 1, HeadingRow = 2 };

    ActionReorganizeController();

    TQMTask* action() const { return _action.get(); }
    void setAction(TQMTask* action) { _action = action; }
    ActionReorganizeControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(ActionReorganizeControllerDelegate* delegate) { _delegate = delegate; }
    bool canMoveUpToContainer();

    NSInteger fixedRowCount() const override { return 3; }
    void rebuildCandidates() override;
    bool isRowSelectable(NSInteger row) override;
    void chooseRow(NSInteger row) override;

    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    void addActionsInAction(TQMTask* parent, NSInteger level);
    void convertToProject();

    Ref<TQMTask> _action;
    ActionReorganizeControllerDelegate* _delegate = nullptr;
};
