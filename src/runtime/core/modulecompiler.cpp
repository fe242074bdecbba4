// The module compiler: reads the statements of a module's source, resolves
// its names and builds the compiled functions.
#include <algorithm>
#include <map>
#include <set>

#include "runtime/core/callstack.h"
#include "runtime/core/codegen.h"
#include "runtime/core/moduleimpl.h"
#include "runtime/core/nodefactory.h"
#include "runtime/core/parser.h"
#include "runtime/core/sourcelines.h"

namespace xb::code {

// ---- running module functions ----

Item FunctionBlock::run(std::span<const Item> args, std::span<Item* const> refs) {
  checkStack();
  const FunctionCode& c = *code;
  // Both sizes come from the layout that compileFunction stores in nslots and ncells.
  FrameStorage<Item, 16> slots(static_cast<size_t>(c.nslots));
  FrameStorage<Ref<MemvarObj>, 4> cells(static_cast<size_t>(c.ncells));
  bindParams(c.paramSlot, c.paramCell, args, slots.data(), cells.data());
  // Locals captured by blocks live in cells of their own.
  for (int i = 0; i < c.ncells; ++i)
    if (!cells.data()[i]) cells.data()[i] = make<MemvarObj>();
  // What the function leaves in a parameter passed by reference goes back
  // to the caller's variable, however the function ends.
  struct WriteBack {
    const FunctionCode& c;
    std::span<Item* const> refs;
    Item* slots;
    Ref<MemvarObj>* cells;
    // The destructor runs whenever run() is left, by RETURN, by falling off the end or by an
    // exception out of exec. writeBack is declared after slots and cells, so it is destroyed
    // before them and still reads live storage. Only indexes covered by both refs and the declared
    // parameters are written, and a null entry in refs marks a parameter passed by value. For
    // example, with paramSlot {0, -1}, the first parameter is read from slots[0] and the second
    // from cells[paramCell[1]].
    ~WriteBack() {
      for (size_t i = 0; i < refs.size() && i < c.paramSlot.size(); ++i) {
        if (!refs[i]) continue;
        *refs[i] = c.paramSlot[i] >= 0 ? slots[c.paramSlot[i]] : cells[c.paramCell[i]]->value;
      }
    }
  } writeBack{c, refs, slots.data(), cells.data()};
  Frame f{slots.data(), cells.data(), nullptr, args};
  Item ret;
  // ret stays default-constructed when the body sets nothing, as for a procedure without RETURN.
  c.body->exec(f, ret);
  return ret;
}

namespace {

// ---- the statements as read, before code generation ----

struct SAst;
using SAstP = std::unique_ptr<SAst>;
using SList = std::vector<SAstP>;

struct SAst {
  // DO CASE is built as an If as well: each CASE condition becomes a branch and OTHERWISE becomes
  // the else body.
  enum Kind { Expr, If, While, For, ForEach, Seq, Return, Exit, Loop, Print, Declare, Parameters, Release } kind;
  int line;
  std::vector<AstP> e;          // If: the conditions; For: var, start, limit[, step]; ...
  std::vector<SList> bodies;    // If: one per condition, then the ELSE body
  // Declare uses this together with e, one initializer per name with null where there is none;
  // Parameters and Release use only names.
  std::vector<std::string> names;
  bool flag = false;            // Print: new line; Declare: PUBLIC; Seq: RECOVER; If: has ELSE
  SAst(Kind k, int l) : kind(k), line(l) {}
};

// Keywords may be shortened to four letters, as the dialect allows.
bool kw(const std::string& word, const char* keyword) {
  std::string_view k(keyword);
  if (word == k) return true;
  // An abbreviation must have at least four letters and be strictly shorter than the keyword.
  // "PROC" matches PROCEDURE and "RETU" matches RETURN, but "FUN" and "FUNCTIONS" do not match
  // FUNCTION. Short keywords such as IF match only by the equality above.
  return word.size() >= 4 && word.size() < k.size() && k.substr(0, word.size()) == word;
}

struct Definition {
  std::string name;
  Module::Kind kind;
  bool isStatic;
  std::vector<std::string> params;
  // These are indexes into lines_, not source line numbers. line is the header's preprocessed
  // line, used for error messages.
  size_t first, last;  // its body lines [first, last)
  int line;
};

// Compiles one source in run(). The steps go in order: split the lines, find the definitions,
// create an entry for each, read the file-wide declarations, then compile each body. Later steps
// depend on the state the earlier ones leave in defs_, preamble_, fileScope_ and out_.
class ModuleCompiler {
 public:
  ModuleCompiler(std::string_view source, const std::vector<LineOrigin>& origins, Module::Impl& out)
      : source_(source), origins_(origins), out_(out) {}

  void run() {
    try {
      lines_ = splitSourceLines(source_);
    } catch (const SyntaxError& e) {
      throw ModuleError((origins_.empty() ? out_.name : origins_.front().file) + ": " + e.message, 0);
    }
    findDefinitions();
    // Every function gets its entry before any code is generated, so calls
    // bind whatever the order of definition.
    for (const Definition& d : defs_) {
      // out_.infos and out_.entries are filled in step with defs_, so index i means the same
      // function in all three; ownFunction and the loop below rely on this.
      out_.infos.push_back({d.name, d.kind, d.isStatic});
      Function f;
      f.name = d.name;
      // The block starts without code and gets it in compileFunction, so a call compiled earlier
      // can already point at a later function's block.
      f.block = Ref<BlockObj>(new FunctionBlock());
      out_.entries.push_back(std::move(f));
    }
    // This runs before any body is compiled, so every function, and every STATIC initializer, sees
    // the file-wide names.
    readFileDeclarations();
    for (size_t i = 0; i < defs_.size(); ++i) compileFunction(defs_[i], out_.entries[i]);
  }

