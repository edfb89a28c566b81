/*
 * Plays a host's part without a window: a text script is turned, line by line, into events, clock
 * steps and rendered PNGs for one delegate. runScript_baseFolder_error splits the lines and
 * reports failures, runLine carries out one command, and send and advance are the ways events and
 * time reach the delegate. Time moves only when a command moves it, and events are stamped with
 * that clock. The device profile and the default time zone are shared by the process, so what a
 * script sets there outlasts the host.
 */
#include "platform/UIKitHost/HeadlessHost.h"

#include "platform/UIKit/OutsideText.h"

#include <algorithm>
#include <sstream>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageDestination.h"
#include "platform/UIKitHost/DisplayTick.h"
#include "platform/UIKitHost/HostScript.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

// A caller that passes no error pointer still learns of the failure from the false return.
void fillError(Ref<NSError>* outError, NSInteger code, const std::string& description) {
    if (!outError)
        return;
    auto userInfo = NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(description).get(),
                                                              NSLocalizedDescriptionKey);
    *outError = NSError::errorWithDomain_code_userInfo(HostScriptErrorDomain, code, userInfo.get());
}

HostEvent eventOf(HostEventType type) {
    HostEvent event;
    event.type = type;
    return event;
}

}  // namespace

HeadlessHost::HeadlessHost(HostDelegate* delegate, NSTimeInterval startTime)
    : _delegate(delegate), _clock(startTime) {}

CGSize HeadlessHost::windowSize() const { return UIDeviceProfile::shared().windowSize(_orientation); }

// Takes the event by value, so the stamp goes on a copy of its own. The orientation is recorded
// before the delegate hears of it, so windowSize already gives the turned size while the delegate
// handles the rotation.
void HeadlessHost::send(HostEvent event) {
    event.timestamp = _clock.now();
    if (event.type == HostEventType::Rotate)
        _orientation = event.orientation;
    if (_delegate)
        _delegate->hostDidReceiveEvent(event);
}

// Plays the time frame by frame: the clock moves first, then the run loop takes a turn at the new
// time, then the delegate prepares its frame. The last step is cut short to land exactly on the
// end, so two and a half frame intervals take three turns. The loop tests at its foot, so
// advance(0) still gives one turn, which set-time and time-zone rely on.
void HeadlessHost::advance(NSTimeInterval seconds) {
    NSTimeInterval end = _clock.now() + std::max(0.0, seconds);
    do {
        _clock.set(std::min(end, _clock.now() + DisplayTick::FrameInterval));
        // Asked again on each turn, because the delegate may change its mode between frames.
        NSString* mode = _delegate ? _delegate->hostRunLoopMode() : NSDefaultRunLoopMode;
        // A limit in the distant past makes the run loop handle what is ready and return without
        // waiting.
        NSRunLoop::currentRunLoop()->runMode_beforeDate(mode, NSDate::distantPast().get());
        if (_delegate)
            _delegate->hostWillDrawFrame(_clock.now());
    } while (_clock.now() < end);
}

// Size and scale are read at the time of the call, so an earlier rotate or device scale command
// shows in the next picture.
Ref<CGImage> HeadlessHost::renderWindow() {
    return vorn_host::renderWindow(_delegate, windowSize(), UIDeviceProfile::shared().scale());
}

bool HeadlessHost::writeWindowPNG_error(NSString* path, Ref<NSError>* outError) {
    Ref<CGImageDestination> destination =
        CGImageDestinationCreateWithURL(NSURL::fileURLWithPath(path).get(), NS("public.png"), 1, nullptr);
    CGImageDestinationAddImage(destination.get(), renderWindow().get(), nullptr);
    // The file is written at this step, so its result tells whether the path could be written.
    if (CGImageDestinationFinalize(destination.get()))
        return true;
    fillError(outError, HostScriptWriteError, "cannot write the window to " + path->UTF8String());
    return false;
}

// Stops at the first line that fails; what earlier lines did stays done. A null script counts as
// an empty one and succeeds. Lines without words are skipped but counted, so the number in the
// error is the line's place in the script, from 1.
bool HeadlessHost::runScript_baseFolder_error(NSString* script, NSString* baseFolder, Ref<NSError>* outError) {
    std::istringstream lines(script ? script->UTF8String() : std::string());
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::optional<std::vector<std::string>> words = vorn_host::scriptWords(line);
        // This text stands when the line could not be split into words. Once runLine is called,
        // each of its failing paths has to replace or clear it, or the error would blame a quote.
        std::string problem = "an unterminated quote";
        if (words && (words->empty() || runLine(*words, baseFolder, &problem, outError)))
            continue;
        if (!problem.empty())
            fillError(outError, HostScriptLineError, "line " + std::to_string(number) + ": " + problem);
        return false;
    }
    return true;
}

