#include "OrderedJobs.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <vector>

namespace {

// Waits for every task the pool took, on every way out: no task may outlive what it refers to.
struct Drain
{
    QThreadPool &pool;
    ~Drain()
    {
        pool.clear();
        pool.waitForDone();
    }
};

} // namespace

void runOrdered(int count, int jobs, const std::function<bool(int, bool)> &task,
                const std::function<void(int)> &deliver)
{
    if (jobs <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            task(i, true);
            deliver(i);
        }
        return;
    }
    const int threads = std::min(jobs, count);
    // Tasks started beyond the next delivery, running or done: what they hold back stays bounded.
    const std::int64_t window = 2 * std::int64_t(threads);
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    pool.setExpiryTimeout(-1); // the same threads for every file
    std::vector<std::future<bool>> results(static_cast<std::size_t>(count));
    int started = 0;
    const Drain drain{pool};
    const auto start = [&] {
        auto promise = std::make_shared<std::promise<bool>>();
        results[std::size_t(started)] = promise->get_future();
        pool.start([&task, promise, i = started] {
            try {
                promise->set_value(task(i, false));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        ++started;
    };
    for (int i = 0; i < count; ++i) {
        while (started < count && std::int64_t(started) < std::int64_t(i) + window)
            start();
        if (!results[std::size_t(i)].get()) {
            // Short of what the others hold: they finish first, and nothing new starts meanwhile.
            for (int j = i + 1; j < started; ++j)
                results[std::size_t(j)].wait();
            task(i, true);
        }
        deliver(i);
    }
}
