/*
 * Lets the user search for, clear or create the single destination of an object's relationship, or
 * the project of an action. A destination entity name selects the first mode and its absence the
 * second. Typing schedules a filter pass that scores the candidates' hierarchical names and stores
 * matches holding indexes into the sorted master list. The table shows either the matches and a
 * create row, or None and the whole list. A chosen row changes the object at once, and then the
 * delegate is told. The row count, cell and choice methods must agree on which of these states
 * applies.
 */
#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/Editors/CompletionMatchCell.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/KeyboardAvoidance.h"
#include "app/Classes/SnippetExpansionController.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/TQMCompletionMatch.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ToOneRelationshipController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool toOneOperationsRegistered =
    registerMethod<&ToOneRelationshipController::cancel>(ToOneRelationshipController::classObject(), "cancel:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Each row is built and laid out without view animations.
class AnimationsOff {
public:
    // Remembers the earlier setting rather than assuming it was on, so a caller that had already
    // turned animations off finds them still off afterwards.
    AnimationsOff() : _were(UIView::areAnimationsEnabled()) { UIView::setAnimationsEnabled(false); }
    ~AnimationsOff() { UIView::setAnimationsEnabled(_were); }
    // A copy would restore the setting a second time, at the wrong moment.
    AnimationsOff(const AnimationsOff&) = delete;
    AnimationsOff& operator=(const AnimationsOff&) = delete;

private:
    bool _were;
};

// Project candidates may be project infos or tasks; both come down to the task that actions are
// placed under. Any other kind gives null, which the caller skips.
TQMTask* projectTaskOf(NSObject* candidate) {
    if (auto* info = cast<TQMProjectInfo>(candidate))
        return info->task();
    return cast<TQMTask>(candidate);
}

}  // namespace

ToOneRelationshipController::~ToOneRelationshipController() {
    // The keyboard observers capture a bare this, so they must not outlast the picker. The same
    // goes for the views below, which others may still hold.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_searchBar)
        _searchBar->setDelegate(nullptr);
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

void ToOneRelationshipController::setRelationshipKey(NSString* key) { _relationshipKey = copiedString(key); }

void ToOneRelationshipController::setDestinationEntityName(NSString* name) {
    _destinationEntityName = copiedString(name);
}

void ToOneRelationshipController::setDestinationTitleKey(NSString* key) {
    _destinationTitleKey = copiedString(key);
}

void ToOneRelationshipController::setMasterList(NSArray* list) {
    // Match indexes and section 1 rows both refer to this sorted order, not to the order of the
    // list passed in. The cached names run parallel to it, so they are dropped and filterNow
    // rebuilds them.
    _masterList = list ? list->sortedArrayUsingDescriptors(TQMRankPathSortDescriptors()) : nullptr;
    _possibilities = nullptr;
}

Ref<NSArray> ToOneRelationshipController::matches() const {
    Ref<NSMutableArray> matches = NSMutableArray::array();
    for (const Match& match : _matches)
        matches->addObject(match.match.get());
    return matches;
}

// Translates a row among the matches into a candidate. If the first match carries index 4, row 0
// gives the fifth item of the master list. An index outside either list gives null.
NSObject* ToOneRelationshipController::candidateForMatchAtIndex(NSUInteger index) const {
    if (index >= _matches.size() || !_masterList || _matches[index].candidateIndex >= _masterList->count())
        return nullptr;
    return _masterList->objectAtIndex(_matches[index].candidateIndex);
}

// The entity name is part of the key, so each kind of picker remembers its keyboard state
// separately.
Ref<NSString> ToOneRelationshipController::keyboardDownDefaultsKey() const {
    // A project picker has no entity name, which the format renders as "(null)".
    return NSString::stringWithFormat(ToOneKeyboardDownKeyFormat, _destinationEntityName.get());
}

// Gives an empty string, not null, when there is no search bar or no text, so callers can take its
// length even before the view is loaded.
Ref<NSString> ToOneRelationshipController::searchText() const {
    NSString* text = _searchBar ? _searchBar->text() : nullptr;
    return text ? Ref<NSString>(text) : NSString::string();
}

// The view.

void ToOneRelationshipController::loadView() {
    Ref<UIView> root = make<UIView>(UIScreen::mainScreen()->applicationFrame());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    const CGRect bounds = root->bounds();
    _searchBar = make<UISearchBar>(CGRectMake(0, 0, bounds.size.width, SearchBarHeight));
    _searchBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The typed text may become the name of a new item, so it is taken as typed.
    _searchBar->setAutocorrectionType(UITextAutocorrectionTypeNo);
    // Without an expansion kit the wrapper is the picker itself.
    SnippetExpansionController::wrapperDelegateWithDelegate(this);
    _searchBar->setDelegate(this);
    root->addSubview(_searchBar.get());
    _tableView = make<UITableView>(
        CGRectMake(0, SearchBarHeight, bounds.size.width, bounds.size.height - SearchBarHeight), UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(UIColor::whiteColor().get());
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    root->addSubview(_tableView.get());
    setView(root.get());
}

void ToOneRelationshipController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    _searchBar->setPlaceholder(EditorLocalizedString(_destinationEntityName ? NS("Search or Add Context")
                                                                            : NS("Search or Add Project"))
                                   .get());
    // Setting null also removes a Cancel button left from an earlier modal presentation, which
    // leaves room for the navigation bar's back button.
    navigationItem()->setLeftBarButtonItem(
        _presentedModally
            ? UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:").get()
            : nullptr);
    // The flag keeps a second appearance without a disappearance between from registering the
    // observers twice. They are added before the search bar takes focus below, so the notification
    // that focus causes is heard and _keyboardVisible is right.
    if (!_observingKeyboard) {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { keyboardWillShow(notification); },
            UIKeyboardWillShowNotification, nullptr);
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { keyboardWillHide(notification); },
            UIKeyboardWillHideNotification, nullptr);
        _observingKeyboard = true;
    }
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // A key that was never stored reads as false, so the keyboard comes up on first use. The iPad
    // ignores the stored choice.
    if (pad || !NSUserDefaults::standardUserDefaults()->boolForKey(keyboardDownDefaultsKey().get()))
        _searchBar->becomeFirstResponder();
    _tableView->reloadData();
}

