/*
 * Holds what the move pickers share: a table that is the controller's whole view, the candidate
 * rows, and the path from a tap to a choice. When the picker is about to appear, the subclass
 * rebuilds the candidates and the table then reloads from them. A tap passes isRowSelectable
 * before the selection and again after it, and only then reaches the subclass's chooseRow.
 * Candidates and indentation levels sit in two parallel lists that must change together.
 */
#include "app/Classes/Editors/ReorganizeController.h"

#include "app/Classes/AppController.h"
#include "model/TQMModelKeys.h"

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(ReorganizeController, UIViewController)

AppController* ReorganizeController::application() {
    return cast<AppController>(AppController_Common::appController());
}

// An object with no status counts as not dropped; the null test stops before isEqual.
bool ReorganizeController::isDropped(NSObject* object) {
    Ref<NSObject> status = object->valueForKey(TQMStatusKey);
    return status && status->isEqual(TQMStatusDropped);
}

ReorganizeController::ReorganizeController() : _candidates(NSMutableArray::array()) {
    setContentSizeForViewInPopover(PopoverContentSize);
}

ReorganizeController::~ReorganizeController() {
    // _tableView is null if the view was never loaded. Otherwise the table may outlive this
    // controller, so its pointers back here are cleared.
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

UITableView* ReorganizeController::tableView() {
    // Asking for the view runs loadView when needed, which is what fills _tableView.
    view();
    return _tableView.get();
}

void ReorganizeController::loadView() {
    _tableView = make<UITableView>(CGRectMake(0, 0, PopoverContentSize.width, PopoverContentSize.height),
                                   UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(UIColor::whiteColor().get());
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    setView(_tableView.get());
}

void ReorganizeController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Must come before the reload, which takes its row count from the rebuilt list.
    rebuildCandidates();
    _tableView->reloadData();
}

void ReorganizeController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    _tableView->flashScrollIndicators();
}

void ReorganizeController::clearCandidates() {
    _candidates->removeAllObjects();
    _indentations.clear();
}

void ReorganizeController::addCandidate(NSObject* candidate, NSInteger level) {
    _candidates->addObject(candidate);
    _indentations.push_back(level);
}

NSInteger ReorganizeController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    // Candidate i is shown at row fixedRowCount() + i: with 2 fixed rows, candidate 3 is row 5.
    return fixedRowCount() + static_cast<NSInteger>(_candidates->count());
}

Ref<UITableViewCell> ReorganizeController::rowCell(NSString* text, UIColor* color, UIImage* image, NSInteger level,
                                                   bool selectable) {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(RowFontSize).get());
    cell->textLabel()->setText(text);
    cell->textLabel()->setTextColor(selectable ? color : UIColor::lightGrayColor().get());
    cell->imageView()->setImage(image);
    cell->setIndentationWidth(IndentationWidth);
    cell->setIndentationLevel(level);
    cell->setSelectionStyle(selectable ? UITableViewCellSelectionStyleBlue : UITableViewCellSelectionStyleNone);
    return cell;
}

Ref<NSIndexPath> ReorganizeController::tableView_willSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // Returning null refuses the selection, so the table does not go on to didSelect.
    return isRowSelectable(row(indexPath)) ? Ref<NSIndexPath>(indexPath) : nullptr;
}

void ReorganizeController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // Keeps the picker alive to the end of the call, even if the choice makes its owner let go of
    // it.
    Ref<ReorganizeController> hold = this;
    if (isRowSelectable(row(indexPath)))
        chooseRow(row(indexPath));
}
