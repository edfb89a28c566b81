// One picture of the editors' cells and controls in their states, through layout, display and
// the layer tree.
#include <gtest/gtest.h>

#include "app/Classes/Editors/EditableLabeledValueCell.h"
#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/LabeledSwitchCell.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Classes/Editors/LabeledValueCell.h"
#include "app/Classes/Editors/NoneCell.h"
#include "app/Classes/Editors/RepeatInspectorStepperButton.h"
#include "app/Classes/Editors/RepeatInspectorTextWell.h"
#include "app/Classes/Editors/RightFullAuxilliaryButton.h"
#include "app/Classes/Editors/SimpleBadgedCell.h"
#include "app/Classes/Editors/VornSegmentedControl.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"

namespace {

// Adds a helper to the shared fixture, whose window serves as the default parent for the views
// under test.
class EditorsGallery : public vorn_test::EditorsFixture {
protected:
    // Returns the concrete type, so a test can go on setting up the view after handing over its
    // reference. The pointer stays valid only as long as the view remains in its parent.
    template <class View>
    View* place(Ref<View> view, UIView* parent = nullptr) {
        // The parent holds the view from here on.
        View* placed = view.get();
        (parent ? parent : window.get())->addSubview(placed);
        return placed;
    }
};

TEST_F(EditorsGallery, CellsButtonsAndControls) {
    // Comes before the first view is made and stays in scope to the end of the test, so creation,
    // layout and drawing all run under the same idiom.
    vorn_test::ScopedIdiom pad(UIUserInterfaceIdiomPad);
    window->setBackgroundColor(UIColor::colorWithWhite_alpha(0.85, 1).get());

    // Labeled cells: a value, the placeholder, the placeholder highlighted on a blue row, the
    // phone style, a switch row, an editable row, a badge and the none row.
    auto* valued = place(make<LabeledValueCell>(CGRectMake(20, 20, 340, 44), 0));
    valued->setLabel(NS("Context"));
    valued->setValue(NS("Errands"));
    // No value is set, so this row shows the placeholder.
    auto* empty = place(make<LabeledValueCell>(CGRectMake(20, 64, 340, 44), 0));
    empty->setLabel(NS("Project"));
    Ref<UIView> blue = make<UIView>(CGRectMake(20, 108, 340, 44));
    blue->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.1, 0.4, 0.9, 1).get());
    place(blue);
    // Its frame is in the coordinates of the blue view, hence the origin at 0, 0 although the row
    // appears at 20, 108.
    auto* highlighted = place(make<LabeledValueCell>(CGRectMake(0, 0, 340, 44), 0), blue.get());
    highlighted->setLabel(NS("Project"));
    // Both images are given so that the picture shows which one the highlighted state picks.
    highlighted->setValueImage(UIImage::imageNamed(NS("GrayX.png")).get());
    highlighted->setHighlightedValueImage(UIImage::imageNamed(NS("WhiteX.png")).get());
    highlighted->setHighlighted(true);
    // The second argument is the style: 2 here, against 0 for the rows above.
    auto* phone = place(make<LabeledValueCell>(CGRectMake(20, 152, 340, 44), 2));
    phone->setLabel(NS("A label that wraps"));
    phone->setValue(NS("Phone style value"));
    auto* switchRow = place(make<LabeledSwitchCell>(CGRectMake(20, 196, 340, 44)));
    switchRow->setLabel(NS("Alerts"));
    switchRow->setSwitchValue(true);
    auto* editable = place(make<EditableLabeledValueCell>(CGRectMake(20, 240, 340, 44)));
    editable->setLabel(NS("Server"));
    auto* badge = place(make<SimpleBadgedCell>(CGRectMake(20, 284, 340, 44)));
    badge->setBadgeColor(UIColor_VornExtensions::overdueBadgeColor().get());
    badge->setBadgeNumber(12);
    Ref<NoneCell> none = NoneCell::noneCellWithTitle(NS("No Actions"));
    // The factory takes only a title, so the frame has to be set before the cell is placed.
    none->setFrame(CGRectMake(20, 328, 340, 44));
    place(none);

    // Labeled value buttons: normal (all corners), highlighted (all but the bottom right),
    // selected and disabled (square on the right, beside an auxiliary button).
    const struct {
        const char* title;
        // As 32 bits, -9 is every bit but 8, which leaves the bottom right square. -11 is every
        // bit but 2 and 8, which leaves both right corners square.
        uint32_t mask;
        bool highlighted, selected, enabled;
    } buttons[] = {{"Start", uint32_t(-1), false, false, true},
                   {"Due", uint32_t(-9), true, false, true},
                   {"Repeat", uint32_t(-11), false, true, true},
                   {"Project", uint32_t(-11), false, false, false}};
    // Steps of 64 with buttons 54 high leave gaps of 10. The fourth button runs from 212 to 266
    // and so clears the segmented control at 290.
    CGFloat y = 20;
    for (const auto& b : buttons) {
        auto* button = place(make<LabeledValueButton>(CGRectMake(400, y, 300, 54)));
        button->setTitle_forState(NSString::stringWithUTF8String(b.title).get(), UIControlStateNormal);
        button->setTitleColor_forState(UIColor::darkGrayColor().get(), UIControlStateNormal);
        button->setValueTitle_forState(NS("Tomorrow"), UIControlStateNormal);
        button->setDetailText_forState(NS("at 17:00"), UIControlStateNormal);
        // Only the "Due" button has this mask, so it alone shows the clear button.
        button->setShowsClearButton(b.mask == uint32_t(-9));
        button->setCornerMask(b.mask);
        button->setEnabled(b.enabled);
        button->setSelected(b.selected);
        button->setHighlighted(b.highlighted);
        // The auxiliary button starts at x 700, where the main one ends (400 + 300), so the square
        // right sides meet it without a gap.
        if (b.mask == uint32_t(-11))
            place(make<RightFullAuxilliaryButton>(CGRectMake(700, y, 44, 54)));
        y += 64;
    }

    // The segmented control, the text well and the steppers.
    auto* segments = place(make<VornSegmentedControl>(CGRectMake(400, 290, 300, 30)));
    // Seven segments from Sunday on, so indexes 1 and 3 selected below are Monday and Wednesday.
    for (const char* day : {"S", "M", "T", "W", "T", "F", "S"})
        segments->addSegmentWithTitle(NSString::stringWithUTF8String(day).get());
    segments->setSizesSegmentsToFit(true);
    segments->setAllowsMultipleSelection(true);
    Ref<NSMutableIndexSet> days = make<NSMutableIndexSet>();
    days->addIndex(1);
    days->addIndex(3);
    segments->selectSegmentsWithIndexes(days.get());
    auto* well = place(make<RepeatInspectorTextWell>(CGRectMake(400, 340, 220, 34)));
    well->setFormatString(NS("every %@ weeks"));
    well->setText(NS("2"));
    well->setRounded(true);
    // This well gets a format but no text, to show its empty state beside the filled one.
    auto* emptyWell = place(make<RepeatInspectorTextWell>(CGRectMake(400, 384, 220, 34)));
    emptyWell->setFormatString(NS("on day %@"));
    // The two steppers touch: minus covers x 630 to 676 and plus begins at 676. Only minus is
    // flipped.
    auto* minus = place(make<RepeatInspectorStepperButton>(CGRectMake(630, 340, 46, 34)));
    minus->setFlipped(true);
    // U+2212 is the true minus sign, not the hyphen of the keyboard.
    minus->setTitle(NS("\u2212"));
    auto* plus = place(make<RepeatInspectorStepperButton>(CGRectMake(676, 340, 46, 34)));
    plus->setTitle(NS("+"));

    // Compares the finished picture with the stored one, so a change to a position, text or state
    // above needs a new reference picture.
    expectAppGolden("editors-gallery");
}

}  // namespace
