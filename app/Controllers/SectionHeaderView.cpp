/*
 * Draws a node's header in an outline list and turns touches on it into commands for the list, the
 * editor or the app controller. Gesture recognizers and menu items reach the methods through
 * selector strings bound at load time. A change of node or selection mostly just requests a
 * layout; layoutSubviews then chooses the artwork, refreshes the status and disclosure images, and
 * places the title and count line, in that order, because the title's width depends on the status
 * icon. The represented object's type decides the artwork, the disclosure images, whether the
 * header can be selected and which menu commands it offers. The current list is looked up afresh
 * for each command, so the header holds no pointer to it.
 */
#include "app/Controllers/SectionHeaderView.h"

#include <algorithm>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Controllers/ContainerEditorOpening.h"
#include "app/Controllers/GutterView.h"
#include "app/Controllers/InboxOutlineNode.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/SectionHeaderBackgroundView.h"
#include "app/Controllers/SectionHeaderViewContextMenuProxy.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMObject+Names.h"
#include "model/TQMProjectInfo.h"
#include "platform/Foundation/ClockSleep.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSSet.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "platform/UIKit/UITouch.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

// The strings registered below must stay identical to those given to the gesture recognizers, the
// menu items and setAnimationDidStopSelector. The && chain stops at the first registration that
// yields false, which would leave the later ones undone.
VORN_DEFINE_CLASS(SectionHeaderView, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool sectionHeaderOperationsRegistered =
    registerMethod<&SectionHeaderView::singleTap>(SectionHeaderView::classObject(), "singleTap:") &&
    registerMethod<&SectionHeaderView::handleLongPressGesture>(SectionHeaderView::classObject(), "handleLongPressGesture:") &&
    registerMethod<&SectionHeaderView::presentEditor>(SectionHeaderView::classObject(), "presentEditor:") &&
    registerMethod<&SectionHeaderView::focus>(SectionHeaderView::classObject(), "focus:") &&
    registerMethod<&SectionHeaderView::pasteItem>(SectionHeaderView::classObject(), "pasteItem:") &&
    registerMethod<&SectionHeaderView::reviewProject>(SectionHeaderView::classObject(), "reviewProject:") &&
    registerMethod<&SectionHeaderView::addFolder>(SectionHeaderView::classObject(), "addFolder:") &&
    registerMethod<&SectionHeaderView::addProject>(SectionHeaderView::classObject(), "addProject:") &&
    registerMethod<&SectionHeaderView::addContext>(SectionHeaderView::classObject(), "addContext:") &&
    registerMethod<&SectionHeaderView::addAction>(SectionHeaderView::classObject(), "addAction:") &&
    registerMethod<&SectionHeaderView::expandAll>(SectionHeaderView::classObject(), "expandAll:") &&
    registerMethod<&SectionHeaderView::collapseAll>(SectionHeaderView::classObject(), "collapseAll:") &&
    registerMethod<&SectionHeaderView::expansionAnimationDidStop>(SectionHeaderView::classObject(),
                                                                  "animationDidStop:finished:context:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat TitleFontSize = 18;
constexpr CGFloat CountFontSize = 13;
constexpr CGFloat StateViewSize = 52;
// A starting position for the status view; layoutSubviews moves it to the right-hand side and
// keeps just the size.
constexpr CGPoint StateViewOrigin = {32, 3};
constexpr CGFloat TitleTop = 12;
// Used when there is no count line below the title: the title then sits 6 points lower than
// TitleTop.
constexpr CGFloat CenteredTitleTop = 18;
constexpr CGFloat TitleInset = 24;
// Width kept free to the right of the title when no status icon is shown; with an icon, the icon's
// position sets the limit instead.
constexpr CGFloat TitleRightReserve = 87;
constexpr CGFloat MenuVerticalInset = 20;
constexpr NSTimeInterval SimulatedTapDuration = 0.1;
constexpr NSTimeInterval DelayedDeselectDelay = 0.2;
constexpr NSTimeInterval ExpansionDuration = 0.3;

// An entry is null when its image could not be loaded, so code that needs a size goes through
// sizeOf.
struct HeaderImages {
    Ref<UIImage> folderBackgroundStrip, folderEdge;
    Ref<UIImage> folderImage, folderImageSelected, sectionImage, sectionImageSelected;
    Ref<UIImage> projectCap, projectCapSelected, partialHeader, partialHeaderSelected;
    Ref<UIImage> triangleUp, triangleDown, folderClosed, folderOpen;
    Ref<UIImage> danglingFlag, completed, onHold, dropped;
};

// Loaded once, on first use.
const HeaderImages& images() {
    static const HeaderImages loaded = [] {
        // Left and top are the parts that keep their size; a top of 0 leaves no fixed band at the
        // top. A missing image stays null instead of being stretched.
        auto stretchable = [](NSString* name, NSInteger left, NSInteger top) -> Ref<UIImage> {
            Ref<UIImage> image = UIImage::imageNamed(name);
            return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(left, top) : nullptr;
        };
        HeaderImages i;
        i.folderBackgroundStrip = stretchable(NS("FolderBackgroundStrip.png"), 380, 1);
        i.folderEdge = stretchable(NS("FolderEdge.png"), 0, 1);
        i.folderImage = stretchable(NS("FolderImage.png"), 60, 0);
        i.folderImageSelected = stretchable(NS("FolderImageSelected.png"), 60, 0);
        i.sectionImage = stretchable(NS("SectionImage.png"), 60, 0);
        i.sectionImageSelected = stretchable(NS("SectionImageSelected.png"), 60, 0);
        // The left cap of 24 is the same number that capOverhang subtracts, so the two must change
        // together.
        i.projectCap = stretchable(NS("ProjectCap.png"), 24, 0);
        i.projectCapSelected = stretchable(NS("ProjectCapSelected.png"), 24, 0);
        i.partialHeader = stretchable(NS("ProjectPartialHeader.png"), 1, 0);
        i.partialHeaderSelected = stretchable(NS("ProjectPartialHeaderSelected.png"), 1, 0);
        i.triangleUp = UIImage::imageNamed(NS("DisclosureTriangleUp.png"));
        i.triangleDown = UIImage::imageNamed(NS("DisclosureTriangleDown.png"));
        i.folderClosed = UIImage::imageNamed(NS("FolderClosed.png"));
        i.folderOpen = UIImage::imageNamed(NS("FolderOpen.png"));
        i.danglingFlag = UIImage::imageNamed(NS("DanglingFlag.png"));
        i.completed = UIImage::imageNamed(NS("Completed.png"));
        i.onHold = UIImage::imageNamed(NS("OnHold.png"));
        i.dropped = UIImage::imageNamed(NS("Dropped.png"));
        return i;
    }();
    return loaded;
}

// Lets layout arithmetic run on a missing image, which counts as 0 by 0.
CGSize sizeOf(UIImage* image) { return image ? image->size() : CGSizeZero; }

// The cap image's width beyond its stretchable left part.
CGFloat capOverhang() { return sizeOf(images().projectCap).width - 24; }

// One shared Selector serves both scheduling and cancelling, so a cancel names exactly what was
// scheduled. The cast makes the call do nothing on a target of another class.
const Selector& delayedDeselectSelector() {
    static const Selector selector("delayedDeselect", [](NSObject* target, NSObject*) {
        if (auto* view = cast<SectionHeaderView>(target))
            view->delayedDeselect();
    });
    return selector;
}

// Sets the shadow's offset but not its colour; colourLabels supplies the colours during layout
// because they depend on the selection.
Ref<UILabel> clearLabel(NSString* fontName, CGFloat size) {
    Ref<UILabel> label = make<UILabel>(CGRectZero);
    label->setFont(UIFont::fontWithName_size(fontName, size));
    label->setBackgroundColor(UIColor::clearColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    return label;
}

// A label without text measures as zero, so sizeToText shrinks it to an empty frame at the given
// point.
CGSize textSize(UILabel* label) {
    return label->text() ? sizeWithFont(label->text(), label->font()) : CGSizeZero;
}

void sizeToText(UILabel* label, CGFloat x, CGFloat y) {
    const CGSize size = textSize(label);
    label->setFrame(CGRectMake(x, y, size.width, size.height));
}

NSString* bulletSeparator() {
    // U+2022 is the bullet, with a space on either side. The separator leads each badge's text, so
    // a badge that is left out takes its bullet with it. The static is a bare pointer and relies
    // on immortal() to keep the string alive.
    static NSString* const separator = immortal(NSString::stringWithFormat(NS(" %C "), unichar(0x2022)));
    return separator;
}

OutlineController* currentList() { return OutlineController::currentOutline(); }

// Without a current list the answer is false, so touches are then handled as in normal,
// non-editing use.
bool listIsEditing() {
    OutlineController* list = currentList();
    return list && list->isEditing();
}

// A list that does not implement the command ignores it silently, so a menu action can end here
// without effect.
void sendToCurrentList(SEL command, NSObject* argument) {
    OutlineController* list = currentList();
    if (respondsToSelector(list, command))
        sendMessage<void>(list, command, argument);
}

}  // namespace

SectionHeaderView::SectionHeaderView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    // Subviews are added from back to front: background, artwork, cap, status icon, title,
    // disclosure. Changing the order would let the artwork cover the icon or the title.
    _background = make<UIImageView>(bounds());
    _background->setBackgroundColor(UIColor::clearColor());
    addSubview(_background);
    _headerView = make<SectionHeaderBackgroundView>(bounds());
    addSubview(_headerView);
    _headerCapView = make<UIImageView>(CGRectZero);
    _headerCapView->setHidden(true);
    addSubview(_headerCapView);
    _stateView = make<UIImageView>(CGRectMake(StateViewOrigin.x, StateViewOrigin.y, StateViewSize, StateViewSize));
    _stateView->setContentMode(UIViewContentModeCenter);
    _stateView->setBackgroundColor(UIColor::clearColor());
    addSubview(_stateView);
    _titleLabel = clearLabel(NS("HelveticaNeue-Bold"), TitleFontSize);
    _titleLabel->setLineBreakMode(NSLineBreakByTruncatingTail);
    addSubview(_titleLabel);
    // The three count labels are created but not added as subviews; showSubview adds them once
    // layout has something to show in them.
    _countLabel = clearLabel(NS("HelveticaNeue"), CountFontSize);
    _dueSoonCountLabel = clearLabel(NS("HelveticaNeue"), CountFontSize);
    _overdueCountLabel = clearLabel(NS("HelveticaNeue"), CountFontSize);
    _disclosureView = make<UIImageView>(CGRectZero);
    _disclosureView->setContentMode(UIViewContentModeCenter);
    // Stays hidden until the first layout pass that gets past the model check, since before that
    // it has no proper frame.
    _disclosureView->setHidden(true);
    addSubview(_disclosureView);
    // Also left out of the view tree: layoutSubviews inserts it for a flagged project and removes
    // it otherwise.
    _flagGutter = make<GutterView>(images().danglingFlag.get());
    addGestureRecognizer(make<UILongPressGestureRecognizer>(this, "handleLongPressGesture:").get());
    addGestureRecognizer(make<UITapGestureRecognizer>(this, "singleTap:").get());
}

SectionHeaderView::~SectionHeaderView() {
    // Cancels without consulting _deselectPending, so withdrawal at destruction does not depend on
    // that flag being right.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, delayedDeselectSelector(),
                                                                                         nullptr);
}

