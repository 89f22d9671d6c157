#include "CpfRules.h"

#include "support/Log.h"

#include <algorithm>
#include <array>
#include <exception>

namespace {

constexpr int kDigits = 11;

// Check digit of the first n digits, weighted n + 1 down to 2.
int checkDigit(const std::array<int, kDigits> &digits, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += digits[std::size_t(i)] * (n + 1 - i);
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

bool isCorrect(std::string_view cpf)
{
    std::array<int, kDigits> digits{};
    int count = 0;
    for (const char c : cpf) {
        if (c < '0' || c > '9')
            continue;
        if (count == kDigits)
            return false; // more than eleven digits
        digits[std::size_t(count++)] = c - '0';
    }
    if (count != kDigits)
        return false;
    if (std::all_of(digits.begin(), digits.end(), [&](int d) { return d == digits[0]; }))
        return false;
    return checkDigit(digits, 9) == digits[9] && checkDigit(digits, 10) == digits[10];
}

// No usable number: no digit other than 0, or one of the eleven-character repeated texts.
bool isMissing(std::string_view cpf)
{
    if (std::none_of(cpf.begin(), cpf.end(), [](char c) { return c >= '1' && c <= '9'; }))
        return true;
    return cpf.size() == kDigits && cpf[0] >= '0' && cpf[0] <= '9' &&
           std::all_of(cpf.begin(), cpf.end(), [&](char c) { return c == cpf[0]; });
}

void logFailure(const char *what) noexcept
{
    try {
        GravarLogDiario(QStringLiteral("Valida_CPF: ") + QString::fromUtf8(what));
    } catch (...) {
        // Logging must not turn a wrong CPF into a failure of the critique.
    }
}

} // namespace

bool Valida_CPF(std::string_view cpf)
{
    try {
        return isCorrect(cpf);
    } catch (const std::exception &e) {
        logFailure(e.what());
    } catch (...) {
        logFailure("erro desconhecido");
    }
    return false;
}

int codigoMarcadorCpf(std::string_view cpf, bool duplicado)
{
    try {
        if (Valida_CPF(cpf))
            return duplicado ? 15 : -1;
        return isMissing(cpf) ? 14 : 16;
    } catch (...) {
        return 16; // an unexpected failure leaves the CPF marked as not correct
    }
}

void Critica_CPF(std::string_view cpf, bool duplicado, CellText &saida)
{
    const int code = codigoMarcadorCpf(cpf, duplicado);
    saida.append(cpf);
    if (code >= 0)
        acrescentaMarcador(saida, code);
}
