#pragma once

#include <functional>

namespace Platform {

// What waits for the writes in progress: a message given while a save holds the company file's
// write lock (a warning after the row is written, before the save commits) is shown once the
// save has ended, so that the other workstations' saves do not wait for the user to read it.

// Whether a transaction of a connection of this thread is open.
bool anyTransactionOpen();
// Runs `task` at once when no transaction of this thread's connections is open; else as soon as
// the last of them ends, committed or rolled back, after the tasks given before it.
void afterOpenTransactions(std::function<void()> task);

} // namespace Platform
