// The list screen's table answers: sections, rows, heights, cells and their set-up, the header
// and footer views kept by node identifier, and row lookup.
#include "app/Controllers/OutlineController.h"

#include <unordered_set>
#include <vector>

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/NoneCell.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/FlattenedSectionEmptyRow.h"
#include "app/Controllers/FlattenedSectionFooterRow.h"
#include "app/Controllers/FooterCell.h"
#include "app/Controllers/FooterView.h"
#include "app/Controllers/OutlineRowCells.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMTask.h"
#include "model/TQMTaskAvailability.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIColor.h"

namespace {

// One identifier for each kind of cell. The queue hands back what was stored under the identifier,
// so sharing one between kinds would return cells of the wrong class.
constexpr NSString* ZeroRowReuseIdentifier = NS("zero");
constexpr NSString* FooterRowReuseIdentifier = NS("footer");
constexpr NSString* SectionHeaderCellReuseIdentifier = NS("SectionHeaderCell");

// Runs the body with view animations switched off, restoring the previous setting.
class AnimationsOff {
public:
    // The old setting is read before animations are switched off. Because the destructor puts back
    // that value and does not simply switch them on, one guard can live inside another.
    AnimationsOff() : _wereEnabled(UIView::areAnimationsEnabled()) { UIView::setAnimationsEnabled(false); }
    ~AnimationsOff() { UIView::setAnimationsEnabled(_wereEnabled); }

private:
    bool _wereEnabled;
};

// Clears the given layer and its whole tree of sublayers, using a list of pending layers instead
// of recursion. The order of visits does not matter, as each layer is cleared on its own.
void removeAnimationsBeneath(CALayer* layer) {
    std::vector<CALayer*> work{layer};
    while (!work.empty()) {
        CALayer* next = work.back();
        work.pop_back();
        next->removeAllAnimations();
        if (Ref<NSArray> sublayers = next->sublayers())
            for (const id& sublayer : sublayers->objects())
                work.push_back(cast<CALayer>(sublayer.get()));
    }
}

// Writes the height just for the row classes that have one. Otherwise it returns false and leaves
// the caller's value alone, so a task row keeps the default the caller put there.
bool answersRowHeight(NSObject* row, CGFloat& height) {
    if (auto* node = cast<OutlineNode>(row))
        height = node->rowHeight();
    else if (auto* empty = cast<FlattenedSectionEmptyRow>(row))
        height = empty->rowHeight();
    else if (auto* footer = cast<FlattenedSectionFooterRow>(row))
        height = footer->rowHeight();
    else
        return false;
    return true;
}

Ref<UIColor> colorForAvailability(TQMTaskAvailability code) {
    switch (code) {
    case TQMTaskAvailabilityNotAvailable:
    case TQMTaskAvailabilityCompleted:
        return UIColor::grayColor();
    case TQMTaskAvailabilityAvailable:
    case TQMTaskAvailabilityNextAction:
        return UIColor::blackColor();
    case TQMTaskAvailabilityDueSoon:
        return UIColor_VornExtensions::urgentBadgeColor();
    case TQMTaskAvailabilityOverdue:
        return UIColor_VornExtensions::overdueBadgeColor();
    }
    // Reached by a code outside the cases above; the cell settings then get no colour.
    return nullptr;
}

// Ancestors passed walking up to the first that heads a project (all of them when none does).
NSInteger indentationLevelForTask(TQMTask* task) {
    NSInteger level = 0;
    std::unordered_set<TQMTreeObject*> visited;
    // The set ends the walk if a parent chain loops back on itself, which would otherwise run
    // forever.
    for (TQMTreeObject* ancestor = task->parent(); ancestor && visited.insert(ancestor).second;
         ancestor = ancestor->parent()) {
        auto* ancestorTask = cast<TQMTask>(ancestor);
        // The project is not counted. A task directly in a project gets level 0, and one in a
        // group inside that project gets level 1.
        if (ancestorTask && ancestorTask->projectInfo())
            break;
        ++level;
    }
    return level;
}

Ref<NSString> nameOfObject(NSObject* object) {
    return object ? cast<NSString>(object->valueForKey(NS("name")).get()) : nullptr;
}

// A null date gives null and not an empty text, so callers can pass on a date that may be missing
// without checking it.
Ref<NSString> readableDate(NSDate* date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
    return date ? humanReadableStringWithDateStyle_timeStyle(date, dateStyle, timeStyle) : nullptr;
}

Ref<NSString> startText(NSString* date) {
    // Without this check a missing date would still produce the word "start:" with nothing useful
    // after it.
    return date ? NSString::stringWithFormat(AppLocalizedString(NS("start: %@")).get(), date) : nullptr;
}

}  // namespace

