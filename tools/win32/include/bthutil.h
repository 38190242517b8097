// The device's Bluetooth radio calls: a desktop toolchain has no such header; ce_shim.h declares them.
#pragma once