 private:
  // line: of the preprocessed text; the error names the file and line it
  // came from.
  [[noreturn]] void fail(int line, const std::string& msg) const {
    if (line >= 1 && static_cast<size_t>(line) <= origins_.size()) {
      const LineOrigin& o = origins_[static_cast<size_t>(line) - 1];
      throw ModuleError(o.file + "(" + std::to_string(o.line) + "): " + msg, o.line);
    }
    throw ModuleError(out_.name + "(" + std::to_string(line) + "): " + msg, line);
  }

  Parser parserFor(const SourceLine& l) const {
    try {
      return Parser(tokenize(l.text), l.text);
    } catch (const SyntaxError& e) {
      // fail never returns, so no value is needed after it.
      fail(l.line, e.message);
    }
  }

  // ---- definitions ----

  // Reads a FUNCTION / PROCEDURE header; false when the line is none.
  bool header(const SourceLine& l, Definition& d) const {
    Parser p = parserFor(l);
    size_t k = 0;
    d.isStatic = false;
    d.kind = Module::Kind::Function;
    auto word = [&](size_t i) -> std::string {
      const Token& t = p.peek(i);
      return t.kind == Tok::Ident ? t.text : std::string();
    };
    std::string w = word(k);
    // A leading STATIC (STAT or STATI also match) marks the definition static. If the next word is
    // not FUNCTION or PROCEDURE, the line is a STATIC variable declaration and false is returned.
    if (w == "STATIC" || kw(w, "STATIC")) {
      d.isStatic = true;
      w = word(++k);
    } else if (w == "INIT" || w == "EXIT") {
      // INIT and EXIT must be whole words followed by PROCEDURE, so "INIT FUNCTION x" is not a
      // header.
      if (!kw(word(k + 1), "PROCEDURE")) return false;
      d.kind = w == "INIT" ? Module::Kind::Init : Module::Kind::Exit;
      ++k;
      w = word(k);
    }
    bool isFunc = kw(w, "FUNCTION");
    bool isProc = kw(w, "PROCEDURE");
    if (!isFunc && !isProc) return false;
    // "FUNCTION := 1" and the like are no headers.
    if (p.peek(k + 1).kind != Tok::Ident) return false;
    // INIT and EXIT keep their own kind. Plain and STATIC PROCEDURE headers become Procedure.
    if (isProc && d.kind == Module::Kind::Function) d.kind = Module::Kind::Procedure;
    // This skips the prefix and the keyword. For example, in "STATIC FUNC Foo(a, b)" k is 1, two
    // tokens are skipped and Foo is read as the name.
    for (size_t s = 0; s <= k; ++s) p.next();
    d.name = p.next().text;
    d.params.clear();
    // The parameter list is optional and "()" gives no parameters. In "FUNCTION F(a AS NUMERIC,
    // b)" the type is dropped and params holds a and b; a name given twice is an error.
    if (p.isOp("(")) {
      p.next();
      if (!p.isOp(")")) {
        for (;;) {
          if (p.peek().kind != Tok::Ident) fail(l.line, "parameter name expected");
          std::string name = p.next().text;
          if (std::find(d.params.begin(), d.params.end(), name) != d.params.end())
            fail(l.line, "parameter " + name + " named twice");
          d.params.push_back(name);
          skipAsType(p);
          if (p.isOp(",")) {
            p.next();
            continue;
          }
          break;
        }
      }
      if (!p.isOp(")")) fail(l.line, "')' expected");
      p.next();
    }
    // A type after the list is skipped too; anything left after that is an error.
    skipAsType(p);
    if (!p.atEnd()) fail(l.line, "unexpected text after the header");
    d.line = l.line;
    return true;
  }

  // "AS <type>" after a declared name is accepted and ignored.
  static void skipAsType(Parser& p) {
    // AS with no identifier after it is consumed alone.
    if (p.isIdent("AS")) {
      p.next();
      if (p.peek().kind == Tok::Ident) p.next();
    }
  }

