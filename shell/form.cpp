// Portable part of the form: its place among the classes.
#include "shell/form.h"

const ClassInfo Form::kClassInfo{"Form", &ObjectBase::kClassInfo};
