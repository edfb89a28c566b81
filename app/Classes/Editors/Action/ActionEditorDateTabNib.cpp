// The interface "ActionEditorDateTab": the start and due rows, each with its row of three
// shortcut buttons under its right end (tags 0 day, 1 week, 2 month; the tab sizes them), and
// the repeat row, connected to the owning tab.
#include "app/Classes/Editors/Action/ActionEditorDateTab.h"
#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "app/Classes/Editors/Action/TabPageNibControls.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

constexpr CGFloat RowX = 20;
constexpr CGFloat RowHeight = 44;
// Serves as both height and provisional width of a shortcut button, until the tab lays the row
// out.
constexpr CGFloat ShortcutHeight = 30;
// Start takes 15 to 59 with shortcuts down to 89, due 107 to 151 with shortcuts down to 181, and
// repeat starts at 203. A taller row or shortcut needs these moved.
constexpr CGFloat StartRowY = 15, DueRowY = 107, RepeatRowY = 203;

// Three buttons ending at the row's right end; the tab gives them their widths.
void makeShortcuts(UIView* page, CGFloat y, CGFloat right, NSObject* owner, SEL action, Ref<UIButton> (&buttons)[3]) {
    for (NSInteger unit = ActionEditorDateUnitDay; unit <= ActionEditorDateUnitMonth; ++unit) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
        // The three buttons start out stacked on one another. Only the right edge matters, because
        // layoutDateShortcutButtons keeps it and spreads the buttons to the left.
        button->setFrame(CGRectMake(right - ShortcutHeight, y, ShortcutHeight, ShortcutHeight));
        // The increment methods read this tag to learn which unit to add.
        button->setTag(unit);
        // Has to match the font that shortcutButtonWidth measures with.
        button->titleLabel()->setFont(UIFont::fontWithName_size(NS("HelveticaNeue"), 13).get());
        button->setTitleColor_forState(UIColor::darkGrayColor().get(), UIControlStateNormal);
        button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
        page->addSubview(button.get());
        buttons[unit] = button;
    }
}

Ref<NSArray> buildDateTab(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGRect pageFrame = ActionEditorNibGeometry::tabPageFrame();
    Ref<UIView> page = make<UIView>(pageFrame);
    // Leaves the same margin of 20 points on both sides.
    const CGFloat width = pageFrame.size.width - 2 * RowX;
    Ref<LabeledValueButton> start =
        makeTabPageRow(page.get(), CGRectMake(RowX, StartRowY, width, RowHeight), owner, "showStartDatePopover:");
    Ref<LabeledValueButton> due =
        makeTabPageRow(page.get(), CGRectMake(RowX, DueRowY, width, RowHeight), owner, "showDueDatePopover:");
    Ref<LabeledValueButton> repeat =
        makeTabPageRow(page.get(), CGRectMake(RowX, RepeatRowY, width, RowHeight), owner, "showRepeatPopover:");
    Ref<UIButton> startShortcuts[3], dueShortcuts[3];
    // The top edge is the row's bottom, 15 + 44 = 59, so the shortcuts touch the date button
    // above.
    makeShortcuts(page.get(), StartRowY + RowHeight, RowX + width, owner, "incrementStartDate:", startShortcuts);
    makeShortcuts(page.get(), DueRowY + RowHeight, RowX + width, owner, "incrementDueDate:", dueShortcuts);
    // With an owner of another class the page is still built and returned, but no outlets are
    // connected.
    if (auto* tab = cast<ActionEditorDateTab>(owner)) {
        tab->setView(page.get());
        tab->setStartDateButton(start.get());
        tab->setDueDateButton(due.get());
        tab->setRepeatButton(repeat.get());
        for (NSInteger unit = ActionEditorDateUnitDay; unit <= ActionEditorDateUnitMonth; ++unit) {
            tab->setStartShortcutButton(unit, startShortcuts[unit].get());
            tab->setDueShortcutButton(unit, dueShortcuts[unit].get());
        }
    }
    return NSArray::arrayWithObject(page.get());
}

}  // namespace

// The comma expression gives the constant true whatever registerBuilder returns. The static exists
// so that registration runs at load time, before the interface is asked for by name.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool dateTabNibRegistered =
    (UINibRegistry::registerBuilder(ActionEditorDateTabNibName, &buildDateTab), true);
VORN_LOAD_TIME_REGISTRATION_END