  // Every line is tested, including lines inside bodies, because a definition ends only where the
  // next header begins or at the end of the file. With headers at indexes 3 and 10 of 15 lines,
  // the bodies are [4, 10) and [11, 15).
  void findDefinitions() {
    std::vector<size_t> starts;
    std::vector<Definition> found;
    for (size_t i = 0; i < lines_.size(); ++i) {
      Definition d;
      if (header(lines_[i], d)) {
        d.first = i + 1;
        found.push_back(std::move(d));
        starts.push_back(i);
      }
    }
    for (size_t i = 0; i < found.size(); ++i) found[i].last = i + 1 < found.size() ? starts[i + 1] : lines_.size();
    // When there is no header, the whole file is preamble.
    size_t preamble = found.empty() ? lines_.size() : starts[0];
    // Statements before the first definition form the implicit main
    // procedure; file-wide declarations among them stay file-wide.
    bool executable = false;
    for (size_t i = 0; i < preamble; ++i)
      if (!isFileDeclaration(lines_[i])) executable = true;
    std::set<std::string> seen;
    if (executable) {
      Definition m;
      // The main procedure is pushed first, so mainIndex is 0. It uses the module name, or "MAIN"
      // when the module has none.
      m.name = out_.name.empty() ? "MAIN" : out_.name;
      m.kind = Module::Kind::Procedure;
      m.isStatic = false;
      m.first = 0;
      m.last = preamble;
      m.line = lines_.empty() ? 0 : lines_[0].line;
      out_.mainIndex = 0;
      defs_.push_back(std::move(m));
    }
    preamble_ = preamble;
    for (Definition& d : found) defs_.push_back(std::move(d));
    for (const Definition& d : defs_) {
      // The main procedure takes part in this check, so a module named X with both an executable
      // preamble and a FUNCTION X is refused.
      if (!seen.insert(d.name).second) fail(d.line, "function " + d.name + " defined twice");
    }
  }

  static std::string firstWord(const SourceLine& l) {
    size_t e = 0;
    while (e < l.text.size() && (std::isalnum(static_cast<unsigned char>(l.text[e])) || l.text[e] == '_')) ++e;
    std::string w = l.text.substr(0, e);
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  }

  // STATIC, MEMVAR or FIELD followed by a name ("FIELD->x := 1" is an
  // assignment).
  bool isFileDeclaration(const SourceLine& l) const {
    std::string w = firstWord(l);
    // STATIC and MEMVAR may be abbreviated; FIELD must be written in full. The second token must
    // be a name, so "FIELD->x := 1" is not a declaration.
    if (!(kw(w, "STATIC") || kw(w, "MEMVAR") || w == "FIELD")) return false;
    Parser p = parserFor(l);
    return p.peek(1).kind == Tok::Ident;
  }

  // ---- declarations ----

  struct Scope {
    // Each cell is also pushed to out_.statics, so the compiled code and the module share the same
    // variable.
    std::map<std::string, Ref<MemvarObj>> statics;
    std::set<std::string> memvars;
    std::map<std::string, std::string> fields;  // name -> alias ("" current area)
  };

  // A name declared more than one way is a static first, then a memvar, then a field.
  Declared lookup(const Scope& s, const std::string& name) const {
    Declared d;
    if (auto it = s.statics.find(name); it != s.statics.end()) {
      d.kind = Declared::Static;
      d.cell = it->second;
    } else if (s.memvars.count(name)) {
      d.kind = Declared::Memvar;
    } else if (auto f = s.fields.find(name); f != s.fields.end()) {
      d.kind = Declared::Field;
      d.alias = f->second;
    }
    return d;
  }

  void readFileDeclarations() {
    // Only the preamble holds file-wide declarations. Lines after the first header belong to
    // function bodies.
    for (size_t i = 0; i < preamble_; ++i) {
      const SourceLine& l = lines_[i];
      if (!isFileDeclaration(l)) continue;
      Parser p = parserFor(l);
      // w is the keyword as written, for example "MEMV", which is why declaration tests it with
      // kw.
      std::string w = p.next().text;
      declaration(p, l, w, fileScope_);
    }
  }

  // MEMVAR, FIELD or STATIC (file-wide when fn is null; the initial values
  // of statics are compiled in the module's scope).
  void declaration(Parser& p, const SourceLine& l, const std::string& w, Scope& scope) {
    // Any word that is neither MEMVAR nor FIELD is treated as STATIC, so callers pass only these
    // three.
    if (kw(w, "MEMVAR")) {
      for (const std::string& n : nameList(p, l)) scope.memvars.insert(n);
      return;
    }
    if (w == "FIELD") {
      // The name list stops at IN so that an alias can follow. "FIELD name, age IN cust" maps both
      // names to cust. A name given again in a later FIELD line takes the later alias.
      std::vector<std::string> names = nameList(p, l, true);
      std::string alias;
      if (p.isIdent("IN")) {
        p.next();
        if (p.peek().kind != Tok::Ident) fail(l.line, "alias expected after IN");
        alias = p.next().text;
      }
      if (!p.atEnd()) fail(l.line, "unexpected text in FIELD");
      for (const std::string& n : names) scope.fields[n] = alias;
      return;
    }
    // STATIC
    for (;;) {
      if (p.peek().kind != Tok::Ident) fail(l.line, "variable name expected");
      std::string name = p.next().text;
      skipAsType(p);
      AstP init = initializer(p, l);
      // The cell is made once, at compile time, so a STATIC inside a function is one variable
      // shared by all calls of that function.
      Ref<MemvarObj> cell = make<MemvarObj>();
      scope.statics[name] = cell;
      std::shared_ptr<BlockCode> code;
      if (init) {
        CodeGen g(0);
        // The initializer gets a CodeGen of its own that sees no locals and resolves declared
        // names only against the file scope, even when the STATIC is declared inside a function.
        g.declared = [this](const std::string& n) { return lookup(fileScope_, n); };
        g.localFunction = [this](const std::string& n) { return ownFunction(n); };
        FnScope none;
        g.markCaptures(*init, none);
        code = std::make_shared<BlockCode>();
        code->body.push_back(g.expr(*init, nullptr));
      }
      // Each STATIC, file-wide or in a function, adds one entry in the order it is read; code is
      // null when there is no initializer.
      out_.statics.push_back({cell, code});
      if (!p.isOp(",")) break;
      p.next();
    }
    if (!p.atEnd()) fail(l.line, "unexpected text in STATIC");
  }

