// SPDX-License-Identifier: GPL-3.0-or-later
// Script variables and the expression evaluator.
//
//   expression := operand { operator operand }
//   operand    := number | variable | menu-counter | "cgall" | "(" expression ")"
//   operator   := "*" "/"                                  (binding first)
//               | "+" "-" "=" "<" ">" "<=" ">=" "<>" "and" "or"
// Operators of one level apply from left to right; there is no unary minus.
// Comparisons give 1 or 0, "and" is logical, "or" bitwise. A malformed
// expression (an operator short of operands, unbalanced parentheses, a
// division by zero, a token over 31 characters) is 0.
#include <strings.h>

#include <cstring>
#include <string>

#include "interp/Scenario.h"
#include "platform/Encoding.h"

namespace {

constexpr int kExpressionToken = 32;     // expression tokens of at most 31 characters
constexpr std::int32_t kNoVariable = -99999;

}  // namespace

// Appends the entry and restores the order by insertion sort; an entry moves
// left only past greater names, so equal names keep their order and the
// first declared is the one found.
void Scenario::DeclareVariable(const char* name, std::int32_t value) {
    if (VariableCount >= kVariableCapacity || std::strlen(name) >= static_cast<std::size_t>(kNameCapacity)) return;
    ScriptVariable& entry = Variables[VariableCount++];
    std::memset(entry.Name, 0, sizeof entry.Name);
    std::strcpy(entry.Name, name);
    entry.Value = value;
    for (int i = 1; i < VariableCount; ++i) {
        const ScriptVariable moving = Variables[i];
        int j = i;
        while (j > 0 && strcasecmp(Variables[j - 1].Name, moving.Name) > 0) {
            Variables[j] = Variables[j - 1];
            --j;
        }
        Variables[j] = moving;
    }
}

// Binary search for the first entry not less than name; -1 unless it is equal.
std::int32_t Scenario::FindVariable(const char* name) const {
    int lo = 0, hi = VariableCount - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (strcasecmp(Variables[mid].Name, name) < 0) lo = mid + 1;
        else hi = mid;
    }
    if (lo < VariableCount && strcasecmp(Variables[lo].Name, name) == 0) return lo;
    return -1;
}

// "name" + two characters, the last a digit d: how often item d of the menu
// called name has been picked.
bool Scenario::FindMenuCounter(const char* token, std::int32_t& value) const {
    const std::size_t n = std::strlen(token);
    if (n <= 2) return false;
    const std::size_t base = n - 2;
    for (int i = 0; i < MenuCount && i < 100; ++i) {
        const char* name = Menus[i].MenuName;
        if (strncasecmp(name, token, base) != 0 || name[base] != 0) continue;
        const char last = token[n - 1];
        const int item = (last >= '0' && last <= '9') ? last - '0' : 0;
        value = Menus[i].PickCount[item];
        return true;
    }
    return false;
}

bool Scenario::LookupOperand(const char* token, std::int32_t& value) const {
    const std::int32_t i = FindVariable(token);
    if (i >= 0) {
        value = Variables[i].Value;
        return true;
    }
    if (FindMenuCounter(token, value)) return true;
    if (strcasecmp(token, "cgall") == 0) {
        value = 1;
        return true;
    }
    return false;
}

std::int32_t Scenario::GetVariable(const char* name) const {
    for (int i = 0; i < VariableCount; ++i)
        if (std::strcmp(Variables[i].Name, name) == 0) return Variables[i].Value;
    std::int32_t value;
    if (FindMenuCounter(name, value)) return value;
    return kNoVariable;
}

bool Scenario::SetVariable(const char* name, std::int32_t value) {
    const std::int32_t i = FindVariable(name);
    if (i < 0) return false;
    Variables[i].Value = value < 0 ? 0 : value;
    return true;
}

