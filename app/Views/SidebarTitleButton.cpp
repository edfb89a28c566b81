/*
 * Answers the runtime through the shared digest helper, with this class's digest and noop().
 */
#include "app/Views/SidebarTitleButton.h"

VORN_DEFINE_CLASS(SidebarTitleButton, UIButton)

bool SidebarTitleButton::resolveInstanceMethod(SEL name) {
    return resolveNoOpOperationByDigest<SidebarTitleButton>(name, StoredDigest);
}
