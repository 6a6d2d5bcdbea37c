/*
 * Turns the text of an outcome into a checked tree of nodes, together with the variables it reads,
 * its unit and, where there is just one, its series. The text is first cut into tokens; then one
 * method per precedence level descends through them and builds shared constant nodes from the
 * leaves up. Faults that let the parse go on are gathered in a list and thrown together at the
 * end; the others are thrown at once along with the list so far. A faulty subtree may therefore
 * hold clamped years or filler nodes, but no such tree leaves the parser.
 */
#include "outcomes/outcomeExpression.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "data/csvText.h"
#include "outcomes/outcomeNode.h"
#include "scenario/inputNames.h"

namespace {

using Node = std::shared_ptr<const OutcomeNode>;

enum class TokenKind { number, name, text, symbol, end };

// One piece of the text. The text is kept as written (without its quotes for a quoted text)
// because messages show it; number has a meaning only for the kind number.
struct Token {
  TokenKind kind = TokenKind::end;
  std::string text;
  std::size_t column = 0;  // 1-based
  double number = 0;
};

// The cast matters: a plain char may be negative, and the cctype functions are undefined for
// negative values other than EOF.
bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A legacy span suffix "mean93" or "last93" at the end of `name`.
bool endsInSpanWord(std::string_view name) {
  // Only the part after the last dot counts, so "poor1.gdpPerHead.mean93" is judged by "mean93"; a
  // name without a dot is judged whole.
  const std::size_t dot = name.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
  // At least one digit must follow the word and nothing but digits may: "mean93" passes, "mean"
  // and "mean9x" do not.
  for (const std::string_view word : {"mean", "last"})
    if (last.size() > word.size() && last.starts_with(word) &&
        std::all_of(last.begin() + static_cast<long>(word.size()), last.end(), isDigit))
      return true;
  return false;
}

const std::vector<std::string_view> statistics = {"mean", "min", "max", "sum", "first", "last", "growth"};
// The names call() accepts. One without a branch of its own there becomes a statistic node with
// the name as its op, so a new entry also needs a case where statistics are computed.
const std::vector<std::string_view> functionNames = {"mean",   "min",        "max",     "sum", "first",
                                                     "last",   "growth",     "first_year", "distance"};

// Serves one text: construct it, call parseAll once, then read variables. It keeps only a view of
// the text and a reference to the context, so both must outlive it.
class Parser {
 public:
  // Lexing happens here, so construction itself throws OutcomeError for a character, number or
  // quote that can't be read.
  Parser(std::string_view text, const OutcomeContext& context) : text_(text), context_(context) { lex(); }

  // Tokens left over after a complete expression are a fault: "1 2" stops at column 3 with
  // "unexpected '2'". Gathered faults are thrown only after this check, so they are reported
  // together with it.
  Node parseAll() {
    Node root = orExpression();
    if (peek().kind != TokenKind::end) fail(peek().column, "unexpected '" + peek().text + "'");
    if (!problems_.empty()) throw OutcomeError(std::string(text_), problems_);
    return root;
  }

  // Filled during the parse in order of first use, each variable once. The name hides the global
  // function variables(), which is why the class calls that one with a leading "::".
  std::vector<const Variable*> variables;

