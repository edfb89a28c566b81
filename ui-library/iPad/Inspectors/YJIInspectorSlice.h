#pragma once
// One slice of a stacked slices pane: a self-contained editor of some property of those inspected
// objects it finds appropriate. It says how much room it needs and how far it keeps from its
// neighbours and the inspector's edges, may push a detail pane, and reads the value all its
// objects share. An application replaces slice classes by its own through the main bundle's
// "YJICustomClass" information: a replacement loads the nib of the class it stands in for.
#include <functional>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class YJIStackedSlicesInspectorPane;
class UITableView;

class YJIInspectorSlice : public YJIViewController {
    VORN_DECLARE_CLASS(YJIInspectorSlice)
public:
    static constexpr CGFloat PaddingToInspectorEdge = 10;
    static constexpr CGFloat PaddingBetweenSlices = 14;
    static constexpr CGFloat PaddingToInspectorSides = 9;
    static constexpr CGFloat MinimumFlexibleHeight = 46;

    using YJIViewController::YJIViewController;
    ~YJIInspectorSlice() override;

    // A new slice of the class or of the class standing in for it, its nib named for the class.
    static Ref<YJIInspectorSlice> slice(Class* sliceClass);
    template <class T>
    static Ref<T> slice() {
        return cast<T>(slice(T::classObject()));
    }
    // The class's name, or for a replacement the name of the class it stands in for.
    static Ref<NSString> nibName(Class* sliceClass);
    using YJIViewController::nibName;
    // The class to make when the class is asked for: the end of its chain of replacements that
    // derives from it, else the class itself. Each faulty entry (a cycle, a class missing or not
    // derived from the one it replaces) is logged once and passed over.
    static Class* substitutedClass(Class* sliceClass);
    // Forgets the replacement tables, to read the main bundle's again (tests switch bundles).
    static void resetCustomClassTables();

    // The stacked slices pane the slice is a child of, and its inspector.
    YJIStackedSlicesInspectorPane* containingPane() const;
    YJIInspector* inspector() const;

    // For a table view in the slice: no background view, unless a subclass wants one.
    virtual void configureTableViewBackground(UITableView* tableView);

    // Each less the slice view's border insets on that side (none without a view).
    virtual CGFloat paddingToInspectorTop();
    virtual CGFloat paddingToInspectorBottom();
    // The remaining height is a subclass's to use.
    virtual CGFloat paddingToPreviousSlice_remainingHeight(YJIInspectorSlice* previousSlice, CGFloat remainingHeight);
    virtual CGFloat paddingToInspectorSides();
    // At least 46 for a view that stretches in height, else its current height.
    virtual CGFloat minimumHeightForWidth(CGFloat width);
    // Asks the containing pane to lay the slices out again.
    virtual void sizeChanged();

    YJIInspectorPane* detailPane() const { return _detailPane; }
    virtual void setDetailPane(YJIInspectorPane* pane);
    // Pushes the detail pane, if any, over the pane on top.
    virtual void showDetails(NSObject* sender);

    // Whether any of the objects is appropriate.
    virtual bool isAppropriateForInspectedObjects(NSArray* objects);
    // Every concrete slice answers it.
    virtual bool isAppropriateForInspectedObject(NSObject* object);
    // The containing pane's appropriate objects, in order; null, not empty, when there is none.
    virtual Ref<NSArray> appropriateObjectsForInspection();
    void eachAppropriateObjectForInspection(const std::function<void(NSObject*)>& action);

    virtual void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason) {}
    virtual void inspectorWillShow(YJIInspector*) {}
    virtual void containingPaneDidLayout() {}

    // The value every appropriate object answers to the operation sent by name, or null when they
    // differ or none answers; objects without the operation are passed over.
    Ref<NSNumber> singleSelectedValueForCGFloatSelector(SEL selector);
    Ref<NSNumber> singleSelectedValueForIntegerSelector(SEL selector);
    // A point travels as a property read by key (an operation sent by name carries no point):
    // objects without that property are passed over.
    Ref<NSValue> singleSelectedValueForCGPointSelector(SEL selector);

    // The base view controller's memory warning, which may unload the view.
    virtual void fakeDidReceiveMemoryWarning();
    // Left to the containing pane while the slice is in one.
    void didReceiveMemoryWarning() override;

private:
    Ref<YJIInspectorPane> _detailPane;
};