void SectionHeaderView::setOutlineNode(OutlineNode* node) {
    // Setting the same node again does nothing, even if its contents have changed; redisplay is
    // the call for that case.
    if (_outlineNode.get() == node)
        return;
    _outlineNode = node;
    const bool folder = node && cast<TQMFolder>(node->representedObject());
    // Folders show a closed or open folder and swap the two at once, while other nodes show a
    // triangle that turns. These images must be chosen before updateForCurrentNodeState, which
    // puts one of them on screen.
    _disclosureUp = folder ? images().folderClosed : images().triangleUp;
    _disclosureDown = folder ? images().folderOpen : images().triangleDown;
    _animateExpansion = !folder;
    updateForCurrentNodeState();
    setNeedsLayout();
}

void SectionHeaderView::redisplay() {
    // Refreshes the images at once and leaves title, counts and artwork to the next layout pass.
    updateForCurrentNodeState();
    setNeedsLayout();
}

NSObject* SectionHeaderView::representedModelObject() const {
    // Null both without a node and when the node stands for something that is not a TQMObject, so
    // callers need a single test.
    return _outlineNode ? cast<TQMObject>(_outlineNode->representedObject()) : nullptr;
}

// Selection.

bool SectionHeaderView::isSelectableObjectType(NSObject* object) {
    // This one test also decides whether the editor may open, since canShowEditor and
    // isEditableObjectType both come down to it.
    return cast<TQMProjectInfo>(object) || cast<TQMFolder>(object) || cast<TQMContext>(object);
}