 private:
  // ---- Tokens.
  void lex() {
    std::size_t i = 0;
    while (i < text_.size()) {
      const char c = text_[i];
      if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        ++i;
        continue;
      }
      Token token;
      token.column = i + 1;
      // A leading dot starts a number only when a digit follows, so ".5" is a number and a lone
      // "." ends up as an unexpected character.
      if (isDigit(c) || (c == '.' && i + 1 < text_.size() && isDigit(text_[i + 1]))) {
        // Digits and dots are taken greedily, so "1.2.3" becomes one token. from_chars then stops
        // at the second dot, and the whole token is refused instead of being split into two
        // numbers.
        std::size_t end = i;
        while (end < text_.size() && (isDigit(text_[end]) || text_[end] == '.')) ++end;
        // The e belongs to the number only if digits follow it, after an optional sign. "2e-3" is
        // one token, while "2e" gives the number 2 and then the name "e".
        if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
          std::size_t exponent = end + 1;
          if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
          if (exponent < text_.size() && isDigit(text_[exponent])) {
            end = exponent;
            while (end < text_.size() && isDigit(text_[end])) ++end;
          }
        }
        token.kind = TokenKind::number;
        token.text = std::string(text_.substr(i, end - i));
        const auto [stop, failure] = std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
        // Both tests are needed: the error code catches values out of a double's range, the stop
        // position catches characters left unread.
        if (failure != std::errc() || stop != token.text.data() + token.text.size()) {
          problems_.push_back({token.column, "'" + token.text + "' is no number", {}});
          throw OutcomeError(std::string(text_), problems_);
        }
        i = end;
      } else if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
        std::size_t end = i;
        // A dot joins the name only when a name character follows it, so "poor1.gdpPerHead.102" is
        // one token and a trailing dot is left out.
        while (true) {
          while (end < text_.size() && isNameCharacter(text_[end])) ++end;
          if (end + 1 < text_.size() && text_[end] == '.' && isNameCharacter(text_[end + 1])) {
            ++end;
            continue;
          }
          break;
        }
        // COUNTRY.VARIABLE.meanFIRST-LAST: the dash belongs to the name.
        if (endsInSpanWord(text_.substr(i, end - i)) && end + 1 < text_.size() && text_[end] == '-' &&
            isDigit(text_[end + 1])) {
          // Reached only for a dash directly between the span word's digits and another digit.
          // "poor1.gdpPerHead.mean93-102" is thus one name, while in "poor1.gdpPerHead-102" the
          // dash stays a subtraction.
          end += 1;
          while (end < text_.size() && isDigit(text_[end])) ++end;
        }
        token.kind = TokenKind::name;
        token.text = std::string(text_.substr(i, end - i));
        i = end;
      } else if (c == '"' || c == '\'') {
        // The closing quote must be the same character as the opening one; there are no escapes,
        // so a text can hold the other kind of quote but not its own.
        const std::size_t close = text_.find(c, i + 1);
        if (close == std::string_view::npos) {
          problems_.push_back({token.column, "the text has no closing quote", {}});
          throw OutcomeError(std::string(text_), problems_);
        }
        token.kind = TokenKind::text;
        token.text = std::string(text_.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        // The first match wins, so the two-character symbols must stay ahead of "<" and ">";
        // otherwise "<=" would be read as "<" and then fail on "=".
        static const std::vector<std::string_view> symbols = {"<=", ">=", "==", "!=", "<", ">", "+", "-",
                                                              "*",  "/",  "(",  ")",  "[", "]", ":", ","};
        const auto found = std::find_if(symbols.begin(), symbols.end(),
                                        [&](std::string_view s) { return text_.substr(i).starts_with(s); });
        if (found == symbols.end()) {
          problems_.push_back({token.column, std::string("unexpected '") + c + "'", {}});
          throw OutcomeError(std::string(text_), problems_);
        }
        token.kind = TokenKind::symbol;
        token.text = std::string(*found);
        i += found->size();
      }
      tokens_.push_back(std::move(token));
    }
    // The closing token lets every method peek without a bounds check. Its column is one past the
    // text, and its words appear in messages: "1 +" reports column 4, found 'end of the
    // expression'.
    Token end;
    end.column = text_.size() + 1;
    end.text = "end of the expression";
    tokens_.push_back(end);
  }

  const Token& peek() const { return tokens_[at_]; }
  // Never moves past the end token, however often it is called. The reference stays valid because
  // tokens_ no longer changes once lexing is done.
  const Token& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
  bool isSymbol(std::string_view symbol) const { return peek().kind == TokenKind::symbol && peek().text == symbol; }
  bool isWord(std::string_view word) const { return peek().kind == TokenKind::name && peek().text == word; }

  // For faults after which the next tokens can't be interpreted. Earlier recorded faults are
  // thrown along with this one.
  [[noreturn]] void fail(std::size_t column, std::string message) {
    problems_.push_back({column, std::move(message), {}});
    throw OutcomeError(std::string(text_), problems_);
  }
  // Records a fault and returns, so the caller must carry on with some usable node; parseAll
  // throws later.
  void problem(std::size_t column, std::string message, std::vector<std::string> nearest = {}) {
    problems_.push_back({column, std::move(message), std::move(nearest)});
  }
  void expect(std::string_view symbol) {
    if (!isSymbol(symbol)) fail(peek().column, "expected '" + std::string(symbol) + "', found '" + peek().text + "'");
    take();
  }

  // ---- Grammar, loosest first.
  Node orExpression() {
    Node left = andExpression();
    while (isWord("or")) {
      const std::size_t column = take().column;
      left = combined(NodeKind::logic, "or", left, andExpression(), column);
    }
    return left;
  }
  Node andExpression() {
    Node left = notExpression();
    while (isWord("and")) {
      const std::size_t column = take().column;
      left = combined(NodeKind::logic, "and", left, notExpression(), column);
    }
    return left;
  }
  // Binds looser than a comparison but tighter than "and": "not a > 3 and b" means "(not (a > 3))
  // and b". The recursion allows "not not a".
  Node notExpression() {
    if (!isWord("not")) return comparison();
    take();
    return prefixed(NodeKind::negation, notExpression());
  }
  // Takes one comparison at most and returns. In "a < b < c" the second "<" is left over and
  // reported as unexpected by whichever caller needs something else there.
  Node comparison() {
    Node left = additive();
    for (const std::string_view op : {"<=", ">=", "==", "!=", "<", ">"})
      if (isSymbol(op)) {
        const std::size_t column = take().column;
        return combined(NodeKind::compare, std::string(op), left, additive(), column);
      }
    return left;
  }
  // Left folding matters here: "9 - 4 - 2" must be (9 - 4) - 2 = 3, not 7. The operator is copied
  // as a token because its column is needed after more tokens are taken.
  Node additive() {
    Node left = term();
    while (isSymbol("+") || isSymbol("-")) {
      const Token op = take();
      left = combined(NodeKind::binary, op.text, left, term(), op.column);
    }
    return left;
  }
  Node term() {
    Node left = unary();
    while (isSymbol("*") || isSymbol("/")) {
      const Token op = take();
      left = combined(NodeKind::binary, op.text, left, unary(), op.column);
    }
    return left;
  }
  // The minus applies after any brackets: "-poor1.gdpPerHead[102]" picks the year first and then
  // negates the number.
  Node unary() {
    if (!isSymbol("-")) return postfix();
    take();
    return prefixed(NodeKind::negate, unary());
  }
  // Brackets may follow one another as long as the value is still a trajectory: "[90:102][95]" is
  // fine, but "[95][90]" is a fault, since an index node is a single number.
  Node postfix() {
    Node node = primary();
    while (isSymbol("[")) {
      const std::size_t column = take().column;
      if (!node->trajectory) problem(column, "only a trajectory has years to pick");
      // "[*]" means all years, so the node is kept as it is.
      if (isSymbol("*")) {
        take();
        expect("]");
        continue;
      }
      const int first = year();
      int last = first;
      bool span = false;
      if (isSymbol(":")) {
        take();
        last = year();
        span = true;
      }
      expect("]");
      if (first > last) problem(column, "the years are reversed (first after last)");
      if (node->trajectory && (first < node->first || last > node->last))
        problem(column, "the trajectory has the years " + std::to_string(node->first) + ".." + std::to_string(node->last) +
                            " only");
      // Built even after a fault, so that the rest of the text is still checked. A span remains a
      // trajectory even when it covers one year, as "[95:95]"; an index does not.
      auto picked = std::make_shared<OutcomeNode>();
      picked->kind = span ? NodeKind::span : NodeKind::index;
      picked->trajectory = span;
      picked->first = first;
      picked->last = last;
      picked->variable = node->variable;
      picked->country = node->country;
      picked->children = {node};
      node = picked;
    }
    return node;
  }
  // Accepts a whole number only and returns it clamped to the run's years. An out-of-range year is
  // recorded as a fault, and clamping before the cast keeps a huge value from overflowing int.
  int year() {
    const Token token = take();
    if (token.kind != TokenKind::number || token.number != std::floor(token.number))
      fail(token.column, "expected a year, found '" + token.text + "'");
    if (token.number < 1 || token.number > finalYear)
      problem(token.column, "year " + token.text + " is outside the run's years 1.." + std::to_string(finalYear));
    return static_cast<int>(std::clamp(token.number, 1.0, static_cast<double>(finalYear)));
  }

  // A name is a function call only if "(" follows it directly in the tokens; otherwise it is
  // looked up as an outcome or series. A quoted text is no value on its own and fails here.
  Node primary() {
    const Token token = take();
    if (token.kind == TokenKind::number) {
      auto node = std::make_shared<OutcomeNode>();
      node->number = token.number;
      return node;
    }
    if (token.kind == TokenKind::symbol && token.text == "(") {
      Node inner = orExpression();
      expect(")");
      return inner;
    }
    if (token.kind != TokenKind::name) fail(token.column, "expected a number, a name or '(', found '" + token.text + "'");
    if (isSymbol("(")) return call(token);
    return named(token);
  }

  // Entered with the name taken and "(" next. An unknown function is recorded but still parsed as
  // a statistic, so faults in its argument are reported too.
  Node call(const Token& function) {
    take();  // (
    if (std::find(functionNames.begin(), functionNames.end(), function.text) == functionNames.end()) {
      problem(function.column, "no function '" + function.text + "'", nearestOf(function.text, functionList()));
    }
    Node argument = orExpression();
    auto node = std::make_shared<OutcomeNode>();
    node->children = {argument};
    node->variable = argument->variable;
    node->country = argument->country;
    if (!argument->trajectory)
      problem(function.column, function.text + "(...) takes a trajectory (as poor1.gdpPerHead or poor1.gdpPerHead[93:102])");
    if (function.text == "first_year") {
      // The default for never can be replaced by a second argument, as
      // "first_year(poor1.gdpPerHead > 5, -1)". The minus is a token of its own, hence the
      // separate step for the sign.
      node->kind = NodeKind::firstYear;
      node->number = neverYear;
      if (isSymbol(",")) {
        take();
        const bool negative = isSymbol("-");
        if (negative) take();
        const Token never = take();
        if (never.kind != TokenKind::number) fail(never.column, "expected the value for never, a number");
        node->number = negative ? -never.number : never.number;
      }
    } else if (function.text == "distance") {
      node->kind = NodeKind::distance;
      expect(",");
      const Token file = take();
      if (file.kind != TokenKind::text) fail(file.column, "expected the target file, as \"target.csv\"");
      node->target = context_.readTargets ? readTarget(file) : nullptr;
      if (node->target && argument->trajectory && node->target->first <= node->target->last &&
          (node->target->first < argument->first || node->target->last > argument->last))
        problem(file.column, "the target has years outside the trajectory's " + std::to_string(argument->first) + ".." +
                                 std::to_string(argument->last));
      // Evaluation reads the target without a null check, so an unread one becomes an empty
      // trajectory. Its years 1..0 make the loop run no turn, and the distance has no value.
      if (!node->target) node->target = std::make_shared<Trajectory>();
    } else {
      node->kind = NodeKind::statistic;
      node->op = function.text;
    }
    expect(")");
    return node;
  }

  // year,value rows after a header line.
  std::shared_ptr<const Trajectory> readTarget(const Token& file) {
    // With a base set, a relative name is resolved against it, while an absolute path replaces it,
    // as path's "/" operator does.
    const std::filesystem::path path = context_.base.empty() ? std::filesystem::path(file.text) : context_.base / file.text;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      problem(file.column, "cannot read the target file " + path.string());
      return nullptr;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    auto target = std::make_shared<Trajectory>();
    // Starts with an inverted range so that the first good row sets both ends through min and max.
    target->first = finalYear + 1;
    target->last = 0;
    std::vector<std::pair<int, double>> rows;
    int line = 0;
    bool bad = false;
    forEachLine(text, [&](std::string_view row, std::size_t) {
      ++line;
      // The callback has no way to end the loop, so after one bad row the rest are skipped, and a
      // file yields a single row fault.
      if (line == 1 || row.empty() || bad) return;
      const std::size_t comma = row.find(',');
      // Without a comma, find gives npos and the value is left empty on purpose: npos + 1 wraps to
      // 0, and the whole row would be parsed as the value.
      const std::optional<long long> year = parseInteger(row.substr(0, comma));
      const std::optional<double> value =
          comma == std::string_view::npos ? std::nullopt : parseReal(row.substr(comma + 1));
      if (!year || !value || *year < 1 || *year > finalYear) {
        problem(file.column, path.string() + ":" + std::to_string(line) + ": expected year,value (a year 1.." +
                                 std::to_string(finalYear) + " and a number)");
        bad = true;
        return;
      }
      rows.emplace_back(static_cast<int>(*year), *value);
      target->first = std::min(target->first, static_cast<int>(*year));
      target->last = std::max(target->last, static_cast<int>(*year));
    });
    if (bad) return nullptr;
    if (rows.empty()) {
      problem(file.column, "the target file " + path.string() + " has no year,value rows");
      return nullptr;
    }
    // Sized only now because the range is known only after the last row. Years 95 and 98 give four
    // elements, with 96 and 97 left empty; if a year is repeated, the later row wins.
    target->values.resize(static_cast<std::size_t>(target->last - target->first + 1));
    for (const auto& [year, value] : rows) target->values[static_cast<std::size_t>(year - target->first)] = value;
    return target;
  }

  // A named outcome, COUNTRY.VARIABLE (a trajectory), or a name of the
  // outcomes file's form: COUNTRY.VARIABLE.YEAR, .meanFIRST-LAST, .lastFIRST-LAST.
  Node named(const Token& token) {
    const std::string& name = token.text;
    // Earlier outcomes are looked up first and so win over a series of the same name. Their tree
    // is shared, not copied, which is sound because nodes are constant; their variables count as
    // read here too.
    if (const auto found = context_.named.find(name); found != context_.named.end()) {
      for (const Variable* variable : found->second.variables()) addVariable(variable);
      return found->second.tree();
    }
    const std::size_t dot = name.find('.');
    const std::string country = name.substr(0, dot);
    const int countryIndex = countryIndexOf(country);
    if (dot == std::string::npos || countryIndex < 0) {
      // Both countries and named outcomes are offered as near names, since the part before the dot
      // may be a misspelling of either.
      std::vector<std::string> candidates(countryIds.begin(), countryIds.end());
      for (const auto& [known, expression] : context_.named) candidates.push_back(known);
      problem(token.column,
              dot == std::string::npos ? "no outcome or country '" + name + "'" : "no country '" + country + "'",
              nearestOf(country, candidates));
      return placeholder();
    }
    std::string variableName = name.substr(dot + 1);
    // The outcomes file's suffixes.
    enum class Suffix { none, year, mean, last } suffix = Suffix::none;
    int first = 1, last = finalYear;
    if (const std::size_t lastDot = variableName.rfind('.'); lastDot != std::string::npos) {
      const std::string tail = variableName.substr(lastDot + 1);
      // An all-digit tail is a year. Cutting it to six digits keeps stoi within int; any year that
      // long is out of range anyway and is reported below.
      if (!tail.empty() && std::all_of(tail.begin(), tail.end(), isDigit)) {
        suffix = Suffix::year;
        first = last = std::stoi(tail.substr(0, 6));
      } else if (const std::size_t dash = tail.find('-');
                 dash != std::string::npos && (tail.starts_with("mean") || tail.starts_with("last"))) {
        suffix = tail.starts_with("mean") ? Suffix::mean : Suffix::last;
        // For "mean93-102" the dash is at 6, so two characters from position 4 give 93 and the
        // rest gives 102. stoi finds digits on both sides because the lexer lets a dash into a
        // name only between digits.
        first = std::stoi(tail.substr(4, std::min<std::size_t>(dash - 4, 6)));
        last = std::stoi(tail.substr(dash + 1, 6));
      }
      if (suffix != Suffix::none) variableName = variableName.substr(0, lastDot);
    }
    const Variable* variable = findVariable(variableName);
    // The world, index 0, can also be asked for a variable kept per country, provided that a total
    // of it makes sense. Evaluation then adds up the countries' rows.
    const bool total = variable != nullptr && countryIndex == 0 && variable->scope != VariableScope::world &&
                       hasWorldTotal(*variable);
    if (variable == nullptr || (!hasRowFor(variable->scope, countryIndex) && !total)) {
      std::string why = variable == nullptr ? "no variable '" + variableName + "'"
                                            : "the data file has no " + variableName + " for " + country;
      if (variable != nullptr && countryIndex == 0)
        why = "a world total of " + variableName + " means nothing (" + std::string(variable->unit) + ")";
      std::vector<std::string> candidates;
      // Offers only names that would be accepted for this country, by the same test as above, so a
      // suggestion never leads to the same fault.
      for (const Variable& known : ::variables())
        if (hasRowFor(known.scope, countryIndex) ||
            (countryIndex == 0 && known.scope != VariableScope::world && hasWorldTotal(known)))
          candidates.emplace_back(known.name);
      std::vector<std::string> nearest = nearestOf(variableName, candidates);
      for (std::string& near : nearest) near = country + "." + near;
      problem(token.column, why, std::move(nearest));
      return placeholder();
    }
    addVariable(variable);
    for (const int year : {first, last})
      if (year < 1 || year > finalYear)
        problem(token.column, "year " + std::to_string(year) + " is outside the run's years 1.." + std::to_string(finalYear));
    if (first > last) problem(token.column, "the years are reversed (first after last)");
    // The node's default years, 1..finalYear, stay in place: a series covers the whole run, and a
    // suffix narrows it in a node above.
    auto series = std::make_shared<OutcomeNode>();
    series->kind = NodeKind::series;
    series->trajectory = true;
    series->variable = variable;
    series->country = countryIndex;
    series->worldTotal = total;
    if (suffix == Suffix::none) return series;
    auto picked = std::make_shared<OutcomeNode>(*series);
    picked->kind = suffix == Suffix::year ? NodeKind::index : NodeKind::span;
    picked->trajectory = suffix != Suffix::year;
    picked->first = std::clamp(first, 1, finalYear);
    picked->last = std::clamp(last, 1, finalYear);
    // Only a series node does the summing; the nodes above it just take from its result.
    picked->worldTotal = false;
    picked->children = {series};
    if (suffix == Suffix::year) return picked;
    // Gives the same shape as the bracket form, a statistic over a span over a series, so
    // ".mean93-102" and "mean(...[93:102])" are evaluated alike.
    auto statistic = std::make_shared<OutcomeNode>(*picked);
    statistic->kind = NodeKind::statistic;
    statistic->trajectory = false;
    statistic->op = suffix == Suffix::mean ? "mean" : "last";
    statistic->children = {picked};
    return statistic;
  }

  // Used after an unknown name has been recorded as a fault, so parseAll is sure to throw and this
  // node is never evaluated.
  Node placeholder() {
    auto node = std::make_shared<OutcomeNode>();
    node->trajectory = true;  // no second fault for its use
    return node;
  }

  // A prefix operator on `operand`: its years (a trajectory's) are the operand's.
  Node prefixed(NodeKind kind, Node operand) {
    // The copy brings along the trajectory flag, years, variable and country; only the kind and
    // children are replaced.
    auto node = std::make_shared<OutcomeNode>(*operand);
    node->kind = kind;
    node->children = {std::move(operand)};
    return node;
  }
  // The result is a trajectory if either side is, and a number on the other side applies to each
  // of its years. Two trajectories keep only the years they share: 93..102 with 90..95 gives
  // 93..95.
  Node combined(NodeKind kind, std::string op, Node left, Node right, std::size_t column) {
    auto node = std::make_shared<OutcomeNode>();
    node->kind = kind;
    node->op = std::move(op);
    node->trajectory = left->trajectory || right->trajectory;
    if (left->trajectory && right->trajectory) {
      node->first = std::max(left->first, right->first);
      node->last = std::min(left->last, right->last);
      if (node->first > node->last) problem(column, "the two trajectories share no year");
    } else if (node->trajectory) {
      node->first = left->trajectory ? left->first : right->first;
      node->last = left->trajectory ? left->last : right->last;
    }
    node->children = {std::move(left), std::move(right)};
    return node;
  }

  void addVariable(const Variable* variable) {
    if (std::find(variables.begin(), variables.end(), variable) == variables.end()) variables.push_back(variable);
  }

  std::vector<std::string> functionList() const { return {functionNames.begin(), functionNames.end()}; }

  static std::vector<std::string> nearestOf(const std::string& name, const std::vector<std::string>& candidates) {
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const std::string& candidate : candidates) ranked.emplace_back(editDistance(name, candidate), candidate);
    // The stable sort keeps candidates of equal distance in their given order, so messages don't
    // vary.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> nearest;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, ranked.size()); ++i) nearest.push_back(ranked[i].second);
    return nearest;
  }

  std::string_view text_;
  const OutcomeContext& context_;
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  std::vector<OutcomeProblem> problems_;
};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string describeAll(const std::string& text, const std::vector<OutcomeProblem>& problems) {
  std::string shown = "bad outcome '" + text + "'";
  for (const OutcomeProblem& problem : problems) shown += "; " + problem.shown();
  return shown;
}

