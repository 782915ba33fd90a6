#pragma once
// Properties: `button->Enabled = false;` calls a setter, reading calls a
// getter. They live inside their owner and capture it, so they can be
// neither copied nor moved.
#include <functional>
#include <utility>

namespace velmor {

template <class T>
class ReadOnlyProperty {
 public:
  explicit ReadOnlyProperty(std::function<T()> getter) : get_(std::move(getter)) {}
  ReadOnlyProperty(const ReadOnlyProperty&) = delete;
  ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;

  operator T() const { return get_(); }
  T operator()() const { return get_(); }

 private:
  std::function<T()> get_;
};

template <class T>
class Property {
 public:
  Property(std::function<T()> getter, std::function<void(const T&)> setter)
      : get_(std::move(getter)), set_(std::move(setter)) {}
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  Property& operator=(const T& value) {
    set_(value);
    return *this;
  }
  operator T() const { return get_(); }
  T operator()() const { return get_(); }

 private:
  std::function<T()> get_;
  std::function<void(const T&)> set_;
};

}  // namespace velmor
