/*
 * Captures the microphone through an audio device and appends each buffer to a sound file. init
 * fixes the format, prepareToRecord opens the writer and record starts the device, whose callback,
 * captured, writes on the audio thread; _writing guards the writer between that thread and the
 * callers. An interruption pauses the device but leaves it and the file open, so a later record
 * goes on in the same file. stop finishes the file and tells the delegate.
 */
#include "platform/AVFoundation/AVAudioRecorder.h"

#include <cerrno>
#include <vector>

#include "platform/AVFoundation/AVAudioSettings.h"
#include "platform/Foundation/NSLog.h"

using namespace vorn_avfoundation;

VORN_DEFINE_CLASS(AVAudioRecorder, NSObject)

AVAudioRecorder::~AVAudioRecorder() {
    _device.close();
    // A recording never stopped still gets its length.
    if (_writer.isOpen())
        (void)_writer.finish();
    if (_listening)
        AVAudioSession::sharedInstance()->removeListener(this);
}

bool AVAudioRecorder::initWithURL_settings_error(NSURL* url, NSDictionary* settings, Ref<NSError>* outError) {
    if (!url || !url->isFileURL() || !audioFormatFromSettings(settings, &_format)) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(NSOSStatusErrorDomain,
                                                               kAudioFormatUnsupportedDataFormatError, nullptr);
        return false;
    }
    _url = url;
    _settings = settings ? settings : NSDictionary::dictionary().get();
    _meter.reset(_format.channels);
    AVAudioSession::sharedInstance()->addListener(this);
    _listening = true;
    return true;
}

bool AVAudioRecorder::prepareToRecord() {
    std::lock_guard guard(_writing);
    // An open writer means a paused recording or one already prepared. Its frame count must stand,
    // so _frames is zeroed only for a newly opened file.
    if (_writer.isOpen())
        return true;
    if (!_url || !_writer.open(_url->path()->UTF8String(), _format)) {
        NSLog(NS("AVAudioRecorder: cannot create %@ (%s)"), _url.get(), std::strerror(errno));
        return false;
    }
    _frames = 0;
    return true;
}

bool AVAudioRecorder::record() {
    if (_recording)
        return true;
    if (!prepareToRecord())
        return false;
    std::string reason;
    if (!_device.isOpen() &&
        !_device.open(true, sampleLayout(_format), [this](uint8_t* bytes, size_t length) { captured(bytes, length); }, &reason)) {
        NSLog(NS("AVAudioRecorder: cannot open the microphone (%s)"), reason.c_str());
        return false;
    }
    _device.setRunning(true);
    _recording = true;
    return true;
}

void AVAudioRecorder::captured(const uint8_t* bytes, size_t length) {
    const size_t frameBytes = _format.bytesPerFrame();
    // The division drops a partial frame: 4097 bytes of 2-byte frames give 2048 frames, and 4096
    // bytes are written.
    const size_t frames = length / frameBytes;
    {
        std::lock_guard guard(_writing);
        // Each buffer reaches the file at once: a recording cut short keeps what was captured.
        if (!_writer.append(bytes, frames * frameBytes) || !_writer.flush())
            return;
    }
    // Reached only after a good write, so currentTime leaves out buffers that failed.
    _frames += frames;
    if (!_meteringEnabled)
        return;
    _meterSamples.resize(frames * _format.channels);
    decodeSamples(bytes, _meterSamples.size(), _format, _meterSamples.data());
    _meter.addFrames(_meterSamples.data(), frames);
}

void AVAudioRecorder::stop() {
    // Closed before _writing is taken: captured needs that lock, and a close that waits for a
    // running callback would otherwise hang.
    _device.close();
    bool written;
    {
        std::lock_guard guard(_writing);
        if (!_writer.isOpen())
            return;
        written = _writer.finish();
    }
    _recording = false;
    // The delegate may drop the last reference. The lock is already released, so it may also call
    // record again.
    Ref<AVAudioRecorder> hold = this;
    if (_delegate)
        _delegate->audioRecorderDidFinishRecording_successfully(this, written);
}

double AVAudioRecorder::currentTime() const {
    return static_cast<double>(_frames.load()) / _format.sampleRate;
}

void AVAudioRecorder::audioSessionBeginInterruption() {
    if (!_recording)
        return;
    _device.setRunning(false);
    _recording = false;
    if (_delegate)
        _delegate->audioRecorderBeginInterruption(this);
}
