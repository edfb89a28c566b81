/*
 * Presents one table row: a content view with labels and an image, in front of the backgrounds and
 * beside the controls for editing, deletion, reordering and accessories. The setters store a flag
 * and then bring the views in line with it: selection goes through updateSelectionLook, and
 * editing goes through transition, which refreshes the controls and the accessory and asks for
 * layout. layoutSubviews then gives the content view the width that contentRect leaves free and
 * places the labels inside it. The edge controls keep a plain pointer back to their cell and only
 * report touches to its table, which decides what follows.
 */
#include "platform/UIKit/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGPath.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UITableViewCell, UIView)

namespace {

using namespace vorn_uikit;

// Kept at both ends of the content, between the image and the text, at both sides of the delete
// title and at the right of a custom accessory view.
constexpr CGFloat Padding = 10;
constexpr NeutralColor DeleteRed{0.80, 0.16, 0.14, 1};
constexpr NeutralColor Separator{0.88, 0.88, 0.89, 1};
constexpr NeutralColor Grip{0.62, 0.64, 0.68, 1};

Ref<UIColor> colorOf(NeutralColor color) {
    return UIColor::colorWithRed_green_blue_alpha(color.red, color.green, color.blue, color.alpha);
}

// The round badge at the left while the table edits: deletion shows the confirmation, insertion
// inserts.
class EditingControl : public UIControl {
public:
    // The pointer is not a Ref: the control is the cell's own subview, and holding the cell in
    // return would keep both alive for good.
    EditingControl(UITableViewCell* cell) : _cell(cell) { setBackgroundColor(UIColor::clearColor().get()); }
    // Setting this does not redraw the badge, so updateControls asks for display after changing
    // it.
    UITableViewCellEditingStyle style = UITableViewCellEditingStyleDelete;
    void drawRect(CGRect) override {
        const CGRect b = bounds();
        const CGFloat side = 22;
        // Rounding keeps the badge on whole points: in a control 43.5 high the top is (43.5 - 22)
        // / 2 = 10.75, drawn at 11.
        drawEditingBadge(UIGraphicsGetCurrentContext(),
                         CGRectMake(std::round((b.size.width - side) / 2), std::round((b.size.height - side) / 2), side, side),
                         style == UITableViewCellEditingStyleInsert);
    }
    // A finger that slides off before lifting cancels the tap, and a cell without a table has
    // nobody to tell.
    void endTrackingWithTouch_withEvent(UITouch*, UIEvent*) override {
        if (isTouchInside() && _cell->tableView())
            _cell->tableView()->cellEditingControlTapped(_cell);
    }

private:
    UITableViewCell* _cell;
};

// The button that confirms a deletion.
class DeleteConfirmationButton : public UIControl {
public:
    DeleteConfirmationButton(UITableViewCell* cell, NSString* title) : _cell(cell), _title(title) {
        setBackgroundColor(UIColor::clearColor().get());
    }
    static Ref<UIFont> font() { return UIFont::boldSystemFontOfSize(16); }
    // The title's width rounded up plus the padding at both sides, but no less than the minimum: a
    // title 51.3 wide asks for 52 + 20 = 72. contentRect and layoutSubviews must both use this
    // width, or the content and the button would overlap or leave a gap.
    CGFloat fittingWidth() const {
        return std::max(UITableViewCell::MinimumDeleteConfirmationWidth,
                        std::ceil(sizeWithFont(_title.get(), font().get()).width) + 2 * Padding);
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        const CGRect b = CGRectInset(bounds(), 0.5, 0.5);
        setFill(c, isHighlighted() ? NeutralColor{0.62, 0.10, 0.09, 1} : DeleteRed);
        CGContextAddPath(c, CGPathCreateWithRoundedRect(b, 6, nullptr).get());
        CGContextFillPath(c);
        setFill(c, NeutralPalette::TextOnTint);
        Ref<UIFont> f = font();
        const CGSize size = sizeWithFont(_title.get(), f.get());
        drawAtPoint_withFont(_title.get(),
                             CGPointMake(std::round((bounds().size.width - size.width) / 2),
                                         std::round((bounds().size.height - size.height) / 2)),
                             f.get());
    }
    void endTrackingWithTouch_withEvent(UITouch*, UIEvent*) override {
        if (isTouchInside() && _cell->tableView())
            _cell->tableView()->cellDeleteConfirmationTapped(_cell);
    }

private:
    UITableViewCell* _cell;
    Ref<NSString> _title;
};

// Three lines a finger drags the row by.
class ReorderControl : public UIView {
public:
    explicit ReorderControl(UITableViewCell* cell) : _cell(cell) { setBackgroundColor(UIColor::clearColor().get()); }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        setFill(c, Grip);
        const CGRect b = bounds();
        // Bars 18 by 2 with their tops 5 apart, the middle one centred: in a height of 44 the tops
        // are at 16, 21 and 26.
        for (int line = -1; line <= 1; ++line)
            CGContextFillRect(c, CGRectMake(std::round(b.size.width / 2 - 9), std::round(b.size.height / 2) + line * 5 - 1, 18, 2));
    }
    // The four handlers do not call the base class, so a touch on the grip is not passed up the
    // responder chain as a touch on the row. The table hears the whole drag through tell,
    // including its cancellation.
    void touchesBegan_withEvent(NSSet* touches, UIEvent*) override { tell(touches, UITouchPhaseBegan); }
    void touchesMoved_withEvent(NSSet* touches, UIEvent*) override { tell(touches, UITouchPhaseMoved); }
    void touchesEnded_withEvent(NSSet* touches, UIEvent*) override { tell(touches, UITouchPhaseEnded); }
    void touchesCancelled_withEvent(NSSet* touches, UIEvent*) override { tell(touches, UITouchPhaseCancelled); }

private:
    void tell(NSSet* touches, UITouchPhase phase) {
        // The table may let go of the cell while it handles the drag, and the cell's end could
        // take this control with it in the middle of the call. The reference keeps both until tell
        // returns.
        Ref<UITableViewCell> hold = _cell;
        if (UITableView* table = _cell->tableView())
            table->cellReorderControlMoved(_cell, static_cast<UITouch*>(touches->anyObject()), phase);
    }
    UITableViewCell* _cell;
};

