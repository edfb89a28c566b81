// The labeled cells: the styles, the label and value rectangles, what redraws, the switch and
// editable rows, the badge, the none row, the clear button and the searching row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/Classes/Editors/ClearAccessoryButton.h"
#include "app/Classes/Editors/EditableLabeledValueCell.h"
#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Classes/Editors/LabeledSwitchCell.h"
#include "app/Classes/Editors/LabeledValueCell.h"
#include "app/Classes/Editors/NoneCell.h"
#include "app/Classes/Editors/SimpleBadgedCell.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "app/Views/UnselectableCell.h"
#include "file-store/NetReachability.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UITableView.h"

// Tells when it goes, so that a test sees the end of the cell's hold on itself.
class TestEditableCell : public EditableLabeledValueCell {
    VORN_DECLARE_CLASS(TestEditableCell)
public:
    using EditableLabeledValueCell::EditableLabeledValueCell;
    ~TestEditableCell() override {
        if (gone)
            *gone = true;
    }
    // Points at a flag owned by the test, which must outlive the cell; null when no one is
    // listening.
    bool* gone = nullptr;
};
VORN_DEFINE_CLASS(TestEditableCell, EditableLabeledValueCell)

namespace {

using vorn_test::str;

// Keeps all four callbacks in one list, so a test can compare their order as well as their number.
// A test may make it refuse the beginning, the only callback here that gives an answer back.
class RecordingCellDelegate : public EditableLabeledValueCellDelegate {
public:
    bool refusesToBegin = false;
    std::vector<std::string> trace;
    std::optional<bool> editableLabeledValueCell_textFieldShouldBeginEditing(EditableLabeledValueCell*,
                                                                             UITextField*) override {
        trace.push_back("should begin");
        return !refusesToBegin;
    }
    void editableLabeledValueCell_textFieldDidBeginEditing(EditableLabeledValueCell*, UITextField*) override {
        trace.push_back("did begin");
    }
    void editableLabeledValueCell_textFieldDidEndEditing(EditableLabeledValueCell*, UITextField*) override {
        trace.push_back("did end");
    }
    void editableLabeledValueCell_textFieldDidChange(EditableLabeledValueCell*, UITextField* field) override {
        trace.push_back(std::string("changed ") + field->text()->UTF8String());
    }
};

// A table of plain rows, one of which holds a given view in its content view.
class RowsWithOneView : public UITableViewDataSource {
public:
    RowsWithOneView(UIView* view, NSInteger row) : _view(view), _row(row) {}
    // Thirty rows of 44 points make 1320 points, far more than the 200-point table of the tests
    // below, so row 3 can be scrolled all the way to the top.
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 30; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) override {
        if (row(indexPath) != _row)
            return make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        // The hosting row is built once and handed out again on each later request, because the
        // one view can sit in a single superview. The view takes the content view's bounds before
        // it is added.
        if (!_cell) {
            _cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
            _view->setFrame(_cell->contentView()->bounds());
            _cell->contentView()->addSubview(_view.get());
        }
        return _cell;
    }

private:
    Ref<UIView> _view;
    NSInteger _row;
    Ref<UITableViewCell> _cell;
};

class LabeledCells : public vorn_test::EditorsFixture {};

