/*
 * Turns the cost of one step into the texts and totals a pay zone needs. Both texts are built the
 * same way, one line per payable entry with a final trim, and differ in the amount and the sprite
 * name.
 */
#include "progression/NodeLevelInfo.h"

#include <cctype>
#include <cmath>

#include "foundation/Helper.h"

namespace game {

namespace {

// The casts to unsigned char matter: isspace is undefined for negative char values, which bytes of
// UTF-8 text can be. A string of nothing but spaces ends with begin equal to end and gives an
// empty result.
std::string Trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

// The asset's own name, without the folders of its resource path ("Definitions/Money" -> "money").
std::string LowerAssetName(const LootableDefinition& type) {
    const size_t slash = type.name.rfind('/');
    std::string n = slash == std::string::npos ? type.name : type.name.substr(slash + 1);
    for (char& c : n)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

} // namespace

// With a part of 0.25, 10 gives 2.5 and so 3, while 8 gives exactly 2.
int NodeLevelInfo::PartOf(int amount, float part) {
    return int(std::ceil(float(amount) * part));
}

int NodeLevelInfo::TotalAmount() const {
    int sum = 0;
    for (const LootEntry& e : cost)
        sum += e.amount;
    return sum;
}

std::string NodeLevelInfo::BuildUpgradeLabel() const {
    std::string text;
    for (const LootEntry& e : cost) {
        // An entry without a kind has nothing to show (and nothing to pay from).
        if (e.amount <= 0 || !e.type) continue;
        text += Helper::Format("{0}<sprite name={1}>\n", e.amount, e.type->iconLabel);
    }
    // Removes the line break left after the last entry.
    return Trim(text);
}

std::string NodeLevelInfo::BuildRewardedBonus(float part) const {
    std::string text;
    for (const LootEntry& e : cost) {
        if (e.amount <= 0 || !e.type) continue;
        text += Helper::Format("{0}<sprite name={1}>\n", PartOf(e.amount, part), LowerAssetName(*e.type));
    }
    return Trim(text);
}

} // namespace game