void ToOneRelationshipController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (_observingKeyboard) {
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIKeyboardWillShowNotification, nullptr);
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIKeyboardWillHideNotification, nullptr);
        _observingKeyboard = false;
    }
    // The hide notification can no longer arrive, so the flag is reset by hand. Anything that
    // wants to store the keyboard state has to do so before the view disappears.
    _keyboardVisible = false;
}

bool ToOneRelationshipController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

void ToOneRelationshipController::keyboardWillShow(NSNotification* notification) {
    // Recorded even in a popover, because rememberKeyboard reads it; only the layout change is
    // skipped there. The isViewLoaded check keeps view() from loading the view just to resize it.
    _keyboardVisible = true;
    if (!_presentedInPopover && isViewLoaded())
        EditorAvoidKeyboard(notification, view(), _tableView.get());
}

void ToOneRelationshipController::keyboardWillHide(NSNotification* notification) {
    _keyboardVisible = false;
    if (!_presentedInPopover && isViewLoaded())
        EditorStopAvoidingKeyboard(notification, view(), _tableView.get());
}

// Filtering.

void ToOneRelationshipController::searchBar_textDidChange(UISearchBar*, NSString*) { scheduleFilter(); }

// The search key only lowers the keyboard, and not on an iPad; it chooses no row.
void ToOneRelationshipController::searchBarSearchButtonClicked(UISearchBar* searchBar) {
    if (UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad)
        searchBar->resignFirstResponder();
}

// Merges the text changes made before the run loop reaches the block. Typing "c", "ca" and "cal"
// in that time gives one pass, over "cal".
void ToOneRelationshipController::scheduleFilter() {
    if (_filterScheduled)
        return;
    _filterScheduled = true;
    // The block owns a reference, so the picker lives until it has run.
    Ref<ToOneRelationshipController> self = this;
    NSRunLoop::currentRunLoop()->performBlock([self] {
        // A direct call to filterNow in the meantime has cleared the flag and done the work, so
        // the block then does nothing.
        if (self->_filterScheduled)
            self->filterNow();
    });
}