// Each idiom holds only inside its own block. On the pad the label keeps to one line at its full
// width; on the phone it wraps within 90 points, and the value font turns bold.
TEST_F(LabeledCells, TheIdiomChoosesTheStyleAndItsFontsColoursAndWrapping) {
    NSString* longLabel = NS("A label that is far too long for ninety points");
    {
        vorn_test::ScopedIdiom pad(UIUserInterfaceIdiomPad);
        const NSInteger style = LabeledValueCell::cellStyleForCurrentUserInterfaceIdiom();
        EXPECT_EQ(style, 0);
        EXPECT_TRUE(LabeledValueCell::labelFontForStyle(style)->isEqual(UIFont::boldSystemFontOfSize(14).get()));
        EXPECT_TRUE(LabeledValueCell::valueFontForStyle(style)->isEqual(UIFont::systemFontOfSize(14).get()));
        EXPECT_EQ(LabeledValueCell::labelTextAlignmentForStyle(style), NSTextAlignmentLeft);
        const CGSize size = LabeledValueCell::labelSizeForStyle_label(style, longLabel);
        EXPECT_EQ(size.width, LabeledValueCell::labelWidthForString_style(longLabel, style));
        EXPECT_EQ(size.height, sizeWithFont(longLabel, UIFont::boldSystemFontOfSize(14).get()).height);
    }
    {
        vorn_test::ScopedIdiom phone(UIUserInterfaceIdiomPhone);
        const NSInteger style = LabeledValueCell::cellStyleForCurrentUserInterfaceIdiom();
        EXPECT_EQ(style, 2);
        EXPECT_TRUE(LabeledValueCell::labelFontForStyle(style)->isEqual(UIFont::boldSystemFontOfSize(12).get()));
        EXPECT_TRUE(LabeledValueCell::valueFontForStyle(style)->isEqual(UIFont::boldSystemFontOfSize(14).get()));
        EXPECT_EQ(LabeledValueCell::labelTextAlignmentForStyle(style), NSTextAlignmentRight);
        EXPECT_TRUE(LabeledValueCell::labelColorForStyle_isHighlighted(style, false)
                        ->isEqual(UIColor::colorWithRed_green_blue_alpha(0.31, 0.40, 0.56, 1).get()));
        const CGSize size = LabeledValueCell::labelSizeForStyle_label(style, longLabel);
        EXPECT_LE(size.width, 90);
        // At least two lines high. With a line height of 15 the bound is 29: one line fails, two
        // lines at 30 pass, and the point taken off leaves room for rounding.
        EXPECT_GT(size.height, 2 * UIFont::boldSystemFontOfSize(12)->lineHeight() - 1);
    }
    // A style number the class does not know gives a null font and a null colour, while the
    // alignment still has an answer, left.
    EXPECT_EQ(LabeledValueCell::labelFontForStyle(7), nullptr);
    EXPECT_EQ(LabeledValueCell::valueColorForStyle_isHighlighted(7, true), nullptr);
    EXPECT_EQ(LabeledValueCell::labelTextAlignmentForStyle(7), NSTextAlignmentLeft);
}

TEST_F(LabeledCells, TheLabelColumnIsAtLeastSixtyPointsUnlessItTakesTheTextsOwnWidth) {
    NSString* wide = NS("A label wider than sixty points");
    const CGFloat wideWidth = LabeledValueCell::labelWidthForString_style(wide, 0);
    const CGFloat dueWidth = LabeledValueCell::labelWidthForString_style(NS("Due"), 0);
    // These guards make the table below tell its cases apart: a label wider than 80 beats both
    // minimums, and "Due" at under 60 shows the floor of 60 at work.
    ASSERT_GT(wideWidth, 80);
    ASSERT_LT(dueWidth, 60);
    // A minimum of 0 leaves the floor of 60, and 80 replaces it. Asking for the actual width drops
    // the floor, so a row without a label then gets 0.
    const struct {
        NSString* label;
        CGFloat minimumWidth;
        bool actualWidth;
        CGFloat expected;
    } cases[] = {
        {NS("Due"), 0, false, 60},   {NS("Due"), 80, false, 80},   {NS("Due"), 0, true, dueWidth},
        {nullptr, 0, false, 60},     {nullptr, 80, false, 80},     {nullptr, 0, true, 0},
        {wide, 80, false, wideWidth}, {wide, 0, true, wideWidth},
    };
    for (const auto& c : cases) {
        Ref<LabeledValueCell> cell = make<LabeledValueCell>(CGRectMake(0, 0, 400, 44), 0);
        cell->setLabel(c.label);
        cell->setMinimumLabelWidth(c.minimumWidth);
        cell->setUsesActualLabelWidth(c.actualWidth);
        const CGRect rect = cell->labelRect();
        const std::string label = c.label ? c.label->UTF8String() : "(none)";
        EXPECT_EQ(rect.size.width, c.expected) << label << " " << c.minimumWidth << " " << c.actualWidth;
        EXPECT_EQ(rect.origin.x, 10) << label;
        // Half the free height, rounded down, plus one point. A label 17 points high in a 44-point
        // cell starts at floor(13.5) + 1 = 14; without a label the height is 0 and the result 23.
        const CGFloat height = c.label ? sizeWithFont(c.label, UIFont::boldSystemFontOfSize(14).get()).height : 0;
        EXPECT_EQ(rect.origin.y, std::floor((44 - height) * 0.5) + 1) << label;
    }
}

