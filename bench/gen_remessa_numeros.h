// Numbers of gen_remessa: a portable pseudo-random stream and CPFs with correct check digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gen_remessa {

// xoshiro256** seeded through splitmix64: same stream on every compiler and library.
class Rng
{
public:
    explicit Rng(std::uint64_t seed)
    {
        for (auto &word : m_s) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Plain modulo: the tiny bias does not matter for test data, and it is portable.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
    bool percent(int p) { return below(100) < static_cast<std::uint64_t>(p); }

    template <typename T, std::size_t N> const T &pick(const T (&items)[N]) { return items[below(N)]; }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<std::uint64_t, 4> m_s{};
};

inline int cpfCheckDigit(const std::array<int, 11> &d, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += d[static_cast<std::size_t>(i)] * (count + 1 - i);
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// Nine base digits → the 11-digit CPF with its two check digits.
inline std::uint64_t cpfFromBase(std::uint64_t base)
{
    std::array<int, 11> d{};
    for (int i = 8; i >= 0; --i, base /= 10)
        d[static_cast<std::size_t>(i)] = static_cast<int>(base % 10);
    d[9] = cpfCheckDigit(d, 9);
    d[10] = cpfCheckDigit(d, 10);
    std::uint64_t cpf = 0;
    for (const int digit : d)
        cpf = cpf * 10 + static_cast<std::uint64_t>(digit);
    return cpf;
}

inline bool sameDigits(std::uint64_t value, int width)
{
    const std::uint64_t last = value % 10;
    for (int i = 0; i < width; ++i, value /= 10) {
        if (value % 10 != last)
            return false;
    }
    return true;
}

// Hands out distinct correct CPFs: base = (a·k + b) mod 10⁹ is a bijection since gcd(a, 10⁹) = 1.
class CpfSource
{
public:
    explicit CpfSource(Rng &rng) : m_a(multiplier(rng)), m_b(rng.below(1000000000)) {}
    // Consecutive bases from first on, as one city's students get them.
    explicit CpfSource(std::uint64_t first) : m_a(1), m_b(first % 1000000000) {}

    std::uint64_t next()
    {
        std::uint64_t base;
        do {
            base = (m_a * m_k++ + m_b) % 1000000000;
        } while (sameDigits(base, 9));
        return cpfFromBase(base);
    }

private:
    // Ends in 1, 3, 7 or 9, hence coprime to 10⁹.
    static std::uint64_t multiplier(Rng &rng)
    {
        static constexpr std::uint64_t lastDigits[] = {1, 3, 7, 9};
        return rng.range(100000, 999999) * 1000ULL + rng.below(100) * 10 + rng.pick(lastDigits);
    }

    std::uint64_t m_a, m_b, m_k = 0;
};

} // namespace gen_remessa
