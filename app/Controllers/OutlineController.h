#pragma once
// The list screen of the content area: the projects of a folder (or of the whole library), the
// actions of one project, the actions grouped by context, and through subclasses the inbox and
// the flagged actions. The model reaches the table in three steps, each an operation a subclass
// may replace: currentTopLevelObjects picks the objects that head the list, updateOutlineNodes
// wraps each in an OutlineNode (which loads its rows under the list's view style and expansion
// state), and _updateFlattenedSections packs every top-level node into a content section and a
// cap section. The table's answers all come from those sections.
//
// The screen also owns its toolbar (view style, search, "+"), the placeholder shown over an empty
// list and the view-style picker. The view style is not the screen's: project lists share one,
// context lists another and the inbox a third, all kept by the application delegate.
//
// Rows, section headers and editors find the list on screen through currentOutline, never through
// a reference of their own.
#include <vector>

#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/VornViewController.h"
#include "app/Controllers/OutlineControllerContainer.h"
#include "app/Controllers/OutlineNode.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UISearchDisplayController.h"
#include "platform/UIKit/UITableView.h"

class ActionCell;
class FlattenedSection;
class FooterView;
class NSMutableDictionary;
class NSNotification;
class NSNumber;
class OptionPickerController;
class SectionHeaderView;
class TQMContext;
class TQMProjectInfo;
class UIBarButtonItem;
class UIButton;
class UIImage;

// The content pane: 768 by 960 points upright, 703 by 704 points on its side.
CGSize ContentViewSizeForInterfaceOrientation(UIInterfaceOrientation orientation);

class OutlineController : public VornViewController,
                          public OutlineControllerContainer,
                          public OutlineNodeController,
                          public OutlineUpdating,
                          public AutomaticChangesAnswering,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public UISearchBarDelegate,
                          public UISearchDisplayDelegate,
                          public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(OutlineController)
