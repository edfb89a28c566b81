// The interface "YJIDocumentConflictResolutionViewController": a form sheet's view with the
// toolbar along the top, the instructions on their background under it, and the list of
// versions below, which scrolls under the instructions' shadow; connected to the owning screen.
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionViewController.h"

namespace conflict_screen_interface {

// The sizes here are those of a form sheet; the autoresizing masks below fit the parts to the size
// the view really gets.
constexpr CGFloat SheetWidth = UIViewController::FormSheetSize.width;
constexpr CGFloat SheetHeight = UIViewController::FormSheetSize.height;
constexpr CGFloat BarHeight = 44;
constexpr CGFloat InstructionsHeight = 64;
constexpr CGFloat InstructionsMargin = 20;
// The list starts at 44 + 64 = 108 points, right where the instructions end, and takes the rest of
// the sheet's height.
constexpr CGFloat TableTop = BarHeight + InstructionsHeight;
constexpr NSUInteger FlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

Ref<NSArray> buildConflictScreen(NSObject* owner, NSDictionary*, NSMutableArray*) {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, SheetWidth, SheetHeight));
    view->setAutoresizingMask(FlexibleSize);
    view->setBackgroundColor(UIColor::whiteColor().get());

    // The table goes in before the instructions so that it lies behind them. The shadow that
    // viewDidLoad hangs from the lower edge of the instructions then falls over the top rows; with
    // the table added later it would be covered.
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, TableTop, SheetWidth, SheetHeight - TableTop), UITableViewStylePlain);
    table->setAutoresizingMask(FlexibleSize);
    view->addSubview(table.get());

    Ref<UIImageView> instructions = make<UIImageView>(CGRectMake(0, BarHeight, SheetWidth, InstructionsHeight));
    instructions->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(instructions.get());

    // The label is a subview of the instructions' image view, so its frame counts from that view's
    // corner: y is 0, not BarHeight, and 20 points stay free on both sides.
    Ref<UILabel> label = make<UILabel>(
        CGRectMake(InstructionsMargin, 0, SheetWidth - 2 * InstructionsMargin, InstructionsHeight));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->setNumberOfLines(2);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::boldSystemFontOfSize(16).get());
    label->setBackgroundColor(UIColor::clearColor().get());
    instructions->addSubview(label.get());

    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, SheetWidth, BarHeight));
    toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(toolbar.get());

    // Apart from "view", the names must match those the screen lists in VORN_PROPERTIES.
    // viewDidLoad uses the table, the label and the image view without a null check, so they have
    // to be connected before it runs.
    connectOutlet(owner, NS("view"), view.get());
    connectOutlet(owner, NS("tableView"), table.get());
    connectOutlet(owner, NS("instructionsBackgroundImageView"), instructions.get());
    connectOutlet(owner, NS("instructionsTextLabel"), label.get());
    connectOutlet(owner, NS("toolbar"), toolbar.get());
    return NSArray::arrayWithObject(view.get());
}

}  // namespace conflict_screen_interface

// The comma expression calls registerBuilder and then yields true, which gives the static a value
// to be initialised with; the call itself is what matters.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool conflictScreenInterfaceRegistered =
    (UINibRegistry::registerBuilder(YJIDocumentConflictResolutionNibName, &conflict_screen_interface::buildConflictScreen), true);
VORN_LOAD_TIME_REGISTRATION_END
