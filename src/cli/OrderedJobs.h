#pragma once

#include <functional>

// Runs count tasks on up to jobs threads of their own, and hands each finished task to deliver on
// the calling thread in index order: the outputs come out as the inputs were given, whichever
// ends first. At most a few tasks run ahead of the next one to deliver, so what they hold back
// stays bounded. An exception from a task is thrown again from its delivery.
void runOrdered(int count, int jobs, const std::function<void(int)> &task, const std::function<void(int)> &deliver);
