// The control kinds the quiz's handlers work on. Each is a thin class over
// one Qt widget that offers the operations and events the handlers use under
// the form library's names (Caption, Checked, Enabled, Interval, Position,
// OnClick, OnChange, OnTimer) and keeps the behaviours the quiz relies on:
// self-sizing opaque labels, single-line edit boxes, options that fire
// OnClick exactly when they become the chosen one and take a click anywhere in
// their box, bitmap buttons with stock glyphs that a held key or the second
// half of a double click does not press, a timer that is stopped by Interval 0
// and a progress bar that clamps its position.
#pragma once

#include "frame/bitbtn.h"
#include "frame/checkbox.h"
#include "frame/edit.h"
#include "frame/groupbox.h"
#include "frame/image.h"
#include "frame/keys.h"
#include "frame/label.h"
#include "frame/progressbar.h"
#include "frame/radiobutton.h"
#include "frame/timer.h"
