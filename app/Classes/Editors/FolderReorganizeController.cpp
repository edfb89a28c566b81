/*
 * Fills a table from which a new place is picked for a project or folder, and carries out the
 * choice in the model. setContainer() fixes what is moved and whether it may be converted,
 * rebuildCandidates() collects the folders with their depth, and the row methods read both. Two
 * fixed rows come first, so a candidate's index is its row minus two. chooseRow() checks the row
 * again, changes the model, names the undo step and then tells the delegate.
 */
#include "app/Classes/Editors/FolderReorganizeController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(FolderReorganizeController, ReorganizeController)

void FolderReorganizeController::setContainer(NSObject* container) {
    _container = container;
    auto* project = cast<TQMProjectInfo>(container);
    setTitle(EditorLocalizedString(project ? NS("Move Project") : NS("Move Folder")).get());
    TQMDataStoreCaches* caches = EditorDataStoreCaches();
    // False for a folder and for the single-actions project itself. Passing false avoids creating
    // that project merely to compare with it; without caches a project counts as convertible.
    _canConvert = project && (!caches || caches->defaultSingletonProjectCreateIfMissing(false) != project);
}

TQMFolder* FolderReorganizeController::currentFolder() const {
    if (auto* project = cast<TQMProjectInfo>(_container.get()))
        return project->folder();
    // A folder's place is its parent; a parent that is not a folder gives null, which reads as the
    // top level.
    if (auto* folder = cast<TQMFolder>(_container.get()))
        return cast<TQMFolder>(folder->parent());
    return nullptr;
}

void FolderReorganizeController::addFoldersInFolder(TQMFolder* folder, NSInteger level) {
    Ref<NSMutableArray> subfolders = TQMFolderSubfoldersSortedByRank(EditorEditingContext(), folder);
    const bool showsDropped = application() && application()->projectViewStyle() == AppViewStyleAll;
    for (NSUInteger index = 0; index < subfolders->count(); ++index) {
        auto* subfolder = cast<TQMFolder>(subfolders->objectAtIndex(index));
        // Skipping a folder also skips the recursion below, so its whole subtree is left out. When
        // A, which holds B, is moved, neither is offered, and A cannot end up inside itself.
        if (subfolder == _container.get() || (!showsDropped && isDropped(subfolder)))
            continue;
        addCandidate(subfolder, level);
        // Going down before the next sibling puts children right under their parent, at level 2
        // below a level 1 folder.
        addFoldersInFolder(subfolder, level + 1);
    }
}

void FolderReorganizeController::rebuildCandidates() {
    clearCandidates();
    // Null stands for the top level. Without an editing context the list stays empty.
    if (EditorEditingContext())
        addFoldersInFolder(nullptr, 1);
}

bool FolderReorganizeController::isRowSelectable(NSInteger row) {
    if (!_container)
        return false;
    if (row == ConvertRow)
        return _canConvert;
    if (row == TopLevelRow)
        return currentFolder() != nullptr;
    // With three candidates, rows 2 to 4 give indexes 0 to 2 and row 5 fails the range check. The
    // folder that already holds the container is refused too.
    const NSInteger index = row - fixedRowCount();
    return index >= 0 && index < static_cast<NSInteger>(candidates()->count()) &&
           candidates()->objectAtIndex(static_cast<NSUInteger>(index)) != currentFolder();
}

CGFloat FolderReorganizeController::tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // The row is kept at no height instead of being left out, so the numbers of the rows after it
    // do not shift.
    if (row(indexPath) == ConvertRow && !_canConvert)
        return 0;
    return tableView->rowHeight();
}

Ref<UITableViewCell> FolderReorganizeController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const NSInteger row = ::row(indexPath);
    Ref<UIImage> folderImage = UIImage::imageNamed(NS("Folder.png"));
    if (row == ConvertRow) {
        Ref<UITableViewCell> cell = rowCell(EditorLocalizedString(NS("Convert to Action")).get(),
                                            UIColor_VornExtensions::actionableTextLabelColor().get(), nullptr, 0, true);
        cell->setHidden(!_canConvert);
        return cell;
    }
    if (row == TopLevelRow)
        return rowCell(EditorLocalizedString(NS("(Top Level)")).get(), UIColor::blackColor().get(), folderImage.get(), 0,
                       isRowSelectable(row));
    const NSUInteger index = static_cast<NSUInteger>(row - fixedRowCount());
    auto* folder = cast<TQMFolder>(candidates()->objectAtIndex(index));
    Ref<NSString> name = cast<NSString>(folder->valueForKey(TQMNameKey).get());
    if (!name || name->length() == 0)
        name = folder->displayStringForEmptyName();
    return rowCell(name.get(), UIColor::blackColor().get(), folderImage.get(), indentations()[index], isRowSelectable(row));
}

void FolderReorganizeController::chooseRow(NSInteger row) {
    if (!isRowSelectable(row))
        return;
    // The delegate may let go of this controller in its callback.
    Ref<FolderReorganizeController> hold = this;
    if (row == ConvertRow) {
        convertToAction();
        return;
    }
    TQMFolder* destination =
        row == TopLevelRow ? nullptr : cast<TQMFolder>(candidates()->objectAtIndex(static_cast<NSUInteger>(row - 2)));
    TQMMoveObjectToEndOfFolder(EditorEditingContext(), destination, _container.get());
    // The top level has no folder object, so the link is cleared by key: a folder's parent, or a
    // project's folder.
    if (!destination)
        _container->setValue_forKey(nullptr, cast<TQMFolder>(_container.get()) ? TQMParentKey : TQMFolderKey);
    EditorSetUndoActionName(NS("Move"));
    if (_delegate)
        _delegate->folderReorganizeController_didMoveObjectToFolder(this, destination);
}

void FolderReorganizeController::convertToAction() {
    TQMDataStoreCaches* caches = EditorDataStoreCaches();
    auto* project = cast<TQMProjectInfo>(_container.get());
    TQMProjectInfo* singletons = caches ? caches->defaultSingletonProjectCreateIfMissing(true) : nullptr;
    // Checked again here because the single-actions project may only just have been created by the
    // call above.
    if (!project || !singletons || project == singletons)
        return;
    // Holds the project once _container is cleared below.
    Ref<TQMProjectInfo> converting = project;
    if (_delegate)
        _delegate->folderReorganizeControllerWillConvertObjectToAction(this);
    Ref<TQMTask> task = converting->task();
    Ref<NSArray> actions = EditorSortedActionsOfTask(singletons->task());
    // The count serves as the index, so the action goes last: after three actions it is inserted
    // at index 3.
    converting->becomeChildOfTask_atIndex_inChildTasks(singletons->task(), actions->count(), actions.get());
    // With no container isRowSelectable() refuses every row, so a second tap cannot convert again.
    _container = nullptr;
    EditorSetUndoActionName(NS("Convert Project to Action"));
    if (_delegate)
        _delegate->folderReorganizeController_didConvertObjectToAction(this, task.get());
    if (AppController* delegate = application(); delegate && respondsToSelector(delegate, "navigateToDetailsForModelObject:"))
        sendMessage<void>(delegate, "navigateToDetailsForModelObject:", static_cast<NSObject*>(task.get()));
}
