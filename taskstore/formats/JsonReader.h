#pragma once
// A small, strict JSON reader (RFC 8259) for import files: the whole grammar, strings checked for
// well-formed UTF-8 and paired surrogates, nesting held to a depth that no task file needs.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taskformats {

struct TJsonMember;

struct TJsonValue {
    enum TKind { jkNull, jkBool, jkNumber, jkString, jkArray, jkObject };
    TKind Kind = jkNull;
    bool Bool = false;
    std::string Text;  // a string's value, or a number as written
    std::vector<TJsonValue> Items;
    std::vector<TJsonMember> Members;
    int Line = 0;  // where the value begins

    // The last member of that name, or null.
    const TJsonValue* Member(std::string_view name) const;
};

struct TJsonMember {
    std::string Name;
    TJsonValue Value;
};

struct TJsonResult {
    TJsonValue Value;
    bool Ok = false;
    int ErrorLine = 0;
    std::string Error;  // what was expected there, in a few Russian words
};

inline constexpr int JsonMaxDepth = 64;

TJsonResult ParseJson(std::string_view text);

// A string member of an object into out (a std::string or a std::optional<std::string>), out left as it is
// when the member is missing or null; false when it is of another kind.
template <class TOut>
bool StringMember(const TJsonValue& object, std::string_view name, TOut& out) {
    const TJsonValue* v = object.Member(name);
    if (!v || v->Kind == TJsonValue::jkNull) return true;
    if (v->Kind != TJsonValue::jkString) return false;
    out = v->Text;
    return true;
}

}  // namespace taskformats
