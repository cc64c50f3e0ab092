/*
 * Leaves the POSIX apartment empty, since no COM initialisation applies there.
 */
#include "platform/com_apartment.h"

namespace platform {

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

}  // namespace platform
