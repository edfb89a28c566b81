#pragma once
// The move picker of a context: to the top level or under another context, the context's own
// subtree never offered and dropped contexts only while the context list shows everything.
// A parent the model refuses is reported to the user and names no undo step.
#include "app/Classes/Editors/ReorganizeController.h"
#include "model/TQMContext.h"

class ContextReorganizeController;

class ContextReorganizeControllerDelegate {
public:
    virtual ~ContextReorganizeControllerDelegate() = default;
    // The new parent, or null for the top level.
    virtual void contextReorganizeController_didMoveContextToParentContext(ContextReorganizeController*, TQMContext*) {}
};

class ContextReorganizeController : public ReorganizeController {
    VORN_DECLARE_CLASS(ContextReorganizeController)
public:
    enum Row : NSInteger { TopLevelRow = 0 };

    ContextReorganizeController();

    TQMContext* context() const { return _context.get(); }
    void setContext(TQMContext* context) { _context = context; }
    ContextReorganizeControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(ContextReorganizeControllerDelegate* delegate) { _delegate = delegate; }

    NSInteger fixedRowCount() const override { return 1; }
    void rebuildCandidates() override;
    bool isRowSelectable(NSInteger row) override;
    void chooseRow(NSInteger row) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    void addContextsInContext(TQMContext* parent, NSInteger level);

    Ref<TQMContext> _context;
    ContextReorganizeControllerDelegate* _delegate = nullptr;
};
