// The screens of import and export without a server: labeled value cells, the sign-in screen's
// address rules and Sign In validation, and the layout of the export format buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Sync/YJIEditableLabeledValueCell.h"
#include "ui-library/iPad/Sync/YJIExportOptionsView.h"
#include "ui-library/iPad/Sync/YJILabeledValueCell.h"
#include "ui-library/iPad/Sync/YJISyncListController.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"

namespace vorn_test {
namespace {

// Closes the shared connection after each test, since saving on the sign-in screen leaves an
// address in it that the next test would find.
class YJISyncScreensTest : public FrameFixture {
protected:
    void TearDown() override { YJIWebDAVConnection::sharedConnection()->close(); }
};

TEST_F(YJISyncScreensTest, TheLabelColumnFollowsTheStyleAndTheWidthSettings) {
    // In style 0 the short "Go" gets a column of 60 pt, a minimum of 100 widens it to 100, and the
    // actual-width flag wins over that same minimum. Style 1 without a minimum takes the measured
    // width.
    const struct {
        NSInteger style;
        const char* label;
        CGFloat minimum;
        bool actual;
        CGFloat expectedWidth;  // 0: the label's own measured width
    } cases[] = {
        {0, "Go", 0, false, 60},
        {0, "Go", 100, false, 100},
        {0, "Go", 100, true, 0},
        {1, "A rather long label for a row", 0, false, 0},
    };
    for (const auto& c : cases) {
        auto cell = make<YJILabeledValueCell>(CGRectMake(0, 0, 400, 44), c.style);
        cell->setLabel(NSString::stringWithUTF8String(c.label));
        cell->setMinimumLabelWidth(c.minimum);
        cell->setUsesActualLabelWidth(c.actual);
        // The constraint is far larger than any label here, so the text is measured on one line
        // and its width is the unwrapped one.
        CGSize measured = sizeWithFont_constrainedToSize(cell->label(), YJILabeledValueCell::labelFontForStyle(c.style),
                                                         CGSizeMake(1e9, 1e9));
        CGRect rect = cell->labelRect();
        EXPECT_FLOAT_EQ(rect.size.width, c.expectedWidth ? c.expectedWidth : measured.width) << c.label;
        EXPECT_FLOAT_EQ(rect.origin.x, 10);
        EXPECT_FLOAT_EQ(rect.origin.y, (44 - measured.height) / 2);
        // The value starts 10 pt after the label column and runs to the right edge.
        CGRect value = cell->valueRectForString_labelRect(NS("x"), rect);
        // In the first case the column starts at 10 and is 60 wide, so the value starts at 80 and
        // is 320 wide in a cell of 400.
        EXPECT_FLOAT_EQ(value.origin.x, CGRectGetMaxX(rect) + 10);
        EXPECT_FLOAT_EQ(CGRectGetMaxX(value), 400);
    }
    // Style 2 wraps a long label at 90 pt and keeps it centred in the row.
    auto wrapping = make<YJILabeledValueCell>(CGRectMake(0, 0, 400, 80), 2);
    wrapping->setLabel(NS("A label long enough to wrap"));
    CGRect rect = wrapping->labelRect();
    EXPECT_LE(rect.size.width, 90);
    // More than one line height shows that the label wrapped and was not just cut off at the
    // limit.
    EXPECT_GT(rect.size.height, YJILabeledValueCell::labelFontForStyle(2)->lineHeight());
    EXPECT_FLOAT_EQ(rect.origin.y, (80 - rect.size.height) / 2);
    // A style number without a font gives null, not a substitute font.
    EXPECT_FALSE(YJILabeledValueCell::labelFontForStyle(3));
}

TEST_F(YJISyncScreensTest, OnlyThePlainCellDrawsAPlaceholder) {
    auto plain = make<YJILabeledValueCell>(CGRectMake(0, 0, 300, 44));
    EXPECT_EQ(plain->valuePlaceholder()->UTF8String(), "None");
    plain->setValuePlaceholder(NS("Nobody"));
    EXPECT_EQ(plain->valuePlaceholder()->UTF8String(), "Nobody");
    auto editable = make<YJIEditableLabeledValueCell>(CGRectMake(0, 0, 300, 44));
    // The editable cell leaves the placeholder to its text field. If the cell returned one as
    // well, both could draw it.
    EXPECT_FALSE(editable->valuePlaceholder());
    EXPECT_EQ(editable->valueField()->placeholder()->UTF8String(), "None");
    editable->setValue(NS("typed"));
    EXPECT_EQ(editable->value()->UTF8String(), "typed");
}

// Answers the return key as told and counts what it was asked.
class ReturnDelegate : public YJIEditableLabeledValueCellDelegate {
public:
    explicit ReturnDelegate(bool answer) : _answer(answer) {}
    bool editableLabeledValueCell_textFieldShouldReturn(YJIEditableLabeledValueCell*, UITextField*) override {
        ++asked;
        return _answer;
    }
    int asked = 0;

private:
    bool _answer;
};

TEST_F(YJISyncScreensTest, TheReturnKeyEndsEditingUnlessTheDelegateRefusesAndNeverInsertsALineBreak) {
    for (bool answer : {true, false}) {
        auto cell = make<YJIEditableLabeledValueCell>(CGRectMake(0, 0, 300, 44));
        // The cell has to be in a window before its field can start editing.
        window->addSubview(cell);
        ReturnDelegate delegate(answer);
        cell->setDelegate(&delegate);
        cell->beginEditingValue();
        ASSERT_TRUE(cell->valueField()->isEditing());
        // The result is false for both answers, which tells the field not to handle the key
        // itself. The delegate's answer decides only whether editing ends.
        EXPECT_FALSE(cell->textFieldShouldReturn(cell->valueField()));
        EXPECT_EQ(delegate.asked, 1);
        EXPECT_EQ(cell->valueField()->isEditing(), !answer);
        // After a refusal the field is still editing, so it is ended here before the cell leaves
        // the window.
        cell->valueField()->resignFirstResponder();
        // The delegate is a local declared after the cell and is destroyed before it, so the cell
        // must drop its pointer first.
        cell->setDelegate(nullptr);
        cell->removeFromSuperview();
    }
}

TEST_F(YJISyncScreensTest, ATypedWebDAVAddressSignsInOnlyToAnHTTPServerWithAHost) {
    const struct {
        const char* typed;
        const char* expected;  // null: Sign In stays disabled
    } cases[] = {
        {"dav.example.com/anna/", "http://dav.example.com/anna/"},
        {"my-host.example", "http://my-host.example"},
        {"https://dav.example.com/anna/", "https://dav.example.com/anna/"},
        {"http://dav.example.com", "http://dav.example.com"},
        {"ftp://dav.example.com/", nullptr},
        {"file:///home/anna/", nullptr},
        {"HTTP://dav.example.com/", nullptr},
        {"http:///no-host/", nullptr},
        {"localhost/anna/", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        Ref<NSURL> url = YJIWebDAVSetup::_signinURLFromWebDAVString(NSString::stringWithUTF8String(c.typed));
        if (c.expected) {
            ASSERT_TRUE(url) << c.typed;
            EXPECT_EQ(url->absoluteString()->UTF8String(), std::string(c.expected));
        } else {
            // The message is built only when the expectation fails, and then url is not null, so
            // it can be read there.
            EXPECT_FALSE(url) << c.typed << " gave " << url->absoluteString()->UTF8String();
        }
    }
}

TEST_F(YJISyncScreensTest, SignInFollowsTheTextAsItWillBeAfterThePendingEdit) {
    YJIRestoreSyncPreferenceDefault(YJITarvelSyncUsernamePreferenceKey);
    auto setup = make<YJIWebDAVSetup>();
    // The type decides which fields the table has, so it is set before the view loads: this one
    // has no address field. The frame and the layout pass then create the cells that hold the
    // fields.
    setup->setSyncType(YJISyncTypeTarvelSyncServer);
    setup->view();
    UITableView* table = setup->tableView();
    table->setFrame(CGRectMake(0, 0, 540, 600));
    table->layoutIfNeeded();
    ASSERT_TRUE(setup->usernameField() && setup->passwordField() && !setup->addressField());
    UIBarButtonItem* signIn = setup->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->isEnabled());

    setup->usernameField()->setText(NS("a"));
    setup->passwordField()->setText(NS("pw"));
    // A null field with an empty range stands for no pending edit: the texts are judged as they
    // are. The two setText calls before it do not update the button by themselves.
    setup->_validateSignInButton_shouldChangeCharactersInRange_replacementString(nullptr, NSMakeRange(0, 0), nullptr);
    EXPECT_TRUE(signIn->isEnabled());
    ASSERT_TRUE(setup->accountInfoButton());
    EXPECT_EQ(setup->accountInfoButton()->currentTitle()->UTF8String(), "Account Info");

    // Deleting the last character of the user name: the field still shows it.
    setup->_validateSignInButton_shouldChangeCharactersInRange_replacementString(setup->usernameField(),
                                                                                NSMakeRange(0, 1), NS(""));
    // The check runs before the field changes, so it has to apply the edit itself: replacing range
    // (0, 1) of "a" with nothing leaves an empty user name. Both the Sign In button and the
    // account button's title go by that result.
    EXPECT_EQ(setup->usernameField()->text()->UTF8String(), "a");
    EXPECT_FALSE(signIn->isEnabled());
    EXPECT_EQ(setup->accountInfoButton()->currentTitle()->UTF8String(), "Sign Up For a New Account");
}

TEST_F(YJISyncScreensTest, AWebDAVSignInWithoutAUserNameIsEnabledButChecksNothing) {
    auto setup = make<YJIWebDAVSetup>();
    setup->setSyncType(YJISyncTypeWebDAV);
    setup->view();
    setup->tableView()->setFrame(CGRectMake(0, 0, 540, 600));
    setup->tableView()->layoutIfNeeded();
    ASSERT_TRUE(setup->addressField());
    // The address is still a pending insertion at position 0 here, and that alone is enough to
    // enable Sign In.
    setup->_validateSignInButton_shouldChangeCharactersInRange_replacementString(
        setup->addressField(), NSMakeRange(0, 0), NS("dav.example.com/anna/"));
    EXPECT_TRUE(setup->navigationItem()->rightBarButtonItem()->isEnabled());
    // The pending edit above never reached the field, so the text is set for real before saving
    // reads it.
    setup->addressField()->setText(NS("dav.example.com/anna/"));
    setup->saveSettingsAndSync(nullptr);
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    EXPECT_EQ(connection->address()->absoluteString()->UTF8String(), "http://dav.example.com/anna/");
    // The address was stored, but without a user name the connection counts as incomplete, and no
    // sheet may appear.
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionIncomplete);
    EXPECT_FALSE(appController->mainViewController->modalViewController()) << "the screen moved on";
}

TEST_F(YJISyncScreensTest, FormatButtonsGoInRowsOfThreeSpreadEvenly) {
    auto view = make<YJIExportOptionsView>(CGRectMake(0, 0, 500, 40));
    for (const char* label : {"PDF", "PNG", "Text", "Rich Text"})
        view->addChoiceWithImage_label_target_selector(nullptr, NSString::stringWithUTF8String(label), nullptr,
                                                       "choose:");
    view->layoutSubviews();
    NSArray* buttons = view->choiceButtons();
    ASSERT_EQ(buttons->count(), 4u);
    // Three buttons of 128 pt leave 500 - 384 = 116 pt, shared by four gaps of 29 pt. The buttons
    // of a full row therefore start at 29, 186 and 343.
    const CGFloat gap = (500 - 3 * 128) / 4.0;
    CGFloat firstRow = 0;
    for (NSUInteger index = 0; index < 3; ++index) {
        CGRect frame = cast<UIButton>(buttons->objectAtIndex(index))->frame();
        EXPECT_FLOAT_EQ(frame.origin.x, std::floor(gap + CGFloat(index) * (gap + 128)));
        EXPECT_FLOAT_EQ(frame.origin.y, 20);
        EXPECT_FLOAT_EQ(frame.size.width, 128);
        EXPECT_GT(frame.size.height, 128) << "room for the title below the icon";
        // Titles may differ in height, so the tallest button of the row decides where the next row
        // begins.
        firstRow = std::max(firstRow, frame.size.height);
    }
    CGRect last = cast<UIButton>(buttons->objectAtIndex(3))->frame();
    // A row that is not full is centred as a group: the single fourth button starts at (500 - 128)
    // / 2 = 186.
    EXPECT_FLOAT_EQ(last.origin.x, std::floor((500 - 128) / 2.0));
    EXPECT_FLOAT_EQ(last.origin.y, 20 + std::ceil(firstRow + 15));
    // The view grows to fit its rows: 20 pt above and 20 below, both row heights, and 15 pt
    // between them.
    EXPECT_FLOAT_EQ(view->frame().size.height, 40 + firstRow + last.size.height + 15);
    // The tag carries the button's position, counted from 0 across all rows.
    EXPECT_EQ(cast<UIButton>(buttons->objectAtIndex(3))->tag(), 3);
}

TEST_F(YJISyncScreensTest, TheIconOfAFormatButtonIsAtMost128PointsSquareAtTheTop) {
    auto button = make<YJIExportOptionsButton>();
    // The icon is as wide as the button up to 128 pt, centred, and leaves at least 20 pt below it.
    // A width of 200 puts it at (200 - 128) / 2 = 36; a button of 100 by 90 gets an icon of 100 by
    // 70, which is not square.
    const struct {
        CGRect bounds;
        CGRect expected;
    } cases[] = {
        {CGRectMake(0, 0, 128, 160), CGRectMake(0, 0, 128, 128)},
        {CGRectMake(0, 0, 200, 300), CGRectMake(36, 0, 128, 128)},
        {CGRectMake(0, 0, 100, 90), CGRectMake(0, 0, 100, 70)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(CGRectEqualToRect(button->backgroundRectForBounds(c.bounds), c.expected));
}

TEST_F(YJISyncScreensTest, FileSizesAreWrittenInStepsOfAThousand) {
    // The unit changes at exactly 1000, not 1024. One decimal is kept and rounded, so 1550 gives
    // 1.6, and a zero decimal is dropped, as in "7 GB". The last size does not fit in 32 bits, so
    // it also checks that the full 64 are used.
    const struct {
        uint64_t size;
        const char* expected;
    } cases[] = {{0, "0 B"}, {999, "999 B"}, {1000, "1 KB"}, {1550, "1.6 KB"}, {2500000, "2.5 MB"},
                 {7000000000, "7 GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(YJISyncListController::_formattedFileSize(c.size)->UTF8String(), std::string(c.expected));
}

}  // namespace
}  // namespace vorn_test