// The mark of an accessory type; the detail disclosure button tells the table when tapped.
class AccessoryMark : public UIControl {
public:
    AccessoryMark(UITableViewCell* cell, UITableViewCellAccessoryType type) : _cell(cell), _type(type) {
        setBackgroundColor(UIColor::clearColor().get());
        // The indicator and the checkmark take no touches, so a tap on them lands on the row
        // beneath and can select it.
        setUserInteractionEnabled(type == UITableViewCellAccessoryDetailDisclosureButton);
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        const CGRect b = bounds();
        // The cell's state is read at drawing time, so whoever changes it must ask the mark to
        // redraw, as updateSelectionLook does. The detail disclosure button ignores this colour
        // and follows its own highlight instead.
        const bool highlighted = _cell->isHighlighted() || _cell->isSelected();
        const NeutralColor color = highlighted ? NeutralPalette::TextOnTint : NeutralPalette::Edge;
        switch (_type) {
        case UITableViewCellAccessoryDisclosureIndicator:
            drawDisclosure(c, CGRectMake(std::round(b.size.width / 2 - 5), std::round(b.size.height / 2 - 7), 10, 14), color);
            break;
        case UITableViewCellAccessoryCheckmark:
            drawCheckmark(c, CGRectMake(std::round(b.size.width / 2 - 8), std::round(b.size.height / 2 - 7), 16, 14),
                          highlighted ? NeutralPalette::TextOnTint : NeutralPalette::Tint);
            break;
        case UITableViewCellAccessoryDetailDisclosureButton:
            drawDetailDisclosure(c, CGRectMake(std::round(b.size.width / 2 - 11), std::round(b.size.height / 2 - 11), 22, 22),
                                 isHighlighted());
            break;
        case UITableViewCellAccessoryNone: break;
        }
    }
    void endTrackingWithTouch_withEvent(UITouch*, UIEvent*) override {
        if (isTouchInside() && _cell->tableView())
            _cell->tableView()->cellAccessoryButtonTapped(_cell);
    }

private:
    UITableViewCell* _cell;
    UITableViewCellAccessoryType _type;
};

}  // namespace

