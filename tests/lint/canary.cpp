// The translation unit of the lint canaries: see canary.h.
#include "lint/canary.h"

int LintCanary() { return static_cast<int>(velmor::lint_canary::Length(velmor::lint_canary::kText)); }
