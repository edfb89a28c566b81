// Text fields and text views in every border style and state, the caret and selections, the
// edit menu over a selection, search bars, with the keyboard up.
#include <gtest/gtest.h>

#include "platform/UIKit/TextEditCommands.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UITextView.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

// A text view that draws a placeholder of its own while it has no text, as a notes view does.
class PlaceholderTextView : public UITextView {
public:
    using UITextView::UITextView;
    // An empty view gets the word drawn by hand and one with text gets nothing here, so the two
    // never overlap. The word uses the view's own font and starts TextInset in from both edges, so
    // a changed font or inset moves it too.
    void drawRect(CGRect) override {
        if (hasText())
            return;
        CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0.6, 0.6, 0.62, 1);
        drawAtPoint_withFont(NS("Notes"), CGPointMake(TextInset, TextInset), font());
    }
};

namespace {

// A test calls build() once, then picks the view that edits, sets its selection, opens the menu
// and compares the picture. The scale goes straight to ApplicationFixture, so both tests share one
// layout in points.
struct TextEntryGallery : vorn_test::ApplicationFixture {
    explicit TextEntryGallery(CGFloat scale = 1) : ApplicationFixture(scale) {}
    // The menu, the first responder and the keyboard are shared by the whole process, so what one
    // gallery leaves up would show in the next test. This body runs before the members are
    // destroyed, so the views the fixture holds still exist while editing ends.
    ~TextEntryGallery() override {
        UIMenuController::sharedMenuController()->reset();
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }

    // A null text or placeholder leaves that property as the new field had it. The returned
    // pointer is not owning: the reference in fields keeps the field alive as long as the fixture,
    // so callers may go on setting it up.
    UITextField* addField(CGRect frame, UITextBorderStyle style, const char* text, const char* placeholder) {
        auto field = make<UITextField>(frame);
        field->setBorderStyle(style);
        if (text)
            field->setText(NSString::stringWithUTF8String(text).get());
        if (placeholder)
            field->setPlaceholder(NSString::stringWithUTF8String(placeholder).get());
        window->addSubview(field.get());
        fields.push_back(field);
        return fields.back().get();
    }