// The size is only a starting one, since layoutSubviews fits the content view to whatever bounds
// the cell is given. The labels, the image view and the controls are made later, when first asked
// for or needed.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, UITableView::DefaultRowHeight)), _style(style), _reuseIdentifier(reuseIdentifier) {
    setBackgroundColor(UIColor::whiteColor().get());
    // Content taller than the row, such as the two lines of a subtitle cell in a low row, would
    // otherwise draw over the neighbouring rows.
    setClipsToBounds(true);
    _contentView = make<UIView>(CGRectMake(0, 0, 320, UITableView::DefaultRowHeight));
    _contentView->setBackgroundColor(UIColor::clearColor().get());
    addSubview(_contentView.get());
}

UITableViewCell::~UITableViewCell() = default;

CGFloat UITableViewCell::separatorHeight() const {
    // One device pixel, so 0.5 at a scale of 2. A hidden or missing separator takes nothing, and
    // the content gets the full height.
    return _separator && !_separator->isHidden() ? 1 / contentScaleFactor() : 0;
}

// The labels and the image.

UILabel* UITableViewCell::textLabel() {
    // Made on the first request, so asking is enough to add the label. Code in this file that only
    // wants to know whether there is one tests _textLabel instead.
    if (!_textLabel) {
        _textLabel = make<UILabel>(CGRectZero);
        _textLabel->setBackgroundColor(UIColor::clearColor().get());
        _textLabel->setFont(UIFont::boldSystemFontOfSize(_style == UITableViewCellStyleSubtitle ? 18 : 20).get());
        _textLabel->setHighlightedTextColor(UIColor::whiteColor().get());
        _contentView->addSubview(_textLabel.get());
        setNeedsLayout();
    }
    return _textLabel.get();
}

UILabel* UITableViewCell::detailTextLabel() {
    // The default style has no detail label, so callers must be ready for null.
    if (_style == UITableViewCellStyleDefault)
        return nullptr;
    if (!_detailTextLabel) {
        _detailTextLabel = make<UILabel>(CGRectZero);
        _detailTextLabel->setBackgroundColor(UIColor::clearColor().get());
        _detailTextLabel->setFont(UIFont::systemFontOfSize(_style == UITableViewCellStyleSubtitle ? 14 : 17).get());
        _detailTextLabel->setTextColor(_style == UITableViewCellStyleSubtitle ? UIColor::grayColor().get()
                                                                              : colorOf(NeutralPalette::ButtonTitle).get());
        _detailTextLabel->setHighlightedTextColor(UIColor::whiteColor().get());
        // The styles other than default and subtitle put the detail against the right edge,
        // opposite the title.
        if (_style != UITableViewCellStyleSubtitle)
            _detailTextLabel->setTextAlignment(NSTextAlignmentRight);
        _contentView->addSubview(_detailTextLabel.get());
        setNeedsLayout();
    }
    return _detailTextLabel.get();
}

UIImageView* UITableViewCell::imageView() {
    if (!_imageView) {
        _imageView = make<UIImageView>(CGRectZero);
        _contentView->addSubview(_imageView.get());
        setNeedsLayout();
    }
    return _imageView.get();
}

// Backgrounds and selection.

void UITableViewCell::setBackgroundView(UIView* view) {
    if (_backgroundView)
        _backgroundView->removeFromSuperview();
    _backgroundView = view;
    if (view) {
        view->setFrame(bounds());
        // Index 0 puts it behind the content view and also behind the selection background, which
        // goes in just below the content view.
        insertSubview_atIndex(view, 0);
    }
}

void UITableViewCell::setSelectedBackgroundView(UIView* view) {
    if (_selectedBackgroundView)
        _selectedBackgroundView->removeFromSuperview();
    _selectedBackgroundView = view;
    // The new view is added only if the cell is selected or highlighted now; otherwise it waits
    // for the next time the selection shows.
    updateSelectionLook(false);
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    _selectionStyle = style;
    _defaultSelectedBackground = nullptr;
    updateSelectionLook(false);
}