void ToOneRelationshipController::filterNow() {
    _filterScheduled = false;
    if (!_possibilities || _possibilities->count() == 0) {
        Ref<NSMutableArray> names = NSMutableArray::array();
        for (NSUInteger index = 0, count = _masterList ? _masterList->count() : 0; index < count; ++index) {
            // A candidate without a name gets an empty string instead of being left out; otherwise
            // later names would shift and match indexes would point at the wrong candidates.
            Ref<NSObject> name = _masterList->objectAtIndex(index)->valueForKey(TQMHierarchicalNameKey);
            names->addObject(name ? name.get() : NSString::string().get());
        }
        _possibilities = names.get();
    }
    // Cleared for empty text too, which brings back None and the whole list.
    _matches.clear();
    Ref<NSString> text = searchText();
    if (text->length() > 0) {
        // One best match per candidate, the candidate's index kept beside it, best first.
        Ref<NSString> filter = text->lowercaseString();
        Ref<NSMutableArray> placements = NSMutableArray::array();
        for (NSUInteger index = 0, count = _possibilities->count(); index < count; ++index) {
            // The array is reused for each name. Leftover placements could make the best match
            // belong to an earlier candidate.
            placements->removeAllObjects();
            TQMCompletionMatch::addMatchesForFilter_inString_toResults(
                filter.get(), cast<NSString>(_possibilities->objectAtIndex(index)), placements.get());
            if (TQMCompletionMatch* best = TQMCompletionMatch::bestOfMatches(placements.get()))
                _matches.push_back({best, index});
        }
        // Being stable, the sort leaves equal scores in the master list's rank order: scores 3, 5,
        // 3 for candidates 0, 1, 2 give the order 1, 0, 2.
        std::stable_sort(_matches.begin(), _matches.end(),
                         [](const Match& a, const Match& b) { return a.match->score() > b.match->score(); });
    }
    // Filtering also works before the view is loaded; there is just no table to refresh. Scrolling
    // to the top brings the best match into view.
    if (_tableView) {
        _tableView->reloadData();
        _tableView->setContentOffset(CGPointZero);
    }
}

// The table.

NSInteger ToOneRelationshipController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    // With 12 candidates and no text, the sections have 1 and 12 rows. Text with 3 matches gives 3
    // and 1, and text with no match gives 0 and 1, so None is offered only while the search is
    // empty.
    if (section == 0)
        return hasMatches() ? static_cast<NSInteger>(_matches.size()) : (searchText()->length() > 0 ? 0 : 1);
    if (searchText()->length() > 0)
        return 1;
    return _masterList ? static_cast<NSInteger>(_masterList->count()) : 0;
}

// The None and create rows share one reuse identifier but differ in colour and text, so both are
// set again on every recycled cell.
Ref<UITableViewCell> ToOneRelationshipController::plainCell(NSString* text, UIColor* color) {
    Ref<UITableViewCell> cell = _tableView->dequeueReusableCellWithIdentifier(ToOneRelationshipCellIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, ToOneRelationshipCellIdentifier);
    cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(RowFontSize).get());
    cell->textLabel()->setTextColor(color);
    cell->textLabel()->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    cell->textLabel()->setText(text);
    return cell;
}

// The candidate's own name, the end of its hierarchical name that stays whole in a narrow row.
NSUInteger ToOneRelationshipController::ownNameLength(NSObject* candidate, NSString* shown) const {
    // The length counts only if the shown name really ends in the candidate's own: a name ending
    // in "Errands" gives 7. A missing, empty or differing title gives 0. Holding the value in an
    // id keeps the string alive while the bare pointer is used.
    id value = candidate && _destinationTitleKey ? candidate->valueForKey(_destinationTitleKey.get()) : nullptr;
    auto* own = cast<NSString>(value.get());
    return own && own->length() > 0 && shown && shown->hasSuffix(own) ? own->length() : 0;
}

