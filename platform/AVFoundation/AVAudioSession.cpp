/*
 * Holds the application's audio state and passes the driver's reports on. The category and the
 * active flag together decide whether input counts as available, and a remembered copy of that
 * answer lets a device change be reported to the delegate just when the answer flips. The
 * beginning of an interruption goes to the listeners and then the delegate, its end to the
 * delegate alone.
 */
#include "platform/AVFoundation/AVAudioSession.h"

#include <algorithm>

#include "platform/AudioToolbox/SDLAudioDevice.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSDictionary.h"

VORN_DEFINE_CLASS(AVAudioSession, NSObject)

AVAudioSession* AVAudioSession::sharedInstance() {
    static AVAudioSession* const session = make<AVAudioSession>().leakRef();
    return session;
}

bool AVAudioSession::setCategory_error(NSString* category, Ref<NSError>* outError) {
    // A refused category, null included, leaves the earlier one in place, so _category stays
    // non-null for inputIsAvailable to call into.
    if (!category || (!category->isEqualToString(AVAudioSessionCategoryPlayAndRecord) &&
                      !category->isEqualToString(AVAudioSessionCategoryPlayback))) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(NSOSStatusErrorDomain, -50, nullptr);
        return false;
    }
    _category = category;
    return true;
}

bool AVAudioSession::setActive_error(bool active, Ref<NSError>* outError) {
    std::string reason;
    // Deactivating skips the driver and just clears the flag. A failed start returns before
    // _active changes.
    if (active && !vorn_audio::SDLAudioDevice::startAudio(&reason)) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                AVFoundationErrorDomain, AVAudioSessionErrorCodeCannotStartPlaying,
                NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(reason).get(),
                                                          NSLocalizedDescriptionKey)
                    .get());
        return false;
    }
    _active = active;
    // Takes the new baseline without telling the delegate, so the next device report is compared
    // with the state after this call.
    _inputWasAvailable = inputIsAvailable();
    return true;
}

bool AVAudioSession::inputIsAvailable() const {
    return _active && _category->isEqualToString(AVAudioSessionCategoryPlayAndRecord) &&
           vorn_audio::SDLAudioDevice::captureDeviceCount() > 0;
}

void AVAudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    dispatch_async(dispatch_get_main_queue(), [response = std::move(response)] {
        if (response)
            response(true);
    });
}

void AVAudioSession::addListener(AVAudioSessionListener* listener) {
    _listeners.push_back(listener);
}

void AVAudioSession::removeListener(AVAudioSessionListener* listener) {
    // Drops every entry for the listener: one added twice is called twice but needs a single
    // removal.
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

void AVAudioSession::audioDriverDidBeginInterruption() {
    // Walks a copy, since a listener that adds or removes itself during the call would invalidate
    // iterators into _listeners.
    for (AVAudioSessionListener* listener : std::vector<AVAudioSessionListener*>(_listeners))
        listener->audioSessionBeginInterruption();
    if (_delegate)
        _delegate->beginInterruption();
}

void AVAudioSession::audioDriverDidEndInterruption() {
    if (_delegate)
        _delegate->endInterruption();
}

void AVAudioSession::audioDriverInputDevicesChanged() {
    const bool available = inputIsAvailable();
    if (available == _inputWasAvailable)
        return;
    _inputWasAvailable = available;
    if (_delegate)
        _delegate->inputIsAvailableChanged(available);
}