void UITableViewCell::setSelected_animated(bool selected, bool animated) {
    // A repeated call with the same state must not start the look over, for instance by cutting
    // short a fade that is still running.
    if (_selected == selected)
        return;
    _selected = selected;
    updateSelectionLook(animated);
}

void UITableViewCell::setHighlighted_animated(bool highlighted, bool animated) {
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    updateSelectionLook(animated);
}

// Selection and highlight are separate flags with one look: the background shows while either is
// set, so a row that goes from pressed to selected keeps it throughout. The view of the cell's
// owner comes first, and the default one is made only when there is something to show.
void UITableViewCell::updateSelectionLook(bool animated) {
    const bool shown = (_selected || _highlighted) && _selectionStyle != UITableViewCellSelectionStyleNone;
    UIView* background = _selectedBackgroundView.get();
    if (!background && shown) {
        if (!_defaultSelectedBackground) {
            _defaultSelectedBackground = make<UIView>(CGRectZero);
            _defaultSelectedBackground->setBackgroundColor(
                _selectionStyle == UITableViewCellSelectionStyleGray ? UIColor::colorWithWhite_alpha(0.75, 1).get()
                                                                     : colorOf(NeutralPalette::Tint).get());
        }
        background = _defaultSelectedBackground.get();
    }
    // Reached with nothing to show: a default background made earlier may still be visible and has
    // to be found to be hidden. If none was made, there is nothing to do.
    if (!background)
        background = _defaultSelectedBackground.get();
    if (background) {
        // Just below the content view, the background covers the ordinary background view but not
        // the labels.
        if (shown && background->superview() != this) {
            background->setFrame(bounds());
            insertSubview_belowSubview(background, _contentView.get());
        }
        if (shown) {
            // A fade from an earlier deselection may still be running and would keep the
            // background faint although its alpha is set to 1.
            background->layer()->removeAllAnimations();
            background->setAlpha(1);
        } else if (background->superview() == this) {
            // The background stays in the cell at alpha 0, so the next selection only has to turn
            // it up again.
            if (animated) {
                UIView::animateWithDuration_animations(0.3, [background] { background->setAlpha(0); });
            } else {
                background->setAlpha(0);
            }
        }
    }
    const bool highlighted = _selected || _highlighted;
    for (UILabel* label : {_textLabel.get(), _detailTextLabel.get()})
        if (label)
            label->setHighlighted(highlighted && _selectionStyle != UITableViewCellSelectionStyleNone);
    // Unlike the labels, the image follows the state even when the selection style is none.
    if (_imageView)
        _imageView->setHighlighted(highlighted);
    if (_accessoryMark)
        _accessoryMark->setNeedsDisplay();
}

// Accessories.

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    if (_accessoryType == type)
        return;
    _accessoryType = type;
    updateAccessory();
}

void UITableViewCell::setAccessoryView(UIView* view) {
    if (_accessoryView == view)
        return;
    if (_accessoryView)
        _accessoryView->removeFromSuperview();
    _accessoryView = view;
    updateAccessory();
}

void UITableViewCell::updateAccessory() {
    // A mark's type is fixed when it is made, so the old one is thrown away and a new one made if
    // still wanted.
    if (_accessoryMark) {
        _accessoryMark->removeFromSuperview();
        _accessoryMark = nullptr;
    }
    // While editing or confirming a deletion the right edge belongs to the reorder control or the
    // delete button.
    const bool shown = !_editing && !_showingDeleteConfirmation;
    // A custom view wins over the accessory type. When it is taken out of the cell during editing,
    // _accessoryView still holds it so that it can come back. With the view set to null, the
    // type's mark shows again.
    if (_accessoryView) {
        if (shown)
            addSubview(_accessoryView.get());
        else
            _accessoryView->removeFromSuperview();
    } else if (_accessoryType != UITableViewCellAccessoryNone && shown) {
        Ref<AccessoryMark> mark = make<AccessoryMark>(this, _accessoryType);
        _accessoryMark = mark.get();
        addSubview(_accessoryMark.get());
    }
    setNeedsLayout();
}

