#pragma once
// What region monitoring asks of the application delegate: the open store's editing context and
// the nearby map brought up on a context. The delegate installs an adopter with setCurrent while
// it runs; until one is installed current() answers null and monitoring watches nothing.
class TQMContext;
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
};
