/*
 * Gives enumerations a compile-time table of values and names, and lookups in both directions over
 * it. GS_ENUM_TRAITS counts its members, picks the numbered macro for that count, and lets it peel
 * off one member at a time into a value and name pair. The resulting EnumTraits specialisation is
 * what the DescribedEnum concept checks for and what the lookup functions search.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace engine {

// The declared values of an enumeration with their names, in declaration order.
// Specialise with GS_ENUM_TRAITS(Type, Member, Member, ...) at namespace scope.
template <class E>
struct EnumTraits; // static constexpr std::array<std::pair<E, std::string_view>, N> entries;

// Restricts the functions below to enums with a table, so using one without it fails at the call
// rather than deep inside a lookup.
template <class E>
concept DescribedEnum = requires { EnumTraits<E>::entries; };

template <DescribedEnum E>
constexpr const auto& EnumEntries() {
    return EnumTraits<E>::entries;
}

// Compares exactly and case-sensitively, in declaration order: "Sine" gives Waveform::Sine, while
// "sine" gives nullopt.
template <DescribedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& [v, n] : EnumTraits<E>::entries)
        if (n == name) return v;
    return std::nullopt;
}

// An undeclared value gives an empty view. If two members share a value, the one listed first
// supplies the name. Names made by the macro are string literals, so the view stays valid.
template <DescribedEnum E>
std::string_view EnumName(E value) {
    for (const auto& [v, n] : EnumTraits<E>::entries)
        if (v == value) return n;
    return {};
}

// Relies on no entry having an empty name, which holds for names made from member identifiers.
template <DescribedEnum E>
bool IsDeclared(E value) {
    return !EnumName(value).empty();
}

} // namespace engine

// Forces another scan of its argument, so that preprocessors which pass __VA_ARGS__ on as a single
// argument split it at the commas again.
#define GS_ENUM_PP_EXPAND(x) x
// Turns Sine into the pair {E::Sine, "Sine"}. The comma at the end separates entries, and the last
// one is allowed in a braced list.
#define GS_ENUM_PP_ENTRY(E, m) std::pair<E, std::string_view>{E::m, #m},
#define GS_ENUM_PP_1(E, m) GS_ENUM_PP_ENTRY(E, m)
// Each numbered macro emits its first member and hands the rest to the macro one lower, ending at
// 1. Macros cannot recurse, hence one definition for each count.
#define GS_ENUM_PP_2(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_1(E, __VA_ARGS__))
#define GS_ENUM_PP_3(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_2(E, __VA_ARGS__))
#define GS_ENUM_PP_4(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_3(E, __VA_ARGS__))
#define GS_ENUM_PP_5(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_4(E, __VA_ARGS__))
#define GS_ENUM_PP_6(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_5(E, __VA_ARGS__))
#define GS_ENUM_PP_7(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_6(E, __VA_ARGS__))
#define GS_ENUM_PP_8(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_7(E, __VA_ARGS__))
#define GS_ENUM_PP_9(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_8(E, __VA_ARGS__))
#define GS_ENUM_PP_10(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_9(E, __VA_ARGS__))
#define GS_ENUM_PP_11(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_10(E, __VA_ARGS__))
#define GS_ENUM_PP_12(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_11(E, __VA_ARGS__))
#define GS_ENUM_PP_13(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_12(E, __VA_ARGS__))
#define GS_ENUM_PP_14(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_13(E, __VA_ARGS__))
#define GS_ENUM_PP_15(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_14(E, __VA_ARGS__))
#define GS_ENUM_PP_16(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_15(E, __VA_ARGS__))
#define GS_ENUM_PP_17(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_16(E, __VA_ARGS__))
#define GS_ENUM_PP_18(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_17(E, __VA_ARGS__))
#define GS_ENUM_PP_19(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_18(E, __VA_ARGS__))
#define GS_ENUM_PP_20(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_19(E, __VA_ARGS__))
#define GS_ENUM_PP_21(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_20(E, __VA_ARGS__))
#define GS_ENUM_PP_22(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_21(E, __VA_ARGS__))
#define GS_ENUM_PP_23(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_22(E, __VA_ARGS__))
#define GS_ENUM_PP_24(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_23(E, __VA_ARGS__))
#define GS_ENUM_PP_25(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_24(E, __VA_ARGS__))
#define GS_ENUM_PP_26(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_25(E, __VA_ARGS__))
#define GS_ENUM_PP_27(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_26(E, __VA_ARGS__))
#define GS_ENUM_PP_28(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_27(E, __VA_ARGS__))
#define GS_ENUM_PP_29(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_28(E, __VA_ARGS__))
#define GS_ENUM_PP_30(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_29(E, __VA_ARGS__))
#define GS_ENUM_PP_31(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_30(E, __VA_ARGS__))
// To raise the limit, add the next macro here and extend both the number list and the parameter
// list below by the same amount.
#define GS_ENUM_PP_32(E, m, ...) GS_ENUM_PP_ENTRY(E, m) GS_ENUM_PP_EXPAND(GS_ENUM_PP_31(E, __VA_ARGS__))
// Puts the numbers 32 to 1 after the members, so that the members push the right number into
// position N.
#define GS_ENUM_PP_COUNT(...)                                                                                   \
    GS_ENUM_PP_EXPAND(GS_ENUM_PP_COUNT_I(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, \
                                         17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))
// With three members, they fill _1 to _3, the numbers 32 to 4 fill _4 to _32, and N is 3.
#define GS_ENUM_PP_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, \
                           _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, N, ...)              \
    N
// The extra step expands the arguments before they are pasted. Pasting directly would join the
// text GS_ENUM_PP_COUNT instead of its result, such as 5 for GS_ENUM_PP_5.
#define GS_ENUM_PP_CAT(a, b) GS_ENUM_PP_CAT_I(a, b)
#define GS_ENUM_PP_CAT_I(a, b) a##b

// GS_ENUM_TRAITS(game::ServiceType, Wheels, Wash, Paint) — up to 32 members.
#define GS_ENUM_TRAITS(E, ...)                                                                               \
    template <>                                                                                              \
    struct engine::EnumTraits<E> {                                                                           \
        static constexpr std::array entries{                                                                 \
            GS_ENUM_PP_EXPAND(GS_ENUM_PP_CAT(GS_ENUM_PP_, GS_ENUM_PP_COUNT(__VA_ARGS__))(E, __VA_ARGS__))}; \
    }
