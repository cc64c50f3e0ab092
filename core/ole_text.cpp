#include "core/oleauto.h"

namespace ole {

BSTR allocBstr(TextView t) {
  // An empty text still gives a string (""), not the null BSTR.
  static const OLECHAR kNone[1] = {0};
  const OLECHAR* chars = t.empty() ? kNone : reinterpret_cast<const OLECHAR*>(t.data());
  return SysAllocStringLen(chars, UINT(t.size()));
}

Text textUpToNul(BSTR b) {
  if (b == nullptr) return {};
  const char16_t* chars = units(b);
  const UINT length = SysStringLen(b);
  UINT n = 0;
  while (n < length && chars[n] != 0) ++n;
  return Text(chars, n);
}

}  // namespace ole
