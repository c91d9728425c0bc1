// The processor's I/O ports through the kernel's port device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Reads or writes size bytes at the port: false when the port device
// cannot be opened (it needs privileges) or the transfer fails.
[[nodiscard]] bool IoPortRead(uint16_t port, void *value, size_t size);
[[nodiscard]] bool IoPortWrite(uint16_t port, const void *value, size_t size);

}  // namespace platform
