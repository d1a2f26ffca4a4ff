/*
 * Hooks list themselves here on construction; the function-local static exists before the first of
 * them, whichever file's globals start first.
 */
#include "state/hook.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
std::vector<const HookBase*>& hooks() {
  static std::vector<const HookBase*> list;
  return list;
}
}  // namespace

const std::vector<const HookBase*>& HookBase::all() { return hooks(); }

HookBase::HookBase(const char* name) : name_(name), listed_(true) { hooks().push_back(this); }

HookBase::~HookBase() {
  // A copy has listed_ false: it never entered the list.
  if (listed_) hooks().erase(std::remove(hooks().begin(), hooks().end(), this), hooks().end());
}

void HookBase::never_set() const {
#ifndef NDEBUG
  std::fprintf(stderr, "tovril: %s called before install_program_hooks set it\n", name_);
  std::abort();
#endif
}