  // Reads at least one comma-separated name, skipping AS types. With stopAtIn, whatever follows,
  // such as IN alias, is left for the caller.
  std::vector<std::string> nameList(Parser& p, const SourceLine& l, bool stopAtIn = false) {
    std::vector<std::string> names;
    for (;;) {
      if (p.peek().kind != Tok::Ident) fail(l.line, "name expected");
      names.push_back(p.next().text);
      skipAsType(p);
      if (!p.isOp(",")) break;
      p.next();
    }
    if (!stopAtIn && !p.atEnd()) fail(l.line, "',' or the end of the line expected");
    return names;
  }

  // ":= expr" or "[dims]" after a declared name; null when neither.
  AstP initializer(Parser& p, const SourceLine& l) {
    try {
      // Both := and = are accepted as initializers.
      if (p.isOp(":=") || p.isOp("=")) {
        p.next();
        return p.expr();
      }
      if (p.isOp("[")) {
        // name[d1, d2]: an array of those dimensions.
        size_t pos = p.peek().pos;
        p.next();
        AstP call = std::make_unique<Ast>(Ak::Call);
        call->name = "ARRAY";
        call->pos = pos;
        for (;;) {
          call->args.push_back(p.expr());
          if (!p.isOp(",")) break;
          p.next();
        }
        p.expectOp("]");
        return call;
      }
    } catch (const SyntaxError& e) {
      fail(l.line, e.message);
    }
    return nullptr;
  }

  // The module's own function of that name; a public one whose name is
  // registered already is not the module's to bind (activate() keeps the
  // registered function), so calls go through the registry.
  const Function* ownFunction(const std::string& name) const {
    // Only functions and procedures bind here, so INIT and EXIT procedures are never called by
    // name. The registry is checked at compile time. A public LEN while a built-in LEN is
    // registered gives nullptr, and calls to it go through the registry.
    for (size_t i = 0; i < out_.infos.size(); ++i) {
      const Module::FunctionInfo& f = out_.infos[i];
      if (f.name == name && (f.kind == Module::Kind::Function || f.kind == Module::Kind::Procedure)) {
        if (!f.isStatic && Registry::global().find(name)) return nullptr;
        return &out_.entries[i];
      }
    }
    return nullptr;
  }

  // ---- statements ----

  struct FnContext {
    FnScope scope;
    Scope decls;
    std::vector<Ast*> trees;  // every expression, for the capture pass
    int loops = 0;
  };

  AstP expression(Parser& p, const SourceLine& l, FnContext& fc) {
    try {
      AstP a = p.expr();
      // The pointer is taken before the node is moved into a statement; the node's address does
      // not change when ownership moves.
      fc.trees.push_back(a.get());
      return a;
    } catch (const SyntaxError& e) {
      fail(l.line, e.message);
    }
  }

  void endOfLine(Parser& p, const SourceLine& l) {
    if (!p.atEnd()) {
      const Token& t = p.peek();
      // An operator is quoted on its own; any other token quotes the rest of the line from its
      // position.
      fail(l.line, t.kind == Tok::Op ? "unexpected '" + t.text + "'" : "unexpected text: " + l.text.substr(t.pos));
    }
  }

  // Reads statements until a line whose first word is one of stops (not
  // consumed) or the end of the function (an error when stops is not
  // empty).
  SList block(size_t& i, size_t last, FnContext& fc, const std::vector<const char*>& stops, const char* what,
              int openLine) {
    // Each statement call advances i. On a stop, i is left at the stop line for the caller to read
    // and consume. openLine is the line of the opening statement, used in the "not closed" error.
    SList out;
    while (i < last) {
      const SourceLine& l = lines_[i];
      std::string w = firstWord(l);
      for (const char* s : stops)
        if (isStop(l, w, s)) return out;
      statement(i, last, fc, out);
    }
    if (!stops.empty()) fail(openLine, std::string(what) + " is not closed");
    return out;
  }

  // Whether line l (first word w) is the closing or separating keyword s.
  bool isStop(const SourceLine& l, const std::string& w, const char* s) const {
    std::string_view sv(s);
    // END matches only the whole word, so "END" never matches ENDIF or ENDDO.
    if (sv == "END") return w == "END";
    if (sv == "ELSE" || sv == "NEXT" || sv == "CASE") {
      if (w != sv) return false;
      // "CASE" is a statement keyword only when a condition follows it, or
      // a variable name is assigned ("next := 1" is no NEXT).
      Parser p = parserFor(l);
      p.next();
      // "CASE x > 1" is a stop, but "next := 1" is not.
      return !(p.isOp(":=") || p.isOp("=") || p.isOp("+=") || p.isOp("-=") || p.isOp("++") || p.isOp("--"));
    }
    // The other closers may be abbreviated, for example "ENDC" for ENDCASE or "OTHE" for
    // OTHERWISE.
    return kw(w, s);
  }

