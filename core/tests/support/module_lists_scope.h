// The core's module lists live as long as the process and never give a record back; a test that
// registers records (its own, or a scanned library's) holds one of these so that the tests after
// it in the same process meet the lists as they were before it.
#pragma once
#include "core/modules/module_lists.h"

namespace zb::testing {

class ModuleListsScope {
 public:
  ModuleListsScope()
      : decoders_(DecoderList().Count()), dsp_(DSPList().Count()), general_(GenList().Count()),
        sources_(SourceList().Count()), outputs_(OutputList().Count()) {}
  ~ModuleListsScope() {
    DecoderList().KeepFirst(decoders_);
    DSPList().KeepFirst(dsp_);
    GenList().KeepFirst(general_);
    SourceList().KeepFirst(sources_);
    OutputList().KeepFirst(outputs_);
  }
  ModuleListsScope(const ModuleListsScope&) = delete;
  ModuleListsScope& operator=(const ModuleListsScope&) = delete;

 private:
  int decoders_, dsp_, general_, sources_, outputs_;
};

}  // namespace zb::testing
