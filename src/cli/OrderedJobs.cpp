#include "OrderedJobs.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void runOrdered(int count, int jobs, const std::function<void(int)> &task, const std::function<void(int)> &deliver)
{
    if (jobs <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            task(i);
            deliver(i);
        }
        return;
    }
    const int ahead = 4 * jobs; // tasks done or running beyond the next delivery
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> done(static_cast<std::size_t>(count), 0);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
    int next = 0;      // next task to start
    int delivered = 0; // tasks handed to deliver
    bool stop = false;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || next < delivered + ahead; });
            if (stop || next >= count)
                return;
            const int i = next++;
            lock.unlock();
            try {
                task(i);
            } catch (...) {
                failures[std::size_t(i)] = std::current_exception();
            }
            lock.lock();
            done[std::size_t(i)] = 1;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    const int started = jobs < count ? jobs : count;
    // Joined on every way out, a failed delivery included.
    struct Join
    {
        std::vector<std::thread> &threads;
        std::mutex &mutex;
        std::condition_variable &changed;
        bool &stop;
        ~Join()
        {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread &t : threads)
                t.join();
        }
    } join{threads, mutex, changed, stop};
    try {
        for (int t = 0; t < started; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads than asked for: those started do the work; none, and this one does it.
    }
    for (int i = 0; i < count; ++i) {
        if (threads.empty()) {
            task(i);
            deliver(i);
            continue;
        }
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done[std::size_t(i)] != 0; });
        }
        if (failures[std::size_t(i)])
            std::rethrow_exception(failures[std::size_t(i)]);
        deliver(i);
        {
            const std::lock_guard lock(mutex);
            delivered = i + 1;
        }
        changed.notify_all();
    }
}