bool SectionHeaderView::isSelectable() { return _outlineNode && isSelectableObjectType(_outlineNode->representedObject()); }

void SectionHeaderView::setSelected(bool selected) {
    if (!isSelectable())
        return;
    // The cancel comes before the equality test on purpose. If the header is already selected with
    // a deselect pending, a new setSelected(true) changes nothing but must still withdraw the
    // timer, or the header would lose its highlight in the middle of the new touch.
    cancelScheduledDelayedDeselect();
    if (_selected == selected)
        return;
    _selected = selected;
    // Artwork and label colours are picked from _selected during layout, so requesting a layout is
    // all that is needed here.
    setNeedsLayout();
}

void SectionHeaderView::simulateTap() {
    cancelScheduledDelayedDeselect();
    setSelected(true);
    // The selected look has to be laid out and flushed before the thread sleeps. Without these two
    // steps the header would be deselected again before the highlight had reached the screen.
    layoutIfNeeded();
    CATransaction::flush();
    Clock::sleep(SimulatedTapDuration);
    setSelected(false);
}

void SectionHeaderView::scheduleDelayedDeselect() {
    // Dropping the earlier request keeps at most one pending, so a repeated call restarts the 0.2
    // second wait.
    cancelScheduledDelayedDeselect();
    _deselectPending = true;
    performSelector_withObject_afterDelay(this, delayedDeselectSelector(), nullptr, DelayedDeselectDelay);
}

void SectionHeaderView::cancelScheduledDelayedDeselect() {
    if (!_deselectPending)
        return;
    // Cleared together with the request, so that further calls return early until something is
    // scheduled again.
    _deselectPending = false;
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, delayedDeselectSelector(),
                                                                                         nullptr);
}

void SectionHeaderView::presentEditor(NSObject*) {
    auto* object = cast<TQMObject>(_outlineNode ? _outlineNode->representedObject() : nullptr);
    // A node can outlive its model object, so a deleted or invalidated object is turned away
    // before the flash and the editor.
    if (!object || object->hasBeenDeletedOrInvalidated())
        return;
    // Blocks for the length of the flash, so the editor is asked for after the highlight has been
    // shown and cleared.
    simulateTap();
    ContainerEditorOpening::presentEditorForObject(object, false);
}

bool SectionHeaderView::isFlagged() {
    auto* project = cast<TQMProjectInfo>(_outlineNode ? _outlineNode->representedObject() : nullptr);
    // Read by key and checked by cast: a missing value or one that is not a number counts as not
    // flagged.
    auto* flagged = project ? cast<NSNumber>(project->valueForKey(NS("flagged")).get()) : nullptr;
    return flagged && flagged->boolValue();
}