namespace {

bool IsOperator(char c) { return c && std::strchr("!&()*+-/<=>[]|", c) != nullptr; }

// One operator applied to a and b; false for a division by zero or a
// character that is no arithmetic operator (a parenthesis left over).
bool Apply(char op, std::int32_t a, std::int32_t b, std::int32_t& out) {
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case '+': out = static_cast<std::int32_t>(ua + ub); return true;
    case '-': out = static_cast<std::int32_t>(ua - ub); return true;
    case '*': out = static_cast<std::int32_t>(ua * ub); return true;
    case '/':
        if (b == 0) return false;
        out = static_cast<std::int32_t>(static_cast<std::int64_t>(a) / b);
        return true;
    case '<': out = a < b; return true;
    case '>': out = a > b; return true;
    case '=': out = a == b; return true;
    case '[': out = a <= b; return true;
    case ']': out = a >= b; return true;
    case '!': out = a != b; return true;
    case '&': out = (a != 0 && b != 0); return true;
    case '|': out = a | b; return true;
    default: return false;
    }
}

}  // namespace

// The condition goes through the statement's own token table, which the
// interpreter does not need while it is blocked in ShowChoices.
std::int32_t Scenario::Evaluate(const char (*tokens)[ChoiceMenu::kCondTokenLength], int count) {
    if (count <= 0 || count > kMaxTokens) return 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t n = strnlen(tokens[k], sizeof tokens[k]);
        std::memcpy(Tokens[k], tokens[k], n);
        Tokens[k][n] = 0;
    }
    return Evaluate(0, count - 1);
}

std::int32_t Scenario::Evaluate(int first, int last) {
    if (first < 0) first = 0;
    if (last > kMaxTokens - 1) last = kMaxTokens - 1;
    // The private list: copies of the tokens, operator words replaced by
    // their one-character forms, and an empty token at the end.
    char list[kMaxTokens + 1][kExpressionToken];
    int count = 0;
    for (int k = first; k <= last; ++k) {
        const char* t = Tokens[k];
        const std::size_t n = std::strlen(t);
        if (n >= static_cast<std::size_t>(kExpressionToken)) return 0;
        char* copy = list[count++];
        std::memcpy(copy, t, n + 1);
        const char c = copy[0];
        if (c == 'a' || c == 'A' || c == 'o' || c == 'O' || c == '<' || c == '>') {
            if (strcasecmp(copy, "and") == 0) std::strcpy(copy, "&");
            else if (strcasecmp(copy, "or") == 0) std::strcpy(copy, "|");
            else if (std::strcmp(copy, "<>") == 0) std::strcpy(copy, "!");
            else if (std::strcmp(copy, "<=") == 0) std::strcpy(copy, "[");
            else if (std::strcmp(copy, ">=") == 0) std::strcpy(copy, "]");
        }
    }
    list[count][0] = 0;

    // Every token pushes at most one entry, so the stacks hold the list.
    std::int32_t operands[kMaxTokens + 1];
    char operators[kMaxTokens + 1];
    int no = 0, np = 0;
    auto applyTop = [&]() {
        if (no < 2) return false;
        const char op = operators[--np];
        std::int32_t result;
        if (!Apply(op, operands[no - 2], operands[no - 1], result)) return false;
        operands[no - 2] = result;
        --no;
        return true;
    };

    int k = 0;
    for (;;) {
        while (list[k][0] >= '0' && list[k][0] <= '9') operands[no++] = LeadingNumber(list[k++]);
        std::int32_t value;
        if (list[k][0] && LookupOperand(list[k], value)) {
            operands[no++] = value;
            ++k;
            continue;
        }
        const char c = list[k][0];
        if (np == 0) {
            if (c == 0) return no > 0 ? operands[0] : 0;
            if (IsOperator(c)) {
                operators[np++] = c;
            } else {
                char message[256];
                std::snprintf(message, sizeof message, "%sは変数宣言されてません。", SjisToUtf8(list[k]).c_str());
                ShowErrorMessage(message);
            }
            ++k;
            continue;
        }
        const char t = operators[np - 1];
        if (c == '(') {
            operators[np++] = c;
        } else if (c == ')' && t == '(') {
            --np;
        } else if (c == '*' || c == '/') {
            if (t == '*' || t == '/') {
                if (!applyTop()) return 0;
                continue;
            }
            operators[np++] = c;
        } else if (c == 0 || (IsOperator(c) && c != '(')) {
            if (t == '(') {
                if (c == 0) return 0;  // a parenthesis left open
                operators[np++] = c;
            } else {
                if (!applyTop()) return 0;
                continue;
            }
        }
        ++k;
    }
}
