#pragma once

#include "Spool.h"

#include "critique/ContextoRegras.h"
#include "submission/ChaveCpf.h"
#include "submission/Colunas.h"
#include "submission/TNodeEstudante.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one file's check keeps for the steps that look at every file of the run at once: its
// valid CPFs (the cross-file step), their rows for a CPF list, and its records per error code
// (the run's summary table). Filled on the thread that checks the file, handed over in file order.
namespace Lote {

// The keys of the valid CPFs a file's check keeps (lines from 1).
namespace ChaveCpf = ::ChaveCpf;

// Where every kLinhasPorMarco-th line starts (lines 1, 1 + k, 1 + 2k...): a line asked for again
// is read from the mark before it, at most k - 1 lines away, for a byte a line of the file.
inline constexpr std::int64_t kLinhasPorMarco = 8;

// The CPF's number when the field holds a valid CPF that no earlier line of the file used (it
// carries no error code: not 14, 15 nor 16); otherwise none. A blank CPF is never valid.
// semFalha: the critique found no marker on the record (so none on its CPF).
std::optional<std::uint64_t> cpfValido(const TNodeEstudante &registro, bool semFalha = false);

// The eleven digits of a CPF's number.
std::string digitosCpf(std::uint64_t cpf);

// A record's text field for a table: trimmed, in UTF-8.
std::string textoUtf8(std::string_view win1252);

// A text in a line of a CPF list: '%', ';' and the control characters written as %XX.
void acrescentaEscapado(std::string &linha, std::string_view utf8);

class TColetaArquivo
{
public:
    // cpfs: keep the valid CPFs; lista: also their rows for a CPF list; codigos: count the
    // records per error code.
    TColetaArquivo(bool cpfs, bool lista, bool codigos);

    // Where the next record's line starts in the file.
    void inicioDaLinha(std::int64_t byte) { m_inicioDaLinha = byte; }
    // A record the load handed over, at its line; comErro: the critique found it faulty.
    void adiciona(const TNodeEstudante &registro, std::int64_t linha, bool comErro);
    // The load went through: the keys sorted, their spare room given back.
    void conclui();
    // The load was undone: nothing kept.
    void descarta();

    std::vector<std::uint64_t> &chaves() { return m_chaves; }
    // Where lines 1, 1 + kLinhasPorMarco... start (for the cross-file step only).
    std::vector<std::int64_t> &marcos() { return m_marcos; }
    // "cpf;linha;escola;nome" lines, in line order.
    Spool &linhasDaLista() { return m_lista; }
    const std::array<std::int64_t, kQtdCodigos> &porCodigo() const { return m_porCodigo; }
    // Valid CPFs on lines past what a key holds (a file of over 134 million lines): not kept.
    std::int64_t foraDoLimite() const { return m_foraDoLimite; }

private:
    bool m_cpfs;
    bool m_marcar;
    bool m_listar;
    bool m_codigos;
    TContextoRegras m_contexto = TContextoRegras::atual();
    std::vector<std::uint64_t> m_chaves;
    std::vector<std::int64_t> m_marcos;
    std::int64_t m_inicioDaLinha = 0;
    Spool m_lista{std::size_t(4) << 20}; // a file of 25,000 students stays in memory
    std::string m_linha;
    std::array<std::int64_t, kQtdCodigos> m_porCodigo{};
    std::int64_t m_foraDoLimite = 0;
};

} // namespace Lote
