#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_QUILLMERE 1    // the application icon
#define IDR_BANNER_PNG 101 // the white banner across the top of the main window
#define IDR_LIKE_PNG 102   // the small "like" button in the banner
#define IDI_EMBLEM 103     // the round grey emblem at the banner's left end (48, 72, 96 px)

// The pictures drawn at 1.5 and 2 times 96 dots per inch.
#define IDR_BANNER_PNG_150 111
#define IDR_LIKE_PNG_150 112
#define IDR_BANNER_PNG_200 121
#define IDR_LIKE_PNG_200 122
