#pragma once
// The first responder that carries a section header's edit menu. It takes the header's nine menu
// actions to the header and passes anything else on to the header's window, so the
// application's own responders still see the rest. It does not hold the header, which holds it.
#include "platform/UIKit/UIResponder.h"

class SectionHeaderView;

class SectionHeaderViewContextMenuProxy : public UIResponder {
    VORN_DECLARE_CLASS(SectionHeaderViewContextMenuProxy)
public:
    explicit SectionHeaderViewContextMenuProxy(SectionHeaderView* headerView) : _nonRetainedSectionHeaderView(headerView) {}

    SectionHeaderView* sectionHeaderView() const { return _nonRetainedSectionHeaderView; }
    bool canBecomeFirstResponder() override { return true; }
    UIResponder* nextResponder() const override;
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;

private:
    SectionHeaderView* _nonRetainedSectionHeaderView;
};
