/*
 * Runs an accessor on files after the presenters of those files have saved, agreed and let go. The
 * public methods turn their URLs into a list of accesses for coordinate, which resolves paths,
 * asks for saves, takes the claim, asks about deletions, collects the holds, runs the accessor,
 * gives the holds back and reports changes. Presenters are called through the registry, and
 * PresenterAnswers blocks the calling thread until each has answered. The coordinator's own
 * presenter is left out of these rounds.
 */
#include "platform/Foundation/NSFileCoordinator.h"

#include <condition_variable>
#include <mutex>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/FileAccessClaims.h"
#include "platform/Foundation/FilePresenterRegistry.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSFileCoordinator, NSObject)

namespace {

using FilePresenterRegistry::Affected;

// Waits for the answers of presenters asked on their queues.
class PresenterAnswers {
public:
    // Each expected answer must arrive exactly once: with one too few wait() does not return, and
    // one too many would wrap the unsigned count. With none expected, wait() returns at once.
    explicit PresenterAnswers(size_t expected) : _missing(expected) {}
    void answer(NSError* error = nullptr) {
        std::lock_guard guard(_lock);
        // The first error is kept; later ones still count as answers but are dropped.
        if (error && !_error)
            _error = error;
        --_missing;
        _changed.notify_all();
    }
    Ref<NSError> wait() {
        std::unique_lock guard(_lock);
        // The predicate covers answers that came before the wait began as well as spurious
        // wake-ups.
        _changed.wait(guard, [this] { return _missing == 0; });
        return _error;
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    size_t _missing;
    Ref<NSError> _error;
};

// Asks each presenter with the call, which answers through its handler; a presenter removed
// before it was asked answers nothing and counts as agreeing.
Ref<NSError> askPresenters(
    const std::vector<Affected>& presenters,
    const std::function<void(NSFilePresenter*, NSFilePresenter::CompletionHandler)>& call) {
    // Shared with the handlers, because the last one may still be inside answer() when wait()
    // returns and this function ends.
    auto answers = std::make_shared<PresenterAnswers>(presenters.size());
    for (const Affected& affected : presenters) {
        FilePresenterRegistry::deliver(
            affected.entry,
            [answers, call](NSFilePresenter* presenter) {
                call(presenter, [answers](NSError* error) { answers->answer(error); });
            },
            [answers] { answers->answer(); });
    }
    // There is no time limit, so the calling thread must not be one that a presenter needs in
    // order to answer.
    return answers->wait();
}

// One presenter's hold, given up for the access and given back after it.
struct Relinquished {
    Affected presenter;
    // Stays empty when the presenter was removed before being asked or handed back nothing; such a
    // hold is skipped when giving back.
    NSFilePresenter::Reacquirer reacquirer;
};

std::vector<Relinquished> relinquish(const std::vector<Affected>& presenters, const std::vector<bool>& toWriter) {
    // Sized in full before any presenter is asked: the handlers write through pointers into this
    // vector, so it must not grow until all have answered.
    std::vector<Relinquished> held(presenters.size());
    auto answers = std::make_shared<PresenterAnswers>(presenters.size());
    for (size_t i = 0; i < presenters.size(); ++i) {
        held[i].presenter = presenters[i];
        auto* slot = &held[i].reacquirer;
        auto relinquished = [answers, slot](NSFilePresenter::Reacquirer reacquirer) {
            *slot = std::move(reacquirer);
            // Answer only after storing the reacquirer. The lock inside answer() and wait() then
            // makes the stored value visible to the waiting thread, and since each handler has its
            // own slot no other lock is needed.
            answers->answer();
        };
        bool writer = toWriter[i];
        FilePresenterRegistry::deliver(
            presenters[i].entry,
            [relinquished, writer](NSFilePresenter* presenter) {
                if (writer)
                    presenter->relinquishPresentedItemToWriter(relinquished);
                else
                    presenter->relinquishPresentedItemToReader(relinquished);
            },
            [answers] { answers->answer(); });
    }
    answers->wait();
    return held;
}

// The presenters of the accesses' items, each once, with whether any access to it writes.
void gatherPresenters(const std::vector<std::pair<std::string, bool>>& items, NSFilePresenter* except,
                      std::vector<Affected>& presenters, std::vector<bool>& toWriter) {
    // The two result vectors run in parallel, one flag for each presenter. For a read of /a and a
    // write of /a/b, a presenter of /a/b is found twice but listed once, with its flag true.
    for (const auto& [path, writing] : items) {
        for (Affected& affected : FilePresenterRegistry::presentersAtOrInside(path, except)) {
            size_t i = 0;
            while (i < presenters.size() && presenters[i].entry != affected.entry)
                ++i;
            if (i == presenters.size()) {
                presenters.push_back(std::move(affected));
                toWriter.push_back(writing);
            } else if (writing) {
                // Writing wins over reading, and a later read does not reset it.
                toWriter[i] = true;
            }
        }
    }
}

}  // namespace

Ref<NSFileCoordinator> NSFileCoordinator::initWithFilePresenter(NSFilePresenter* filePresenterOrNil) {
    return make<NSFileCoordinator>(filePresenterOrNil);
}

void NSFileCoordinator::addFilePresenter(NSFilePresenter* presenter) { FilePresenterRegistry::add(presenter); }
void NSFileCoordinator::removeFilePresenter(NSFilePresenter* presenter) { FilePresenterRegistry::remove(presenter); }
std::vector<NSFilePresenter*> NSFileCoordinator::filePresenters() { return FilePresenterRegistry::presenters(); }

// Answers false, with the error in outError when given, if a presenter refuses to save or to
// accommodate a deletion; the accessor is then not called. What the accessor throws passes through
// to the caller.
bool NSFileCoordinator::coordinate(const std::vector<Access>& accesses, Ref<NSError>* outError,
                                   const std::function<void(const std::vector<Ref<NSURL>>& urls)>& accessor) {
    std::vector<Ref<NSURL>> urls;
    std::vector<std::pair<std::string, bool>> items;
    std::vector<FileAccessClaims::Item> claimed;
    // urls, items and accesses share their indices, which the later loops and the accessors rely
    // on.
    for (const Access& access : accesses) {
        Ref<NSURL> url = access.url;
        // Only reads follow links. The resolved URL serves for the claim, the presenter lookups
        // and the accessor alike; if resolving gives nothing, the URL stays as passed.
        if (!access.writing && (access.options & NSFileCoordinatorReadingResolvesSymbolicLink) && url) {
            Ref<NSString> resolved = url->path() ? stringByResolvingSymlinksInPath(url->path()) : nullptr;
            if (resolved)
                url = NSURL::fileURLWithPath(resolved.get());
        }
        std::string path = FileCoordinationPath(url.get());
        urls.push_back(url);
        items.emplace_back(path, access.writing);
        claimed.push_back({path, access.writing});
    }

    // Saves come before the claim: a presenter's save is itself a coordinated write.
    for (size_t i = 0; i < accesses.size(); ++i) {
        const Access& access = accesses[i];
        // The defaults differ: a read with options 0 asks for saves, since it must opt out, while
        // a write with options 0 does not, since it must opt in.
        bool wantsSave = access.writing ? (access.options & NSFileCoordinatorWritingForMerging) != 0
                                        : (access.options & NSFileCoordinatorReadingWithoutChanges) == 0;
        if (!wantsSave)
            continue;
        auto presenters = FilePresenterRegistry::presentersAtOrInside(items[i].first, _filePresenter);
        if (Ref<NSError> error = askPresenters(presenters, [](NSFilePresenter* presenter, auto handler) {
                presenter->savePresentedItemChangesWithCompletionHandler(std::move(handler));
            })) {
            if (outError)
                *outError = error;
            // The first refusal ends the work before anything is claimed; presenters asked for
            // earlier accesses may already have saved.
            return false;
        }
    }

    // Claims all items in one call and stays in scope to the end of the function, through the
    // accessor and the change notices. The list is moved away here, so later steps take their
    // paths from items.
    FileAccessClaims::Claim claim(this, std::move(claimed));
    for (size_t i = 0; i < accesses.size(); ++i) {
        // Deletions are settled before any presenter lets go, so a refusal can return with no hold
        // to give back.
        if (!accesses[i].writing || !(accesses[i].options & NSFileCoordinatorWritingForDeleting))
            continue;
        auto presenters = FilePresenterRegistry::presentersAtOrInside(items[i].first, _filePresenter);
        if (Ref<NSError> error = askPresenters(presenters, [](NSFilePresenter* presenter, auto handler) {
                presenter->accommodatePresentedItemDeletionWithCompletionHandler(std::move(handler));
            })) {
            if (outError)
                *outError = error;
            return false;
        }
    }

    // Those that present a written item as it was are told that it changed, wherever they have
    // gone by the time the accessor is done.
    std::vector<Affected> changed;
    for (size_t i = 0; i < accesses.size(); ++i) {
        // Deletions and moves are left out, because the item does not stay in place as changed
        // content; a move is announced through itemAtURL_didMoveToURL.
        if (accesses[i].writing &&
            !(accesses[i].options & (NSFileCoordinatorWritingForDeleting | NSFileCoordinatorWritingForMoving))) {
            auto presenters = FilePresenterRegistry::presentersAtOrInside(items[i].first, _filePresenter);
            changed.insert(changed.end(), presenters.begin(), presenters.end());
        }
    }
    std::vector<Affected> presenters;
    std::vector<bool> toWriter;
    // A presenter touched by several accesses is asked to let go just once, as for a writer if any
    // of them writes.
    gatherPresenters(items, _filePresenter, presenters, toWriter);
    std::vector<Relinquished> held = relinquish(presenters, toWriter);

    // Presenters get their hold back even when the accessor raises.
    auto giveBack = [&held] {
        // The reacquirers are moved out and delivered without waiting for them to run, so this
        // must be called once only, on either the normal or the throwing path.
        for (Relinquished& relinquished : held) {
            if (relinquished.reacquirer)
                FilePresenterRegistry::deliver(relinquished.presenter.entry,
                                               [reacquirer = std::move(relinquished.reacquirer)](NSFilePresenter*) { reacquirer(); });
        }
    };
    try {
        accessor(urls);
    } catch (...) {
        giveBack();
        // Rethrows the accessor's own exception; the change notices below are then not sent.
        throw;
    }
    giveBack();
    // Delivered after the holds, using entries gathered before the accessor ran, since looking the
    // paths up now could miss some.
    for (const Affected& affected : changed)
        FilePresenterRegistry::deliver(affected.entry, [](NSFilePresenter* presenter) { presenter->presentedItemDidChange(); });
    return true;
}

void NSFileCoordinator::coordinateReadingItemAtURL_options_error_byAccessor(NSURL* url, NSFileCoordinatorReadingOptions options,
                                                                            Ref<NSError>* outError,
                                                                            const std::function<void(NSURL*)>& reader) {
    // The URL belongs to coordinate's list and is lent for the call only. The boolean result is
    // dropped, so callers learn of a refusal from outError or from the reader not having run.
    coordinate({{url, false, options}}, outError, [&](const auto& urls) { reader(urls[0].get()); });
}

void NSFileCoordinator::coordinateWritingItemAtURL_options_error_byAccessor(NSURL* url, NSFileCoordinatorWritingOptions options,
                                                                            Ref<NSError>* outError,
                                                                            const std::function<void(NSURL*)>& writer) {
    coordinate({{url, true, options}}, outError, [&](const auto& urls) { writer(urls[0].get()); });
}

void NSFileCoordinator::coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
    NSURL* readingURL, NSFileCoordinatorReadingOptions readingOptions, NSURL* writingURL,
    NSFileCoordinatorWritingOptions writingOptions, Ref<NSError>* outError,
    const std::function<void(NSURL*, NSURL*)>& readerWriter) {
    // The URLs come back in the order of the accesses, so the one to read is first.
    coordinate({{readingURL, false, readingOptions}, {writingURL, true, writingOptions}}, outError,
               [&](const auto& urls) { readerWriter(urls[0].get(), urls[1].get()); });
}

