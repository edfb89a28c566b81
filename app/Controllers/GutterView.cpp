/*
 * Highlights an image while it is touched and sends its action when the touch ends, but not when
 * it is cancelled.
 */
#include "app/Controllers/GutterView.h"

#include "platform/Foundation/MessageSend.h"

VORN_DEFINE_CLASS(GutterView, UIImageView)

void GutterView::touchesBegan_withEvent(NSSet*, UIEvent*) { setHighlighted(true); }

void GutterView::touchesEnded_withEvent(NSSet*, UIEvent*) {
    // The action may drop the last other reference to this view, which setHighlighted below still
    // needs.
    Ref<GutterView> hold = this;
    if (!_action.empty() && _target)
        sendMessage<void>(_target.get(), _action, static_cast<NSObject*>(this));
    setHighlighted(false);
}

void GutterView::touchesCancelled_withEvent(NSSet*, UIEvent*) { setHighlighted(false); }