public:
    static constexpr CGFloat ContentSectionHeaderHeight = 58;
    static constexpr CGFloat CapSectionHeaderHeight = 26;
    static constexpr CGFloat ActionRowHeight = 52;
    static constexpr CGFloat IndentationWidth = 32;
    static constexpr CGFloat TableVerticalInset = 20;
    static constexpr CGFloat ToolbarButtonSize = 44;
    static constexpr CGSize ToolbarSize = {184, 44};
    static constexpr CGFloat ToolbarFixedSpace = 10;
    static constexpr CGSize PlaceholderSize = {310, 264};
    static constexpr CGFloat PlaceholderLabelInset = 20;
    static constexpr CGFloat PlaceholderFontSize = 18;
    // The tag of the view-style picker, and of the standard placeholder's label.
    static constexpr NSInteger ViewStylePickerTag = 1000;
    static constexpr NSInteger PlaceholderLabelTag = 1000;
    static constexpr NSInteger PlusMenuTag = 1001;

    OutlineController();
    ~OutlineController() override;

    // The screen on top of the content navigation stack when it is a list, else the list that
    // screen hosts; null otherwise.
    static OutlineController* currentOutline();
    OutlineController* outlineController() override { return this; }

    // The controller archive: the top-level object, "showsProjectsAtTopLevel" (only when set) and
    // "firstVisibleItem" (only when known).
    bool initWithArchiveDictionary(NSDictionary* archive) override;
    Ref<NSMutableDictionary> archiveDictionary() override;
    NSString* objectPropertyNameForArchiveDictionary() override;
    bool acceptsArchivedTarget(NSObject* value) override;

    // Lifecycle.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                   NSTimeInterval duration) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    // Answers to the application delegate and the content navigation controller.
    bool shouldAutoSyncNow() override;
    bool shouldApplyAutomaticChanges() override;
    bool showsEditButton() override { return true; }
    UIToolbar* customToolbar() override;
    virtual bool plusItemEnabled() { return true; }
    virtual bool viewItemEnabled() { return true; }

    // The style of this kind of list, kept by the application delegate.
    NSInteger viewStyle() override;
    virtual void setViewStyle(NSInteger style);

    // The three steps.
    virtual Ref<NSArray> currentTopLevelObjects();
    void _addSectionsForContext_toArray(TQMContext* context, NSMutableArray* array);
    virtual void updateOutlineNodes();
    void _updateFlattenedSections();
    // Rebuilds the sections and brings the table in step: animated when asked and the table is not
    // in edit mode, else (and for changes of more than 50 identifiers) one plain reload.
    void updateOutlineWithAnimation(bool animated) override;
    void updateOutlineWithOutAnimation_inAnimation(UITableViewRowAnimation out, UITableViewRowAnimation in);
    // Keeps the node's header (or row) at the height it had on the screen.
    void updateOutlineWithOutAnimation_inAnimation_savingScrollPositionOfNode(UITableViewRowAnimation out,
                                                                            UITableViewRowAnimation in,
                                                                            OutlineNode* node);
    void updateOutlineAnimationDidStop_finished_context(NSString* animationID, NSNumber* finished, const void* context);
    void _reloadDataForTableView();
    void _updateVisibleSectionViewsWithRedisplay(bool redisplay);

    // Positions on the screen, by section or row identifier. NoYPosition asks for none: the
    // scroll then only brings the item into view.
    static constexpr CGFloat NoYPosition = -1000;
    CGRect _rectForIdentifier_outIsSection(NSString* identifier, bool* isSection);
    CGFloat yPositionForPersistentIdentifier(NSString* identifier);
    void _scrollIdentifier_toYPosition_animated(NSString* identifier, CGFloat y, bool animated);
    void _scrollToIdentifier_animated(NSString* identifier, bool animated);

    // The first visible item as a section identifier, optionally followed by a row identifier.
    Ref<NSArray> _firstVisibleItemIdentifierPath();
    Ref<NSIndexPath> _sectionIndexPathForOutlineIdentifierPath(NSArray* path);
    void _saveScrollPosition();
    void _restoreSavedScrollPosition();

    // Expanding and collapsing from the section headers.
    void disclosureTouchedInSectionHeaderView(SectionHeaderView* headerView);
    void _updateDisclosureFooterWithRowIdentifier_shouldExpand(NSString* identifier, bool expand);
    void expandAllSavingScrollPositionOfNode(OutlineNode* node) { _setAllVisibleNodesToExpanded_savingScrollPositionOfNode(true, node); }
    void collapseAllSavingScrollPositionOfNode(OutlineNode* node) { _setAllVisibleNodesToExpanded_savingScrollPositionOfNode(false, node); }
    bool canExpandAll() { return _areAnyVisbleNodesExpanded(false); }
    bool canCollapseAll() { return _areAnyVisbleNodesExpanded(true); }
    bool _areAnyVisbleNodesExpanded(bool state);
    void _setAllVisibleNodesToExpanded_savingScrollPositionOfNode(bool state, OutlineNode* node);

    // Search over every action and project by name. While it is active the list holds back
    // automatic changes and sync, and each update filters the results again.
    void beginSearch(NSObject* sender);
    void dismissSearchControllerAnimated(bool animated);
    bool isSearchActive() const;
    void filterContentForSearchText(NSString* text);
    NSArray* filteredListContent() const { return _filteredListContent; }
    void itemEditorWillAppear(NSNotification* notification);
    void searchDisplayController_didLoadSearchResultsTableView(UISearchDisplayController* controller,
                                                               UITableView* tableView) override;
    bool searchDisplayController_shouldReloadTableForSearchString(UISearchDisplayController* controller,
                                                                  NSString* searchString) override;
    void searchDisplayControllerDidEndSearch(UISearchDisplayController* controller) override;

    // The placeholder over an empty list. The hooks run on every rebuild; a subclass sets its own
    // placeholderText in placeholderViewWillAppear.
    virtual void placeholderViewWillAppear() {}
    virtual void placeholderViewWillDisappear() {}
    void setPlaceholderViewVisible(bool visible);
    Ref<UIView> newStandardPlaceholderView();
    void layoutPlaceholderViewForOrientation_animated_duration(UIInterfaceOrientation orientation, bool animated,
                                                               NSTimeInterval duration);

    // Layout.
    virtual void layoutForOrientation(UIInterfaceOrientation orientation);
    static Ref<UIImage> _backgroundImageForOrientation(UIInterfaceOrientation orientation);
    void _addTableViewToContentView(UIView* view);

    // The view-style picker and the popover that holds it (or the "+" menu).
    virtual void dismissModalPickers(bool animated);
    virtual void viewButton(NSObject* sender);
    virtual void viewStylePicked(NSObject* sender);
    bool _shouldIncludeAllItemsForInboxViewOptions();
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override { return true; }
    void popoverControllerDidDismissPopover(UIPopoverController*) override { dismissModalPickers(false); }

    // What the "+" menu offers, and what a new action made from this list gets.
    virtual Ref<NSString> addActionDetailText();
    virtual bool onlyShowAddAction() { return false; }
    virtual bool shouldShowAddAction();
    virtual void setPropertiesOnNewAction(TQMTask*) {}
    // Quick entry for a new inbox action, without this list's properties.
    void showQuickEntry(NSObject* sender);

    // The "+" menu, by kind of list, and what it makes. A sender that is an OutlineNode (from a
    // section header) names the place; any other sender means the list's top-level object.
    void plusButton(NSObject* sender) override;
    void newFolder(NSObject* sender);
    void newProject(NSObject* sender);
    void newContext(NSObject* sender);
    void newAction(NSObject* sender);

    // The action rows' clipboard and delete commands; each saves and updates the list.
    bool canCutActionCell() { return true; }
    bool canPasteActionCell() { return _showProjectsAtTopLevel; }
    void copyActionCell(ActionCell* cell);
    // Deletes only once the whole task is on the pasteboard.
    void cutActionCell(ActionCell* cell);
    void pasteActionCell(ActionCell* cell);
    void pasteActionIntoInbox();
    void pasteActionIntoProject(TQMProjectInfo* project);
    void deleteActionCell(ActionCell* cell);
    // In project lists only: the task takes the other's container and goes before or after it.
    void moveTask_nearTask_shouldPlaceBefore(TQMTask* task, TQMTask* near, bool before);
    void _deleteTask(TQMTask* task);

    // Edit mode: deletions wait for its end to be saved.
    void setEditing_animated(bool editing, bool animated) override;
    bool commitsEditingStyles() const override { return true; }
    bool movesRows() const override { return true; }
    bool tableView_canEditRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(UITableView* tableView,
                                                                       NSIndexPath* indexPath) override;
    bool tableView_shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) override { return false; }
    void tableView_commitEditingStyle_forRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                        NSIndexPath* indexPath) override;
    bool tableView_canMoveRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSIndexPath> tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(
        UITableView* tableView, NSIndexPath* source, NSIndexPath* proposal) override;
    void tableView_moveRowAtIndexPath_toIndexPath(UITableView* tableView, NSIndexPath* source,
                                                  NSIndexPath* destination) override;
    // The place itself when a row may land there, a nearby place for a project row, else null.
    Ref<NSIndexPath> _validateProposal_forTableView_sourcePath_sourceTask(NSIndexPath* proposal, UITableView* tableView,
                                                                          NSIndexPath* source, TQMTask* task);
    // The place before: the row above, the end of the section above, or null at the top.
    Ref<NSIndexPath> _decrementPath_forTableView(NSIndexPath* path, UITableView* tableView);
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    bool hasMadeChanges() const { return _hasMadeChanges; }
    // How long a row whose check box completed its action keeps its tick on show before an update
    // of the list takes the row away.
    static constexpr NSTimeInterval CompletedRowDisplayDuration = 0.75;
    // Sent by a row's check box after it changed its action's completion: a completion holds the
    // list's updates back for CompletedRowDisplayDuration, so that completing does not look like
    // deleting.
    virtual void _actionCheckedByView(NSObject* sender);

    // The table's answers: the main table from the sections, any other from the search results.
    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool answersHeightForRows() const override { return true; }
    CGFloat tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    bool scrollViewShouldScrollToTop(UIScrollView*) override;

    // The date text of an action row, by the collation of the row's section (null for none).
    Ref<NSString> _dateStringForTask_collationIdentifier(TQMTask* task, NSString* collationIdentifier);

    // Header and footer views, kept by their node's identifier across rebuilds.
    Ref<UIView> _viewForHeaderInFlattenedSection_createIfAbsent(FlattenedSection* section, bool create);
    UIView* _cachedHeaderViewForOutlineNode(OutlineNode* node);
    void _cacheHeaderView_forOutlineNode(UIView* view, OutlineNode* node);
    FooterView* _cachedFooterViewForOutlineNode(OutlineNode* node);
    void _cacheFooterView_forOutlineNode(FooterView* view, OutlineNode* node);

    // Row lookup; null outside the sections and rows, and for empty and footer rows' models.
    id _rowObjectAtIndexPath_inTableView(NSIndexPath* indexPath, UITableView* tableView);
    id _modelObjectAtIndexPath_inTableView(NSIndexPath* indexPath, UITableView* tableView);
    Ref<NSIndexPath> _indexPathForRowIdentifier(NSString* identifier);
    OutlineNode* _outlineNodeForSectionIndex(NSUInteger index);

    // Accessors.
    NSArray* outlineNodes() const { return _outlineNodes; }
    void setOutlineNodes(NSArray* nodes);
    NSArray* flattenedSections() const { return _flattenedSections; }
    void setFlattenedSections(NSArray* sections);
    NSObject* topLevelObject() const { return _topLevelObject; }
    void setTopLevelObject(NSObject* object) { _topLevelObject = object; }
    bool showProjectsAtTopLevel() const { return _showProjectsAtTopLevel; }
    void setShowProjectsAtTopLevel(bool shows) { _showProjectsAtTopLevel = shows; }
    UITableView* tableView() const { return _tableView; }
    void setTableView(UITableView* tableView) { _tableView = tableView; }
    NSString* placeholderText() const { return _placeholderText; }
    void setPlaceholderText(NSString* text);
    UIView* placeholderView() const { return _placeholderView; }
    void setPlaceholderView(UIView* view);
    UIPopoverController* viewPickerPopover() const { return _viewPickerPopover; }
    void setViewPickerPopover(UIPopoverController* popover) { _viewPickerPopover = popover; }
    OptionPickerController* optionPicker() const { return _optionPicker; }
    UIBarButtonItem* viewItem() const { return _viewItem; }
    UIBarButtonItem* plusItem() const { return _plusItem; }
    UIBarButtonItem* searchBarItem() const { return _searchBarItem; }
    UISearchDisplayController* searchController() const { return _searchController; }
    UISearchBar* searchBar() const { return _searchBar; }
    NSObject* snippetExpansionDelegate() const { return _snippetExpansionDelegate; }
    void setSnippetExpansionDelegate(NSObject* delegate) { _snippetExpansionDelegate = delegate; }
    NSArray* archivedFirstVisibleItemIdentifierPath() const { return _archivedFirstVisibleItemIdentifierPath; }
    // Keeps the path, and scrolls to it when there is a table.
    void _setFirstVisibleItemIdentifierPath_animated(NSArray* path, bool animated);
    bool isInViewWillAppear() const { return _outlineControllerFlags.inViewWillAppear; }
    bool isInUpdateOutlineWithAnimation() const { return _outlineControllerFlags.inUpdateOutlineWithAnimation; }

    void _localeDidChange(NSNotification* notification);

