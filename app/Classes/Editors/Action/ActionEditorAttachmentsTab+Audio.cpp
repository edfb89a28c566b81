// The attachments tab's recording and playback: one recorder or one player at a time, the levels
// view in the row of the sound, and the audio session made active for each and released after.
#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/QuickEntryEditor.h"
#include "platform/AudioToolbox/SDLAudioDevice.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

constexpr NSString* RecordingName = NS("Audio.caf");
constexpr CGFloat StatusFontSize = 14;
// In seconds; startRecording turns it into 0.1 * NSEC_PER_SEC = 100,000,000 nanoseconds.
constexpr NSTimeInterval RecordingStartDelay = 0.1;

// Only writes to the log, despite the name; callers that want the error on screen call
// AppController::presentError as well. The format needs one %@ for the description.
void logAndPresent(NSString* format, NSError* error) {
    NSLog(format, error ? error->localizedDescription().get() : nullptr);
}

// The session made ready for the category: false with the failure logged and shown.
bool activateSession(NSString* category, NSString* categoryFailure, NSString* overallFailure) {
    AVAudioSession* session = AVAudioSession::sharedInstance();
    Ref<NSError> error;
    // The category is set before the session is activated, and a failure there skips the
    // activation. Either way error holds the failure of the step that stopped.
    if (!session->setCategory_error(category, &error)) {
        logAndPresent(categoryFailure, error.get());
    } else if (!session->setActive_error(true, &error)) {
        logAndPresent(NS("Couldn't set audion session to active: %@"), error.get());
    } else {
        return true;
    }
    // Reached only after a failure, so the log gets two entries, the failed step and then the
    // overall one, while the user sees a single alert.
    logAndPresent(overallFailure, error.get());
    AppController::presentError(error.get());
    return false;
}

}  // namespace

bool ActionEditorAttachmentsTab::audioInputIsAvailable() const {
    if (AVAudioSession::sharedInstance()->inputIsAvailable())
        return true;
    // Before the session records, ask the driver whether it has a microphone at all.
    std::string reason;
    // The order counts: the driver must be started before its capture devices can be counted, and
    // a failed start means no microphone.
    return vorn_audio::SDLAudioDevice::startAudio(&reason) && vorn_audio::SDLAudioDevice::captureDeviceCount() > 0;
}

void ActionEditorAttachmentsTab::updateRecordButton() {
    if (!_recordButton)
        return;
    // While a sound is recorded or played the button is the way to stop it, so it stays enabled
    // even if the microphone disappears.
    _recordButton->setEnabled(isRecording() || isPlaying() || audioInputIsAvailable());
    NSString* image = isPlaying() ? NS("StopPlayingButton.png") : isRecording() ? NS("StopRecordingButton.png")
                                                                                : NS("MicButton.png");
    _recordButton->setImage_forState(UIImage::imageNamed(image).get(), UIControlStateNormal);
}

// The reported value is ignored; updateRecordButton asks for the availability again and also
// weighs recording and playback.
void ActionEditorAttachmentsTab::inputIsAvailableChanged(bool) { updateRecordButton(); }

void ActionEditorAttachmentsTab::becomeAudioSessionDelegate() { AVAudioSession::sharedInstance()->setDelegate(this); }

void ActionEditorAttachmentsTab::resignAudioSessionDelegate() {
    AVAudioSession* session = AVAudioSession::sharedInstance();
    // Another object may have become the delegate since; its session must then be neither
    // deactivated nor taken from it.
    if (session->delegate() != this)
        return;
    deactivateAudioSession();
    session->setDelegate(nullptr);
}

void ActionEditorAttachmentsTab::deactivateAudioSession() {
    Ref<NSError> error;
    if (!AVAudioSession::sharedInstance()->setActive_error(false, &error))
        logAndPresent(NS("Error setting audio session to inactive: %@"), error.get());
}

void ActionEditorAttachmentsTab::detachAudioLevelsView() {
    if (_audioLevelsView && _audioLevelsView->superview())
        _audioLevelsView->removeFromSuperview();
}

void ActionEditorAttachmentsTab::clearSelectionAndReload() {
    if (!_tableView)
        return;
    // The selection is cleared before the reload, while the selected index path still matches the
    // rows on show.
    if (Ref<NSIndexPath> selected = _tableView->indexPathForSelectedRow())
        _tableView->deselectRowAtIndexPath_animated(selected.get(), false);
    _tableView->reloadData();
}

void ActionEditorAttachmentsTab::recordOrStop(NSObject*) {
    if (isRecording())
        stopRecording();
    else if (isPlaying())
        stopPlaying();
    else
        startRecording();
}

