// Portable part of the form: its place among the classes.
#include "shell/form.h"

const ClassInfo Form::kClassInfo{"Form", &ObjectBase::kClassInfo};

bool Form::isKindOf(const ClassInfo& info) const { return classInfoIsKindOf(kClassInfo, info); }
