#include "support/ChunkPipeline.h"

#include <QDir>
#include <QTest>

#include <stdexcept>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h
#include <tlhelp32.h>
#endif

namespace {

// One slot: a number and a payload that repeats it, so that a slot refilled while a stage still
// reads it shows as a payload that disagrees with itself.
struct Numbered
{
    int number = -1;
    std::vector<int> payload;
    bool consistent() const
    {
        for (int value : payload) {
            if (value != number)
                return false;
        }
        return true;
    }
};

// Threads of this process: a pipeline gone leaves as many as there were before it.
qsizetype threads()
{
#ifdef Q_OS_WIN
    qsizetype count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
#else
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
#endif
}

} // namespace

class TestChunkPipeline : public QObject
{
    Q_OBJECT

private slots:
    // Every stage sees every slot once, in the order the source filled them, and no slot is
    // refilled while a stage still reads it; the smallest ring included.
    void order_isKeptByEveryStage_data()
    {
        QTest::addColumn<int>("ringSize");
        QTest::addColumn<bool>("chained"); // the helper stage after the consumer's, or beside it
        for (int ringSize : {2, 3, 8}) {
            QTest::addRow("%d slots, stage beside the consumer", ringSize) << ringSize << false;
            QTest::addRow("%d slots, consumer after the stage", ringSize) << ringSize << true;
        }
    }
    void order_isKeptByEveryStage()
    {
        QFETCH(int, ringSize);
        QFETCH(bool, chained);
        const qsizetype before = threads();
        constexpr int kCount = 5000;
        std::vector<int> helperSaw;
        bool helperConsistent = true;
        {
            ChunkPipeline<Numbered> pipeline{std::size_t(ringSize)};
            int next = 0;
            const std::size_t source = pipeline.source([&next](Numbered &slot) {
                slot.number = next;
                slot.payload.assign(std::size_t(next % 64), next);
                ++next;
                return next == kCount ? ChunkPipelineCore::Fill::Last : ChunkPipelineCore::Fill::More;
            });
            const std::size_t helper = pipeline.stage(source, [&](const Numbered &slot) {
                helperSaw.push_back(slot.number);
                helperConsistent = helperConsistent && slot.consistent();
            });
            pipeline.consumer(chained ? helper : source);
            QVERIFY(pipeline.start());
            std::vector<int> consumerSaw;
            bool consistent = true;
            while (const Numbered *slot = pipeline.take()) {
                consumerSaw.push_back(slot->number);
                consistent = consistent && slot->consistent();
                pipeline.release();
            }
            pipeline.join(); // the helper's record is read only after it ended
            QVERIFY(consistent);
            QVERIFY(helperConsistent);
            QCOMPARE(int(consumerSaw.size()), kCount);
            for (int i = 0; i < kCount; ++i)
                QCOMPARE(consumerSaw[std::size_t(i)], i);
            QCOMPARE(helperSaw, consumerSaw);
        }
        QCOMPARE(threads(), before);
    }

    // The consumer cancels: take() answers nullptr, the source stops within a ring of slots of
    // the last one taken, and join() returns although the source would fill slots for ever.
    void cancel_fromTheConsumerStopsEveryStage()
    {
        const qsizetype before = threads();
        {
            ChunkPipeline<Numbered> pipeline(4);
            std::atomic<int> filled = 0;
            const std::size_t source = pipeline.source([&filled](Numbered &slot) {
                slot.number = filled++;
                return ChunkPipelineCore::Fill::More;
            });
            pipeline.stage(source, [](const Numbered &) {});
            pipeline.consumer(source);
            QVERIFY(pipeline.start());
            int taken = 0;
            while (const Numbered *slot = pipeline.take()) {
                QCOMPARE(slot->number, taken);
                pipeline.release();
                if (++taken == 10)
                    pipeline.cancel();
            }
            QCOMPARE(taken, 10);
            QVERIFY(pipeline.cancelled());
            QVERIFY(pipeline.take() == nullptr);
            pipeline.join();
            QVERIFY(filled <= taken + 4);
        }
        QCOMPARE(threads(), before);
    }

    // An exception on a helper thread reaches the consumer from take(), never after a later slot;
    // one thrown by the consumer leaves no thread behind, with the source blocked on a full ring.
    void exceptions_reachTheCallerAndLeaveNoThread_data()
    {
        QTest::addColumn<int>("thrower"); // 0 the source, 1 the helper stage, 2 the consumer
        QTest::newRow("source") << 0;
        QTest::newRow("helper stage") << 1;
        QTest::newRow("consumer") << 2;
    }
    void exceptions_reachTheCallerAndLeaveNoThread()
    {
        QFETCH(int, thrower);
        constexpr int kFailsAt = 50;
        const qsizetype before = threads();
        int taken = 0;
        QString caught;
        try {
            ChunkPipeline<Numbered> pipeline(3);
            int next = 0;
            const std::size_t source = pipeline.source([&](Numbered &slot) {
                if (thrower == 0 && next == kFailsAt)
                    throw std::runtime_error("source");
                slot.number = next++;
                return ChunkPipelineCore::Fill::More;
            });
            const std::size_t helper = pipeline.stage(source, [&](const Numbered &slot) {
                if (thrower == 1 && slot.number == kFailsAt)
                    throw std::runtime_error("helper");
            });
            pipeline.consumer(helper);
            QVERIFY(pipeline.start());
            while (const Numbered *slot = pipeline.take()) {
                QCOMPARE(slot->number, taken);
                if (thrower == 2 && slot->number == kFailsAt)
                    throw std::runtime_error("consumer");
                ++taken;
                pipeline.release();
            }
            QFAIL("the pipeline ended without the exception");
        } catch (const std::runtime_error &e) {
            caught = QString::fromLatin1(e.what());
        }
        QCOMPARE(caught, QStringList({QStringLiteral("source"), QStringLiteral("helper"),
                                      QStringLiteral("consumer")})[thrower]);
        // A helper's failure stops the ring at once: the slots after the failing one never arrive.
        if (thrower == 2)
            QCOMPARE(taken, kFailsAt);
        else
            QVERIFY(taken <= kFailsAt);
        QCOMPARE(threads(), before);
    }
};

QTEST_GUILESS_MAIN(TestChunkPipeline)
#include "TestChunkPipeline.moc"
