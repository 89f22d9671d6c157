/*
 * Sorts packed CPF keys by three stable counting passes, lowest bits first. Each pass counts one
 * 13-bit digit above the line bits, turns the counts into start offsets and scatters the keys into
 * the other buffer, so keys of equal CPF keep their arrival order.
 */
#include "ChaveCpf.h"

#include <algorithm>
#include <utility>

namespace ChaveCpf {

void ordenaPasso(std::vector<std::uint64_t> &chaves, std::vector<std::uint64_t> &outras, int passo)
{
    // 13 bits a pass: the CPF's 37 bits in three.
    constexpr int kBits = 13;
    // 3 × 13 = 39 bits cover the 37 above the line.
    static_assert(kPassos * kBits >= 64 - kBitsLinha);
    const int desloca = kBitsLinha + passo * kBits;
    const auto digito = [desloca](std::uint64_t chave) {
        return std::size_t((chave >> desloca) & ((std::uint64_t(1) << kBits) - 1));
    };
    std::vector<std::size_t> inicio(std::size_t(1) << kBits);
    for (const std::uint64_t chave : chaves)
        ++inicio[digito(chave)];
    std::size_t soma = 0;
    // Counts become starts: counts 2, 0, 3 give starts 0, 2, 2.
    for (std::size_t &n : inicio)
        soma += std::exchange(n, soma);
    outras.resize(chaves.size());
    for (const std::uint64_t chave : chaves)
        outras[inicio[digito(chave)]++] = chave;
    chaves.swap(outras);
}

void ordena(std::vector<std::uint64_t> &chaves)
{
    std::vector<std::uint64_t> outras;
    for (int passo = 0; passo < kPassos; ++passo)
        ordenaPasso(chaves, outras, passo);
}

} // namespace ChaveCpf
