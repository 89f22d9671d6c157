#pragma once

#include <cstdint>
#include <vector>

// A CPF of eleven digits and the line it is on, packed in 64 bits: the CPF's number (under 10^11,
// 37 bits) above the line (27 bits). Keys sorted are the CPFs in order, each with its lines in order.
namespace ChaveCpf {

inline constexpr int kBitsLinha = 27;
inline constexpr std::int64_t kMaxLinha = (std::int64_t(1) << kBitsLinha) - 1;

inline std::uint64_t empacota(std::uint64_t cpf, std::int64_t linha)
{
    return (cpf << kBitsLinha) | std::uint64_t(linha);
}
inline std::uint64_t cpf(std::uint64_t chave)
{
    return chave >> kBitsLinha;
}
inline std::int64_t linha(std::uint64_t chave)
{
    return std::int64_t(chave & std::uint64_t(kMaxLinha));
}

// Keys that came in line order are sorted by kPassos stable passes over the CPF's bits, in a few
// linear passes where a comparison sort costs a log more. ordenaPasso makes pass `passo` (0 first)
// through outras, then swaps the two; ordena makes them all.
inline constexpr int kPassos = 3;
void ordenaPasso(std::vector<std::uint64_t> &chaves, std::vector<std::uint64_t> &outras, int passo);
void ordena(std::vector<std::uint64_t> &chaves);

} // namespace ChaveCpf
