#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The median time of running a step a number of times, in milliseconds.
template <typename Passo> double medianaMs(int vezes, Passo &&passo)
{
    std::vector<double> tempos;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        passo();
        tempos.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}
