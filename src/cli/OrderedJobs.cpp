#include "OrderedJobs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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
    const int started = std::min(jobs, count);
    // Tasks done or running beyond the next delivery; in 64 bits, whatever jobs is.
    const std::int64_t ahead = 2 * std::int64_t(started);
    enum Estado : char { Waiting, Done, Retry };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> state(static_cast<std::size_t>(count), Waiting);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
    int next = 0;        // next task to start
    int delivered = 0;   // tasks handed to deliver
    int running = 0;     // tasks on the threads now
    bool paused = false; // a task runs alone on the calling thread
    bool stop = false;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return stop || next >= count || (!paused && std::int64_t(next) < std::int64_t(delivered) + ahead);
            });
            if (stop || next >= count)
                return;
            const int i = next++;
            ++running;
            lock.unlock();
            char result = Done;
            try {
                if (!task(i, false))
                    result = Retry;
            } catch (...) {
                failures[std::size_t(i)] = std::current_exception();
            }
            lock.lock();
            state[std::size_t(i)] = result;
            --running;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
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
        threads.reserve(std::size_t(started));
        for (int t = 0; t < started; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads than asked for: those started do the work; none, and this one does it.
    } catch (const std::bad_alloc &) {
    }
    for (int i = 0; i < count; ++i) {
        if (threads.empty()) {
            task(i, true);
            deliver(i);
            continue;
        }
        char result = Waiting;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return state[std::size_t(i)] != Waiting; });
            result = state[std::size_t(i)];
            if (result == Retry) {
                paused = true;
                changed.wait(lock, [&] { return running == 0; });
            }
        }
        if (result == Retry) {
            struct Resume
            {
                std::mutex &mutex;
                std::condition_variable &changed;
                bool &paused;
                ~Resume()
                {
                    {
                        const std::lock_guard lock(mutex);
                        paused = false;
                    }
                    changed.notify_all();
                }
            } resume{mutex, changed, paused};
            task(i, true);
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
