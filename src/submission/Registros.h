#pragma once

#include "submission/TNodeEstudante.h"

#include <memory>
#include <vector>

// The records of a load, one per line, in file order. Kept in fixed blocks so that adding a
// record never moves the others: rows of the valid-student table point at them.
class TRegistros
{
public:
    static constexpr std::size_t kBloco = 4096;

    // A new zero-filled record at the end.
    TNodeEstudante &adicionar()
    {
        if (m_quantidade == m_blocos.size() * kBloco)
            m_blocos.push_back(std::make_unique<TNodeEstudante[]>(kBloco));
        return (*this)[m_quantidade++];
    }
    TNodeEstudante &operator[](std::size_t i) { return m_blocos[i / kBloco][i % kBloco]; }
    const TNodeEstudante &operator[](std::size_t i) const { return m_blocos[i / kBloco][i % kBloco]; }
    std::size_t size() const { return m_quantidade; }
    bool empty() const { return m_quantidade == 0; }
    void clear()
    {
        m_blocos.clear();
        m_quantidade = 0;
    }

private:
    std::vector<std::unique_ptr<TNodeEstudante[]>> m_blocos;
    std::size_t m_quantidade = 0;
};
