#pragma once
// Language codes as containers and Windows write them, compared by the language they name:
// ISO 639-2/B ("ger"), ISO 639-2/T ("deu") and ISO 639-1 ("de"), in any letter case, with or
// without a region or script after a '-' or '_' ("de-AT", "sr-Latn-RS", "pt_BR"). "und" and
// the empty text name no language.

#include "core/Text.h"

namespace quill {

// The language a code names, as the key two codes are compared by: the ISO 639-2/T code in
// lower case ("deu" for "ger", "de", "DE-at"). Bokmål, Nynorsk and Norwegian all give "nor",
// since a film's track is marked by any of them for a reader of the others; the retired codes
// "iw", "in", "ji", "jw", "mo", "mol", "scc" and "scr" give their languages' codes of today.
// A code the tables do not hold gives itself in lower case, so it matches only itself. Empty
// for no language.
Text LanguageKey(TextView code);

// Whether the two codes name the same language; never when either names none.
bool SameLanguage(TextView a, TextView b);

// Whether the text is a language code the tables hold (a region after it allowed): what a
// subtitle file's name may carry between the video's name and its extension ("Film.en.srt").
bool IsLanguageCode(TextView text);

} // namespace quill
