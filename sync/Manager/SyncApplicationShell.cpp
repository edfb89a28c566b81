/*
 * Keeps the installed shell in one atomic pointer shared by all threads, and answers with a shell
 * of defaults while that pointer is null.
 */
#include "sync/Manager/SyncApplicationShell.h"

#include <atomic>

#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

std::atomic<SyncApplicationShell*> installedShell{nullptr};

}  // namespace

SyncApplicationShell* SyncApplicationShell::current() {
    SyncApplicationShell* shell = installedShell.load(std::memory_order_acquire);
    static SyncApplicationShell defaultShell;
    return shell ? shell : &defaultShell;
}

void SyncApplicationShell::setCurrent(SyncApplicationShell* shell) {
    // Pairs with the acquire in current(): a thread that sees the shell also sees it as built
    // before this call.
    installedShell.store(shell, std::memory_order_release);
}

Ref<XMLTransactionGraph> SyncApplicationShell::incorporatePulledTransactionsIfReady() { return nullptr; }
