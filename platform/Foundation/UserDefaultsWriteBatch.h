#pragma once
// Holds back the file writes of one defaults object's changes made on this thread, and writes
// them all at once when the batch ends: many changes cost one write of the whole file instead of
// one each, and the file goes from its state before the batch to its state after in one atomic
// step. The changes are seen and announced as they are made, as without a batch; only the
// writing waits. Changes made on other threads meanwhile are written as usual (and take this
// thread's held changes with them).
class NSUserDefaults;

class UserDefaultsWriteBatch {
public:
    explicit UserDefaultsWriteBatch(NSUserDefaults* defaults);
    // Ends the batch if commit has not.
    ~UserDefaultsWriteBatch();
    UserDefaultsWriteBatch(const UserDefaultsWriteBatch&) = delete;
    UserDefaultsWriteBatch& operator=(const UserDefaultsWriteBatch&) = delete;

    // Ends the batch and writes what it held; false when the file cannot be written (the changes
    // stay unwritten, to be retried with the next change or synchronize).
    bool commit();

private:
    NSUserDefaults* _defaults;
    NSUserDefaults* _enclosing;
    bool _ended = false;
};
