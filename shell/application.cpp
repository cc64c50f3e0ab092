// Portable part of the application: its place among the classes.
#include "shell/application.h"

const ClassInfo Application::kClassInfo{"Application", &ObjectBase::kClassInfo};

bool Application::isKindOf(const ClassInfo& info) const {
  return classInfoIsKindOf(kClassInfo, info);
}
