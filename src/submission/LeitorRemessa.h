#pragma once

#include "submission/CpfSet.h"
#include "submission/TNodeEstudante.h"
#include "support/Resultado.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

// The submission reader: whole-file reading into lines, the submission number of the file
// name, cutting a line into a record, and the two per-line steps of a load (duplicate CPF and
// school code). The load pipeline streams instead of keeping the lines; both share these steps.
class TLeitorRemessa
{
public:
    // Reads the whole file into lst_linhas. Fails when it cannot be read, is not strict UTF-8
    // (Conteudo) or holds no line (Conteudo).
    Feito Le_Arquivo_UTF8(const QString &path);
    // Line i (from 0) in Windows-1252, one byte per character.
    std::string_view Le_Linha(qsizetype i) const;

    // Piece 5 of the file name split at "_", read like C atoi; 0 when missing.
    static std::int32_t Le_Numero_Remessa(const QString &path);
    // Normalises the line (accent fold, upper case a-z) and cuts it into the record's fields.
    static void Monta_Registro(std::string_view linha, TNodeEstudante &registro);
    // The same for a line of which only the first characters are at hand; colunas is its length.
    static void Monta_Registro(std::string_view linha, std::int64_t colunas, TNodeEstudante &registro);

    // Duplicate step: flags a CPF already seen in this load and remembers it.
    void verificaCpfDuplicado(TNodeEstudante &registro);
    // School-code step: the first non-blank school code names the critique report.
    void guardaCodEscola(const TNodeEstudante &registro);
    // Starts a new load: no CPF seen, no school code.
    void Reinicia();
    // Starts fetching what the duplicate step of this (not yet cut) line will look at.
    void antecipaCpf(std::string_view linha) const;

    qsizetype int_qtd_linhas = 0;
    std::int32_t int_remessa = 0;
    BoundedText<10> Str_CodEsc;

private:
    QByteArray m_texto;              // all lines, back to back, Windows-1252
    std::vector<qsizetype> m_inicio; // start of each line in m_texto, plus the end
    CpfSet lst_cpf;
};
