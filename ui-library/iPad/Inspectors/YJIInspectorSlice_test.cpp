/*
 * Checks slices on their own and inside a real pane and inspector. Several tests walk a table of
 * cases and add the case's name to a failure message. Shapes with named values feed the shared
 * value readers, and a temporary main bundle feeds the class replacements. Two pieces of global
 * state need care: the animation switch, which is turned off around pane changes, and the main
 * bundle with its cached tables, which must be changed and reset together.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"

using namespace inspector_test;

// Slice classes an application's information may replace.
class TestReplacedSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(TestReplacedSlice)
public:
    // Needed wherever objects are judged, because the base class raises here.
    bool isAppropriateForInspectedObject(NSObject*) override { return true; }
};
// Derives from TestReplacedSlice, so substitutedClass accepts it as a replacement.
class TestReplacingSlice : public TestReplacedSlice {
    VORN_DECLARE_CLASS(TestReplacingSlice)
};
// Derives from TestReplacedSlice through TestReplacingSlice, so it is a valid end for a chain that
// starts at either of them.
class TestDeeperReplacingSlice : public TestReplacingSlice {
    VORN_DECLARE_CLASS(TestDeeperReplacingSlice)
};
// Shares only the base slice class with the others, so it is refused as a replacement for
// TestReplacedSlice.
class TestUnrelatedSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(TestUnrelatedSlice)
};
// The bundle's table refers to classes by name, and these definitions are what those names resolve
// to. TestMissingSlice has none, which gives the case of a missing class.
VORN_DEFINE_CLASS(TestReplacedSlice, YJIInspectorSlice)
VORN_DEFINE_CLASS(TestReplacingSlice, TestReplacedSlice)
VORN_DEFINE_CLASS(TestDeeperReplacingSlice, TestReplacingSlice)
VORN_DEFINE_CLASS(TestUnrelatedSlice, YJIInspectorSlice)

// An inspected object with a level, a weight and an origin, each read by name.
class TestInspectedShape : public NSObject {
    VORN_DECLARE_CLASS(TestInspectedShape)
public:
    TestInspectedShape() = default;
    TestInspectedShape(NSInteger level, CGFloat weight, CGPoint origin) : _level(level), _weight(weight), _origin(origin) {}
    NSInteger level() const { return _level; }
    CGFloat weight() const { return _weight; }
    // Boxed, because the point is read by key and the reader casts the answer to NSValue before
    // taking the point out.
    Ref<NSValue> origin() const { return NSValue::valueWithCGPoint(_origin); }

private:
    NSInteger _level = 0;
    CGFloat _weight = 0;
    CGPoint _origin = CGPointZero;
};
// The level and weight are registered as methods, which the number readers look up by selector,
// while the origin is declared as a property, which the point reader looks up by key. The names
// given here must match the strings the tests pass.
VORN_DEFINE_CLASS(TestInspectedShape, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testShapeMethodsRegistered =
    registerMethod<&TestInspectedShape::level>(TestInspectedShape::classObject(), "level") &&
    registerMethod<&TestInspectedShape::weight>(TestInspectedShape::classObject(), "weight");
VORN_LOAD_TIME_REGISTRATION_END
VORN_PROPERTIES(TestInspectedShape, VORN_READONLY_PROPERTY(origin, &TestInspectedShape::origin))

namespace {

// A pane showing the slice over the objects given, without animations.
struct SliceInPane {
    // Declared before the inspector, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), YJIInspector::DefaultHeight);

    SliceInPane(YJIInspectorSlice* slice, NSArray* objects) {
        pane->setAvailableSlices(arrayOf({slice}));
        // Without animations the pane's changes are in place when the constructor returns, so a
        // test can check them at once. Afterwards they are switched on, whatever the setting was
        // before.
        UIView::setAnimationsEnabled(false);
        pane->setInspectedObjects(objects);
        pane->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        UIView::setAnimationsEnabled(true);
    }
};

}  // namespace

// Each expected number is a constant less the insets on that side. For facing insets of 2 and 4
// the top is 10 - 2 = 8 and the gap 14 - 2 - 4 = 8; for a left inset of 5 and a bottom one of 1
// the sides are 9 - 5 = 4 and the bottom is 10 - 1 = 9.
TEST(YJIInspectorSlice, PaddingsGiveBackTheBorderInsetsOfTheSliceViews) {
    const struct {
        const char* what;
        UIEdgeInsets mine, previous;
        CGFloat top, bottom, gap, sides;
    } cases[] = {
        {"no insets", {0, 0, 0, 0}, {0, 0, 0, 0}, 10, 10, 14, 9},
        {"top 3", {3, 0, 0, 0}, {0, 0, 0, 0}, 7, 10, 11, 9},
        {"facing 2 and 4", {2, 0, 0, 0}, {0, 0, 4, 0}, 8, 10, 8, 9},
        {"a well's highlight below, a left margin", {0, 5, 1, 0}, {0, 0, 0, 0}, 10, 9, 14, 4},
    };
    for (const auto& c : cases) {
        Ref<SizedSlice> slice = make<SizedSlice>(44, false, c.mine);
        Ref<SizedSlice> previous = make<SizedSlice>(44, false, c.previous);
        // Both views must be loaded first, or the insets would not count and every case would give
        // the plain constants.
        slice->view();
        previous->view();
        EXPECT_EQ(slice->paddingToInspectorTop(), c.top) << c.what;
        EXPECT_EQ(slice->paddingToInspectorBottom(), c.bottom) << c.what;
        EXPECT_EQ(slice->paddingToPreviousSlice_remainingHeight(previous, 100), c.gap) << c.what;
        EXPECT_EQ(slice->paddingToInspectorSides(), c.sides) << c.what;
    }
    // Before its view loads a slice pads by the constants and leaves the view unloaded.
    Ref<SizedSlice> unloaded = make<SizedSlice>(44, false, UIEdgeInsetsMake(3, 3, 3, 3));
    // Were the insets of 3 counted, these would be 7, 11 and 6.
    EXPECT_EQ(unloaded->paddingToInspectorTop(), 10);
    EXPECT_EQ(unloaded->paddingToPreviousSlice_remainingHeight(nullptr, 0), 14);
    EXPECT_EQ(unloaded->paddingToInspectorSides(), 9);
    EXPECT_FALSE(unloaded->isViewLoaded());
    // A grouped table cancels the paddings with its margins.
    Ref<UITableView> grouped = make<UITableView>(CGRectMake(0, 0, 300, 200), UITableViewStyleGrouped);
    Ref<YJIInspectorSlice> tableSlice = make<SizedSlice>();
    tableSlice->setView(grouped);
    // The paddings are not held at zero: a grouped table's insets of 10, 11 and 9 give 0, -1 and
    // 0.
    EXPECT_EQ(tableSlice->paddingToInspectorTop(), 0);
    EXPECT_EQ(tableSlice->paddingToInspectorBottom(), -1);
    EXPECT_EQ(tableSlice->paddingToInspectorSides(), 0);
}

// The views are not loaded beforehand, since minimumHeightForWidth does that itself. The width of
// 302 plays no part: the stretching view gives up its 300 for the minimum, and the fixed one keeps
// 73.
TEST(YJIInspectorSlice, AFlexibleSliceAsksForItsMinimumAFixedOneForItsHeight) {
    Ref<SizedSlice> flexible = make<SizedSlice>(300, true);
    Ref<SizedSlice> fixed = make<SizedSlice>(73);
    EXPECT_EQ(flexible->minimumHeightForWidth(302), YJIInspectorSlice::MinimumFlexibleHeight);
    EXPECT_EQ(fixed->minimumHeightForWidth(302), 73);
}

TEST(YJIInspectorSlice, AppropriateObjectsAreThePanesAcceptedOnesInOrderElseNone) {
    Ref<SizedSlice> slice = make<SizedSlice>();
    // Accepts numbers only, so the string between the two numbers is dropped and their order is
    // kept.
    slice->accepts = [](NSObject* object) { return cast<NSNumber>(object) != nullptr; };
    Ref<NSArray> objects = arrayOf({NSNumber::numberWithInt(1), NS("a"), NSNumber::numberWithInt(2)});
    SliceInPane shown(slice, objects);
    ASSERT_EQ(slice->containingPane(), shown.pane.get());
    EXPECT_EQ(slice->inspector(), shown.inspector.get());
    Ref<NSArray> appropriate = slice->appropriateObjectsForInspection();
    ASSERT_TRUE(appropriate);
    EXPECT_TRUE(appropriate->isEqual(arrayOf({NSNumber::numberWithInt(1), NSNumber::numberWithInt(2)})));

    // Held by the pane, whose objects none qualify: none, not an empty list.
    shown.pane->setInspectedObjects(arrayOf({NS("a")}));
    // No update of the interface is needed in between, because the slice asks the pane for its
    // objects on each call and keeps no list of its own.
    EXPECT_FALSE(slice->appropriateObjectsForInspection());
    // Out of any pane, nothing.
    Ref<SizedSlice> loose = make<SizedSlice>();
    // Without a containing pane the walk ends before any object is judged.
    EXPECT_FALSE(loose->appropriateObjectsForInspection());
}

// Covers the three readers with the same objects. In the mixed case the first two shapes agree and
// the third differs, so each reader gives null; a string has neither the methods nor the property
// and does not spoil the value of the shape beside it.
TEST(YJIInspectorSlice, TheSingleSelectedValueIsTheOneEveryObjectShares) {
    auto shape = [](NSInteger level, CGFloat weight, CGPoint origin) {
        return make<TestInspectedShape>(level, weight, origin);
    };
    const CGPoint a = CGPointMake(1, 2), b = CGPointMake(3, 4);
    const struct {
        const char* what;
        std::vector<id> objects;
        const char* level;
        const char* weight;
        const char* origin;
    } cases[] = {
        {"mixed", {shape(2, 0.5, a), shape(2, 0.5, a), shape(3, 1.5, b)}, nullptr, nullptr, nullptr},
        {"shared", {shape(2, 0.5, a), shape(2, 0.5, a), shape(2, 0.5, a)}, "2", "0.5", "{1, 2}"},
        {"objects without the operation are passed over", {NS("text"), shape(2, 0.5, a)}, "2", "0.5", "{1, 2}"},
        {"none answers", {NS("text")}, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Ref<SizedSlice> slice = make<SizedSlice>();
        // The case is const, so its list is copied to give the array a vector of its own.
        SliceInPane shown(slice, make<NSArray>(std::vector<id>(c.objects)));
        // Turns null into a word, so that a missing value and an unexpected one both show up
        // plainly in a failed comparison.
        auto text = [](NSObject* value) { return value ? std::string(value->description()->UTF8String()) : "none"; };
        EXPECT_EQ(text(slice->singleSelectedValueForIntegerSelector("level")), c.level ? c.level : "none") << c.what;
        EXPECT_EQ(text(slice->singleSelectedValueForCGFloatSelector("weight")), c.weight ? c.weight : "none") << c.what;
        Ref<NSValue> origin = slice->singleSelectedValueForCGPointSelector("origin");
        EXPECT_EQ(origin ? std::string(NSStringFromCGPoint(origin->CGPointValue())->UTF8String()) : "none",
                  c.origin ? c.origin : "none")
            << c.what;
    }
}

TEST(YJIInspectorSlice, ADetailPaneKnowsItsSliceAndIsPushedOnlyWhenSet) {
    Ref<SizedSlice> slice = make<SizedSlice>();
    SliceInPane shown(slice, arrayOf({NS("object")}));
    // With no detail pane set this must do nothing, so the slice's own pane stays on top.
    slice->showDetails(nullptr);
    EXPECT_EQ(shown.inspector->topVisiblePane(), shown.pane.get());

    Ref<YJIInspectorPane> detail = make<YJIInspectorPane>();
    slice->setDetailPane(detail);
    EXPECT_EQ(detail->parentSlice(), slice.get());
    // The push is finished when showDetails returns, so the top pane can be checked straight away.
    UIView::setAnimationsEnabled(false);
    slice->showDetails(nullptr);
    UIView::setAnimationsEnabled(true);
    EXPECT_EQ(shown.inspector->topVisiblePane(), detail.get());
    // Neither setDetailPane nor showDetails hands over the objects, so this checks that the detail
    // pane has come by them once it is pushed.
    EXPECT_TRUE(detail->inspectedObjects()->isEqual(arrayOf({NS("object")})));

    // A replaced detail pane no longer names the slice.
    slice->setDetailPane(nullptr);
    EXPECT_FALSE(detail->parentSlice());
}

TEST(YJIInspectorSlice, TheBaseSliceJudgesNoObject) {
    // The base class itself is made here, as any of the test's subclasses might answer instead of
    // raising.
    Ref<YJIInspectorSlice> slice = make<YJIInspectorSlice>();
    EXPECT_EQ(vorn_test::raisedExceptionName([&] { slice->isAppropriateForInspectedObject(NS("object")); }),
              "KZAbstractImplementation");
}

TEST(YJISingleViewInspectorPane, AViewSetInCodeStretchesInWidthAndATableGetsTheGradient) {
    Ref<YJISingleViewInspectorPane> pane = make<YJISingleViewInspectorPane>();
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 320, 200));
    pane->setView(view);
    // The test sets no mask on the view, so these flags come from the pane's setView.
    EXPECT_EQ(view->autoresizingMask(), NSUInteger(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin));
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, 320, 200), UITableViewStylePlain);
    pane->configureTableViewBackground(table);
    EXPECT_TRUE(dynamic_cast<YJIInspectorBackgroundView*>(table->backgroundView()));
    // A slice's table has none.
    Ref<SizedSlice> slice = make<SizedSlice>();
    // The same table is used again while it still has the gradient, so the check below proves that
    // the slice removes a background and does not merely leave one out.
    slice->configureTableViewBackground(table);
    EXPECT_FALSE(table->backgroundView());
}

namespace {

// The main bundle is a folder whose information holds the replacement table; the tables are read
// afresh for it and again for the bundle before.
class CustomClassBundle {
public:
    // The bundle in use is remembered before it is replaced. The process id keeps test processes
    // running side by side out of each other's folder, but within one process the path is the same
    // each time, so only one such object may exist at once.
    explicit CustomClassBundle(const std::vector<std::pair<const char*, const char*>>& entries)
        : _previous(NSBundle::mainBundle()),
          _folder(std::filesystem::temp_directory_path() / ("custom-class-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_folder);
        std::ofstream plist(_folder / "Info.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>YJICustomClass</key><dict>";
        for (const auto& [from, to] : entries)
            plist << "<key>" << from << "</key><string>" << to << "</string>";
        plist << "</dict></dict></plist>\n";
        // Closing writes out what is still buffered, so the file is complete before the bundle is
        // opened on it.
        plist.close();
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(_folder.string())));
        // Tables cached from an earlier bundle would otherwise stay in use; the next slice made
        // reads the new ones.
        YJIInspectorSlice::resetCustomClassTables();
    }
    // The earlier bundle is put back and the tables are dropped before the folder goes, so no
    // later lookup uses entries from the removed file.
    ~CustomClassBundle() {
        NSBundle::setMainBundle(_previous);
        YJIInspectorSlice::resetCustomClassTables();
        std::filesystem::remove_all(_folder);
    }

private:
    Ref<NSBundle> _previous;
    std::filesystem::path _folder;
};

}  // namespace

// Follows each table from the class asked for to the class made. In the closed cycle,
// TestReplacedSlice leads to TestReplacingSlice, whose entry leads back to a class already
// visited, so the walk stays at TestReplacingSlice. Asked from the middle, the first step leads to
// TestReplacedSlice, which does not derive from TestReplacingSlice, so the class asked for is
// kept.
TEST(YJIInspectorSlice, ACustomClassStandsInForTheSliceAndLoadsItsNib) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> table;
        Class* asked;
        Class* made;
        // Names the class one step before the one made, if an entry leads to it, else the class
        // made. That is why the chain expects TestReplacingSlice, and why the cycle asked from its
        // middle expects TestReplacedSlice although nothing was replaced.
        const char* nib;
    } cases[] = {
        {"no entry", {}, TestReplacedSlice::classObject(), TestReplacedSlice::classObject(), "TestReplacedSlice"},
        {"a subclass", {{"TestReplacedSlice", "TestReplacingSlice"}}, TestReplacedSlice::classObject(),
         TestReplacingSlice::classObject(), "TestReplacedSlice"},
        {"a chain",
         {{"TestReplacedSlice", "TestReplacingSlice"}, {"TestReplacingSlice", "TestDeeperReplacingSlice"}},
         TestReplacedSlice::classObject(), TestDeeperReplacingSlice::classObject(), "TestReplacingSlice"},
        {"no such class", {{"TestReplacedSlice", "TestMissingSlice"}}, TestReplacedSlice::classObject(),
         TestReplacedSlice::classObject(), "TestReplacedSlice"},
        {"not derived from the class asked for", {{"TestReplacedSlice", "TestUnrelatedSlice"}},
         TestReplacedSlice::classObject(), TestReplacedSlice::classObject(), "TestReplacedSlice"},
        {"a cycle stops where it closes",
         {{"TestReplacedSlice", "TestReplacingSlice"}, {"TestReplacingSlice", "TestReplacedSlice"}},
         TestReplacedSlice::classObject(), TestReplacingSlice::classObject(), "TestReplacedSlice"},
        {"a cycle asked from its middle",
         {{"TestReplacedSlice", "TestReplacingSlice"}, {"TestReplacingSlice", "TestReplacedSlice"}},
         TestReplacingSlice::classObject(), TestReplacingSlice::classObject(), "TestReplacedSlice"},
    };
    for (const auto& c : cases) {
        // Lives for one turn of the loop, so each case starts with fresh tables; the earlier
        // bundle also comes back when the assertion below ends the test early.
        CustomClassBundle bundle(c.table);
        Ref<YJIInspectorSlice> slice = YJIInspectorSlice::slice(c.asked);
        ASSERT_TRUE(slice) << c.what;
        EXPECT_EQ(slice->objectClass(), c.made) << c.what;
        // The template form of slice() relies on this when it casts the result to the type asked
        // for.
        EXPECT_TRUE(slice->objectClass()->isSubclassOfClass(c.asked)) << c.what;
        EXPECT_EQ(std::string(slice->nibName()->UTF8String()), c.nib) << c.what;
    }
}