// Editing.

NSUInteger UITableViewCell::stateMask() const {
    NSUInteger mask = UITableViewCellStateDefaultMask;
    // Editing alone is not enough: a row with neither an editing style nor a reorder control looks
    // the same as before and stays in the default state. A reorder control by itself counts.
    if (_editing && (_editingStyle != UITableViewCellEditingStyleNone || _showsReorderControl))
        mask |= UITableViewCellStateShowingEditControlMask;
    if (_showingDeleteConfirmation)
        mask |= UITableViewCellStateShowingDeleteConfirmationMask;
    return mask;
}

// Both hooks run only if the mask really changed, but the controls are refreshed regardless: going
// from deletion to insertion leaves the mask alike and still needs another badge. The change is
// announced before the controls come or go, and didTransitionToState follows as soon as an
// animation is set up, not when it ends.
void UITableViewCell::transition(NSUInteger from, bool animated) {
    const NSUInteger to = stateMask();
    // The hooks can be overridden, and an override may drop the last reference to the cell.
    Ref<UITableViewCell> hold = this;
    if (to != from)
        willTransitionToState(to);
    updateControls();
    updateAccessory();
    if (animated) {
        // Laying out inside the block is what makes the frames move gradually. It works because
        // updateAccessory has just marked the cell as needing layout; without that mark
        // layoutIfNeeded would have nothing to do.
        UIView::animateWithDuration_animations(0.3, [this] { layoutIfNeeded(); });
    } else {
        setNeedsLayout();
    }
    if (to != from)
        didTransitionToState(to);
}

void UITableViewCell::setEditing_animated(bool editing, bool animated) {
    if (_editing == editing)
        return;
    const NSUInteger from = stateMask();
    _editing = editing;
    // Leaving editing ends an open confirmation too. Both flags change before the one transition,
    // so the hooks hear of a single step.
    if (!editing)
        _showingDeleteConfirmation = false;
    transition(from, animated);
}

void UITableViewCell::setEditingStyle(UITableViewCellEditingStyle style) {
    if (_editingStyle == style)
        return;
    const NSUInteger from = stateMask();
    _editingStyle = style;
    transition(from, false);
}

void UITableViewCell::setShowsReorderControl(bool shows) {
    if (_showsReorderControl == shows)
        return;
    const NSUInteger from = stateMask();
    _showsReorderControl = shows;
    transition(from, false);
}

void UITableViewCell::setShouldIndentWhileEditing(bool indents) {
    _shouldIndentWhileEditing = indents;
    setNeedsLayout();
}

void UITableViewCell::setShowingDeleteConfirmation_title(bool showing, NSString* title, bool animated) {
    // Only a change of showing counts: a new title while the confirmation already shows is
    // ignored.
    if (_showingDeleteConfirmation == showing)
        return;
    const NSUInteger from = stateMask();
    _showingDeleteConfirmation = showing;
    _deleteTitle = title ? title : NS("Delete");
    // The button's title is fixed when it is made, so a leftover button is dropped and
    // updateControls makes one with the new title.
    if (_deleteButton) {
        _deleteButton->removeFromSuperview();
        _deleteButton = nullptr;
    }
    transition(from, animated);
}

