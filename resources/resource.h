#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_QUILLMERE 1    // the application icon
#define IDR_BANNER_PNG 101 // the white banner across the top of the main window
#define IDR_LIKE_PNG 102   // the small "like" button in the banner
#define IDI_EMBLEM 103     // the round grey emblem at the banner's left end
