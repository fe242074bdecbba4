/*
 * Compiles dialect modules from source text or files, and writes and reads a checksummed saved
 * form that holds the source plus the function table the compiler produced. Loading a saved form
 * recompiles its source and accepts it only if the new table matches the stored one. Activation
 * sets statics once, registers public functions and procedures globally, keeps the module alive in
 * a process-wide list and runs its Init functions. runAllExitProcedures later walks that list in
 * reverse to run Exit functions.
 */
#include "runtime/core/module.h"


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/core/crc32.h"
#include "runtime/core/file_replace.h"
#include "runtime/core/moduleimpl.h"
#include "runtime/core/registry.h"

namespace xb {

namespace {

constexpr char kMagic[8] = {'L', 'X', 'M', 'O', 'D', 'U', 'L', 'E'};
constexpr uint32_t kVersion = 1;
// Eight magic bytes followed by four 32-bit fields: version, function count, source length and the
// CRC of everything after the header.
constexpr size_t kHeaderSize = 24;

// Little-endian: put32(0x01020304) appends the bytes 04 03 02 01.
void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Reads little-endian numbers and byte runs, refusing to read past the end.
class Reader {
 public:
  explicit Reader(std::string_view d) : d_(d) {}
  bool u8(uint32_t& v) {
    if (p_ + 1 > d_.size()) return false;
    v = static_cast<unsigned char>(d_[p_++]);
    return true;
  }
  bool u16(uint32_t& v) {
    uint32_t a, b;
    if (!u8(a) || !u8(b)) return false;
    v = a | (b << 8);
    return true;
  }
  bool u32(uint32_t& v) {
    uint32_t a, b;
    if (!u16(a) || !u16(b)) return false;
    v = a | (b << 16);
    return true;
  }
  bool bytes(size_t n, std::string& out) {
    // Compares n against the bytes left rather than computing p_ + n, so a huge n cannot wrap past
    // the check.
    if (n > d_.size() - p_) return false;
    out.assign(d_.substr(p_, n));
    p_ += n;
    return true;
  }
  size_t left() const { return d_.size() - p_; }

 private:
  std::string_view d_;
  size_t p_ = 0;
};

// The upper-case stem of a path: "dir/plugin_x.prg" is "PLUGIN_X".
std::string stemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  // dot > 0 keeps a name whose only dot comes first whole, so ".prg" gives ".PRG" rather than an
  // empty stem.
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  return upperAscii(base);
}

// Holds a shared pointer to each activated module so its registered blocks outlive the caller's
// handles, kept in activation order for the exit run.
std::vector<std::shared_ptr<Module>>& activated() {
  static std::vector<std::shared_ptr<Module>> mods;
  return mods;
}

}  // namespace

Module::Module(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Module::~Module() = default;

namespace {

std::vector<std::string>& includeFolders() {
  static std::vector<std::string> folders;
  return folders;
}

std::function<void(const std::string&)>& warningSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

std::shared_ptr<Module> compilePreprocessed(code::Preprocessed pre, std::string_view name) {
  auto impl = std::make_unique<Module::Impl>();
  impl->name = upperAscii(name);
  impl->source = std::move(pre.text);
  impl->warnings = std::move(pre.warnings);
  code::compileModule(impl->source, pre.origins, *impl);
  return std::make_shared<Module>(std::move(impl));
}

}  // namespace

void setModuleIncludeFolders(std::vector<std::string> folders) { includeFolders() = std::move(folders); }
const std::vector<std::string>& moduleIncludeFolders() { return includeFolders(); }

void setModuleWarningSink(std::function<void(const std::string&)> sink) { warningSink() = std::move(sink); }
// Without a sink the warning goes to standard error.
void moduleWarning(const std::string& text) {
  if (warningSink())
    warningSink()(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::shared_ptr<Module> Module::compile(std::string_view source, std::string_view name) {
  return compilePreprocessed(code::preprocess(source, upperAscii(name), "", includeFolders()), name);
}

namespace {

std::string readModuleFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModuleError("cannot open module " + path, 0);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::shared_ptr<Module> compileSourceOf(const std::string& path, std::string_view source) {
  size_t slash = path.find_last_of('/');
  // The directory keeps its trailing slash and is empty for a bare file name; it is passed to
  // preprocess alongside the include folders.
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return compilePreprocessed(code::preprocess(source, path, dir, includeFolders()), stemOf(path));
}

}  // namespace

std::shared_ptr<Module> Module::compileFile(const std::string& path) {
  return compileSourceOf(path, readModuleFile(path));
}

std::string Module::saved() const {
  std::string body;
  // Body layout: u16 name length and name, then per function a kind byte, a static flag byte, u16
  // name length and name, then the raw source; the header's CRC covers exactly this body.
  put16(body, static_cast<uint32_t>(impl_->name.size()));
  body += impl_->name;
  for (const FunctionInfo& f : impl_->infos) {
    body += static_cast<char>(f.kind);
    body += static_cast<char>(f.isStatic ? 1 : 0);
    put16(body, static_cast<uint32_t>(f.name.size()));
    body += f.name;
  }
  body += impl_->source;
  std::string out(kMagic, sizeof kMagic);
  put32(out, kVersion);
  put32(out, static_cast<uint32_t>(impl_->infos.size()));
  put32(out, static_cast<uint32_t>(impl_->source.size()));
  put32(out, crc32(body));
  return out + body;
}

std::shared_ptr<Module> Module::fromSaved(std::string_view bytes) {
  auto bad = [](const std::string& why) { return ModuleError("not a usable compiled module: " + why, 0); };
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) throw bad("wrong magic");
  Reader r(bytes.substr(sizeof kMagic));
  uint32_t version, count, srcLen, crc;
  // These reads cannot fail: the size check above guarantees the 16 header bytes after the magic.
  r.u32(version);
  r.u32(count);
  r.u32(srcLen);
  r.u32(crc);
  if (version != kVersion) throw bad("format version " + std::to_string(version));
  if (crc32(bytes.substr(kHeaderSize)) != crc) throw bad("checksum mismatch");
  uint32_t nameLen;
  std::string name;
  if (!r.u16(nameLen) || !r.bytes(nameLen, name)) throw bad("truncated");
  std::vector<FunctionInfo> table;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t kind, flags, len;
    std::string fname;
    if (!r.u8(kind) || !r.u8(flags) || !r.u16(len) || !r.bytes(len, fname)) throw bad("truncated");
    if (kind > 3) throw bad("unknown function kind");
    table.push_back({fname, static_cast<Kind>(kind), (flags & 1) != 0});
  }
  std::string source;
  // The source must be exactly the rest of the data: trailing bytes are refused as well as a short
  // read.
  if (r.left() != srcLen || !r.bytes(srcLen, source)) throw bad("source size mismatch");
  // The stored table is not trusted on its own: the source is recompiled, and the result is
  // accepted only when its functions match by name, kind and static flag in the same order.
  std::shared_ptr<Module> m = compile(source, name);
  const std::vector<FunctionInfo>& got = m->functions();
  bool same = got.size() == table.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i].name == table[i].name && got[i].kind == table[i].kind && got[i].isStatic == table[i].isStatic;
  if (!same) throw bad("function table does not match the source");
  return m;
}

