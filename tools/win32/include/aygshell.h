// The device's shell helpers: a desktop toolchain has no such header; ce_shim.h declares them.
#pragma once
