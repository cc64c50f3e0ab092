// Portable part of the application: its place among the classes.
#include "shell/application.h"

const ClassInfo Application::kClassInfo{"Application", &ObjectBase::kClassInfo};