void NSFileCoordinator::coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
    NSURL* url1, NSFileCoordinatorWritingOptions options1, NSURL* url2, NSFileCoordinatorWritingOptions options2,
    Ref<NSError>* outError, const std::function<void(NSURL*, NSURL*)>& writer) {
    // Both items go into a single coordinate call and hence a single claim, with no moment when
    // only one of them is held.
    coordinate({{url1, true, options1}, {url2, true, options2}}, outError,
               [&](const auto& urls) { writer(urls[0].get(), urls[1].get()); });
}

// Swaps the old path prefix for the new one in each presented path. Moving /a to /b turns /a/x
// into /b plus /x, and a presenter of /a itself has an empty remainder and gets /b.
void NSFileCoordinator::itemAtURL_didMoveToURL(NSURL* oldURL, NSURL* newURL) {
    std::string oldPath = FileCoordinationPath(oldURL);
    std::string newPath = FileCoordinationPath(newURL);
    // The version store learns of the move before any presenter is told.
    FileVersionStore::itemDidMove(oldURL, newURL);
    for (const Affected& affected : FilePresenterRegistry::presentersAtOrInside(oldPath, _filePresenter)) {
        // substr needs the presented path to be at least as long as the old one, which holds for
        // presenters at or inside it.
        std::string moved = newPath + FileCoordinationPath(affected.presentedURL.get()).substr(oldPath.size());
        Ref<NSURL> movedURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String(moved).get());
        FilePresenterRegistry::deliverMove(affected.entry, movedURL.get());
    }
}
