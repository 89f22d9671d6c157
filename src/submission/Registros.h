#pragma once

#include "submission/TNodeEstudante.h"
#include "support/os/Memory.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The records of a load, one per line, in file order. A line of the layout's length is kept as
// a whole record, in fixed blocks so that adding one never moves the others: rows of the
// valid-student table point at them. A short line (a blank one, say) would waste most of a whole
// record, so it is kept as its own bytes and cut again whenever it is read: the memory follows
// what the file holds.
class TRegistros
{
public:
    // A block fills one 2 MB page where the system grants such large pages: a large file's records
    // are then touched for the first time with a page fault per 2 MB instead of one per 4 KB.
    static constexpr std::size_t kBytesBloco = std::size_t(2) << 20;
    static constexpr std::size_t kBloco = kBytesBloco / sizeof(TNodeEstudante);
    // Lines of fewer characters are kept as their bytes: a whole record costs at most 1.5 times
    // the bytes of a line of this length.
    static constexpr std::size_t kColunasCurtas = (2 * sizeof(TNodeEstudante) + 2) / 3;
    // What a short line costs beside its characters: its entry in the index and its length.
    static constexpr std::size_t kBytesPorLinhaCurta = sizeof(std::uint32_t) + sizeof(std::uint16_t);

    // A new zero-filled whole record at the end.
    TNodeEstudante &adicionar()
    {
        TNodeEstudante &registro = proximo();
        guardaInteiro();
        return registro;
    }

    // The zero-filled record where the next line is cut; it counts once guarda() keeps it.
    TNodeEstudante &proximo()
    {
        if (m_inteiros == m_blocos.size() * kBloco)
            m_blocos.push_back(novoBloco());
        return inteiro(m_inteiros);
    }
    // Keeps the record cut in proximo() from the line (Windows-1252, as read; colunas its length):
    // whole, answering where it stays, or, for a short line, as the line's bytes (nullptr).
    const TNodeEstudante *guarda(std::string_view linha, std::int64_t colunas);

    // Record i: the one kept whole, or a short line cut again into local.
    const TNodeEstudante &ler(std::size_t i, TNodeEstudante &local) const;
    TNodeEstudante &ler(std::size_t i, TNodeEstudante &local)
    {
        return const_cast<TNodeEstudante &>(std::as_const(*this).ler(i, local));
    }
    // A copy of record i.
    TNodeEstudante operator[](std::size_t i) const
    {
        TNodeEstudante local;
        const TNodeEstudante &registro = ler(i, local);
        return &registro == &local ? local : registro;
    }
    // Records added whole (adicionar) can be changed in place.
    TNodeEstudante &operator[](std::size_t i);
    // The critique's verdict on record i.
    void marcaCriticado(std::size_t i, bool criticado);
    // The duplicate flag of record i.
    void marcaDuplicado(std::size_t i, bool duplicado);
    // Puts an edited line in the place of line i: the record cut from it (flags included), and the
    // line (Windows-1252, colunas its length) as guarda() takes it. A whole record is rewritten
    // where it stays, so rows that point at it follow; a short line moves to new room (whole
    // when it grew past the short length). Answers where the whole record stays, or nullptr.
    const TNodeEstudante *substitui(std::size_t i, std::string_view linha, std::int64_t colunas,
                                    const TNodeEstudante &registro);

    std::size_t size() const { return m_quantidade; }
    bool empty() const { return m_quantidade == 0; }
    void clear();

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

    TNodeEstudante &inteiro(std::size_t n) { return m_blocos[n / kBloco][n % kBloco]; }
    const TNodeEstudante &inteiro(std::size_t n) const { return m_blocos[n / kBloco][n % kBloco]; }
    void guardaInteiro();
    void guardaCurta(std::string_view linha, const TNodeEstudante &registro);
    // Writes a short line's header and bytes at the end of the pieces; answers its index entry.
    std::uint32_t escreveCurta(std::string_view linha, const TNodeEstudante &registro);
    void marca(std::size_t i, std::uint16_t bit, bool ligado);
    void indexa(std::size_t linha, std::uint32_t valor);
    std::uint32_t entrada(std::size_t i) const;
    char *curta(std::uint32_t entrada) const;

    // Whole records, in the order kept.
    std::vector<Bloco> m_blocos;
    std::size_t m_inteiros = 0;
    // Short lines: a length of 16 bits (the two flags on top) and the bytes, back to back in
    // pieces that never split a line.
    std::vector<std::unique_ptr<char[]>> m_pedacos;
    std::size_t m_usadoNoPedaco = 0;
    // Per line, the whole record's number or (top bit) where its short line starts. Only built
    // once a short line comes: while every line is whole, line i is whole record i.
    std::vector<std::unique_ptr<std::uint32_t[]>> m_indice;
    std::size_t m_quantidade = 0;
};