// Sections and rows.

NSInteger OutlineController::numberOfSectionsInTableView(UITableView* tableView) {
    // A table other than the list's own is the search results table, which has a single section.
    if (tableView != _tableView.get())
        return 1;
    return static_cast<NSInteger>(_flattenedSections->count());
}

NSInteger OutlineController::tableView_numberOfRowsInSection(UITableView* tableView, NSInteger sectionIndex) {
    if (tableView != _tableView.get())
        return _filteredListContent ? static_cast<NSInteger>(_filteredListContent->count()) : 0;
    // An index outside the flattened sections counts as an empty section.
    // tableView_cellForRowAtIndexPath relies on this to give a blank cell there.
    if (sectionIndex < 0 || static_cast<NSUInteger>(sectionIndex) >= _flattenedSections->count())
        return 0;
    NSArray* rows = cast<FlattenedSection>(_flattenedSections->objectAtIndex(sectionIndex))->children();
    return rows ? static_cast<NSInteger>(rows->count()) : 0;
}

// Zero for the search results table, so it shows no headers. The scrolling code also calls this to
// learn how much room a pinned header takes.
CGFloat OutlineController::tableView_heightForHeaderInSection(UITableView* tableView, NSInteger sectionIndex) {
    if (tableView != _tableView.get() || sectionIndex < 0 ||
        static_cast<NSUInteger>(sectionIndex) >= _flattenedSections->count())
        return 0;
    auto* section = cast<FlattenedSection>(_flattenedSections->objectAtIndex(sectionIndex));
    return section->sectionCap() || section->folderCap() ? CapSectionHeaderHeight : ContentSectionHeaderHeight;
}

Ref<UIView> OutlineController::tableView_viewForHeaderInSection(UITableView* tableView, NSInteger sectionIndex) {
    if (tableView != _tableView.get() || sectionIndex < 0 ||
        static_cast<NSUInteger>(sectionIndex) >= _flattenedSections->count())
        return nullptr;
    Ref<UIView> view = _viewForHeaderInFlattenedSection_createIfAbsent(
        cast<FlattenedSection>(_flattenedSections->objectAtIndex(sectionIndex)), true);
    // Header views are cached and handed out again, so animations left from earlier use are
    // removed before the table shows the view.
    if (view)
        removeAnimationsBeneath(view->layer());
    return view;
}

CGFloat OutlineController::tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    if (tableView != _tableView.get())
        return ActionRowHeight;
    // The default for task rows and for index paths with no row; the call below replaces it for
    // nodes, empty rows and footers.
    CGFloat height = ActionRowHeight;
    answersRowHeight(_rowObjectAtIndexPath_inTableView(indexPath, tableView).get(), height);
    return height;
}

// While an item editor is open, the tap on the status bar does not scroll the list away from it.
bool OutlineController::scrollViewShouldScrollToTop(UIScrollView*) { return ItemEditor::currentItemEditor() == nullptr; }

// Cells.

Ref<UITableViewCell> OutlineController::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // Covers the whole method, so that setting up a reused cell does not animate the change from
    // its old contents.
    AnimationsOff animationsOff;
    OutlineNode* sectionNode = nullptr;
    if (tableView == _tableView.get()) {
        if (tableView_numberOfRowsInSection(tableView, section(indexPath)) == 0) {
            Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(ZeroRowReuseIdentifier);
            return cell ? cell : make<UITableViewCell>(UITableViewCellStyleDefault, ZeroRowReuseIdentifier);
        }
        // The section's node tells the cell how its section is grouped, which decides the date
        // text. It stays null for search results, and they get the general rule.
        sectionNode = _outlineNodeForSectionIndex(static_cast<NSUInteger>(section(indexPath)));
    }
    return _cellForRowObject(_rowObjectAtIndexPath_inTableView(indexPath, tableView), tableView, sectionNode);
}

