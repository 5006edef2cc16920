#pragma once
// A field that tells its owner when it changes: written and read as the
// value it holds (`palette->didDrag = true`, `if (palette->didDrag)`), it
// runs the owner's follower after every write that changes it, so that a
// rule reading it is run again then rather than polled. A number or flag
// counts as changed when its value differs; any other value (a picture) at
// every write, since comparing its contents would cost more than the rule.

#include <functional>
#include <type_traits>
#include <utility>

template <typename T>
class Watched {
public:
  Watched() = default;
  explicit Watched(T value) : value_(std::move(value)) {}
  Watched(const Watched&) = delete;
  // Takes the other's value, not its follower.
  Watched& operator=(const Watched& other) { return *this = T(other.value_); }

  Watched& operator=(T value) {
    if constexpr (std::is_scalar_v<T>)
      if (value_ == value) return *this;
    value_ = std::move(value);
    if (follower_) follower_();
    return *this;
  }

  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }

  // The one follower; null for none.
  void whenChanged(std::function<void()> follower) { follower_ = std::move(follower); }

private:
  T value_{};
  std::function<void()> follower_;
};