protected:
    // Opens the picker in a new popover from the button's item, with this screen as its delegate.
    void presentOptionPicker_fromItem(OptionPickerController* picker, UIBarButtonItem* item);

private:
    void _setUpToolbar();
    void _observeNotifications();
    Ref<UITableViewCell> _cellForRowObject(id rowObject, UITableView* tableView, OutlineNode* sectionNode);
    void _setUpActionCell(UITableViewCell* cell, TQMTask* task, OutlineNode* sectionNode);
    Ref<UIButton> _toolbarButton(NSString* imageName, SEL action);
    void _animateTableFromSections_toSections(NSArray* previous, NSArray* current, NSInteger previousCount,
                                              NSInteger currentCount, UITableViewRowAnimation out,
                                              UITableViewRowAnimation in);
    // After the table refused a batch: a new one at the same offset, loaded from the sections.
    void _replaceTableView();
    void _refilterSearchResults();
    Ref<TQMTask> _taskFromPasteboard();
    void _saveAndUpdate();

    struct {
        bool inViewWillAppear = false;
        bool inUpdateOutlineWithAnimation = false;
    } _outlineControllerFlags;
    // Updates asked for while a completed row shows its tick wait until its time is over, then
    // run once, animated when any of them was.
    bool _showingCompletedRow = false;
    bool _updateHeldForCompletedRow = false;
    bool _heldUpdateAnimated = false;
    void _completedRowShown();
    Ref<UITableView> _tableView;
    Ref<UIView> _placeholderView;
    Ref<NSString> _placeholderText;
    bool _usingStandardPlaceholderView = false;
    Ref<NSArray> _outlineNodes;
    Ref<NSArray> _flattenedSections;
    Ref<NSMutableDictionary> _cachedHeaderViews;
    Ref<NSMutableDictionary> _cachedFooterViews;
    Ref<OptionPickerController> _optionPicker;
    Ref<UIPopoverController> _viewPickerPopover;
    id _topLevelObject;
    bool _showProjectsAtTopLevel = false;
    Ref<NSArray> _archivedFirstVisibleItemIdentifierPath;
    Ref<UIToolbar> _toolbar;
    Ref<UIBarButtonItem> _searchBarItem;
    Ref<UIBarButtonItem> _plusItem;
    Ref<UIBarButtonItem> _viewItem;
    // The search display points to the bar without holding it, so the bar outlives it.
    Ref<UISearchBar> _searchBar;
    Ref<UISearchDisplayController> _searchController;
    Ref<NSMutableArray> _filteredListContent;
    NSObject* _snippetExpansionDelegate = nullptr;
    bool _hasMadeChanges = false;
    // One per running animated update, until its end: the views to remove then.
    std::vector<Ref<NSMutableDictionary>> _updateAnimationContexts;
};
