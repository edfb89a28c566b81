#include "platform/UIKitHost/SDLWindow.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cmath>
#include <utility>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

bool fail(Ref<NSError>* outError, const std::string& what) {
    if (outError) {
        auto userInfo = NSDictionary::dictionaryWithObject_forKey(
            NSString::stringWithUTF8String(what + ": " + SDL_GetError()).get(), NSLocalizedDescriptionKey);
        *outError = NSError::errorWithDomain_code_userInfo(SDLHostErrorDomain, SDLHostOpenError, userInfo.get());
    }
    return false;
}

int pixels(CGFloat points, CGFloat scale) { return static_cast<int>(std::lround(points * scale)); }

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
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale *= fitFactor(windowSize, scale, CGSizeMake(usable.w, usable.h));
    _scale = scale;
    _window = SDL_CreateWindow("Vornix", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, pixels(windowSize.width, scale),
                               pixels(windowSize.height, scale), SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!_window || !SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) {
        bool ok = fail(outError, "no window on the X display");
        close();
        return ok;
    }
    _descriptor = ConnectionNumber(info.info.x11.display);
    _nativeWindow = info.info.x11.window;
    _translator.setWindow(windowSize, scale);
    SDL_StartTextInput();
    return true;
}

CGFloat SDLWindow::fitFactor(CGSize windowSize, CGFloat scale, CGSize usableArea) {
    const CGFloat longSide = std::max(windowSize.width, windowSize.height) * scale;
    const CGFloat shortSide = std::min(windowSize.width, windowSize.height) * scale;
    if (longSide <= 0 || usableArea.width <= 0 || usableArea.height <= 0)
        return 1;
    // Portrait needs the long side in height, landscape in width.
    const CGFloat fit = std::min({CGFloat(1), usableArea.height / longSide, usableArea.width / longSide,
                                  usableArea.width / shortSide, usableArea.height / shortSide});
    return fit;
}

void SDLWindow::resize(CGSize windowSize) {
    if (!_window)
        return;
    _windowSize = windowSize;
    _surfaceLost = true;
    SDL_SetWindowSize(_window, pixels(windowSize.width, _scale), pixels(windowSize.height, _scale));
    _translator.setWindow(windowSize, _scale);
}

void SDLWindow::close() {
    if (!_window && _descriptor < 0)
        return;
    if (_window)
        SDL_DestroyWindow(_window);
    _window = nullptr;
    _frame = nullptr;
    _descriptor = -1;
    _nativeWindow = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SDLWindow::setTitle(const std::string& title) {
    if (_window)
        SDL_SetWindowTitle(_window, title.c_str());
}

void SDLWindow::present(HostDelegate* delegate, CGRect area) {
    if (!_window)
        return;
    const CGContext* last = _frame.get();
    CGContextRef context = vorn_host::reuseWindowContext(_frame, _windowSize, _scale);
    // The window's own pixels are lost when it was uncovered or resized.
    const bool surfaceLost = std::exchange(_surfaceLost, false);
    const bool kept = last == context && !surfaceLost;
    const int width = static_cast<int>(CGBitmapContextGetWidth(context));
    const int height = static_cast<int>(CGBitmapContextGetHeight(context));
    const CGRect drawn = kept ? vorn_host::damagedPixels(area, _scale, size_t(width), size_t(height))
                              : CGRectMake(0, 0, width, height);
    SDL_Rect pixels{static_cast<int>(drawn.origin.x), static_cast<int>(drawn.origin.y),
                    static_cast<int>(drawn.size.width), static_cast<int>(drawn.size.height)};
    _lastPresented = CGRectMake(pixels.x, pixels.y, pixels.w, pixels.h);
    if (pixels.w == 0 || pixels.h == 0)
        return;
    // drawWindow paints every pixel of the area (black first), so nothing of the last frame
    // shows through it.
    vorn_host::drawWindowArea(delegate, context, _windowSize,
                              CGRectMake(pixels.x / _scale, pixels.y / _scale, pixels.w / _scale, pixels.h / _scale));
    // The bitmap's premultiplied words of the machine's order are SDL's ARGB8888; the window
    // draws nothing under them, so they are copied as they are, the area alone.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
        CGBitmapContextGetData(context), width, height, 32,
        static_cast<int>(CGBitmapContextGetBytesPerRow(context)), SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* window = SDL_GetWindowSurface(_window);
    if (frame && window) {
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_Rect target = pixels;
        SDL_BlitSurface(frame, &pixels, window, &target);
        SDL_UpdateWindowSurfaceRects(_window, &pixels, 1);
    }
    SDL_FreeSurface(frame);
}

bool SDLWindow::pumpEvents(const std::function<void(const HostEvent&)>& deliver, bool* needsPresenting) {
    bool open = true;
    SDL_Event event;
    while (_window && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            open = false;
            continue;
        }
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
