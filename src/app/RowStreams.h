#pragma once
// What a row's stream choice weighs besides its source's survey (StreamWishes of
// core/SourceSurvey.h): the user's display language, the two stream options as the settings
// give them when the row starts, and the subtitle files beside the source.

#include "app/BatchRun.h"
#include "core/SourceSurvey.h"

#include <string>

namespace quill::app {

StreamWishes StreamWishesFor(const std::wstring& source, const BatchOptions& options);

} // namespace quill::app
