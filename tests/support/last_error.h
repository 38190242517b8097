// The reason a failed call left for GetLastError.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#define EXPECT_LAST_ERROR(code) EXPECT_EQ(GetLastError(), static_cast<DWORD>(code))
