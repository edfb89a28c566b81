#pragma once
// The search-or-create picker of one to-one value of a model object: an action's project or
// context. A search bar over a table; with an empty search the table lists "None" and every
// candidate, as the user types it lists the candidates whose names match (best first, matched
// characters marked) and offers to create a new object named by the typed text.
//
// Context mode (destinationEntityName "Context") sets relationshipKey on the object; project
// mode (no entity name) moves the object into the chosen project as its last action. A choice
// is written at once and the delegate is told; the picker names no undo step.
//
// Each match keeps the index of its candidate, so candidates with the same name stay apart.
#include <vector>

#include "model/TQMCompletionMatch.h"
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIViewController.h"

class NSNotification;
class ToOneRelationshipController;
class VYVObject;

class ToOneRelationshipControllerDelegate {
public:
    virtual ~ToOneRelationshipControllerDelegate() = default;
    virtual void toOneRelationshipController_didChangeRelationshipOnObject(ToOneRelationshipController*, NSObject*) {}
};

inline constexpr NSString* ToOneKeyboardDownKeyFormat = NS("ToOneKeyboardDown:%@");
inline constexpr NSString* ToOneRelationshipCellIdentifier = NS("ToOneRelationshipCell");
inline constexpr NSString* CompletionMatchCellIdentifier = NS("CompletionMatchCell");

class ToOneRelationshipController : public UIViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public UISearchBarDelegate {
    VORN_DECLARE_CLASS(ToOneRelationshipController)
public:
    static constexpr CGFloat SearchBarHeight = 44;
    static constexpr CGFloat RowFontSize = 15;

    ToOneRelationshipController() = default;
    ~ToOneRelationshipController() override;

    NSObject* object() const { return _object.get(); }
    void setObject(NSObject* object) { _object = object; }
    NSString* relationshipKey() const { return _relationshipKey.get(); }
    void setRelationshipKey(NSString* key);
    NSString* destinationEntityName() const { return _destinationEntityName.get(); }
    void setDestinationEntityName(NSString* name);
    NSString* destinationTitleKey() const { return _destinationTitleKey.get(); }
    void setDestinationTitleKey(NSString* key);
    NSArray* masterList() const { return _masterList.get(); }
    // Sorted by rank path, then date added; discards the derived names.
    void setMasterList(NSArray* list);
    ToOneRelationshipControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(ToOneRelationshipControllerDelegate* delegate) { _delegate = delegate; }
    bool isPresentedModally() const { return _presentedModally; }
    void setPresentedModally(bool modally) { _presentedModally = modally; }
    bool isPresentedInPopover() const { return _presentedInPopover; }
    void setPresentedInPopover(bool inPopover) { _presentedInPopover = inPopover; }
    bool isKeyboardVisible() const { return _keyboardVisible; }
    UISearchBar* searchBar() const { return _searchBar.get(); }
    UITableView* tableView() const { return _tableView.get(); }
    // The candidates' hierarchical names, in master-list order; derived on the first filtering.
    NSArray* possibilities() const { return _possibilities.get(); }
    // The current matches, best first; empty while the search is empty.
    Ref<NSArray> matches() const;
    // The master-list object of the match at the index.
    NSObject* candidateForMatchAtIndex(NSUInteger index) const;
    // The width of a row that shows the longest candidate's name whole.
    CGFloat widthShowingWholeNames() const;
    // The user default that remembers whether the keyboard was down, for this picker's entity.
    Ref<NSString> keyboardDownDefaultsKey() const;

    // Refilters now (otherwise a change of the search text refilters on the next run-loop turn).
    void filterNow();
    // Chooses the row, as a tap does.
    void chooseRowAtIndexPath(NSIndexPath* indexPath);
    void cancel(NSObject* sender);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void keyboardWillShow(NSNotification* notification);
    void keyboardWillHide(NSNotification* notification);

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 2; }
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void searchBar_textDidChange(UISearchBar* searchBar, NSString* text) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;

private:
    struct Match {
        Ref<TQMCompletionMatch> match;
        NSUInteger candidateIndex;
    };

    void scheduleFilter();
    bool hasMatches() const { return !_matches.empty(); }
    Ref<NSString> searchText() const;
    void setRelationshipToCandidate(NSObject* candidate);
    void createAndSetRelationship();
    void rememberKeyboard();
    void finishChoice();
    Ref<UITableViewCell> plainCell(NSString* text, UIColor* color);
    Ref<UITableViewCell> candidateCell(UITableView* tableView, TQMCompletionMatch* match, NSObject* candidate);
    NSUInteger ownNameLength(NSObject* candidate, NSString* shown) const;

    Ref<NSObject> _object;
    Ref<NSString> _relationshipKey;
    Ref<NSString> _destinationEntityName;
    Ref<NSString> _destinationTitleKey;
    Ref<NSArray> _masterList;
    Ref<NSArray> _possibilities;
    std::vector<Match> _matches;
    ToOneRelationshipControllerDelegate* _delegate = nullptr;
    Ref<UISearchBar> _searchBar;
    Ref<UITableView> _tableView;
    bool _keyboardVisible = false;
    bool _observingKeyboard = false;
    bool _filterScheduled = false;
    bool _presentedModally = false;
    bool _presentedInPopover = false;
};
