/*
 * Translates Windows virtual-key codes into their "vk" names and Qt keys, and names back into
 * codes. A table built once merges the explicitly named entries with four ranges (digits, letters,
 * keypad digits, function keys) whose names and Qt keys are computed from their position. It is
 * sorted by code, and every lookup scans it linearly. Range entries store no name: entryName
 * rebuilds it each time, so a lookup by name builds one string per entry it passes. Code 0 is not
 * in the table, so "vkNONE" is handled apart by both name and fromName.
 */
#include "VirtualKey.h"

#include <QList>

#include <algorithm>

namespace {

// One row of the table: a code, its stored name or null when a range supplies it, and the Qt key
// with the keypad modifier OR-ed in where it applies.
struct Entry
{
    std::uint8_t code;
    const char16_t *name;
    int qtKey; // Qt::Key, 0 when none
};

// Keypad keys carry this bit in qtKey, so the keypad's "*" or "0" yields a combination with
// KeypadModifier set.
constexpr int kKeypad = int(Qt::KeypadModifier);

// The named keys of the Windows virtual-key list, except the letters, digits, keypad digits and
// function keys, which follow from their ranges below.
constexpr Entry kNamed[] = {
    {0x01, u"vkLBUTTON", 0},
    {0x02, u"vkRBUTTON", 0},
    {0x03, u"vkCANCEL", Qt::Key_Cancel},
    {0x04, u"vkMBUTTON", 0},
    {0x05, u"vkXBUTTON1", 0},
    {0x06, u"vkXBUTTON2", 0},
    {0x08, u"vkBACK", Qt::Key_Backspace},
    {0x09, u"vkTAB", Qt::Key_Tab},
    {0x0C, u"vkCLEAR", Qt::Key_Clear},
    {0x0D, u"vkRETURN", Qt::Key_Return},
    {0x10, u"vkSHIFT", 0},
    {0x11, u"vkCONTROL", 0},
    {0x12, u"vkMENU", 0},
    {0x13, u"vkPAUSE", Qt::Key_Pause},
    {0x14, u"vkCAPITAL", Qt::Key_CapsLock},
    {0x15, u"vkKANA", Qt::Key_Kana_Shift},
    {0x17, u"vkJUNJA", Qt::Key_Hangul_Jeonja},
    {0x18, u"vkFINAL", Qt::Key_Hangul_End},
    {0x19, u"vkHANJA", Qt::Key_Hangul_Hanja},
    {0x1B, u"vkESCAPE", Qt::Key_Escape},
    {0x1C, u"vkCONVERT", Qt::Key_Henkan},
    {0x1D, u"vkNONCONVERT", Qt::Key_Muhenkan},
    {0x1E, u"vkACCEPT", 0},
    {0x1F, u"vkMODECHANGE", Qt::Key_Mode_switch},
    {0x20, u"vkSPACE", Qt::Key_Space},
    {0x21, u"vkPRIOR", Qt::Key_PageUp},
    {0x22, u"vkNEXT", Qt::Key_PageDown},
    {0x23, u"vkEND", Qt::Key_End},
    {0x24, u"vkHOME", Qt::Key_Home},
    {0x25, u"vkLEFT", Qt::Key_Left},
    {0x26, u"vkUP", Qt::Key_Up},
    {0x27, u"vkRIGHT", Qt::Key_Right},
    {0x28, u"vkDOWN", Qt::Key_Down},
    {0x29, u"vkSELECT", Qt::Key_Select},
    {0x2A, u"vkPRINT", Qt::Key_Printer},
    {0x2B, u"vkEXECUTE", Qt::Key_Execute},
    {0x2C, u"vkSNAPSHOT", Qt::Key_Print},
    {0x2D, u"vkINSERT", Qt::Key_Insert},
    {0x2E, u"vkDELETE", Qt::Key_Delete},
    {0x2F, u"vkHELP", Qt::Key_Help},
    {0x5B, u"vkLWIN", 0},
    {0x5C, u"vkRWIN", 0},
    {0x5D, u"vkAPPS", Qt::Key_Menu},
    {0x5F, u"vkSLEEP", Qt::Key_Sleep},
    {0x6A, u"vkMULTIPLY", kKeypad | Qt::Key_Asterisk},
    {0x6B, u"vkADD", kKeypad | Qt::Key_Plus},
    {0x6C, u"vkSEPARATOR", kKeypad | Qt::Key_Comma},
    {0x6D, u"vkSUBTRACT", kKeypad | Qt::Key_Minus},
    {0x6E, u"vkDECIMAL", kKeypad | Qt::Key_Period},
    {0x6F, u"vkDIVIDE", kKeypad | Qt::Key_Slash},
    {0x90, u"vkNUMLOCK", Qt::Key_NumLock},
    {0x91, u"vkSCROLL", Qt::Key_ScrollLock},
    {0xA0, u"vkLSHIFT", 0},
    {0xA1, u"vkRSHIFT", 0},
    {0xA2, u"vkLCONTROL", 0},
    {0xA3, u"vkRCONTROL", 0},
    {0xA4, u"vkLMENU", 0},
    {0xA5, u"vkRMENU", 0},
    {0xA6, u"vkBROWSER_BACK", Qt::Key_Back},
    {0xA7, u"vkBROWSER_FORWARD", Qt::Key_Forward},
    {0xA8, u"vkBROWSER_REFRESH", Qt::Key_Refresh},
    {0xA9, u"vkBROWSER_STOP", Qt::Key_Stop},
    {0xAA, u"vkBROWSER_SEARCH", Qt::Key_Search},
    {0xAB, u"vkBROWSER_FAVORITES", Qt::Key_Favorites},
    {0xAC, u"vkBROWSER_HOME", Qt::Key_HomePage},
    {0xAD, u"vkVOLUME_MUTE", Qt::Key_VolumeMute},
    {0xAE, u"vkVOLUME_DOWN", Qt::Key_VolumeDown},
    {0xAF, u"vkVOLUME_UP", Qt::Key_VolumeUp},
    {0xB0, u"vkMEDIA_NEXT_TRACK", Qt::Key_MediaNext},
    {0xB1, u"vkMEDIA_PREV_TRACK", Qt::Key_MediaPrevious},
    {0xB2, u"vkMEDIA_STOP", Qt::Key_MediaStop},
    {0xB3, u"vkMEDIA_PLAY_PAUSE", Qt::Key_MediaTogglePlayPause},
    {0xB4, u"vkLAUNCH_MAIL", Qt::Key_LaunchMail},
    {0xB5, u"vkLAUNCH_MEDIA_SELECT", Qt::Key_LaunchMedia},
    {0xB6, u"vkLAUNCH_APP1", Qt::Key_Launch0},
    {0xB7, u"vkLAUNCH_APP2", Qt::Key_Launch1},
    {0xBA, u"vkOEM_1", 0},
    {0xBB, u"vkOEM_PLUS", 0},
    {0xBC, u"vkOEM_COMMA", 0},
    {0xBD, u"vkOEM_MINUS", 0},
    {0xBE, u"vkOEM_PERIOD", 0},
    {0xBF, u"vkOEM_2", 0},
    {0xC0, u"vkOEM_3", 0},
    {0xDB, u"vkOEM_4", 0},
    {0xDC, u"vkOEM_5", 0},
    {0xDD, u"vkOEM_6", 0},
    {0xDE, u"vkOEM_7", 0},
    {0xDF, u"vkOEM_8", 0},
    {0xE2, u"vkOEM_102", 0},
    {0xE5, u"vkPROCESSKEY", 0},
    {0xE7, u"vkPACKET", 0},
    {0xF6, u"vkATTN", 0},
    {0xF7, u"vkCRSEL", 0},
    {0xF8, u"vkEXSEL", 0},
    {0xF9, u"vkEREOF", 0},
    {0xFA, u"vkPLAY", Qt::Key_Play},
    {0xFB, u"vkZOOM", Qt::Key_Zoom},
    {0xFC, u"vkNONAME", 0},
    {0xFD, u"vkPA1", 0},
    {0xFE, u"vkOEM_CLEAR", 0},
};

// A run of consecutive codes: code first+n gets the prefix plus the nth suffix, and firstQtKey+n
// as its Qt key.
struct Range
{
    std::uint8_t first;
    std::uint8_t last;
    const char16_t *prefix;
    char16_t firstSuffix; // suffixes run from this character ('0', 'A') or, when 0, from number 1
    int firstQtKey;
};

// For example, 0x74 in the last range is offset 4, so it is named "vkF5" and maps to Key_F1+4,
// which is Key_F5.
constexpr Range kRanges[] = {
    {0x30, 0x39, u"vk", u'0', Qt::Key_0},
    {0x41, 0x5A, u"vk", u'A', Qt::Key_A},
    {0x60, 0x69, u"vkNUMPAD", u'0', kKeypad | Qt::Key_0},
    {0x70, 0x87, u"vkF", 0, Qt::Key_F1},
};

// With a suffix character the offset shifts that character ('A'+2 gives "vkC"); without one the
// names count from 1, so offset 0 of the F range is "vkF1".
QString rangeName(const Range &range, int offset)
{
    const QString prefix = QString::fromUtf16(range.prefix);
    return range.firstSuffix ? prefix + QChar(char16_t(range.firstSuffix + offset))
                             : prefix + QString::number(offset + 1);
}

// Every named entry, built once: the table above plus the ranges, in code order.
const QList<Entry> &table()
{
    // The lambda runs on the first call only; C++ initialises a function-local static a single
    // time, even across threads.
    static const QList<Entry> entries = [] {
        QList<Entry> all;
        for (const Entry &e : kNamed)
            all.append(e);
        for (const Range &r : kRanges) {
            for (int c = r.first; c <= r.last; ++c)
                all.append({std::uint8_t(c), nullptr, r.firstQtKey + (c - r.first)});
        }
        // Sorting places the range codes among the named ones; no code appears both in kNamed and
        // in a range, so each code matches exactly one entry.
        std::sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.code < b.code; });
        return all;
    }();
    return entries;
}

