// SPDX-License-Identifier: MIT
// The compiled pass for x86-64-v3 processors; built with -march=x86-64-v3.
#define MORVANE_KERNEL x86_64_v3_kernel
#include "search/compiled/compiled_pass_kernel.ipp"