UIImage* SectionHeaderView::headerImageForProxyState() {
    // Without a node the section artwork is used. The layout bypasses this method for a nested
    // node with expanded children, which gets the partial header and cap.
    const bool folder = _outlineNode && cast<TQMFolder>(_outlineNode->representedObject());
    if (folder)
        return _selected ? images().folderImageSelected : images().folderImage;
    return _selected ? images().sectionImageSelected : images().sectionImage;
}

// The view's alpha doubles as the enabled state: updateForCurrentNodeState sets 1 for a node with
// contents and 0.5 for an empty one. Fading this view for any other reason would also stop taps on
// it.
bool SectionHeaderView::isDisclosureEnabled() const { return _disclosureView->alpha() >= 1; }

// The node's state.

void SectionHeaderView::updateForCurrentNodeState() {
    if (!_outlineNode)
        return;
    NSArray* children = _outlineNode->childOutlineNodes();
    NSArray* tasks = _outlineNode->tasks();
    // Either child nodes or tasks are enough to enable the control; a null array counts as empty.
    if ((children && children->count() > 0) || (tasks && tasks->count() > 0)) {
        _disclosureView->setAlpha(1);
        _disclosureView->setImage(_outlineNode->expanded() ? _disclosureDown : _disclosureUp);
    } else {
        _disclosureView->setAlpha(0.5);
        // An empty node shows the dimmed down image whatever its expanded flag says.
        _disclosureView->setImage(_disclosureDown);
    }
    NSObject* object = representedModelObject();
    if (!object)
        return;
    auto* status = cast<NSString>(_outlineNode->valueForKey(NS("status")).get());
    UIImage* icon = nullptr;
    if (status && status->isEqualToString(NS("dropped")))
        icon = images().dropped;
    else if (status && status->isEqualToString(NS("inactive")))
        icon = images().onHold;
    else if (status && status->isEqualToString(NS("done")))
        icon = images().completed;
    // A status icon takes precedence over the singleton image below and is drawn at full strength;
    // returning here keeps the later code from replacing it.
    if (icon) {
        _stateView->setAlpha(1);
        _stateView->setImage(icon);
        return;
    }
    _stateView->setAlpha(0.5);
    auto* project = cast<TQMProjectInfo>(object);
    auto* singletons = project ? cast<NSNumber>(project->containsSingletonActions().get()) : nullptr;
    // Passing null matters as much as passing an image: it clears the icon of an earlier state,
    // and the title layout tests for an image to decide how far the title may run.
    _stateView->setImage(singletons && singletons->boolValue() ? UIImage::imageNamed(NS("Project-singleton.png")).get()
                                                               : nullptr);
}

