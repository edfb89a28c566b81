/*
 * Loads a whole sound file into memory and feeds it to the speaker from the audio device's
 * callback. An init must succeed first, since the device is opened in the format it read. play
 * opens the device and sets it running; fill then copies bytes out and moves _position, which it
 * shares with currentTime. When the data runs out, fill queues finished on the main queue, which
 * closes the device and calls the delegate.
 */
#include "platform/AVFoundation/AVAudioPlayer.h"

#include <cstring>
#include <vector>

#include "platform/AVFoundation/AVAudioSettings.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"

using namespace vorn_avfoundation;

VORN_DEFINE_CLASS(AVAudioPlayer, NSObject)

AVAudioPlayer::~AVAudioPlayer() {
    _device.close();
    if (_listening)
        AVAudioSession::sharedInstance()->removeListener(this);
}

bool AVAudioPlayer::initWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError) {
    Ref<NSData> data =
        url && url->isFileURL() ? NSData::dataWithContentsOfFile_options_error(url->path(), 0, outError) : nullptr;
    if (!data)
        return false;
    _url = url;
    return initWithData_error(data.get(), outError);
}

bool AVAudioPlayer::initWithData_error(NSData* data, Ref<NSError>* outError) {
    std::string reason;
    if (!data || !readCAF(data->bytes(), data->length(), &_contents, &reason)) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                NSOSStatusErrorDomain, kAudioFileUnsupportedFileTypeError,
                NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(reason).get(),
                                                          NSLocalizedDescriptionKey)
                    .get());
        return false;
    }
    _meter.reset(_contents.format.channels);
    AVAudioSession::sharedInstance()->addListener(this);
    _listening = true;
    return true;
}

bool AVAudioPlayer::prepareToPlay() {
    if (_device.isOpen())
        return true;
    std::string reason;
    if (!_device.open(false, sampleLayout(_contents.format), [this](uint8_t* buffer, size_t length) { fill(buffer, length); },
                      &reason)) {
        NSLog(NS("AVAudioPlayer: cannot open the speaker (%s)"), reason.c_str());
        return false;
    }
    return true;
}

bool AVAudioPlayer::play() {
    if (_playing)
        return true;
    // A player that ran to its end starts over; one stopped halfway goes on from _position, which
    // stop leaves alone.
    if (_position >= _contents.data.size())
        _position = 0;
    _endReported = false;
    if (!prepareToPlay())
        return false;
    _device.setRunning(true);
    _playing = true;
    return true;
}

void AVAudioPlayer::stop() {
    _device.close();
    _playing = false;
}

double AVAudioPlayer::duration() const {
    return static_cast<double>(_contents.frameCount()) / _contents.format.sampleRate;
}

double AVAudioPlayer::currentTime() const {
    return static_cast<double>(_position.load() / _contents.format.bytesPerFrame()) / _contents.format.sampleRate;
}

void AVAudioPlayer::fill(uint8_t* buffer, size_t length) {
    const size_t position = _position;
    // With 1000 bytes left and a 4096-byte buffer, 1000 are copied and 3096 zeroed; at the end
    // taken is 0 and the whole buffer is silence.
    const size_t taken = std::min(length, _contents.data.size() - position);
    std::memcpy(buffer, _contents.data.data() + position, taken);
    // Silence is zero in every layout this plays.
    std::memset(buffer + taken, 0, length - taken);
    std::vector<float> samples;
    if (_meteringEnabled && taken > 0) {
        // Only the taken bytes are metered, so the silence after the end does not lower the
        // average.
        samples.resize(taken / (_contents.format.bitsPerChannel / 8));
        decodeSamples(buffer, samples.size(), _contents.format, samples.data());
    }
    {
        std::lock_guard<std::mutex> hold(_playedLock);
        if (!samples.empty())
            _meter.addFrames(samples.data(), samples.size() / _contents.format.channels);
        _position = position + taken;
    }
    // exchange answers the old value, so one buffer queues finished though silent ones may follow.
    // The Ref keeps the player alive until the block has run.
    if (_position >= _contents.data.size() && !_endReported.exchange(true)) {
        Ref<AVAudioPlayer> player = this;
        dispatch_async(dispatch_get_main_queue(), [player] { player->finished(); });
    }
}

void AVAudioPlayer::finished() {
    // A stop made while this call was queued has cleared _playing.
    if (!_playing)
        return;
    stop();
    if (_delegate)
        _delegate->audioPlayerDidFinishPlaying_successfully(this, true);
}
