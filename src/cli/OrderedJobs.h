#pragma once

#include <functional>

// Runs count tasks on up to jobs threads of their own, and hands each finished task to deliver on
// the calling thread in index order: the outputs come out as the inputs were given, whichever
// ends first. At most a few tasks run ahead of the next one to deliver, so what they hold back
// stays bounded; fewer threads than asked for (the system refuses more) only means fewer at once.
//
// task(i, alone) answers false when it ran short of a resource (memory, descriptors) that the
// others running beside it hold: before task i is delivered, the other threads finish what they
// run and wait, task i runs again on the calling thread with alone set, then they go on. Without
// threads every task runs alone. An exception from a task is thrown again from its delivery.
void runOrdered(int count, int jobs, const std::function<bool(int, bool)> &task,
                const std::function<void(int)> &deliver);