// Compares what the flags ask for with the views that exist, and makes or removes only the
// difference. It can therefore be called after any change, and a control that is still wanted
// keeps its place.
void UITableViewCell::updateControls() {
    const bool editControl = _editing && _editingStyle != UITableViewCellEditingStyleNone;
    if (editControl && !_editingControl) {
        auto control = make<EditingControl>(this);
        _editingControl = control.get();
        addSubview(_editingControl.get());
    } else if (!editControl && _editingControl) {
        _editingControl->removeFromSuperview();
        _editingControl = nullptr;
    }
    // The badge may have survived a change between deletion and insertion, so its style is set
    // again here. With no control the cast gives null and the step is skipped.
    if (auto* control = dynamic_cast<EditingControl*>(_editingControl.get())) {
        control->style = _editingStyle;
        control->setNeedsDisplay();
    }
    // Independent of the editing style: a row that can be neither deleted nor inserted may still
    // be moved.
    const bool reorder = _editing && _showsReorderControl;
    if (reorder && !_reorderControl) {
        Ref<ReorderControl> control = make<ReorderControl>(this);
        _reorderControl = control.get();
        addSubview(_reorderControl.get());
    } else if (!reorder && _reorderControl) {
        _reorderControl->removeFromSuperview();
        _reorderControl = nullptr;
    }
    if (_showingDeleteConfirmation && !_deleteButton) {
        auto button = make<DeleteConfirmationButton>(this, _deleteTitle.get());
        _deleteButton = button.get();
        addSubview(_deleteButton.get());
    } else if (!_showingDeleteConfirmation && _deleteButton) {
        _deleteButton->removeFromSuperview();
        _deleteButton = nullptr;
    }
}

void UITableViewCell::setIndentationLevel(NSInteger level) {
    _indentationLevel = level;
    setNeedsLayout();
}

void UITableViewCell::setIndentationWidth(CGFloat width) {
    _indentationWidth = width;
    setNeedsLayout();
}

// Clears only the passing state: highlight, selection and an open confirmation. Texts, image,
// accessory and indentation stay from the previous row, so whoever fills a reused cell must set
// them all, including those the new row does not use.
void UITableViewCell::prepareForReuse() {
    setHighlighted(false);
    setSelected(false);
    if (_showingDeleteConfirmation)
        setShowingDeleteConfirmation_title(false, nullptr, false);
}

void UITableViewCell::setSeparator(bool shown, UIColor* color) {
    if (!shown) {
        // The view is hidden rather than removed, ready for the next row that wants a line.
        if (_separator)
            _separator->setHidden(true);
        return;
    }
    if (!_separator) {
        _separator = make<UIView>(CGRectZero);
        _separator->setUserInteractionEnabled(false);
        addSubview(_separator.get());
    }
    _separator->setHidden(false);
    _separator->setBackgroundColor(color ? color : colorOf(Separator).get());
    setNeedsLayout();
}

// Layout.

CGRect UITableViewCell::contentRect() const {
    const CGRect b = bounds();
    CGFloat left = _indentationLevel * _indentationWidth;
    if (_editing && _editingStyle != UITableViewCellEditingStyleNone && _shouldIndentWhileEditing)
        left += EditingControlWidth;
    CGFloat right = b.size.width;
    // Only one thing at the right takes width: the confirmation first, then the reorder control,
    // then the accessory. The button is tested as well as the flag because the flag is set before
    // updateControls makes the button, and willTransitionToState runs in between.
    if (_showingDeleteConfirmation && _deleteButton)
        right -= static_cast<DeleteConfirmationButton*>(_deleteButton.get())->fittingWidth() + DeleteConfirmationMargin;
    else if (_editing && _showsReorderControl)
        right -= ReorderControlWidth;
    else if (!_editing && (_accessoryView || _accessoryType != UITableViewCellAccessoryNone))
        right -= _accessoryView ? _accessoryView->frame().size.width + Padding : AccessoryWidth;
    // A cell too narrow or too low for its controls gets an empty content view instead of a
    // negative size.
    return CGRectMake(left, 0, std::max<CGFloat>(0, right - left), std::max<CGFloat>(0, b.size.height - separatorHeight()));
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // The controls stop above the separator line, while the backgrounds fill the whole bounds.
    const CGFloat height = b.size.height - separatorHeight();
    if (_backgroundView)
        _backgroundView->setFrame(b);
    // Only a selection background that has been added is resized; one not yet added gets its frame
    // in updateSelectionLook.
    for (UIView* background : {_selectedBackgroundView.get(), _defaultSelectedBackground.get()})
        if (background && background->superview() == this)
            background->setFrame(b);
    _contentView->setFrame(contentRect());
    if (_editingControl)
        _editingControl->setFrame(CGRectMake(0, 0, EditingControlWidth, height));
    if (_reorderControl)
        _reorderControl->setFrame(CGRectMake(b.size.width - ReorderControlWidth, 0, ReorderControlWidth, height));
    if (_deleteButton) {
        // The button starts exactly where contentRect ends the content, since both subtract the
        // same width and margin from the right edge.
        const CGFloat width = static_cast<DeleteConfirmationButton*>(_deleteButton.get())->fittingWidth();
        _deleteButton->setFrame(CGRectMake(b.size.width - DeleteConfirmationMargin - width,
                                           std::round((height - DeleteConfirmationHeight) / 2), width,
                                           DeleteConfirmationHeight));
    }
    // A custom accessory keeps its own size and is only moved: one of 30 by 20 in a cell 320 wide
    // and 43.5 high goes to x 280 and y 12.
    if (_accessoryView && _accessoryView->superview() == this) {
        const CGSize size = _accessoryView->frame().size;
        _accessoryView->setFrame(CGRectMake(b.size.width - size.width - Padding, std::round((height - size.height) / 2),
                                            size.width, size.height));
    }
    if (_accessoryMark)
        _accessoryMark->setFrame(CGRectMake(b.size.width - AccessoryWidth, 0, AccessoryWidth, height));
    if (_separator && !_separator->isHidden())
        _separator->setFrame(CGRectMake(0, b.size.height - separatorHeight(), b.size.width, separatorHeight()));
    // Must come after the content view has its new frame, because the labels are placed within its
    // bounds.
    layoutLabels();
}

