/*
 * Opens a library with undefined symbols resolved at once, keeping the loader's message on
 * failure.
 */
#include "platform/rtl/SharedLibrary.h"

#include <dlfcn.h>

TSharedLibrary::TSharedLibrary(const char* FileName) : handle_(dlopen(FileName, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) error_ = dlerror();
}

void* TSharedLibrary::Symbol(const char* Name) const { return handle_ ? dlsym(handle_, Name) : nullptr; }
