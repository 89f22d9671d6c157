// Fuzz target of Valida_CPF against an independent reading of the rule: the digits of the text,
// eleven of them, not one digit repeated, both check digits right (weights 10..2 and 11..2).

#include "critique/CpfRules.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool cpfCorreto(std::string_view texto)
{
    std::string d;
    for (char c : texto) {
        if (c >= '0' && c <= '9')
            d.push_back(c);
    }
    if (d.size() != 11 || d.find_first_not_of(d[0]) == std::string::npos)
        return false;
    for (int digito = 9; digito <= 10; ++digito) {
        int soma = 0;
        for (int i = 0; i < digito; ++i)
            soma += (d[std::size_t(i)] - '0') * (digito + 1 - i);
        const int resto = soma * 10 % 11;
        if ((resto == 10 ? 0 : resto) != d[std::size_t(digito)] - '0')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view texto(reinterpret_cast<const char *>(data), size);
    if (Valida_CPF(texto) != cpfCorreto(texto))
        std::abort();
    for (const bool duplicado : {false, true}) {
        const int codigo = codigoMarcadorCpf(texto, duplicado);
        if (codigo != -1 && (codigo < 14 || codigo > 16))
            std::abort();
    }
    return 0;
}
