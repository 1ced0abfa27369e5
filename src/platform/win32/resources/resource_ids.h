#pragma once
// Resource ids, shared by vantrel.rc and the C++ code: plain #defines, which the resource
// compiler understands. Id 1 is the program's icon.

// The rule editors' images (scripts/make_images.sh draws them).
#define IDI_CAPTURE 100          // 16 x 16 target: the box the drag capture starts from
#define IDC_CAPTURE 101          // cursor while capturing; hot spot in the centre (16, 16)
#define IDI_BEETLE 102           // the interception test button
#define IDI_SWITCH_TO_CLOSE 103  // shown while the action is "hide"; a press makes it "close"
#define IDI_SWITCH_TO_HIDE 104   // shown while the action is "close"; a press makes it "hide"
#define IDI_MODE_POINTED 105     // the window under the pointer itself, inner window lit
#define IDI_MODE_TOP 106         // the top-level ancestor of that window, outer frame lit
#define IDI_SIZE_ANY 107         // sets the size to "0 x 0", which matches any size

// The tray's picture while a monitor is stopped (scripts/make_paused_icon.py draws it).
#define IDI_TRAY_PAUSED 110

// The tutorial pages and pictures (resources generated from tutorials/ by CMakeLists.txt):
// the index lists their paths relative to the tutorials folder, one a line, UTF-8; the
// n-th line's file is IDR_TUTORIAL_FIRST + n.
#define IDR_TUTORIAL_INDEX 300
#define IDR_TUTORIAL_FIRST 301
