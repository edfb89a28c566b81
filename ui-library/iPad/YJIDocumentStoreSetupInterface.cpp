// The interface "YJIDocumentStoreSetupViewController": a form sheet's view with the background
// picture behind everything, the sheet's own navigation bar along the top, the explanation under
// it and the grouped table of switches below, connected to the owning set-up sheet.
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"

namespace setup_sheet_interface {

constexpr CGFloat SheetWidth = UIViewController::FormSheetSize.width;
constexpr CGFloat SheetHeight = UIViewController::FormSheetSize.height;
constexpr CGFloat BarHeight = 44;
// Bar, explanation and table are stacked by adding each height to the one above: the label starts
// at 44 + 24 = 68, and the table at 68 + 60 + 12 = 140. A change to BarHeight or InfoHeight
// therefore moves everything below it.
constexpr CGFloat InfoTop = BarHeight + 24;
constexpr CGFloat InfoHeight = 60;
constexpr CGFloat InfoMargin = 40;
constexpr CGFloat TableTop = InfoTop + InfoHeight + 12;
constexpr NSUInteger FlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

// Adds the subviews back to front, then hands each one to the owner by outlet name. The array
// returned holds just the root view, since the others hang below it.
Ref<NSArray> buildSetupSheet(NSObject* owner, NSDictionary*, NSMutableArray*) {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, SheetWidth, SheetHeight));
    view->setAutoresizingMask(FlexibleSize);

    // Added first so that the bar, label and table added later are drawn over it.
    Ref<UIImageView> background = make<UIImageView>(view->bounds());
    background->setAutoresizingMask(FlexibleSize);
    view->addSubview(background.get());

    Ref<UINavigationBar> bar = make<UINavigationBar>(CGRectMake(0, 0, SheetWidth, BarHeight));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(bar.get());

    Ref<UILabel> info = make<UILabel>(CGRectMake(InfoMargin, InfoTop, SheetWidth - 2 * InfoMargin, InfoHeight));
    info->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // Zero means no limit on lines; the sheet's text contains a line break and may wrap further.
    info->setNumberOfLines(0);
    info->setTextAlignment(NSTextAlignmentCenter);
    info->setFont(UIFont::systemFontOfSize(17).get());
    info->setBackgroundColor(UIColor::clearColor().get());
    view->addSubview(info.get());

    // Takes whatever height is left below TableTop, and the flexible mask keeps it filling the
    // sheet when that is resized.
    Ref<UITableView> table =
        make<UITableView>(CGRectMake(0, TableTop, SheetWidth, SheetHeight - TableTop), UITableViewStyleGrouped);
    table->setAutoresizingMask(FlexibleSize);
    view->addSubview(table.get());

    // The names must match the properties the controller registers, because its viewDidLoad uses
    // all four outlets without checking them for null.
    connectOutlet(owner, NS("view"), view.get());
    connectOutlet(owner, NS("backgroundImageView"), background.get());
    connectOutlet(owner, NS("navigationBar"), bar.get());
    connectOutlet(owner, NS("infoLabel"), info.get());
    connectOutlet(owner, NS("tableView"), table.get());
    return NSArray::arrayWithObject(view.get());
}

}  // namespace setup_sheet_interface

// The builder has to be registered under the nib name before a sheet loads its view. The comma
// expression gives the static a value of true whatever the call returns.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool setupSheetInterfaceRegistered =
    (UINibRegistry::registerBuilder(YJIDocumentStoreSetupNibName, &setup_sheet_interface::buildSetupSheet), true);
VORN_LOAD_TIME_REGISTRATION_END
