/*
 * A strict recursive-descent JSON parser that builds a tree of TJsonValue. Value looks at one
 * character and hands over to the method for that kind; Array and Object call Value again one
 * level deeper. All of them move the shared position FPos forward and return false at the first
 * mismatch, which ends the whole parse with the line and what was expected there. Numbers stay as
 * written, and strings are stored with their escapes resolved.
 */
#include "taskstore/formats/JsonReader.h"

#include "platform/Utf8.h"

namespace taskformats {

const TJsonValue* TJsonValue::Member(std::string_view name) const {
    // Searched from the back, so the last of several members with the same name wins:
    // {"text":"a","text":"b"} gives "b". A value that is not an object has no members and gives
    // null.
    for (auto it = Members.rbegin(); it != Members.rend(); ++it)
        if (it->Name == name) return &it->Value;
    return nullptr;
}

namespace {

class TJsonParser {
public:
    explicit TJsonParser(std::string_view text) : FText(text) {}

    TJsonResult Parse() {
        TJsonResult result;
        SkipBlanks();
        if (Value(result.Value, 0)) {
            SkipBlanks();
            // Anything but blanks after the top-level value is an error, so "[] []" is refused.
            if (FPos == FText.size()) {
                result.Ok = true;
                return result;
            }
            Fail("конец текста");
        }
        result.ErrorLine = FLine;
        result.Error = FError;
        return result;
    }

private:
    // Returns false so that a caller can fail and leave in one statement. The first message is
    // kept, as it names the place where parsing went wrong.
    bool Fail(const char* expected) {
        if (FError.empty()) FError = expected;
        return false;
    }

    void SkipBlanks() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            // The one place where lines are counted. That is enough, because a raw line break
            // inside a string is refused.
            if (c == '\n') ++FLine;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
            ++FPos;
        }
    }

    bool Literal(std::string_view word) {
        // Near the end of the text substr gives a shorter piece, which cannot match, so there is
        // no reading past the end.
        if (FText.substr(FPos, word.size()) != word) return Fail("значение");
        FPos += word.size();
        return true;
    }

    bool Value(TJsonValue& v, int depth) {
        // Bounds the recursion, so deeply nested input ends in an error rather than a stack
        // overflow. The top level is depth 0, and a value at exactly JsonMaxDepth is still read.
        if (depth > JsonMaxDepth) return Fail("меньшая вложенность");
        // Callers skip blanks first, so this is the line where the value itself begins.
        v.Line = FLine;
        if (FPos >= FText.size()) return Fail("значение");
        switch (FText[FPos]) {
        case '{': return Object(v, depth);
        case '[': return Array(v, depth);
        case '"': v.Kind = TJsonValue::jkString; return String(v.Text);
        case 't':
            v.Kind = TJsonValue::jkBool;
            v.Bool = true;
            return Literal("true");
        case 'f': v.Kind = TJsonValue::jkBool; return Literal("false");
        case 'n': v.Kind = TJsonValue::jkNull; return Literal("null");
        // Any other character comes here too; Number refuses what does not begin as a number.
        default: v.Kind = TJsonValue::jkNumber; return Number(v.Text);
        }
    }

