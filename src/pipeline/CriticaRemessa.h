#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TRegistros;

struct TResultadoCritica
{
    bool escrito = false;   // a report was written (some record is faulty)
    QString Str_Nome_Crit;  // set on every run
    QString erro;           // the report could not be written
    bool cancelado = false; // stopped by the progress callback: nothing written, the older report kept
};

// Told after each record; false stops the run.
using TProgressoCritica = std::function<bool(std::int64_t feitos, std::int64_t total)>;

// Judges every record in order and writes the report when any is faulty. The path is taken as
// given (the window trims its label).
TResultadoCritica Critica_Remessa(TRegistros &registros, const QString &caminhoRemessa, const QString &Str_CodEsc,
                                  std::int64_t QtdRegistros, std::int64_t QtdValidos,
                                  const TProgressoCritica &progresso = {});
