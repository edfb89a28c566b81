/*
 * Presents options from one flat array in which three neighbouring entries make a row. The table
 * callbacks reach the entries through element(), and a tap goes to _changeValue, which writes the
 * row's value to the appropriate objects by key path and then pops the pane. The slice stores no
 * current choice: the dot is worked out from the inspected objects when a cell is made.
 */
#include "ui-library/iPad/Inspectors/YJIOptionListInspectorSlice.h"

#include "platform/Foundation/NSLog.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"

VORN_DEFINE_CLASS(YJIOptionListInspectorSlice, YJIAbstractTableViewInspectorSlice)

Ref<YJIOptionListInspectorSlice> YJIOptionListInspectorSlice::optionListSliceWithObjectClass_keyPath_titlesSubtitlesAndObjectValues(
    Class* objectClass, NSString* keyPath, std::initializer_list<NSObject*> titlesSubtitlesAndObjectValues) {
    Ref<YJIOptionListInspectorSlice> slice = make<YJIOptionListInspectorSlice>();
    slice->_objectClass = objectClass;
    // The copy keeps the path fixed even if the caller passed a mutable string and changes it
    // later.
    slice->_keyPath = keyPath ? cast<NSString>(keyPath->copy()) : nullptr;
    std::vector<id> values(titlesSubtitlesAndObjectValues.begin(), titlesSubtitlesAndObjectValues.end());
    slice->_titlesSubtitlesAndObjectValues = make<NSArray>(std::move(values));
    // With 7 values, 7 % 3 logs one extra and optionCount() gives 7 / 3 = 2 rows. The extra stays
    // in the array, but no row reaches it.
    if (const NSUInteger extra = slice->_titlesSubtitlesAndObjectValues->count() % 3)
        NSLog(NS("Option list for %@: %lu value(s) after the last title, subtitle and value left out"), keyPath,
              static_cast<unsigned long>(extra));
    return slice;
}

NSInteger YJIOptionListInspectorSlice::optionCount() const {
    return static_cast<NSInteger>(_titlesSubtitlesAndObjectValues->count() / 3);
}

NSObject* YJIOptionListInspectorSlice::element(NSInteger row, NSInteger offset) const {
    // Row 2 with offset 1 reads index 7. There is no range check here, so the row must be below
    // optionCount() and the offset from 0 to 2.
    return _titlesSubtitlesAndObjectValues->objectAtIndex(static_cast<NSUInteger>(row * 3 + offset));
}

bool YJIOptionListInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return _objectClass && object && object->isKindOfClass(_objectClass);
}

NSInteger YJIOptionListInspectorSlice::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return section == 0 ? optionCount() : 0;
}

Ref<UITableViewCell> YJIOptionListInspectorSlice::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(NS("option"));
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, NS("option"));
    const NSInteger r = row(indexPath);
    cell->textLabel()->setText(cast<NSString>(element(r, 0)));
    cell->detailTextLabel()->setText(cast<NSString>(element(r, 1)));
    Ref<NSArray> objects = appropriateObjectsForInspection();
    // With several objects inspected the last one decides the dot; with none, the current value is
    // null.
    Ref<NSObject> current = objects && objects->count() ? objects->lastObject()->valueForKeyPath(_keyPath) : nullptr;
    // Runs for reused cells too, which may still show the dot of the row they held before.
    YJITableViewCellShowSelection(cell, YJITableViewCellSelectionStyleDots, YJIInspectorValuesMatch(element(r, 2), current));
    return cell;
}

void YJIOptionListInspectorSlice::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // Popping the pane inside _changeValue may drop the last other reference to this slice while
    // the method is still running.
    Ref<YJIOptionListInspectorSlice> hold = this;
    _changeValue(row(indexPath));
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
}

void YJIOptionListInspectorSlice::_changeValue(NSInteger row) {
    Ref<YJIOptionListInspectorSlice> hold = this;
    Ref<NSObject> value = element(row, 2);
    YJIInspector* inspector = this->inspector();
    // Without an inspector the begin and end calls are skipped, but the objects are still changed.
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    eachAppropriateObjectForInspection([&](NSObject* object) { object->setValue_forKeyPath(value, _keyPath); });
    if (inspector)
        inspector->didEndChangingInspectedObjects();
    if (UINavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
