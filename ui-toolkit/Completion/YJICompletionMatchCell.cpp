/*
 * Keeps a hidden text label as the source of layout and colours for the match label that is shown.
 * A new match marks the cell for layout; the layout pass gives the string to the text label, lets
 * the superclass place it, then copies its frame, font and colours to the match label. Selection
 * and highlight take a second path, where the superclass updates the text label and
 * updateLabelHighlight reads the state back. In both paths the superclass call has to come before
 * the copying.
 */
#include "ui-toolkit/Completion/YJICompletionMatchCell.h"

#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(YJICompletionMatchCell, UITableViewCell)

YJICompletionMatchCell::YJICompletionMatchCell(UITableViewCellStyle style, TQCompletionMatch* match,
                                               NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier), _completionMatch(match) {
    textLabel()->setFont(UIFont::boldSystemFontOfSize(TextFontSize).get());
}

void YJICompletionMatchCell::setCompletionMatch(TQCompletionMatch* match) {
    // Matches are compared by pointer, so an equal match held in another object still causes a new
    // layout.
    if (match == _completionMatch.get())
        return;
    _completionMatch = match;
    setNeedsLayout();
    setNeedsDisplay();
}

TQCompletionMatchLabel* YJICompletionMatchCell::completionMatchLabel() {
    if (!_completionMatchLabel && TQCompletionMatchLabel::isSupportedOnCurrentOS()) {
        _completionMatchLabel = make<TQCompletionMatchLabel>(CGRectZero);
        contentView()->addSubview(_completionMatchLabel.get());
        setNeedsLayout();
    }
    return _completionMatchLabel.get();
}

void YJICompletionMatchCell::layoutSubviews() {
    TQCompletionMatchLabel* label = completionMatchLabel();
    UILabel* text = textLabel();
    // The string goes in before the superclass lays out, so the frame copied below fits this match
    // and not the previous one.
    text->setText(_completionMatch ? _completionMatch->string() : nullptr);
    UITableViewCell::layoutSubviews();
    text->setHidden(true);
    if (!label)
        return;
    label->setAttributedString(TQCompletionMatchLabel::attributedStringForCompletionMatch(_completionMatch.get()).get());
    label->setTextFont(text->font());
    label->setTextColor(text->textColor());
    label->setHighlightedTextColor(text->highlightedTextColor());
    label->setFrame(text->frame());
}

void YJICompletionMatchCell::setSelected_animated(bool selected, bool animated) {
    UITableViewCell::setSelected_animated(selected, animated);
    updateLabelHighlight();
}

void YJICompletionMatchCell::setHighlighted_animated(bool highlighted, bool animated) {
    UITableViewCell::setHighlighted_animated(highlighted, animated);
    updateLabelHighlight();
}

void YJICompletionMatchCell::updateLabelHighlight() {
    // Tests the field instead of calling completionMatchLabel(), so a change of highlight does not
    // create the label.
    if (!_completionMatchLabel)
        return;
    const bool highlighted = textLabel()->isHighlighted();
    _completionMatchLabel->setHighlighted(highlighted);
    // The selection's background shows through the label while the row is highlighted.
    _completionMatchLabel->setOpaque(!highlighted);
    _completionMatchLabel->setBackgroundColor(highlighted ? UIColor::clearColor().get() : UIColor::whiteColor().get());
    _completionMatchLabel->setNeedsDisplay();
}