Ref<UITableViewCell> ToOneRelationshipController::candidateCell(UITableView* tableView, TQMCompletionMatch* match,
                                                                NSObject* candidate) {
    Ref<CompletionMatchCell> cell =
        cast<CompletionMatchCell>(tableView->dequeueReusableCellWithIdentifier(CompletionMatchCellIdentifier).get());
    if (!cell)
        cell = make<CompletionMatchCell>(match, CompletionMatchCellIdentifier);
    // A recycled cell still carries the match of its previous row, so the match and the own-name
    // length are both replaced.
    cell->setCompletionMatch(match);
    cell->setOwnNameLength(ownNameLength(candidate, match->string()));
    return Ref<UITableViewCell>(cell.get());
}

// Measures in the font size the cells use, and rounds up so that a fraction of a point does not
// truncate the longest name. A widest name of 181.3 gives 182 plus the inset on both sides; with
// no list, only the insets remain.
CGFloat ToOneRelationshipController::widthShowingWholeNames() const {
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(CompletionMatchCell::FontSize);
    CGFloat widest = 0;
    if (_masterList)
        for (const id& candidate : *_masterList) {
            id name = candidate->valueForKey(TQMHierarchicalNameKey);
            if (auto* text = cast<NSString>(name.get()))
                widest = std::max(widest, sizeWithFont(text, font.get()).width);
        }
    return std::ceil(widest) + 2 * CompletionMatchCell::LabelInset;
}

Ref<UITableViewCell> ToOneRelationshipController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath* indexPath) {
    // Lives until the return, so it also covers the layoutIfNeeded call at the end.
    AnimationsOff animationsOff;
    // The global qualifier is required: the new local is already in scope in its own initializer
    // and would hide the function.
    const NSInteger section = ::section(indexPath), row = ::row(indexPath);
    Ref<UITableViewCell> cell;
    if (section == 0 && hasMatches()) {
        cell = candidateCell(tableView, _matches[static_cast<size_t>(row)].match.get(), candidateForMatchAtIndex(NSUInteger(row)));
    } else if (section == 0) {
        cell = plainCell(EditorLocalizedString(NS("None")).get(), UIColor::grayColor().get());
    } else if (searchText()->length() > 0) {
        cell = plainCell(NSString::stringWithFormat(EditorLocalizedString(NS("Create \"%@\"")).get(), searchText().get()).get(),
                         UIColor::blackColor().get());
    } else {
        NSObject* candidate = _masterList->objectAtIndex(static_cast<NSUInteger>(row));
        id name = candidate->valueForKey(TQMHierarchicalNameKey);
        auto* text = cast<NSString>(name.get());
        // Rows of the unfiltered list are wrapped in a match made from the name alone, so the same
        // cell class draws both kinds. A missing name becomes an empty string.
        cell = candidateCell(tableView, TQMCompletionMatch::completionMatchWithString(text ? text : NS("")).get(), candidate);
    }
    cell->layoutIfNeeded();
    return cell;
}

void ToOneRelationshipController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    chooseRowAtIndexPath(indexPath);
}

// Choosing.

void ToOneRelationshipController::setRelationshipToCandidate(NSObject* candidate) {
    // In this mode a null candidate, from the None row, simply clears the relationship.
    if (_destinationEntityName) {
        _object->setValue_forKey(candidate, _relationshipKey.get());
        return;
    }
    auto* action = cast<TQMTask>(_object.get());
    if (!action)
        return;
    // None for an action means the inbox: it leaves both its parent and its project, and the inbox
    // flag is set to go with that.
    if (!candidate) {
        action->setValue_forKey(nullptr, TQMParentKey);
        action->setValue_forKey(nullptr, TQMContainingProjectInfoKey);
        action->setValue_forKey(NSNumber::numberWithBool(true).get(), TQMInInboxKey);
        return;
    }
    if (TQMTask* project = projectTaskOf(candidate))
        EditorMakeLastActionOfTask(action, project);
}

