/*
 * Turns one cached row cell into the VARIANT a caller receives, picking the VARIANT type from the
 * cell's kind. Numbers, booleans and dates are stored directly. Text becomes a BSTR and binary
 * data becomes a byte SAFEARRAY, both allocated here. Decimals go through parseDecimal, with a
 * double as the fallback.
 */
#include "odbc_db/odbc_model/column_variant.h"

#include <cstdlib>
#include <cstring>

namespace odbcmodel {

// Multiplies the three-word mantissa by ten and adds each digit in turn. Example: "-123.4500"
// gives mantissa 1234500, scale 4 and the sign bit set.
bool parseDecimal(TextView t, DECIMAL& out) {
  bool negative = false;
  if (!t.empty() && (t.front() == u'-' || t.front() == u'+')) {
    negative = t.front() == u'-';
    t.remove_prefix(1);
  }
  // The 96-bit mantissa as three 32-bit words, least significant first.
  uint32_t words[3] = {0, 0, 0};
  int scale = 0, digits = 0;
  bool point = false, any = false;
  for (char16_t c : t) {
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return false;
    any = true;
    // Zeros before the point and before any other digit don't count as digits. After the point
    // they do, since they set the scale: "0.05" keeps two digits, scale 2.
    if (digits == 0 && c == u'0' && !point) continue;  // leading zeros
    // Even 29 digits can exceed 96 bits; the carry check below rejects those.
    if (++digits > 29) return false;
    uint64_t carry = static_cast<uint64_t>(c - u'0');
    for (uint32_t& w : words) {
      const uint64_t v = static_cast<uint64_t>(w) * 10 + carry;
      w = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) return false;
    if (point) ++scale;
  }
  // A number with no digit at all, such as "-" or ".", is rejected, and so is a fraction longer
  // than 28 digits.
  if (!any || scale > 28) return false;
  // Zeroing first leaves no stale bytes in the fields not set below.
  std::memset(&out, 0, sizeof out);
  out.scale = static_cast<decltype(out.scale)>(scale);
  out.sign = negative ? 0x80 : 0;
  out.Hi32 = words[2];
  out.Lo64 = (static_cast<uint64_t>(words[1]) << 32) | words[0];
  return true;
}

namespace {

HRESULT decimalToVariant(const Cell& cell, VARIANT* out) {
  DECIMAL d;
  if (parseDecimal(cell.text, d)) {
    // On Windows the DECIMAL overlays the whole VARIANT, type tag included:
    // write it first, then the tag.
    out->decVal = d;
    out->vt = VT_DECIMAL;
    return S_OK;
  }
  // Text that parseDecimal rejects becomes a double through strtod, which loses digits beyond a
  // double's precision.
  out->vt = VT_R8;
  out->dblVal = std::strtod(text::toUtf8(cell.text).c_str(), nullptr);
  return S_OK;
}

HRESULT bytesToVariant(const Cell& cell, VARIANT* out) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(cell.bytes.size()));
  if (a == nullptr) return E_OUTOFMEMORY;
  // The copy is skipped for no bytes, which leaves a zero-length array.
  if (!cell.bytes.empty()) std::memcpy(a->pvData, cell.bytes.data(), cell.bytes.size());
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = a;
  return S_OK;
}

}  // namespace

HRESULT cellToVariant(const Cell& cell, VARIANT* out) {
  // Initialising first means an E_OUTOFMEMORY return leaves the result VT_EMPTY, with nothing to
  // free.
  VariantInit(out);
  switch (cell.kind) {
    case CellKind::null:
      out->vt = VT_NULL;
      return S_OK;
    case CellKind::int16:
      out->vt = VT_I2;
      out->iVal = static_cast<int16_t>(cell.integer);
      return S_OK;
    case CellKind::int32:
      out->vt = VT_I4;
      out->lVal = static_cast<int32_t>(cell.integer);
      return S_OK;
    case CellKind::uint8:
      out->vt = VT_UI1;
      out->bVal = static_cast<uint8_t>(cell.integer);
      return S_OK;
    case CellKind::int64:
      out->vt = VT_I8;
      out->llVal = cell.integer;
      return S_OK;
    case CellKind::boolean:
      out->vt = VT_BOOL;
      out->boolVal = cell.integer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case CellKind::real32:
      out->vt = VT_R4;
      out->fltVal = static_cast<float>(cell.real);
      return S_OK;
    case CellKind::real64:
      out->vt = VT_R8;
      out->dblVal = cell.real;
      return S_OK;
    case CellKind::date:
      out->vt = VT_DATE;
      out->date = cell.real;
      return S_OK;
    case CellKind::decimal:
      return decimalToVariant(cell, out);
    case CellKind::text: {
      // The length comes from the text, so any NUL units inside it are kept.
      BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(cell.text.data()),
                                 static_cast<UINT>(cell.text.size()));
      if (b == nullptr) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      out->bstrVal = b;
      return S_OK;
    }
    case CellKind::binary:
      return bytesToVariant(cell, out);
  }
  // Reached only for a kind the switch does not list.
  return E_FAIL;
}

}  // namespace odbcmodel