// COUNTRY.VARIABLE of an expression of one series, else empty.
const OutcomeNode* seriesNode(const OutcomeNode& node) {
  switch (node.kind) {
    case NodeKind::series: return &node;
    case NodeKind::index:
    case NodeKind::span:
    case NodeKind::negate: return seriesNode(*node.children[0]);
    // Growth compares two values of the series, so it is no longer on the series' own scale and
    // doesn't count as a reading of it.
    case NodeKind::statistic: return node.op == "growth" ? nullptr : seriesNode(*node.children[0]);
    default: return nullptr;
  }
}

std::string unitOf(const OutcomeNode& node) {
  switch (node.kind) {
    case NodeKind::number: return "";
    case NodeKind::series: return std::string(node.variable->unit);
    case NodeKind::index:
    case NodeKind::span:
    case NodeKind::negate:
    case NodeKind::distance: return unitOf(*node.children[0]);
    case NodeKind::statistic: return node.op == "growth" ? "share" : unitOf(*node.children[0]);
    case NodeKind::firstYear: return "year";
    case NodeKind::compare:
    case NodeKind::logic:
    case NodeKind::negation: return "1 (true) or 0 (false)";
    // Equal units divide to "ratio"; a product keeps the unit of one side only if the other has
    // none. Sums keep a shared unit, or the one known unit beside a plain number; two different
    // units give none.
    case NodeKind::binary: {
      const std::string a = unitOf(*node.children[0]), b = unitOf(*node.children[1]);
      if (node.op == "/") return !a.empty() && a == b ? "ratio" : "";
      if (node.op == "*") return a.empty() ? b : b.empty() ? a : "";
      return a == b || b.empty() ? a : a.empty() ? b : "";
    }
  }
  return "";
}

}  // namespace

