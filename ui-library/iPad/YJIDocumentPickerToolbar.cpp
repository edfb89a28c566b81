// The picker's toolbar in its two modes, its enabled states, the title button and the sort menu
// behind it.
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/XML/TQEnumNameTable.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-toolkit/Buttons/YJIFauxHighlightToolbarButton.h"
#include "ui-toolkit/PopoverMenu/YJITableViewAdjustHeightToFitContents.h"
#include "ui-toolkit/YJILocalizedString.h"

// Ties filterAction to the selector string "filterAction:", which normalToolbarItems gives the
// title button as its action. The two strings have to stay the same, or a tap on the title finds
// no method.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool pickerToolbarActionsRegistered =
    registerMethod<&YJIDocumentPicker::filterAction>(YJIDocumentPicker::classObject(), "filterAction:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The title is a localisation key, translated only when a cell is filled in.
struct SortRow {
    NSString* title;
    NSString* imageName;
};
// A row's position doubles as its sort value: row 0 is by date and row 1 by name. Selecting a row
// stores its index as the preference, and the check mark compares the index with the preferred
// sort, so reordering these entries needs the enum values to change with them.
constexpr SortRow sortRows[] = {
    {NS("Sort by date"), NS("YJIDocumentSortByDate.png")},
    {NS("Sort by title"), NS("YJIDocumentSortByName.png")},
};

Ref<UIBarButtonItem> flexibleSpace() {
    return UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
}

// The label is a localisation key. Its translation becomes the accessibility label, because the
// item shows only an image and has no title to read out.
Ref<UIBarButtonItem> imageItem(NSString* imageName, NSString* label, NSObject* target, SEL action) {
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithImage_style_target_action(UIImage::imageNamed(imageName).get(), UIBarButtonItemStylePlain, target, action);
    item->setAccessibilityLabel(YJILocalizedString(label).get());
    return item;
}

}  // namespace

// The sort preference

TQPreference* YJIDocumentPicker::sortPreference() {
    // Built on the first call and then shared by all pickers, so a sort chosen in one is what the
    // next one reads.
    static TQPreference* const preference = [] {
        auto names = make<TQEnumNameTable>(YJIDocumentPickerItemSortByDate);
        names->setName_forEnumValue(NS("date"), YJIDocumentPickerItemSortByDate);
        names->setName_forEnumValue(NS("name"), YJIDocumentPickerItemSortByName);
        return TQPreference::preferenceForKey_enumeration(NS("YJIDocumentPickerSortKey"), names.get());
    }();
    return preference;
}

NSInteger YJIDocumentPicker::preferredItemSort() {
    // A stored number other than the two sorts (a preference link can store any) reads as the
    // default, so the grids always sort and the menu always marks a row.
    return sortPreference()->enumeratedValue() == YJIDocumentPickerItemSortByName ? YJIDocumentPickerItemSortByName
                                                                                  : YJIDocumentPickerItemSortByDate;
}

// Both grids get the same value, read once, so they cannot end up sorted differently.
void YJIDocumentPicker::updateSort() {
    NSInteger sort = preferredItemSort();
    mainScrollView()->setItemSort(sort);
    groupScrollView()->setItemSort(sort);
}

// The title

Ref<NSString> YJIDocumentPicker::mainToolbarTitle() {
    // A delegate that implements the method decides the whole title; the default below is used
    // only when it does not.
    if (delegateAnswers("documentPickerMainToolbarTitle:"))
        return cast<NSString>(sendMessage<id>(_delegate, "documentPickerMainToolbarTitle:", this));
    // "Documents" is the fallback when the table has no entry for the key, so the bracketed note
    // in the key does not reach the screen.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Documents <main toolbar title>"), NS("Documents"),
                                                                  YJIStringTable);
}

void YJIDocumentPicker::updateTitle() {
    // The button exists only once normalToolbarItems has run; that method calls back here as soon
    // as it has made one.
    if (!_titleButton)
        return;
    // The space is added before sizing, so sizeToFit counts it in the button's width. Sizing has
    // to follow each change of title, and the sort popover is anchored to the resulting frame.
    _titleButton->setTitle_forState(mainToolbarTitle()->stringByAppendingString(NS(" ")).get(), UIControlStateNormal);
    _titleButton->sizeToFit();
    _titleButton->layoutIfNeeded();
}

// The items

