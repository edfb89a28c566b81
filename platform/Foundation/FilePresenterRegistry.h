#pragma once
// The process's registered file presenters and the delivery of calls to them. A call goes to the
// presenter's operation queue and runs there unless the presenter was removed meanwhile; removing
// a presenter waits for its calls under way (other than one on the removing thread itself), so
// none arrives once removeFilePresenter has returned and the presenter may go away.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSURL.h"

namespace FilePresenterRegistry {

struct Entry;

void add(NSFilePresenter* presenter);
void remove(NSFilePresenter* presenter);
std::vector<NSFilePresenter*> presenters();

// A presenter affected by an access to a path, with the URL it presents at the moment.
struct Affected {
    std::shared_ptr<Entry> entry;
    Ref<NSURL> presentedURL;
};
// Where the registered presenter's item is, counting moves told but not yet run on its queue;
// null for a presenter not registered.
Ref<NSURL> currentURLOf(NSFilePresenter* presenter);

// The presenters (but the one left out) of the item at the path or of an item inside it.
std::vector<Affected> presentersAtOrInside(const std::string& path, NSFilePresenter* except);

// Queues the call on the presenter's queue; when the presenter has been removed before the call
// runs, the call is dropped and dropped() runs instead (on that queue), so a caller waiting for
// the presenter's answer is not left waiting.
void deliver(const std::shared_ptr<Entry>& entry, std::function<void(NSFilePresenter*)> call,
             std::function<void()> dropped = nullptr);

// Tells the presenter its item moved to the URL. Until the call has run, the presenter counts as
// presenting that URL, so that a further move of the item in the meantime still finds it.
void deliverMove(const std::shared_ptr<Entry>& entry, NSURL* movedURL);

// Tells each presenter of the item or of an item inside it.
void tellPresentersOf(NSURL* url, const std::function<void(NSFilePresenter*)>& call, NSFilePresenter* except = nullptr);

}  // namespace FilePresenterRegistry

// The file path of a file URL without a trailing slash; empty for other URLs.
std::string FileCoordinationPath(NSURL* url);
// Whether the second path is the first or lies inside it.
bool FileCoordinationPathContains(const std::string& outer, const std::string& inner);
