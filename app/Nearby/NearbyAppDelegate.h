#pragma once
// What region monitoring asks of the application delegate: the open store's editing context,
// the nearby map brought up on a context and the delegate's region-monitoring coordinator. The
// delegate installs an adopter with setCurrent while it runs; until one is installed current()
// answers null and monitoring watches nothing.
#include "platform/Foundation/NSArray.h"

class NearbyRegionMonitoringCoordinator;
class TQMContext;
class TQMDataStoreCaches;
class TQMEditingContext;

class NearbyAppDelegate {
public:
    virtual ~NearbyAppDelegate() = default;

    static NearbyAppDelegate* current();
    // Not owned: cleared (setCurrent(nullptr)) before the adopter goes away.
    static void setCurrent(NearbyAppDelegate* delegate);

    // Null while no database is open.
    virtual TQMEditingContext* editingContext() = 0;
    virtual void displayMapControllerAndSelectPinForContext(TQMContext* context) = 0;
    // The open store's caches; null while no database is open.
    TQMDataStoreCaches* caches();
    // The available actions assigned to the context itself (not its subcontexts), by rank; the
    // application delegate answers with its context list's order and filters.
    virtual Ref<NSArray> availableTasksInContext(TQMContext* context);
    // The delegate's region-monitoring coordinator; null where regions cannot be watched.
    virtual NearbyRegionMonitoringCoordinator* regionMonitorCoordinator() { return nullptr; }
};
