#pragma once

#include "pipeline/CargaRemessa.h"
#include "pipeline/CriticaRemessa.h"
#include "submission/CdsDados.h"
#include "submission/CpfLines.h"
#include "submission/Registros.h"
#include "support/LineIndex.h"
#include "support/Resultado.h"

#include <QString>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TAlteracao;
struct TContextoRegras;

// A line an edit judged again: the edited one, or one whose duplicate flag followed it. The codes
// its cells carried before and after (bit n for code n), and the critique's verdict on it.
struct TLinhaMudada
{
    std::size_t linha = 0;
    std::uint32_t codigosAntes = 0;
    std::uint32_t codigosDepois = 0;
    bool criticadoAntes = false;
    bool criticadoDepois = false;
};

// The submission a window works on: every record of the last load (the grid's rows, in file
// order), the valid-student table cds_dados whose rows point into those records, and the load's
// state. It alone fills and clears them, so the table never outlives its records, and the table
// is sorted once when the load ends: afterwards every reader sees const data and may run on
// another thread while nobody loads.
class TRemessaCarregada final : private TDestinoCarga
{
public:
    TRemessaCarregada() = default;
    ~TRemessaCarregada() override;
    TRemessaCarregada(const TRemessaCarregada &) = delete;
    TRemessaCarregada &operator=(const TRemessaCarregada &) = delete;

    // Forgets the previous submission, then loads the file. When the load fails nothing
    // of the file is kept (a refused file still leaves its signature in estado()). The progress
    // callback may answer false to cancel; the part done it is given covers the reading, then the
    // table's sort at the end.
    Feito carrega(const QString &caminho, const TProgressoCarga &progresso = {});
    // Empties the table, then the records, then the state: a window with no file.
    void limpa();

    // The critique run over the loaded records: marks the faulty ones (boo_criticado) and
    // writes the report beside the file.
    Resultado<TResultadoCritica> critica(const TProgressoCritica &progresso = {});

    // A load went through and its records are here.
    bool carregada() const { return m_carregada; }
    const QString &caminho() const { return m_caminho; }
    const TEstadoRemessa &estado() const { return m_estado; }
    // Grid rows, in file order.
    const TRegistros &registros() const { return m_registros; }
    std::size_t quantidade() const { return m_registros.size(); }
    // A copy: a short line is kept as its bytes and cut again when read.
    TNodeEstudante registro(std::size_t linha) const { return m_registros[linha]; }
    // Without a copy, for loops over many records: the one kept whole, or the line cut into local.
    const TNodeEstudante &registro(std::size_t linha, TNodeEstudante &local) const
    {
        return m_registros.ler(linha, local);
    }
    // Whether the line passed the load's validity test.
    bool valido(std::size_t linha) const { return m_validos.at(linha); }
    // The valid-student table, sorted.
    const TCdsDados &cds_dados() const { return m_cds_dados; }

    // Editing. What an edit needs beside the records (the lines of each CPF) is built a step at a
    // time: up to `linhas` lines taken in, or a pass of its sort. Answers whether some is left;
    // never anything before a load went through. An edit that comes first finishes it.
    bool preparaEdicao(std::size_t linhas);
    bool edicaoPreparada() const { return m_cpfs.built(); }
    // Line i's text as it stands (UTF-8, without its line end): edited, or read again from the
    // file, which must be the one loaded (else Falha::Alterado).
    Resultado<std::string> textoDaLinha(std::size_t linha);
    // Puts the text in place of line i and judges it again as the load judged it: cut, the
    // duplicate rule across the file (the first line of a CPF stays unflagged), the validity and
    // the valid-student table, the school code, and after a critique the verdict. Answers the
    // lines judged again, the edited one first. Nothing changes on a Falha.
    Resultado<std::vector<TLinhaMudada>> trocaLinha(std::size_t linha, std::string utf8,
                                                    const TContextoRegras &contexto);
    // The file is still the one loaded (else Falha::Alterado): an edit may be made.
    Feito confereArquivo() const;
    // Some line differs from the file.
    bool editada() const;
    // Every change, line by line, field by field.
    std::vector<TAlteracao> alteracoes() const;
    // Writes the file with the edited lines in place of theirs (see GravaCopiaCorrigida).
    Feito gravaCopia(const QString &destino) const;

private:
    TNodeEstudante &novoRegistro() override;
    void registroCarregado(TNodeEstudante &registro, bool valido, std::string_view linha,
                           std::int64_t colunas) override;
    void inicioDaLinha(std::int64_t byte) override { m_indiceLinhas.add(byte); }
    void cargaDesfeita() override;
    void cargaConcluida() override;
    // The lines of each CPF: `linhas` more taken in, or everything left.
    bool montaCpfs(std::size_t linhas = std::numeric_limits<std::size_t>::max());
    std::vector<std::size_t> mudaCpf(std::size_t linha, TNodeEstudante &novo);
    TLinhaMudada julgaDeNovo(std::size_t linha, TNodeEstudante novo, const TLinhaLida *lida,
                             const TContextoRegras &contexto);
    void recalculaCodEscola();

    // Declared before the table: members are destroyed in reverse, the table first.
    TRegistros m_registros;
    TCdsDados m_cds_dados;
    std::vector<bool> m_validos;
    TEstadoRemessa m_estado;
    QString m_caminho;
    bool m_carregada = false;
    const TProgressoCarga *m_progresso = nullptr; // during carrega: the sort at the end reports too
    bool m_criticada = false;
    // Where each line starts, from the load (4 bytes a line); the lines of each CPF, built after it.
    LineIndex m_indiceLinhas;
    CpfLines m_cpfs;
    struct TEdicao
    {
        std::string original;
        std::string atual;
    };
    std::map<std::size_t, TEdicao> m_editadas;
};

// "Aluno não encontrado.": the refusal to print when the valid-student table is closed or empty.
QString MensagemSemAlunos();