  void statement(size_t& i, size_t last, FnContext& fc, SList& out) {
    const SourceLine& l = lines_[i];
    // Directives should already be gone after preprocessing, so any "#" line left is an error.
    if (!l.text.empty() && l.text[0] == '#') fail(l.line, "preprocessor directives are not supported");
    Parser p = parserFor(l);
    ++i;
    const Token& t0 = p.peek();
    if (t0.kind == Tok::Op && t0.text == "?") {
      p.next();
      bool newline = true;
      if (p.isOp("?") && !p.peek().spaceBefore) {
        p.next();
        newline = false;
      }
      auto s = std::make_unique<SAst>(SAst::Print, l.line);
      s->flag = newline;
      if (!p.atEnd()) {
        for (;;) {
          s->e.push_back(expression(p, l, fc));
          if (!p.isOp(",")) break;
          p.next();
        }
      }
      endOfLine(p, l);
      out.push_back(std::move(s));
      return;
    }
    std::string w = t0.kind == Tok::Ident ? t0.text : std::string();
    // A keyword followed by an assignment is a variable of that name.
    bool assigned = p.isOp(":=", 1) || p.isOp("+=", 1) || p.isOp("-=", 1) || p.isOp("*=", 1) || p.isOp("/=", 1) ||
                    p.isOp("++", 1) || p.isOp("--", 1) || p.isOp("=", 1);
    if (!w.empty() && !assigned) {
      if (keywordStatement(p, w, l, i, last, fc, out)) return;
    }
    // An expression; "a = b" as a statement assigns.
    AstP e;
    try {
      e = p.exprList();
    } catch (const SyntaxError& se) {
      fail(l.line, se.message);
    }
    endOfLine(p, l);
    // Only a whole statement of the form "a = b" with an assignable left side becomes an
    // assignment. An = inside an expression, or after ?, stays a comparison.
    if (e->kind == Ak::Binary && e->name == "=" && isLValue(*e->kids[0])) {
      AstP a = std::make_unique<Ast>(Ak::Assign);
      a->name = ":=";
      a->pos = e->pos;
      a->kids = std::move(e->kids);
      e = std::move(a);
    }
    fc.trees.push_back(e.get());
    auto s = std::make_unique<SAst>(SAst::Expr, l.line);
    s->e.push_back(std::move(e));
    out.push_back(std::move(s));
  }

  bool keywordStatement(Parser& p, const std::string& w, const SourceLine& l, size_t& i, size_t last, FnContext& fc,
                        SList& out) {
    if (kw(w, "LOCAL")) {
      p.next();
      localDeclaration(p, l, fc, out);
      return true;
    }
    // STATIC followed by a name declares a variable. Any other STATIC line is parsed as an
    // expression.
    if (kw(w, "STATIC") && p.peek(1).kind == Tok::Ident) {
      p.next();
      declaration(p, l, "STATIC", fc.decls);
      return true;
    }
    if (kw(w, "MEMVAR") || (w == "FIELD" && p.peek(1).kind == Tok::Ident)) {
      p.next();
      declaration(p, l, w, fc.decls);
      return true;
    }
    if (kw(w, "PRIVATE") || kw(w, "PUBLIC")) {
      p.next();
      auto s = std::make_unique<SAst>(SAst::Declare, l.line);
      // Besides the runtime Declare statement, each name is recorded as a memvar, so later
      // references in the function compile as memvars. e gets the initializer or null to stay
      // parallel with names.
      s->flag = kw(w, "PUBLIC");
      for (;;) {
        if (p.peek().kind != Tok::Ident) fail(l.line, "variable name expected");
        std::string name = p.next().text;
        skipAsType(p);
        AstP init = initializer(p, l);
        if (init) fc.trees.push_back(init.get());
        s->names.push_back(name);
        s->e.push_back(std::move(init));
        fc.decls.memvars.insert(name);
        if (!p.isOp(",")) break;
        p.next();
      }
      endOfLine(p, l);
      out.push_back(std::move(s));
      return true;
    }
    if (kw(w, "PARAMETERS")) {
      p.next();
      auto s = std::make_unique<SAst>(SAst::Parameters, l.line);
      s->names = nameList(p, l);
      // PARAMETERS names are recorded as memvars too, like PRIVATE.
      for (const std::string& n : s->names) fc.decls.memvars.insert(n);
      out.push_back(std::move(s));
      return true;
    }
    if (kw(w, "RELEASE") && p.peek(1).kind == Tok::Ident) {
      p.next();
      auto s = std::make_unique<SAst>(SAst::Release, l.line);
      s->names = nameList(p, l);
      out.push_back(std::move(s));
      return true;
    }
    // The comma operator runs the void call and then yields true.
    if (w == "IF") return ifStatement(p, l, i, last, fc, out), true;
    if (w == "DO" && p.isIdent("WHILE", 1)) {
      p.next();
      p.next();
      return whileStatement(p, l, i, last, fc, out), true;
    }
    if (w == "WHILE") {
      p.next();
      return whileStatement(p, l, i, last, fc, out), true;
    }
    if (w == "DO" && p.isIdent("CASE", 1)) {
      p.next();
      p.next();
      endOfLine(p, l);
      return caseStatement(l, i, last, fc, out), true;
    }
    if (w == "DO" && p.peek(1).kind == Tok::Ident) {
      // DO proc [WITH args]: a call of proc; variables among the arguments
      // are passed by reference, as DO passes them.
      p.next();
      AstP call = std::make_unique<Ast>(Ak::Call);
      call->name = p.next().text;
      if (p.isIdent("WITH")) {
        p.next();
        for (;;) {
          AstP arg = expression(p, l, fc);
          if (arg->kind == Ak::Name || arg->kind == Ak::Memvar) {
            AstP ref = std::make_unique<Ast>(Ak::Ref);
            ref->pos = arg->pos;
            ref->kids.push_back(std::move(arg));
            arg = std::move(ref);
          }
          call->args.push_back(std::move(arg));
          if (!p.isOp(",")) break;
          p.next();
        }
      }
      endOfLine(p, l);
      fc.trees.push_back(call.get());
      auto s = std::make_unique<SAst>(SAst::Expr, l.line);
      s->e.push_back(std::move(call));
      out.push_back(std::move(s));
      return true;
    }
    if (w == "FOR") {
      p.next();
      return forStatement(p, l, i, last, fc, out), true;
    }
    if (w == "BEGIN" && p.isIdent("SEQUENCE", 1)) {
      p.next();
      p.next();
      endOfLine(p, l);
      return sequenceStatement(l, i, last, fc, out), true;
    }
    if (kw(w, "RETURN")) {
      p.next();
      auto s = std::make_unique<SAst>(SAst::Return, l.line);
      if (!p.atEnd()) s->e.push_back(expression(p, l, fc));
      endOfLine(p, l);
      out.push_back(std::move(s));
      return true;
    }
    // EXIT and LOOP must be whole words. fc.loops is reset inside BEGIN SEQUENCE, so they are
    // refused there too.
    if (w == "EXIT" || w == "LOOP") {
      p.next();
      endOfLine(p, l);
      if (fc.loops == 0) fail(l.line, w + " outside of a loop");
      out.push_back(std::make_unique<SAst>(w == "EXIT" ? SAst::Exit : SAst::Loop, l.line));
      return true;
    }
    // A closer that reaches this point was not taken by an enclosing block, so it has no opening
    // statement, for example NEXT outside a FOR.
    static const char* kClosers[] = {"ENDIF", "ENDDO", "ENDCASE", "ENDFOR", "NEXT", "ELSE", "ELSEIF", "CASE",
                                     "OTHERWISE", "RECOVER", "END", "ENDSEQUENCE"};
    for (const char* c : kClosers)
      if (isStop(l, w, c)) fail(l.line, w + " without the statement it closes");
    return false;
  }

