#pragma once
// What a form class publishes to its form resource: the fields the stream's
// controls are stored in and the handlers its events are bound to, by name.
#include <functional>
#include <map>
#include <string>

#include "core/Exceptions.h"
#include "core/Text.h"

namespace velmor {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
 public:
  std::string Name;
};

class Published {
 public:
  template <class C>
  void Field(const std::string& name, C*& field) {
    fields_[name] = [&field](TComponent& component) {
      auto* typed = dynamic_cast<C*>(&component);
      if (typed) field = typed;
      return typed != nullptr;
    };
  }

  template <class F>
  void Method(const std::string& name, F* self, void (F::*method)(TObject*)) {
    methods_[name] = [self, method](TObject* sender) { (self->*method)(sender); };
  }

  // Stores the component in the field of its name, if the class has one.
  // Throws EReadError when the field holds another type of control.
  void AssignField(TComponent& component) const;

  // Throws EReadError when the class publishes no handler of that name.
  TNotifyEvent FindMethod(const std::string& name) const;

 private:
  std::map<std::string, std::function<bool(TComponent&)>, std::less<>> fields_;
  std::map<std::string, TNotifyEvent, std::less<>> methods_;
};

}  // namespace velmor
