// Where things stand on the list's screen: the rectangle and height of a section or row by its
// identifier, scrolling one into view or back to a height, and the first visible item saved into
// the screen's archive and brought back.
#include "app/Controllers/OutlineController.h"

#include <algorithm>

#include "app/Controllers/FlattenedSection.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

namespace {

// Rows are of several classes, so the identifier is read by key. A value that is not a string
// counts as none.
Ref<NSString> rowIdentifier(NSObject* row) {
    return row ? cast<NSString>(row->valueForKey(NS("persistentIdentifier")).get()) : nullptr;
}

// Two missing identifiers do not match, so a row without one is not mistaken for the item sought.
bool sameString(NSString* a, NSString* b) { return a && b && a->isEqualToString(b); }

}  // namespace

// The identifier may name a section or a row; _indexPathForRowIdentifier marks a section with the
// row NSNotFound. An unknown identifier gives CGRectZero, which
// _scrollIdentifier_toYPosition_animated takes as a reason not to move.
CGRect OutlineController::_rectForIdentifier_outIsSection(NSString* identifier, bool* isSection) {
    if (isSection)
        *isSection = false;
    Ref<NSIndexPath> path = _indexPathForRowIdentifier(identifier);
    if (!path || !_tableView)
        return CGRectZero;
    if (row(path) == NSNotFound) {
        if (isSection)
            *isSection = true;
        return _tableView->rectForHeaderInSection(section(path));
    }
    return _tableView->rectForRowAtIndexPath(path);
}

// Gives the item's distance below the table's top edge. Passing the result to
// _scrollIdentifier_toYPosition_animated after the rows change puts the item back at the same
// height.
CGFloat OutlineController::yPositionForPersistentIdentifier(NSString* identifier) {
    if (!identifier || !_tableView)
        return NoYPosition;
    bool isSection = false;
    const CGRect rect = _rectForIdentifier_outIsSection(identifier, &isSection);
    // Content coordinates become visible ones by taking off the offset: a row at 500 with the
    // table scrolled to 350 stands at 150.
    CGFloat y = rect.origin.y - _tableView->contentOffset().y;
    // A header scrolled past the top stays pinned below the inset. With an inset of 20, a header
    // at 300 and an offset of 350 give -50, which becomes 20.
    if (isSection)
        y = std::max(y, _tableView->contentInset().top);
    return y;
}

void OutlineController::_scrollIdentifier_toYPosition_animated(NSString* identifier, CGFloat y, bool animated) {
    if (!identifier || !_tableView)
        return;
    YJIWithAnimationsDisabledIf(!animated, [&] {
        bool isSection = false;
        const CGRect rect = _rectForIdentifier_outIsSection(identifier, &isSection);
        // Leaves the lambda alone, so the helper still finishes its own work around it.
        if (CGRectIsEmpty(rect))
            return;
        CGFloat target = y;
        if (y == NoYPosition) {
            // Only into view: as little movement as brings the whole item between the insets.
            const CGFloat current = rect.origin.y - _tableView->contentOffset().y;
            const CGRect frame = _tableView->frame();
            CGFloat top = CGRectGetMinY(frame) + _tableView->contentInset().top;
            // A row must also clear the header pinned above it, while a section header needs no
            // such room. The height of section 0 stands for the pinned header, whichever section
            // the row is in.
            if (!isSection && _flattenedSections->count() > 0)
                top += tableView_heightForHeaderInSection(_tableView, 0);
            const CGFloat bottom = CGRectGetMaxY(frame) - _tableView->contentInset().bottom - rect.size.height;
            // An item already between the limits keeps its place. Taking the maximum last means
            // that one too tall for the space is aligned at the top.
            target = std::max(top, std::min(current, bottom));
        }
        // For example, a row at 1000 of height 44, in a table framed from 0 to 960 with insets of
        // 20, has a bottom limit of 896. From offset 0 its target is 896, and the new offset is
        // 1000 - 896 = 104.
        _tableView->setContentOffset_animated(CGPointMake(0, rect.origin.y - target), animated);
    });
}

void OutlineController::_scrollToIdentifier_animated(NSString* identifier, bool animated) {
    _scrollIdentifier_toYPosition_animated(identifier, NoYPosition, animated);
}

// The first visible item.

