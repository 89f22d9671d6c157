#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A bounded, ordered pipeline of chunk stages with one cancellation token.
//
// A fixed ring of slots goes round the stages. The source stage fills slot after slot; every other
// stage follows one earlier stage and sees each slot after it, in the same order. The source and
// the helper stages run on threads of their own; the consumer stage runs on the caller's thread
// (take, then release). Stages that follow the same stage run side by side.
//
// Who owns a buffer: the pipeline owns the slots. A slot is the source's while it fills it; then
// every stage that follows reads it, each between getting it and finishing it; the source gets it
// back only when every stage has finished it. Nothing else crosses threads: what a stage needs to
// keep from one slot to the next (an unfinished tail, a running digest) is its own.
//
// How it stops: the source says which slot is the last, and each stage ends after it. cancel()
// sets the token: every stage ends before its next slot (the slot at hand is finished), and take()
// answers nullptr. join() waits for the helper threads; the destructor cancels and joins, so no
// thread outlives the slots, also when the consumer leaves by an exception.
//
// Exceptions: one thrown by a stage on a helper thread is kept (the first one), sets the token,
// and is thrown again on the caller's thread by take() or join(). One thrown by the consumer goes
// up the caller's stack as usual; the destructor then stops and joins the helpers.
//
// Waking a thread costs about as much as a hundred lines of work: a stage is woken only when it
// waits, and the source, once the ring is full, only when half the ring is free again.
//
// The load reads through one (Utf8LineReader::readDeviceBeside): the source reads and decodes a
// chunk, a helper stage hashes its bytes, and the caller's pass judges its lines.
class ChunkPipelineCore
{
public:
    enum class Fill { More, Last };

    ChunkPipelineCore(const ChunkPipelineCore &) = delete;
    ChunkPipelineCore &operator=(const ChunkPipelineCore &) = delete;

    // The token. Any thread may set it; stages look at it between slots.
    void cancel();
    bool cancelled() const { return m_cancel.load(std::memory_order_acquire); }

    // Waits until every helper stage has ended (after the last slot, or stopped), then throws the
    // first exception of a stage again. Caller's thread only, once take() answered nullptr or after
    // cancel(): before that the source may be waiting for the consumer.
    void join();

protected:
    explicit ChunkPipelineCore(std::size_t ringSize);
    ~ChunkPipelineCore();

    using SourceStep = std::function<Fill(std::size_t slot)>;
    using StageStep = std::function<void(std::size_t slot)>;
    // Stage 0 is the source; a stage follows a stage added before it.
    std::size_t addSource(SourceStep step);
    std::size_t addStage(std::size_t after, StageStep step);
    std::size_t addConsumer(std::size_t after);
    // Starts one thread per stage but the consumer. False (nothing ran, no thread left) when a
    // thread could not be had.
    bool start();
    // Consumer: the next slot's index, or npos at the end or once cancelled.
    std::size_t takeIndex();
    void releaseIndex();
    // Ends the helpers, without throwing; called by the derived destructor while the slots exist.
    void stopAndJoin() noexcept;

    static constexpr std::size_t npos = std::size_t(-1);
    const std::size_t m_slots;

private:
    struct Stage
    {
        std::size_t after = 0;
        SourceStep source;
        StageStep step;
        std::size_t done = 0; // slots finished, in order
        bool waiting = false;
        std::condition_variable wake;
    };
    void run(std::size_t index);
    bool mayTake(std::size_t index) const;
    std::size_t freeSlots() const;
    std::size_t refill() const { return m_slots / 2; }
    void finished(std::size_t index, bool last);
    void fail(std::exception_ptr failure);

    std::vector<std::unique_ptr<Stage>> m_stages;
    std::vector<std::thread> m_threads;
    std::size_t m_consumer = npos;
    std::size_t m_end = npos; // slots in all, once the source gave the last
    bool m_go = false;        // threads wait for it: none runs a step before all exist
    bool m_taken = false;     // the consumer holds a slot
    std::atomic<bool> m_cancel = false;
    std::exception_ptr m_failure;
    std::mutex m_mutex;
    std::condition_variable m_started;
};

// The ring's slots, of one type, and the typed calls of the stages.
template <class Slot>
class ChunkPipeline final : public ChunkPipelineCore
{
public:
    explicit ChunkPipeline(std::size_t ringSize) : ChunkPipelineCore(ringSize), m_ring(ringSize) {}
    ~ChunkPipeline() { stopAndJoin(); }

    // Before start(). The source fills a slot and says whether it was the last.
    std::size_t source(std::function<Fill(Slot &)> fill)
    {
        return addSource([this, fill = std::move(fill)](std::size_t i) { return fill(m_ring[i]); });
    }
    // A helper stage that reads each slot after the stage `after`.
    std::size_t stage(std::size_t after, std::function<void(const Slot &)> step)
    {
        return addStage(after, [this, step = std::move(step)](std::size_t i) { step(m_ring[i]); });
    }
    // The caller's stage, after the stage `after`.
    std::size_t consumer(std::size_t after) { return addConsumer(after); }
    using ChunkPipelineCore::start;

    // Caller's thread. The next slot, in order, kept until release(); nullptr after the last slot
    // or once cancelled. Throws a stage's exception again.
    const Slot *take()
    {
        const std::size_t i = takeIndex();
        return i == npos ? nullptr : &m_ring[i];
    }
    // Hands the slot taken back to the ring.
    void release() { releaseIndex(); }

private:
    std::vector<Slot> m_ring;
};
