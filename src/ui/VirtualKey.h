#pragma once

#include <QKeyCombination>
#include <QString>

#include <cstdint>

// Windows virtual-key codes, named as in the key-label captions ("vkF10"). Only the entries the
// program names in code are listed; any other code of the table is reached by its number.
enum TVirtualKey : std::uint8_t {
    vkNONE = 0,
    vkF1 = 0x70,
    vkF2,
    vkF3,
    vkF4,
    vkF5,
    vkF6,
    vkF7,
    vkF8,
    vkF9,
    vkF10,
    vkF11,
    vkF12,
    vkF13,
    vkF14,
    vkF15,
    vkF16,
    vkF17,
    vkF18,
    vkF19,
    vkF20,
    vkF21,
    vkF22,
    vkF23,
    vkF24,
};

namespace VirtualKeys {

// The entry's name, "vkNONE" for a code that has none.
QString name(TVirtualKey key);
// The code of a name ("vkF1" gives 112), 0 when the name is not in the table. Letter case is ignored.
int code(const QString &name);
// The entry of a name; found tells whether it is in the table.
TVirtualKey fromName(const QString &name, bool *found);
// The Qt key of an entry; 0 for keys a keyboard shortcut cannot take (mouse buttons...).
QKeyCombination qtKey(TVirtualKey key);

} // namespace VirtualKeys
