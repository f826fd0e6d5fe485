// The form-description reader on any text: it reads the form or raises EReadError, nothing
// else.
#include <cstdint>
#include <string_view>

#include "platform/base/SysUtils.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TForm form(nullptr);
  TFormBindings bindings;
  bindings.AddMethod("Handler", [](TObject*) {});
  try {
    ReadForm(form, text, bindings, "FUZZ");
  } catch (const EReadError&) {
  }
  return 0;
}
