/*
 * Lists the contexts that another context can be moved into and carries out the move.
 * rebuildCandidates() walks the tree depth first, parents before children and siblings in rank
 * order, and records each candidate with its depth. The table rows are the fixed "(Top Level)" row
 * followed by those candidates, so row numbers are shifted against the list. isRowSelectable() is
 * the single test for a valid target, used both to draw a row and to accept a tap. A chosen row
 * sets the new parent, and the delegate is then told.
 */
#include "app/Classes/Editors/ContextReorganizeController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/Foundation/NSError.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(ContextReorganizeController, ReorganizeController)

ContextReorganizeController::ContextReorganizeController() {
    setTitle(EditorLocalizedString(NS("Move Context")).get());
}

// A null parent stands for the root: there the contexts without a parent are picked out of the
// application's full list, since no context object holds them as children. Without an application
// that list is empty.
void ContextReorganizeController::addContextsInContext(TQMContext* parent, NSInteger level) {
    Ref<NSArray> children;
    if (parent) {
        children = parent->childrenArray()->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
    } else {
        Ref<NSMutableArray> topLevel = NSMutableArray::array();
        Ref<NSArray> all = application() ? application()->allContexts() : NSArray::array();
        for (NSUInteger index = 0; index < all->count(); ++index)
            if (!cast<TQMContext>(all->objectAtIndex(index))->parent())
                topLevel->addObject(all->objectAtIndex(index));
        children = topLevel->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
    }
    const bool showsDropped = application() && application()->contextViewStyle() == AppViewStyleAll;
    for (NSUInteger index = 0; index < children->count(); ++index) {
        auto* child = cast<TQMContext>(children->objectAtIndex(index));
        // Skipping comes before the recursion, so a whole subtree goes with its root. This keeps
        // the moved context from being offered one of its own descendants as a parent, which would
        // close a loop: moving Home hides both Home and a Garden inside it. Children of a hidden
        // dropped context disappear in the same way.
        if (!child || child == _context.get() || (!showsDropped && isDropped(child)))
            continue;
        addCandidate(child, level);
        addContextsInContext(child, level + 1);
    }
}

void ContextReorganizeController::rebuildCandidates() {
    clearCandidates();
    // Depth starts at 1 because the "(Top Level)" row is drawn with indentation 0, so the
    // outermost contexts appear one step inside it.
    addContextsInContext(nullptr, 1);
}

bool ContextReorganizeController::isRowSelectable(NSInteger row) {
    if (!_context)
        return false;
    // A context that has no parent is already at the top level, so moving it there would change
    // nothing.
    if (row == TopLevelRow)
        return _context->parent() != nullptr;
    // With one fixed row, row 3 is candidate 2. The present parent is refused as well, since
    // choosing it would leave the context where it is.
    const NSInteger index = row - fixedRowCount();
    return index >= 0 && index < static_cast<NSInteger>(candidates()->count()) &&
           candidates()->objectAtIndex(static_cast<NSUInteger>(index)) != _context->parent();
}

Ref<UITableViewCell> ContextReorganizeController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const NSInteger row = ::row(indexPath);
    if (row == TopLevelRow)
        return rowCell(EditorLocalizedString(NS("(Top Level)")).get(), UIColor::blackColor().get(),
                       UIImage::imageNamed(NS("Folder.png")).get(), 0, isRowSelectable(row));
    const NSUInteger index = static_cast<NSUInteger>(row - fixedRowCount());
    auto* candidate = cast<TQMContext>(candidates()->objectAtIndex(index));
    // Candidate and indentation are read with the same index, so the two lists must be filled
    // together, as addCandidate() is given both values.
    return rowCell(cast<NSString>(candidate->valueForKey(TQMNameKey).get()), UIColor::blackColor().get(),
                   UIImage_TQMExtensions::imageForContext(candidate).get(), indentations()[index],
                   isRowSelectable(row));
}

void ContextReorganizeController::chooseRow(NSInteger row) {
    // Also guarantees a context to move, because no row is selectable without one; the code below
    // uses it unchecked.
    if (!isRowSelectable(row))
        return;
    // Keeps this controller alive to the end of the method, as the delegate may let go of it while
    // handling the callback.
    Ref<ContextReorganizeController> hold = this;
    // The top level is expressed as a null parent, both for the model and in the delegate call.
    TQMContext* parent =
        row == TopLevelRow ? nullptr : cast<TQMContext>(candidates()->objectAtIndex(static_cast<NSUInteger>(row - 1)));
    Ref<NSError> error;
    if (_context->setParent_error(parent, &error))
        EditorSetUndoActionName(NS("Move Context"));
    else
        AppController::presentError(error.get());
    if (_delegate)
        _delegate->contextReorganizeController_didMoveContextToParentContext(this, parent);
}
