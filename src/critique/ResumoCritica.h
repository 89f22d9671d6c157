#pragma once

#include <QString>

#include <cstdint>

// The critique summary shown after a run: three counts in a <pre> block, right-aligned to the
// width of the total, in the thousands format of the program's locale.
QString resumoCritica(std::int64_t QtdRegistros, std::int64_t QtdValidos);