void ActionEditorAttachmentsTab::startRecording() {
    // The answer may come much later, so the callback, and the delayed block inside it, each keep
    // the tab alive.
    Ref<ActionEditorAttachmentsTab> self = this;
    AVAudioSession::sharedInstance()->requestRecordPermission([self](bool granted) {
        if (granted) {
            dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(RecordingStartDelay * NSEC_PER_SEC)),
                           dispatch_get_main_queue(), [self] { self->startRecordWithPermission(); });
            return;
        }
        Ref<UIAlertView> alert = make<UIAlertView>();
        alert->setTitle(EditorLocalizedString(NS("Unable to Make Recording")).get());
        alert->setMessage(EditorLocalizedString(
                              NS("Vornix does not have access to the microphone. Go to the Settings app to enable access."))
                              .get());
        // addButtonWithTitle returns the new button's index, which makes the single Done button
        // the cancel button too.
        alert->setCancelButtonIndex(alert->addButtonWithTitle(EditorLocalizedString(NS("Done")).get()));
        alert->show();
    });
}

void ActionEditorAttachmentsTab::startRecordWithPermission() {
    // Checked again because a recording or playback may have begun during the question and the
    // delay. Both use the file at _soundFileURL, so they must not overlap.
    if (isRecording() || isPlaying() || !audioInputIsAvailable())
        return;
    // Held locally until the session is active, so a failure up to that point leaves the tab's
    // state as it was.
    Ref<AVAudioRecorder> recorder = make<AVAudioRecorder>();
    Ref<NSError> error;
    if (!recorder->initWithURL_settings_error(_soundFileURL.get(), nullptr, &error)) {
        logAndPresent(NS("Error recording audio: %@"), error.get());
        AppController::presentError(error.get());
        return;
    }
    if (!activateSession(AVAudioSessionCategoryPlayAndRecord,
                         NS("Couldn't set audion session category to AVAudioSessionCategoryPlayAndRecord: %@"),
                         NS("Error recording audio: %@")))
        return;
    _audioRecorder = recorder;
    _audioRecorder->setDelegate(this);
    if (!_audioRecorder->record()) {
        // Cleared again, since a recorder left here would make stopRecordingAndBlockIfNecessary
        // wait for an end that never comes.
        _audioRecorder = nullptr;
        NSLog(NS("Error recording audio: %@"), NS("the microphone cannot be opened"));
        return;
    }
    _audioLevelsView->startMeteringLevelsForAudioRecorder(_audioRecorder.get());
    updateRecordButton();
    if (!_tableView)
        return;
    // The reload comes first so that the extra row for the meters exists when it is selected. With
    // 3 attachments in rows 0 to 2, that row is 3.
    _tableView->reloadData();
    Ref<NSIndexPath> last = indexPathForRow_inSection(static_cast<NSInteger>(_attachments->count()), 0);
    _tableView->selectRowAtIndexPath_animated_scrollPosition(last.get(), true, UITableViewScrollPositionBottom);
}

// Only asks the recorder to stop. Storing the sound and resetting the tab happen in
// audioRecorderDidFinishRecording_successfully.
void ActionEditorAttachmentsTab::stopRecording() {
    if (_audioRecorder)
        _audioRecorder->stop();
}

void ActionEditorAttachmentsTab::stopRecordingAndBlockIfNecessary() {
    if (!_audioRecorder)
        return;
    // A date in the distant past makes each pass of the loop below handle what is ready and return
    // at once. The finish callback clears _audioRecorder and stores the sound within such a pass,
    // so the recording is stored by the time the condition is tested again.
    stopRecording();
    // The recorder reports its end on this thread; wait for it so the recording is stored first.
    while (_audioRecorder)
        NSRunLoop::currentRunLoop()->runMode_beforeDate(UITrackingRunLoopMode, NSDate::distantPast().get());
}

void ActionEditorAttachmentsTab::audioRecorderBeginInterruption(AVAudioRecorder* recorder) {
    // What was recorded so far is kept.
    recorder->stop();
    // stop may already have reported the end, in which case _audioRecorder is cleared and the
    // recording stored. Otherwise the end is handled here, and a later report fails the same
    // comparison, so nothing is stored twice.
    if (_audioRecorder.get() == recorder)
        audioRecorderDidFinishRecording_successfully(recorder, true);
}

void ActionEditorAttachmentsTab::audioRecorderDidFinishRecording_successfully(AVAudioRecorder* recorder, bool success) {
    if (recorder != _audioRecorder.get())
        return;
    Ref<ActionEditorAttachmentsTab> hold = this;
    // Cleared before events run and the sound is saved, so a second report that arrives in the
    // meantime is turned away by the check above.
    _audioRecorder->setDelegate(nullptr);
    _audioRecorder = nullptr;
    if (success) {
        // Without a superview the meters are in no row, and there is no place for the label. The
        // label copies the meters' frame, and the row is remembered before they are detached from
        // it.
        if (UIView* row = _audioLevelsView->superview()) {
            Ref<UILabel> saving = make<UILabel>(_audioLevelsView->frame());
            saving->setText(EditorLocalizedString(NS("Saving...")).get());
            saving->setTextColor(UIColor::grayColor().get());
            saving->setFont(UIFont::systemFontOfSize(StatusFontSize).get());
            detachAudioLevelsView();
            row->addSubview(saving.get());
            row->setNeedsDisplay();
        }
        // Lets the pending drawing happen, so that "Saving..." appears before the save occupies
        // this thread.
        AppController::runPendingEventsInCurrentRunLoop();
        saveRecording();
    }
    // Needed when the recording failed or there was no row; after the label took the meters' place
    // this does nothing.
    detachAudioLevelsView();
    updateRecordButton();
    clearSelectionAndReload();
    deactivateAudioSession();
}

