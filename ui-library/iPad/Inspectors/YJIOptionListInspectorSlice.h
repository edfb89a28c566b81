#pragma once
// A table of choices, one row per option with a title and a subtitle, that sets one key path on
// the inspected objects of a class and then goes back one pane. The row of the last object's
// current value shows the selection dot.
#include <initializer_list>

#include "ui-library/iPad/Inspectors/YJIAbstractTableViewInspectorSlice.h"

class YJIOptionListInspectorSlice : public YJIAbstractTableViewInspectorSlice {
    VORN_DECLARE_CLASS(YJIOptionListInspectorSlice)
public:
    using YJIAbstractTableViewInspectorSlice::YJIAbstractTableViewInspectorSlice;

    // The list is read as triples: title, subtitle, value. Values after the last whole triple
    // are reported and left out.
    static Ref<YJIOptionListInspectorSlice> optionListSliceWithObjectClass_keyPath_titlesSubtitlesAndObjectValues(
        Class* objectClass, NSString* keyPath, std::initializer_list<NSObject*> titlesSubtitlesAndObjectValues);

    // The runtime takes objectClass() for the slice's own class.
    Class* objectClass_() const { return _objectClass; }
    NSString* keyPath() const { return _keyPath.get(); }
    NSArray* titlesSubtitlesAndObjectValues() const { return _titlesSubtitlesAndObjectValues.get(); }
    NSInteger optionCount() const;

    bool isAppropriateForInspectedObject(NSObject* object) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void _changeValue(NSInteger row);

private:
    NSObject* element(NSInteger row, NSInteger offset) const;

    Class* _objectClass = nullptr;
    Ref<NSString> _keyPath;
    Ref<NSArray> _titlesSubtitlesAndObjectValues;
};
