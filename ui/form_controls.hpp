// SPDX-License-Identifier: MIT
#pragma once

// The control kinds under the names the form file gives them. The code that
// uic generates from the form file stands outside our namespace and names
// the kinds unqualified; this header is the one it includes for them.

#include "platform/controls.hpp"

using morvane::TButton;
using morvane::TCheckBox;
using morvane::TComboBox;
using morvane::TEdit;
using morvane::TMemo;
using morvane::TProgressBar;
using morvane::TStaticText;
using morvane::TStatusBar;
