#pragma once

#include "support/Resultado.h"

#include <QString>

#include <cstdint>
#include <functional>

class TRegistros;

struct TResultadoCritica
{
    bool escrito = false;  // a report was written (some record is faulty)
    QString Str_Nome_Crit;
};

// Told after each record; false stops the run.
using TProgressoCritica = std::function<bool(std::int64_t feitos, std::int64_t total)>;

// Judges every record in order and writes the report when any is faulty. The path is taken as
// given (the window trims its label). Fails when the report could not be written, or with
// Falha::Codigo::Cancelada when the progress callback stopped it (nothing written, the older report kept).
Resultado<TResultadoCritica> Critica_Remessa(TRegistros &registros, const QString &caminhoRemessa, const QString &Str_CodEsc,
                                  std::int64_t QtdRegistros, std::int64_t QtdValidos,
                                  const TProgressoCritica &progresso = {});
