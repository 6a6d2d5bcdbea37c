// A call back from inside a step into whoever runs it (the run shows its
// observers the moment): a reference to a callable, neither owned nor copied.
#pragma once

#include <type_traits>

template <class... Args>
class Callback {
 public:
  Callback() = default;  // calls nothing
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && std::is_object_v<F>)
  Callback(F& callable)  // NOLINT: converts like a function reference
      : target_(static_cast<void*>(&callable)),
        call_([](void* target, Args... args) { (*static_cast<F*>(target))(args...); }) {}

  void operator()(Args... args) const {
    if (call_ != nullptr) call_(target_, args...);
  }

 private:
  void* target_ = nullptr;
  void (*call_)(void*, Args...) = nullptr;
};
