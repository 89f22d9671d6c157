// Fuzz target of Data_Invalida. Besides crashes: eight digits are accepted exactly when they form
// a real date from 01/01/1910 up to today (checked with QDate), read as DDMMYYYY or, failing
// that, as DD?MM?YY with one-character separators and a 50-year century window (so 31112111 is
// the 31st of December 2011); the same text gives the same verdict twice.

#include "critique/DateRules.h"

#include <QDate>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const QDate kHoje(2026, 12, 12);

bool oitoDigitos(std::string_view t)
{
    if (t.size() != 8)
        return false;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int numero(std::string_view t) { return std::atoi(std::string(t).c_str()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view texto(reinterpret_cast<const char *>(data), size);
    const bool invalida = Data_Invalida(texto, TContextoRegras{kHoje, u'/'});
    if (invalida != Data_Invalida(texto, TContextoRegras{kHoje, u'/'}))
        std::abort();
    if (oitoDigitos(texto)) {
        QDate d(numero(texto.substr(4, 4)), numero(texto.substr(2, 2)), numero(texto.substr(0, 2)));
        if (!d.isValid()) {
            const int base = kHoje.year() - 50;
            int ano = base - base % 100 + numero(texto.substr(6, 2));
            if (ano < base)
                ano += 100;
            d = QDate(ano, numero(texto.substr(3, 2)), numero(texto.substr(0, 2)));
        }
        const bool aceita = d.isValid() && d >= QDate(1910, 1, 1) && d <= kHoje;
        if (invalida == aceita)
            std::abort();
    }
    return 0;
}
