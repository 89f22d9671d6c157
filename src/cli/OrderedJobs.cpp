#include "OrderedJobs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A fixed set of threads running what is queued, first in first out. The threads are made up
// front, so that a system that refuses some (QThreadPool would lose the task given to a thread
// that did not start) leaves fewer, or none: the caller then runs the work itself. On
// destruction what has not started is dropped and what runs is waited for.
class ThreadPool
{
public:
    explicit ThreadPool(int threads)
    {
        try {
            m_threads.reserve(std::size_t(threads));
            for (int t = 0; t < threads; ++t)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
        } catch (const std::bad_alloc &) {
        }
    }
    ~ThreadPool()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
            m_queue.clear();
        }
        m_changed.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    int size() const { return int(m_threads.size()); }

    void start(std::packaged_task<bool()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(task));
        }
        m_changed.notify_one();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            std::packaged_task<bool()> task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            task(); // an exception goes to the task's future
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::packaged_task<bool()>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: joined before the queue goes
};

void runAlone(int count, const std::function<bool(int, bool)> &task, const std::function<void(int)> &deliver)
{
    for (int i = 0; i < count; ++i) {
        task(i, true);
        deliver(i);
    }
}

} // namespace

void runOrdered(int count, int jobs, const std::function<bool(int, bool)> &task,
                const std::function<void(int)> &deliver)
{
    if (jobs <= 1 || count <= 1)
        return runAlone(count, task, deliver);
    std::vector<std::future<bool>> results(static_cast<std::size_t>(count));
    ThreadPool pool(std::min(jobs, count)); // after results: its tasks are done before those go
    if (pool.size() == 0)
        return runAlone(count, task, deliver);
    // Tasks started beyond the next delivery, running or done: what they hold back stays bounded.
    const std::int64_t window = 2 * std::int64_t(pool.size());
    int started = 0;
    for (int i = 0; i < count; ++i) {
        for (; started < count && std::int64_t(started) < std::int64_t(i) + window; ++started) {
            std::packaged_task<bool()> next([&task, j = started] { return task(j, false); });
            results[std::size_t(started)] = next.get_future();
            pool.start(std::move(next));
        }
        if (!results[std::size_t(i)].get()) {
            // Short of what the others hold: they finish first, and nothing new starts meanwhile.
            for (int j = i + 1; j < started; ++j)
                results[std::size_t(j)].wait();
            task(i, true);
        }
        deliver(i);
    }
}
