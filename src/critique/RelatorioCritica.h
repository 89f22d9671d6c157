#pragma once

#include "critique/CellText.h"
#include "critique/ContextoRegras.h"
#include "submission/TNodeEstudante.h"
#include "support/AtomicFile.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// An empty cell (by Txt.IsEmpty) becomes iTam full stops; any other text stays as it is.
QString Verifica_Ponto(const QString &s, int iTam);
std::string_view Verifica_Ponto(std::string_view s, int iTam);
std::string_view Verifica_Ponto(std::string_view s, int iTam, QChar separadorData);

// Folder of the submission + "CRITICA_" + school code + "_" + the submission's file name.
QString NomeRelatorioCritica(const QString &caminhoRemessa, const QString &Str_CodEsc);

// The critique report, written as the records are judged. Nothing reaches the disk unless a
// record is faulty; the text goes to a temporary file in the report's folder and replaces the
// report only when complete, so a failure never leaves a torn report nor destroys the older one.
// The report's name is given at the end: a streaming load learns the school code late.
class TRelatorioCritica
{
public:
    // Every record is judged against the same context, read once.
    explicit TRelatorioCritica(QString pasta, const TContextoRegras &contexto = TContextoRegras::atual());
    ~TRelatorioCritica();

    // Judges the record (its 22 cell texts); a faulty one gets boo_criticado and a row.
    // Returns whether it was faulty. A write failure is kept for concluir and ends the writing.
    bool adicionar(TNodeEstudante &registro);
    // With faulty records: writes legend and totals and puts the file in place under
    // Str_Nome_Crit. True when written, false when no record was faulty.
    Resultado<bool> concluir(const QString &Str_Nome_Crit, std::int64_t QtdRegistros, std::int64_t QtdValidos);
    // Forgets the report (a refused file): the disk stays as it was.
    void descartar();

    std::int64_t registrosComErro() const { return m_comErro; }
    bool falhou() const { return m_falha.has_value(); }

private:
    void escreveLinha(std::string_view linha);
    void descarrega();
    void falha(const Falha &doArquivo);

    QString m_pasta;
    TContextoRegras m_contexto;
    AtomicFile m_arquivo;
    std::string m_pendente;
    std::string m_linha;
    CellText m_celulas[kQtdColunas];
    std::int64_t m_comErro = 0;
    std::optional<Falha> m_falha;
};
