#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The CPF texts seen in one load. A flat open-addressing set of fixed 11-byte keys: a million
// lines cost a few megabytes and no quadratic search. Letter case is ignored.
class TCpfSet
{
public:
    static constexpr std::size_t kKeySize = 11;

    // Adds the key; true when it was already there. Keys longer than 11 bytes are cut.
    bool insert(std::string_view key);
    void clear();
    std::size_t size() const { return m_size; }

private:
    struct Slot
    {
        char key[kKeySize];
        std::uint8_t length; // 0: free (an empty CPF is never stored)
    };
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};