TEST_F(LabeledCells, TheValueStartsTenPointsAfterTheLabelOrItsImage) {
    Ref<UIImage> image = UIImage::imageNamed(NS("GrayX.png"));
    ASSERT_TRUE(image);
    const CGFloat imageWidth = image->size().width;
    const CGFloat valueHeight = sizeWithFont(NS("Home"), UIFont::systemFontOfSize(14).get()).height;
    // In a 400-point cell the plain value runs from 80 to 390, which is 310 wide. With an image 20
    // points wide it starts at 80 + 20 + 10 = 110 and runs to 400, which is 290.
    const struct {
        bool withImage;
        bool highlighted;
        std::string expected;
    } cases[] = {
        // Label column 10...70; the value from 80 to 10 points before the right edge.
        {false, false, str(CGRectMake(80, std::floor(22 - valueHeight * 0.5) + 1, 310, valueHeight))},
        // After the image and 10 points, to the right edge itself.
        {true, false,
         str(CGRectMake(90 + imageWidth, std::floor(22 - valueHeight * 0.5) + 1, 310 - imageWidth, valueHeight))},
        // The highlighted image stands in while highlighted, when there is one.
        {true, true,
         str(CGRectMake(90 + imageWidth, std::floor(22 - valueHeight * 0.5) + 1, 310 - imageWidth, valueHeight))},
    };
    for (const auto& c : cases) {
        Ref<LabeledValueCell> cell = make<LabeledValueCell>(CGRectMake(0, 0, 400, 44), 0);
        cell->setLabel(NS("Where"));
        if (c.withImage)
            cell->setValueImage(image.get());
        // No case sets a highlighted image, so the highlighted row falls back on the normal one
        // and expects the same rectangle.
        cell->setHighlighted(c.highlighted);
        EXPECT_EQ(str(cell->valueRectForString_labelRect(NS("Home"), cell->labelRect())), c.expected)
            << c.withImage << c.highlighted;
    }
}

TEST_F(LabeledCells, OnlyTheLabelItsColumnAndTheHighlightRedraw) {
    Ref<LabeledValueCell> cell = make<LabeledValueCell>(CGRectMake(20, 20, 300, 44), 0);
    window->addSubview(cell.get());
    // Held in one variable so that the first two cases pass the very same object; the second shows
    // that setting it again costs no redraw.
    Ref<NSString> label = NS("Label");
    const struct {
        const char* change;
        std::function<void()> apply;
        bool redraws;
    } cases[] = {
        {"label", [&] { cell->setLabel(label.get()); }, true},
        {"same label object", [&] { cell->setLabel(label.get()); }, false},
        {"minimum width", [&] { cell->setMinimumLabelWidth(90); }, true},
        {"actual width", [&] { cell->setUsesActualLabelWidth(true); }, true},
        {"highlight", [&] { cell->setHighlighted(true); }, true},
        {"value", [&] { cell->setValue(NS("Value")); }, false},
        {"placeholder", [&] { cell->setValuePlaceholder(NS("Nothing")); }, false},
        {"image", [&] { cell->setValueImage(UIImage::imageNamed(NS("GrayX.png")).get()); }, false},
    };
    // The cases share one cell and build on each other, so their order matters. Rendering first
    // clears the flag left by the case before, and the assertion proves it, so a flag seen after
    // the change comes from that change.
    for (const auto& c : cases) {
        render();
        ASSERT_FALSE(cell->layer()->needsDisplay());
        c.apply();
        EXPECT_EQ(cell->layer()->needsDisplay(), c.redraws) << c.change;
    }
}

TEST_F(LabeledCells, PlaceholdersOfTheThreeCells) {
    Ref<LabeledValueCell> plain = make<LabeledValueCell>(CGRectMake(0, 0, 300, 44), 0);
    EXPECT_TRUE(plain->valuePlaceholder()->isEqual(NS("None")));
    plain->setValuePlaceholder(NS("Anywhere"));
    EXPECT_TRUE(plain->valuePlaceholder()->isEqual(NS("Anywhere")));
    EXPECT_TRUE(make<LabeledSwitchCell>(CGRectMake(0, 0, 300, 44))->valuePlaceholder()->isEqual(NS("")));
    Ref<EditableLabeledValueCell> editable = make<EditableLabeledValueCell>(CGRectMake(0, 0, 300, 44));
    EXPECT_EQ(editable->valuePlaceholder(), nullptr);
    EXPECT_TRUE(editable->valueField()->placeholder()->isEqual(NS("None")));
}

