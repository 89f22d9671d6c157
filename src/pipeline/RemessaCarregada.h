#pragma once

#include "pipeline/CargaRemessa.h"
#include "pipeline/CriticaRemessa.h"
#include "submission/CdsDados.h"
#include "submission/Registros.h"

#include <QString>

#include <vector>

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
    // callback may answer false to cancel.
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

private:
    TNodeEstudante &novoRegistro() override;
    void registroCarregado(TNodeEstudante &registro, bool valido, std::string_view linha,
                           std::int64_t colunas) override;
    void cargaDesfeita() override;
    void cargaConcluida() override;

    // Declared before the table: members are destroyed in reverse, the table first.
    TRegistros m_registros;
    TCdsDados m_cds_dados;
    std::vector<bool> m_validos;
    TEstadoRemessa m_estado;
    QString m_caminho;
    bool m_carregada = false;
    const TProgressoCarga *m_progresso = nullptr; // during carrega: the sort at the end reports too
};

// "Aluno não encontrado.": the refusal to print when the valid-student table is closed or empty.
QString MensagemSemAlunos();