Ref<NSString> YJIDocumentPicker::selectionLabelText() {
    Ref<NSSet> selected = selectedFileItems();
    Ref<NSString> format;
    if (delegateAnswers("documentPickerMainToolbarSelectionFormatForFileItems:"))
        format = cast<NSString>(sendMessage<id>(_delegate, "documentPickerMainToolbarSelectionFormatForFileItems:", selected.get()));
    // A delegate may decline by returning null or an empty string, and the default wording then
    // applies: "Select a Document" for 0, "1 Document Selected" for 1, "5 Documents Selected" for
    // 5.
    if (!format || format->length() == 0) {
        NSUInteger count = selected->count();
        format = YJILocalizedString(count == 0   ? NS("Select a Document")
                                    : count == 1 ? NS("1 Document Selected")
                                                 : NS("%ld Documents Selected"));
    }
    // The count is passed whatever the format, and formats without a placeholder ignore it. The
    // cast matches %ld, so a delegate's format may use that once or not at all.
    return NSString::stringWithFormat(format.get(), static_cast<long>(selected->count()));
}

// Builds a new array from left to right on each call. The two flexible spaces share the free width
// on either side of the title, and the edit button comes last.
Ref<NSArray> YJIDocumentPicker::normalToolbarItems() {
    Ref<NSMutableArray> items = NSMutableArray::array();
    YJIAppController* app = YJIAppController::controller();
    if (_documentStore && _documentStore->documentTypeForNewFiles())
        items->addObject(imageItem(NS("YJIToolbarAddDocument.png"), NS("New Document"), app, "makeNewDocument:").get());
    if (TQPreference::preferenceForKey(NS("YJIImportEnabled"))->boolValue())
        items->addObject(imageItem(NS("YJIToolbarButtonImport.png"), NS("Import"), app, "showSyncMenu:").get());
    items->addObject(flexibleSpace().get());
    // The button and its bar item are made once and reused by later calls, so updateTitle and the
    // sort popover keep working with the button that is on the toolbar.
    if (!_titleButton) {
        _titleButton = make<YJIToolbarTitleButton>(CGRectZero, UIButtonTypeCustom).get();
        _titleButton->setImage_forState(UIImage::imageNamed(NS("YJIToolbarTitleDisclosureButton.png")).get(), UIControlStateNormal);
        _titleButton->setImageEdgeInsets(UIEdgeInsetsMake(4, 0, 0, 0));
        _titleButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20).get());
        _titleButton->setAccessibilityHint(YJILocalizedString(NS("Displays view options")).get());
        _titleButton->addTarget_action_forControlEvents(this, "filterAction:", UIControlEventTouchUpInside);
        _titleItem = UIBarButtonItem::itemWithCustomView(_titleButton.get());
        // Must follow the assignment of _titleButton, since updateTitle returns early without it.
        // It also gives the button, created with an empty frame, its first size.
        updateTitle();
    }
    items->addObject(_titleItem.get());
    items->addObject(flexibleSpace().get());
    if (app && app->appMenuBarItem())
        items->addObject(app->appMenuBarItem());
    items->addObject(editButtonItem());
    return items;
}

Ref<NSArray> YJIDocumentPicker::editingToolbarItems() {
    // The three items are made together on first use and then kept, so
    // _updateToolbarItemsEnabledness can test _exportItem alone. They start disabled and stay so
    // until that method has looked at the selection.
    if (!_exportItem) {
        _exportItem = imageItem(NS("YJIDocumentExport.png"), NS("Export"), this, "export:");
        _duplicateItem = imageItem(NS("YJIDocumentDuplicate.png"), NS("Duplicate"), this, "duplicateDocument:");
        _deleteItem = imageItem(NS("YJIDocumentDelete.png"), NS("Delete"), this, "deleteDocument:");
        for (UIBarButtonItem* item : {_exportItem.get(), _duplicateItem.get(), _deleteItem.get()})
            item->setEnabled(false);
    }
    // The label is new on each call, so its text is right only for the selection at that moment; a
    // changed selection needs the items built again.
    auto label = make<UILabel>(CGRectZero);
    label->setText(selectionLabelText().get());
    label->setFont(UIFont::boldSystemFontOfSize(20).get());
    label->setTextColor(UIColor::whiteColor().get());
    label->setBackgroundColor(UIColor::clearColor().get());
    label->sizeToFit();
    return NSArray::arrayWithObjects({_exportItem, _duplicateItem, _deleteItem, flexibleSpace(),
                                      UIBarButtonItem::itemWithCustomView(label.get()), flexibleSpace(),
                                      Ref<UIBarButtonItem>(editButtonItem())});
}

void YJIDocumentPicker::_updateToolbarItemsAnimated(bool animated) {
    Ref<NSArray> items = isEditing() ? editingToolbarItems() : normalToolbarItems();
    // The delegate edits a mutable copy in place, and whatever that array holds after the call is
    // used, including items added, removed or reordered.
    if (delegateAnswers("documentPicker:makeToolbarItems:")) {
        Ref<NSMutableArray> changeable = NSMutableArray::arrayWithArray(items.get());
        sendMessage<void>(_delegate, "documentPicker:makeToolbarItems:", this, changeable.get());
        items = changeable.get();
    }
    // Animates only when the toolbar is in a window; otherwise the items are simply set.
    setPickerToolbarItems_animated(items.get(), animated && _toolbar && _toolbar->window());
}