// Returns the stored name, otherwise the computed range name; table() only gives null names to
// codes inside a range, so the empty result is never reached for its entries.
QString entryName(const Entry &entry)
{
    if (entry.name)
        return QString::fromUtf16(entry.name);
    for (const Range &r : kRanges) {
        if (entry.code >= r.first && entry.code <= r.last)
            return rangeName(r, entry.code - r.first);
    }
    return QString();
}

// Linear scan; returns null for codes that have no entry, such as 0 or 0x07.
const Entry *find(TVirtualKey key)
{
    for (const Entry &e : table()) {
        if (e.code == key)
            return &e;
    }
    return nullptr;
}

} // namespace

namespace VirtualKeys {

QString name(TVirtualKey key)
{
    const Entry *entry = find(key);
    // Any code without an entry, 0 included, is reported as "vkNONE".
    return entry ? entryName(*entry) : QStringLiteral("vkNONE");
}

// found must point to a bool; every path writes it.
TVirtualKey fromName(const QString &name, bool *found)
{
    // Checked first because code 0 has no table entry; "VKNONE" in any case is found and gives 0.
    if (name.compare(u"vkNONE", Qt::CaseInsensitive) == 0) {
        *found = true;
        return vkNONE;
    }
    // Compares every entry's name, computing the range names as it goes; the first match wins.
    for (const Entry &e : table()) {
        if (entryName(e).compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return TVirtualKey(e.code);
        }
    }
    *found = false;
    return vkNONE;
}

int code(const QString &name)
{
    // found is discarded, so an unknown name and "vkNONE" both give 0.
    bool found = false;
    return fromName(name, &found);
}

QKeyCombination qtKey(TVirtualKey key)
{
    const Entry *entry = find(key);
    // Codes without an entry and entries whose qtKey is 0 (such as 0x10) both give an empty
    // combination.
    return QKeyCombination::fromCombined(entry ? entry->qtKey : 0);
}

} // namespace VirtualKeys
