/*
 * Turns an array of file records into table rows. setFiles stores the array, its length gives the
 * row count, and each cell is filled from the record that fileAtIndexPath finds for its row.
 * Subclasses change the wording through localizedNameForFileName and the dimming through
 * showsEveryRowAsAvailable, which are asked while a cell is filled.
 */
#include "ui-library/iPad/Sync/YJIListController.h"

#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJISyncAppRequests.h"

VORN_DEFINE_CLASS(YJIListController, UITableViewController)

YJIListController::YJIListController() { setNibName(NS("YJIListController")); }

void YJIListController::setFiles(NSArray* files) {
    _files = files;
    // In UIKit, reading tableView() loads the view. Before that the array is just kept, and the
    // table reads it when it first loads.
    if (isViewLoaded())
        tableView()->reloadData();
}

Ref<NSString> YJIListController::localizedNameForFileName(NSString* name) { return name; }

bool YJIListController::_canOpenFile(TQSFileInfo* file) {
    YJIAppController* app = YJIAppController::controller();
    Ref<NSString> type = file->UTI();
    return app && type && app->canViewFileTypeWithIdentifier(type);
}

TQSFileInfo* YJIListController::fileAtIndexPath(NSIndexPath* indexPath) const {
    NSInteger index = row(indexPath);
    // A row outside the array gives null instead of an exception: with 3 records, rows 3 and -1
    // both do.
    if (!_files || index < 0 || NSUInteger(index) >= _files->count())
        return nullptr;
    return cast<TQSFileInfo>(_files->objectAtIndex(NSUInteger(index)));
}

NSInteger YJIListController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return _files ? NSInteger(_files->count()) : 0;
}

Ref<UITableViewCell> YJIListController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                       NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(NS("Cell"));
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, NS("Cell"));
    TQSFileInfo* file = fileAtIndexPath(indexPath);
    if (!file)
        return cell;
    Ref<NSString> shown = localizedNameForFileName(stringByDeletingPathExtension(file->name()));
    cell->textLabel()->setText(shown ? shown.get() : file->name());
    const bool openable = _canOpenFile(file);
    const bool folder = file->isDirectory();
    // A directory whose type the application can view counts as a document: no disclosure
    // indicator, but a date and a type icon.
    cell->setAccessoryType(folder && !openable ? UITableViewCellAccessoryDisclosureIndicator
                                               : UITableViewCellAccessoryNone);
    // An existing plain file is still grey when its type cannot be viewed; a folder needs only to
    // exist.
    const bool available = showsEveryRowAsAvailable() || ((folder || openable) && file->exists());
    cell->textLabel()->setTextColor(available ? UIColor::blackColor() : UIColor::grayColor());
    // Stays null for a folder to browse or a record without a date, which clears the text a reused
    // cell brought along.
    Ref<NSString> detail;
    if ((!folder || openable) && file->lastModifiedDate()) {
        auto formatter = make<NSDateFormatter>();
        formatter->setDateStyle(NSDateFormatterMediumStyle);
        detail = formatter->stringFromDate(file->lastModifiedDate());
    }
    cell->detailTextLabel()->setText(detail);
    Ref<UIImage> image;
    if (openable)
        image = cast<UIImage>(YJISendToDocumentPicker<id>("iconForUTI:", static_cast<NSObject*>(file->UTI().get())));
    else
        image = UIImage::imageNamed(folder ? NS("YJIFolder.png") : NS("YJIDocument.png"));
    cell->imageView()->setImage(image);
    return cell;
}