  void localDeclaration(Parser& p, const SourceLine& l, FnContext& fc, SList& out) {
    for (;;) {
      if (p.peek().kind != Tok::Ident) fail(l.line, "variable name expected");
      std::string name = p.next().text;
      // Parameters are already in the scope, so "LOCAL a" in a function that has a parameter a is
      // an error. The scope is function-wide, so a name declared in two nested blocks is an error
      // as well.
      if (fc.scope.find(name)) fail(l.line, "variable " + name + " declared twice");
      FnScope::Var v;
      v.name = name;
      fc.scope.vars.push_back(v);
      skipAsType(p);
      AstP init = initializer(p, l);
      // An initializer becomes an assignment statement at the declaration's place. "LOCAL a := 1,
      // b" adds one statement, a := 1, and none for b.
      if (init) {
        AstP target = std::make_unique<Ast>(Ak::Name);
        target->name = name;
        AstP a = std::make_unique<Ast>(Ak::Assign);
        a->name = ":=";
        a->kids.push_back(std::move(target));
        a->kids.push_back(std::move(init));
        fc.trees.push_back(a.get());
        auto s = std::make_unique<SAst>(SAst::Expr, l.line);
        s->e.push_back(std::move(a));
        out.push_back(std::move(s));
      }
      if (!p.isOp(",")) break;
      p.next();
    }
    endOfLine(p, l);
  }

  void ifStatement(Parser& p, const SourceLine& l, size_t& i, size_t last, FnContext& fc, SList& out) {
    p.next();  // IF
    auto s = std::make_unique<SAst>(SAst::If, l.line);
    s->e.push_back(expression(p, l, fc));
    endOfLine(p, l);
    for (;;) {
      s->bodies.push_back(block(i, last, fc, {"ELSEIF", "ELSE", "ENDIF", "END"}, "IF", l.line));
      // block fails when it reaches the end without a stop, so here i is always at a stop line. q
      // skips its first word and ++i consumes it.
      const SourceLine& stop = lines_[i];
      std::string w = firstWord(stop);
      Parser q = parserFor(stop);
      q.next();
      ++i;
      if (w == "ELSEIF") {
        s->e.push_back(expression(q, stop, fc));
        endOfLine(q, stop);
        continue;
      }
      if (w == "ELSE") {
        endOfLine(q, stop);
        s->flag = true;
        s->bodies.push_back(block(i, last, fc, {"ENDIF", "END"}, "IF", l.line));
        // This consumes the ENDIF or END that closes the ELSE body; after ELSEIF the loop reads
        // the next branch instead.
        ++i;
      }
      break;
    }
    out.push_back(std::move(s));
  }

