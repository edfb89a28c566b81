// The interface "ActionEditorAttachmentsTab": the attachments list over the page, with the Edit,
// photo and record buttons in a row under it, connected to the owning tab.
#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// Lays out the page from its frame size and hands the finished views to the owner. The builder
// makes the table and then the buttons through one helper, which wires each button to the owner by
// action name. The outlets are set only when the owner is the attachments tab. The builder is
// registered under the interface's name at load time, so that has to happen before the interface
// is first loaded.
constexpr CGFloat Margin = 20;
constexpr CGFloat ButtonHeight = 44;
constexpr CGFloat ButtonWidth = 80;

Ref<UIButton> makeButton(UIView* page, CGRect frame, NSObject* owner, SEL action, NSString* title) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(frame);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15).get());
    if (title)
        button->setTitle_forState(title, UIControlStateNormal);
    // Only the top margin stretches, so the button row stays at the bottom when the page grows
    // taller.
    button->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    page->addSubview(button.get());
    return button;
}

Ref<NSArray> buildAttachmentsTab(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGRect pageFrame = ActionEditorNibGeometry::tabPageFrame();
    Ref<UIView> page = make<UIView>(pageFrame);
    // For a page 600 high the buttons start at 546 and the table, 516 high from 20, ends at 536,
    // leaving a gap of 10.
    const CGFloat buttonsY = pageFrame.size.height - Margin / 2 - ButtonHeight;
    Ref<AttachmentsTableView> table = make<AttachmentsTableView>(
        CGRectMake(Margin, Margin, pageFrame.size.width - 2 * Margin, buttonsY - Margin - Margin / 2));
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    page->addSubview(table.get());
    makeButton(page.get(), CGRectMake(Margin, buttonsY, ButtonWidth, ButtonHeight), owner, "editAttachments:", NS("Edit"));
    const CGFloat right = pageFrame.size.width - Margin;
    Ref<UIButton> record = makeButton(page.get(), CGRectMake(right - ButtonHeight, buttonsY, ButtonHeight, ButtonHeight),
                                      owner, "recordOrStop:", nullptr);
    // Placed from the right edge: on a page 500 wide it spans 382 to 426, and the record button
    // 436 to 480.
    Ref<UIButton> picture =
        makeButton(page.get(), CGRectMake(right - 2 * ButtonHeight - Margin / 2, buttonsY, ButtonHeight, ButtonHeight),
                   owner, "addPhoto:", nullptr);
    picture->setImage_forState(UIImage::imageNamed(NS("CameraButton.png")).get(), UIControlStateNormal);
    if (auto* tab = cast<ActionEditorAttachmentsTab>(owner)) {
        tab->setView(page.get());
        tab->setTableView(table.get());
        tab->setRecordButton(record.get());
        tab->setPictureButton(picture.get());
    }
    return NSArray::arrayWithObject(page.get());
}

}  // namespace

// The comma expression exists for its side effect: initialising the constant runs the
// registration.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool attachmentsTabNibRegistered =
    (UINibRegistry::registerBuilder(ActionEditorAttachmentsTabNibName, &buildAttachmentsTab), true);
VORN_LOAD_TIME_REGISTRATION_END
