#pragma once
// The service's reading of the query text that the client's search forms write: comparisons
// "aid op value" (ops = != > < >= <= @ !@; values "text", [m/d/y], [number], [N] days and {N}
// hours), joined by AND and OR, grouped by parentheses; the Find dialog's pieces "( ... )" are
// such groups joined by AND.
//
// A quoted text loses its leading and trailing blanks (the form writes "  bar" after a
// conjunction), matches without regard to case anywhere in the value, and "*" in it stands for
// any run of characters ("*" alone for anything). Dates compare by day; @ [N] holds for a date
// within the N days (@ {N}: hours) before now, !@ for one that is not.
//
// Parsing is bounded: at most kMaxText bytes and kMaxDepth levels of parentheses; anything else,
// and any text that does not read, is refused with the reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class lsQuery {
public:
    static constexpr size_t kMaxText = 8192;
    static constexpr int kMaxDepth = 32;

    // What an attribute of an item holds, as the evaluator compares it.
    struct Value {
        enum class Kind : uint8_t { None, Text, Date, Number };
        Kind myKind = Kind::None;
        std::string myText;       // Text
        bool myIsFolded = false;  // myText is folded to lower case already (lsFoldCase)
        int64_t myNumber = 0;     // Number, or Date in seconds since 1970
    };
    // What theAttribute of the item holds; the value is read before the next call, so that a
    // lookup can answer what it keeps without a copy.
    using Lookup = std::function<const Value&(uint16_t theAttribute)>;

    // The query of a request: theBase AND theQuery, the base only when it is more than a blank.
    static std::string Combine(std::string_view theBase, std::string_view theQuery);
    // The parsed query, or nothing with theError saying why.
    static std::optional<lsQuery> Parse(std::string_view theText, std::string& theError);

    // Whether an item whose attributes theLookup answers matches; theNow is the service time.
    bool Matches(const Lookup& theLookup, uint32_t theNow) const;
    // The attributes the query compares, once each.
    std::vector<uint16_t> GetAttributes() const;

    struct Node;

private:
    explicit lsQuery(std::shared_ptr<const Node> theRoot) : myRoot(std::move(theRoot)) {}
    std::shared_ptr<const Node> myRoot;
};

// "*" in thePattern matches any run; the rest matches without regard to ASCII case, anywhere in
// theText. Linear in the sizes times the number of "*" runs.
bool lsWildcardContains(std::string_view theText, std::string_view thePattern);
// The same for a text and a pattern that are both folded to lower case, by plain search.
bool lsFoldedWildcardContains(std::string_view theText, std::string_view thePattern);
// ASCII upper case to lower case, in place.
void lsFoldCase(std::string& theText);
