/*
 * Makes slices through a table of class replacements and answers for a slice's layout and the
 * objects it edits. slice() resolves the class, creates it and gives it a nib name, using tables
 * cached for the whole process until resetCustomClassTables. Inspected objects come from the
 * containing pane, pass isAppropriateForInspectedObject one by one and feed the readers of the
 * shared value, so a subclass must override that test. Outside a pane there are no objects, no
 * inspector and nothing is pushed. A slice and its detail pane refer to each other, and
 * setDetailPane and the destructor keep that link in step.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

#include <optional>
#include <set>
#include <string>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

VORN_DEFINE_CLASS(YJIInspectorSlice, YJIViewController)

namespace {

inline constexpr NSString* YJICustomClassKey = NS("YJICustomClass");

// The replacement table of the main bundle and its reverse, read on first use; the faulty
// entries already reported, so that each is logged once.
struct CustomClassTables {
    Ref<NSDictionary> replacements;
    // Holds each entry the other way round: A replaced by B is kept here as B to A. If two classes
    // name the same replacement, the one walked last wins.
    Ref<NSMutableDictionary> replaced;
    std::set<std::string> reported;
};

// The optional lets a reset empty the tables so that the next use builds them again. A reference
// into the tables must not be kept across a reset.
std::optional<CustomClassTables>& customClassTablesSlot() {
    static std::optional<CustomClassTables> tables;
    return tables;
}

CustomClassTables& customClassTables() {
    std::optional<CustomClassTables>& slot = customClassTablesSlot();
    if (!slot) {
        // Filled as a local and moved into the slot at the end, so the slot holds either nothing
        // or complete tables.
        CustomClassTables tables;
        Ref<NSDictionary> info = cast<NSDictionary>(NSBundle::mainBundle()->objectForInfoDictionaryKey(YJICustomClassKey));
        tables.replacements = info ? cast<NSDictionary>(info->copy()) : make<NSDictionary>();
        tables.replaced = make<NSMutableDictionary>();
        Ref<NSArray> replacedNames = tables.replacements->allKeys();
        for (const id& key : *replacedNames)
            tables.replaced->setObject_forKey(key, tables.replacements->objectForKey(key));
        slot = std::move(tables);
    }
    return *slot;
}

void reportFaultyEntry(CustomClassTables& tables, const std::string& from, const std::string& to, const char* why) {
    // The insertion tells whether the pair is new; a pair seen before ends here, whatever reason
    // is given this time.
    if (!tables.reported.insert(from + ">" + to).second)
        return;
    NSLog(NS("Ignoring the custom class %s for %s: %s"), to.c_str(), from.c_str(), why);
}

// Exact comparison without tolerance: 0.5 and 0.5001 count as mixed, and so do two NaN answers,
// since NaN equals nothing.
bool sameValue(CGFloat a, CGFloat b) {
    return a == b;
}
bool sameValue(NSInteger a, NSInteger b) {
    return a == b;
}
bool sameValue(CGPoint a, CGPoint b) {
    return CGPointEqualToPoint(a, b);
}

// Calls the operation on each appropriate object that has one; the shared value, or none when
// none answers or two answers differ.
template <class Value, class Read>
std::optional<Value> singleSelectedValue(YJIInspectorSlice* slice, const Read& read) {
    std::optional<Value> candidate;
    Ref<NSArray> objects = slice->appropriateObjectsForInspection();
    if (!objects)
        return candidate;
    for (const id& object : *objects) {
        std::optional<Value> value = read(object.get());
        if (!value)
            continue;
        if (!candidate) {
            candidate = *value;
        } else if (!sameValue(*candidate, *value)) {
            // One difference settles the answer, so later objects are not read: levels 2, 2 and 3
            // end here at the third.
            return std::nullopt;
        }
    }
    return candidate;
}

}  // namespace

// The pane may be held elsewhere and outlive the slice, so its link back is cleared, unless
// another slice has become its parent since.
YJIInspectorSlice::~YJIInspectorSlice() {
    if (_detailPane && _detailPane->parentSlice() == this)
        _detailPane->setParentSlice(nullptr);
}

Class* YJIInspectorSlice::substitutedClass(Class* sliceClass) {
    CustomClassTables& tables = customClassTables();
    Class* result = sliceClass;
    // Starting with the class asked for also catches an entry that names itself.
    std::set<Class*> visited{sliceClass};
    for (;;) {
        Ref<NSString> name = result->nameString();
        NSString* replacementName = cast<NSString>(tables.replacements->objectForKey(name));
        if (!replacementName)
            return result;
        Class* replacement = Class::named(replacementName);
        if (!replacement) {
            reportFaultyEntry(tables, result->name(), replacementName->UTF8String(), "no such class");
            return result;
        }
        // Without this test the entries A to B and B to A would loop for ever, because A passes
        // the subclass test below when A is asked for.
        if (visited.count(replacement)) {
            reportFaultyEntry(tables, result->name(), replacement->name(), "the replacements run in a circle");
            return result;
        }
        // Compared with the class asked for, not with the previous step, so that a caller may cast
        // the result. In A to B to C, C must derive from A but need not derive from B.
        if (!replacement->isSubclassOfClass(sliceClass)) {
            reportFaultyEntry(tables, result->name(), replacement->name(), "it does not derive from the class asked for");
            return result;
        }
        visited.insert(replacement);
        result = replacement;
    }
}

Ref<NSString> YJIInspectorSlice::nibName(Class* sliceClass) {
    Ref<NSString> name = sliceClass->nameString();
    // Goes back one step only: with A replaced by B and B by C, the nib of C is named B, not A.
    if (NSString* replaced = cast<NSString>(customClassTables().replaced->objectForKey(name)))
        return replaced;
    return name;
}

void YJIInspectorSlice::resetCustomClassTables() {
    customClassTablesSlot().reset();
}

Ref<YJIInspectorSlice> YJIInspectorSlice::slice(Class* sliceClass) {
    Class* made = substitutedClass(sliceClass);
    Ref<YJIInspectorSlice> slice = cast<YJIInspectorSlice>(made->createInstance());
    // The cast gives null when the class made is no slice, and the caller then gets null.
    if (slice)
        slice->setNibName(nibName(made));
    return slice;
}

YJIStackedSlicesInspectorPane* YJIInspectorSlice::containingPane() const {
    // Null without a parent, and also when the parent is another kind of controller.
    return dynamic_cast<YJIStackedSlicesInspectorPane*>(parentViewController());
}

YJIInspector* YJIInspectorSlice::inspector() const {
    YJIStackedSlicesInspectorPane* pane = containingPane();
    return pane ? pane->inspector() : nullptr;
}

void YJIInspectorSlice::configureTableViewBackground(UITableView* tableView) {
    tableView->setBackgroundView(nullptr);
}

CGFloat YJIInspectorSlice::paddingToInspectorTop() {
    // Asking for the view would load it, so an unloaded slice counts as having no insets and gets
    // the full 10. With a top inset of 3 the result is 10 - 3 = 7.
    return PaddingToInspectorEdge - YJIViewBorderEdgeInsets(isViewLoaded() ? view() : nullptr).top;
}

CGFloat YJIInspectorSlice::paddingToInspectorBottom() {
    return PaddingToInspectorEdge - YJIViewBorderEdgeInsets(isViewLoaded() ? view() : nullptr).bottom;
}

CGFloat YJIInspectorSlice::paddingToPreviousSlice_remainingHeight(YJIInspectorSlice* previousSlice, CGFloat) {
    // A missing or unloaded neighbour counts as 0. With a top inset of 2 here and a bottom inset
    // of 4 there, the gap is 14 - 2 - 4 = 8.
    const CGFloat previousBottom =
        previousSlice && previousSlice->isViewLoaded() ? YJIViewBorderEdgeInsets(previousSlice->view()).bottom : 0;
    return PaddingBetweenSlices - YJIViewBorderEdgeInsets(isViewLoaded() ? view() : nullptr).top - previousBottom;
}

CGFloat YJIInspectorSlice::paddingToInspectorSides() {
    // Only the left inset is taken off; the right one has no effect on the result.
    return PaddingToInspectorSides - YJIViewBorderEdgeInsets(isViewLoaded() ? view() : nullptr).left;
}

CGFloat YJIInspectorSlice::minimumHeightForWidth(CGFloat) {
    // Unlike the paddings, this loads the view if need be. A stretching view now 300 high still
    // asks for 46, while a fixed one 73 high asks for 73.
    UIView* view = this->view();
    if (view->autoresizingMask() & UIViewAutoresizingFlexibleHeight)
        return MinimumFlexibleHeight;
    return view->bounds().size.height;
}

void YJIInspectorSlice::sizeChanged() {
    if (YJIStackedSlicesInspectorPane* pane = containingPane())
        pane->sliceSizeChanged(this);
}

void YJIInspectorSlice::setDetailPane(YJIInspectorPane* pane) {
    if (pane == _detailPane.get())
        return;
    // The old pane is released only while it still names this slice; if another slice has taken it
    // over, that newer link must stay.
    if (_detailPane && _detailPane->parentSlice() == this)
        _detailPane->setParentSlice(nullptr);
    _detailPane = pane;
    if (pane)
        pane->setParentSlice(this);
}

void YJIInspectorSlice::showDetails(NSObject*) {
    if (!_detailPane)
        return;
    if (YJIInspector* inspector = this->inspector())
        inspector->pushPane(_detailPane);
}

// Null and empty lists give false, and the walk stops at the first object accepted.
bool YJIInspectorSlice::isAppropriateForInspectedObjects(NSArray* objects) {
    if (!objects)
        return false;
    for (const id& object : *objects) {
        if (isAppropriateForInspectedObject(object))
            return true;
    }
    return false;
}

bool YJIInspectorSlice::isAppropriateForInspectedObject(NSObject*) {
    // Raises instead of returning, so a subclass that leaves this out fails as soon as its objects
    // are judged.
    KZRaiseAbstract(this, "isAppropriateForInspectedObject:");
}

Ref<NSArray> YJIInspectorSlice::appropriateObjectsForInspection() {
    std::vector<id> objects;
    eachAppropriateObjectForInspection([&](NSObject* object) { objects.emplace_back(object); });
    if (objects.empty())
        return nullptr;
    return make<NSArray>(std::move(objects));
}

void YJIInspectorSlice::eachAppropriateObjectForInspection(const std::function<void(NSObject*)>& action) {
    YJIStackedSlicesInspectorPane* pane = containingPane();
    if (!pane)
        return;
    // The action may change what the pane inspects: hold the list being walked.
    Ref<NSArray> inspected = pane->inspectedObjects();
    if (!inspected)
        return;
    for (const id& object : *inspected) {
        if (isAppropriateForInspectedObject(object))
            action(object);
    }
}

Ref<NSNumber> YJIInspectorSlice::singleSelectedValueForCGFloatSelector(SEL selector) {
    std::optional<CGFloat> value = singleSelectedValue<CGFloat>(this, [selector](NSObject* object) {
        // The method is looked up before the message is sent, so an object without it yields no
        // value instead of being sent a message it cannot answer.
        return methodForSelector(object, selector) ? std::optional(sendMessage<CGFloat>(object, selector)) : std::nullopt;
    });
    return value ? NSNumber::numberWithDouble(*value) : nullptr;
}

Ref<NSNumber> YJIInspectorSlice::singleSelectedValueForIntegerSelector(SEL selector) {
    std::optional<NSInteger> value = singleSelectedValue<NSInteger>(this, [selector](NSObject* object) {
        return methodForSelector(object, selector) ? std::optional(sendMessage<NSInteger>(object, selector))
                                                   : std::nullopt;
    });
    return value ? NSNumber::numberWithInteger(*value) : nullptr;
}

Ref<NSValue> YJIInspectorSlice::singleSelectedValueForCGPointSelector(SEL selector) {
    Ref<NSString> key = NSStringFromSelector(selector);
    std::optional<CGPoint> value = singleSelectedValue<CGPoint>(this, [&key](NSObject* object) -> std::optional<CGPoint> {
        // The selector's name serves as the property key. Checking for the property first means
        // that valueForKey is asked only of objects that declare it.
        if (!object->objectClass()->propertyNamed(key->characters()))
            return std::nullopt;
        Ref<NSValue> boxed = cast<NSValue>(object->valueForKey(key));
        return boxed ? std::optional(boxed->CGPointValue()) : std::nullopt;
    });
    return value ? NSValue::valueWithCGPoint(*value) : nullptr;
}

void YJIInspectorSlice::fakeDidReceiveMemoryWarning() {
    // The call names the base class on purpose of dispatch: a virtual call would reach the
    // override below, which calls back here outside a pane, without end.
    YJIViewController::didReceiveMemoryWarning();
}

void YJIInspectorSlice::didReceiveMemoryWarning() {
    if (!containingPane())
        fakeDidReceiveMemoryWarning();
}