std::shared_ptr<Module> Module::load(const std::string& path) {
  std::string data = readModuleFile(path);
  // Data starting with the magic is taken as a saved module, and its errors gain the path as a
  // prefix; anything else is compiled as source named after the file's stem.
  if (data.size() >= sizeof kMagic && std::memcmp(data.data(), kMagic, sizeof kMagic) == 0) {
    try {
      return fromSaved(data);
    } catch (const ModuleError& e) {
      throw ModuleError(path + ": " + e.what(), e.line());
    }
  }
  return compileSourceOf(path, data);
}

void Module::save(const std::string& path) const {
  if (!replaceFileContents(path, saved()))
    throw ModuleError("cannot write module " + path + ": " + std::strerror(errno), 0);
}

const std::string& Module::name() const { return impl_->name; }
const std::vector<std::string>& Module::warnings() const { return impl_->warnings; }
const std::vector<Module::FunctionInfo>& Module::functions() const { return impl_->infos; }

Ref<BlockObj> Module::function(std::string_view name) const {
  std::string up = upperAscii(name);
  for (size_t i = 0; i < impl_->infos.size(); ++i)
    if (impl_->infos[i].name == up) return impl_->entries[i].block;
  return {};
}

std::string Module::mainName() const {
  // Without a main index, the first function or procedure in declaration order is used; an empty
  // name means the module has neither.
  if (impl_->mainIndex >= 0) return impl_->infos[static_cast<size_t>(impl_->mainIndex)].name;
  for (const FunctionInfo& f : impl_->infos)
    if (f.kind == Kind::Function || f.kind == Kind::Procedure) return f.name;
  return {};
}

namespace {

// Gives the module's statics their initial values, once.
void initStatics(Module::Impl& m) {
  if (m.staticsDone) return;
  // Set before any initializer runs, so an initializer that calls back into the module does not
  // start the statics again.
  m.staticsDone = true;
  for (const Module::Impl::StaticInit& s : m.statics)
    if (s.init) s.cell->value = code::CompiledBlock(s.init, {}).call({});
}

}  // namespace

void Module::activate() {
  // A second activation does nothing, so registration and Init functions happen at most once per
  // module.
  if (impl_->activated) return;
  impl_->activated = true;
  initStatics(*impl_);
  for (size_t i = 0; i < impl_->infos.size(); ++i) {
    const FunctionInfo& f = impl_->infos[i];
    if (f.isStatic || !(f.kind == Kind::Function || f.kind == Kind::Procedure)) continue;
    // A name already in the registry wins; the module's own version stays reachable through
    // Module::call and Module::function.
    if (Registry::global().find(f.name)) {
      moduleWarning("WARNING: module " + impl_->name + ": " + f.name +
                    " is defined already; the module's own function is ignored");
      continue;
    }
    Registry::global().addBlock(f.name, impl_->entries[i].block);
  }
  // Loaded modules stay for the run: their blocks may be called any time.
  activated().push_back(shared_from_this());
  // Init functions run last, once statics are set, public functions are registered and the module
  // is held in the activated list.
  for (size_t i = 0; i < impl_->infos.size(); ++i)
    if (impl_->infos[i].kind == Kind::Init) callFunction(impl_->entries[i], {});
}

void Module::runExitProcedures() {
  if (impl_->exited) return;
  impl_->exited = true;
  for (size_t i = 0; i < impl_->infos.size(); ++i)
    if (impl_->infos[i].kind == Kind::Exit) callFunction(impl_->entries[i], {});
}

Item Module::call(std::string_view name, std::span<const Item> args) {
  // A module may be called without being activated, so its statics are set here too.
  initStatics(*impl_);
  std::string up = upperAscii(name);
  for (size_t i = 0; i < impl_->infos.size(); ++i)
    if (impl_->infos[i].name == up) return callFunction(impl_->entries[i], args);
  // A name the module does not define is passed on to the global lookup.
  return callByName(up, args);
}

void runAllExitProcedures() {
  auto& mods = activated();
  // Modules exit newest first, the reverse of activation order.
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) (*it)->runExitProcedures();
}

}  // namespace xb
