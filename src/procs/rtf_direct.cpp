// RTF_TO_LXM_DIRECT: an RTF file as a marked-up text file (RTF_TO_LXM of
// the whole file, its footnotes as notes), written without an end-of-file
// byte.
#include "procs/legacy_conversions.h"
#include "procs/text_file_conversion.h"
#include "text/text_document.h"

namespace lexmere::procs {

bool rtf_to_lxm_direct(const std::string& source, const std::string& target) {
  return convert_text_file(source, target, [](TextLines& in, TargetFile& out, std::string* error) {
    return out.write(text::rtf_document_to_lxm(in.read(0, in.size())), error);
  });
}

}  // namespace lexmere::procs
