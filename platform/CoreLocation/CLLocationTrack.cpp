/*
 * Parses comma-separated text into fixes whose offsets never decrease. The file loader passes its
 * bytes to trackWithText, which cuts them into lines and has readFix fill one fix from each. A
 * problem comes back as a message, which is logged before reading goes on with the next line.
 */
#include "platform/CoreLocation/CLLocationTrack.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"

Ref<CLLocation> CLTrackFix::locationStartingAt(NSTimeInterval start) const {
    return make<CLLocation>(coordinate, altitude, horizontalAccuracy, verticalAccuracy, start + offset);
}

namespace {

bool readNumber(std::string_view field, double& value) {
    // Both ends are trimmed first because from_chars takes no leading space and stops at a
    // trailing one.
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\r'))
        field.remove_suffix(1);
    if (field.empty())
        return false;
    const char* end = field.data() + field.size();
    auto [stop, problem] = std::from_chars(field.data(), end, value);
    // Text left after the number, as in 12abc, is refused by the stop test; isfinite refuses the
    // nan and inf that from_chars accepts.
    return problem == std::errc() && stop == end && std::isfinite(value);
}

// Why the line is no fix, or null when it is one.
const char* readFix(std::string_view line, CLTrackFix& fix) {
    std::vector<double> numbers;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        double value = 0;
        if (!readNumber(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), value))
            return "a field is not a number";
        numbers.push_back(value);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (numbers.size() != 4 && numbers.size() != 6)
        return "it has neither four nor six fields";
    fix.offset = numbers[0];
    fix.coordinate = CLLocationCoordinate2DMake(numbers[1], numbers[2]);
    fix.horizontalAccuracy = numbers[3];
    // With four fields the fix keeps its defaults, altitude 0 and vertical accuracy -1.
    if (numbers.size() == 6) {
        fix.altitude = numbers[4];
        fix.verticalAccuracy = numbers[5];
    }
    if (!CLLocationCoordinate2DIsValid(fix.coordinate))
        return "the coordinate is off the globe";
    if (fix.horizontalAccuracy < 0)
        return "the horizontal accuracy is negative";
    return nullptr;
}

}  // namespace

CLLocationTrack CLLocationTrack::trackWithText(std::string_view text) {
    std::vector<CLTrackFix> fixes;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // The blank test must come first, since front() needs a line that is not empty.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos || line.front() == '#')
            continue;
        CLTrackFix fix;
        const char* problem = readFix(line, fix);
        // The limit is the last accepted fix, so a skipped line does not move it: after 3 is
        // accepted and a bad line at 8 is dropped, 5 still counts. Equal offsets pass.
        if (!problem && !fixes.empty() && fix.offset < fixes.back().offset)
            problem = "its time is before the line above";
        if (problem) {
            NSLog(NS("Location track line %u skipped: %s"), NSUInteger(lineNumber), problem);
            continue;
        }
        fixes.push_back(fix);
    }
    return CLLocationTrack(std::move(fixes));
}

std::optional<CLLocationTrack> CLLocationTrack::trackWithContentsOfFile_error(NSString* path, Ref<NSError>* outError) {
    Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path, 0, outError);
    if (!data)
        return std::nullopt;
    // The view borrows the bytes of data, which lives until the parse is done; the track keeps
    // only numbers.
    return trackWithText(std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
}
