// The interface "ActionEditorNoteTab": the note's card with its text view and the enter button in
// its lower right corner, and the full-screen view (not in the page) with its bar over the
// full-screen text area, connected to the owning tab.
#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "app/Classes/Editors/Action/ActionEditorNoteTab.h"
#include "app/Classes/Editors/Action/NoteBackgroundView.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

constexpr CGFloat Margin = 20;
constexpr CGFloat EnterButtonSide = 32;
// The card's edge shows around the text view; a tap there still reaches the text.
constexpr CGFloat CardInset = 4;
constexpr CGFloat FullScreenBarHeight = 44;
constexpr CGFloat NoteFontSize = 17;

// For views that grow and shrink with their parent while their margins stay fixed.
constexpr NSUInteger FlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

// Builds two separate view trees, the tab page and the full-screen view, and hands both to the
// tab. The page alone goes into the returned array.
Ref<NSArray> buildNoteTab(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGRect pageFrame = ActionEditorNibGeometry::tabPageFrame();
    Ref<UIView> page = make<UIView>(pageFrame);
    // The 516 by 286 page less 20 on each side leaves a card of 476 by 246 at (20, 20).
    Ref<NoteBackgroundView> container = make<NoteBackgroundView>(CGRectInset(pageFrame, Margin, Margin));
    container->setAutoresizingMask(FlexibleSize);
    page->addSubview(container.get());

    // Uses the card's bounds, not its frame, because the text view is its child: it lies at (4, 4)
    // and measures 468 by 238.
    Ref<NoteTextView> textView = make<NoteTextView>(CGRectInset(container->bounds(), CardInset, CardInset));
    textView->setAutoresizingMask(FlexibleSize);
    textView->setFont(UIFont::systemFontOfSize(NoteFontSize).get());
    container->addSubview(textView.get());

    Ref<UIButton> enter = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button belongs to the page, so it is placed from the card's frame in page coordinates: x
    // is 496 - 32 - 4 = 460 and y is 266 - 32 - 4 = 230. Being added after the card, it lies above
    // the text and takes the taps there.
    const CGRect card = container->frame();
    enter->setFrame(CGRectMake(CGRectGetMaxX(card) - EnterButtonSide - 4, CGRectGetMaxY(card) - EnterButtonSide - 4,
                               EnterButtonSide, EnterButtonSide));
    enter->setImage_forState(UIImage::imageNamed(NS("EnterFullScreen.png")).get(), UIControlStateNormal);
    // Flexible left and top margins keep the button in the lower right corner when the page is
    // resized.
    enter->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    enter->addTarget_action_forControlEvents(owner, "enterFullScreen:", UIControlEventTouchUpInside);
    page->addSubview(enter.get());

    // Sized to its container when shown.
    const CGRect fullFrame = CGRectMake(0, 0, 768, 1024);
    Ref<UIView> fullScreen = make<UIView>(fullFrame);
    fullScreen->setBackgroundColor(UIColor::whiteColor().get());
    fullScreen->setAutoresizingMask(FlexibleSize);
    Ref<UINavigationBar> bar = make<UINavigationBar>(CGRectMake(0, 0, fullFrame.size.width, FullScreenBarHeight));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    fullScreen->addSubview(bar.get());
    // Starts below the bar and takes the rest, 1024 - 44 = 980 points. When enterFullScreen
    // resizes the parent, the bar keeps its height and this area absorbs the difference.
    Ref<UIView> fullText = make<UIView>(
        CGRectMake(0, FullScreenBarHeight, fullFrame.size.width, fullFrame.size.height - FullScreenBarHeight));
    fullText->setAutoresizingMask(FlexibleSize);
    fullScreen->addSubview(fullText.get());

    if (auto* tab = cast<ActionEditorNoteTab>(owner)) {
        tab->setView(page.get());
        tab->setTextContainerView(container.get());
        tab->setTextView(textView.get());
        tab->setEnterFullScreenButton(enter.get());
        // The full-screen view has no superview yet, so the tab's reference is what keeps it alive
        // after this function returns.
        tab->setFullScreenView(fullScreen.get());
        tab->setFullScreenTextContainerView(fullText.get());
        tab->setFullScreenNavigationBar(bar.get());
    }
    return NSArray::arrayWithObject(page.get());
}

}  // namespace

// Makes the builder available by name at load time; the constant is there to give the registration
// call a place to run.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool noteTabNibRegistered =
    (UINibRegistry::registerBuilder(ActionEditorNoteTabNibName, &buildNoteTab), true);
VORN_LOAD_TIME_REGISTRATION_END
