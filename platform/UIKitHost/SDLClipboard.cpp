/*
 * Passes text between the application and SDL's clipboard, giving no value when there is none and
 * freeing SDL's copy once a string holds it.
 */
#include "platform/UIKitHost/SDLClipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

std::optional<std::string> SDLClipboard::text() {
    if (!SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    std::string copied(text);
    SDL_free(text);
    return copied;
}

void SDLClipboard::setText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }
