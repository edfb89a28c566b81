#pragma once
// The sidebar list of the library: the projects side (folders and projects) or the contexts side
// (contexts, after a "No Context" row while some action has no context), at the top level or
// inside one folder or context. A row with children drills down into a new list for its object;
// choosing a row shows its object's outline in the content area. While editing, rows are
// reordered (their ranks renumbered) and deleted (from the database; a refused deletion is shown).
//
// Its rows are OutlineNodes, matched across rebuilds by their persistent identifiers, so an
// animated update inserts and removes only the rows that changed, and the chosen row stays
// selected through rebuilds.
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/ArchivingViewController.h"
#include "platform/UIKit/UITableViewController.h"

class NSNumber;
class UIBarButtonItem;

class LibraryController : public UITableViewController,
                          public ArchivingViewControllerProtocol,
                          public OutlineUpdating {
    VORN_DECLARE_CLASS(LibraryController)
public:
    static Ref<UIBarButtonItem> newHomeRightBarButtonItemWithTarget_action(NSObject* target, SEL action);

    // Made by class name when restored; the archive sets the rest.
    LibraryController() : LibraryController(nullptr, false) {}
    LibraryController(NSObject* topLevelObject, bool showProjectsAtTopLevel);
    ~LibraryController() override;

    // Archive: the top-level object, "showsProjectsAtTopLevel" (only when YES) and
    // "SelectedObject" (only when a row is chosen).
    bool initWithArchiveDictionary(NSDictionary* archive) override;
    Ref<NSMutableDictionary> archiveDictionary() override;
    NSString* objectPropertyNameForArchiveDictionary() override { return NS("topLevelObject"); }
    bool acceptsArchivedTarget(NSObject* value) override;
    bool answersClearsSelectionOnViewWillAppear() const override { return true; }
    void setClearsSelectionOnViewWillAppear(bool clears) override { clearsSelectionOnViewWillAppear = clears; }

    void updateOutlineWithAnimation(bool animated) override;
    void updateOutlineWithOutAnimation_inAnimation(UITableViewRowAnimation outAnimation,
                                                   UITableViewRowAnimation inAnimation);
    void updateOutlineAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);
    void _reloadVisibleRows();
    virtual void reloadLibrary();
    void selectObjectWithPersistentId(NSString* identifier);
    void drillDownWithTopLevelObject(NSObject* object);
    virtual Ref<NSString> defaultLocalizedTitle();
    void updateTitle();
    Ref<NSString> backButtonTitle();
    virtual void configureNavigationItemForDefaultStateAnimated(bool animated);
    // Actions (sent by name).
    virtual void focusOnTopLevel(NSObject* sender);
    void _navigateToRootViewController(NSObject* sender);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void setEditing_animated(bool editing, bool animated) override;

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool tableView_canEditRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool movesRows() const override { return true; }
    void tableView_moveRowAtIndexPath_toIndexPath(UITableView* tableView, NSIndexPath* from, NSIndexPath* to) override;
    bool commitsEditingStyles() const override { return true; }
    void tableView_commitEditingStyle_forRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                        NSIndexPath* indexPath) override;

    NSArray* outlineNodes() const { return _outlineNodes.get(); }
    void setOutlineNodes(NSArray* nodes) { _outlineNodes = nodes; }
    NSObject* topLevelObject() const { return _topLevelObject.get(); }
    void setTopLevelObject(NSObject* object);
    bool showProjectsAtTopLevel() const { return _showProjectsAtTopLevel; }
    void setShowProjectsAtTopLevel(bool shows) { _showProjectsAtTopLevel = shows; }
    NSString* archivedSelectedObjectId() const { return _archivedSelectedObjectId.get(); }
    void setArchivedSelectedObjectId(NSString* identifier);
    bool isInViewWillAppear() const { return _inViewWillAppear; }

    Ref<NSIndexPath> _indexPathForArchivedSelectedObjectId();
    void _restoreSelection();

private:
    bool _inViewWillAppear = false;
    Ref<NSArray> _outlineNodes;
    id _topLevelObject;
    bool _showProjectsAtTopLevel = false;
    Ref<NSString> _archivedSelectedObjectId;
};
