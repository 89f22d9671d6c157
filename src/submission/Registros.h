#pragma once

#include "submission/TNodeEstudante.h"
#include "support/os/Memory.h"

#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// The records of a load, one per line, in file order. Kept in fixed blocks so that adding a
// record never moves the others: rows of the valid-student table point at them.
class TRegistros
{
public:
    // A block fills one 2 MB page where the system grants such large pages: a large file's records
    // are then touched for the first time with a page fault per 2 MB instead of one per 4 KB.
    static constexpr std::size_t kBytesBloco = std::size_t(2) << 20;
    static constexpr std::size_t kBloco = kBytesBloco / sizeof(TNodeEstudante);

    // A new zero-filled record at the end.
    TNodeEstudante &adicionar()
    {
        if (m_quantidade == m_blocos.size() * kBloco)
            m_blocos.push_back(novoBloco());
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
    struct Liberar
    {
        void operator()(TNodeEstudante *bloco) const { Os::freeTable(bloco); }
    };
    using Bloco = std::unique_ptr<TNodeEstudante[], Liberar>;
    static_assert(std::is_trivially_destructible_v<TNodeEstudante>); // a block is freed, never destroyed

    static Bloco novoBloco()
    {
        void *memoria = Os::allocateTable(kBytesBloco);
        if (!memoria)
            throw std::bad_alloc();
        auto *registros = static_cast<TNodeEstudante *>(memoria);
        std::uninitialized_default_construct_n(registros, kBloco);
        return Bloco(registros);
    }

    std::vector<Bloco> m_blocos;
    std::size_t m_quantidade = 0;
};
