/*
 * Reads the name-keyed tables that Field and Method fill, storing stream components in typed
 * fields and resolving event handlers.
 */
#include "platform/Published.h"

#include "platform/WideText.h"

namespace velmor {

void Published::AssignField(TComponent& component) const {
  const auto field = fields_.find(component.Name);
  // A name without a field is no error: only a type mismatch throws.
  if (field != fields_.end() && !field->second(component))
    throw EReadError(u"Field " + Latin1ToText(component.Name) + u" has another type than its control");
}

TNotifyEvent Published::FindMethod(const std::string& name) const {
  const auto method = methods_.find(name);
  if (method == methods_.end()) throw EReadError(u"Invalid property value: no handler named " + Latin1ToText(name));
  return method->second;
}

}  // namespace velmor