Ref<NSArray> OutlineController::_firstVisibleItemIdentifierPath() {
    // With no table to measure, the last saved path is the answer.
    if (!_tableView)
        return _archivedFirstVisibleItemIdentifierPath;
    // The content height just under the pinned header. With offset 450, inset 20 and header height
    // 30 the line is at 500.
    const CGFloat line = _tableView->contentOffset().y + _tableView->contentInset().top + _tableView->sectionHeaderHeight();
    Ref<NSArray> visible = _tableView->indexPathsForVisibleRows();
    if (!visible || visible->count() == 0)
        return nullptr;
    // The visible rows begin above the line, under the pinned band: the section is the one the
    // line falls in, or the nearest before it whose header starts above the line.
    NSInteger sectionIndex = section(cast<NSIndexPath>(visible->objectAtIndex(0)));
    const NSInteger sections = _tableView->numberOfSections();
    while (sectionIndex + 1 < sections && _tableView->rectForSection(sectionIndex + 1).origin.y <= line)
        ++sectionIndex;
    while (sectionIndex > 0 && _tableView->rectForHeaderInSection(sectionIndex).origin.y >= line)
        --sectionIndex;
    // The index came from the table's own section count, so it is checked against
    // _flattenedSections before use.
    if (static_cast<NSUInteger>(sectionIndex) >= _flattenedSections->count())
        return nullptr;
    Ref<NSMutableArray> path = NSMutableArray::array();
    path->addObject(cast<FlattenedSection>(_flattenedSections->objectAtIndex(sectionIndex))->persistentIdentifier());
    // The line falls inside the header itself, so the section alone is the first visible item. A
    // line exactly at the header's lower edge is outside the rectangle and goes on to the rows.
    if (CGRectContainsPoint(_tableView->rectForHeaderInSection(sectionIndex), CGPointMake(0, line)))
        return path;
    Ref<NSString> found;
    // Rows come from top to bottom and each one starting at or above the line replaces the last,
    // so the row that crosses the line wins. If it has no identifier, the path names just the
    // section.
    for (const id& object : visible->objects()) {
        auto* indexPath = cast<NSIndexPath>(object.get());
        if (section(indexPath) != sectionIndex)
            continue;
        if (_tableView->rectForRowAtIndexPath(indexPath).origin.y > line)
            break;
        found = rowIdentifier(_rowObjectAtIndexPath_inTableView(indexPath, _tableView).get());
    }
    if (found)
        path->addObject(found);
    return path;
}

// The path is stored before the table is looked for, so one set while there is no table is applied
// later, when loadView restores the position.
void OutlineController::_setFirstVisibleItemIdentifierPath_animated(NSArray* given, bool animated) {
    // The path may be the archived one itself, which the assignment below releases.
    Ref<NSArray> path = given;
    _archivedFirstVisibleItemIdentifierPath = path ? cast<NSArray>(path->copy()) : nullptr;
    if (!_tableView)
        return;
    Ref<NSIndexPath> indexPath = _sectionIndexPathForOutlineIdentifierPath(path);
    if (!indexPath)
        return;
    // Pending layout is finished first so that the rectangles read below are current.
    _tableView->layoutIfNeeded();
    CGFloat y;
    // The reverse of the line in _firstVisibleItemIdentifierPath. A header lands right below the
    // inset, a row below the inset and the header band: a row at 500 with inset 20 and band 30
    // needs offset 450.
    if (row(indexPath) == NSNotFound)
        y = _tableView->rectForHeaderInSection(section(indexPath)).origin.y - _tableView->contentInset().top;
    else
        y = _tableView->rectForRowAtIndexPath(indexPath).origin.y - _tableView->contentInset().top -
            _tableView->sectionHeaderHeight();
    _tableView->setContentOffset_animated(CGPointMake(0, y), animated);
    _tableView->flashScrollIndicators();
}

// The path holds the section's identifier first, then those of rows. The result is the nearest
// item that still exists, or null when the section is gone, in which case the caller does not
// scroll.
Ref<NSIndexPath> OutlineController::_sectionIndexPathForOutlineIdentifierPath(NSArray* path) {
    if (!path || path->count() == 0)
        return nullptr;
    auto* sectionIdentifier = cast<NSString>(path->objectAtIndex(0));
    const auto& sections = _flattenedSections->objects();
    for (size_t index = 0; index < sections.size(); ++index) {
        auto* candidate = cast<FlattenedSection>(sections[index].get());
        if (!sameString(candidate->persistentIdentifier().get(), sectionIdentifier))
            continue;
        NSArray* rows = candidate->children();
        // Tries the last identifier first and falls back towards the front: for a path of three,
        // index 2 and then index 1. Index 0 is the section, so a path of one skips the loop and
        // yields the header.
        for (NSUInteger wanted = path->count() - 1; wanted >= 1 && rows; --wanted) {
            auto* identifier = cast<NSString>(path->objectAtIndex(wanted));
            for (NSUInteger rowIndex = 0; rowIndex < rows->count(); ++rowIndex)
                if (sameString(rowIdentifier(rows->objectAtIndex(rowIndex)).get(), identifier))
                    return indexPathForRow_inSection(static_cast<NSInteger>(rowIndex), static_cast<NSInteger>(index));
        }
        return indexPathForRow_inSection(NSNotFound, static_cast<NSInteger>(index));
    }
    return nullptr;
}

// Without a table the path archived earlier is left alone.
void OutlineController::_saveScrollPosition() {
    if (_tableView)
        _archivedFirstVisibleItemIdentifierPath = _firstVisibleItemIdentifierPath();
}

void OutlineController::_restoreSavedScrollPosition() {
    if (_tableView)
        _setFirstVisibleItemIdentifierPath_animated(_archivedFirstVisibleItemIdentifierPath, false);
}
