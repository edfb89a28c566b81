#pragma once
// A reminders importer's delegate that keeps each report as "incorporated" or "nothing", with
// the error's domain and code when there is one.
#include <string>
#include <vector>

#include "app/Forecast/TQMRemindersImporter.h"
#include "platform/Foundation/NSError.h"

namespace forecast_test {

class RecordingImporterDelegate : public TQMRemindersImporterDelegate {
public:
    void remindersImporter_didIncorporateTasks_withError(TQMRemindersImporter*, bool didIncorporate,
                                                         NSError* error) override {
        std::string report = didIncorporate ? "incorporated" : "nothing";
        if (error)
            report += " " + std::string(error->domain()->UTF8String()) + " " + std::to_string(error->code());
        reports.push_back(report);
    }
    std::vector<std::string> reports;
};

}  // namespace forecast_test