// Picks the cell by the class of the row object: task, footer, node, then a blank cell for the
// rest. Reused cells still carry their last contents, so each branch sets its cell up again before
// returning it.
Ref<UITableViewCell> OutlineController::_cellForRowObject(id rowObject, UITableView* tableView, OutlineNode* sectionNode) {
    if (auto* task = cast<TQMTask>(rowObject.get())) {
        // The row list can still hold a task that has since been deleted. It gets an untitled cell
        // and none of its values are read.
        if (task->hasBeenDeletedOrInvalidated())
            return NoneCell::noneCellWithTitle(NS(""));
        NSString* identifier = OutlineRowCells::actionCellReuseIdentifier();
        Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(identifier);
        if (!cell)
            cell = OutlineRowCells::newActionCell(identifier, "_actionCheckedByView:");
        _setUpActionCell(cell.get(), task, sectionNode);
        return cell;
    }
    if (auto* footer = cast<FlattenedSectionFooterRow>(rowObject.get())) {
        Ref<FooterCell> cell = cast<FooterCell>(tableView->dequeueReusableCellWithIdentifier(FooterRowReuseIdentifier).get());
        if (!cell)
            cell = make<FooterCell>(UITableViewCellStyleDefault, FooterRowReuseIdentifier);
        cell->setShowFolderBackground(true);
        // A cap is drawn one step further in than its stored indent: 2 becomes 3.
        cell->setIndent(footer->isCap() ? footer->indent() + 1 : footer->indent());
        cell->setIsFolder(footer->isFolder());
        cell->setIsCap(footer->isCap());
        OutlineNode* node = footer->outlineNode();
        // Shown as expanded only if the node is expanded and has tasks, so an open node with
        // nothing in it looks closed.
        cell->setExpanded(node && node->expanded() && node->tasks() && node->tasks()->count() > 0);
        // Comes after the properties above so that the drawing uses the new values.
        cell->redisplay();
        return cell;
    }
    if (auto* node = cast<OutlineNode>(rowObject.get())) {
        Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(SectionHeaderCellReuseIdentifier);
        if (!cell)
            cell = OutlineRowCells::newSectionHeaderCell(SectionHeaderCellReuseIdentifier);
        // A reused cell may have been selected in its former place.
        cell->setSelected(false);
        OutlineRowCells::setSectionHeaderCellNode(cell.get(), node);
        return cell;
    }
    // An empty row, or nothing at that place.
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(ZeroRowReuseIdentifier);
    return cell ? cell : make<UITableViewCell>(UITableViewCellStyleDefault, ZeroRowReuseIdentifier);
}

// _showProjectsAtTopLevel decides the layout. When set, rows name their context and are indented
// by depth; otherwise they name their project, stay at level 0 and have action groups styled.
void OutlineController::_setUpActionCell(UITableViewCell* cell, TQMTask* task, OutlineNode* sectionNode) {
    Ref<UIColor> color = colorForAvailability(TQMTaskAvailabilityCode(task));
    Ref<NSString> containerName =
        _showProjectsAtTopLevel ? nameOfObject(task->context()) : nameOfObject(task->containingProjectTask());
    Ref<NSString> dateString =
        _dateStringForTask_collationIdentifier(task, sectionNode ? sectionNode->collationIdentifier() : nullptr);
    ActionRowSettings settings;
    settings.task = task;
    settings.stylesActionGroups = !_showProjectsAtTopLevel;
    settings.primaryColor = color.get();
    settings.setsIndentation = _showProjectsAtTopLevel;
    settings.indentationLevel = _showProjectsAtTopLevel ? indentationLevelForTask(task) : 0;
    settings.indentationWidth = IndentationWidth;
    settings.containerName = containerName.get();
    settings.dateString = dateString.get();
    // The locals above own the colour and the texts, and they live until this call has returned.
    OutlineRowCells::setUpActionCell(cell, settings);
}