    // Everything is placed from a running y: style rows at 30, 80, 130 and 180, the row of extras
    // at 230, the larger fields at 280, the text views at 340 and the search bars at 480 and 534.
    // A change to one step moves all that follows and so changes both goldens.
    void build() {
        // The menu offers Paste only when there is text to paste.
        UIPasteboard::generalPasteboard()->setItems(nullptr);
        window->setBackgroundColor(UIColor::colorWithWhite_alpha(0.9, 1).get());
        const UITextBorderStyle styles[] = {UITextBorderStyleNone, UITextBorderStyleLine, UITextBorderStyleBezel,
                                            UITextBorderStyleRoundedRect};
        CGFloat y = 30;
        // One row for a style, in three columns: plain text, placeholder alone, and secure text.
        for (UITextBorderStyle style : styles) {
            addField(CGRectMake(20, y, 220, 31), style, "Call the plumber", nullptr);
            addField(CGRectMake(260, y, 220, 31), style, nullptr, "Placeholder");
            addField(CGRectMake(500, y, 220, 31), style, "hunter2", nullptr)->setSecureTextEntry(true);
            y += 50;
        }
        auto clear = addField(CGRectMake(20, y, 220, 31), UITextBorderStyleRoundedRect, "Always clearable", nullptr);
        clear->setClearButtonMode(UITextFieldViewModeAlways);
        auto side = make<UIView>(CGRectMake(0, 0, 24, 24));
        side->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.2, 0.45, 0.85, 1).get());
        auto left = addField(CGRectMake(260, y, 220, 31), UITextBorderStyleRoundedRect, "With a left view", nullptr);
        left->setLeftView(side.get());
        left->setLeftViewMode(UITextFieldViewModeAlways);
        auto centred = addField(CGRectMake(500, y, 220, 31), UITextBorderStyleLine, "Centred", nullptr);
        centred->setTextAlignment(NSTextAlignmentCenter);
        y += 50;
        // Editing: one with its caret in a long text scrolled to show it, one with a selection.
        auto big = addField(CGRectMake(20, y, 330, 40), UITextBorderStyleRoundedRect,
                            "A long task name that does not fit the field's width at all", nullptr);
        big->setFont(UIFont::systemFontOfSize(20).get());
        big->setClearButtonMode(UITextFieldViewModeWhileEditing);
        // Kept in a member because the test at scale two edits this field after build() has
        // returned.
        selected = addField(CGRectMake(380, y, 340, 40), UITextBorderStyleRoundedRect, "Select these words", nullptr);
        selected->setFont(UIFont::systemFontOfSize(20).get());
        y += 60;
        // Text views: one not editable with its links, one with a placeholder drawn by a
        // subclass, one with a selection over two lines.
        auto links = make<UITextView>(CGRectMake(20, y, 220, 120));
        links->setText(NS("Plans are at www.example.com/plans and the shop at https://example.org, see both."));
        links->setFont(UIFont::systemFontOfSize(15).get());
        links->setEditable(false);
        links->setDataDetectorTypes(UIDataDetectorTypeLink);
        auto placeholder = make<PlaceholderTextView>(CGRectMake(260, y, 220, 120));
        placeholder->setFont(UIFont::systemFontOfSize(15).get());
        lines = make<UITextView>(CGRectMake(500, y, 220, 120));
        lines->setFont(UIFont::systemFontOfSize(15).get());
        lines->setText(NS("First line of the note\nSecond line, longer than the view is wide"));
        // The casts give the braced list one element type, which the loop needs since the three
        // references are of different classes.
        for (UIView* view : {static_cast<UIView*>(links.get()), static_cast<UIView*>(placeholder.get()),
                             static_cast<UIView*>(lines.get())}) {
            view->layer()->setBorderWidth(1);
            view->layer()->setBorderColor(UIColor::grayColor()->CGColor());
            window->addSubview(view);
        }
        // These references hold the two views past the end of build(). The third has a member of
        // its own, as a test edits it.
        views = {links, placeholder};
        y += 140;
        // Search bars: one with its results button and placeholder, one black with text and cancel.
        auto plain = make<UISearchBar>(CGRectMake(0, y, 768, 0));
        plain->setPlaceholder(NS("Search actions"));
        plain->setShowsSearchResultsButton(true);
        auto black = make<UISearchBar>(CGRectMake(0, y + 54, 768, 0));
        black->setBarStyle(UIBarStyleBlack);
        black->setText(NS("milk"));
        black->setShowsCancelButton(true);
        window->addSubview(plain.get());
        window->addSubview(black.get());
        // Comes last, when the field is in the window. Both tests then hand first responder to
        // another view, so this field has begun and ended editing before the picture is taken.
        EXPECT_TRUE(big->becomeFirstResponder());
    }

    std::vector<Ref<UITextField>> fields;
    UITextField* selected = nullptr;
    std::vector<Ref<UITextView>> views;
    Ref<UITextView> lines;
};

// TEST_F builds its fixture without arguments, so the other scale needs a type of its own.
struct TextEntryGalleryAtScaleTwo : TextEntryGallery {
    TextEntryGalleryAtScaleTwo() : TextEntryGallery(2) {}
};

TEST_F(TextEntryGallery, FieldsCaretSelectionAndKeyboardDrawAsTheGolden) {
    build();
    EXPECT_TRUE(lines->becomeFirstResponder());
    // The first line has 22 characters and its newline is at 22, so 6 to 36 runs from "line of the
    // note" over the break to "Second line, ".
    lines->setSelectedRange(NSMakeRange(6, 30));
    vorn_uikit::showEditMenu(lines.get());
    // Half a second of script time passes before the comparison, so the picture is not taken at
    // the very moment the menu and keyboard were asked for.
    run("advance 0.5\n");
    expectGolden("text-entry-gallery");
}

TEST_F(TextEntryGalleryAtScaleTwo, FieldsCaretSelectionAndKeyboardDrawAsTheGolden) {
    build();
    EXPECT_TRUE(selected->becomeFirstResponder());
    // "Select " takes 7 characters, so 7,5 covers exactly "these". The selection is set before the
    // menu is shown, as the menu is opened for it.
    selected->setSelectedRange(NSMakeRange(7, 5));
    vorn_uikit::showEditMenu(selected);
    run("advance 0.5\n");
    // A golden of its own, since the same layout drawn at scale two cannot match the picture at
    // scale one.
    expectGolden("text-entry-gallery@2x");
}

}  // namespace