void UITableViewCell::layoutLabels() {
    const CGRect content = _contentView->bounds();
    CGFloat x = Padding;
    // The text starts after the image: with one 40 wide, x is 10 + 40 + 10 = 60, and a content
    // view 300 wide leaves 300 - 60 - 10 = 230 for the text.
    if (_imageView && _imageView->image()) {
        const CGSize size = _imageView->sizeThatFits(content.size);
        _imageView->setFrame(CGRectMake(Padding, std::round((content.size.height - size.height) / 2), size.width, size.height));
        x += size.width + Padding;
    } else if (_imageView) {
        // An image view that was asked for but has no image takes no room, so the text starts at
        // the plain padding.
        _imageView->setFrame(CGRectZero);
    }
    const CGFloat width = std::max<CGFloat>(0, content.size.width - x - Padding);
    // An empty detail counts as none, and the title then gets the full height and width.
    const bool detail = _detailTextLabel && _detailTextLabel->text() && _detailTextLabel->text()->length() > 0;
    if (_style == UITableViewCellStyleSubtitle && detail) {
        // The title over the detail, the pair centred.
        const CGFloat titleHeight = 22, detailHeight = 18;
        // In a content height of 43.5 the pair starts at 2, so the title ends at 24 and the detail
        // at 42. Below a height of 40 the start turns negative and the pair sticks out evenly at
        // both ends.
        const CGFloat top = std::round((content.size.height - titleHeight - detailHeight) / 2);
        if (_textLabel)
            _textLabel->setFrame(CGRectMake(x, top, width, titleHeight));
        _detailTextLabel->setFrame(CGRectMake(x, top + titleHeight, width, detailHeight));
        return;
    }
    if (_style != UITableViewCellStyleDefault && _style != UITableViewCellStyleSubtitle && detail) {
        // The title at the left, the detail at the right.
        const CGFloat detailWidth = std::min(width / 2, std::ceil(_detailTextLabel->sizeThatFits(content.size).width));
        _detailTextLabel->setFrame(CGRectMake(x + width - detailWidth, 0, detailWidth, content.size.height));
        if (_textLabel)
            _textLabel->setFrame(CGRectMake(x, 0, width - detailWidth - Padding, content.size.height));
        return;
    }
    if (_textLabel)
        _textLabel->setFrame(CGRectMake(x, 0, width, content.size.height));
    // A detail label without text gives up the frame it may have had when it last showed
    // something.
    if (_detailTextLabel)
        _detailTextLabel->setFrame(CGRectZero);
}