void YJIDocumentPicker::setPickerToolbarItems_animated(NSArray* items, bool animated) {
    // The controller's own items are updated even during a rename, but the visible toolbar is left
    // alone then because it shows the rename screen's items.
    setToolbarItems_animated(items, animated);
    if (_toolbar && !isRenaming())
        _toolbar->setItems_animated(items, animated);
}

void YJIDocumentPicker::_updateToolbarItemsEnabledness() {
    if (!isEditing() || !_exportItem)
        return;
    Ref<NSSet> selected = selectedFileItems();
    bool any = selected->count() > 0;
    // The picker's own menu names no server (sync type 4) and no export kind (0).
    bool exportable = selected->count() == 1 &&
                      availableExportTypesForFileItem_withSyncType_exportOptionsType(
                          cast<TQSDocumentStoreFileItem>(selected->anyObject()), 4, 0)
                              ->count() > 0;
    _exportItem->setEnabled(exportable);
    _duplicateItem->setEnabled(any);
    _deleteItem->setEnabled(any);
}

// The sort menu

void YJIDocumentPicker::dismissSortPopover() {
    // The field is emptied before the popover is dismissed, so code that runs during the dismissal
    // already sees no open menu. Without a popover the call does nothing.
    Ref<UIPopoverController> popover = std::move(_sortPopover);
    if (popover)
        popover->dismissPopoverAnimated(true);
}

void YJIDocumentPicker::filterAction(NSObject*) {
    if (!canPerformActions())
        return;
    // A second tap closes an open menu. A popover still held but no longer visible falls through
    // and is replaced by a new one.
    if (_sortPopover && _sortPopover->isPopoverVisible()) {
        dismissSortPopover();
        return;
    }
    auto table = make<UITableView>(CGRectMake(0, 0, YJIDocumentPickerFilterViewContentSize.width,
                                              YJIDocumentPickerFilterViewContentSize.height),
                                   UITableViewStyleGrouped);
    // The picker supplies the rows, so it has to be the data source before the height is fitted to
    // the contents.
    table->setDataSource(this);
    table->setDelegate(this);
    YJITableViewAdjustHeightToFitContents(table.get());
    table->setScrollEnabled(false);
    auto content = make<UIViewController>();
    content->setView(table.get());
    _sortPopover = make<UIPopoverController>(content.get());
    // The popover takes the fixed size, whatever height the table was fitted to.
    _sortPopover->setPopoverContentSize(YJIDocumentPickerFilterViewContentSize);
    // The button's frame is in its superview's coordinates, which is why the superview is passed
    // as the view to present in.
    if (YJIAppController* app = YJIAppController::controller())
        app->presentPopover_fromRect_inView_permittedArrowDirections_animated(
            _sortPopover.get(), _titleButton->frame(), _titleButton->superview(), UIPopoverArrowDirectionAny, true);
}

NSInteger YJIDocumentPicker::numberOfSectionsInTableView(UITableView*) { return 1; }

NSInteger YJIDocumentPicker::tableView_numberOfRowsInSection(UITableView*, NSInteger) { return std::size(sortRows); }

// Sets no check mark; that is left to tableView_willDisplayCell_forRowAtIndexPath.
Ref<UITableViewCell> YJIDocumentPicker::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    NSString* identifier = NS("FilterCellIdentifier");
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, identifier);
    const SortRow& sortRow = sortRows[row(indexPath)];
    cell->textLabel()->setText(YJILocalizedString(sortRow.title).get());
    cell->imageView()->setImage(UIImage::imageNamed(sortRow.imageName).get());
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    return cell;
}

// Sets the accessory in both cases, so a reused cell loses a mark it carried for another row.
void YJIDocumentPicker::tableView_willDisplayCell_forRowAtIndexPath(UITableView*, UITableViewCell* cell, NSIndexPath* indexPath) {
    cell->setAccessoryType(row(indexPath) == preferredItemSort() ? UITableViewCellAccessoryCheckmark
                                                                 : UITableViewCellAccessoryNone);
}

void YJIDocumentPicker::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    NSInteger chosen = row(indexPath);
    // Stored first, because updateSort reads the sort back from the preference rather than taking
    // it as an argument.
    sortPreference()->setEnumeratedValue(chosen);
    updateSort();
    scrollToTopAnimated(false);
    // Cells already on screen are not sent through willDisplayCell again, so their marks are
    // changed here. cellForRowAtIndexPath gives null for a row that is not visible, and such a row
    // is skipped.
    for (NSInteger other = 0; other < NSInteger(std::size(sortRows)); ++other)
        if (UITableViewCell* cell = tableView->cellForRowAtIndexPath(indexPathForRow_inSection(other, 0).get()))
            cell->setAccessoryType(other == chosen ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
    dismissSortPopover();
}