void SectionHeaderView::outlineExpansionStateChange(bool) {
    // Folders have no turning image, so the new one is simply put in place. The method's bool
    // argument is not used.
    if (!_animateExpansion || !_outlineNode) {
        updateForCurrentNodeState();
        return;
    }
    // The node must already be in its new state when this is called, because the final image and
    // the direction of the turn are taken from it.
    const bool expanded = _outlineNode->expanded();
    YJIWithoutAnimating([&] {
        _disclosureView->setImage(expanded ? _disclosureDown : _disclosureUp);
        // The final image is set first and turned back so that it resembles the old one; the
        // animation then returns it to upright. ExpansionTurn is about 178.2 degrees, just short
        // of a half turn, so the sign settles the direction: expanding starts at -178.2 and
        // collapsing at +178.2, each running to 0.
        CGAffineTransform turn = CGAffineTransformMakeRotation(expanded ? -ExpansionTurn : ExpansionTurn);
        turn.tx = -1;
        _disclosureView->setTransform(turn);
    });
    UIView::beginAnimations_context(NS("expansion"), nullptr);
    UIView::setAnimationDuration(ExpansionDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    // The transform has to change after the duration and delegate are set and before the commit,
    // or it would not be part of this animation.
    _disclosureView->setTransform(CGAffineTransformIdentity);
    UIView::commitAnimations();
}

void SectionHeaderView::expansionAnimationDidStop(NSString* animationID, NSNumber*, const void*) {
    // The identifier must match the one given to beginAnimations; the end of any other animation
    // is ignored.
    if (!animationID || !animationID->isEqualToString(NS("expansion")))
        return;
    YJIWithoutAnimating([&] {
        _disclosureView->setTransform(CGAffineTransformIdentity);
        // The start of the animation set the image but not the alpha, so this brings the control
        // in line with a node that gained or lost contents meanwhile.
        updateForCurrentNodeState();
    });
}

// Layout.

void SectionHeaderView::layoutSubviews() {
    // Its node, title and counts come from the model: while a worker owns the database the header
    // keeps what it shows and lays out on a later pass.
    if (!AppController::listsMayReadModel()) {
        setNeedsLayout();
        return;
    }
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // No node means depth 0, which is why the depth >= 1 test below also guards the use of
    // _outlineNode.
    const NSUInteger depth = _outlineNode ? _outlineNode->depth() : 0;
    // Depth 0 starts at 20, depth 1 at 52 and depth 2 at 84. The width below gives up the same
    // amount, so the right edge stays 20 points inside the bounds at any depth.
    const CGFloat left = DepthIndent * CGFloat(depth) + LeftInset;
    _background->setFrame(b);
    CGFloat artworkX = left;
    CGFloat width = b.size.width - LeftInset - left;
    const bool folder = _outlineNode && cast<TQMFolder>(_outlineNode->representedObject());
    if (depth >= 1 && !folder && _outlineNode->expandedChildCount() != 0) {
        _headerView->setImage(_selected ? images().partialHeaderSelected : images().partialHeader);
        _headerCapView->setImage(_selected ? images().projectCapSelected : images().projectCap);
        // This equals the cap image's width less 24 and 8, that is less one DepthIndent of 32. At
        // depth 1 the cap therefore spans exactly its own width, from LeftInset to artworkX, and
        // it stretches by 32 for each further level. A cap 60 points wide gives c = 28, artworkX =
        // 80 and a cap frame from 20 to 80, where the partial header begins.
        const CGFloat c = capOverhang() - 8;
        artworkX = left + c;
        width -= c;
        _headerCapView->setFrame(CGRectMake(LeftInset, b.origin.y,
                                            std::max(artworkX - LeftInset, sizeOf(images().projectCap).width),
                                            b.size.height));
        _headerCapView->setHidden(false);
    } else {
        _headerView->setImage(headerImageForProxyState());
        _headerCapView->setHidden(true);
    }
    // The background's subviews are the edges added by the previous pass. They are cleared first,
    // or they would pile up with each layout and remain after a move to a shallower depth.
    Ref<NSArray> edges = _background->subviews();
    for (const id& edge : edges->objects())
        cast<UIView>(edge.get())->removeFromSuperview();
    _background->setImage(depth >= 1 ? images().folderBackgroundStrip.get() : nullptr);
    // Draws an edge for each enclosing level but not the node's own: depth 3 gives edges at x = 52
    // and 84, while depth 1 gives none.
    for (NSUInteger level = 1; depth >= 1 && level < depth; ++level) {
        Ref<UIImageView> edge = make<UIImageView>(images().folderEdge.get());
        edge->setFrame(CGRectMake(DepthIndent * CGFloat(level) + LeftInset, 0, sizeOf(images().folderEdge).width,
                                  b.size.height));
        _background->addSubview(edge);
    }
    _headerView->setFrame(CGRectMake(artworkX, b.origin.y, width, b.size.height));
    const CGRect artwork = _headerView->frame();
    CGRect state = _stateView->frame();
    // Leaves 80 points for the disclosure and a gap of 12. With bounds 768 wide the artwork ends
    // at 748, so the icon starts at 748 - 52 - 12 - 80 = 604, at the same x for any depth.
    state.origin.x = CGRectGetMaxX(artwork) - state.size.width - 12 - 80;
    state.origin.y = (artwork.size.height - state.size.height) / 2 + 3;
    _stateView->setFrame(state);
    // Must run before the title is laid out, since that step reads the status view's image and the
    // frame just set.
    updateForCurrentNodeState();
    layoutForCurrentNodeStateWithLeftBuffer(left);
    // Covers the same columns as _disclosureRect but starts 6 points lower. showDisclosureMenu
    // repeats these numbers for its target, so the three places have to stay in step.
    _disclosureView->setFrame(CGRectMake(b.size.width - 108, 6, DisclosureWidth, b.size.height - 6));
    _disclosureView->setHidden(false);
    if (isFlagged() && images().danglingFlag) {
        const CGSize flag = sizeOf(images().danglingFlag);
        _flagGutter->setFrame(CGRectMake(CGRectGetMaxX(frame()) - flag.width,
                                         b.origin.y + b.size.height / 2 - flag.height / 2 + 4, flag.width, flag.height));
        // Index 0 puts the flag behind the background and the artwork.
        insertSubview_atIndex(_flagGutter, 0);
    } else {
        _flagGutter->removeFromSuperview();
    }
}

Ref<NSString> SectionHeaderView::titleText(bool* nameWasEmpty) {
    *nameWasEmpty = false;
    // The caller must have checked that there is a node. Nodes without a model object use their
    // own title, and for them nameWasEmpty stays false.
    NSObject* object = _outlineNode->representedObject();
    if (cast<TQMObject>(object))
        return TQMNameOrEmptyNameString(object, nameWasEmpty);
    return cast<NSString>(_outlineNode->title().get());
}

void SectionHeaderView::layoutForCurrentNodeStateWithLeftBuffer(CGFloat left) {
    if (!_outlineNode)
        return;
    const CGRect b = bounds();
    const CGFloat titleX = left + TitleInset;
    const CGFloat areaWidth = b.size.width - left - 59;
    bool nameWasEmpty = false;
    _titleLabel->setText(titleText(&nameWasEmpty));
    // With bounds 768 wide and left = 20, the title starts at 44 and is 768 - 20 - 59 - 87 = 602
    // wide. With a status icon at x = 604 it is 604 - 44 - 4 = 556 wide and ends 4 points before
    // the icon.
    CGFloat titleWidth = areaWidth - TitleRightReserve;
    if (_stateView->image())
        titleWidth = _stateView->frame().origin.x - titleX - 4;
    _titleLabel->setFrame(CGRectMake(titleX, TitleTop, titleWidth, _titleLabel->font()->lineHeight()));
    // Reset before the early returns, so the counts of an earlier node or state do not linger.
    _lastCounts = SectionHeaderCounts();

    auto* model = cast<TQMObject>(_outlineNode->representedObject());
    const bool inbox = InboxOutlineNode::isInboxOutlineNode(_outlineNode);
    // A node that is neither the inbox nor a model object has no count line, so its title is shown
    // alone and moved down.
    if (!inbox && !model) {
        showCountLabels(false);
        CGRect frame = _titleLabel->frame();
        frame.origin.y = CenteredTitleTop;
        _titleLabel->setFrame(frame);
        colourLabels(nameWasEmpty, _lastCounts);
        return;
    }
    // Counting would read from an object that is no longer valid, so the labels are taken away and
    // the method stops.
    if (model && model->hasBeenDeletedOrInvalidated()) {
        showCountLabels(false);
        return;
    }
    OutlineController* list = currentList();
    // The current list's style wins, then that of the node's own controller; 3 is the fallback
    // when neither exists.
    const NSInteger style = list ? list->viewStyle() : _outlineNode->outlineController()
                                                           ? _outlineNode->outlineController()->viewStyle()
                                                           : 3;
    _lastCounts = SectionHeaderCounting::countsForNode(_outlineNode, style);
    _countLabel->setText(SectionHeaderCounting::countText(_lastCounts));
    // The badges are placed from this label's frame, so it has to be sized before placeBadges
    // runs.
    sizeToText(_countLabel, titleX, CGRectGetMaxY(_titleLabel->frame()));
    showSubview(_countLabel, true);
    placeBadges(_lastCounts);
    colourLabels(nameWasEmpty, _lastCounts);
}

void SectionHeaderView::placeBadges(const SectionHeaderCounts& counts) {
    const CGRect count = _countLabel->frame();
    if (counts.dueSoon > 0) {
        _dueSoonCountLabel->setText(NSString::stringWithFormat(AppLocalizedString(NS("%@%d due soon")).get(),
                                                               bulletSeparator(), int(counts.dueSoon)));
        sizeToText(_dueSoonCountLabel, CGRectGetMaxX(count), count.origin.y);
        showSubview(_dueSoonCountLabel, true);
    } else {
        showSubview(_dueSoonCountLabel, false);
        // The empty frame is needed as well as the removal, because the overdue badge adds this
        // label's width to its position.
        _dueSoonCountLabel->setFrame(CGRectZero);
    }
    if (counts.overdue > 0) {
        _overdueCountLabel->setText(NSString::stringWithFormat(AppLocalizedString(NS("%@%d overdue")).get(),
                                                               bulletSeparator(), int(counts.overdue)));
        // If the count ends at x = 120 and the due-soon badge is 90 wide, this badge starts at
        // 210; with no due-soon badge the width is 0 and it starts at 120.
        sizeToText(_overdueCountLabel, CGRectGetMaxX(count) + _dueSoonCountLabel->frame().size.width, count.origin.y);
        showSubview(_overdueCountLabel, true);
    } else {
        showSubview(_overdueCountLabel, false);
        _overdueCountLabel->setFrame(CGRectZero);
    }
}

// Taking a label out and putting it back on every layout would lay the header out again on the
// next frame, and so on every frame: a label is added or removed only when that changes.
void SectionHeaderView::showSubview(UIView* view, bool shown) {
    if (shown && view->superview() != this)
        addSubview(view);
    else if (!shown && view->superview() == this)
        view->removeFromSuperview();
}

void SectionHeaderView::showCountLabels(bool shown) {
    for (UILabel* label : {_countLabel.get(), _dueSoonCountLabel.get(), _overdueCountLabel.get()})
        showSubview(label, shown);
}

void SectionHeaderView::colourLabels(bool nameWasEmpty, const SectionHeaderCounts& counts) {
    for (UILabel* label : {_titleLabel.get(), _countLabel.get(), _dueSoonCountLabel.get(), _overdueCountLabel.get()}) {
        // While selected, the labels use the white highlighted colour, so the text colours set
        // further down show just in the unselected state.
        label->setHighlighted(_selected);
        label->setHighlightedTextColor(UIColor::whiteColor());
        label->setShadowColor(label == _titleLabel.get() ? (_selected ? UIColor::darkGrayColor() : UIColor::whiteColor())
                                                         : (_selected ? UIColor::clearColor() : UIColor::whiteColor()));
    }
    _countLabel->setTextColor(UIColor::colorWithWhite_alpha(0, 0.65));
    _dueSoonCountLabel->setTextColor(UIColor_VornExtensions::urgentBadgeColor());
    _overdueCountLabel->setTextColor(UIColor_VornExtensions::overdueBadgeColor());
    Ref<UIColor> title = UIColor::colorWithWhite_alpha(0.2, 1);
    // The first match wins: an empty name is grey even on an overdue project, and overdue takes
    // precedence over due soon.
    if (nameWasEmpty)
        title = UIColor::grayColor();
    else if (counts.projectOverdue)
        title = UIColor_VornExtensions::overdueBadgeColor();
    else if (counts.projectDueSoon)
        title = UIColor_VornExtensions::urgentBadgeColor();
    _titleLabel->setTextColor(title);
}

void SectionHeaderView::setFrame(CGRect frame) {
    // A header growing from or shrinking to zero height takes its new frame at once, even inside a
    // caller's animation, so its contents are not seen stretching. Changes between two real
    // heights still animate.
    if (frame.size.height == 0 || this->frame().size.height == 0)
        YJIWithoutAnimating([&] { UIView::setFrame(frame); });
    else
        UIView::setFrame(frame);
}

// Touches.

CGRect SectionHeaderView::_disclosureRect() const {
    // With bounds 768 wide, the inset area runs from 28 to 740 and the disclosure area from 660 to
    // 740, over the full height. Taps, touches and long presses share this rectangle, so they
    // agree on what counts as the disclosure.
    const CGRect inset = CGRectInset(bounds(), SideMargin, 0);
    return CGRectMake(CGRectGetMaxX(inset) - DisclosureWidth, inset.origin.y, DisclosureWidth, inset.size.height);
}

bool SectionHeaderView::pointInside_withEvent(CGPoint point, UIEvent*) {
    return CGRectContainsPoint(CGRectInset(bounds(), SideMargin, 0), point);
}

bool SectionHeaderView::touchIsOnDisclosure(NSSet* touches) {
    auto* touch = touches ? cast<UITouch>(touches->anyObject()) : nullptr;
    return touch && CGRectContainsPoint(_disclosureRect(), touch->locationInView(this));
}

void SectionHeaderView::singleTap(UIGestureRecognizer* recognizer) {
    if (CGRectContainsPoint(_disclosureRect(), recognizer->locationInView(this))) {
        // A tap on a disabled disclosure ends here; it does not fall through and open the editor.
        if (!isDisclosureEnabled())
            return;
        _headerView->simulateTapOnDisclosureIndicator();
        if (OutlineController* list = currentList())
            list->disclosureTouchedInSectionHeaderView(this);
        return;
    }
    // The editor stays closed while the list is being edited or another item editor is open, and
    // for nodes that cannot be selected.
    if (!listIsEditing() && !ItemEditor::currentItemEditor() && canShowEditor())
        presentEditor(this);
}

void SectionHeaderView::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    // Gives visual feedback only; the tap and long-press handlers do the actual work.
    if (touchIsOnDisclosure(touches)) {
        if (isDisclosureEnabled())
            _headerView->setDisclosureIndicatorPressed(true);
    } else if (!listIsEditing()) {
        setSelected(true);
    }
}

