#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// Makes a FIFO at `path`: opening it to read waits for a writer, reading it waits for data.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs `read` and answers whether it came back within two seconds. When it did not, it is
// blocked on the FIFO `fifo`: a writer opened and closed there lets it come back, so that the
// test can end.
inline bool returnsAtOnce(const std::function<void()> &read, const QString &fifo)
{
    auto running = std::async(std::launch::async, read);
    if (running.wait_for(std::chrono::seconds(2)) == std::future_status::ready)
        return true;
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    running.wait();
    return false;
}

} // namespace TestSupport
