/*
 * Answers which touches an event carries: the whole set, or those whose view or window is the one
 * asked for. Callers get an empty set instead of null when there are none.
 */
#include "platform/UIKit/UIEvent.h"

#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UIEvent, NSObject)

namespace {
template <class Predicate>
Ref<NSSet> touchesWhere(NSSet* touches, Predicate predicate) {
    // A new set each time, so filtering leaves the event's own set as it was.
    auto result = NSMutableSet::set();
    if (touches)
        for (NSObject* object : *touches)
            if (auto* touch = cast<UITouch>(object); touch && predicate(touch))
                result->addObject(touch);
    return result;
}
}  // namespace

Ref<NSSet> UIEvent::allTouches() const {
    return _touches ? _touches : NSSet::set();
}

Ref<NSSet> UIEvent::touchesForView(UIView* view) const {
    return touchesWhere(_touches.get(), [view](UITouch* touch) { return touch->view() == view; });
}

Ref<NSSet> UIEvent::touchesForWindow(UIWindow* window) const {
    return touchesWhere(_touches.get(), [window](UITouch* touch) { return touch->window() == window; });
}
