#pragma once

#include <functional>

// Runs count tasks on a pool of up to jobs threads, and hands each finished task to deliver on the
// calling thread in index order: the outputs come out as the inputs were given, whichever ends
// first. Each task's result is a future read in order; at most twice the threads are started
// beyond the next one to deliver, so what finished tasks hold back stays bounded. Fewer threads
// than asked for (the system refuses more) only means fewer at once; none, and every task runs
// alone on the calling thread.
//
// task(i, alone) answers false when it ran short of a resource (memory, descriptors) that the
// others running beside it hold: before task i is delivered, the tasks already started finish,
// none starts, and task i runs again on the calling thread with alone set. With one job every task
// runs alone on the calling thread too. An exception from a task is thrown again from its delivery,
// once the tasks still running have finished.
void runOrdered(int count, int jobs, const std::function<bool(int, bool)> &task,
                const std::function<void(int)> &deliver);