  void whileStatement(Parser& p, const SourceLine& l, size_t& i, size_t last, FnContext& fc, SList& out) {
    auto s = std::make_unique<SAst>(SAst::While, l.line);
    s->e.push_back(expression(p, l, fc));
    endOfLine(p, l);
    // The count is raised only around the body, so EXIT and LOOP are allowed inside it and nowhere
    // else in this statement.
    ++fc.loops;
    s->bodies.push_back(block(i, last, fc, {"ENDDO", "END", "ENDWHILE"}, "DO WHILE", l.line));
    --fc.loops;
    ++i;
    out.push_back(std::move(s));
  }

  void caseStatement(const SourceLine& l, size_t& i, size_t last, FnContext& fc, SList& out) {
    auto s = std::make_unique<SAst>(SAst::If, l.line);
    // Nothing but CASE, OTHERWISE or the end may follow DO CASE.
    SList junk = block(i, last, fc, {"CASE", "OTHERWISE", "ENDCASE", "END"}, "DO CASE", l.line);
    // Statements between DO CASE and the first CASE are read only so that they can be refused.
    if (!junk.empty()) fail(l.line, "statements between DO CASE and the first CASE");
    for (;;) {
      const SourceLine& stop = lines_[i];
      std::string w = firstWord(stop);
      Parser q = parserFor(stop);
      q.next();
      // This consumes the stop line. When the stop is ENDCASE or END, the loop breaks with the
      // closer already consumed.
      ++i;
      if (w == "CASE") {
        s->e.push_back(expression(q, stop, fc));
        endOfLine(q, stop);
        s->bodies.push_back(block(i, last, fc, {"CASE", "OTHERWISE", "ENDCASE", "END"}, "DO CASE", l.line));
        continue;
      }
      if (kw(w, "OTHERWISE")) {
        endOfLine(q, stop);
        s->flag = true;
        s->bodies.push_back(block(i, last, fc, {"ENDCASE", "END"}, "DO CASE", l.line));
        // This consumes the closer of the OTHERWISE body.
        ++i;
      }
      break;
    }
    out.push_back(std::move(s));
  }

  void forStatement(Parser& p, const SourceLine& l, size_t& i, size_t last, FnContext& fc, SList& out) {
    std::unique_ptr<SAst> s;
    if (p.isIdent("EACH")) {
      p.next();
      s = std::make_unique<SAst>(SAst::ForEach, l.line);
      if (p.peek().kind != Tok::Ident) fail(l.line, "variable expected after FOR EACH");
      AstP var = std::make_unique<Ast>(Ak::Name);
      var->name = p.next().text;
      fc.trees.push_back(var.get());
      s->e.push_back(std::move(var));
      if (!p.isIdent("IN")) fail(l.line, "IN expected");
      p.next();
      s->e.push_back(expression(p, l, fc));
    } else {
      s = std::make_unique<SAst>(SAst::For, l.line);
      AstP head;
      try {
        head = p.expr();
      } catch (const SyntaxError& e) {
        fail(l.line, e.message);
      }
      // The head is read as one expression, so "i := 1" and "i = 1", which parses as a comparison,
      // are both accepted. "FOR i = 10 TO 1 STEP -1" gives e = {i, 10, 1, -1}.
      bool assign = (head->kind == Ak::Assign && head->name == ":=") || (head->kind == Ak::Binary && head->name == "=");
      if (!assign || !isLValue(*head->kids[0])) fail(l.line, "FOR needs var := start");
      AstP var = std::move(head->kids[0]);
      AstP start = std::move(head->kids[1]);
      fc.trees.push_back(var.get());
      fc.trees.push_back(start.get());
      s->e.push_back(std::move(var));
      s->e.push_back(std::move(start));
      if (!p.isIdent("TO")) fail(l.line, "TO expected");
      p.next();
      s->e.push_back(expression(p, l, fc));
      if (p.isIdent("STEP")) {
        p.next();
        s->e.push_back(expression(p, l, fc));
      }
    }
    endOfLine(p, l);
    ++fc.loops;
    s->bodies.push_back(block(i, last, fc, {"NEXT", "ENDFOR", "END"}, "FOR", l.line));
    --fc.loops;
    ++i;
    out.push_back(std::move(s));
  }

  void sequenceStatement(const SourceLine& l, size_t& i, size_t last, FnContext& fc, SList& out) {
    auto s = std::make_unique<SAst>(SAst::Seq, l.line);
    // EXIT and LOOP may not jump out of a sequence into an enclosing loop.
    int loops = fc.loops;
    // The enclosing loop count is saved and restored, so statements after the sequence can use
    // EXIT and LOOP again; the RECOVER body also counts as outside any loop.
    fc.loops = 0;
    s->bodies.push_back(block(i, last, fc, {"RECOVER", "END", "ENDSEQUENCE"}, "BEGIN SEQUENCE", l.line));
    const SourceLine& stop = lines_[i];
    std::string w = firstWord(stop);
    ++i;
    if (kw(w, "RECOVER")) {
      // flag marks that there is a RECOVER part; e then holds the USING variable, or stays empty
      // without one.
      s->flag = true;
      Parser q = parserFor(stop);
      q.next();
      if (q.isIdent("USING")) {
        q.next();
        if (q.peek().kind != Tok::Ident) fail(stop.line, "variable expected after USING");
        AstP var = std::make_unique<Ast>(Ak::Name);
        var->name = q.next().text;
        fc.trees.push_back(var.get());
        s->e.push_back(std::move(var));
      }
      endOfLine(q, stop);
      s->bodies.push_back(block(i, last, fc, {"END", "ENDSEQUENCE"}, "BEGIN SEQUENCE", l.line));
      ++i;
    }
    fc.loops = loops;
    out.push_back(std::move(s));
  }