// Chooses the date text by how the section is grouped, with the first matching case deciding. The
// result is null when the date chosen is missing.
Ref<NSString> OutlineController::_dateStringForTask_collationIdentifier(TQMTask* task, NSString* collation) {
    Ref<NSDate> due = cast<NSDate>(task->valueForKey(NS("effectiveDateDue")).get());
    Ref<NSDate> start = cast<NSDate>(task->valueForKey(NS("effectiveDateToStart")).get());
    // In a section grouped by due date the row asks for the time alone, with no day. The start
    // date case below does the same.
    if (collation && collation->isEqualToString(NS("effectiveDateDue")))
        return readableDate(due.get(), NSDateFormatterNoStyle, NSDateFormatterShortStyle);
    if (collation && collation->isEqualToString(NS("effectiveDateToStart")))
        return startText(readableDate(start.get(), NSDateFormatterNoStyle, NSDateFormatterShortStyle).get());
    // Checked before the start date, so a row in this section shows its due date even if it starts
    // in the future.
    if (collation && collation->isEqualToString(NS("ForecastOutlineNodeFutureCollationIdentifier")))
        return readableDate(due.get(), NSDateFormatterFullStyle, NSDateFormatterNoStyle);
    // Outside those groupings a start still to come is shown in place of the due date. A task
    // starting tomorrow and due next week shows tomorrow; once the start has passed, it shows the
    // due date.
    if (start && start->compare(NSDate::date().get()) == NSOrderedDescending)
        return startText(readableDate(start.get(), NSDateFormatterFullStyle, NSDateFormatterNoStyle).get());
    return readableDate(due.get(), NSDateFormatterFullStyle, NSDateFormatterNoStyle);
}

// Header and footer views.

Ref<UIView> OutlineController::_viewForHeaderInFlattenedSection_createIfAbsent(FlattenedSection* section, bool create) {
    // Looks in the cache first. With create false, the result is null when nothing is cached, so a
    // caller can ask for an existing view without making one.
    OutlineNode* node = section->outlineNode();
    if (section->sectionCap() || section->folderCap()) {
        Ref<FooterView> footer = _cachedFooterViewForOutlineNode(node);
        if (!footer && create) {
            AnimationsOff animationsOff;
            // Made with no size because the table sets the frame of its header views; the flexible
            // mask lets the contents follow.
            footer = make<FooterView>(CGRectZero);
            footer->setShowFolderBackground(false);
            footer->setIndent(0);
            footer->setIsFolder(section->folderCap());
            footer->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            _cacheFooterView_forOutlineNode(footer.get(), node);
        }
        return footer;
    }
    Ref<UIView> header = _cachedHeaderViewForOutlineNode(node);
    // A cached header is given the node again, since its contents may have changed since it was
    // last shown. A new one takes the node when it is made.
    if (header) {
        OutlineRowCells::setSectionHeaderViewNode(header.get(), node);
    } else if (create) {
        AnimationsOff animationsOff;
        header = OutlineRowCells::newSectionHeaderView(node);
        _cacheHeaderView_forOutlineNode(header.get(), node);
    }
    return header;
}

// Keyed by the node's identifier and not by the node, so another node object with the same
// identifier finds the same view. The cache owns the view; the pointer returned does not.
UIView* OutlineController::_cachedHeaderViewForOutlineNode(OutlineNode* node) {
    Ref<NSString> key = node ? node->persistentIdentifier() : nullptr;
    return key ? cast<UIView>(_cachedHeaderViews->objectForKey(key.get())) : nullptr;
}

// A null view removes the entry. A node without an identifier is not cached, so its header is made
// anew at each request.
void OutlineController::_cacheHeaderView_forOutlineNode(UIView* view, OutlineNode* node) {
    Ref<NSString> key = node ? node->persistentIdentifier() : nullptr;
    if (!key)
        return;
    if (view)
        _cachedHeaderViews->setObject_forKey(view, key.get());
    else
        _cachedHeaderViews->removeObjectForKey(key.get());
}

// Footers have a dictionary of their own, so a node can have both a header and a footer under one
// identifier.
FooterView* OutlineController::_cachedFooterViewForOutlineNode(OutlineNode* node) {
    Ref<NSString> key = node ? node->persistentIdentifier() : nullptr;
    return key ? cast<FooterView>(_cachedFooterViews->objectForKey(key.get())) : nullptr;
}

