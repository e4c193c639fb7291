// SPDX-License-Identifier: MIT
// The compiled pass for any processor.
#define MORVANE_KERNEL portable_kernel
#include "search/compiled/compiled_pass_kernel.ipp"