void ActionEditorAttachmentsTab::saveRecording() {
    if (isDatabaseStillLoading()) {
        // The block captures the file's URL rather than the tab, so it does not depend on the
        // tab's lifetime.
        Ref<NSURL> recording = _soundFileURL;
        addQuickEntryAttachment(RecordingName, [recording](NSString* path) {
            Ref<NSError> error;
            // A move fails if something already exists at the target, so that is removed first;
            // the result is ignored because usually there is nothing to remove.
            NSFileManager* files = NSFileManager::defaultManager();
            (void)files->removeItemAtPath_error(path, nullptr);
            if (files->moveItemAtPath_toPath_error(recording->path(), path, &error))
                return true;
            NSLog(NS("Error moving audio file: %@"), error ? error->localizedDescription().get() : nullptr);
            return false;
        });
        return;
    }
    // The file is read whole into memory. If it cannot be read, no attachment is added and no undo
    // name is set.
    Ref<NSData> contents = NSData::dataWithContentsOfFile(_soundFileURL->path());
    if (!contents)
        return;
    addAttachmentWithName_flatFileContents_thumbnailData(RecordingName, contents.get(), nullptr);
    EditorSetUndoActionName(NS("Record Audio"));
}

void ActionEditorAttachmentsTab::beginPlaybackOnRow(NSInteger row) {
    Ref<ActionEditorAttachmentsTab> hold = this;
    auto finish = [this] { clearSelectionAndReload(); };
    // Also turns away the meters' extra row during a recording: with 2 attachments only rows 0 and
    // 1 can be played.
    if (row < 0 || row >= static_cast<NSInteger>(_attachments->count()))
        return;
    // The player opens a file, so the attachment's data is first written to _soundFileURL,
    // replacing the last recording or playback there. The failures from here on reset the index
    // and reload the table, leaving no row marked as playing.
    Ref<NSData> data = dataForAttachment(_attachments->objectAtIndex(static_cast<NSUInteger>(row)));
    if (!data || !data->writeToFile_options_error(_soundFileURL->path(), 0, nullptr)) {
        _playbackAttachmentIndex = NoRow;
        finish();
        return;
    }
    Ref<AVAudioPlayer> player = make<AVAudioPlayer>();
    Ref<NSError> error;
    if (!player->initWithContentsOfURL_error(_soundFileURL.get(), &error)) {
        logAndPresent(NS("Error creating audio player: %@"), error.get());
        _playbackAttachmentIndex = NoRow;
        finish();
        return;
    }
    if (!activateSession(AVAudioSessionCategoryPlayback,
                         NS("Couldn't set audion session category to AVAudioSessionCategoryPlayback: %@"),
                         NS("Error playing audio: %@"))) {
        _playbackAttachmentIndex = NoRow;
        finish();
        return;
    }
    // The row and the player are set before finish reloads the table, so the rows are rebuilt with
    // the playback already known.
    _playbackAttachmentIndex = row;
    _audioPlayer = player;
    _audioPlayer->setDelegate(this);
    _audioPlayer->play();
    _audioLevelsView->startMeteringLevelsForAudioPlayer(_audioPlayer.get());
    updateRecordButton();
    finish();
}

void ActionEditorAttachmentsTab::stopPlaying() {
    if (!_audioPlayer)
        return;
    // The callback clears _audioPlayer, so this reference keeps the player alive until the call
    // returns.
    Ref<AVAudioPlayer> player = _audioPlayer;
    player->stop();
    // Called directly because stopping a player by hand is not reported as finished. If a report
    // does come as well, the comparison with _audioPlayer ignores it.
    audioPlayerDidFinishPlaying_successfully(player.get(), true);
}

void ActionEditorAttachmentsTab::audioPlayerDidFinishPlaying_successfully(AVAudioPlayer* player, bool) {
    if (player != _audioPlayer.get())
        return;
    Ref<ActionEditorAttachmentsTab> hold = this;
    // The success flag is unused: a playback that ended early is tidied up just like a complete
    // one.
    _audioPlayer->setDelegate(nullptr);
    _audioPlayer = nullptr;
    // Reset before the reload, so the rebuilt rows no longer treat this one as playing. The
    // session is released last, when the player is gone and the button is back to recording.
    _playbackAttachmentIndex = NoRow;
    detachAudioLevelsView();
    clearSelectionAndReload();
    updateRecordButton();
    deactivateAudioSession();
}