  // ---- code generation ----

  StmtP gen(const SList& list, CodeGen& g, FnScope* scope) {
    std::vector<StmtP> body;
    for (const SAstP& s : list) body.push_back(gen(*s, g, scope));
    return makeSequenceOf(std::move(body));
  }

  StmtP gen(const SAst& s, CodeGen& g, FnScope* scope) {
    // A null tree gives a null node; Declare uses this for names that have no initializer.
    auto ex = [&](const AstP& a) { return a ? g.expr(*a, scope) : nullptr; };
    switch (s.kind) {
      case SAst::Expr: return makeExprStmt(s.line, ex(s.e[0]));
      case SAst::If: {
        std::vector<std::pair<NodeP, StmtP>> branches;
        // Branch k pairs condition k with body k; when flag is set, the last body is the else
        // body.
        for (size_t k = 0; k < s.e.size(); ++k) branches.emplace_back(ex(s.e[k]), gen(s.bodies[k], g, scope));
        StmtP elseBody = s.flag ? gen(s.bodies.back(), g, scope) : nullptr;
        return makeIf(s.line, std::move(branches), std::move(elseBody));
      }
      case SAst::While: return makeWhile(s.line, ex(s.e[0]), gen(s.bodies[0], g, scope));
      case SAst::For:
        return makeFor(s.line, ex(s.e[0]), ex(s.e[1]), ex(s.e[2]), s.e.size() > 3 ? ex(s.e[3]) : nullptr,
                       gen(s.bodies[0], g, scope));
      case SAst::ForEach: return makeForEach(s.line, ex(s.e[0]), ex(s.e[1]), gen(s.bodies[0], g, scope));
      case SAst::Seq:
        return makeSequence(s.line, gen(s.bodies[0], g, scope), s.flag, s.e.empty() ? nullptr : ex(s.e[0]),
                            s.flag ? gen(s.bodies[1], g, scope) : nullptr);
      case SAst::Return: return makeReturn(s.line, s.e.empty() ? nullptr : ex(s.e[0]));
      case SAst::Exit: return makeExit(s.line);
      case SAst::Loop: return makeLoop(s.line);
      case SAst::Print: {
        std::vector<NodeP> v;
        for (const AstP& a : s.e) v.push_back(ex(a));
        return makePrint(s.line, s.flag, std::move(v));
      }
      case SAst::Declare: {
        std::vector<NodeP> inits;
        for (const AstP& a : s.e) inits.push_back(ex(a));
        return makeDeclareMemvars(s.line, s.flag, s.names, std::move(inits));
      }
      case SAst::Parameters: return makeParameters(s.line, s.names);
      case SAst::Release: return makeRelease(s.line, s.names);
    }
    // Reached only when kind holds a value outside the enum.
    return makeSequenceOf({});
  }

  void compileFunction(const Definition& d, Function& entry) {
    FnContext fc;
    for (const std::string& p : d.params) {
      FnScope::Var v;
      v.name = p;
      fc.scope.vars.push_back(v);
    }
    SList body;
    size_t i = d.first;
    while (i < d.last) {
      // File-wide declarations of the preamble were read already.
      if (d.first == 0 && isFileDeclaration(lines_[i])) {
        ++i;
        continue;
      }
      statement(i, d.last, fc, body);
    }
    CodeGen g(0);
    g.declared = [this, &fc](const std::string& n) {
      Declared dd = lookup(fc.decls, n);
      // A function's own declaration wins over a file-wide one of the same name.
      return dd.kind != Declared::None ? dd : lookup(fileScope_, n);
    };
    g.localFunction = [this](const std::string& n) { return ownFunction(n); };
    // All trees are marked before layout(), which gives each variable its slot or cell. Captured
    // locals must be known by then, because run() keeps them in cells.
    for (Ast* t : fc.trees) g.markCaptures(*t, fc.scope);
    fc.scope.layout();
    auto code = std::make_unique<FunctionCode>();
    code->body = gen(body, g, &fc.scope);
    code->nslots = fc.scope.nslots;
    code->ncells = fc.scope.ncells;
    for (size_t k = 0; k < d.params.size(); ++k) {
      code->paramSlot.push_back(fc.scope.vars[k].slot);
      code->paramCell.push_back(fc.scope.vars[k].cell);
    }
    // run() created every entry's block as a FunctionBlock, so this cast always holds.
    static_cast<FunctionBlock*>(entry.block.get())->code = std::move(code);
  }

  // source_ and origins_ refer to the caller's data and must outlive the compiler, which
  // compileModule uses within a single expression.
  std::string_view source_;
  const std::vector<LineOrigin>& origins_;
  Module::Impl& out_;
  std::vector<SourceLine> lines_;
  std::vector<Definition> defs_;
  size_t preamble_ = 0;
  Scope fileScope_;
};

}  // namespace

// out is filled as compilation goes, so a ModuleError leaves whatever was added before it.
void compileModule(std::string_view source, const std::vector<LineOrigin>& origins, Module::Impl& out) {
  ModuleCompiler(source, origins, out).run();
}

}  // namespace xb::code
