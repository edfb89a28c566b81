#pragma once
// Notes "will" and "did" as the inspector announces the beginning and the end of a change of
// its inspected objects.
#include <string>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

namespace inspector_test {

class InspectorNotices {
public:
    explicit InspectorNotices(YJIInspector* inspector) {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->addObserver_selector_name_object(
            _observer, [this](NSNotification*) { notices.push_back("will"); },
            YJIInspectorWillBeginChangingInspectedObjectsNotification, inspector);
        center->addObserver_selector_name_object(
            _observer, [this](NSNotification*) { notices.push_back("did"); },
            YJIInspectorDidEndChangingInspectedObjectsNotification, inspector);
    }
    ~InspectorNotices() { NSNotificationCenter::defaultCenter()->removeObserver(_observer); }
    InspectorNotices(const InspectorNotices&) = delete;
    InspectorNotices& operator=(const InspectorNotices&) = delete;

    std::vector<std::string> notices;

private:
    Ref<NSObject> _observer = make<NSObject>();
};

}  // namespace inspector_test