// False with a problem to report, or with the problem empty when the error is already filled.
bool HeadlessHost::runLine(const std::vector<std::string>& words, NSString* baseFolder, std::string* problem,
                           Ref<NSError>* outError) {
    // Safe to index, because runScript_baseFolder_error skips lines without words.
    const std::string& command = words[0];
    // Gives nothing for an index past the end as well as for a word that is no number, so the
    // checks below need no separate length test for it.
    auto number = [&](size_t index) { return index < words.size() ? vorn_host::scriptNumber(words[index]) : std::nullopt; };
    // Lets a branch report and fail in one return: a bad key line yields "key" takes a key name
    // and down or up.
    auto wrong = [&](const std::string& usage) {
        *problem = "\"" + command + "\" takes " + usage;
        return false;
    };
    if (command == "touch") {
        // The word count is tested before words[2] is read; a line of another length leaves the
        // phase empty and fails below.
        auto phase = words.size() == 5 ? vorn_host::touchPhaseNamed(words[2]) : std::nullopt;
        if (!phase || !number(1) || !number(3) || !number(4))
            return wrong("a touch number, a phase and a point");
        HostEvent event;
        event.type = HostEventType::Touch;
        event.touchID = static_cast<NSInteger>(*number(1));
        event.phase = *phase;
        event.location = {*number(3), *number(4)};
        send(event);
    } else if (command == "wheel") {
        if (words.size() != 5 || !number(1) || !number(2) || !number(3) || !number(4))
            return wrong("a point and the lines turned across and down");
        HostEvent event = eventOf(HostEventType::Wheel);
        event.location = {*number(1), *number(2)};
        event.wheelLines = {*number(3), *number(4)};
        send(event);
    } else if (command == "key") {
        if (words.size() != 3 || (words[2] != "down" && words[2] != "up"))
            return wrong("a key name and down or up");
        HostEvent event = eventOf(HostEventType::Key);
        event.key = words[1];
        event.keyDown = words[2] == "down";
        send(event);
    } else if (command == "text") {
        if (words.size() != 2)
            return wrong("one quoted text");
        HostEvent event = eventOf(HostEventType::Text);
        event.text = vorn_uikit::stringFromOutsideUTF8(words[1]);
        send(event);
    } else if (command == "marked") {
        // Negative numbers are refused because the range is unsigned and a cast would turn them
        // into something else.
        if (words.size() != 4 || !number(2) || !number(3) || *number(2) < 0 || *number(3) < 0)
            return wrong("one quoted text and the selection's start and length in it");
        HostEvent event = eventOf(HostEventType::MarkedText);
        event.text = vorn_uikit::stringFromOutsideUTF8(words[1]);
        event.markedSelection = NSMakeRange(static_cast<NSUInteger>(*number(2)), static_cast<NSUInteger>(*number(3)));
        send(event);
    } else if (command == "rotate") {
        auto orientation = words.size() == 2 ? vorn_host::orientationNamed(words[1]) : std::nullopt;
        if (!orientation)
            return wrong("portrait, portrait-upside-down, landscape-left or landscape-right");
        HostEvent event = eventOf(HostEventType::Rotate);
        event.orientation = *orientation;
        send(event);
    } else if (command == "activate" || command == "resign-active" || command == "background" ||
               command == "foreground" || command == "memory-warning" || command == "shake" ||
               command == "terminate") {
        if (words.size() != 1)
            return wrong("nothing more");
        // A name accepted by the condition above needs an entry here too, or the command would
        // send nothing and still succeed.
        static const std::pair<const char*, HostEventType> Types[] = {{"activate", HostEventType::BecomeActive},
                                                                      {"resign-active", HostEventType::ResignActive},
                                                                      {"background", HostEventType::EnterBackground},
                                                                      {"foreground", HostEventType::EnterForeground},
                                                                      {"memory-warning", HostEventType::MemoryWarning},
                                                                      {"shake", HostEventType::Shake},
                                                                      {"terminate", HostEventType::Terminate}};
        for (const auto& [name, type] : Types)
            if (command == name)
                send(eventOf(type));
    } else if (command == "launch" || command == "open-url") {
        HostEvent event = eventOf(command == "launch" ? HostEventType::Launch : HostEventType::OpenURL);
        size_t i = 1;
        if (command == "open-url" && words.size() > 1)
            event.url = NSString::stringWithUTF8String(words[i++]);
        // Reads the options in pairs: "launch url U from S notification 2" has seven words, and i
        // goes 1, 3, 5, 7. A source is taken only after a URL, and neither may be given twice. An
        // unknown or misplaced option breaks out with i short of the end.
        for (; i + 1 < words.size(); i += 2) {
            if (words[i] == "url" && command == "launch" && !event.url)
                event.url = NSString::stringWithUTF8String(words[i + 1]);
            else if (words[i] == "from" && event.url && !event.sourceApplication)
                event.sourceApplication = NSString::stringWithUTF8String(words[i + 1]);
            else if (words[i] == "notification" && command == "launch" && number(i + 1) && *number(i + 1) >= 0)
                event.notificationIndex = static_cast<NSInteger>(*number(i + 1));
            else
                break;
        }
        // Catches both a pair that was refused and a last word without its partner.
        if (i != words.size() || (command == "open-url" && !event.url))
            return wrong(command == "launch" ? "url URL [from SOURCE] and notification INDEX, each optional"
                                             : "a URL, then from SOURCE if wanted");
        send(event);
    } else if (command == "choose-notification") {
        if (words.size() != 2 || !number(1) || *number(1) < 0)
            return wrong("the index of a waiting notification");
        HostEvent event = eventOf(HostEventType::ChooseNotification);
        event.notificationIndex = static_cast<NSInteger>(*number(1));
        send(event);
    } else if (command == "set-time") {
        if (words.size() != 2 || !number(1))
            return wrong("seconds since 2001");
        // Jumps straight to the time, forwards or back, without playing the frames between as
        // advance does. The single turn that follows lets the run loop and delegate act at the new
        // time.
        _clock.set(*number(1));
        advance(0);
    } else if (command == "time-zone") {
        Ref<NSTimeZone> zone = words.size() == 2 ? NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(words[1]).get())
                                                 : nullptr;
        if (!zone)
            return wrong("the name of a time zone");
        NSTimeZone::setDefaultTimeZone(zone.get());
        advance(0);
    } else if (command == "advance") {
        if (words.size() != 2 || !number(1) || *number(1) < 0)
            return wrong("a number of seconds, not negative");
        advance(*number(1));
    } else if (command == "render") {
        if (words.size() != 2)
            return wrong("a file name");
        Ref<NSString> path = NSString::stringWithUTF8String(words[1]);
        // A relative name is placed in the base folder if there is one, and otherwise used as it
        // stands.
        if (!isAbsolutePath(path.get()) && baseFolder)
            path = stringByAppendingPathComponent(baseFolder, path.get());
        // writeWindowPNG_error fills the error itself; an empty problem keeps
        // runScript_baseFolder_error from writing over it.
        problem->clear();
        return writeWindowPNG_error(path.get(), outError);
    } else if (command == "device") {
        UIDeviceProfile& profile = UIDeviceProfile::shared();
        bool ok = words.size() == 3;
        if (ok && words[1] == "scale")
            ok = number(2) && profile.setScale(*number(2));
        else if (ok && words[1] == "version")
            profile.setSystemVersion(NSString::stringWithUTF8String(words[2]).get());
        else if (ok && words[1] == "idiom" && (words[2] == "pad" || words[2] == "phone"))
            profile.setIdiom(words[2] == "pad" ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone);
        else
            ok = false;
        if (!ok)
            return wrong("scale 1 or 2, version TEXT, or idiom pad or phone");
    } else {
        // The delegate sees a command only after the host's own names were tried, so it cannot
        // replace one of them. Clearing the problem first shows whether the delegate gave a
        // reason; if it failed without one, the command is reported as unknown.
        problem->clear();
        if (_delegate && _delegate->hostHandleScriptCommand(words, problem))
            return true;
        if (problem->empty())
            *problem = "unknown command \"" + command + "\"";
        return false;
    }
    return true;
}