// Follows the header cache's rules: null removes the entry, and a node without an identifier is
// skipped.
void OutlineController::_cacheFooterView_forOutlineNode(FooterView* view, OutlineNode* node) {
    Ref<NSString> key = node ? node->persistentIdentifier() : nullptr;
    if (!key)
        return;
    if (view)
        _cachedFooterViews->setObject_forKey(view, key.get());
    else
        _cachedFooterViews->removeObjectForKey(key.get());
}

// Row lookup.

id OutlineController::_rowObjectAtIndexPath_inTableView(NSIndexPath* indexPath, UITableView* tableView) {
    if (!indexPath)
        return nullptr;
    const NSInteger rowIndex = row(indexPath);
    // Search results are one flat list, so the section of the path is ignored.
    if (tableView != _tableView.get()) {
        if (!_filteredListContent || rowIndex < 0 || static_cast<NSUInteger>(rowIndex) >= _filteredListContent->count())
            return nullptr;
        return _filteredListContent->objectAtIndex(rowIndex);
    }
    const NSInteger sectionIndex = section(indexPath);
    if (sectionIndex < 0 || static_cast<NSUInteger>(sectionIndex) >= _flattenedSections->count())
        return nullptr;
    auto* flattened = cast<FlattenedSection>(_flattenedSections->objectAtIndex(sectionIndex));
    // NSNotFound as the row means the section itself. It must be tested before the range check,
    // which would reject it as too large.
    if (rowIndex == NSNotFound)
        return flattened->outlineNode();
    NSArray* rows = flattened->children();
    if (rowIndex < 0 || !rows || static_cast<NSUInteger>(rowIndex) >= rows->count())
        return nullptr;
    return rows->objectAtIndex(rowIndex);
}

// Turns a row into the object it stands for: a node gives its represented object, and a task or
// search result is returned as it is. Empty and footer rows are there for layout and have no model
// object.
id OutlineController::_modelObjectAtIndexPath_inTableView(NSIndexPath* indexPath, UITableView* tableView) {
    id rowObject = _rowObjectAtIndexPath_inTableView(indexPath, tableView);
    if (auto* node = cast<OutlineNode>(rowObject.get()))
        return node->representedObject();
    if (cast<FlattenedSectionEmptyRow>(rowObject.get()) || cast<FlattenedSectionFooterRow>(rowObject.get()))
        return nullptr;
    return rowObject;
}

// Searches all section identifiers before any row, so a section wins over a row with the same
// identifier even if that row comes earlier in the list. The row NSNotFound in the result marks
// the header.
Ref<NSIndexPath> OutlineController::_indexPathForRowIdentifier(NSString* identifier) {
    if (!identifier)
        return nullptr;
    const auto& sections = _flattenedSections->objects();
    for (size_t index = 0; index < sections.size(); ++index) {
        Ref<NSString> sectionIdentifier = cast<FlattenedSection>(sections[index].get())->persistentIdentifier();
        if (sectionIdentifier && sectionIdentifier->isEqualToString(identifier))
            return indexPathForRow_inSection(NSNotFound, static_cast<NSInteger>(index));
    }
    for (size_t index = 0; index < sections.size(); ++index) {
        NSArray* rows = cast<FlattenedSection>(sections[index].get())->children();
        // A section may have no row array at all, which counts as no rows.
        for (NSUInteger rowIndex = 0; rows && rowIndex < rows->count(); ++rowIndex) {
            auto* rowIdentifier = cast<NSString>(rows->objectAtIndex(rowIndex)->valueForKey(NS("persistentIdentifier")).get());
            if (rowIdentifier && rowIdentifier->isEqualToString(identifier))
                return indexPathForRow_inSection(static_cast<NSInteger>(rowIndex), static_cast<NSInteger>(index));
        }
    }
    return nullptr;
}

OutlineNode* OutlineController::_outlineNodeForSectionIndex(NSUInteger index) {
    // The index is unsigned, so a negative section number cast by the caller becomes a huge value
    // and is turned away here too.
    if (index >= _flattenedSections->count())
        return nullptr;
    return cast<FlattenedSection>(_flattenedSections->objectAtIndex(index))->outlineNode();
}
