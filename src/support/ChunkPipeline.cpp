/*
 * Keeps the ring bookkeeping behind ChunkPipeline. Each stage counts its finished slots in done,
 * and its next slot is done modulo the ring size. One mutex guards every counter, and each stage
 * waits on its own condition variable. Helper stages loop in run() on their own threads; the
 * consumer uses takeIndex() and releaseIndex() on the caller's thread. After each slot, finished()
 * wakes the followers that can move on, and wakes the source once half the ring is free. The first
 * exception of a helper is stored and sets the token.
 */
#include "ChunkPipeline.h"

#include <QtGlobal>

#include <algorithm>
#include <system_error>

// At least two slots, so refill() (half the ring) is at least one and a waiting source always
// waits for a free slot.
ChunkPipelineCore::ChunkPipelineCore(std::size_t ringSize) : m_slots(std::max<std::size_t>(ringSize, 2)) {}

ChunkPipelineCore::~ChunkPipelineCore()
{
    stopAndJoin();
}

std::size_t ChunkPipelineCore::addSource(SourceStep step)
{
    // run() treats index 0 as the source, so the source must be the first stage added.
    Q_ASSERT_X(m_stages.empty(), "ChunkPipeline", "the source comes first");
    m_stages.push_back(std::make_unique<Stage>());
    m_stages.back()->source = std::move(step);
    return 0;
}

std::size_t ChunkPipelineCore::addStage(std::size_t after, StageStep step)
{
    Q_ASSERT(after < m_stages.size() && after != m_consumer);
    m_stages.push_back(std::make_unique<Stage>());
    m_stages.back()->after = after;
    m_stages.back()->step = std::move(step);
    return m_stages.size() - 1;
}

std::size_t ChunkPipelineCore::addConsumer(std::size_t after)
{
    Q_ASSERT(after < m_stages.size() && m_consumer == npos);
    m_stages.push_back(std::make_unique<Stage>());
    m_stages.back()->after = after;
    m_consumer = m_stages.size() - 1;
    return m_consumer;
}

bool ChunkPipelineCore::start()
{
    Q_ASSERT(!m_stages.empty() && m_consumer != npos && m_threads.empty());
    try {
        // The consumer gets no thread: it runs on the caller's thread through takeIndex().
        for (std::size_t i = 0; i < m_stages.size(); ++i) {
            if (i != m_consumer)
                m_threads.emplace_back(&ChunkPipelineCore::run, this, i);
        }
    } catch (const std::system_error &) {
        // Threads already made see cancelled() in their wait on m_started and return at the check
        // below it, before any step.
        stopAndJoin(); // the threads already made see the token before their first step
        return false;
    }
    const std::lock_guard lock(m_mutex);
    // Set only once every thread exists, so a failed start leaves no step run.
    m_go = true;
    m_started.notify_all();
    return true;
}

void ChunkPipelineCore::cancel()
{
    const std::lock_guard lock(m_mutex);
    // Notified under the mutex, so no waiter can miss the token between testing its predicate and
    // going to sleep.
    m_cancel.store(true, std::memory_order_release);
    for (const auto &stage : m_stages)
        stage->wake.notify_all();
    m_started.notify_all();
}

void ChunkPipelineCore::fail(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::move(failure);
    }
    cancel();
}