void SectionHeaderView::touchesEnded_withEvent(NSSet*, UIEvent*) {
    setSelected(false);
    _headerView->setDisclosureIndicatorPressed(false);
}

void SectionHeaderView::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    // UIKit by default cancels a view's touches once a gesture recognizer claims them, so a tap
    // can end here instead of in touchesEnded. Both must clear the highlight and the pressed look.
    setSelected(false);
    _headerView->setDisclosureIndicatorPressed(false);
}

void SectionHeaderView::handleLongPressGesture(UIGestureRecognizer* recognizer) {
    const bool onDisclosure = CGRectContainsPoint(_disclosureRect(), recognizer->locationInView(this));
    switch (recognizer->state()) {
    case UIGestureRecognizerStateBegan:
        if (onDisclosure && isDisclosureEnabled()) {
            // Removes any row highlight, so that only the disclosure looks pressed while its menu
            // is up.
            setSelected(false);
            _headerView->setDisclosureIndicatorPressed(true);
            // On a disabled disclosure neither branch applies, so no menu appears.
            showDisclosureMenu(this);
        } else if (!onDisclosure && !listIsEditing()) {
            showMenu(this);
        }
        return;
    case UIGestureRecognizerStateChanged:
        if (isDisclosureEnabled())
            _headerView->setDisclosureIndicatorPressed(onDisclosure);
        return;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateFailed:
        if (isDisclosureEnabled())
            _headerView->setDisclosureIndicatorPressed(false);
        return;
    default:
        return;
    }
}