TEST_F(LabeledCells, TheSwitchSitsAtTheRightEdgeAndSendsItsActionWithTheCell) {
    Ref<LabeledSwitchCell> cell = make<LabeledSwitchCell>(CGRectMake(20, 100, 400, 44));
    Ref<vorn_test::ActionRecorder> recorder = make<vorn_test::ActionRecorder>();
    cell->setTarget(recorder.get());
    cell->setSwitchAction("first:");
    window->addSubview(cell.get());
    const CGRect switchFrame = cell->switchView()->frame();
    // 400 less the right margin of 8. The centre below may be half a point off 22, because the
    // switch's y is rounded down: a switch 27 high lies at floor(8.5) = 8 and has its centre at
    // 21.5.
    EXPECT_EQ(CGRectGetMaxX(switchFrame), 392);
    EXPECT_NEAR(CGRectGetMidY(switchFrame), 22, 0.5);

    tap(cell->switchView());
    ASSERT_EQ(recorder->actions(), std::vector<std::string>{"first:"});
    EXPECT_EQ(recorder->received[0].sender, cell.get());
    EXPECT_TRUE(cell->switchValue());
    cell->setSwitchValue(false);
    EXPECT_FALSE(cell->switchView()->isOn());
}

class EditableCellInTable : public LabeledCells {
protected:
    // The data source adds the cell to a row only when the table asks for that row, so the reload
    // and the layout here are needed before a test starts. At 44 points a row, the 200-point table
    // shows rows 0 to 4, which includes row 3.
    void SetUp() override {
        cell = make<TestEditableCell>(CGRectMake(0, 0, 320, 44));
        cell->setLabel(NS("Name"));
        cell->setDelegate(&delegate);
        rows = std::make_unique<RowsWithOneView>(cell.get(), 3);
        table = make<UITableView>(CGRectMake(0, 0, 320, 200), UITableViewStylePlain);
        table->setRowHeight(44);
        table->setDataSource(rows.get());
        window->addSubview(table.get());
        table->reloadData();
        window->layoutIfNeeded();
    }
    RecordingCellDelegate delegate;
    Ref<TestEditableCell> cell;
    std::unique_ptr<RowsWithOneView> rows;
    Ref<UITableView> table;
};

// The delegate is asked before anything else happens: after a refusal the trace ends with the
// question, the table has not moved and the field has no focus.
TEST_F(EditableCellInTable, ARefusedBeginNeitherScrollsNorEdits) {
    delegate.refusesToBegin = true;
    cell->beginEditingValue();
    EXPECT_EQ(delegate.trace, std::vector<std::string>{"should begin"});
    EXPECT_FALSE(cell->valueField()->isFirstResponder());
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_FALSE(cell->isEditingValue());
}

TEST_F(EditableCellInTable, BeginningScrollsTheRowToTheTopAndReturnEndsWithoutALineBreak) {
    Ref<vorn_test::ActionRecorder> recorder = make<vorn_test::ActionRecorder>();
    cell->setTarget(recorder.get());
    cell->setAction("first:");
    cell->beginEditingValue();
    run("advance 1");
    EXPECT_TRUE(cell->valueField()->isFirstResponder());
    // Row 3 starts at 3 * 44 = 132, and that offset puts it at the table's top edge. The second of
    // host time before this leaves room for an animated scroll.
    EXPECT_EQ(table->contentOffset().y, 3 * 44);
    EXPECT_TRUE(cell->isEditingValue());

    // Return reaches the field as a key but adds no text: the trace has a single change, to "Ann",
    // and the value holds no line break. By the end of editing the action has been sent exactly
    // once.
    run("text \"Ann\"\nkey Return down\nkey Return up");
    EXPECT_FALSE(cell->valueField()->isFirstResponder());
    EXPECT_TRUE(cell->value()->isEqual(NS("Ann")));
    EXPECT_EQ(delegate.trace,
              (std::vector<std::string>{"should begin", "did begin", "changed Ann", "did end"}));
    ASSERT_EQ(recorder->actions(), std::vector<std::string>{"first:"});
    EXPECT_EQ(recorder->received[0].sender, cell.get());
}

