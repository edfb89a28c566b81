/*
 * Passes a completion match and the text label's look on to a CompletionMatchLabel. The setters
 * only store values and ask for layout; layoutSubviews then copies everything to the label at
 * once, while highlighting and selection reach it directly.
 */
#include "app/Classes/Editors/CompletionMatchCell.h"

#include "app/Classes/Editors/CompletionMatchLabel.h"
#include "model/TQMCompletionMatch.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(CompletionMatchCell, UITableViewCell)

CompletionMatchCell::CompletionMatchCell(TQMCompletionMatch* match, NSString* reuseIdentifier)
    : UITableViewCell(UITableViewCellStyleDefault, reuseIdentifier), _completionMatch(match) {
    // The text label serves as the source of style: layoutSubviews copies its font and colours to
    // the match label.
    textLabel()->setFont(UIFont::boldSystemFontOfSize(FontSize).get());
}

CompletionMatchCell::~CompletionMatchCell() = default;

void CompletionMatchCell::setCompletionMatch(TQMCompletionMatch* match) {
    _completionMatch = match;
    setNeedsLayout();
    setNeedsDisplay();
}

void CompletionMatchCell::setOwnNameLength(NSUInteger length) {
    _ownNameLength = length;
    setNeedsLayout();
}

CompletionMatchLabel* CompletionMatchCell::completionMatchLabel() {
    if (!_completionMatchLabel) {
        _completionMatchLabel = make<CompletionMatchLabel>(CGRectZero);
        contentView()->addSubview(_completionMatchLabel.get());
    }
    return _completionMatchLabel.get();
}

void CompletionMatchCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CompletionMatchLabel* label = completionMatchLabel();
    UILabel* text = textLabel();
    // A new string object is built on each layout, so the label redraws each time even when the
    // match is the same.
    label->setAttributedString(CompletionMatchLabel::attributedStringForCompletionMatch(_completionMatch.get()).get());
    label->setWholeSuffixLength(_ownNameLength);
    label->setTextFont(text->font());
    label->setTextColor(text->textColor());
    label->setHighlightedTextColor(text->highlightedTextColor());
    label->setFrame(CGRectInset(contentView()->bounds(), LabelInset, LabelInset));
}

void CompletionMatchCell::setHighlighted_animated(bool highlighted, bool animated) {
    UITableViewCell::setHighlighted_animated(highlighted, animated);
    // The label has one highlight for two cell states, so each setter also checks the other state;
    // otherwise ending a touch on a selected row would draw it as unselected.
    completionMatchLabel()->setHighlighted(highlighted || isSelected());
}

void CompletionMatchCell::setSelected_animated(bool selected, bool animated) {
    UITableViewCell::setSelected_animated(selected, animated);
    completionMatchLabel()->setHighlighted(selected || isHighlighted());
}
