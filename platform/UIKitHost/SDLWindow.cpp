/*
 * Shows a software-drawn picture in an X11 window made through SDL and turns SDL's events into the
 * host's. Sizes are kept in points: _deviceScale is the pixels per point the caller opened with,
 * _scale the one in use, and _askedScale the last one requested here, which tells a size of our
 * own from one imposed from outside. Each change of size also reaches _translator, so input lands
 * where the picture shows. _surfaceLost carries a resize or exposure over to the next present(),
 * which then draws everything.
 */
#include "platform/UIKitHost/SDLWindow.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

// Returns false whatever happens, so callers can return it directly. SDL's error text is read
// here, so call it before another SDL call can replace that text.
bool fail(Ref<NSError>* outError, const std::string& what) {
    if (outError) {
        auto userInfo = NSDictionary::dictionaryWithObject_forKey(
            NSString::stringWithUTF8String(what + ": " + SDL_GetError()).get(), NSLocalizedDescriptionKey);
        *outError = NSError::errorWithDomain_code_userInfo(SDLHostErrorDomain, SDLHostOpenError, userInfo.get());
    }
    return false;
}

// Creation, resizing and the check in fitActualSize() all round here, so a size asked for compares
// equal in whole pixels.
int pixels(CGFloat points, CGFloat scale) { return static_cast<int>(std::lround(points * scale)); }

CGSize pixelSize(CGSize points, CGFloat scale) {
    return CGSizeMake(pixels(points.width, scale), pixels(points.height, scale));
}

}  // namespace

bool SDLWindow::open_error(CGSize windowSize, CGFloat scale, Ref<NSError>* outError) {
    close();
    // The connection's descriptor is what the run loop waits on, and only X hands one out.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The window's surface in plain X memory: an accelerated one would make the window again
    // under another id, and the pixels shown are exactly the ones drawn.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(outError, "no display");
    _windowSize = windowSize;
    _deviceScale = scale;
    SDL_Rect usable;
    // A zero area means the bounds are unknown, and fitFactor() then leaves the scale alone.
    _usableArea = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? CGSizeMake(usable.w, usable.h) : CGSizeZero;
    scale *= fitFactor(windowSize, scale, _usableArea);
    _scale = _askedScale = scale;
    _window = SDL_CreateWindow("Vornix", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, pixels(windowSize.width, scale),
                               pixels(windowSize.height, scale), SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with, so
    // it is filled in before the query.
    SDL_VERSION(&info.version);
    if (!_window || !SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) {
        // The error is taken before close(), whose SDL calls could change it.
        bool ok = fail(outError, "no window on the X display");
        close();
        return ok;
    }
    _descriptor = ConnectionNumber(info.info.x11.display);
    _nativeWindow = info.info.x11.window;
    _translator.setWindowInPixels(pixelSize(windowSize, scale), scale);
    // Makes typing arrive as text events besides the key events.
    SDL_StartTextInput();
    return true;
}

// Shrinks but never enlarges, and keeps the proportions: 768 by 1024 on a desktop of 1024 by 700
// gives min(1, 1.33, 0.684), a window of 525 by 700. An empty size on either side gives 1.
CGFloat SDLWindow::fitFactor(CGSize windowSize, CGFloat scale, CGSize usableArea) {
    const CGFloat width = windowSize.width * scale, height = windowSize.height * scale;
    if (width <= 0 || height <= 0 || usableArea.width <= 0 || usableArea.height <= 0)
        return 1;
    return std::min({CGFloat(1), usableArea.width / width, usableArea.height / height});
}

void SDLWindow::resize(CGSize windowSize) {
    if (!_window)
        return;
    _windowSize = windowSize;
    // Starts from the device's scale, not the current one, so a shrunk window doesn't shrink
    // further at each turn: 525 by 700 becomes 933 by 700 and then 525 by 700 again.
    _scale = _askedScale = _deviceScale * fitFactor(windowSize, _deviceScale, _usableArea);
    _surfaceLost = true;
    SDL_SetWindowSize(_window, pixels(windowSize.width, _scale), pixels(windowSize.height, _scale));
    // Comes after the new size is set, because it reads the window's size back to find the right
    // and bottom edges.
    keepOnDisplay();
    _translator.setWindowInPixels(pixelSize(windowSize, _scale), _scale);
}

void SDLWindow::keepOnDisplay() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(_window, &x, &y);
    SDL_GetWindowSize(_window, &width, &height);
    // The inner minimum pulls the far edge in and the outer maximum wins, so a window larger than
    // the area keeps its top left corner in view. At 933 wide in 1024 from 0, a window at 200
    // moves to 91.
    const int left = std::max(usable.x, std::min(x, usable.x + usable.w - width));
    const int top = std::max(usable.y, std::min(y, usable.y + usable.h - height));
    if (left != x || top != y)
        SDL_SetWindowPosition(_window, left, top);
}

void SDLWindow::fitActualSize() {
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    if (width <= 0 || height <= 0 || _windowSize.width <= 0 || _windowSize.height <= 0)
        return;
    // Rounding makes the scale worked out from whole pixels slightly off: 933 / 1024 is 0.9111
    // where 700 / 768, or 0.9115, was asked. Recognising our own size keeps the exact scale.
    const bool asked = width == pixels(_windowSize.width, _askedScale) && height == pixels(_windowSize.height, _askedScale);
    // The smaller ratio shows the whole picture: 900 by 800 pixels for 768 by 1024 points gives
    // 0.78125, a picture of 600 by 800.
    const CGFloat scale = asked ? _askedScale : std::min(width / _windowSize.width, height / _windowSize.height);
    // A window made only wider or higher keeps its scale but gains a margin, which a finger's
    // place, a fraction of the whole window, takes in.
    _translator.setWindowInPixels(CGSizeMake(width, height), scale);
    if (scale == _scale)
        return;
    _scale = scale;
    _surfaceLost = true;
}

