// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes assistive tools (a screen reader) present every ClickLabel as a button that can be pressed, named by its
// accessible name, instead of as a picture without words. Safe to call more than once.
void installClickLabelAccessibility();