std::string OutcomeProblem::shown() const {
  std::string text = "column " + std::to_string(column) + ": " + message;
  if (!nearest.empty()) text += " (nearest: " + joined(nearest) + ")";
  return text;
}

// The base class is initialised before the members, so the message is built from both arguments
// before they are moved from.
OutcomeError::OutcomeError(std::string expression, std::vector<OutcomeProblem> faults)
    : std::invalid_argument(describeAll(expression, faults)), text(std::move(expression)), problems(std::move(faults)) {}

namespace {

// The node whose years an outcome reads: a trajectory itself, or the year
// or span a number of one series is taken from.
const OutcomeNode& yearsNode(const OutcomeNode& node) {
  // An index is returned itself, with equal first and last years, so "poor1.gdpPerHead[95]"
  // reports 95..95. Going further down would report the whole series.
  if (node.trajectory || node.kind == NodeKind::index) return node;
  if ((node.kind == NodeKind::statistic || node.kind == NodeKind::negate) && !node.children.empty())
    return yearsNode(*node.children[0]);
  // Other numbers, such as a quotient of two indexes, answer with their own node's years, which
  // combined() leaves at the defaults 1..finalYear.
  return node;
}

}  // namespace

bool OutcomeExpression::isTrajectory() const { return root_->trajectory; }
int OutcomeExpression::firstYear() const { return yearsNode(*root_).first; }
int OutcomeExpression::lastYear() const { return yearsNode(*root_).last; }

