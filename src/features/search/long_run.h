// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The long run moved to the view, where every feature's long runs share it.
#include "view/long_run.h"
