// A call from a lower layer up to a higher one. The program sets every
// hook once, at start-up, in install_program_hooks (src/core/hooks.cpp);
// only tests replace one for a while. A hook called before it was set is
// a wiring fault: a debug build stops there, naming the hook.
#pragma once
#include <utility>
#include <vector>

class HookBase {
 public:
  const char* name() const { return name_; }
  virtual bool is_set() const = 0;

  // Every hook of the program (not their copies), for the check that
  // start-up sets them all.
  static const std::vector<const HookBase*>& all();

 protected:
  explicit HookBase(const char* name);
  HookBase(const HookBase& other) : name_(other.name_) {}
  HookBase& operator=(const HookBase&) { return *this; }
  ~HookBase();
  [[gnu::cold]] void never_set() const;

 private:
  const char* name_;
  bool listed_ = false;
};

template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)> final : public HookBase {
 public:
  using Function = R (*)(Args...);

  explicit Hook(const char* name) : HookBase(name) {}
  Hook(const Hook&) = default;
  Hook& operator=(const Hook& other) {
    function_ = other.function_;
    return *this;
  }
  Hook& operator=(Function function) {
    function_ = function;
    return *this;
  }

  Function get() const { return function_; }
  bool is_set() const override { return function_ != nullptr; }

  R operator()(Args... args) const {
    if (function_ == nullptr) {
      never_set();
      return R();
    }
    return function_(std::forward<Args>(args)...);
  }

 private:
  Function function_ = nullptr;
};