    bool Array(TJsonValue& v, int depth) {
        v.Kind = TJsonValue::jkArray;
        ++FPos;
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == ']') {
            ++FPos;
            return true;
        }
        // An empty array has returned above, so a value must follow here and after every comma:
        // "[1,]" fails when Value meets the bracket.
        for (;;) {
            SkipBlanks();
            v.Items.emplace_back();
            // The element is parsed in place. The reference stays good because nested values go
            // into the element's own lists and not into this one.
            if (!Value(v.Items.back(), depth + 1)) return false;
            SkipBlanks();
            if (FPos >= FText.size()) return Fail("«,» или «]»");
            const char c = FText[FPos++];
            if (c == ']') return true;
            if (c != ',') return Fail("«,» или «]»");
        }
    }

    bool Object(TJsonValue& v, int depth) {
        v.Kind = TJsonValue::jkObject;
        ++FPos;
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == '}') {
            ++FPos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            std::string name;
            // Also refuses a comma before the closing brace, since a quoted name must come next.
            if (FPos >= FText.size() || FText[FPos] != '"') return Fail("имя поля в кавычках");
            if (!String(name)) return false;
            SkipBlanks();
            if (FPos >= FText.size() || FText[FPos] != ':') return Fail("«:»");
            ++FPos;
            SkipBlanks();
            // Repeated names are all kept, in file order; Member decides which one counts.
            v.Members.push_back({std::move(name), TJsonValue()});
            if (!Value(v.Members.back().Value, depth + 1)) return false;
            SkipBlanks();
            if (FPos >= FText.size()) return Fail("«,» или «}»");
            const char c = FText[FPos++];
            if (c == '}') return true;
            if (c != ',') return Fail("«,» или «}»");
        }
    }

    bool Hex4(char32_t& out) {
        // Checked once for all four digits, so the loop can read without further tests.
        if (FPos + 4 > FText.size()) return Fail("четыре шестнадцатеричные цифры");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = FText[FPos++];
            // Each digit shifts the earlier ones up by four bits: "041F" gives 0x041F.
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<char32_t>(c - 'A' + 10);
            else
                return Fail("четыре шестнадцатеричные цифры");
        }
        return true;
    }

    // Expects FPos on the opening quote and leaves it after the closing one. It appends to out, so
    // callers pass an empty string.
    bool String(std::string& out) {
        ++FPos;  // the opening quote
        for (;;) {
            if (FPos >= FText.size()) return Fail("закрывающая кавычка");
            const auto c = static_cast<unsigned char>(FText[FPos]);
            if (c == '"') {
                ++FPos;
                return true;
            }
            if (c < 0x20) return Fail("строка без управляющих символов");
            if (c != '\\') {
                // Characters are decoded one at a time to check the UTF-8, but the source bytes
                // are what is copied.
                const auto [cp, n] =
                    ordelin::platform::utf8::Decode(FText, FPos, ordelin::platform::utf8::TBadBytes::OneByte);
                if (cp == ordelin::platform::utf8::Invalid) return Fail("текст в UTF-8");
                out.append(FText.substr(FPos, n));
                FPos += n;
                continue;
            }
            if (++FPos >= FText.size()) return Fail("допустимый знак после «\\»");
            const char e = FText[FPos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp = 0;
                if (!Hex4(cp)) return false;
                // A low surrogate cannot come first; alone it stands for no character and has no
                // UTF-8 form.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("пара суррогатов \\u");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    char32_t low = 0;
                    if (FText.substr(FPos, 2) != "\\u") return Fail("пара суррогатов \\u");
                    FPos += 2;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail("пара суррогатов \\u");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                ordelin::platform::utf8::Append(out, cp);
                break;
            }
            default: return Fail("допустимый знак после «\\»");
            }
        }
    }

    // Reports whether there was at least one digit, which is what refuses "1." and "1e".
    bool Digits() {
        const std::size_t start = FPos;
        while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
        return FPos > start;
    }

    bool Number(std::string& out) {
        const std::size_t start = FPos;
        if (FPos < FText.size() && FText[FPos] == '-') ++FPos;
        // A leading zero stands alone: of "012" only the 0 is taken, and the caller then fails on
        // the 1 where it expects a comma or an end.
        if (FPos < FText.size() && FText[FPos] == '0')
            ++FPos;
        else if (!Digits())
            return Fail("значение");
        if (FPos < FText.size() && FText[FPos] == '.') {
            ++FPos;
            if (!Digits()) return Fail("цифры после точки");
        }
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            ++FPos;
            if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
            if (!Digits()) return Fail("цифры порядка");
        }
        // Kept as text, so no number can overflow or lose digits here.
        out.assign(FText.substr(start, FPos - start));
        return true;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FLine = 1;
    std::string FError;
};

}  // namespace

// The parser only views the text, which must last for this call; the result holds copies.
TJsonResult ParseJson(std::string_view text) { return TJsonParser(text).Parse(); }

}  // namespace taskformats
