#pragma once
// The HRESULTs our ADO objects answer: ADO's own error numbers (facility
// 0x0A, "control"), so a failure says which rule refused the call.
#include "core/oleauto.h"

namespace odbcmodel {

constexpr HRESULT adoError(unsigned number) { return static_cast<HRESULT>(0x800A0000u | number); }

constexpr HRESULT kInvalidArgument = adoError(3001);    // adErrInvalidArgument
constexpr HRESULT kNoCurrentRecord = adoError(3021);    // adErrNoCurrentRecord (BOF or EOF)
constexpr HRESULT kItemNotFound = adoError(3265);       // adErrItemNotFound
constexpr HRESULT kObjectClosed = adoError(3704);       // adErrObjectClosed
constexpr HRESULT kObjectOpen = adoError(3705);         // adErrObjectOpen
constexpr HRESULT kInvalidConnection = adoError(3709);  // adErrInvalidConnection
// What the driver refused (a failed login or statement): ADO's provider error.
constexpr HRESULT kProviderError = E_FAIL;

}  // namespace odbcmodel
