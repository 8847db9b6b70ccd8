// UTF-8 file names turned into the 16-bit units of a wide file name.
//
// isLegalUtf8Sequence tells whether the length bytes at bytes form one
// well-formed UTF-8 sequence (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF). utf8ToWideString converts a whole name to UTF-16,
// code points above U+FFFF as surrogate pairs; a name with any ill-formed or
// cut sequence gives the empty string, so that such a name opens nothing
// rather than a file named by a part of it. A null name also gives "".
// Pure functions; any thread.
#pragma once

#include "sound/base/snd_string.h"

namespace snd_internal {
namespace io {

bool isLegalUtf8Sequence(const unsigned char* bytes, int length);
snd::stringw utf8ToWideString(const char* name);

} // namespace io
} // namespace snd_internal
