#pragma once
// The application's use of audio: its category (what it means to do), whether it is active,
// whether a microphone is there, and the interruptions the audio driver reports. There is one
// session, made on first use; its delegate and its listeners are told on the main thread.
//
// The driver's changes reach the session through the audioDriver... operations, called by
// whoever pumps the driver's events (the desktop host) or by a test acting as the driver.
#include <functional>
#include <vector>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* AVAudioSessionCategoryPlayAndRecord = NS("AVAudioSessionCategoryPlayAndRecord");
inline constexpr NSString* AVAudioSessionCategoryPlayback = NS("AVAudioSessionCategoryPlayback");
inline constexpr NSString* AVFoundationErrorDomain = NS("AVFoundationErrorDomain");
inline constexpr NSString* NSOSStatusErrorDomain = NS("NSOSStatusErrorDomain");
// The platform's status for "the session cannot do that now".
inline constexpr NSInteger AVAudioSessionErrorCodeCannotStartPlaying = 0x21706c61;  // '!pla'

class AVAudioSessionDelegate {
public:
    virtual ~AVAudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
    virtual void inputIsAvailableChanged(bool) {}
};

// Recorders and players hear of interruptions to pause themselves.
class AVAudioSessionListener {
public:
    virtual ~AVAudioSessionListener() = default;
    virtual void audioSessionBeginInterruption() = 0;
};

class AVAudioSession : public NSObject {
    VORN_DECLARE_CLASS(AVAudioSession)
public:
    AVAudioSession() = default;
    static AVAudioSession* sharedInstance();

    NSString* category() const { return _category.get(); }
    // Only the two categories the application uses.
    bool setCategory_error(NSString* category, Ref<NSError>* outError);
    // Activating starts the audio driver; false with its reason when it cannot start.
    bool setActive_error(bool active, Ref<NSError>* outError);
    bool isActive() const { return _active; }
    // A microphone is there (the driver names a capture device) and the category records.
    bool inputIsAvailable() const;
    // Every request is granted: nothing stands between the application and the microphone
    // here. The answer comes on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> response);

    AVAudioSessionDelegate* delegate() const { return _delegate; }
    void setDelegate(AVAudioSessionDelegate* delegate) { _delegate = delegate; }

    void addListener(AVAudioSessionListener* listener);
    void removeListener(AVAudioSessionListener* listener);

    // The driver's reports, on the main thread.
    void audioDriverDidBeginInterruption();
    void audioDriverDidEndInterruption();
    void audioDriverInputDevicesChanged();

private:
    Ref<NSString> _category = AVAudioSessionCategoryPlayback;
    bool _active = false;
    bool _inputWasAvailable = false;
    AVAudioSessionDelegate* _delegate = nullptr;
    std::vector<AVAudioSessionListener*> _listeners;
};
