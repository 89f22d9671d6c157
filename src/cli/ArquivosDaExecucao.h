#pragma once

#include "support/Destino.h"
#include "support/Resultado.h"

#include <QHash>
#include <QString>

#include <vector>

// The files one run of the batch command reads and writes, as the system finds them: no output
// may replace a file the run reads nor another of its outputs. Each call fails (Conflito) with
// what the user is told. Hashed, so thousands of files cost no more than reading their names.
class TArquivosDaExecucao
{
public:
    enum class TipoEntrada { Remessa, ListaCpfs };
    // A file the run reads: each once (one file under two names is refused), and two submissions
    // given by one folder entry would write one report.
    Feito entrada(const QString &caminho, TipoEntrada tipo = TipoEntrada::Remessa);
    // An output, named by the option that asked for it; every input comes first. Only an ordinary
    // file or a new name: a folder, a device, a pipe or a socket is refused.
    Feito saida(const QString &caminho, const QString &opcao);
    // Once all are in: a report is named CRITICA_<school code>_<its file's name> beside its file,
    // from a code read only with the file, so any name a report could take there counts.
    Feito conclui() const;
    // The report's real name, once known: checked against every file of the run.
    Feito relatorio(const QString &nome) const;

private:
    QString relatorioQuePodeSer(const TDestino &destino) const;

    struct Saida
    {
        TDestino destino;
        QString opcao;
    };
    std::vector<TDestino> m_entradas;
    std::vector<Saida> m_saidas;
    QHash<QString, QString> m_chavesDeEntradas;   // every key of every input -> its path
    QHash<QString, std::size_t> m_chavesDeSaidas; // every key of every output -> its place in m_saidas
    QHash<QString, QString> m_pastaENome;         // each input's folder entry -> its path
};
