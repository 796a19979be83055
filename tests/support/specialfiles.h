#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <thread>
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

// For a read that must run on the test's own thread (a window's): from `seconds` on, and until
// it is destroyed, a writer is opened and closed on the FIFO `fifo` again and again, so that a
// read blocked on it comes back and the test can end. The test measures the time the read took:
// one that took the seconds was blocked.
class FifoReleaser
{
public:
    explicit FifoReleaser(const QString &fifo, int seconds = 3)
        : m_thread([this, name = QFile::encodeName(fifo), seconds] {
            const auto start = std::chrono::steady_clock::now();
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
                    continue;
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        })
    {
    }

    ~FifoReleaser()
    {
        m_stop = true;
        m_thread.join();
    }

    FifoReleaser(const FifoReleaser &) = delete;
    FifoReleaser &operator=(const FifoReleaser &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace TestSupport
