#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// The one reader of a number taken from a file or an argument: digits only (a leading '-' only
// where min is negative), no blanks, no '+', no other base's prefix, and within [min, max].
// Anything else, a number that would wrap included, is no number at all.
std::optional<std::int64_t> leInteiro(std::string_view texto, std::int64_t min, std::int64_t max, int base = 10);
std::optional<std::int64_t> leInteiro(const QString &texto, std::int64_t min, std::int64_t max, int base = 10);