// Like the accessors above, needs an expression made by parseOutcome, as root_ is null in a
// default-constructed one.
std::optional<double> OutcomeExpression::value(const RecordedValues& values) const {
  if (root_->trajectory) return trajectory(values).at(root_->last);
  return evaluate(*root_, values).number;
}

Trajectory OutcomeExpression::trajectory(const RecordedValues& values) const {
  if (!root_->trajectory) {
    // A single number has no years, so the result is the empty default, 1..0, for which at() gives
    // none in any year.
    Trajectory one;
    return one;
  }
  return evaluate(*root_, values).series;
}

// The expression is filled only after parseAll has succeeded, so a fault leaves nothing half
// built. It keeps its own copy of the text and needs neither argument afterwards.
OutcomeExpression parseOutcome(std::string_view text, const OutcomeContext& context) {
  Parser parser(text, context);
  OutcomeExpression expression;
  expression.root_ = parser.parseAll();
  expression.text_ = std::string(text);
  expression.variables_ = parser.variables;
  if (const OutcomeNode* series = seriesNode(*expression.root_); series != nullptr && series->variable != nullptr)
    expression.series_ = std::string(countryId(series->country)) + "." + std::string(series->variable->name);
  expression.unit_ = unitOf(*expression.root_);
  return expression;
}