void SectionHeaderView::willMoveToWindow(UIWindow* window) {
    UIView::willMoveToWindow(window);
    // Tests the member directly, since calling contextMenuProxy() would create a proxy just to
    // dismiss it. Giving up first responder keeps the menu from staying tied to a header that is
    // changing windows.
    if (_contextMenuProxy && _contextMenuProxy->isFirstResponder())
        _contextMenuProxy->resignFirstResponder();
}

// Menus.

SectionHeaderViewContextMenuProxy* SectionHeaderView::contextMenuProxy() {
    // Created on first use and kept for the header's lifetime, so both menus share one proxy.
    if (!_contextMenuProxy)
        _contextMenuProxy = make<SectionHeaderViewContextMenuProxy>(this);
    return _contextMenuProxy;
}

void SectionHeaderView::showMenu(NSObject*) {
    // The edit menu finds its commands through the first responder, so if the proxy cannot take
    // that role no menu is shown.
    if (!contextMenuProxy()->becomeFirstResponder())
        return;
    UIMenuController* menu = UIMenuController::sharedMenuController();
    Ref<NSMutableArray> items = NSMutableArray::array();
    const std::pair<NSString*, const char*> entries[] = {
        {NS("Focus"), "focus:"},           {NS("Paste"), "pasteItem:"},        {NS("Review"), "reviewProject:"},
        {NS("New Folder"), "addFolder:"},  {NS("New Project"), "addProject:"}, {NS("New Context"), "addContext:"},
        {NS("New Action"), "addAction:"},
    };
    // The full set is added whatever the node is, and canPerformAction_withSender narrows it. A
    // new entry therefore needs a registered method and a rule there as well.
    for (const auto& [title, action] : entries)
        items->addObject(make<UIMenuItem>(AppLocalizedString(title).get(), action));
    menu->setMenuItems(items);
    menu->setTargetRect_inView(CGRectInset(bounds(), 0, MenuVerticalInset), this);
    menu->update();
    menu->setMenuVisible_animated(true, true);
}

