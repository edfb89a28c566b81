#pragma once
// A table cell for a completion: the match's string on one line with the matched characters
// underlined, drawn by a TQCompletionMatchLabel in exactly the place, font and colours the
// cell's own text label would have (the text label is laid out, then hidden).
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/Completion/TQCompletionMatchLabel.h"

class YJICompletionMatchCell : public UITableViewCell {
    VORN_DECLARE_CLASS(YJICompletionMatchCell)
public:
    static constexpr CGFloat TextFontSize = 15;

    YJICompletionMatchCell(UITableViewCellStyle style, TQCompletionMatch* match, NSString* reuseIdentifier);
    YJICompletionMatchCell(TQCompletionMatch* match, NSString* reuseIdentifier)
        : YJICompletionMatchCell(UITableViewCellStyleDefault, match, reuseIdentifier) {}

    TQCompletionMatch* completionMatch() const { return _completionMatch.get(); }
    // A different match lays the cell out and redraws it; the same one changes nothing.
    void setCompletionMatch(TQCompletionMatch* match);
    // Made on first use where the label is supported.
    TQCompletionMatchLabel* completionMatchLabel();

    void layoutSubviews() override;
    // The label follows the cell's highlight, as the cell's own labels do.
    void setSelected_animated(bool selected, bool animated) override;
    void setHighlighted_animated(bool highlighted, bool animated) override;

private:
    void updateLabelHighlight();

    Ref<TQCompletionMatch> _completionMatch;
    Ref<TQCompletionMatchLabel> _completionMatchLabel;
};
