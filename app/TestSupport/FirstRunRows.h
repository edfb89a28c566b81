#pragma once
// Where a row of the first-run screen lies in the window, in points, for taps on it.
#include "app/Sync/FirstRunController.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace vorn_test {

inline CGPoint FirstRunRowCenterInWindow(NSInteger section) {
    UITableView* table = FirstRunController::currentFirstRunController()->tableView();
    table->layoutIfNeeded();
    const CGRect row =
        table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(0, section).get()), nullptr);
    return CGPointMake(CGRectGetMidX(row), CGRectGetMidY(row));
}

// A tap on the row, as the headless host's script writes it.
inline std::string FirstRunRowTapScript(NSInteger section) {
    const CGPoint point = FirstRunRowCenterInWindow(section);
    const std::string x = std::to_string(point.x), y = std::to_string(point.y);
    return "touch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y;
}

}  // namespace vorn_test