void SectionHeaderView::showDisclosureMenu(NSObject*) {
    if (!contextMenuProxy()->becomeFirstResponder())
        return;
    UIMenuController* menu = UIMenuController::sharedMenuController();
    // The menu controller is shared, so this replaces the items left by showMenu, and showMenu
    // replaces these in turn.
    menu->setMenuItems(NSArray::arrayWithObjects({make<UIMenuItem>(AppLocalizedString(NS("Expand All")).get(), "expandAll:"),
                                                  make<UIMenuItem>(AppLocalizedString(NS("Collapse All")).get(), "collapseAll:")}));
    const CGRect b = bounds();
    menu->setTargetRect_inView(CGRectInset(CGRectMake(b.size.width - 108, 6, DisclosureWidth, b.size.height - 6), 0,
                                           MenuVerticalInset),
                               this);
    menu->update();
    menu->setMenuVisible_animated(true, true);
}

bool SectionHeaderView::canPerformAction_withSender(SEL action, NSObject* sender) {
    NSObject* object = _outlineNode ? _outlineNode->representedObject() : nullptr;
    const bool inbox = _outlineNode && InboxOutlineNode::isInboxOutlineNode(_outlineNode);
    OutlineController* list = currentList();
    // These two depend on the list's state alone, not on the node.
    if (action == "expandAll:")
        return list && list->canExpandAll();
    if (action == "collapseAll:")
        return list && list->canCollapseAll();
    // Together these rules give a folder New Folder and New Project, a project Paste, Review and
    // New Action, a context New Context and New Action, and the inbox Paste and New Action.
    if (action == "addFolder:" || action == "addProject:")
        return cast<TQMFolder>(object) != nullptr;
    if (action == "addContext:")
        return cast<TQMContext>(object) != nullptr;
    if (action == "addAction:")
        return cast<TQMProjectInfo>(object) || cast<TQMContext>(object) || inbox;
    if (action == "reviewProject:")
        return cast<TQMProjectInfo>(object) != nullptr;
    if (action == "pasteItem:")
        return cast<TQMProjectInfo>(object) || inbox;
    // Commands without a rule above, such as Focus, need an editable node as well as the base
    // class's consent.
    return canShowEditor() && UIView::canPerformAction_withSender(action, sender);
}

void SectionHeaderView::focus(NSObject*) {
    NSObject* application = AppController_Common::appController();
    NSObject* object = _outlineNode ? _outlineNode->representedObject() : nullptr;
    // The command goes to the app controller, not the list, and is dropped if there is no object
    // or the controller does not implement it.
    if (object && respondsToSelector(application, "focusOnContainer:"))
        sendMessage<void>(application, "focusOnContainer:", object);
}

void SectionHeaderView::pasteItem(NSObject*) {
    // The inbox has its own command, which takes no argument. The return applies even if the list
    // does not support it, so the project case below is not tried.
    if (_outlineNode && InboxOutlineNode::isInboxOutlineNode(_outlineNode)) {
        OutlineController* list = currentList();
        if (respondsToSelector(list, "pasteActionIntoInbox"))
            sendMessage<void>(list, "pasteActionIntoInbox");
        return;
    }
    if (auto* project = cast<TQMProjectInfo>(_outlineNode ? _outlineNode->representedObject() : nullptr))
        sendToCurrentList("pasteActionIntoProject:", project);
}

void SectionHeaderView::reviewProject(NSObject*) {
    auto* project = cast<TQMProjectInfo>(_outlineNode ? _outlineNode->representedObject() : nullptr);
    if (!project)
        return;
    // The date is set to now before the review screen is requested, so the screen finds it already
    // changed. It is also written when the app controller has no such screen to open.
    project->setValue_forKey(NSDate::date(), NS("nextReviewDate"));
    NSObject* application = AppController_Common::appController();
    if (respondsToSelector(application, "openReviewControllerWithProject:"))
        sendMessage<void>(application, "openReviewControllerWithProject:", static_cast<NSObject*>(project));
}

// These four pass the outline node itself, whereas pasteItem and focus pass the model object.
void SectionHeaderView::addFolder(NSObject*) { sendToCurrentList("newFolder:", _outlineNode); }
void SectionHeaderView::addProject(NSObject*) { sendToCurrentList("newProject:", _outlineNode); }
void SectionHeaderView::addContext(NSObject*) { sendToCurrentList("newContext:", _outlineNode); }
void SectionHeaderView::addAction(NSObject*) { sendToCurrentList("newAction:", _outlineNode); }

void SectionHeaderView::expandAll(NSObject*) {
    // Without a current list nothing happens. The header's own node goes along as the one whose
    // scroll position is to be saved.
    if (OutlineController* list = currentList())
        list->expandAllSavingScrollPositionOfNode(_outlineNode);
}

void SectionHeaderView::collapseAll(NSObject*) {
    if (OutlineController* list = currentList())
        list->collapseAllSavingScrollPositionOfNode(_outlineNode);
}
