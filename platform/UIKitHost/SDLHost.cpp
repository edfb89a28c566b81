/*
 * Drives one window from three run loop callbacks: the descriptor source reads input, the display
 * tick draws frames, and an observer at the end of a pass notices changes made while the tick was
 * slow. They meet in wake(), which brings back the fast tick, and in _needsDisplay, which frame()
 * uses up to decide whether to present. Input or the delegate can close the window in the middle
 * of a frame, so frame() asks isOpen() again before each later step.
 */
#include "platform/UIKitHost/SDLHost.h"

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSRunLoop.h"

namespace {

// Returned by reference so that open_error() and close() can assign it; it doesn't own the host.
SDLHost*& openHost() {
    static SDLHost* host = nullptr;
    return host;
}

}  // namespace

SDLHost::SDLHost(HostDelegate* delegate) : _delegate(delegate), _tick([this](NSTimeInterval) { frame(); }) {}

bool SDLHost::open_error(Ref<NSError>* outError) {
    // Opening again starts from the closed state, so the previous source and observer are
    // unregistered before new ones replace them.
    close();
    const UIDeviceProfile& profile = UIDeviceProfile::shared();
    if (!_window.open_error(profile.windowSize(UIInterfaceOrientationPortrait), profile.scale(), outError))
        return false;
    _input = make<NSRunLoopDescriptorSource>(_window.connectionDescriptor(), NSRunLoopDescriptorReadable,
                                             [this](NSRunLoopDescriptorSource*, uint32_t) { readInput(); });
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_input.get(), NSRunLoopCommonModes);
    // Added by name as well, so that input is still read while the loop runs in the suspended
    // mode.
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_input.get(), HostSuspendedRunLoopMode);
    // Forgotten so that the first frame sets the new window's title even when it equals the last
    // window's.
    _title.clear();
    _needsDisplay = true;
    UIPasteboard::setSystemClipboard(&_clipboard);
    // Last at the end of a pass, after what processes the pass's changes.
    _endOfPass = make<NSRunLoopObserver>(NSRunLoopBeforeWaiting, true, NSIntegerMax,
                                         [this](NSRunLoopObserver*, NSRunLoopActivity) {
                                             // At the fast tick the next frame asks the delegate
                                             // soon enough; only a slow one needs waking.
                                             if (isIdle() && _delegate && _delegate->hostHasChanges())
                                                 wake();
                                         });
    NSRunLoop::currentRunLoop()->addObserver_forMode(_endOfPass.get(), NSRunLoopCommonModes);
    NSRunLoop::currentRunLoop()->addObserver_forMode(_endOfPass.get(), HostSuspendedRunLoopMode);
    openHost() = this;
    wake();
    return true;
}

void SDLHost::close() {
    // Another host may have opened since, so this one withdraws only what is still its own; the
    // clipboard below is treated alike.
    if (openHost() == this)
        openHost() = nullptr;
    _tick.stop();
    if (_endOfPass) {
        _endOfPass->invalidate();
        _endOfPass = nullptr;
    }
    if (UIPasteboard::systemClipboard() == &_clipboard)
        UIPasteboard::setSystemClipboard(nullptr);
    if (_input) {
        // The source lets go of the descriptor before the window closes the connection.
        _input->invalidate();
        _input = nullptr;
    }
    _window.close();
}

bool SDLHost::bringOpenWindowForward() {
    SDLHost* host = openHost();
    if (!host || !host->isOpen())
        return false;
    host->_window.bringForward();
    host->_needsDisplay = true;
    return true;
}

bool SDLHost::deliverToOpenWindow(const HostEvent& event) {
    SDLHost* host = openHost();
    if (!host || !host->isOpen())
        return false;
    host->deliver(event);
    return true;
}

// The condition ends the inner run when the delegate names another mode, and the outer loop then
// starts again in that mode.
void SDLHost::run() {
    while (isOpen()) {
        Ref<NSString> mode = _delegate ? _delegate->hostRunLoopMode() : NSDefaultRunLoopMode;
        NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            mode.get(),
            [this, &mode] {
                return !isOpen() || !mode->isEqualToString(_delegate ? _delegate->hostRunLoopMode() : NSDefaultRunLoopMode);
            },
            nullptr);
    }
}

void SDLHost::readInput() {
    bool open = _window.pumpEvents([this](const HostEvent& event) { deliver(event); }, &_needsDisplay);
    if (_needsDisplay)
        wake();
    // Closing waits until the queue is drained, so events queued behind the quit are still
    // delivered.
    if (!open)
        close();
}

void SDLHost::deliver(const HostEvent& event) {
    wake();
    HostEvent stamped = event;
    stamped.timestamp = Clock::now();
    // What the application does with input usually shows.
    _needsDisplay = true;
    if (_delegate)
        _delegate->hostDidReceiveEvent(stamped);
    // The delegate hears of the turn first, then the window takes the new orientation's size, such
    // as 1024 by 768 after 768 by 1024.
    if (stamped.type == HostEventType::Rotate)
        _window.resize(UIDeviceProfile::shared().windowSize(stamped.orientation));
}

void SDLHost::wake() {
    // Without this, the first frame with nothing to draw after an idle spell would slow the tick
    // again.
    _idleFrames = 0;
    _tick.start(DisplayTick::FrameInterval);
}

void SDLHost::frame() {
    // Drawing talks to the window system, which may queue input behind the descriptor's back:
    // read it here too, not only when the connection becomes readable.
    readInput();
    if (isOpen() && _delegate && _delegate->hostWillDrawFrame(Clock::now()))
        _needsDisplay = true;
    if (isOpen() && _delegate && _delegate->hostShouldClose())
        close();
    if (isOpen() && _delegate) {
        std::string title = _delegate->hostWindowTitle();
        if (title != _title)
            _window.setTitle(_title = title);
    }
    if (!isOpen())
        return;
    if (!_needsDisplay) {
        // The third empty frame in a row slows the tick.
        if (++_idleFrames >= IdleFramesBeforeSlowing)
            _tick.start(DisplayTick::IdleInterval);
        return;
    }
    // Cleared before drawing, so a request made while the delegate draws survives to the next
    // frame.
    _needsDisplay = false;
    _idleFrames = 0;
    const CGRect damage = _delegate ? _delegate->hostTakeDamage(_window.windowSize())
                                    : CGRect{{0, 0}, _window.windowSize()};
    _window.present(_delegate, damage);
    if (!CGRectIsEmpty(_window.lastPresentedPixels()))
        ++_presentCount;
}