TEST_F(EditableCellInTable, TheCellHoldsItselfWhileEditingUntilTheEndOfTheEvent) {
    bool gone = false;
    cell->gone = &gone;
    cell->beginEditingValue();
    // Fetched while the test still owns the cell; once the references are dropped, only the cell's
    // hold on itself keeps this pointer valid.
    UITextField* field = cell->valueField();
    // The screen lets go of its rows while the field is being edited.
    cell->removeFromSuperview();
    // The table was given a plain pointer to the data source, so it is cleared before the data
    // source goes. The next two lines then drop the references held by the rows and by the test.
    table->setDataSource(nullptr);
    rows.reset();
    cell = nullptr;
    EXPECT_FALSE(gone);
    // Letting go at once would destroy the cell while its field's code is still running. Advancing
    // by 0 turns the run loop without time passing, and the cell is gone after it.
    field->resignFirstResponder();
    EXPECT_FALSE(gone) << "given up during the event that ended editing";
    host.advance(0);
    EXPECT_TRUE(gone);
}

TEST_F(LabeledCells, ABadgeOfZeroDrawsNothing) {
    Ref<SimpleBadgedCell> badge = make<SimpleBadgedCell>(CGRectMake(0, 0, 200, 40));
    badge->setBadgeColor(UIColor::redColor().get());
    window->addSubview(badge.get());
    // Looks for a pixel that is not white along row 20, in the right half of the 200-point cell,
    // with a fresh rendering each time it is called.
    auto inked = [&] {
        Ref<CGImage> picture = render();
        for (size_t x = 100; x < 200; ++x)
            if (rgb(picture.get(), x, 20) != 0xFFFFFF)
                return true;
        return false;
    };
    EXPECT_FALSE(inked());
    badge->setBadgeNumber(3);
    // The test asks for the redraw itself, so it makes no statement about whether a new number
    // does.
    badge->setNeedsDisplay();
    EXPECT_TRUE(inked());
}

TEST_F(LabeledCells, TheNoneCellRedrawsOnlyForADifferentTitle) {
    Ref<NoneCell> cell = NoneCell::noneCellWithTitle(NS("No Actions"));
    cell->setFrame(CGRectMake(0, 0, 300, 44));
    window->addSubview(cell.get());
    EXPECT_TRUE(cell->shouldFloatAboveOutlineHeaderView());
    EXPECT_TRUE(cell->isOpaque());
    // Each title is compared with the one left by the case before: equal text, or null after null,
    // needs no redraw, while going from a title to null does.
    const struct {
        NSString* title;
        bool redraws;
    } cases[] = {{NS("No Actions"), false}, {NS("No Projects"), true}, {nullptr, true}, {nullptr, false}};
    for (const auto& c : cases) {
        render();
        cell->setTitle(c.title);
        EXPECT_EQ(cell->layer()->needsDisplay(), c.redraws) << (c.title ? c.title->UTF8String() : "(none)");
    }
}

TEST_F(LabeledCells, TheClearButtonShowsWhiteOnASelectedRowWhenReleased) {
    for (bool selected : {false, true}) {
        Ref<UITableViewCell> row = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        row->setFrame(CGRectMake(0, 100, 320, 44));
        Ref<ClearAccessoryButton> clear = make<ClearAccessoryButton>(CGRectMake(270, 0, 44, 44));
        row->contentView()->addSubview(clear.get());
        window->addSubview(row.get());
        // Selection is set before the touch, because the button picks its normal picture on
        // release from the state of the row it sits in.
        row->setSelected(selected);
        const std::string point = at(clear.get());
        run("touch 1 began " + point);
        EXPECT_TRUE(clear->isPressed());
        // While pressed, the highlighted image is the grey one whether or not the row is selected.
        // The release replaces it with the white one in both rounds, and only the normal image
        // differs.
        EXPECT_EQ(clear->imageForState(UIControlStateHighlighted), UIImage::imageNamed(NS("GrayX-Highlighted.png")));
        run("touch 1 ended " + point);
        EXPECT_FALSE(clear->isPressed());
        EXPECT_EQ(clear->imageForState(UIControlStateNormal),
                  UIImage::imageNamed(selected ? NS("WhiteX.png") : NS("GrayX.png")))
            << selected;
        EXPECT_EQ(clear->imageForState(UIControlStateHighlighted), UIImage::imageNamed(NS("WhiteX.png")));
        row->removeFromSuperview();
    }
}