void SDLWindow::paintMargins(SDL_Surface* window, int pictureWidth, int pictureHeight) {
    const Uint32 colour = SDL_MapRGB(window->format, MarginColour >> 16 & 0xff, MarginColour >> 8 & 0xff, MarginColour & 0xff);
    // The right strip takes the full height and the bottom one only the picture's width, so they
    // don't overlap. A 600 by 800 picture in a 900 by 800 window leaves 300 by 800 at the right
    // and an empty bottom strip, which is skipped.
    const SDL_Rect margins[] = {{pictureWidth, 0, window->w - pictureWidth, window->h},
                                {0, pictureHeight, std::min(pictureWidth, window->w), window->h - pictureHeight}};
    for (const SDL_Rect& margin : margins)
        if (margin.w > 0 && margin.h > 0)
            SDL_FillRect(window, &margin, colour);
}

void SDLWindow::close() {
    // Makes a repeated close harmless: SDL counts the subsystem's users, and a second quit would
    // take away a use that isn't ours.
    if (!_window && _descriptor < 0)
        return;
    if (_window)
        SDL_DestroyWindow(_window);
    _window = nullptr;
    _frames = {};
    _descriptor = -1;
    _nativeWindow = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SDLWindow::setTitle(const std::string& title) {
    if (_window)
        SDL_SetWindowTitle(_window, title.c_str());
}

void SDLWindow::bringForward() {
    if (!_window)
        return;
    // A minimised window has to be restored first, as raising alone would not show it.
    if (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(_window);
    SDL_RaiseWindow(_window);
}

void SDLWindow::showMessage(const std::string& title, const std::string& text) {
    // Printed first, so the text is out even when no message box can be shown.
    std::fprintf(stderr, "%s\n", text.c_str());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

void SDLWindow::present(HostDelegate* delegate, CGRect area) {
    if (!_window)
        return;
    // Must come before _surfaceLost is taken below, since a changed scale sets it.
    fitActualSize();
    // The window's own pixels are lost when it was uncovered or resized: the whole picture is
    // drawn again and shown.
    const bool surfaceLost = std::exchange(_surfaceLost, false);
    CGRect drawn = CGRectZero;
    CGContextRef context = vorn_host::updateWindowForDisplay(delegate, _frames, _windowSize, _deviceScale, _scale, area,
                                                             surfaceLost, &drawn);
    const int width = static_cast<int>(CGBitmapContextGetWidth(context));
    const int height = static_cast<int>(CGBitmapContextGetHeight(context));
    SDL_Rect pixels{static_cast<int>(drawn.origin.x), static_cast<int>(drawn.origin.y),
                    static_cast<int>(drawn.size.width), static_cast<int>(drawn.size.height)};
    // Recorded even when empty, which is how SDLHost::frame() knows not to count the frame.
    _lastPresented = CGRectMake(pixels.x, pixels.y, pixels.w, pixels.h);
    if (pixels.w == 0 || pixels.h == 0)
        return;
    // The bitmap's premultiplied words of the machine's order are SDL's ARGB8888; the window
    // draws nothing under them, so they are copied as they are, the area alone.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
        CGBitmapContextGetData(context), width, height, 32,
        static_cast<int>(CGBitmapContextGetBytesPerRow(context)), SDL_PIXELFORMAT_ARGB8888);
    // Fetched at each present because a resize invalidates SDL's surface. SDL owns it, so only the
    // wrapper around the bitmap is freed below.
    SDL_Surface* window = SDL_GetWindowSurface(_window);
    if (frame && window) {
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        // The blit writes the clipped rectangle back into its target, so it gets a copy and the
        // area to update stays as it was.
        SDL_Rect target = pixels;
        SDL_BlitSurface(frame, &pixels, window, &target);
        if (surfaceLost && (window->w > width || window->h > height)) {
            // Margins lie outside the drawn area, so they need the whole window updated. They are
            // painted only after the surface was lost, as partial updates leave them untouched.
            paintMargins(window, width, height);
            SDL_UpdateWindowSurface(_window);
        } else {
            SDL_UpdateWindowSurfaceRects(_window, &pixels, 1);
        }
    }
    SDL_FreeSurface(frame);
}

bool SDLWindow::pumpEvents(const std::function<void(const HostEvent&)>& deliver, bool* needsPresenting) {
    bool open = true;
    SDL_Event event;
    // The window is checked at each turn because a delivered event can make the application close
    // it.
    while (_window && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // Only noted, so that the events behind the quit are still handled; the caller closes
            // on the false result.
            open = false;
            continue;
        }
        // Input that follows a resize is read at the scale of the window's new size.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            fitActualSize();
        // A change of size counts as a loss even when the scale stays the same, since the margins
        // have changed.
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
            needsPresenting) {
            *needsPresenting = true;
            _surfaceLost = true;
        }
        for (const HostEvent& translated : _translator.translate(event))
            deliver(translated);
    }
    return open;
}