// Creates the destination from the search text and links it to the object. Without an editing
// context nothing is created or changed.
void ToOneRelationshipController::createAndSetRelationship() {
    TQMEditingContext* context = EditorEditingContext();
    if (!context)
        return;
    Ref<NSString> name = searchText();
    if (_destinationEntityName) {
        Ref<VYVObject> created =
            VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(_destinationEntityName.get(), context);
        created->setValue_forKey(name.get(), _destinationTitleKey.get());
        _object->setValue_forKey(created.get(), _relationshipKey.get());
        // Only contexts are given a position among their siblings here; objects of other entities
        // keep what insertion gave them.
        if (_destinationEntityName->isEqual(TQMContextEntityName)) {
            TQMDataStoreCaches* caches = EditorDataStoreCaches();
            Ref<NSArray> topLevel = caches ? caches->allContextCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
                                                 nullptr, TQMRankSortDescriptors())
                                           : NSArray::array();
            Ref<NSMutableArray> others = NSMutableArray::array();
            // The new context may already be in the cached list, so it is left out along with any
            // context that has a parent. What remains are the siblings it is to follow.
            for (NSUInteger index = 0; index < topLevel->count(); ++index)
                if (topLevel->objectAtIndex(index) != created.get() &&
                    !cast<TQMContext>(topLevel->objectAtIndex(index))->parent())
                    others->addObject(topLevel->objectAtIndex(index));
            // The insertion index is the number of siblings, which means the end: with three
            // others, the new context goes to index 3. Without caches the list is empty and the
            // index is 0.
            moveObjects_toIndex_inArraySortedByIntegerKey(others.get(), NSArray::arrayWithObject(created.get()).get(),
                                                          others->count(), TQMRankKey);
        }
        return;
    }
    // The null folder puts the project outside any folder. The name goes on the project's task,
    // which is also what the action is moved under.
    Ref<TQMProjectInfo> project = TQMProjectInfo::addProjectAtEndOfFolder_editingContext(nullptr, context);
    project->setStatus(TQMStatusActive);
    project->task()->setValue_forKey(name.get(), _destinationTitleKey.get());
    if (auto* action = cast<TQMTask>(_object.get()))
        EditorMakeLastActionOfTask(action, project->task());
}

void ToOneRelationshipController::chooseRowAtIndexPath(NSIndexPath* indexPath) {
    // The delegate may let go of the picker while handling the choice; this reference keeps it
    // alive until the method returns.
    Ref<ToOneRelationshipController> hold = this;
    const NSInteger section = ::section(indexPath);
    const NSUInteger row = static_cast<NSUInteger>(::row(indexPath));
    // The tests follow the same order as those for the cells, so a tap acts on what its row shows.
    // Every branch leads to finishChoice, so choosing the value already set is reported as well.
    if (section == 0 && hasMatches())
        setRelationshipToCandidate(candidateForMatchAtIndex(row));
    else if (section == 0)
        setRelationshipToCandidate(nullptr);
    else if (searchText()->length() > 0)
        createAndSetRelationship();
    else if (_masterList && row < _masterList->count())
        setRelationshipToCandidate(_masterList->objectAtIndex(row));
    finishChoice();
}

void ToOneRelationshipController::rememberKeyboard() {
    // Stored negated, as "keyboard down", so that a missing value means the keyboard should come
    // up.
    NSUserDefaults::standardUserDefaults()->setBool_forKey(!_keyboardVisible, keyboardDownDefaultsKey().get());
}

void ToOneRelationshipController::finishChoice() {
    // Must come before the delegate call: the delegate may dismiss the picker, and disappearing
    // resets _keyboardVisible.
    rememberKeyboard();
    if (_delegate)
        _delegate->toOneRelationshipController_didChangeRelationshipOnObject(this, _object.get());
}

// Reached by name from the Cancel button through the registration at the top. The keyboard state
// is stored, but the object is left as it was and the delegate is not told.
void ToOneRelationshipController::cancel(NSObject*) {
    rememberKeyboard();
    dismissModalViewControllerAnimated(true);
}
