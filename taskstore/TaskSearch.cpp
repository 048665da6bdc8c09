// The search behind "Найти…"; see the header.
#include "taskstore/TaskSearch.h"

#include <array>
#include <unordered_map>

#include "platform/Cp1251.h"
#include "taskstore/TaskCaption.h"

using ordelin::platform::Cp1251ToUtf8;
using ordelin::platform::Utf8ToCp1251;

namespace {

std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    const auto pair = [&](int capital, int small) {
        table[static_cast<std::size_t>(capital)] = static_cast<unsigned char>(small);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDF; ++c) pair(c, c + 32);  // А..Я
    // The other Cyrillic capitals of the code page: Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ.
    const int others[][2] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
                             {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                             {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
    for (const auto& [capital, small] : others) pair(capital, small);
    return table;
}

}  // namespace

std::string LowerCp1251(std::string_view bytes) {
    static const std::array<unsigned char, 256> table = MakeLowerTable();
    std::string lower(bytes);
    for (char& c : lower) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return lower;
}

std::vector<TFoundTask> FindTasks(const TTaskSlots& slots, std::string_view piece) {
    std::vector<TFoundTask> found;
    if (piece.empty()) return found;
    const std::string piece1251 = Utf8ToCp1251(piece);
    // A character the code page cannot hold is in no stored text.
    if (Cp1251ToUtf8(piece1251) != piece) return found;
    const std::string wanted = LowerCp1251(piece1251);
    // Opening a program lists its slots in slot order, one line each: count the lines as they come.
    std::unordered_map<std::string_view, int> lines;
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        const TTaskRecord& slot = slots[i];
        if (IsFreeSlot(slot)) continue;
        const int line = lines[slot.ProgramName.View()]++;
        if (!IsLiveSlot(slot) || LowerCp1251(slot.Text.View()).find(wanted) == std::string::npos) continue;
        found.push_back({i, Cp1251ToUtf8(slot.ProgramName.View()), TaskCaption(slot), line});
    }
    return found;
}
