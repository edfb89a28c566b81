/*
 * Lets a context menu act on a section header through a responder that stands in for it. At load
 * time nine action names are bound to one template, which fetches the header from the proxy and
 * calls the matching member. The same names in a table limit what the proxy offers; the header
 * then has the last word on each. Everything goes through one unowned pointer, and while it is
 * null no action is offered and the responder chain ends here.
 */
#include "app/Controllers/SectionHeaderViewContextMenuProxy.h"

#include <string_view>

#include "app/Controllers/SectionHeaderView.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(SectionHeaderViewContextMenuProxy, UIResponder)

namespace {

// Must list the same names as the registrations below: a name registered but absent here is never
// offered by canPerformAction_withSender.
constexpr std::string_view MenuActions[] = {"focus:",      "pasteItem:", "reviewProject:", "addFolder:", "addProject:",
                                            "addContext:", "addAction:", "expandAll:",     "collapseAll:"};

bool isMenuAction(SEL action) {
    for (std::string_view name : MenuActions)
        if (action == name)
            return true;
    return false;
}

// The menu sends its choice along the responder chain by name: each of the header's actions
// reaches the header from here.
template <void (SectionHeaderView::*Action)(NSObject*)>
void forwardToHeader(SectionHeaderViewContextMenuProxy* self, NSObject* sender) {
    if (SectionHeaderView* header = self->sectionHeaderView())
        (header->*Action)(sender);
}

}  // namespace

// Each selector is paired with its member by hand. The && chain stops at the first registration
// that returns false, leaving the later ones undone.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool sectionHeaderProxyRegistered =
    registerMethod<&forwardToHeader<&SectionHeaderView::focus>>(SectionHeaderViewContextMenuProxy::classObject(), "focus:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::pasteItem>>(SectionHeaderViewContextMenuProxy::classObject(), "pasteItem:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::reviewProject>>(SectionHeaderViewContextMenuProxy::classObject(), "reviewProject:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::addFolder>>(SectionHeaderViewContextMenuProxy::classObject(), "addFolder:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::addProject>>(SectionHeaderViewContextMenuProxy::classObject(), "addProject:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::addContext>>(SectionHeaderViewContextMenuProxy::classObject(), "addContext:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::addAction>>(SectionHeaderViewContextMenuProxy::classObject(), "addAction:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::expandAll>>(SectionHeaderViewContextMenuProxy::classObject(), "expandAll:") &&
    registerMethod<&forwardToHeader<&SectionHeaderView::collapseAll>>(SectionHeaderViewContextMenuProxy::classObject(), "collapseAll:");
VORN_LOAD_TIME_REGISTRATION_END

UIResponder* SectionHeaderViewContextMenuProxy::nextResponder() const {
    // Going straight to the window skips the views between it and the header.
    return _nonRetainedSectionHeaderView ? _nonRetainedSectionHeaderView->window() : nullptr;
}

bool SectionHeaderViewContextMenuProxy::canPerformAction_withSender(SEL action, NSObject* sender) {
    // The name is tested before the header is asked, so "copy:" is refused here whatever the
    // header would answer.
    return _nonRetainedSectionHeaderView && isMenuAction(action) &&
           _nonRetainedSectionHeaderView->canPerformAction_withSender(action, sender);
}
