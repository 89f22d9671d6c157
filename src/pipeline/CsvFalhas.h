#pragma once

#include "critique/CellText.h"
#include "critique/ContextoRegras.h"
#include "submission/Registros.h"
#include "submission/TNodeEstudante.h"
#include "support/AtomicFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The faulty cells of a submission as a table a spreadsheet opens: one row per cell that
// carries a marker, with the columns linha;escola;nome;campo;colunas;codigo;descricao;valor.
// UTF-8 with a byte order mark, ";" between fields (what a spreadsheet set to Portuguese
// splits on), fields quoted as RFC 4180 says, rows ended by CR LF. A text cell starting with =, +,
// -, @, a tab or a CR (a value a spreadsheet would run as a formula) is written quoted after an
// apostrophe; the numbers (line, code) are written as they are. The cells are judged as the
// grid and the critique report judge them, and the descriptions are the report's legend.

// Where the rows go; answers false when the bytes could not be written.
using TSaidaCsv = std::function<bool(std::string_view bytes)>;

// Builds the rows one record at a time, so a caller that forgets each record after reading it
// can still write the table. The byte order mark and the header row go out before the first
// row (or at concluir() when no record is faulty).
class TEscritorCsvFalhas
{
public:
    explicit TEscritorCsvFalhas(TSaidaCsv saida, const TContextoRegras &contexto = TContextoRegras::atual());

    // The rows of the record found at line (1-based) of its file; how many rows it gave.
    int adicionar(std::int64_t linha, const TNodeEstudante &registro);
    // Writes what is still held. False when some write failed.
    bool concluir();

    bool falhou() const { return m_falhou; }
    std::int64_t linhasEscritas() const { return m_linhas; }

private:
    void comeca();
    // texto: a text cell, neutralised when a spreadsheet would take it for a formula.
    void campo(std::string_view utf8, bool ultimo = false, bool texto = false);
    void descarrega();

    TSaidaCsv m_saida;
    TContextoRegras m_contexto;
    CellText m_celula;
    std::string m_pendente;
    std::int64_t m_linhas = 0;
    bool m_comecou = false;
    bool m_falhou = false;
};

// The faults table written to a file whole or not at all: the rows go to a temporary file in the
// target's folder, which replaces the target only at concluir().
class TArquivoCsvFalhas
{
public:
    explicit TArquivoCsvFalhas(QString caminho, const TContextoRegras &contexto = TContextoRegras::atual());

    // False (erro()) when the temporary file could not be created.
    bool abre();
    int adicionar(std::int64_t linha, const TNodeEstudante &registro) { return m_escritor.adicionar(linha, registro); }
    // Puts the file in place. False, with erro(), when anything failed; the target is then untouched.
    bool concluir();
    // Forgets the rows (a refused file); the disk stays as it was.
    void descartar() { m_arquivo.discard(); }

    const QString &caminho() const { return m_caminho; }
    const QString &erro() const { return m_erro; }

private:
    QString m_caminho;
    AtomicFile m_arquivo;
    TEscritorCsvFalhas m_escritor;
    QString m_erro;
};

// The faults table of every record, in order (record i is line i + 1), written to caminho whole
// or not at all. Empty on success, else what the user is told.
QString GravaCsvFalhas(const TRegistros &registros, const QString &caminho,
                       const TContextoRegras &contexto = TContextoRegras::atual());

// Appends one field of the table's form to saida, then ";" or (ultimo) CR LF. texto: a text cell,
// neutralised when a spreadsheet would take it for a formula.
void campoCsv(std::string &saida, std::string_view utf8, bool ultimo, bool texto);

// "215–224": the first and last character of a column's field in the line (one number for a
// one-character field); empty for the line-length column, which has no place in the line.
QString colunasDoCampo(Coluna coluna);
// A code's legend line without its leading number ("NOME DO ALUNO DEVE SER INFORMADO"), UTF-8.
std::string_view descricaoCodigo(int codigo);