void ChunkPipelineCore::join()
{
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    // m_failure is not cleared, so a later join() throws it again.
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void ChunkPipelineCore::stopAndJoin() noexcept
{
    // Nothing was started, or join() already ran.
    if (m_threads.empty())
        return;
    cancel();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}

// Caller holds m_mutex. A stage may take its next slot once the stage it follows finished it, or
// once it finished every slot (it then ends).
bool ChunkPipelineCore::mayTake(std::size_t index) const
{
    const Stage &stage = *m_stages[index];
    // With the source at done 3 and its follower at done 2, the follower may take its slot 2; at
    // done == m_end it may go on, only to end.
    return stage.done == m_end || m_stages[stage.after]->done > stage.done;
}

// Caller holds m_mutex. Free slots for the source: those every other stage has finished.
std::size_t ChunkPipelineCore::freeSlots() const
{
    std::size_t slowest = m_stages[0]->done;
    for (std::size_t i = 1; i < m_stages.size(); ++i)
        slowest = std::min(slowest, m_stages[i]->done);
    // With 4 slots, the source at done 6 and the slowest stage at 3: 3 + 4 - 6 = 1 free slot.
    return slowest + m_slots - m_stages[0]->done;
}

// Caller holds m_mutex.
void ChunkPipelineCore::finished(std::size_t index, bool last)
{
    Stage &stage = *m_stages[index];
    ++stage.done;
    // m_end is a count: a source whose fifth slot was the last sets it to 5.
    if (last)
        m_end = stage.done;
    for (std::size_t i = index + 1; i < m_stages.size(); ++i) {
        if (m_stages[i]->after == index && m_stages[i]->waiting && mayTake(i))
            m_stages[i]->wake.notify_one();
    }
    // The source finishing frees no slot, so only other stages wake it, and only once refill()
    // slots are free.
    if (index != 0 && m_stages[0]->waiting && freeSlots() >= refill())
        m_stages[0]->wake.notify_one();
}

void ChunkPipelineCore::run(std::size_t index)
{
    Stage &stage = *m_stages[index];
    {
        std::unique_lock lock(m_mutex);
        m_started.wait(lock, [this] { return m_go || cancelled(); });
    }
    for (;;) {
        std::size_t slot = 0;
        {
            std::unique_lock lock(m_mutex);
            if (index == 0) {
                // The source sleeps only on a full ring, but then stays asleep until half of it is
                // free.
                if (!cancelled() && freeSlots() == 0) {
                    stage.waiting = true;
                    stage.wake.wait(lock, [this] { return cancelled() || freeSlots() >= refill(); });
                    stage.waiting = false;
                }
            } else if (!cancelled() && !mayTake(index)) {
                stage.waiting = true;
                stage.wake.wait(lock, [this, index] { return cancelled() || mayTake(index); });
                stage.waiting = false;
            }
            // A follower ends once it has finished every slot; the source ends after returning
            // Fill::Last.
            if (cancelled() || (index != 0 && stage.done == m_end))
                return;
            slot = stage.done % m_slots;
        }
        bool last = false;
        // The step runs outside the lock, so other stages keep moving meanwhile.
        try {
            if (index == 0)
                last = stage.source(slot) == Fill::Last;
            else
                stage.step(slot);
        } catch (...) {
            // The slot is not marked finished; fail() sets the token so every stage stops.
            fail(std::current_exception());
            return;
        }
        const std::lock_guard lock(m_mutex);
        finished(index, last);
        if (last)
            return;
    }
}

std::size_t ChunkPipelineCore::takeIndex()
{
    Q_ASSERT(!m_taken);
    Stage &stage = *m_stages[m_consumer];
    std::unique_lock lock(m_mutex);
    if (!cancelled() && !mayTake(m_consumer)) {
        stage.waiting = true;
        stage.wake.wait(lock, [this] { return cancelled() || mayTake(m_consumer); });
        stage.waiting = false;
    }
    // Checked before the end test: a helper's failure also sets the token, and would otherwise
    // read as a plain end.
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (cancelled() || stage.done == m_end)
        return npos;
    m_taken = true;
    // Held until releaseIndex(); m_taken keeps a second take from getting the same slot.
    return stage.done % m_slots;
}

void ChunkPipelineCore::releaseIndex()
{
    Q_ASSERT(m_taken);
    const std::lock_guard lock(m_mutex);
    m_taken = false;
    // Never last for the consumer; finishing may free room and wake the source.
    finished(m_consumer, false);
}
