/*
 * Resolves a missing operation by comparing its name with the label's digest.
 */
#include "app/Views/SidebarTitleLabel.h"

VORN_DEFINE_CLASS(SidebarTitleLabel, UILabel)

bool SidebarTitleLabel::resolveInstanceMethod(SEL name) {
    return resolveNoOpOperationByDigest<SidebarTitleLabel>(name, StoredDigest);
}
