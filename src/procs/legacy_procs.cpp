// The script-level legacy conversions: their arguments read into the C++
// calls of legacy_conversions.h. Called with an empty source while the
// window layer is present, each runs its dialog instead.
#include "procs/conv_table_steps.h"
#include "procs/export_run.h"
#include "procs/legacy_conversions.h"
#include "procs/uno_props.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"

namespace lexmere::procs {
namespace {

// CCREAD(cSource, cTarget, cEncoding): "GB" or "Big5"
xb::Item fnCcRead(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_CCREAD_UI");
  const CjkEncoding encoding = shell::equals_nocase(text_arg(a, 2), "GB") ? CjkEncoding::Gb : CjkEncoding::Big5;
  return xb::lgc(cc_read(text_arg(a, 0), text_arg(a, 1), encoding));
}

// LEXIC(cSource, cTarget)
xb::Item fnLexic(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_LEXIC_UI");
  return xb::lgc(lexicon_read(text_arg(a, 0), text_arg(a, 1)));
}

// CONVTABLE(cSource, cTarget, cField, cTable, cOpening, cClosing,
//           cSourceField, cTargetField, bStatus)
xb::Item fnConvTable(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_CONVTABLE_UI");
  ConvTableArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.field = text_arg(a, 2);
  args.table = text_arg(a, 3);
  args.opening = text_arg(a, 4);
  args.closing = text_arg(a, 5);
  args.source_field = text_arg(a, 6);
  args.target_field = text_arg(a, 7);
  args.status = a[8];
  return xb::lgc(conv_table(args));
}

// RTF_TO_LXM_DIRECT(cSource, cTarget)
xb::Item fnRtfToLxmDirect(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_RTF_TO_LXM_DIRECT_UI");
  return xb::lgc(rtf_to_lxm_direct(text_arg(a, 0), text_arg(a, 1)));
}

}  // namespace

void register_legacy_functions() {
  static const xb::FuncDef defs[] = {
      {"CCREAD", fnCcRead, xb::kSideEffect},
      {"LEXIC", fnLexic, xb::kSideEffect},
      {"CONVTABLE", fnConvTable, xb::kSideEffect},
      {"RTF_TO_LXM_DIRECT", fnRtfToLxmDirect, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
  register_uno_props();
  register_conv_table_functions();
}

}  // namespace lexmere::procs
