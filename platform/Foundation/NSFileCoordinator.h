#pragma once
// Coordinated access to files within the process. Before the accessor runs, the registered
// presenters of the item (and of items inside it) are asked, on their own queues, to save (before
// a read, or a write for merging), to prepare for a deletion, and to let go; the accessor runs
// once every one has answered and no other coordinator's conflicting access is under way (a
// writer excludes readers and writers of the same item, of items inside it and of the folders
// around it). Afterwards each presenter gets back its hold and, after a write that leaves the
// item in place, hears that it changed. The coordinator's own presenter is never asked.
//
// The calling thread waits for the presenters' answers: a presenter whose queue is that thread's
// (the main queue, for a coordination on the main thread) would never answer.
#include <functional>
#include <vector>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSURL.h"

using NSFileCoordinatorReadingOptions = NSUInteger;
using NSFileCoordinatorWritingOptions = NSUInteger;
// Presenters are not asked to save before the read.
inline constexpr NSFileCoordinatorReadingOptions NSFileCoordinatorReadingWithoutChanges = 1 << 0;
// A symbolic link at the URL is read as what it points at.
inline constexpr NSFileCoordinatorReadingOptions NSFileCoordinatorReadingResolvesSymbolicLink = 1 << 1;
// Presenters prepare for the item's deletion first.
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingForDeleting = 1 << 0;
// The item moves away; the accessor reports where with itemAtURL_didMoveToURL.
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingForMoving = 1 << 1;
// Presenters save first, so the write merges with what they hold.
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingForMerging = 1 << 2;
// What is at the URL is replaced whole.
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingForReplacing = 1 << 3;

class NSFileCoordinator : public NSObject {
    VORN_DECLARE_CLASS(NSFileCoordinator)
public:
    explicit NSFileCoordinator(NSFilePresenter* filePresenterOrNil) : _filePresenter(filePresenterOrNil) {}
    [[nodiscard]] static Ref<NSFileCoordinator> initWithFilePresenter(NSFilePresenter* filePresenterOrNil);

    // Presenters are held by pointer: remove one before it goes away. Removing waits for its
    // calls under way (but one running on the removing thread), and none arrives afterwards.
    static void addFilePresenter(NSFilePresenter* presenter);
    static void removeFilePresenter(NSFilePresenter* presenter);
    static std::vector<NSFilePresenter*> filePresenters();

    // The accessor gets the URL to use. When a presenter refuses (an error from its save or its
    // preparation for a deletion), the accessor does not run and the error is given back.
    void coordinateReadingItemAtURL_options_error_byAccessor(NSURL* url, NSFileCoordinatorReadingOptions options,
                                                             Ref<NSError>* outError,
                                                             const std::function<void(NSURL* newURL)>& reader);
    void coordinateWritingItemAtURL_options_error_byAccessor(NSURL* url, NSFileCoordinatorWritingOptions options,
                                                             Ref<NSError>* outError,
                                                             const std::function<void(NSURL* newURL)>& writer);
    void coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        NSURL* readingURL, NSFileCoordinatorReadingOptions readingOptions, NSURL* writingURL,
        NSFileCoordinatorWritingOptions writingOptions, Ref<NSError>* outError,
        const std::function<void(NSURL* newReadingURL, NSURL* newWritingURL)>& readerWriter);
    void coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        NSURL* url1, NSFileCoordinatorWritingOptions options1, NSURL* url2, NSFileCoordinatorWritingOptions options2,
        Ref<NSError>* outError, const std::function<void(NSURL* newURL1, NSURL* newURL2)>& writer);

    // Within a write for moving: the item now lives at the new URL. Presenters of the item and of
    // items inside it hear their new URLs at once, before they get their hold back.
    void itemAtURL_didMoveToURL(NSURL* oldURL, NSURL* newURL);

private:
    struct Access {
        Ref<NSURL> url;
        bool writing;
        NSUInteger options;
    };
    bool coordinate(const std::vector<Access>& accesses, Ref<NSError>* outError,
                    const std::function<void(const std::vector<Ref<NSURL>>& urls)>& accessor);

    NSFilePresenter* const _filePresenter;
};
