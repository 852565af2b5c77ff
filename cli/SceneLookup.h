#pragma once

#include <string>

// The catalog index a user means: an index written in digits, a scene's stable name ("pyramid", see
// 'qorvath list --names'), or a title exactly as the catalog spells it. -1 when no scene matches.
int FindScene(const std::string& text);

// The one line for a scene that FindScene does not know; returns status 1.
int FailUnknownScene(const std::string& text);
