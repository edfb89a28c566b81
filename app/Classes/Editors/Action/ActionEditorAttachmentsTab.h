#pragma once
// The Attachments tab: the files attached to an action, with photos from the camera or the
// library, pasted images, audio recorded from the microphone and played inline with level
// meters, and attachments opened (images in a zoomable preview, documents in the web view,
// anything else through the open-in menu), copied, pasted or deleted from a long-press menu.
//
// With the database open the rows are the action's TQMAttachments in note order. While it is
// still loading (quick entry) each new attachment is a file in the Documents folder named after
// the entry and attachment numbers, and a dictionary ("name", "dateAdded", "attachmentNumber")
// in the list, for quick entry to file later.
//
// The tab is idle, recording or playing, never both. A recording that is stopped is stored
// before the editor goes away.
#include "app/Classes/Editors/Action/ActionEditorTab.h"
#include "app/Classes/Editors/Attachments/AttachmentsTableView.h"
#include "app/Classes/Editors/Attachments/AudioLevelsView.h"
#include "platform/AVFoundation/AVAudioPlayer.h"
#include "platform/AVFoundation/AVAudioRecorder.h"
#include "platform/AVFoundation/AVAudioSession.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIDocumentInteractionController.h"
#include "platform/UIKit/UIImagePickerController.h"

class QuickEntryEditor;

inline constexpr NSString* ActionEditorAttachmentsTabNibName = NS("ActionEditorAttachmentsTab");

enum class AttachmentKind { Image, Document, Audio, Other };

class ActionEditorAttachmentsTab : public ActionEditorTab,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public AttachmentsTableViewDataSource,
                                   public UIActionSheetDelegate,
                                   public UIImagePickerControllerDelegate,
                                   public UIDocumentInteractionControllerDelegate,
                                   public AVAudioSessionDelegate,
                                   public AVAudioPlayerDelegate,
                                   public AVAudioRecorderDelegate {
    VORN_DECLARE_CLASS(ActionEditorAttachmentsTab)
public:
    static constexpr NSInteger Tag = 4;
    static constexpr CGFloat PreviewMaxSize = 32;
    static constexpr CGFloat JPEGQuality = 0.7;
    static constexpr CGRect AudioLevelsFrame = {{20, 7}, {250, 30}};
    static constexpr NSInteger NoRow = -1;

    ~ActionEditorAttachmentsTab() override;

    // The MIME type of a lower-case extension, or null; the lookup is exact.
    static NSString* mimeTypeForExtension(NSString* extension);
    static AttachmentKind kindForExtension(NSString* extension);
    // A single file name in the temporary folder for an attachment's name from anywhere: no "/",
    // never "." or "..", never empty, ending in the extension.
    static Ref<NSString> temporaryFileNameForAttachmentName(NSString* name, NSString* extension);

    // Outlets of the interface file.
    AttachmentsTableView* tableView() const { return _tableView.get(); }
    void setTableView(AttachmentsTableView* view) { _tableView = view; }
    UIButton* recordButton() const { return _recordButton.get(); }
    void setRecordButton(UIButton* button) { _recordButton = button; }
    UIButton* pictureButton() const { return _pictureButton.get(); }
    void setPictureButton(UIButton* button) { _pictureButton = button; }

    NSArray* attachments() const { return _attachments.get(); }
    AVAudioRecorder* audioRecorder() const { return _audioRecorder.get(); }
    AVAudioPlayer* audioPlayer() const { return _audioPlayer.get(); }
    AudioLevelsView* audioLevelsView() const { return _audioLevelsView.get(); }
    NSURL* soundFileURL() const { return _soundFileURL.get(); }
    NSInteger playbackAttachmentIndex() const { return _playbackAttachmentIndex; }
    UIActionSheet* imageSourceTypeActionSheet() const { return _imageSourceTypeActionSheet.get(); }
    UIDocumentInteractionController* documentInteractionController() const { return _documentInteractionController.get(); }
    NSSet* temporaryAttachmentFileURLs() const { return _temporaryAttachmentFileURLs.get(); }
    QuickEntryEditor* quickEntryEditor() const;
    bool isRecording() const { return _audioRecorder != nullptr; }
    bool isPlaying() const { return _audioPlayer != nullptr; }

    // The extension (lower case) of a row's file, or null when it cannot be read.
    Ref<NSString> extensionForAttachment(NSObject* attachment);
    AttachmentKind kindForAttachment(NSObject* attachment);
    Ref<NSData> dataForAttachment(NSObject* attachment);
    Ref<NSFileWrapper> fileWrapperForAttachment(NSObject* attachment);

    // Tab events.
    void setup() override;
    void actionChanged() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void editorWillDismiss() override;
    void editorWillSave() override;
    void editorWillCancel() override;
    void hideNonmodalPopovers(NSInteger reason) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;

    // Buttons.
    void editAttachments(NSObject* sender);
    void addPhoto(NSObject* sender);
    void addPhotoUsingImagePickerSource(UIImagePickerControllerSourceType source);
    void recordOrStop(NSObject* sender);
    void updateRecordButton();

    // Adding and removing.
    void saveImageWithData_thumbnailData_attachmentName(NSData* data, NSData* thumbnail, NSString* name);
    void deleteAttachmentAtIndex(NSUInteger index);
    void openAttachmentAtIndexPath(NSIndexPath* indexPath);
    void removeTemporaryAttachmentFiles();
    void removeQuickEntryAttachmentFiles();

    // Recording and playback.
    void startRecording();
    void startRecordWithPermission();
    void stopRecording();
    void stopRecordingAndBlockIfNecessary();
    void beginPlaybackOnRow(NSInteger row);
    void stopPlaying();

    // Table.
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool tableView_canEditRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool commitsEditingStyles() const override { return true; }
    void tableView_commitEditingStyle_forRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                        NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // The long-press menu.
    bool tableView_canCopyAttachmentAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_writeAttachmentAtIndexPath_toPasteboard(UITableView* tableView, NSIndexPath* indexPath,
                                                           UIPasteboard* pasteboard) override;
    bool tableView_canCreateAttachmentFromPasteboard(UITableView* tableView, UIPasteboard* pasteboard) override;
    void tableView_createAttachmentFromPasteboard(UITableView* tableView, UIPasteboard* pasteboard) override;
    bool tableView_canDeleteAttachmentAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_deleteAttachmentAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // Delegates.
    void actionSheet_didDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;
    void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController* picker, NSDictionary* info) override;
    void imagePickerControllerDidCancel(UIImagePickerController* picker) override;
    void inputIsAvailableChanged(bool available) override;
    void audioRecorderDidFinishRecording_successfully(AVAudioRecorder* recorder, bool success) override;
    void audioRecorderBeginInterruption(AVAudioRecorder* recorder) override;
    void audioPlayerDidFinishPlaying_successfully(AVAudioPlayer* player, bool success) override;