// Flags for every destination, set by the test.
class FixedFlags : public SCNetworkReachabilityFlagSource {
public:
    SCNetworkReachabilityFlags flags = SCNetworkReachabilityFlags(0);
    bool flagsForTarget(SCNetworkReachability*, SCNetworkReachabilityFlags* out) override {
        *out = flags;
        return true;
    }
    // Changes are not announced: a test sets the flags first and then makes a new reachability
    // object, which is why the loop below builds one per case.
    void startWatching(std::function<void()>) override {}
    void stopWatching() override {}
};

TEST_F(LabeledCells, TheSearchingRowSaysWhenThereIsNoWiFi) {
    auto source = std::make_shared<FixedFlags>();
    // Replaces the flag source for the whole process until the null at the end takes it out again.
    // The checks in the loop are EXPECTs, so a failed case still reaches that line.
    SCNetworkReachabilitySetFlagSource(source);
    const struct {
        SCNetworkReachabilityFlags flags;
        const char* expected;
    } cases[] = {
        {kSCNetworkReachabilityFlagsReachable, "Searching..."},
        {kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN, "No Wi-Fi connection"},
        {SCNetworkReachabilityFlags(0), "No Wi-Fi connection"},
    };
    for (const auto& c : cases) {
        source->flags = c.flags;
        Ref<NetReachability> reachability = NetReachability::initWithDefaultRoute(true);
        Ref<UnselectableCell> cell = SearchingPlaceholderCell(reachability.get());
        EXPECT_EQ(std::string(cell->textLabel()->text()->UTF8String()), c.expected);
        EXPECT_TRUE(cell->textLabel()->font()->isEqual(UIFont::italicSystemFontOfSize(18).get()));
    }
    SCNetworkReachabilitySetFlagSource(nullptr);
}

TEST_F(LabeledCells, HoldingAnUnselectableRowOffersPasteAlone) {
    Ref<UnselectableCell> cell = make<UnselectableCell>();
    Ref<vorn_test::ActionRecorder> list = make<vorn_test::ActionRecorder>();
    cell->setDelegate(list.get());
    cell->setFrame(CGRectMake(0, 100, 320, 44));
    window->addSubview(cell.get());
    const std::string point = at(cell.get());
    UIMenuController* menu = UIMenuController::sharedMenuController();

    // Let go after 0.9 seconds, the hold is cancelled, not merely delayed: at 1.4 seconds there is
    // still no menu. The second touch stays down for 1.05 seconds and gets it.
    run("touch 1 began " + point + "\nadvance 0.9\ntouch 1 ended " + point + "\nadvance 0.5");
    EXPECT_FALSE(menu->isMenuVisible()) << "released before the second was up";

    run("touch 1 began " + point + "\nadvance 1.05");
    EXPECT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(menu->visibleTitles(), std::vector<std::string>{"Paste"});
    run("touch 1 ended " + point);

    cell->setSelected(true);
    EXPECT_FALSE(cell->isSelected());

    // The menu closes during the call, but the delegate is asked only after the run loop has
    // turned; the checks on either side of the advance show both. The sender it gets is null, like
    // the one passed in here.
    cell->paste(nullptr);
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_TRUE(list->received.empty()) << "asked on the next turn of the run loop";
    host.advance(0);
    EXPECT_EQ(list->actions(), std::vector<std::string>{"pasteActionCell:"});
    EXPECT_EQ(list->received[0].sender, nullptr);
}

TEST_F(LabeledCells, TheCheckmarkAndShadowedLabelHelpers) {
    Ref<UITableViewCell> row = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    SetCheckmarkAccessoryView(row.get());
    auto* check = cast<UIImageView>(row->accessoryView());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->image(), UIImage::imageNamed(NS("BlueCheck.png")).get());
    EXPECT_EQ(check->highlightedImage(), UIImage::imageNamed(NS("WhiteCheck.png")).get());

    Ref<UILabel> label = make<UILabel>();
    ApplyShadowedLabelStyle(label.get());
    EXPECT_EQ(str(label->shadowOffset()), "0x1");
    EXPECT_TRUE(label->shadowColor()->isEqual(UIColor_VornExtensions::shadowedLabelShadowColor().get()));

    // A map annotation that answers "context" gets the checkmark; anything else the platform's
    // detail disclosure.
    EXPECT_EQ(TargetPositionCheckmarkButton(NS("no context"))->buttonType(), UIButtonTypeDetailDisclosure);
}

}  // namespace