private:
    void reloadAttachments();
    void addAttachmentWithName_flatFileContents_thumbnailData(NSString* name, NSData* contents, NSData* thumbnail);
    void writeNoteWithAttachments(NSArray* attachments);
    bool addQuickEntryAttachment(NSString* name, const std::function<bool(NSString* path)>& placeFile);
    void saveRecording();
    void finishPicking(UIImagePickerController* picker);
    void dismissImagePicker(UIImagePickerController* picker);
    void becomeAudioSessionDelegate();
    void resignAudioSessionDelegate();
    void deactivateAudioSession();
    bool audioInputIsAvailable() const;
    void detachAudioLevelsView();
    void loadDocument(NSObject* attachment, NSString* extension);
    void showImage(NSObject* attachment, NSIndexPath* indexPath);
    void openIn(NSObject* attachment, NSString* extension, NSIndexPath* indexPath);
    void registerTemporaryFile(NSString* path);
    NSString* nameOfAttachment(NSObject* attachment) const;
    // The Documents file of a quick-entry attachment, or null for any other row.
    Ref<NSString> quickEntryFilePath(NSObject* attachment) const;
    void clearSelectionAndReload();
    Ref<UITableViewCell> levelsCell();

    Ref<AttachmentsTableView> _tableView;
    Ref<UIButton> _recordButton;
    Ref<UIButton> _pictureButton;
    Ref<UIActionSheet> _imageSourceTypeActionSheet;
    Ref<NSMutableArray> _attachments;
    Ref<AVAudioRecorder> _audioRecorder;
    Ref<AVAudioPlayer> _audioPlayer;
    Ref<NSURL> _soundFileURL;
    Ref<AudioLevelsView> _audioLevelsView;
    NSInteger _playbackAttachmentIndex = NoRow;
    Ref<UIDocumentInteractionController> _documentInteractionController;
    Ref<NSMutableSet> _temporaryAttachmentFileURLs;
    Ref<UIImagePickerController> _imagePicker;
};
